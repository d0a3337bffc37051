// SQLite store: one file in WAL mode, so readers never wait for the writer.
// Write transactions start with BEGIN IMMEDIATE, which takes the database's one
// write lock up front: two processes on one file queue behind each other (up to
// the busy timeout) instead of failing half-way through a transaction.
#pragma once

#include <string>

#include "store/sql.h"

namespace Redirar::Server::Store {

std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& path, int connections);

}  // namespace Redirar::Server::Store
