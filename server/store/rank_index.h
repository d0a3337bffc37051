// Order statistics over the best times of every track, so that a player's
// rank and any leaderboard page cost O(log n) instead of a count or an OFFSET
// scan over the table.
//
// A track's board holds one node per player who has a time on it. Each node
// sits in two treaps at once: the world table and its country's table, both
// ordered as the store orders times (by time, then by seq: who set it first).
// Every node keeps the size of its subtree in each treap, which is what turns
// "how many are ahead of me" and "the k-th row" into a walk from the root.
// Nodes live in one array per board and are addressed by 32-bit index; a
// player's node is reused when the player sets a newer time, so a board never
// frees anything and needs no free list. A player's node is found through an
// open-addressing table of node indexes (4 bytes a slot), which compares the
// user id held in the node itself.
//
// The index only ever learns rows from the store (rank_sync.h): it is a view
// of committed times, never a source of them. Applying a row is idempotent and
// order-free: a player's node takes a row only when its seq is newer than the
// one it holds, so the same row read twice, or rows read out of order by two
// request threads, leave the same board.
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace Redirar::Server::Store {

struct RankEntry {
  std::int64_t time_ms = 0;
  std::int64_t seq = 0;  // orders equal times: the lower one was set first
  std::int64_t user = 0;
  std::int64_t country = 0;
};

// One track's world and national tables. Not thread-safe: RankIndex guards it.
class TrackBoard {
 public:
  // Holds `e` as its player's time unless the board holds a newer one already.
  void Apply(const RankEntry& e);
  // For a board whose order key (seq) is not its generation: holds `e` as its
  // player's entry unless the board holds one of a generation at least as new.
  void Apply(const RankEntry& e, std::int64_t generation);
  // How many times order before (time_ms, seq), in the world or in one country.
  std::int64_t CountBefore(std::int64_t time_ms, std::int64_t seq, std::optional<std::int64_t> country) const;
  // Rows offset+1 .. offset+limit of the world or a country's table, best first.
  std::vector<RankEntry> Page(std::optional<std::int64_t> country, std::int64_t offset, std::int64_t limit) const;
  std::optional<RankEntry> Of(std::int64_t user) const;
  std::int64_t Size(std::optional<std::int64_t> country) const;
  std::size_t MemoryBytes() const;

 private:
  static constexpr int kWorld = 0, kNational = 1;
  struct Node {
    RankEntry e;
    std::uint32_t priority = 0;
    std::uint32_t child[2][2] = {{0, 0}, {0, 0}};  // [treap][left, right]; 0 is "none"
    std::uint32_t size[2] = {0, 0};
  };

  bool Before(std::uint32_t a, std::int64_t time_ms, std::int64_t seq) const;
  void Update(int t, std::uint32_t n);
  // Splits treap t at n into (keys before (time, seq), the rest).
  void Split(int t, std::uint32_t n, std::int64_t time_ms, std::int64_t seq, std::uint32_t& left,
             std::uint32_t& right);
  std::uint32_t Merge(int t, std::uint32_t left, std::uint32_t right);
  void Insert(int t, std::uint32_t& root, std::uint32_t n);
  void Erase(int t, std::uint32_t& root, std::uint32_t n);
  void Collect(int t, std::uint32_t n, std::int64_t skip, std::size_t want, std::vector<RankEntry>& out) const;
  std::uint32_t* RootOf(std::optional<std::int64_t> country);
  std::uint32_t RootOf(std::optional<std::int64_t> country) const;
  std::uint32_t NodeOf(std::int64_t user) const;  // 0 when the player has no time here
  void AddToUsers(std::uint32_t n);
  // Makes `e` the player's entry, in node n (0: a new node); returns the node.
  std::uint32_t Put(std::uint32_t n, const RankEntry& e);

  std::vector<Node> nodes_{Node{}};  // nodes_[0] stands for "none": size 0 in both treaps
  std::vector<std::uint32_t> by_user_;  // power-of-two size, at most half full; 0 is empty
  std::vector<std::int64_t> generations_;  // by node; only for boards applied with generations
  std::unordered_map<std::int64_t, std::uint32_t> national_roots_;
  std::uint32_t world_root_ = 0;
  std::uint32_t random_ = 2463534242u;
};

// Every track's board behind one reader-writer lock: request threads read
// ranks and pages at once; a catch-up from the store applies its rows alone.
class RankIndex {
 public:
  struct Row {
    std::int64_t track = 0;
    RankEntry entry;
    std::int64_t generation = 0;  // 0: the entry's seq is its generation (times)
  };
  void Apply(const std::vector<Row>& rows);
  std::int64_t CountBefore(std::int64_t track, std::int64_t time_ms, std::int64_t seq,
                           std::optional<std::int64_t> country) const;
  std::vector<RankEntry> Page(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                              std::int64_t limit) const;
  std::optional<RankEntry> Of(std::int64_t track, std::int64_t user) const;
  std::int64_t Size(std::int64_t track, std::optional<std::int64_t> country) const;
  // With `players` false, the tracks' boards alone (player_boards.h).
  std::size_t MemoryBytes(bool players = true) const;
  std::int64_t Times() const;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::int64_t, TrackBoard> boards_;
};

}  // namespace Redirar::Server::Store
