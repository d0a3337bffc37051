/*
 * Gives each caller a database of its own and removes it afterwards. Create makes a new directory
 * for a SQLite file or a new PostgreSQL schema and returns an object whose URL leads there; the
 * destructor deletes whatever cleanup_ names. The server address is read from the environment at
 * both ends, so it must not change in between.
 */
#include "store/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>
#include <random>

#include <fmt/format.h>

namespace Redirar::Server::Store {
namespace {

std::string Unique() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The process id separates test programs running side by side, the counter separates calls
  // within one, and the random part helps against leftovers from a reused process id.
  return fmt::format("{}_{}_{}", getpid(), counter++, rd() % 100000);
}

std::string PgBase() {
  const char* url = std::getenv("REDIRAR_TEST_PG_URL");
  return url ? url : "";
}

}  // namespace

const char* KindName(TestDatabase::Kind kind) { return kind == TestDatabase::Kind::SQLite ? "SQLite" : "PostgreSQL"; }

std::unique_ptr<TestDatabase> TestDatabase::Create(Kind kind) {
  if (kind == Kind::SQLite) {
    auto dir = std::filesystem::temp_directory_path() / ("redirar-server-test-" + Unique());
    std::filesystem::create_directories(dir);
    return std::unique_ptr<TestDatabase>(new TestDatabase(kind, "sqlite:" + (dir / "store.db").string(), dir.string()));
  }
  std::string base = PgBase();
  if (base.empty()) return nullptr;
  std::string schema = "t_" + Unique();
  pqxx::connection c(base);
  pqxx::nontransaction tx(c);
  tx.exec("CREATE SCHEMA " + tx.quote_name(schema));
  std::string sep = base.find('?') == std::string::npos ? "?" : "&";
  // The search_path travels in the URL, so connections opened with it use the new schema without
  // naming it.
  return std::unique_ptr<TestDatabase>(new TestDatabase(kind, base + sep + "options=-csearch_path%3D" + schema, schema));
}

TestDatabase::~TestDatabase() {
  if (cleanup_.empty()) return;
  try {
    if (kind_ == Kind::SQLite) {
      std::filesystem::remove_all(cleanup_);
    } else {
      pqxx::connection c(PgBase());
      pqxx::nontransaction tx(c);
      tx.exec("DROP SCHEMA " + tx.quote_name(cleanup_) + " CASCADE");
    }
  } catch (const std::exception&) {
    // A leftover temporary schema or file is harmless.
  }
}

}  // namespace Redirar::Server::Store
