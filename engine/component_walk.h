#pragma once
// The components one per-frame hook (physics step, frame, late frame) is called on, in
// their scene's creation order. Only components that are running and have the hook are
// listed, so a frame costs what its hooks do, not what the scene holds.
// A hook may enable, disable or move components while the walk runs: the list changes in
// place and the walk's cursor moves with it, so each component is called at most once, in
// its turn, if it is running when its turn comes; one enabled behind the cursor waits for
// the next walk. A component moved to another scene takes its turns in that scene's walks
// from the move on.
// Nothing listed is deleted during a walk: destruction waits for the end of the frame.
#include <cstddef>
#include <vector>

#include "engine/component.h"

namespace engine {

class ComponentWalk {
 public:
  explicit ComponentWalk(unsigned hook) : hook_(hook) {}

  // Lists a running component unless it is known to lack the hook; listing it twice is
  // harmless.
  void Add(Component* component);
  void Remove(Component* component);
  void Clear();
  std::size_t Size() const { return items_.size(); }

  template <class Call>
  void Walk(Call&& call) {
    next_ = 0;
    passed_ = 0;
    while (next_ < items_.size()) {
      Component* c = items_[next_++];
      passed_ = c->order_ + 1;
      if (!c->Running()) continue;
      call(*c);
      // The default hook ran: this component has none, so it leaves the list for good.
      if (c->lacks_ & hook_) Remove(c);
    }
  }

 private:
  static bool Earlier(const Component* a, const Component* b);

  unsigned hook_;
  std::vector<Component*> items_;  // ascending Component::order_
  std::size_t next_ = 0;           // the next item the running walk calls
  unsigned long long passed_ = 0;  // the walk has passed every place before this order
};

}  // namespace engine
