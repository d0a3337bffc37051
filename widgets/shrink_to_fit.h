#pragma once
// A one-line text that keeps to its rect: after each frame's layout its font shrinks,
// down to a floor, until the line fits the rect's width, and grows back to its own size
// when the text or the rect leaves room again. For captions whose length the screen does
// not choose (an item's name and price, a translated word) in boxes whose width it does.
#include "engine/base_behaviour.h"

namespace engine {
class Text;
}

namespace Redirar {

class ShrinkToFit : public engine::BaseBehaviour {
 public:
  explicit ShrinkToFit(int smallest = 11) : smallest(smallest) {}
  int smallest;
  // The size it is drawn at when there is room; the text's own size when added.
  int FullSize() const { return full_; }

 protected:
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  engine::Text* text_ = nullptr;
  int full_ = 0;
};

// Adds one to the text's object.
ShrinkToFit& KeepToItsBox(engine::Text& text, int smallest = 11);

}  // namespace Redirar
