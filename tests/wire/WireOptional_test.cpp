// Optional members of a record: written only when set, by the JSON writer and the fast writer alike, and read
// only when present with their type.
#include <gtest/gtest.h>

#include "wire/CloudRecords.h"

TEST(WireOptional, UnsetMembersAreNotWrittenAndSetOnesAreInTableOrder) {
  CloudSportData r{"i", "u", "Stepper", "PlaneWar", 1, 2, 3, 4};
  const std::string eight = R"({"_id":"i","userid":"u","sportType":"Stepper","gameType":"PlaneWar","gameData":1,)"
                            R"("sportData":2,"sportTime":3,"createTime":4)";
  EXPECT_EQ(r.ToText(), eight + "}");
  EXPECT_EQ(wire::ToText(r.ToJson()), eight + "}");
  r.maxHeartRate = 171;
  r.clientId = "c\"1";
  const std::string more = eight + R"(,"clientId":"c\"1","maxHeartRate":171})";
  EXPECT_EQ(r.ToText(), more);
  EXPECT_EQ(wire::ToText(r.ToJson()), more);
}

TEST(WireOptional, ReadOnlyWhenPresentWithItsType) {
  struct Case {
    const char* json;
    std::optional<std::string> clientId;
    std::optional<std::int32_t> avg;
  };
  const Case cases[] = {
      {R"({"clientId":"a","avgHeartRate":120})", "a", 120},
      {R"({})", std::nullopt, std::nullopt},
      {R"({"clientId":5,"avgHeartRate":"120"})", std::nullopt, std::nullopt},
      {R"({"clientId":"","avgHeartRate":1.5})", "", std::nullopt},
      {R"({"avgHeartRate":99999999999})", std::nullopt, std::nullopt},
      {R"({"avgHeartRate":null,"clientId":null})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto r = CloudSportData::Parse(c.json);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->clientId, c.clientId);
    EXPECT_EQ(r->avgHeartRate, c.avg);
    EXPECT_EQ(CloudSportData::Parse(r->ToText()), r) << "written and read again the same";
  }
}
