// The SQL seam under the store. Everything above it (the typed store, the
// migrations, the game rules) is written once; each database only knows how
// to prepare a statement, bind values, run it and hand back rows. Statements
// are written with $1, $2 ... placeholders and are always prepared: no value
// ever becomes part of SQL text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Redirar::Server::Store {

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

struct Row {
  std::vector<Value> cols;
  bool IsNull(std::size_t i) const { return std::holds_alternative<std::monostate>(cols.at(i)); }
  std::int64_t Int(std::size_t i) const;
  double Real(std::size_t i) const;
  std::string Text(std::size_t i) const;
};
using Rows = std::vector<Row>;

// A failure of the database itself. `unique` marks a broken unique constraint,
// which callers turn into a conflict reply; `retry` marks a transaction that the
// database gave up on because of a concurrent one and that may simply run again.
class StoreError : public std::runtime_error {
 public:
  enum class Kind { Other, Unique, Retry, Check };
  StoreError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class SqlTransaction {
 public:
  virtual ~SqlTransaction() = default;
  // Runs one prepared statement with its parameters and returns every row.
  virtual Rows Query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
};

enum class Dialect { SQLite, PostgreSQL };

class SqlDatabase {
 public:
  virtual ~SqlDatabase() = default;
  virtual Dialect dialect() const = 0;
  // Runs fn inside one transaction and commits it when fn returns; an exception
  // rolls it back and propagates. A write transaction holds the locks it needs so
  // that the rows it reads stay as read until it commits.
  virtual void Transact(bool write, const std::function<void(SqlTransaction&)>& fn) = 0;
  // Runs a script of statements without parameters (schema migrations only).
  virtual void ExecScript(SqlTransaction& tx, std::string_view script) = 0;
};

// "sqlite:PATH" or "postgresql://...". Throws StoreError for anything else.
std::unique_ptr<SqlDatabase> OpenDatabase(const std::string& url, int connections);

}  // namespace Redirar::Server::Store
