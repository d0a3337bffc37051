/*
 * Chooses the database backend by the store URL's prefix and passes the connection count on to it;
 * a URL with any other prefix throws StoreError.
 */
#include "store/postgres/postgres_database.h"
#include "store/sql.h"
#include "store/sqlite/sqlite_database.h"

namespace Redirar::Server::Store {

std::unique_ptr<SqlDatabase> OpenDatabase(const std::string& url, int connections) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (url.rfind(kSqlite, 0) == 0) {
    // Whatever follows the prefix is the path as written: sqlite:data/game.db gives data/game.db.
    std::string path = url.substr(kSqlite.size());
    if (path.empty()) throw StoreError(StoreError::Kind::Other, "store URL sqlite: needs a file path");
    return OpenSqlite(path, connections);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return OpenPostgres(url, connections);
  throw StoreError(StoreError::Kind::Other, "store URL must start with sqlite: or postgresql://");
}

}  // namespace Redirar::Server::Store
