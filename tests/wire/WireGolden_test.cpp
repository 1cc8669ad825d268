// Every record's JSON, byte for byte as the app and the backend exchange it: written from full,
// default and awkward values, and read back from a body that gets every member wrong in some way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "wire/CloudRecords.h"

namespace {

constexpr auto kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();

// Quotes, escapes, control bytes, DEL, Chinese, a closing script tag and invalid UTF-8.
const std::string kOdd = std::string("q\"b\\s/t\tn\nr\r\x01\x1f") + "\x7f" + " 跑步 </script> bad\xff\xfe end";
// kOdd as it travels: control bytes escaped, the rest as is, each invalid byte a U+FFFD.
const std::string kOddWire =
    std::string(R"(q\"b\\s/t\tn\nr\r\u0001\u001f)") + "\x7f" + " 跑步 </script> bad\xEF\xBF\xBD\xEF\xBF\xBD end";

const CloudSportData kLow{"id", "u", kOdd, "PlaneWar", kMin32, kMax32, -1, kMin64};
const std::string kLowWire = R"({"_id":"id","userid":"u","sportType":")" + kOddWire +
                             R"(","gameType":"PlaneWar","gameData":-2147483648,"sportData":2147483647,)"
                             R"("sportTime":-1,"createTime":-9223372036854775808})";
const std::string kHighWire =
    R"({"_id":"","userid":"","sportType":"","gameType":"","gameData":0,"sportData":0,"sportTime":0,)"
    R"("createTime":9223372036854775807})";

// A record written straight to text and through a JSON tree.
struct Written {
  std::string direct, tree;
};
template <class Rec>
Written Both(const Rec& r) {
  return {r.ToText(), wire::ToText(r.ToJson())};
}

TEST(WireGolden, EveryRecordWritesTheSameBytes) {
  struct Case {
    const char* name;
    Written text;
    std::string wire;
  } cases[] = {
      {"user", Both(CloudUserData{"id1", kOdd, "+86 138", "p\"w", "a@b.c", "Q7X2"}),
       R"({"_id":"id1","userName":")" + kOddWire +
           R"(","phoneNumber":"+86 138","password":"p\"w","email":"a@b.c","retrievalCode":"Q7X2"})"},
      {"signIn", Both(CloudUserDataSignIn{"李雷", "", kOdd, "e@x", "c"}),
       R"({"userName":"李雷","phoneNumber":"","password":")" + kOddWire + R"(","email":"e@x","retrievalCode":"c"})"},
      {"logInReply", Both(CloudCallBackLogInData{"login_success", kOdd}),
       R"({"state":"login_success","_id":")" + kOddWire + R"("})"},
      {"sport", Both(kLow), kLowWire},
      {"query", Both(CloudGetData{"u", "HandGrip", kOdd, kMin64, kMax64}),
       R"({"userid":"u","sportType":"HandGrip","timeRange":")" + kOddWire +
           R"(","startTime":-9223372036854775808,"endTime":9223372036854775807})"},
      {"queryReply", Both(CloudSportDataBack{2, {kLow, CloudSportData{"", "", "", "", 0, 0, 0, kMax64}}}),
       R"({"affectedDocs":2,"data":[)" + kLowWire + "," + kHighWire + "]}"},
      {"default user", Both(CloudUserData{}),
       R"({"_id":"","userName":"","phoneNumber":"","password":"","email":"","retrievalCode":""})"},
      {"default signIn", Both(CloudUserDataSignIn{}),
       R"({"userName":"","phoneNumber":"","password":"","email":"","retrievalCode":""})"},
      {"default logInReply", Both(CloudCallBackLogInData{}), R"({"state":"","_id":""})"},
      {"default sport", Both(CloudSportData{}),
       R"({"_id":"","userid":"","sportType":"","gameType":"","gameData":0,"sportData":0,"sportTime":0,"createTime":0})"},
      {"default query", Both(CloudGetData{}),
       R"({"userid":"","sportType":"","timeRange":"","startTime":0,"endTime":0})"},
      {"default queryReply", Both(CloudSportDataBack{}), R"({"affectedDocs":0,"data":[]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text.direct, c.wire);
    EXPECT_EQ(c.text.tree, c.wire);
  }
}

