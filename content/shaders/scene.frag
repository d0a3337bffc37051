// Two-sided lighting: barrier faces and gate posts are seen from both sides. Surfaces
// get their texture from world-space noise, so no image has to be loaded and the road
// never shows a seam; the details option turns it off. Cars' contact shadows and the
// floodlights' pools are computed here too, for the few nearest.
//
// A software rasteriser runs every branch of a shader for every pixel, masked, so the
// source is compiled once per mix of features a draw needs (Variant, in
// render/scene_programs.h), each program carrying only its own: SURFACE picks one
// surface's texture (7 a grandstand's crowd), PAINT the car's paint, DETAIL the textures at all, SHADOWS the
// contact shadows, LAMPS the floodlights, SUNSHADOW the sun's shadow map; DEPTH draws
// nothing but depth, for that map. FINE, the high detail level, layers the textures over
// several scales and puts clouds in the sky; without it each surface takes one look at
// its noise, which is most of what a low-end machine can spare per pixel. VERTEX_LIT takes
// the sun's light and the fog from the corners (scene.vert) instead of working them out
// for every pixel.
//
// The renderer puts "#version 330 core" and these #defines (each 0 or 1, SURFACE a
// number) before this text.
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform int uVertexColor;
uniform vec4 uColor;
uniform vec4 uColor2;
uniform float uChequer;
uniform int uEmissive;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform vec3 uFog;
uniform vec3 uSkyTop;
uniform float uFogStart;
uniform float uFogRange;
uniform int uShadowCount;
uniform vec4 uShadows[8];
uniform int uLampCount;
uniform vec4 uLamps[16];
#if SUNSHADOW
// How much of the sun reaches the pixel: four looks into the sun's depth map, each
// filtered over its neighbours, so the shadow's edge is soft.
uniform mat4 uSunMatrix;
uniform sampler2DShadow uSunShadow;
float SunLight(vec3 world) {
  vec4 p = uSunMatrix * vec4(world, 1.0);
  vec3 q = p.xyz / p.w * 0.5 + 0.5;
  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(uSunShadow, 0));
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 offset = vec2(i == 0 || i == 2 ? -0.75 : 0.75, i < 2 ? -0.75 : 0.75) * texel;
    lit += texture(uSunShadow, vec3(q.xy + offset, q.z - 0.0004));
  }
  return lit * 0.25;
}
#endif
in vec2 vUV;
#if VERTEX_LIT
in vec3 vLight;
in float vFog;
#endif
// A painted part: the decal's mask channels choose between its four colours, and the
// add-on lies over them, where the model's texture coordinates put them.
uniform int uPaint;
uniform sampler2D uDecalTex;
uniform sampler2D uAddonsTex;
uniform int uHasDecal;
uniform int uHasAddon;
uniform vec4 uPrimary;
uniform vec4 uSecondary;
uniform vec4 uTertiary;
uniform float uReflection;
out vec4 fragColor;
float hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
#if LAMPS
// The nearest floodlights' pools on a surface facing `n`.
vec3 LampLight(vec3 n) {
  vec3 light = vec3(0.0);
  for (int i = 0; i < uLampCount; ++i) {
    vec3 to = uLamps[i].xyz - vWorld;
    float d = length(to);
    float fall = clamp(1.0 - d / uLamps[i].w, 0.0, 1.0);
    light += vec3(1.0, 0.86, 0.62) * fall * fall * (0.45 + 0.55 * max(dot(n, to / d), 0.0)) * 2.2;
  }
  return light;
}
#endif
void main() {
#if DEPTH
  fragColor = vec4(1.0);
#elif SURFACE == 5
  // Sky: the horizon's haze up to the zenith's deeper colour.
  vec3 look = normalize(vWorld - uCamera);
  float up = clamp(look.y, 0.0, 1.0);
  vec3 sky = mix(uFog, uSkyTop, pow(up, 0.6));
#if FINE
  // Clouds on a flat layer overhead, thinning into the haze towards the horizon; lit by
  // the sun's colour by day and barely there under the moon.
  vec2 layer = look.xz / (up + 0.08) * 2.2;
  float cover = 0.65 * noise(layer) + 0.35 * noise(layer * 2.7 + 5.1);
  float cloud = smoothstep(0.52, 0.78, cover) * smoothstep(0.02, 0.25, up);
  vec3 white = min(uSunColor * 1.25 + uAmbient, vec3(1.0));
  float day = clamp(dot(uSunColor, vec3(0.333)) / 0.64, 0.0, 1.0);
  sky = mix(sky, white * (0.85 + 0.15 * cover), cloud * mix(0.2, 0.85, day));
#endif
  fragColor = vec4(sky, 1.0);
#else
  vec4 base = uVertexColor != 0 ? vColor : uColor;
#if SURFACE == 7
  // A grandstand's crowd, a seat of uChequer metres each: a head over a shirt in one of the
  // stand's two colours or white, some seats empty, every spectator a shade of their own.
  vec2 q = vec2(vWorld.x + vWorld.z, vWorld.y) / uChequer;
  vec2 seat = floor(q), f = fract(q);
  float who = hash(seat + 17.0);
  vec3 shirt = who < 0.4 ? uColor.rgb : who < 0.75 ? uColor2.rgb : vec3(0.92);
  shirt *= 0.75 + 0.5 * hash(seat * 1.7 + 3.0);
  vec3 head = mix(vec3(0.85, 0.66, 0.5), vec3(0.35, 0.24, 0.16), hash(seat + 5.3));
  vec3 seatColor = vec3(0.22, 0.22, 0.25);
  float body = step(abs(f.x - 0.5), 0.34) * step(f.y, 0.55);
  float face = step(length(vec2(f.x - 0.5, f.y - 0.72) * vec2(1.0, 1.2)), 0.17);
  base.rgb = who > 0.92 ? seatColor : mix(mix(seatColor, shirt, body), head, face);
#else
  if (uChequer > 0.0) {
    vec3 c = floor(vWorld / uChequer);
    if (mod(c.x + c.y + c.z, 2.0) >= 1.0) base = uColor2;
  }
#endif
#if PAINT
  if (uPaint > 0) {
    vec2 uv = vUV;
    if (uHasDecal == 1) {
      vec3 m = texture(uDecalTex, uv).rgb;
      float rest = clamp(1.0 - m.r - m.g - m.b, 0.0, 1.0);
      base.rgb = uColor.rgb * rest + uPrimary.rgb * m.r + uSecondary.rgb * m.g + uTertiary.rgb * m.b;
    }
    if (uHasAddon == 1) {
      vec4 a = texture(uAddonsTex, uv);
      base.rgb = mix(base.rgb, a.rgb, a.a);
    }
    // A glossy coat: a little of the sky where the surface faces up.
    base.rgb = mix(base.rgb, vec3(0.75, 0.85, 0.95), uReflection * 0.25 * max(normalize(vNormal).y, 0.0));
  }
#endif
#if DETAIL && !PAINT
  vec2 p = vWorld.xz;
#if SURFACE == 1  // asphalt: fine grain over broad patches
#if FINE
  float n = 0.55 * noise(p * 3.1) + 0.3 * noise(p * 0.35) + 0.15 * noise(p * 17.0);
#else
  float n = noise(p * 1.7);
#endif
  base.rgb *= 0.82 + 0.36 * n;
#elif SURFACE == 2  // grass: mown stripes and clumps
  float stripe = mod(floor((p.x + p.y) / 7.0), 2.0);
#if FINE
  float n = 0.6 * noise(p * 0.8) + 0.4 * noise(p * 5.0);
#else
  float n = noise(p * 1.3);
#endif
  base.rgb *= 0.86 + 0.12 * stripe + 0.22 * (n - 0.5);
#elif SURFACE == 3  // gravel and sand: coarse grain
  base.rgb *= 0.8 + 0.4 * noise(p * 9.0);
#elif SURFACE == 4  // tyre walls: banded stacks, every few metres a white one
  float band = step(0.5, fract(vWorld.y * 3.2));
  float section = mod(floor((vWorld.x + vWorld.z) / 2.0), 4.0);
  base.rgb = section < 0.5 ? vec3(0.85) : base.rgb;
  base.rgb *= 0.75 + 0.25 * band;
#elif SURFACE == 6  // concrete wall with a red and white top
  base.rgb *= 0.85 + 0.25 * noise(p * 4.0 + vWorld.y);
  if (fract(vWorld.y) > 0.78) base.rgb = mod(floor((vWorld.x + vWorld.z) / 3.0), 2.0) < 1.0 ? vec3(0.8, 0.1, 0.08) : vec3(0.92);
#endif
#endif
#if VERTEX_LIT
  vec3 light = vLight;
#if LAMPS
  if (uEmissive == 0) light += LampLight(normalize(vNormal));
#endif
  fragColor = vec4(mix(base.rgb * light, uFog, vFog), base.a);
#else
  vec3 lit = base.rgb;
  if (uEmissive == 0) {
    vec3 n = normalize(vNormal);
    float diffuse = abs(dot(n, uSun));
    float shade = 1.0;
#if SUNSHADOW
    shade *= mix(0.35, 1.0, SunLight(vWorld));
#endif
#if SHADOWS
    for (int i = 0; i < uShadowCount; ++i) {
      float d = distance(vWorld.xz, uShadows[i].xy) / uShadows[i].z;
      float h = vWorld.y - uShadows[i].w;
      if (h < 0.6 && n.y > 0.5) shade *= mix(0.45, 1.0, smoothstep(0.55, 1.0, d));
    }
#endif
    vec3 light = uAmbient * (0.55 + 0.45 * shade) + uSunColor * diffuse * shade;
#if LAMPS
    light += LampLight(n);
#endif
    lit = base.rgb * light;
  }
  // Into the sky by the far distance, so nothing far off is left as a line on the horizon.
  float fog = clamp((distance(vWorld, uCamera) - uFogStart) / uFogRange, 0.0, 1.0);
  fragColor = vec4(mix(lit, uFog, fog), base.a);
#endif
#endif
}
