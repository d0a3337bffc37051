#include "render/braking_board_drawing.h"

#include <string>

#include "render/gl.h"
#include "render/scene_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "scenes/track_markers.h"

namespace render {

using engine::Color;
using engine::OrientedBox;
using engine::Vector3;

namespace {

// Larger than life: a driver at 250 km/h has a moment to read one.
constexpr float kPostHeight = 1.1f;
constexpr float kFaceHalfWidth = 1.75f, kFaceHalfHeight = 1.2f, kFaceHalfDepth = 0.06f;
constexpr float kDigitHeight = 1.65f, kDigitWidth = 0.86f, kStroke = 0.22f, kDigitGap = 0.22f;
const Color kFaceColor{0.96f, 0.96f, 0.94f, 1};
const Color kFrameColor{0.12f, 0.12f, 0.14f, 1};
const Color kPostColor{0.55f, 0.56f, 0.58f, 1};
const Color kFigureColor{0.04f, 0.04f, 0.05f, 1};

// Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left),
// f (top left), g (middle), as bits 0 to 6.
constexpr unsigned kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

float FaceCentreY() { return kPostHeight + kFaceHalfHeight; }

// The bars of one figure whose centre stands `centre` metres to the viewer's right of the
// face's middle; as seen, so x is mirrored into the board's frame.
void AddFigure(int digit, float centre, std::vector<BoardPart>& parts) {
  const float z = kFaceHalfDepth + 0.01f, y0 = FaceCentreY();
  auto bar = [&](float x, float y, float halfWidth, float halfHeight) {
    parts.push_back({{{-(centre + x), y0 + y, z}, {halfWidth, halfHeight, 0.01f}, {}}, kFigureColor, true});
  };
  const float w = kDigitWidth / 2, h = kDigitHeight / 2, s = kStroke / 2;
  // A one is a single upright down the middle of its place: on the right edge it would
  // read as a gap.
  if (digit == 1) return bar(0, 0, s, h);
  const unsigned on = kSegments[digit];
  if (on & 0x01) bar(0, h - s, w, s);
  if (on & 0x02) bar(w - s, h / 2, s, h / 2);
  if (on & 0x04) bar(w - s, -h / 2, s, h / 2);
  if (on & 0x08) bar(0, -h + s, w, s);
  if (on & 0x10) bar(-w + s, -h / 2, s, h / 2);
  if (on & 0x20) bar(-w + s, h / 2, s, h / 2);
  if (on & 0x40) bar(0, 0, w, s);
}

}  // namespace

OrientedBox BrakingBoardFace() {
  return {{0, FaceCentreY(), 0}, {kFaceHalfWidth, kFaceHalfHeight, kFaceHalfDepth}, {}};
}

std::vector<BoardPart> BrakingBoardParts(int metres) {
  std::vector<BoardPart> parts;
  for (float x : {-1.1f, 1.1f})
    parts.push_back({{{x, kPostHeight / 2, -0.1f}, {0.08f, kPostHeight / 2 + 0.15f, 0.08f}, {}}, kPostColor});
  parts.push_back({{{0, FaceCentreY(), -0.03f},
                    {kFaceHalfWidth + 0.08f, kFaceHalfHeight + 0.08f, kFaceHalfDepth},
                    {}},
                   kFrameColor});
  parts.push_back({BrakingBoardFace(), kFaceColor});
  const std::string figures = std::to_string(metres);
  const float count = static_cast<float>(figures.size());
  const float span = count * kDigitWidth + (count - 1) * kDigitGap;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const char c = figures[i];
    if (c < '0' || c > '9') continue;
    AddFigure(c - '0', -span / 2 + kDigitWidth / 2 + static_cast<float>(i) * (kDigitWidth + kDigitGap), parts);
  }
  return parts;
}

std::vector<OrientedBox> BrakingBoardBoxes(const engine::GameObject& board) {
  const auto* marker = board.GetComponent<Redirar::BrakingBoardMarker>();
  if (!marker) return {};
  const engine::Transform& t = board.transform();
  std::vector<OrientedBox> boxes;
  for (const BoardPart& part : BrakingBoardParts(marker->metres))
    if (!part.figure)
      boxes.push_back({t.Position() + t.Rotation() * part.box.center, part.box.halfExtents, t.Rotation()});
  return boxes;
}

void SceneRenderer::DrawBrakingBoards(engine::Engine& engine, Vector3 eye, Vector3 ahead, float reach, bool night) {
  // Past this the figures are a few pixels high: the board alone is drawn.
  constexpr float kFiguresReach = 300;
  for (engine::GameObject* board : engine.ActiveScene().FindAllWithTag(Redirar::kBrakingBoardTag)) {
    const auto* marker = board->GetComponent<Redirar::BrakingBoardMarker>();
    if (!marker) continue;
    const Vector3 to = board->transform().Position() - eye;
    const float distance = to.Magnitude();
    if (distance > reach || (to.Dot(ahead) < -5 && distance > 5)) continue;
    const Matrix4 at = ModelMatrix(board->transform().Position(), board->transform().Rotation(), Vector3::One());
    for (const BoardPart& part : BrakingBoardParts(marker->metres)) {
      if (part.figure && distance > kFiguresReach) continue;
      // Under floodlights the face is lit from within, as trackside signs are at night.
      const bool glow = night && !part.figure && part.color.r > 0.9f;
      DrawBox(at * ModelMatrix(part.box.center, part.box.rotation, part.box.halfExtents),
              glow ? Color{0.82f, 0.82f, 0.8f, 1} : part.color, glow);
    }
  }
}

}  // namespace render
