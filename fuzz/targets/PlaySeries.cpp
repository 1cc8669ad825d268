// A play's seconds and laps as the history stores them, read back from any bytes: refused whole or read, and what
// is read packs again to the same values; any play read that way encodes to a FIT file whose CRCs check, and to
// TCX and CSV with a row per second.
#include <string>

#include "FuzzCheck.h"
#include "app/history/CsvWriter.h"
#include "app/history/FitWriter.h"
#include "app/history/SeriesPacking.h"
#include "app/history/TcxWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  // The first byte says how many laps' bytes come before the seconds.
  const size_t lapBytes = size ? std::min<size_t>(size - 1, size_t{data[0]} * history::kPackedLapBytes) : 0;
  history::Play p;
  p.clientId = "fuzz";
  p.sportType = "Keyboard_Ride";
  p.startMs = 1798846200000;
  if (!history::UnpackLaps(bytes.substr(size ? 1 : 0, lapBytes), p.laps)) p.laps.clear();
  const std::string_view series = size ? bytes.substr(1 + lapBytes) : bytes;
  if (!history::UnpackSeries(series, p.series)) {
    FUZZ_CHECK(p.series.empty());
    return 0;
  }
  std::vector<history::Sample> again;
  FUZZ_CHECK(history::UnpackSeries(history::PackSeries(p.series), again));
  FUZZ_CHECK(history::PackSeries(again) == history::PackSeries(p.series));
  p.sportTime = static_cast<int32_t>(p.series.size());
  p.Summarise();
  const std::string fit = history::EncodeFit(p);
  FUZZ_CHECK(fit.size() >= 16 && fit.compare(8, 4, ".FIT") == 0);
  FUZZ_CHECK(history::FitCrc(std::string_view(fit).substr(0, 14)) == 0);
  FUZZ_CHECK(history::FitCrc(fit) == 0);
  FUZZ_CHECK(history::EncodeTcx(p).find("</TrainingCenterDatabase>") != std::string::npos);
  const std::string csv = history::CsvSeries(p);
  size_t rows = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  FUZZ_CHECK(rows == p.series.size() + 1);
  return 0;
}
