// The scene's vertices: every draw places its mesh with uModel and the camera's
// uViewProjection, and hands the world position, normal, colour and texture coordinates on.
// With VERTEX_LIT (the low detail level's plain surfaces) the sun, the ambient light and the
// fog are worked out here, once a corner, and the pixels only blend them: the meshes are
// fine enough (the land is a grid that is finest under the camera) for that to read the same.
//
// The renderer puts "#version 330 core" and "#define VERTEX_LIT 0" or "1" before this text.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
#if VERTEX_LIT
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform float uFogStart;
uniform float uFogRange;
uniform int uEmissive;
out vec3 vLight;
out float vFog;
#endif
void main() {
  vColor = aColor;
  vUV = aUV;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uViewProjection * world;
#if VERTEX_LIT
  vLight = uEmissive != 0 ? vec3(1.0) : uAmbient + uSunColor * abs(dot(normalize(vNormal), uSun));
  vFog = clamp((distance(vWorld, uCamera) - uFogStart) / uFogRange, 0.0, 1.0);
#endif
}
