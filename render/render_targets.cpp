/*
 * Creates offscreen framebuffers on demand and binds them for drawing. Each bind call reuses the
 * existing target when it still fits, otherwise builds one and checks that the driver accepts it.
 * A failure is logged once and remembered, in refused or failed, so later frames do not try again.
 * Release frees the GL objects but leaves that memory in place. The GL context must be current for
 * all of it.
 */
#include "render/render_targets.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace render {

void Multisample::Release() {
  if (!framebuffer) return;
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &color);
  glDeleteRenderbuffers(1, &depth);
  framebuffer = color = depth = 0;
  samples = 0;
}

bool Multisample::Bind(int wanted, int w, int h) {
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Clamping comes before Make, so samples and refused hold the count really used: asking for 8
  // where the driver allows 4 builds and remembers 4.
  wanted = std::min(wanted, static_cast<int>(most));
  if (wanted < 2) return false;
  return Make(wanted, w, h);
}

bool Multisample::BindSingle(int w, int h) { return Make(1, w, h); }

bool Multisample::Make(int wanted, int w, int h) {
  // Refusal goes by sample count alone, so a count that failed is not tried again at another size.
  if (wanted == refused) return false;
  // One sample is a plain target: GL makes a sample count of 0 an ordinary renderbuffer.
  const int stored = wanted < 2 ? 0 : wanted;
  // Storage is allocated for one size and sample count, so a change to either rebuilds the whole
  // target instead of resizing it.
  if (framebuffer && (wanted != samples || w != width || h != height)) Release();
  if (!framebuffer) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, stored, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, stored, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    samples = wanted;
    width = w;
    height = h;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      if (wanted > 1) spdlog::warn("No {}x anti-aliasing: the driver cannot draw into a multisampled target", wanted);
      else spdlog::warn("No lower resolution for late frames: the driver cannot draw into a target of its own");
      // The half-made target must go, or the next call would find a framebuffer of matching size
      // and bind it as good.
      Release();
      refused = wanted;
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  return true;
}

bool SunShadowMap::Bind() {
  if (failed) return false;
  if (!framebuffer) {
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the result of a depth comparison instead of the depth itself: 1 where
    // the reference is no farther than the stored value. A shader has to read it through a shadow
    // sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    // There is no colour attachment, so drawing and reading colour are turned off. This is state
    // of the framebuffer itself and needs setting only once.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      spdlog::warn("No sun shadows: the driver cannot draw into a depth map");
      Release();
      failed = true;
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  return true;
}

void SunShadowMap::Release() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (depth) glDeleteTextures(1, &depth);
  framebuffer = depth = 0;
}

}  // namespace render
