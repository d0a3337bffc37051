/*
 * Keeps components sorted by creation order for one per-frame hook, adjusting the walk's position
 * when entries come or go midway.
 */
#include "engine/component_walk.h"

#include <algorithm>

namespace engine {

bool ComponentWalk::Earlier(const Component* a, const Component* b) { return a->order_ < b->order_; }

void ComponentWalk::Add(Component* component) {
  if (component->lacks_ & hook_) return;
  // The latest created goes straight to the end without a search.
  auto at = items_.empty() || Earlier(items_.back(), component)
                ? items_.end()
                : std::lower_bound(items_.begin(), items_.end(), component, Earlier);
  if (at != items_.end() && *at == component) return;
  // A place a walk in progress has passed already (its own, if it was just taken out).
  if (component->order_ < passed_) ++next_;
  items_.insert(at, component);
}

void ComponentWalk::Remove(Component* component) {
  auto at = std::lower_bound(items_.begin(), items_.end(), component, Earlier);
  if (at == items_.end() || *at != component) at = std::find(items_.begin(), items_.end(), component);
  if (at == items_.end()) return;
  // Later entries shift down: with next_ at 3, removing index 1 moves the upcoming entry to 2, and
  // it would otherwise be skipped.
  if (static_cast<std::size_t>(at - items_.begin()) < next_) --next_;
  items_.erase(at);
}

void ComponentWalk::Clear() {
  items_.clear();
  next_ = 0;
  passed_ = 0;
}

}  // namespace engine
