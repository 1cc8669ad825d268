#include <gtest/gtest.h>

#include <sstream>

#include "app/history/CsvWriter.h"
#include "app/history/TcxWriter.h"
#include "app/history/TimeText.h"
#include "app/history/HistoryTestSupport.h"

using namespace historytest;

namespace {

// Splits RFC 4180 text into rows of fields, undoing the quoting; fails the test on a malformed text.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& field = rows.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      EXPECT_TRUE(field.empty()) << "quote inside an unquoted field at " << i;
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r') {
      EXPECT_EQ(text[i + 1], '\n') << "bare CR at " << i;
      ++i;
      rows.emplace_back(1);
    } else {
      EXPECT_NE(c, '\n') << "bare LF at " << i;
      field += c;
    }
  }
  EXPECT_FALSE(quoted);
  EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "no final CRLF";
  rows.pop_back();
  return rows;
}

}  // namespace

TEST(TimeText, InstantsInUtcAndWithTheirOffset) {
  const int64_t t = 1798846200000;  // 00:30 on 2 January at UTC+1
  EXPECT_EQ(history::IsoUtc(t), "2027-01-01T23:30:00Z");
  EXPECT_EQ(history::IsoWithOffset(t, 3600), "2027-01-02T00:30:00+01:00");
  EXPECT_EQ(history::IsoWithOffset(t, -(5 * 3600 + 30 * 60)), "2027-01-01T18:00:00-05:30");
  // Before 1970 and across a year's end.
  EXPECT_EQ(history::IsoUtc(-1000), "1969-12-31T23:59:59Z");
  EXPECT_EQ(history::IsoWithOffset(1798761599000, 3600), "2027-01-01T00:59:59+01:00");
}

TEST(CsvWriter, OddNamesAreQuotedAndReadBack) {
  const std::string odd[] = {"plain", "a,b", "say \"hi\"", "two\r\nlines", " padded ", "跳绳,飞机", ""};
  std::vector<history::Play> plays;
  for (const auto& name : odd) {
    auto p = MakePlay("Stepper", 3);
    p.gameType = name;
    plays.push_back(p);
  }
  const auto rows = ParseCsv(history::CsvSummaries(plays));
  ASSERT_EQ(rows.size(), std::size(odd) + 1);
  EXPECT_EQ(rows[0][0], "clientId");
  const size_t cols = rows[0].size();
  for (size_t i = 0; i < std::size(odd); ++i) {
    ASSERT_EQ(rows[i + 1].size(), cols) << i;
    EXPECT_EQ(rows[i + 1][4], odd[i]);
    EXPECT_EQ(rows[i + 1][1], "2027-01-02T00:30:00+01:00");
    EXPECT_EQ(rows[i + 1][9], "5.00");  // distance with a dot
  }
  EXPECT_EQ(history::CsvField("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(history::CsvField("plain"), "plain");
}

TEST(CsvWriter, SeriesHasASecondPerRowAndLeavesUnmeasuredEmpty) {
  auto p = MakePlay("Keyboard_Run", 4, true, false, true);
  const auto rows = ParseCsv(history::CsvSeries(p));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "second", "moves", "cadence", "heartRate", "distance", "score"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2027-01-02T00:30:01+01:00", "1", "2", "", "101", "2.50", "10"}));
}

TEST(TcxWriter, GpsbabelReadsTheActivityAndItsSeconds) {
  auto p = MakePlay("Keyboard_Ride", 30);
  p.gameType = "<Ride & \"go\">";
  const auto dir = TempDir("tcx");
  const std::string tcx = history::EncodeTcx(p);
  WriteFile(dir / "ride.tcx", tcx);
  int status = 0;
  std::string out = RunCommand("gpsbabel -t -i gtrnctr -f " + (dir / "ride.tcx").string() + " -o gpx -F - 2>&1", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_NE(out.find("<name>2027-01-01T23:30:00Z</name>"), std::string::npos) << out;

  // gpsbabel keeps only track points with a position, which an indoor play has none of: give each one (the only
  // elements with a <Time>) a position here to read the seconds' values back.
  std::string placed;
  const std::string close = "</Time>";
  for (size_t at = 0;;) {
    const size_t k = tcx.find(close, at);
    if (k == std::string::npos) {
      placed += tcx.substr(at);
      break;
    }
    placed += tcx.substr(at, k + close.size() - at);
    placed += "<Position><LatitudeDegrees>0.0001</LatitudeDegrees><LongitudeDegrees>0.0001</LongitudeDegrees></Position>";
    at = k + close.size();
  }
  WriteFile(dir / "placed.tcx", placed);
  out = RunCommand("gpsbabel -t -i gtrnctr -f " + (dir / "placed.tcx").string() + " -o unicsv,utc=0 -F - 2>&1", status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  std::string header, line;
  std::getline(lines, header);
  if (!header.empty() && header.back() == '\r') header.pop_back();
  EXPECT_EQ(header, "No,Latitude,Longitude,Heartrate,Cadence,Date,Time");
  std::vector<std::string> points;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) points.push_back(line);
  }
  ASSERT_EQ(points.size(), 30u) << out;
  for (int s = 0; s < 30; ++s) {
    char want[96];
    std::snprintf(want, sizeof want, "%d,0.000100,0.000100,%d,%d,2027/01/01,23:30:%02d", s + 1, 100 + s, 60 + s, s);
    EXPECT_EQ(points[s], want);
  }
}

TEST(TcxWriter, SportWordsAndNoControlCharacters) {
  EXPECT_STREQ(history::TcxSportOf(history::DeviceKind::Ride), "Biking");
  EXPECT_STREQ(history::TcxSportOf(history::DeviceKind::Run), "Running");
  EXPECT_STREQ(history::TcxSportOf(history::DeviceKind::Stepper), "Other");
  auto p = MakePlay("Stepper", 2);
  p.gameType = std::string("bad\x01name&");
  const std::string tcx = history::EncodeTcx(p);
  EXPECT_EQ(tcx.find('\x01'), std::string::npos);
  EXPECT_NE(tcx.find("<Notes>badname&amp;</Notes>"), std::string::npos);
}
