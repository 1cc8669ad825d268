#include "server/Storage.h"

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace server {

std::unique_ptr<Storage> Storage::Open(const std::string& db, int connections) {
  if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
    return std::make_unique<PostgresStorage>(db, connections);
  // Seven is the length of "sqlite:"; that prefix with nothing after it leaves an empty path and
  // throws.
  std::string path = db.starts_with("sqlite:") ? db.substr(7) : db;
  if (path.empty()) throw StorageError("no database given");
  return std::make_unique<SqliteStorage>(path, connections);
}

std::vector<CloudSportData> Storage::QuerySportRecords(const RecordQuery& query) {
  std::vector<CloudSportData> out;
  VisitSportRecords(query, [&out](const SportRecordView& r) {
    CloudSportData d{std::string(r._id), std::string(r.userid), std::string(r.sportType), std::string(r.gameType),
                     r.gameData, r.sportData, r.sportTime, r.createTime, std::nullopt, r.avgHeartRate, r.maxHeartRate};
    if (r.clientId) d.clientId = std::string(*r.clientId);
    out.push_back(std::move(d));
  });
  return out;
}

}  // namespace server
