#pragma once
// The row of item buttons along the bottom of the customization screen: the parts, the
// decals, the colours or the add-ons the view offers, laid out anew for the bar's width.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace Kestrix::Customizations {

// What one item button shows; the bar's builder turns it into a button.
struct ItemLook {
  std::string name;     // the object's name: the item's name
  std::string caption;  // owned: the name; for sale: name and price
  std::optional<engine::Color> swatch;  // a colour button's paint
  bool forSale = false;
};

// The row of item buttons along the bottom of the screen.
class CustomizationBar : public engine::BaseBehaviour {
 public:
  // Makes one button under `parent`; the scene's builder supplies the look.
  std::function<engine::Button&(engine::GameObject& parent, const ItemLook& look)> makeItem;
  // Replaces every item with new ones, laid out in rows from the top left.
  std::vector<engine::Button*> SetItems(const std::vector<ItemLook>& items);
  const std::vector<engine::Button*>& Items() const { return items_; }
  // Checks one item (a ring round it) and un-checks its siblings.
  void Check(engine::Button* item);
  engine::Button* Checked() const { return checked_; }

 protected:
  void OnFrame() override;

 private:
  void Layout();
  std::vector<engine::Button*> items_;
  float laidOutFor_ = -1;
  engine::Button* checked_ = nullptr;
};

}  // namespace Kestrix::Customizations
