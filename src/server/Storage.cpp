#include "server/Storage.h"

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace server {

std::unique_ptr<Storage> Storage::Open(const std::string& db, int connections) {
  if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
    return std::make_unique<PostgresStorage>(db, connections);
  std::string path = db.starts_with("sqlite:") ? db.substr(7) : db;
  if (path.empty()) throw StorageError("no database given");
  return std::make_unique<SqliteStorage>(path, connections);
}

std::size_t Storage::VisitSportRecords(const RecordQuery& query,
                                      const std::function<void(const SportRecordView&)>& visit) {
  const auto rows = QuerySportRecords(query);
  for (const auto& r : rows)
    visit(SportRecordView{r._id, r.userid, r.sportType, r.gameType, r.gameData, r.sportData, r.sportTime, r.createTime});
  return rows.size();
}

}  // namespace server
