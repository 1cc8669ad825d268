#include "app/records/RecordsExport.h"

#include <cstdio>

#include <filesystem>

#include "app/history/CsvWriter.h"
#include "app/history/FitWriter.h"
#include "app/history/PlayHistory.h"
#include "app/history/TcxWriter.h"
#include "app/history/TimeText.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/WeakRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ProgressBar.h"

namespace fs = std::filesystem;

void RecordsExport::SetPlays(std::vector<history::Play> plays) {
  plays_ = std::move(plays);
  Refresh();
  SetStatus(plays_.empty() ? UI_Language::RecordsExportNone : "");
}

void RecordsExport::SetFormat(history::ExportFormat format) {
  format_ = format;
  Refresh();
}

std::string RecordsExport::Extension() const {
  switch (format_) {
    case history::ExportFormat::Fit: return ".fit";
    case history::ExportFormat::Tcx: return ".tcx";
    case history::ExportFormat::Csv: return ".csv";
  }
  return "";
}

void RecordsExport::Refresh() {
  if (allCaption) allCaption->text = UI_Language::RecordsExportAll + std::to_string(plays_.size());
  for (size_t i = 0; i < playButtons.size(); ++i) {
    engine::GameObject* b = playButtons[i];
    if (!b) continue;
    b->SetActive(i < plays_.size());
    if (i >= plays_.size()) continue;
    const auto& p = plays_[i];
    const std::string t = history::IsoWithOffset(p.startMs, p.utcOffsetSeconds);  // 2027-01-02T00:30:00+01:00
    if (auto* text = b->Find("Text"))
      if (auto* c = text->GetComponent<engine::Text>()) {
        // Minutes and seconds: a play shorter than a minute is not "0 min".
        const long long secs = static_cast<long long>(p.sportTime);
        char length[32];
        std::snprintf(length, sizeof length, "%lld:%02lld", secs / 60, secs % 60);
        c->text = t.substr(5, 5) + " " + t.substr(11, 5) + "  " + p.gameType + "  " + length;
      }
  }
  for (size_t i = 0; i < formatButtons.size(); ++i)
    if (formatButtons[i])
      if (auto* img = formatButtons[i]->GetComponent<engine::Image>())
        img->color = static_cast<size_t>(format_) == i ? engine::Color::Rgb(200, 220, 255) : engine::Color{1, 1, 1, 1};
}

void RecordsExport::SetStatus(const std::string& text) {
  status_ = text;
  if (statusText) statusText->text = text;
}

void RecordsExport::OnExportAll() {
  if (busy_ || plays_.empty()) return;
  auto* h = scene().services().Get<history::PlayHistory>();
  if (!h) return SetStatus(UI_Language::RecordsExportNone);
  busy_ = true;
  engine::WeakRef<RecordsExport> self(this);
  scene().shell().ChooseSavePath({UI_Language::RecordsExportTitle, "", true}, [self, h](const std::string& path) {
    RecordsExport* e = self.Get();
    if (!e || e->IsDestroying()) return;
    if (path.empty()) {
      e->busy_ = false;
      return;
    }
    e->StartRoutine(e->Run(std::make_unique<history::ExportJob>(*h, e->plays_, path, e->format_), path));
  });
}

void RecordsExport::OnExportPlay(size_t index) {
  if (busy_ || index >= plays_.size()) return;
  auto* h = scene().services().Get<history::PlayHistory>();
  if (!h) return SetStatus(UI_Language::RecordsExportNone);
  busy_ = true;
  engine::WeakRef<RecordsExport> self(this);
  const history::Play chosen = plays_[index];
  scene().shell().ChooseSavePath(
      {UI_Language::RecordsExportTitle, history::ExportBaseName(chosen) + Extension(), false},
      [self, h, chosen](const std::string& path) {
        RecordsExport* e = self.Get();
        if (!e || e->IsDestroying()) return;
        e->busy_ = false;
        if (path.empty()) return;
        std::optional<history::Play> p = h->Find(chosen.clientId);
        if (!p) return e->SetStatus(UI_Language::RecordsExportFailed + chosen.clientId);
        std::string bytes;
        switch (e->format_) {
          case history::ExportFormat::Fit: bytes = history::EncodeFit(*p); break;
          case history::ExportFormat::Tcx: bytes = history::EncodeTcx(*p); break;
          case history::ExportFormat::Csv: bytes = history::CsvSeries(*p); break;
        }
        std::string error;
        if (history::WriteFileWhole(path, bytes, error)) e->SetStatus(UI_Language::RecordsExported + "1 — " + path);
        else {
          e->log().Error("export: " + error);
          e->SetStatus(UI_Language::RecordsExportFailed + error);
        }
      });
}

engine::Routine RecordsExport::Run(std::unique_ptr<history::ExportJob> job, std::string where) {
  // One play a frame: the screen keeps drawing and shows how far it got.
  while (job->Step()) {
    if (progress) progress->value = static_cast<float>(job->Done()) / static_cast<float>(std::max<size_t>(job->Total(), 1));
    if (progress) progress->caption = std::to_string(job->Done()) + " / " + std::to_string(job->Total());
    SetStatus(UI_Language::RecordsExporting + std::to_string(job->Done()) + " / " + std::to_string(job->Total()));
    co_await engine::NextFrame();
  }
  const auto& r = job->Result();
  if (progress) progress->value = 1, progress->caption = std::to_string(r.plays) + " / " + std::to_string(job->Total());
  for (const auto& e : r.errors) log().Error("export: " + e);
  busy_ = false;
  if (r.Ok()) SetStatus(UI_Language::RecordsExported + std::to_string(r.plays) + " — " + where);
  else SetStatus(UI_Language::RecordsExportFailed + r.errors.front());
}

void RecordsExport::OnClose() {
  if (busy_) return;
  gameObject().Destroy();
}
