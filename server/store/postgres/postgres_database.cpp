/*
 * Runs callbacks as PostgreSQL transactions over a pool of connections, retrying those the server
 * rolled back or whose connection dropped. Transact borrows a connection, opens a pqxx transaction
 * on it and hands the callback a wrapper whose Query turns values into text parameters and results
 * into rows. Statements are prepared on first use and remembered per connection, so that memory
 * has to be dropped with the session. Errors leave as StoreError kinds, and the Retry kind is what
 * drives the loop in Transact.
 */
#include "store/postgres/postgres_database.h"

#include <fmt/format.h>

#include <pqxx/pqxx>
#include <spdlog/spdlog.h>

#include <mutex>
#include <unordered_map>

#include "store/connection_pool.h"

namespace Redirar::Server::Store {
namespace {

// Counts the first try too, so a transaction is repeated at most four times.
constexpr int kAttempts = 5;

class Connection {
 public:
  // A commit answers only once PostgreSQL has flushed it to its write-ahead log: a
  // session (or a role's or database's default) that turned synchronous_commit off
  // would acknowledge coins, fuel and rooms that a power loss can take back. Any
  // stronger setting (remote_write, remote_apply for a standby) is kept as it is.
  void HoldDurability() {
    // Outside a transaction block the SET below lasts for the whole session. The object must be
    // gone before the next transaction starts, as pqxx allows one at a time on a connection.
    pqxx::nontransaction n(*conn_);
    if (n.exec("SHOW synchronous_commit")[0][0].as<std::string>() == "off") {
      n.exec("SET synchronous_commit TO on");
      // Every pooled connection and every reconnect comes through here; the flag keeps it to one
      // message per process.
      static std::once_flag said;
      std::call_once(said, [] { spdlog::warn("postgresql: synchronous_commit was off; this server turns it on"); });
    }
    // Only the cluster's operator can change this one; say loudly what it means.
    if (n.exec("SHOW fsync")[0][0].as<std::string>() == "off") {
      static std::once_flag said;
      std::call_once(said, [] { spdlog::error("postgresql: fsync is off, so acknowledged writes can be lost on power loss"); });
    }
  }

  explicit Connection(std::string url) : url_(std::move(url)) { Connect(); }

  void Connect() {
    conn_ = std::make_unique<pqxx::connection>(url_);
    // Prepared statements die with their server session, so a name kept from the old connection
    // would refer to nothing on the new one.
    names_.clear();
    HoldDurability();
  }
  bool IsOpen() const { return conn_ && conn_->is_open(); }
  pqxx::connection& conn() { return *conn_; }

  const std::string& NameOf(std::string_view sql) {
    std::string key(sql);
    auto it = names_.find(key);
    if (it == names_.end()) {
      // Entries are only ever cleared together, so the map's size is an unused number: s0, then
      // s1. The name is stored after prepare succeeds, so a failed prepare is tried again next
      // time.
      std::string name = fmt::format("s{}", names_.size());
      conn_->prepare(name, key);
      it = names_.emplace(std::move(key), std::move(name)).first;
    }
    // The reference survives later insertions into the map, but not a reconnect, which clears it.
    return it->second;
  }

 private:
  std::string url_;
  std::unique_ptr<pqxx::connection> conn_;
  std::unordered_map<std::string, std::string> names_;
};

[[noreturn]] void Rethrow(const std::exception& e) {
  if (dynamic_cast<const pqxx::unique_violation*>(&e)) throw StoreError(StoreError::Kind::Unique, e.what());
  if (dynamic_cast<const pqxx::check_violation*>(&e)) throw StoreError(StoreError::Kind::Check, e.what());
  // Covers serialization failures and deadlocks, where running the whole transaction again can
  // succeed.
  if (dynamic_cast<const pqxx::transaction_rollback*>(&e)) throw StoreError(StoreError::Kind::Retry, e.what());
  throw StoreError(StoreError::Kind::Other, std::string("postgresql: ") + e.what());
}

class Transaction : public SqlTransaction {
 public:
  Transaction(Connection& c, pqxx::transaction_base& tx) : c_(c), tx_(tx) {}

