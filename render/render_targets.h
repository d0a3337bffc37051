#pragma once
// Where the scene is drawn besides the window's own framebuffer: the multisampled target
// of anti-aliasing, the smaller target of a late frame, and the sun's depth map. When the driver cannot make one, the scene
// goes without it, with one line in the log.
#include "render/gl.h"

namespace render {

// The multisampled target the scene is drawn into while anti-aliasing is on, resolved
// into the caller's framebuffer at the end of the frame. Made anew when the sample count
// or the size changes; a driver that cannot make one gets the scene drawn directly.
struct Multisample {
  GLuint framebuffer = 0, color = 0, depth = 0;
  int samples = 0, width = 0, height = 0;
  int refused = 0;  // the sample count the driver could not make, not asked for again
  void Release();
  // Binds the target for `samples` at this size; false when the scene draws directly.
  bool Bind(int wanted, int w, int h);
  // Binds a target of one sample at this size (the scene drawn smaller, then stretched).
  bool BindSingle(int w, int h);

 private:
  bool Make(int wanted, int w, int h);
};

// The sun's depth map, made on first use.
struct SunShadowMap {
  static constexpr int kSize = 2048;
  GLuint framebuffer = 0, depth = 0;
  bool failed = false;
  // Binds the map's framebuffer; false when the driver cannot make one.
  bool Bind();
  void Release();
};

}  // namespace render
