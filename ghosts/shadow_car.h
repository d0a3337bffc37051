#pragma once
// A shadow car: a plain object whose pose is set straight from a ghost, with no physics
// and nothing to collide with. The renderer draws it translucent in its colour, with its
// label floating above it, while `Rendered()` holds.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

class ShadowCar : public engine::Component {
 public:
  ShadowCar(std::string label, engine::Color color) : label(std::move(label)), color(color) {}

  // Shows or hides the car (the visibility check hides one that sits on the camera).
  virtual void Toggle(bool render) { rendered_ = render; }
  bool Rendered() const { return rendered_; }

  std::string label;    // "Your best", "Gold", ... drawn above the car
  engine::Color color;  // the body's tint; its alpha is how see-through the car is
  float fade = 1;       // 0..1 on top of the tint's alpha, as the car nears the camera

 private:
  bool rendered_ = true;
};

// A room player's shadow in a multiplayer race: the nickname and the country flag
// instead of the kind of ghost, and the nickname hides with the car.
class MultiplayerShadowCar : public ShadowCar {
 public:
  using ShadowCar::ShadowCar;

  void Toggle(bool render) override {
    ShadowCar::Toggle(render);
    nicknameShown_ = render;
  }
  void SetPlayer(std::string playerNickname, std::string playerFlag) {
    nickname = std::move(playerNickname);
    flag = std::move(playerFlag);
    label = nickname;
  }
  bool NicknameShown() const { return nicknameShown_; }

  std::string nickname;
  std::string flag;  // a sprite resource path

 private:
  bool nicknameShown_ = true;
};
