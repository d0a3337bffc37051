// Versioned schema. Each migration runs once, in order, inside the transaction
// that records its version, so a failed migration leaves the schema as it was.
#pragma once

#include "store/sql.h"

namespace Redirar::Server::Store {

// Applies every migration newer than the database's version; returns the
// version the database is at afterwards. Safe to run from several processes.
int Migrate(SqlDatabase& db);

// The newest version this build knows.
int LatestSchemaVersion();

}  // namespace Redirar::Server::Store
