#pragma once
// A braking board as the window draws it: two posts, a dark frame and a white face with
// its metres in black bars, a seven-segment figure that reads at a glance at speed. The
// board's frame has its foot at the origin and its face on the +z side, towards the
// oncoming cars, so a driver looking at it sees the board's +x on the left.
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"

namespace engine {
class GameObject;
}

namespace render {

struct BoardPart {
  engine::OrientedBox box;  // in the board's frame
  engine::Color color;
  bool figure = false;  // one of the bars of the number
};

// The posts, the frame, the face and the number's bars of a board showing `metres`.
std::vector<BoardPart> BrakingBoardParts(int metres);
// The white face alone, in the board's frame.
engine::OrientedBox BrakingBoardFace();
// The posts, frame and face of a placed board in the world, for the camera to keep clear of.
std::vector<engine::OrientedBox> BrakingBoardBoxes(const engine::GameObject& board);

}  // namespace render
