#include "app/history/HistoryExport.h"

#include <algorithm>

#include "app/history/CsvWriter.h"
#include "app/history/FitWriter.h"
#include "app/history/PlayHistory.h"
#include "app/history/TcxWriter.h"
#include "app/history/TimeText.h"
#include "fileio/AtomicFile.h"

namespace fs = std::filesystem;

namespace history {
namespace {

std::string Safe(const std::string& s, size_t max) {
  std::string out;
  for (unsigned char c : s) {
    if (out.size() >= max) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out += c;
  }
  return out;
}

const char* Extension(ExportFormat f) {
  switch (f) {
    case ExportFormat::Fit: return ".fit";
    case ExportFormat::Tcx: return ".tcx";
    case ExportFormat::Csv: return ".csv";
  }
  return "";
}

}  // namespace

std::optional<ExportFormat> ParseExportFormat(const std::string& word) {
  std::string w;
  for (char c : word) w += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (w == "fit") return ExportFormat::Fit;
  if (w == "tcx") return ExportFormat::Tcx;
  if (w == "csv") return ExportFormat::Csv;
  return std::nullopt;
}

std::string ExportBaseName(const Play& p) {
  // "2027-01-02T00:30:00+01:00" -> "2027-01-02_0030"
  const std::string t = IsoWithOffset(p.startMs, p.utcOffsetSeconds);
  std::string name = t.substr(0, 10) + "_" + t.substr(11, 2) + t.substr(14, 2);
  for (const std::string& word : {p.sportType, p.gameType})
    if (std::string w = Safe(word, 32); !w.empty()) name += "_" + w;
  if (std::string id = Safe(p.clientId, 8); !id.empty()) name += "_" + id;
  return name;
}

bool WriteFileWhole(const fs::path& path, const std::string& bytes, std::string& error) {
  fileio::WriteOptions options;
  options.mode = 0644;  // the user's own exports, to be read by other programs
  options.createFolders = false;
  error = fileio::WriteAtomically(path, bytes, options);
  return error.empty();
}

namespace {

// Writes one play's file(s); the summary table is written by the caller.
void ExportOne(const Play& p, const fs::path& folder, ExportFormat format, std::vector<std::string>& taken,
               ExportResult& result) {
  std::string base = ExportBaseName(p);
  // Two plays in the same minute with ids alike to eight characters still get files of their own.
  std::string unique = base;
  for (int n = 2; std::find(taken.begin(), taken.end(), unique) != taken.end(); ++n) unique = base + "-" + std::to_string(n);
  taken.push_back(unique);
  const fs::path file = folder / (unique + Extension(format));
  std::string bytes;
  switch (format) {
    case ExportFormat::Fit: bytes = EncodeFit(p); break;
    case ExportFormat::Tcx: bytes = EncodeTcx(p); break;
    case ExportFormat::Csv: bytes = CsvSeries(p); break;
  }
  std::string error;
  if (WriteFileWhole(file, bytes, error)) result.files.push_back(file);
  else result.errors.push_back(error);
}

ExportResult Prepare(const fs::path& folder) {
  ExportResult r;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) r.errors.push_back(folder.string() + ": " + (ec ? ec.message() : "not a folder"));
  return r;
}

}  // namespace

ExportResult ExportPlays(const std::vector<Play>& plays, const fs::path& folder, ExportFormat format,
                         const ExportProgress& progress) {
  ExportResult r = Prepare(folder);
  if (!r.Ok()) return r;
  std::vector<std::string> taken;
  if (format == ExportFormat::Csv) taken.push_back("plays");
  for (const Play& p : plays) {
    ExportOne(p, folder, format, taken, r);
    ++r.plays;
    if (progress && !progress(r.plays, plays.size())) break;
  }
  if (format == ExportFormat::Csv) {
    std::string error;
    const std::vector<Play> done(plays.begin(), plays.begin() + static_cast<std::ptrdiff_t>(r.plays));
    if (WriteFileWhole(folder / "plays.csv", CsvSummaries(done), error)) r.files.push_back(folder / "plays.csv");
    else r.errors.push_back(error);
  }
  return r;
}

ExportResult ExportHistory(PlayHistory& history, int64_t fromMs, int64_t toMs, const fs::path& folder,
                           ExportFormat format, const ExportProgress& progress) {
  ExportResult r = Prepare(folder);
  if (!r.Ok()) return r;
  // Summaries first, then each play's seconds one at a time: a year of long plays never sits in memory at once.
  const std::vector<Play> list = history.SummariesBetween(fromMs, toMs);
  std::string table = CsvSummaryHeader();
  std::vector<std::string> taken;
  if (format == ExportFormat::Csv) taken.push_back("plays");
  for (const Play& s : list) {
    std::optional<Play> p = history.Find(s.clientId);
    if (!p) {
      r.errors.push_back(s.clientId + ": no longer in the history");
    } else {
      ExportOne(*p, folder, format, taken, r);
      if (format == ExportFormat::Csv) table += CsvSummaryRow(*p);
    }
    ++r.plays;
    if (progress && !progress(r.plays, list.size())) break;
  }
  if (format == ExportFormat::Csv) {
    std::string error;
    if (WriteFileWhole(folder / "plays.csv", table, error)) r.files.push_back(folder / "plays.csv");
    else r.errors.push_back(error);
  }
  return r;
}

}  // namespace history
