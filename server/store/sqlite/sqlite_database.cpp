#include "store/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "store/connection_pool.h"

namespace Redirar::Server::Store {
namespace {

constexpr int kBusyTimeoutMs = 15000;
// Request connections leave the copying of the write-ahead log into the
// database file to the checkpointer below; they only checkpoint themselves
// when the log has grown this large (pages of 4 KiB), should it fall behind.
constexpr int kBackstopCheckpointPages = 16384;
constexpr auto kCheckpointEvery = std::chrono::milliseconds(100);

StoreError ErrorOf(sqlite3* db, int rc, std::string_view what) {
  auto kind = StoreError::Kind::Other;
  int ext = sqlite3_extended_errcode(db);
  if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) kind = StoreError::Kind::Unique;
  else if (ext == SQLITE_CONSTRAINT_CHECK) kind = StoreError::Kind::Check;
  else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) kind = StoreError::Kind::Retry;
  return StoreError(kind, fmt::format("sqlite: {}: {}", what, sqlite3_errmsg(db)));
}

// SQLite reads "$1" as a parameter named "$1"; "?1" is the numbered form.
std::string NumberedPlaceholders(std::string_view sql) {
  std::string out(sql);
  for (char& c : out) {
    if (c == '$') c = '?';
  }
  return out;
}

class Connection : public SqlTransaction {
 public:
  explicit Connection(const std::string& path, int checkpoint_pages = 1000) {
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      StoreError e = ErrorOf(db_, rc, "open " + path);
      sqlite3_close(db_);
      throw e;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL syncs only at checkpoints, so a power loss can take back
    // commits already answered; FULL syncs the log at every commit.
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
    Exec(fmt::format("PRAGMA wal_autocheckpoint={}", checkpoint_pages));
    // The hot pages of a million-row table (its upper levels) stay in memory
    // instead of being read again through the kernel by every request.
    Exec("PRAGMA cache_size=-16384");
    // A page of players (the multiplayer board, a leaderboard page) is one
    // random lookup per player: mapped, the file's pages are read where they
    // lie in the kernel's cache, not copied in by a system call each.
    Exec("PRAGMA mmap_size=1073741824");
    // A request's savepoint keeps the pages it changes as they were, to roll
    // back to; in memory that is a few pages, in a temporary file a write of
    // every page a second time.
    Exec("PRAGMA temp_store=MEMORY");
  }
  ~Connection() override {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  void Exec(std::string_view script) {
    char* err = nullptr;
    std::string text(script);
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string msg = err ? err : "error";
      sqlite3_free(err);
      StoreError e = ErrorOf(db_, rc, msg);
      throw e;
    }
  }

  Rows Query(std::string_view sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = Prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
      int at = static_cast<int>(i + 1);
      const Value& v = params[i];
      if (auto p = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(stmt, at, *p);
      else if (auto d = std::get_if<double>(&v)) sqlite3_bind_double(stmt, at, *d);
      else if (auto s = std::get_if<std::string>(&v))
        sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      else sqlite3_bind_null(stmt, at);
    }
    Rows rows;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        StoreError e = ErrorOf(db_, rc, "step");
        sqlite3_reset(stmt);
        throw e;
      }
      Row row;
      int n = sqlite3_column_count(stmt);
      row.cols.reserve(n);
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: row.cols.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c))); break;
          case SQLITE_FLOAT: row.cols.emplace_back(sqlite3_column_double(stmt, c)); break;
          case SQLITE_NULL: row.cols.emplace_back(std::monostate{}); break;
          default: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row.cols.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
          }
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

 private:
  sqlite3_stmt* Prepare(std::string_view sql) {
    std::string key(sql);
    if (auto it = statements_.find(key); it != statements_.end()) return it->second;
    std::string text = NumberedPlaceholders(sql);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) throw ErrorOf(db_, rc, "prepare");
    statements_.emplace(std::move(key), stmt);
    return stmt;
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// Copies committed pages from the write-ahead log into the database file on a
// thread of its own. Left to SQLite, the commit that fills the log does it, and
// that request waits for the copy and its fsync (milliseconds, more on a busy
// disk). A passive checkpoint never waits for readers or writers.
class Checkpointer {
 public:
  explicit Checkpointer(const std::string& path) : c_(path), thread_([this] { Run(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kCheckpointEvery, [this] { return stop_; })) {
      lock.unlock();
      try {
        c_.Exec("PRAGMA wal_checkpoint(PASSIVE)");
      } catch (const StoreError&) {
        // The next round tries again; the request connections' backstop still holds.
      }
      lock.lock();
    }
  }

  Connection c_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

class SqliteDatabase : public SqlDatabase {
 public:
  SqliteDatabase(const std::string& path, int connections) {
    for (int i = 0; i < connections; ++i) pool_.Add(std::make_unique<Connection>(path, kBackstopCheckpointPages));
    checkpointer_ = std::make_unique<Checkpointer>(path);
  }
  Dialect dialect() const override { return Dialect::SQLite; }

  void Transact(bool write, const std::function<void(SqlTransaction&)>& fn) override {
    auto c = pool_.Borrow();
    c->Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
      fn(*c);
      c->Exec("COMMIT");
    } catch (...) {
      try {
        c->Exec("ROLLBACK");
      } catch (const StoreError&) {
        // The failed statement may already have ended the transaction.
      }
      throw;
    }
  }

  void ExecScript(SqlTransaction& tx, std::string_view script) override {
    static_cast<Connection&>(tx).Exec(script);
  }

 private:
  ConnectionPool<Connection> pool_;
  std::unique_ptr<Checkpointer> checkpointer_;  // stops before the pool's connections close
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& path, int connections) {
  // SQLite's allocation statistics take a process-wide mutex on every malloc,
  // which the writer pays thousands of times a batch; nothing reads them. This
  // only takes effect before the library's first use, and is harmless after.
  static const bool quiet_allocator = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)quiet_allocator;
  return std::make_unique<SqliteDatabase>(path, connections);
}

}  // namespace Redirar::Server::Store
