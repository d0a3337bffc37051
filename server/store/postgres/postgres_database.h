// PostgreSQL store, for several server processes on one database. Transactions
// run at READ COMMITTED; a write that depends on what it read locks the rows
// first (SELECT ... FOR UPDATE), so two processes serving the same player queue
// on that player's row instead of both spending the same coins.
#pragma once

#include <string>

#include "store/sql.h"

namespace Redirar::Server::Store {

std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& url, int connections);

}  // namespace Redirar::Server::Store
