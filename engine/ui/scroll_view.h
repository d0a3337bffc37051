#pragma once
// A viewport onto content larger than itself (a leaderboard, a track list). The content
// hangs from the viewport's top left; its offset is how far it is scrolled right and
// down, from 0 up to the part of it that does not fit. The normalized position is the
// same as a fraction: x 0 at the left edge, y 1 at the top, as scroll bars show it.
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {

class RectTransform;

class ScrollView : public Component {
 public:
  RectTransform* viewport = nullptr;
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  EventList<Vector2> onValueChanged;  // the normalized position

  Vector2 ContentOffset() const;
  // Clamped to what can be scrolled; axes that do not scroll stay at 0.
  void SetContentOffset(Vector2 offset);
  // A wheel turn or a drag, in canvas units.
  void Scroll(Vector2 delta) { SetContentOffset(ContentOffset() + delta); }

  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);

  // How far the content can move on each axis.
  Vector2 ScrollableExtent() const;
};

}  // namespace engine
