#pragma once
// The menus' look in one place: the palette, and builders for the few kinds of element
// every screen is made of (panels, labels, buttons, the "coming" frame). Layout units are
// canvas units of the menu canvas, laid out for 1280 x 720 and scaled to the window.
#include <string>

#include "engine/math.h"
#include "engine/scene.h"
#include "engine/ui/graphic.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

namespace Redirar::MenuStyle {

inline constexpr engine::Color kBackground{0.055f, 0.075f, 0.115f, 1};
inline constexpr engine::Color kHeader{0.085f, 0.115f, 0.18f, 1};
inline constexpr engine::Color kFooter{0.07f, 0.095f, 0.15f, 1};
inline constexpr engine::Color kCard{0.13f, 0.17f, 0.26f, 1};
inline constexpr engine::Color kCardRaised{0.17f, 0.22f, 0.33f, 1};
inline constexpr engine::Color kAccent{0.93f, 0.33f, 0.18f, 1};
inline constexpr engine::Color kGold{1.0f, 0.79f, 0.26f, 1};
inline constexpr engine::Color kText{0.95f, 0.96f, 0.98f, 1};
inline constexpr engine::Color kMuted{0.62f, 0.68f, 0.79f, 1};
inline constexpr engine::Color kLocked{0.2f, 0.22f, 0.27f, 1};
inline constexpr engine::Color kSuccess{0.36f, 0.83f, 0.5f, 1};

// Anchors, pivot, position and size in one call.
engine::RectTransform& Place(engine::GameObject& o, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                             engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size);
// Fills the parent with margins (left, bottom, right, top).
engine::RectTransform& Fill(engine::GameObject& o, float left = 0, float bottom = 0, float right = 0, float top = 0);

engine::GameObject& Node(engine::Scene& scene, engine::GameObject& parent, const std::string& name);
engine::Image& Panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Color color,
                     float cornerRadius = 12);
// A text filling `parent` (or placed afterwards with Place).
engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, engine::Color color = kText,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool bold = false);
// A rounded button whose caption fills it; brighter while hovered or focused.
engine::Button& Button(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& caption, engine::Color color = kCardRaised, int fontSize = 22);
// A screen's title and a short line under it, along its top edge.
void ScreenTitle(engine::Scene& scene, engine::GameObject& screen, const std::string& title,
                 const std::string& subtitle = "");
// A screen whose content comes later: its title and a "coming" text.
void ComingScreen(engine::Scene& scene, engine::GameObject& screen, const std::string& title,
                  const std::string& text);

// "12 500", grouped as every price and rank of the game.
std::string Thousands(std::uint64_t n);

}  // namespace Redirar::MenuStyle
