#pragma once
// The popups that set up a new player: the country, the nickname, and the offer to link
// a device account with a games-service account. Each is a BasePopupBehaviour, so Enter
// confirms and Escape backs out where there is a way back. In the country grid the
// selection follows the keyboard focus (and moves with the arrow keys by itself when
// no focus navigation runs), and Return on a country takes it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/event.h"
#include "widgets/popups.h"
#include "model/nationalities.h"

namespace engine {
class Button;
class Graphic;
class Image;
class InputField;
class Text;
}  // namespace engine

namespace Redirar {

class NationalityCheckbox : public engine::BaseBehaviour {
 public:
  NationalityCheckbox(std::uint32_t countryId, engine::Button* button, engine::Image* box, engine::Graphic* mark)
      : countryId(countryId), button(button), box(box), mark(mark) {}
  // A checked box stays checked when pressed again.
  void Clicked();
  void Check();
  void Uncheck();
  bool IsChecked() const { return checked_; }

  std::uint32_t countryId;
  engine::Button* button;
  engine::Image* box;
  engine::Graphic* mark;
  engine::Event<NationalityCheckbox&> OnChecked;
  engine::Event<NationalityCheckbox&> OnUnchecked;

 protected:
  void OnCreate() override { Show(); }

 private:
  void Show();
  bool checked_ = false;
};

class NationalityPopupBehaviour : public BasePopupBehaviour {
 public:
  explicit NationalityPopupBehaviour(std::vector<NationalityCheckbox*> boxes, int columns)
      : boxes(std::move(boxes)), columns(columns) {}
  void AcceptClicked();
  NationalityCheckbox* Selected() const { return selected_; }
  // Moves the selection by `dx` columns and `dy` rows of the grid, staying inside it.
  void Move(int dx, int dy);

  std::vector<NationalityCheckbox*> boxes;  // in getAll() order
  int columns;
  engine::Event<std::uint32_t> OnCountrySelected;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Checked(NationalityCheckbox& box);
  NationalityCheckbox* selected_ = nullptr;
};

struct NicknameMessages {
  std::string empty = "Please enter a nickname.";
  std::string used = "This nickname is already taken. Please choose another one.";
  std::string tooShort = "Your nickname needs at least {0} characters.";
  std::string tooLong = "Your nickname can have at most {0} characters.";
  std::string undrawable = "Only letters, digits and common signs can be shown in a nickname.";
};

class NicknamePopupBehaviour : public BasePopupBehaviour {
 public:
  NicknamePopupBehaviour(engine::InputField* input, engine::Text* error) : input(input), error(error) {}
  // Fills the input with a suggested name, only when it would be accepted as it is.
  void SetNickname(const std::string& text);
  // What OnConfirmClicked would say of this nickname: "" when it is taken.
  std::string Problem(const std::string& nickname) const;
  // Also focuses the field so the player can type at once.
  void Open() override;
  void OnConfirmClicked();
  void SetNicknameConflict();

  engine::InputField* input;
  engine::Text* error;
  std::uint8_t minimalNicknameLength = 3;
  std::uint8_t maximalNicknameLength = 16;
  NicknameMessages messages;
  engine::Event<const std::string&> OnNicknameSelected;

 protected:
  // The field keeps to the limit and to the characters the game can draw, and says so.
  void OnCreate() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"input", input != nullptr}, {"error", error != nullptr}};
  }
};

class LinkAccountsPopupBehaviour : public BasePopupBehaviour {
 public:
  explicit LinkAccountsPopupBehaviour(engine::Text* message) : message(message) {}
  void SetAccounts(const std::string& device, const std::string& googlePlay);

  engine::Text* message;
  std::string messageFormat =
      "This device already races as {0}. Link it with your games account {1} to keep its trophies and times?";
  engine::Event<> OnCancel;
  engine::Event<> OnAccept;
};

// Each under `parent` (a canvas), closed.
NationalityPopupBehaviour& BuildNationalityPopup(engine::Scene& scene, engine::GameObject& parent,
                                                 const NationalitiesListBehaviour& list);
NicknamePopupBehaviour& BuildNicknamePopup(engine::Scene& scene, engine::GameObject& parent);
LinkAccountsPopupBehaviour& BuildLinkAccountsPopup(engine::Scene& scene, engine::GameObject& parent);

// {0} in `format` becomes `value`.
std::string FormatOne(const std::string& format, const std::string& value);

}  // namespace Redirar
