// The records reply, written straight from the rows, is byte for byte what the reply record's own
// serialisation gives, whatever the stored texts hold.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

class RecordsReply : public EngineTest {
 protected:
  std::string Query(const std::string& user, const std::string& sport, std::int64_t from, std::int64_t to) {
    const auto reply = server->Post(CloudFunPath::gameGetSportData, CloudGetData{user, sport, "year", from, to}.ToJson());
    EXPECT_EQ(reply.status, 200) << reply.Describe();
    EXPECT_EQ(reply.Header("Content-Type"), "application/json; charset=utf-8");
    return reply.text;
  }
};

TEST_P(RecordsReply, MatchesTheRecordSerialisationByteForByte) {
  ASSERT_TRUE(storage->CreateAccount({"acc1", "alice", "h", "", 0}));
  std::vector<std::string> games = {"PlaneWar", "quote\"back\\slash", "tab\tnew\nline\x01", "跑步 ride",
                                    "slash/</script>"};
  if (GetParam() == Engine::Sqlite) games.push_back("bad \xff\xfe utf-8");
  std::vector<CloudSportData> stored;
  std::int64_t t = 1'000;
  for (const auto& game : games) {
    CloudSportData rec{"id-" + std::to_string(t), "acc1", "Stepper", game, -2147483647 - 1, 2147483647,
                       static_cast<std::int32_t>(t), t * 1'000'000'007LL};
    ASSERT_EQ(storage->AddSportRecord(rec, "", {}).kind, server::AddResult::Kind::Stored);
    stored.push_back(rec);
    t += 1000;
  }
  CloudSportDataBack expected;
  expected.data = stored;
  expected.affectedDocs = static_cast<std::int32_t>(stored.size());
  EXPECT_EQ(Query("acc1", "Stepper", 0, INT64_MAX), expected.ToText());

  // A range in the middle, and nothing at all.
  CloudSportDataBack middle;
  middle.data = {stored[1], stored[2]};
  middle.affectedDocs = 2;
  EXPECT_EQ(Query("acc1", "Stepper", stored[1].createTime, stored[2].createTime), middle.ToText());
  EXPECT_EQ(Query("acc1", "Ride", 0, INT64_MAX), CloudSportDataBack{}.ToText());
  EXPECT_EQ(Query("nobody", "Stepper", 0, INT64_MAX), CloudSportDataBack{}.ToText());
}

BX_ENGINE_SUITE(RecordsReply);

}  // namespace
}  // namespace servertest
