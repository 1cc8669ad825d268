#include "app/history/SeriesPacking.h"

#include <gtest/gtest.h>

#include "app/history/MemoryPlayHistory.h"

using namespace history;

TEST(SeriesPacking, RoundTripsEveryValueIncludingUnmeasured) {
  const std::vector<Sample> series = {{0, 0, 0, kNone, kNone, kNone},
                                      {1, 5, -3, 90, 140, 12.345},
                                      {7199, 2147483647, -2147483647, 254, 255, 99999.999}};
  std::vector<Sample> back;
  ASSERT_TRUE(UnpackSeries(PackSeries(series), back));
  EXPECT_EQ(back, series);
  const std::vector<Lap> laps = {{0, 30}, {30, 45}};
  std::vector<Lap> lapsBack;
  ASSERT_TRUE(UnpackLaps(PackLaps(laps), lapsBack));
  EXPECT_EQ(lapsBack, laps);
}

TEST(SeriesPacking, RefusesBytesThatAreNotWholeElements) {
  std::string bytes = PackSeries({{0, 1, 2, 3, 4, 5}, {1, 1, 2, 3, 4, 5}});
  bytes.pop_back();
  std::vector<Sample> back = {{9, 9, 9, 9, 9, 9}};
  EXPECT_FALSE(UnpackSeries(bytes, back));
  EXPECT_TRUE(back.empty());
  std::vector<Lap> laps;
  EXPECT_FALSE(UnpackLaps("abc", laps));
}

TEST(MemoryPlayHistory, RangeIsInclusiveAndOrderedByStart) {
  MemoryPlayHistory h;
  Play a, b, c;
  a.clientId = "a", a.startMs = 300, a.series = {{0, 1, 0, kNone, kNone, kNone}};
  b.clientId = "b", b.startMs = 100;
  c.clientId = "c", c.startMs = 500;
  h.Add(a), h.Add(b), h.Add(c);
  const auto got = h.SummariesBetween(100, 300);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].clientId, "b");
  EXPECT_EQ(got[1].clientId, "a");
  EXPECT_TRUE(got[1].series.empty());
  EXPECT_EQ(h.Find("a")->series.size(), 1u);
}
