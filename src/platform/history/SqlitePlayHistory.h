#pragma once
// The play history in one SQLite file (WAL): a writer thread owns the writing connection and commits what Add
// queued, so the caller never waits for the disk; reads go through a second connection and also see plays still
// queued. The file carries its schema version (user_version) and is migrated from the first version on at open;
// a file of a newer version than this build knows is only read, never written. A play that could not be written
// stays queued and is tried again, so it is not lost while the app runs.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/history/PlayHistory.h"

struct sqlite3;

namespace platform {

class SqlitePlayHistory final : public history::PlayHistory {
 public:
  static constexpr int kSchemaVersion = 2;
  // history.sqlite in the data folder: dataDir when given, else $XDG_DATA_HOME/brevantix.
  static std::filesystem::path DefaultFile(const std::string& dataDir = "");

  explicit SqlitePlayHistory(std::filesystem::path file);
  ~SqlitePlayHistory() override;
  SqlitePlayHistory(const SqlitePlayHistory&) = delete;
  SqlitePlayHistory& operator=(const SqlitePlayHistory&) = delete;

  // False when the file could not be opened or migrated; reads then give nothing and writes fail.
  bool Ok() const { return writer_ != nullptr; }
  const std::string& Error() const { return error_; }
  int SchemaVersion() const { return version_; }

  void Add(history::Play play) override;
  std::vector<history::Play> Between(int64_t fromMs, int64_t toMs) override;
  std::vector<history::Play> SummariesBetween(int64_t fromMs, int64_t toMs) override;
  std::optional<history::Play> Find(const std::string& clientId) override;
  bool Flush() override;

 private:
  bool Open();
  bool Migrate();
  void WriterLoop();
  bool Write(const std::vector<history::Play>& plays);
  std::vector<history::Play> Query(int64_t fromMs, int64_t toMs, bool withSeries);
  // Queued plays not yet on disk, for reads to see.
  std::vector<history::Play> PendingCopy();

  std::filesystem::path file_;
  sqlite3* writer_ = nullptr;
  sqlite3* reader_ = nullptr;
  std::string error_;
  int version_ = 0;
  bool readOnly_ = false;

  std::mutex readMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<history::Play> queue_;
  std::vector<history::Play> writing_;
  bool busy_ = false;
  bool kick_ = false;
  uint64_t attempts_ = 0;
  bool failed_ = false;
  bool stop_ = false;
  std::thread writerThread_;
};

}  // namespace platform
