#pragma once
// The records screen's export panel: this computer's plays of the period shown, written to FIT, TCX or CSV.
// "All" asks for a folder and writes every play, one a frame with a progress bar; a play of the list asks for a
// file name. The place is chosen in the desktop's own file dialog (the shell's save dialog).
#include <memory>
#include <string>
#include <vector>

#include "app/history/HistoryExport.h"
#include "app/history/PlayLog.h"
#include "engine/Component.h"

namespace engine {
class Text;
class ProgressBar;
class GameObject;
}  // namespace engine

class RecordsExport : public engine::Component {
 public:
  static constexpr size_t kListed = 6;  // plays offered one by one; "All" covers the rest

  engine::Text* statusText = nullptr;
  engine::Text* allCaption = nullptr;
  engine::ProgressBar* progress = nullptr;
  std::vector<engine::GameObject*> playButtons;    // kListed rows, hidden when unused
  std::vector<engine::GameObject*> formatButtons;  // FIT, TCX, CSV

  // The plays to offer (summaries, oldest first).
  void SetPlays(std::vector<history::Play> plays);
  void SetFormat(history::ExportFormat format);
  history::ExportFormat Format() const { return format_; }
  void OnExportAll();
  void OnExportPlay(size_t index);
  void OnClose();
  bool Busy() const { return busy_; }
  const std::string& Status() const { return status_; }
  const std::vector<history::Play>& Plays() const { return plays_; }

 private:
  engine::Routine Run(std::unique_ptr<history::ExportJob> job, std::string where);
  void SetStatus(const std::string& text);
  void Refresh();
  std::string Extension() const;

  std::vector<history::Play> plays_;
  history::ExportFormat format_ = history::ExportFormat::Fit;
  bool busy_ = false;
  std::string status_;
};
