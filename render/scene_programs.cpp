/*
 * Builds shader programs for the mixes of features that draws ask for, and keeps the bound one
 * supplied with the frame's uniforms. ReadShaders has to run first, then CompileVertexShader with
 * a GL context, and after that Use before each draw. Use turns the feature flags and a surface
 * number into a Variant, finds or links its program by key, and copies that program's uniform
 * locations into this object. The generation counter tells it which programs still hold values
 * from before the last FrameChanged.
 */
#include "render/scene_programs.h"

#include <spdlog/spdlog.h>

#include <optional>

#include "engine/resources.h"

namespace render {

namespace {

GLuint Compile(GLenum type, const char* source, const std::string& defines = {}) {
  GLuint s = glCreateShader(type);
  // GLSL wants the version line ahead of any other code, so it is put in front here, followed by
  // the defines; the source files must not carry their own.
  const std::string header = "#version 330 core\n" + defines;
  const char* parts[] = {header.c_str(), source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    spdlog::error("Shader did not compile: {}", log);
  }
  return s;
}

std::string ReadShader(const std::string& path) {
  std::optional<std::string> text = engine::LoadResourceText(path);
  if (!text) throw ShaderError("Missing shader " + path + " under " + engine::ContentDirectory().string());
  return std::move(*text);
}

}  // namespace

// A uniform that a variant does not use gets location -1, which glUniform calls silently ignore.
// Draw code can therefore set every uniform without asking which variant is bound.
void Locations::Find(GLuint program) {
  for (auto [location, name] :
       {std::pair{&viewProjection, "uViewProjection"}, {&model, "uModel"}, {&color, "uColor"}, {&color2, "uColor2"},
        {&chequer, "uChequer"}, {&emissive, "uEmissive"}, {&sun, "uSun"}, {&camera, "uCamera"}, {&fog, "uFog"},
        {&sunColor, "uSunColor"}, {&ambient, "uAmbient"}, {&skyTop, "uSkyTop"}, {&fogStart, "uFogStart"},
        {&fogRange, "uFogRange"}, {&shadowCount, "uShadowCount"}, {&shadows, "uShadows"},
        {&lampCount, "uLampCount"}, {&lamps, "uLamps"}, {&vertexColor, "uVertexColor"},
        {&paint, "uPaint"}, {&decalTex, "uDecalTex"}, {&addonsTex, "uAddonsTex"}, {&hasDecal, "uHasDecal"},
        {&hasAddon, "uHasAddon"}, {&primary, "uPrimary"}, {&secondary, "uSecondary"}, {&tertiary, "uTertiary"},
        {&reflection, "uReflection"}, {&sunMatrix, "uSunMatrix"},
        {&sunShadow, "uSunShadow"}})
    *location = glGetUniformLocation(program, name);
}

// Packs the variant into one integer, with the surface in the low four bits and one bit per flag:
// surface 1 with detail and shadows is 1 + 32 + 64 = 97. Surfaces must stay below 16 or they would
// run into the paint bit. A new feature needs a bit of its own here as well as a define below, or
// two different variants would share a program.
int Variant::Key() const {
  return surface | (paint ? 16 : 0) | (detail ? 32 : 0) | (shadows ? 64 : 0) | (lamps ? 128 : 0) |
         (sunShadow ? 256 : 0) | (depth ? 512 : 0) | (fine ? 1024 : 0) | (vertexLit ? 2048 : 0);
}

std::string Variant::Defines() const {
  auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
  return "#define SURFACE " + std::to_string(surface) + "\n" + flag("PAINT", paint) + flag("DETAIL", detail) +
         flag("SHADOWS", shadows) + flag("LAMPS", lamps) + flag("SUNSHADOW", sunShadow) + flag("DEPTH", depth) + flag("FINE", fine) + flag("VERTEX_LIT", vertexLit);
}

void ScenePrograms::ReadShaders() {
  vertexSource = ReadShader("shaders/scene.vert");
  fragmentSource = ReadShader("shaders/scene.frag");
}

void ScenePrograms::CompileVertexShader() {
  vertexShader = Compile(GL_VERTEX_SHADER, vertexSource.c_str(), "#define VERTEX_LIT 0\n");
  vertexLitShader = Compile(GL_VERTEX_SHADER, vertexSource.c_str(), "#define VERTEX_LIT 1\n");
}

void ScenePrograms::Use(int surface) {
  // The sky takes no light, and plain surfaces (0) have no texture to turn on.
  const bool sky = surface == 5;
  // The values follow the order of Variant's fields, so a field added in the middle would shift
  // them. A depth-only draw ignores the surface and every other flag, so all such draws share one
  // program. Paint applies to surface 0 alone, detail to the textured surfaces.
  Variant v = depthOnly ? Variant{0, false, false, false, false, false, true, false}
                        : Variant{surface,          painted && surface == 0, textured && surface != 0 && !sky,
                                  shadowed && !sky, lamplit && !sky,        sunShadowed && !sky,
                                  false,            fine};
  // Shadows fall across a face, so they stay per pixel; the rest of a plain draw at the
  // low detail level is lit at its corners.
  v.vertexLit = !depthOnly && !fine && !sky && !v.shadows && !v.sunShadow;
  // Map entries do not move when others are added, so the pointer kept in current stays valid.
  auto [it, added] = programs.try_emplace(v.Key());
  Program& p = it->second;
  if (added) {
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource.c_str(), v.Defines());
    p.id = glCreateProgram();
    // Both stages must agree on VERTEX_LIT, since the fragment shader was compiled with the same
    // flag.
    glAttachShader(p.id, v.vertexLit ? vertexLitShader : vertexShader);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // While attached, the shader is only marked for deletion; GL frees it along with the program.
    glDeleteShader(fs);
    p.at.Find(p.id);
  }
  // Code that binds a program by another route must reset current first, or this test would skip a
  // bind that is needed.
  if (&p != current) {
    glUseProgram(p.id);
    current = &p;
    static_cast<Locations&>(*this) = p.at;
  }
  // Uniform values stay with their program while others are bound, so one upload per change is
  // enough. A new program starts at 0 and the counter at 1, so its first use sends everything.
  if (p.sent != generation) {
    p.sent = generation;
    const FrameUniforms& f = frame;
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, f.viewProjection.data());
    for (auto [location, v3] : {std::pair{sun, f.sun}, {sunColor, f.sunColor}, {ambient, f.ambient},
                                {camera, f.camera}, {fog, f.fog}, {skyTop, f.skyTop}})
      glUniform3f(location, v3.x, v3.y, v3.z);
    glUniform1f(fogStart, f.fogStart);
    glUniform1f(fogRange, f.fogRange);
    // The lists are flat, four floats to an entry: 8 floats make a count of 2.
    glUniform1i(shadowCount, static_cast<GLint>(f.shadows.size() / 4));
    if (!f.shadows.empty()) glUniform4fv(shadows, static_cast<GLsizei>(f.shadows.size() / 4), f.shadows.data());
    glUniform1i(lampCount, static_cast<GLint>(f.lamps.size() / 4));
    if (!f.lamps.empty()) glUniform4fv(lamps, static_cast<GLsizei>(f.lamps.size() / 4), f.lamps.data());
    glUniformMatrix4fv(sunMatrix, 1, GL_FALSE, f.sunMatrix.data());
    glUniform1i(sunShadow, 2);
  }
}

void ScenePrograms::UseWorldVertexColors() {
  const Matrix4 world;
  // Use comes before the uniform calls because it refreshes the locations they rely on. The
  // feature flags still apply, so the variant bound depends on them.
  Use(0);
  glUniformMatrix4fv(model, 1, GL_FALSE, world.data());
  glUniform1f(chequer, 0);
  glUniform1i(emissive, 0);
  glUniform1i(vertexColor, 1);
}

void ScenePrograms::ReleasePrograms() {
  for (auto& [key, program] : programs) glDeleteProgram(program.id);
  glDeleteShader(vertexShader);
  glDeleteShader(vertexLitShader);
}

}  // namespace render
