// Throw-away databases for tests and benchmarks: a temporary SQLite file, or a
// schema of its own on the PostgreSQL server named by REDIRAR_TEST_PG_URL, so
// tests that run at the same time never see each other's rows.
#pragma once

#include <memory>
#include <string>

namespace Redirar::Server::Store {

class TestDatabase {
 public:
  enum class Kind { SQLite, PostgreSQL };
  // Null when the kind is not available here (PostgreSQL without the variable).
  static std::unique_ptr<TestDatabase> Create(Kind kind);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& url() const { return url_; }

 private:
  TestDatabase(Kind kind, std::string url, std::string cleanup) : kind_(kind), url_(std::move(url)), cleanup_(std::move(cleanup)) {}
  Kind kind_;
  std::string url_;
  std::string cleanup_;  // SQLite: the directory; PostgreSQL: the schema
};

const char* KindName(TestDatabase::Kind kind);

}  // namespace Redirar::Server::Store