// A stored row and a reply of rows already written, as the backend writes the records query reply.
TEST(WireGolden, RowsWriteAsTheirRecords) {
  const wire::SportRecord<std::string_view> row{"id", "u", kOdd, "PlaneWar", kMin32, kMax32, -1, kMin64};
  EXPECT_EQ(Both(row).direct, kLowWire);
  EXPECT_EQ(Both(row).tree, kLowWire);
  const std::string rows = kLowWire + "," + kHighWire;
  std::string reply;
  wire::Append(reply, wire::SportRecordList<wire::RawList>{2, wire::RawList{rows}});
  EXPECT_EQ(reply, R"({"affectedDocs":2,"data":[)" + rows + "]}");
  reply.clear();
  wire::Append(reply, wire::SportRecordList<wire::RawList>{});
  EXPECT_EQ(reply, CloudSportDataBack{}.ToText());
}

TEST(WireGolden, EveryRecordReadsTheSameMembers) {
  // Each member of every record is here once: some right, some of the wrong type, some out of range.
  const char* body =
      R"({"_id":7,"userName":"n","phoneNumber":null,"password":["x"],"email":{"a":1},"retrievalCode":"c",)"
      R"("state":"s","userid":"u","sportType":"T","gameType":true,"gameData":2147483648,)"
      R"("sportData":-2147483648,"sportTime":1.0,"createTime":9223372036854775807,"timeRange":"week",)"
      R"("startTime":18446744073709551615,"endTime":-9223372036854775808,"affectedDocs":3,)"
      R"("data":[{"_id":"a","gameData":4},7,null,"x",[],{"userid":5,"createTime":-1}],"extra":1})";
  struct Case {
    const char* name;
    std::string text;
    std::string wire;
  } cases[] = {
      {"user", CloudUserData::Parse(body)->ToText(),
       R"({"_id":"","userName":"n","phoneNumber":"","password":"","email":"","retrievalCode":"c"})"},
      {"signIn", CloudUserDataSignIn::Parse(body)->ToText(),
       R"({"userName":"n","phoneNumber":"","password":"","email":"","retrievalCode":"c"})"},
      {"logInReply", CloudCallBackLogInData::Parse(body)->ToText(), R"({"state":"s","_id":""})"},
      {"sport", CloudSportData::Parse(body)->ToText(),
       R"({"_id":"","userid":"u","sportType":"T","gameType":"","gameData":0,"sportData":-2147483648,)"
       R"("sportTime":0,"createTime":9223372036854775807})"},
      {"query", CloudGetData::Parse(body)->ToText(),
       R"({"userid":"u","sportType":"T","timeRange":"week","startTime":0,"endTime":-9223372036854775808})"},
      {"queryReply", CloudSportDataBack::Parse(body)->ToText(),
       R"({"affectedDocs":3,"data":[{"_id":"a","userid":"","sportType":"","gameType":"","gameData":4,)"
       R"("sportData":0,"sportTime":0,"createTime":0},{"_id":"","userid":"","sportType":"","gameType":"",)"
       R"("gameData":0,"sportData":0,"sportTime":0,"createTime":-1}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.wire);
  }
}

TEST(WireGolden, WrittenRecordsReadBackEqual) {
  const auto sport = CloudSportData::Parse(kLow.ToText());
  ASSERT_TRUE(sport);
  EXPECT_EQ(sport->ToText(), kLow.ToText());
  const auto back = CloudSportDataBack::Parse(CloudSportDataBack{1, {kLow}}.ToText());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->data.size(), 1u);
  EXPECT_EQ(back->data[0], *sport);
}

}  // namespace
