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

ExportJob::ExportJob(PlayHistory& history, std::vector<Play> list, fs::path folder, ExportFormat format)
    : history_(history), list_(std::move(list)), folder_(std::move(folder)), format_(format) {}

bool ExportJob::Step() {
  if (finished_) return false;
  if (!started_) {
    started_ = true;
    result_ = Prepare(folder_);
    if (!result_.Ok()) return finished_ = true, false;
    if (format_ == ExportFormat::Csv) taken_.push_back("plays"), table_ = CsvSummaryHeader();
  }
  if (result_.plays < list_.size()) {
    const Play& s = list_[result_.plays];
    if (std::optional<Play> p = history_.Find(s.clientId)) {
      ExportOne(*p, folder_, format_, taken_, result_);
      if (format_ == ExportFormat::Csv) table_ += CsvSummaryRow(*p);
    } else {
      result_.errors.push_back(s.clientId + ": no longer in the history");
    }
    ++result_.plays;
    if (result_.plays < list_.size()) return true;
  }
  if (format_ == ExportFormat::Csv) {
    std::string error;
    if (WriteFileWhole(folder_ / "plays.csv", table_, error)) result_.files.push_back(folder_ / "plays.csv");
    else result_.errors.push_back(error);
  }
  finished_ = true;
  return false;
}

ExportResult ExportHistory(PlayHistory& history, int64_t fromMs, int64_t toMs, const fs::path& folder,
                           ExportFormat format, const ExportProgress& progress) {
  // Summaries first, then each play's seconds one at a time: a year of long plays never sits in memory at once.
  ExportJob job(history, history.SummariesBetween(fromMs, toMs), folder, format);
  size_t reported = 0;
  while (job.Step()) {
    if (progress && job.Done() > reported && !progress(reported = job.Done(), job.Total())) {
      ExportResult partial = job.Result();
      return partial;
    }
  }
  if (progress && job.Done() > reported) progress(job.Done(), job.Total());
  return job.Result();
}

}  // namespace history
