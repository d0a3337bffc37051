#pragma once
// The scene's shader programs. The sources are content/shaders/scene.vert and scene.frag,
// read when the renderer is made (a missing one throws ShaderError, which stops the
// window before a frame is drawn). A software rasteriser pays for every branch of a
// shader on every pixel, so the fragment shader is compiled once per mix of features a
// draw needs (Variant), on first use, each program carrying only its own.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/gl.h"
#include "render/render_math.h"

namespace render {

// A shader file the scene needs is missing; the message names it.
class ShaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where one program keeps each uniform.
struct Locations {
  GLint viewProjection = -1, model = -1, color = -1, color2 = -1, chequer = -1, emissive = -1, sun = -1, camera = -1,
        fog = -1, sunColor = -1, ambient = -1, skyTop = -1, fogStart = -1, fogRange = -1, shadowCount = -1,
        shadows = -1, lampCount = -1, lamps = -1;
  GLint vertexColor = -1;
  GLint paint = -1, decalTex = -1, addonsTex = -1, hasDecal = -1, hasAddon = -1, primary = -1,
        secondary = -1, tertiary = -1, reflection = -1;
  GLint sunMatrix = -1, sunShadow = -1;

  void Find(GLuint program);
};

// What every draw of a frame shares: the camera, the light and fog, the contact shadows
// and the floodlights. Kept here and sent to a program when it is bound after a change.
struct FrameUniforms {
  Matrix4 viewProjection;
  Matrix4 sunMatrix;  // world to the sun's depth map
  engine::Vector3 sun, sunColor, ambient, camera, fog, skyTop;
  float fogStart = 0, fogRange = 1;
  std::vector<float> shadows, lamps;  // four floats each
};

// One compiled mix of the fragment shader's features.
struct Variant {
  int surface = 0;
  bool paint = false, detail = false, shadows = false, lamps = false, sunShadow = false, depth = false;
  bool fine = false;       // the high detail level's layered textures and clouds
  bool vertexLit = false;  // light and fog from the corners
  int Key() const;
  // The #defines that pick these features out of the fragment shader.
  std::string Defines() const;
};

struct Program {
  GLuint id = 0;
  Locations at;
  unsigned sent = 0;  // the generation of the frame uniforms it holds
};

// Every program of the scene, and the one bound. The bound program's uniform locations
// are this object's own, so a draw sets them as `glUniform...(g.color, ...)` whichever
// variant is bound.
struct ScenePrograms : Locations {
  std::string vertexSource, fragmentSource;
  GLuint vertexShader = 0, vertexLitShader = 0;
  std::map<int, Program> programs;
  Program* current = nullptr;
  FrameUniforms frame;
  unsigned generation = 1;
  // The features the next draws need besides their surface.
  bool painted = false, textured = false, shadowed = false, lamplit = false, sunShadowed = false, depthOnly = false;
  bool fine = false;

  // Reads the two sources from content/shaders/; throws ShaderError naming a missing one.
  void ReadShaders();
  // Compiles the two vertex shaders the programs share (lit per pixel, lit at the
  // corners); needs the GL context.
  void CompileVertexShader();
  // Binds the program for a draw of `surface` with the features above, compiling it on
  // first use, and brings it the frame's uniforms if they changed since it last had them.
  void Use(int surface);
  // Binds the plain program for meshes placed in the world already and coloured at their
  // corners (the baked scenery, the tyres' marks), lit as the scene is.
  // The caller sets vertexColor back to 0 after its draws.
  void UseWorldVertexColors();
  // After a change to `frame`: every program takes the new values when next bound.
  void FrameChanged() { ++generation; }
  void ReleasePrograms();
};

}  // namespace render
