// A scene holding only the popup canvas, with scripted keys, for tests of popups and
// of the screens that open them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "widgets/popup_builders.h"

namespace Redirar {

struct PopupFixture : ::testing::Test {
  engine::Engine engine;
  engine::ScriptedInput* keys = nullptr;
  std::unique_ptr<engine::Input> input;
  engine::Canvas* canvas = nullptr;

  void SetUp() override {
    auto source = std::make_unique<engine::ScriptedInput>();
    keys = source.get();
    input = std::make_unique<engine::Input>(engine, std::move(source));
    engine.RegisterScene("popups", [this](engine::Scene& s) { canvas = &AddPopupCanvas(s, "Popups"); });
    engine.LoadScene("popups");
    engine.Frame(0.02f);
  }
  engine::Scene& scene() { return engine.ActiveScene(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02f);
  }
};

}  // namespace Redirar
