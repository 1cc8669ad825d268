#include "app/history/HistoryExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/history/FitWriter.h"
#include "app/history/MemoryPlayHistory.h"
#include "app/history/HistoryTestSupport.h"

using namespace history;
using namespace historytest;

namespace {

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class HistoryExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Play a = MakePlay("Stepper", 20);
    a.clientId = "aaaaaaaa-1";
    Play b = MakePlay("Stepper", 30);
    b.clientId = "aaaaaaaa-2";  // same start minute and same first eight characters
    Play late = MakePlay("HandGrip", 5);
    late.clientId = "later";
    late.startMs += 86'400'000;
    for (Play* p : {&a, &b, &late}) p->Summarise(), history.Add(*p);
    dir = TempDir("export");
  }
  MemoryPlayHistory history;
  std::filesystem::path dir;
  const int64_t dayStart = 1798846200000 - 30 * 60 * 1000, dayEnd = dayStart + 86'400'000 - 1;
};

}  // namespace

TEST_F(HistoryExportTest, OneFitFilePerPlayOfThePeriodWithNamesOfTheirOwn) {
  const auto r = ExportHistory(history, dayStart, dayEnd, dir, ExportFormat::Fit);
  ASSERT_TRUE(r.Ok()) << r.errors[0];
  EXPECT_EQ(r.plays, 2u);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"2027-01-02_0030_Stepper_PlaneWar_aaaaaaaa-2.fit",
                                                  "2027-01-02_0030_Stepper_PlaneWar_aaaaaaaa.fit"}));
  // Each file is the play's whole encoding, seconds included.
  EXPECT_EQ(Read(dir / "2027-01-02_0030_Stepper_PlaneWar_aaaaaaaa.fit"), EncodeFit(*history.Find("aaaaaaaa-1")));
}

TEST_F(HistoryExportTest, CsvIsATableOfSummariesAndATableOfSecondsPerPlay) {
  const auto r = ExportHistory(history, INT64_MIN, INT64_MAX, dir, ExportFormat::Csv);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.files.size(), 4u);
  const std::string table = Read(dir / "plays.csv");
  size_t rows = 0;
  for (size_t at = 0; (at = table.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  EXPECT_EQ(rows, 4u);
  // Averages come from the seconds, which the list alone does not carry.
  EXPECT_NE(table.find("aaaaaaaa-2,2027-01-02T00:30:00+01:00,2027-01-02T00:30:30+01:00,Stepper,PlaneWar,30,58,290,1,72.50,115,129,75,89\r\n"),
            std::string::npos)
      << table;
}

TEST_F(HistoryExportTest, IdenticalNamesInOneExportGetANumber) {
  std::vector<Play> same(3, MakePlay("Stepper", 2));
  const auto r = ExportPlays(same, dir, ExportFormat::Tcx);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(Names(dir).size(), 3u);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"2027-01-02_0030_Stepper_PlaneWar_c-Steppe-2.tcx",
                                                  "2027-01-02_0030_Stepper_PlaneWar_c-Steppe-3.tcx",
                                                  "2027-01-02_0030_Stepper_PlaneWar_c-Steppe.tcx"}));
}

TEST_F(HistoryExportTest, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
  WriteFile(dir / "file", "x");
  const auto r = ExportHistory(history, INT64_MIN, INT64_MAX, dir / "file" / "sub", ExportFormat::Fit);
  EXPECT_FALSE(r.Ok());
  EXPECT_TRUE(r.files.empty());
  EXPECT_EQ(r.plays, 0u);
}

TEST_F(HistoryExportTest, ProgressCountsEachPlayAndCanStopTheExport) {
  std::vector<std::pair<size_t, size_t>> seen;
  const auto r = ExportHistory(history, INT64_MIN, INT64_MAX, dir, ExportFormat::Fit, [&](size_t done, size_t total) {
    seen.emplace_back(done, total);
    return done < 2;
  });
  EXPECT_EQ(seen, (std::vector<std::pair<size_t, size_t>>{{1, 3}, {2, 3}}));
  EXPECT_EQ(r.files.size(), 2u);
}

TEST(HistoryExportNames, OnlySafeCharactersAndTheLocalStart) {
  Play p = MakePlay("../../etc", 1);
  p.gameType = "a b/c\\d:飞机";
  p.clientId = "id/../x";
  EXPECT_EQ(ExportBaseName(p), "2027-01-02_0030_etc_abcd_idx");
  EXPECT_EQ(ParseExportFormat("FIT"), ExportFormat::Fit);
  EXPECT_EQ(ParseExportFormat("gpx"), std::nullopt);
}
