/*
 * Keeps each board as two treaps over one node array, one for the world and one per country, with
 * subtree sizes that answer ranks and pages by walking down from a root. A row enters through
 * RankIndex::Apply, which picks the board; the board finds the player's node by hash, drops rows
 * that are not newer, and otherwise takes the node out of both treaps, rewrites it and puts it
 * back. That order matters, because a node is located in a treap by its current key. Reads share
 * the index's lock, while a batch of rows holds it exclusively.
 */
#include "store/rank_index.h"

#include <algorithm>
#include <mutex>

namespace Redirar::Server::Store {

// Strictly before: a node does not precede its own key, so a player is never counted as ahead of
// himself.
bool TrackBoard::Before(std::uint32_t a, std::int64_t time_ms, std::int64_t seq) const {
  const RankEntry& e = nodes_[a].e;
  return e.time_ms < time_ms || (e.time_ms == time_ms && e.seq < seq);
}

void TrackBoard::Update(int t, std::uint32_t n) {
  Node& node = nodes_[n];
  // Both children must already be correct. Node 0 has size 0, so a missing child needs no test and
  // a leaf comes out as 1; nothing may ever change node 0's size.
  node.size[t] = 1 + nodes_[node.child[t][0]].size[t] + nodes_[node.child[t][1]].size[t];
}

void TrackBoard::Split(int t, std::uint32_t n, std::int64_t time_ms, std::int64_t seq, std::uint32_t& left,
                       std::uint32_t& right) {
  if (n == 0) {
    left = right = 0;
    return;
  }
  // Node n and its whole left subtree belong on the left, so only the right child still needs
  // splitting; the part of it before the key returns as n's new right child. The other branch
  // mirrors this.
  if (Before(n, time_ms, seq)) {
    std::uint32_t rest = 0;
    Split(t, nodes_[n].child[t][1], time_ms, seq, rest, right);
    nodes_[n].child[t][1] = rest;
    left = n;
  } else {
    std::uint32_t rest = 0;
    Split(t, nodes_[n].child[t][0], time_ms, seq, left, rest);
    nodes_[n].child[t][0] = rest;
    right = n;
  }
  // Runs after the recursion, since n's size depends on the child it was just given.
  Update(t, n);
}

std::uint32_t TrackBoard::Merge(int t, std::uint32_t left, std::uint32_t right) {
  if (left == 0) return right;
  if (right == 0) return left;
  // The higher priority stays on top, which keeps the expected depth logarithmic. Every key in
  // left must order before every key in right.
  if (nodes_[left].priority > nodes_[right].priority) {
    std::uint32_t merged = Merge(t, nodes_[left].child[t][1], right);
    nodes_[left].child[t][1] = merged;
    Update(t, left);
    return left;
  }
  std::uint32_t merged = Merge(t, left, nodes_[right].child[t][0]);
  nodes_[right].child[t][0] = merged;
  Update(t, right);
  return right;
}

// Applying a row moves one node in two treaps of up to millions of nodes,
// whose walks from the root are cache misses: each of these walks the path
// once, where a split-and-merge of the whole treap would walk it three times.
void TrackBoard::Insert(int t, std::uint32_t& root, std::uint32_t n) {
  const std::int64_t time_ms = nodes_[n].e.time_ms, seq = nodes_[n].e.seq;
  const std::uint32_t priority = nodes_[n].priority;
  // Down to where n's priority puts it; every node above gains n below it.
  std::uint32_t* slot = &root;
  // Sizes are raised on the way down, so n must not be in this treap yet. The walk stops at the
  // first node whose priority does not exceed n's, or at an empty slot.
  while (*slot != 0 && nodes_[*slot].priority > priority) {
    Node& above = nodes_[*slot];
    ++above.size[t];
    slot = &above.child[t][Before(*slot, time_ms, seq) ? 1 : 0];
  }
  std::uint32_t left = 0, right = 0;
  // Only the subtree that n displaces is split, and its two halves become n's children.
  Split(t, *slot, time_ms, seq, left, right);
  nodes_[n].child[t][0] = left;
  nodes_[n].child[t][1] = right;
  Update(t, n);
  *slot = n;
}

void TrackBoard::Erase(int t, std::uint32_t& root, std::uint32_t n) {
  // Keys are distinct (seq is), so the walk by n's key ends at n itself.
  const std::int64_t time_ms = nodes_[n].e.time_ms, seq = nodes_[n].e.seq;
  std::uint32_t* slot = &root;
  // Sizes are lowered on the way, so n must really be in this treap, under the key and country it
  // still holds; otherwise the walk would run into node 0.
  while (*slot != n) {
    Node& above = nodes_[*slot];
    --above.size[t];
    slot = &above.child[t][Before(*slot, time_ms, seq) ? 1 : 0];
  }
  *slot = Merge(t, nodes_[n].child[t][0], nodes_[n].child[t][1]);
}

std::uint32_t* TrackBoard::RootOf(std::optional<std::int64_t> country) {
  if (!country) return &world_root_;
  // Creates an empty root for a country seen for the first time. The pointer stays valid when
  // countries are added later, as the map does not move its values.
  return &national_roots_[*country];
}

std::uint32_t TrackBoard::RootOf(std::optional<std::int64_t> country) const {
  // Looks up without inserting, so that readers under the shared lock change nothing.
  if (!country) return world_root_;
  auto it = national_roots_.find(*country);
  return it == national_roots_.end() ? 0 : it->second;
}

namespace {

std::size_t SlotOf(std::int64_t user, std::size_t mask) {
  // Scrambles the id so that neighbouring ids do not crowd neighbouring slots. The mask works only
  // with a power-of-two table.
  auto x = static_cast<std::uint64_t>(user) + 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::size_t>(x ^ (x >> 31)) & mask;
}

}  // namespace

std::uint32_t TrackBoard::NodeOf(std::int64_t user) const {
  if (by_user_.empty()) return 0;
  std::size_t mask = by_user_.size() - 1;
  // Linear probing ends at the player or at an empty slot, which exists because the table is at
  // most half full. Players are never removed, so no gap can cut a probe chain short.
  for (std::size_t i = SlotOf(user, mask);; i = (i + 1) & mask) {
    std::uint32_t n = by_user_[i];
    if (n == 0 || nodes_[n].e.user == user) return n;
  }
}

void TrackBoard::AddToUsers(std::uint32_t n) {
  auto place = [this](std::uint32_t m) {
    std::size_t mask = by_user_.size() - 1;
    std::size_t i = SlotOf(nodes_[m].e.user, mask);
    while (by_user_[i] != 0) i = (i + 1) & mask;
    by_user_[i] = m;
  };
  // n is also the number of nodes: the table stays at most half full.
  if (2 * static_cast<std::size_t>(n) >= by_user_.size()) {
    // Node 8 finds 16 slots, where 2 * 8 >= 16, and the table grows to 32. Nodes 1 to 7 are then
    // placed again, since their slots depend on the mask.
    std::size_t size = 16;
    while (size <= 2 * static_cast<std::size_t>(n)) size *= 2;
    by_user_.assign(size, 0);
    for (std::uint32_t m = 1; m < n; ++m) place(m);
  }
  place(n);
}

void TrackBoard::Apply(const RankEntry& e) {
  std::uint32_t n = NodeOf(e.user);
  if (n != 0 && nodes_[n].e.seq >= e.seq) return;  // this row, or one older than what the board holds
  Put(n, e);
}

void TrackBoard::Apply(const RankEntry& e, std::int64_t generation) {
  std::uint32_t n = NodeOf(e.user);
  if (n != 0 && n < generations_.size()) {
    // An equal generation is the same change read again, so it is dropped as well.
    if (generations_[n] >= generation) return;
    // A change to the player's other board leaves this entry as it was: no
    // need to take it out of both treaps and put it back.
    const RankEntry& held = nodes_[n].e;
    // The country counts as part of the place, because it decides which national treap holds the
    // node.
    if (held.time_ms == e.time_ms && held.seq == e.seq && held.country == e.country) {
      generations_[n] = generation;
      return;
    }
  }
  n = Put(n, e);
  // Follows the capacity of nodes_ rather than its size, so it grows only when that array has
  // grown.
  if (generations_.size() < nodes_.size()) generations_.resize(nodes_.capacity());
  generations_[n] = generation;
}

std::uint32_t TrackBoard::Put(std::uint32_t n, const RankEntry& e) {
  if (n != 0) {
    Erase(kWorld, world_root_, n);
    // Uses the old entry's country, which may differ from the new one; this must happen before the
    // entry is overwritten below.
    Erase(kNational, *RootOf(nodes_[n].e.country), n);
  } else {
    n = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    // The state starts nonzero and these shifts keep it so. A player's node keeps its priority for
    // good.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    nodes_[n].priority = random_;
    // Set before AddToUsers, which hashes the user id held in the node.
    nodes_[n].e = e;
    AddToUsers(n);
  }
  nodes_[n].e = e;
  Insert(kWorld, world_root_, n);
  Insert(kNational, *RootOf(e.country), n);
  return n;
}

std::int64_t TrackBoard::CountBefore(std::int64_t time_ms, std::int64_t seq,
                                     std::optional<std::int64_t> country) const {
  int t = country ? kNational : kWorld;
  std::int64_t count = 0;
  for (std::uint32_t n = RootOf(country); n != 0;) {
    const Node& node = nodes_[n];
    if (Before(n, time_ms, seq)) {
      // The node and its whole left subtree are ahead: with 4 nodes on the left, 5 are added and
      // the walk goes on to the right.
      count += nodes_[node.child[t][0]].size[t] + 1;
      n = node.child[t][1];
    } else {
      n = node.child[t][0];
    }
  }
  return count;
}

void TrackBoard::Collect(int t, std::uint32_t n, std::int64_t skip, std::size_t want,
                         std::vector<RankEntry>& out) const {
  if (n == 0 || out.size() >= want) return;
  const Node& node = nodes_[n];
  std::int64_t left = nodes_[node.child[t][0]].size[t];
  // With 3 nodes on the left and skip 5, the left subtree and this node are passed over and the
  // right one is entered with skip 1. With skip 3, this node is the first row taken.
  if (skip < left) Collect(t, node.child[t][0], skip, want, out);
  if (out.size() >= want) return;
  if (skip <= left) out.push_back(node.e);
  Collect(t, node.child[t][1], skip > left ? skip - left - 1 : 0, want, out);
}

std::vector<RankEntry> TrackBoard::Page(std::optional<std::int64_t> country, std::int64_t offset,
                                        std::int64_t limit) const {
  std::vector<RankEntry> out;
  // An offset past the end needs no check here: the walk finds nothing and the page is empty.
  if (limit <= 0 || offset < 0) return out;
  out.reserve(static_cast<std::size_t>(limit));
  Collect(country ? kNational : kWorld, RootOf(country), offset, static_cast<std::size_t>(limit), out);
  return out;
}

std::optional<RankEntry> TrackBoard::Of(std::int64_t user) const {
  std::uint32_t n = NodeOf(user);
  if (n == 0) return std::nullopt;
  return nodes_[n].e;
}

std::int64_t TrackBoard::Size(std::optional<std::int64_t> country) const {
  // An empty or unknown table has root 0, whose size is 0.
  return nodes_[RootOf(country)].size[country ? kNational : kWorld];
}

std::size_t TrackBoard::MemoryBytes() const {
  // The country map is node-based: its bucket array plus one allocation per
  // country (the pair and the next link, rounded as malloc rounds them).
  return nodes_.capacity() * sizeof(Node) + by_user_.capacity() * sizeof(std::uint32_t) +
         generations_.capacity() * sizeof(std::int64_t) +
         national_roots_.bucket_count() * sizeof(void*) + national_roots_.size() * 32;
}

void RankIndex::Apply(const std::vector<Row>& rows) {
  if (rows.empty()) return;
  // Held for the whole batch, so readers see all of its rows or none.
  std::unique_lock lock(mutex_);
  for (const Row& r : rows) {
    // Creates the board on its first row. A generation of 0 means that seq decides which entry is
    // newer.
    if (r.generation != 0) boards_[r.track].Apply(r.entry, r.generation);
    else boards_[r.track].Apply(r.entry);
  }
}

std::int64_t RankIndex::CountBefore(std::int64_t track, std::int64_t time_ms, std::int64_t seq,
                                    std::optional<std::int64_t> country) const {
  std::shared_lock lock(mutex_);
  // Uses find because operator[] could insert a board, which the shared lock does not permit.
  auto it = boards_.find(track);
  return it == boards_.end() ? 0 : it->second.CountBefore(time_ms, seq, country);
}

std::vector<RankEntry> RankIndex::Page(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                                       std::int64_t limit) const {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(track);
  if (it == boards_.end()) return {};
  return it->second.Page(country, offset, limit);
}

std::optional<RankEntry> RankIndex::Of(std::int64_t track, std::int64_t user) const {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(track);
  if (it == boards_.end()) return std::nullopt;
  return it->second.Of(user);
}

std::int64_t RankIndex::Size(std::int64_t track, std::optional<std::int64_t> country) const {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(track);
  return it == boards_.end() ? 0 : it->second.Size(country);
}

std::size_t RankIndex::MemoryBytes(bool players) const {
  std::shared_lock lock(mutex_);
  std::size_t bytes = boards_.bucket_count() * sizeof(void*);
  for (const auto& [track, board] : boards_)
    if (players || track >= 0) bytes += sizeof(board) + board.MemoryBytes();
  return bytes;
}

std::int64_t RankIndex::Times() const {
  std::shared_lock lock(mutex_);
  std::int64_t n = 0;
  // The players' boards (negative numbers, player_boards.h) hold no times.
  for (const auto& [track, board] : boards_)
    if (track >= 0) n += board.Size(std::nullopt);
  return n;
}

}  // namespace Redirar::Server::Store
