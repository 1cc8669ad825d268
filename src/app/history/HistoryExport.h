#pragma once
// Writes plays of the history to a folder: a FIT or TCX file per play, or for CSV one table of summaries
// ("plays.csv") and a table of seconds per play. Each file is written whole to a temporary name and then renamed,
// so a file of that name is never half written; an existing file of the same name is replaced.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/history/PlayLog.h"

namespace history {

class PlayHistory;

enum class ExportFormat { Fit, Tcx, Csv };
// "fit", "tcx" or "csv" (any case); nullopt for anything else.
std::optional<ExportFormat> ParseExportFormat(const std::string& word);

struct ExportResult {
  std::vector<std::filesystem::path> files;  // written
  std::vector<std::string> errors;           // one line per file that could not be written
  size_t plays = 0;
  bool Ok() const { return errors.empty(); }
};

// The play's file name without extension: its local start, its words and the start of its client id, e.g.
// "2027-01-02_0030_Stepper_PlaneWar_1a2b3c4d"; only letters, digits, '-' and '_'.
std::string ExportBaseName(const Play& play);

// Called after each play with (done, total); returning false stops the export.
using ExportProgress = std::function<bool(size_t done, size_t total)>;

ExportResult ExportPlays(const std::vector<Play>& plays, const std::filesystem::path& folder, ExportFormat format,
                         const ExportProgress& progress = {});
// The plays that started in [fromMs, toMs], read from the history one at a time with their seconds.
ExportResult ExportHistory(PlayHistory& history, int64_t fromMs, int64_t toMs, const std::filesystem::path& folder,
                           ExportFormat format, const ExportProgress& progress = {});

// An export of listed plays done one play per Step, so a window can show progress and stay responsive; each
// play's seconds are read from the history as it is written.
class ExportJob {
 public:
  ExportJob(PlayHistory& history, std::vector<Play> list, std::filesystem::path folder, ExportFormat format);
  // Writes the next play (and, after the last, the CSV summary table); false once nothing is left.
  bool Step();
  size_t Done() const { return result_.plays; }
  size_t Total() const { return list_.size(); }
  const ExportResult& Result() const { return result_; }

 private:
  PlayHistory& history_;
  std::vector<Play> list_;
  std::filesystem::path folder_;
  ExportFormat format_;
  ExportResult result_;
  std::vector<std::string> taken_;
  std::string table_;
  bool started_ = false, finished_ = false;
};

// Writes bytes to path through the atomic writer (a temporary file renamed over it); false with the reason in error.
bool WriteFileWhole(const std::filesystem::path& path, const std::string& bytes, std::string& error);

}  // namespace history