  Rows Query(std::string_view sql, const std::vector<Value>& params) override {
    // Owns the text that args points into. It is sized up front because growing it could move the
    // strings and leave those pointers dangling.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> args(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (auto p = std::get_if<std::int64_t>(&v)) texts[i] = std::to_string(*p);
      else if (auto d = std::get_if<double>(&v)) texts[i] = fmt::format("{}", *d);
      else if (auto s = std::get_if<std::string>(&v)) texts[i] = *s;
      else continue;
      // Reached only for a value that has text; a null keeps its nullptr, which is sent as SQL
      // NULL. The values 7 and null become "7" and nullptr.
      args[i] = texts[i].c_str();
    }
    pqxx::result r;
    try {
      r = tx_.exec_prepared(c_.NameOf(sql), pqxx::prepare::make_dynamic_params(args));
    } catch (const pqxx::sql_error& e) {
      // A lost connection is not an sql_error, so it passes through here to Transact, which
      // reconnects.
      Rethrow(e);
    }
    Rows rows;
    rows.reserve(r.size());
    for (const auto& pr : r) {
      Row row;
      row.cols.reserve(pr.size());
      for (const auto& f : pr) {
        // Every column arrives as text whatever its SQL type; monostate keeps NULL distinct from
        // an empty string.
        if (f.is_null()) row.cols.emplace_back(std::monostate{});
        else row.cols.emplace_back(std::string(f.c_str(), f.size()));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  pqxx::transaction_base& tx() { return tx_; }

 private:
  Connection& c_;
  pqxx::transaction_base& tx_;
};

class PostgresDatabase : public SqlDatabase {
 public:
  PostgresDatabase(const std::string& url, int connections) {
    try {
      for (int i = 0; i < connections; ++i) pool_.Add(std::make_unique<Connection>(url));
    } catch (const std::exception& e) {
      throw StoreError(StoreError::Kind::Other, std::string("postgresql: cannot connect: ") + e.what());
    }
  }
  Dialect dialect() const override { return Dialect::PostgreSQL; }

  void Transact(bool write, const std::function<void(SqlTransaction&)>& fn) override {
    auto c = pool_.Borrow();
    for (int attempt = 1;; ++attempt) {
      try {
        if (!c->IsOpen()) c->Connect();
        if (write) {
          pqxx::work w(c->conn());
          Transaction t(*c, w);
          // May run again on a later attempt, so the callback must not keep effects from a failed
          // run. If it throws, the work object is destroyed uncommitted and rolls back.
          fn(t);
          w.commit();
        } else {
          // At READ COMMITTED, the isolation every transaction here runs at,
          // each statement reads its own snapshot inside a transaction as well;
          // BEGIN and COMMIT would only add two round trips to every read.
          pqxx::nontransaction r(c->conn());
          Transaction t(*c, r);
          fn(t);
        }
        return;
      } catch (const StoreError& e) {
        // A Retry falls through to the next attempt; other kinds, and the fifth failure, go to the
        // caller.
        if (e.kind() != StoreError::Kind::Retry || attempt == kAttempts) throw;
      } catch (const pqxx::broken_connection& e) {
        // A dropped connection is replaced; the transaction never committed.
        if (attempt == kAttempts) throw StoreError(StoreError::Kind::Other, e.what());
        try {
          c->Connect();
        } catch (const std::exception&) {
          // A failed reconnect is tolerated while attempts remain, since the IsOpen check at the
          // top of the loop connects again.
          if (attempt + 1 >= kAttempts) throw StoreError(StoreError::Kind::Other, e.what());
        }
      } catch (const pqxx::transaction_rollback& e) {
        // Catches rollbacks raised outside Query, such as by the commit. It must precede the
        // sql_error handler, its base class, which would end the loop.
        if (attempt == kAttempts) throw StoreError(StoreError::Kind::Retry, e.what());
      } catch (const pqxx::sql_error& e) {
        Rethrow(e);
      }
    }
  }

  void ExecScript(SqlTransaction& tx, std::string_view script) override {
    try {
      // The cast requires a transaction handed out by this class's Transact. The script is sent
      // unprepared because a prepared statement can hold only one command.
      static_cast<Transaction&>(tx).tx().exec(std::string(script));
    } catch (const pqxx::sql_error& e) {
      Rethrow(e);
    }
  }

 private:
  ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& url, int connections) {
  return std::make_unique<PostgresDatabase>(url, connections);
}

}  // namespace Redirar::Server::Store
