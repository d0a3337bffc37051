/*
 * Turns wheel contacts into joined rubber marks and puffs. A trail per car and wheel carries what
 * must last between frames: the last marked point and the puffs still due. Update adds what a
 * contact leaves, Age moves the puffs and drops the expired, and both stores are capped.
 */
#include "render/tyre_effects.h"

#include <algorithm>

namespace render {

using engine::Color;
using engine::Vector3;

namespace {

constexpr float kJump = 5;  // metres in one frame: the car was put somewhere else
constexpr float kDustPerSecond = 14, kSmokePerSecond = 22;
constexpr float kTooSlowForDust = 4;  // m/s

}  // namespace

// The reference lasts only until another call adds a trail, since growing the vector may move
// them.
TyreEffects::Trail& TyreEffects::TrailOf(int car, int wheel) {
  for (Trail& t : trails_)
    if (t.car == car && t.wheel == wheel) return t;
  trails_.push_back({car, wheel, std::nullopt, 0});
  return trails_.back();
}

void TyreEffects::AddMark(const TyreMark& mark) {
  if (marks_.size() < kMostMarks) {
    marks_.push_back(mark);
  } else {
    // nextMark_ stays 0 until the store is full, when index 0 is the oldest; from there it walks
    // round.
    marks_[nextMark_] = mark;
    nextMark_ = (nextMark_ + 1) % kMostMarks;
  }
  ++marksVersion_;
}

void TyreEffects::AddPuff(const Puff& puff) {
  if (puffs_.size() >= kMostPuffs) puffs_.erase(puffs_.begin());
  puffs_.push_back(puff);
}

void TyreEffects::Update(int car, const std::vector<WheelContact>& wheels, float dt) {
  // A small generator of its own: the puffs' scatter is the same in every run.
  auto random = [this] {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
  };
  for (std::size_t i = 0; i < wheels.size() && i < 4; ++i) {
    const WheelContact& w = wheels[i];
    Trail& trail = TrailOf(car, static_cast<int>(i));
    const bool marking = w.ground == WheelContact::Ground::Road && (w.sliding || w.locked);
    if (!marking || (trail.last && (w.at - *trail.last).Magnitude() > kJump)) trail.last.reset();
    if (marking) {
      // Below 5 cm `last` stays put, so slow creeping adds up to one mark instead of many tiny
      // ones.
      if (trail.last && (w.at - *trail.last).Magnitude() > 0.05f) {
        AddMark({*trail.last, w.at, w.across});
        trail.last = w.at;
      } else if (!trail.last) {
        trail.last = w.at;
      }
    }
    const bool dust = w.ground == WheelContact::Ground::Loose && w.speed > kTooSlowForDust;
    const bool smoke = w.ground == WheelContact::Ground::Road && w.locked;
    if (!dust && !smoke) {
      trail.puffDue = 0;
      continue;
    }
    // Counted in puffs, with the fraction carried over: dust at 20 m/s adds 14 a second, or 0.23 a
    // frame at 60 fps, so the first puff comes on the fifth frame. The rate stops growing at 30
    // m/s.
    trail.puffDue += dt * (dust ? kDustPerSecond * std::min(w.speed / 20.0f, 1.5f) : kSmokePerSecond);
    for (; trail.puffDue >= 1; trail.puffDue -= 1) {
      Puff p;
      p.at = w.at + Vector3{0, 0.15f, 0};
      p.velocity = Vector3{(random() - 0.5f) * 2, 0.6f + random() * 0.9f, (random() - 0.5f) * 2};
      p.life = dust ? 1.2f + random() * 0.6f : 1.6f + random() * 0.8f;
      p.size = dust ? 0.45f : 0.35f;
      p.color = dust ? Color{w.dust.r, w.dust.g, w.dust.b, 0.75f} : Color{0.86f, 0.86f, 0.88f, 0.5f};
      AddPuff(p);
    }
  }
}

void TyreEffects::Age(float dt) {
  for (Puff& p : puffs_) {
    p.age += dt;
    p.at = p.at + p.velocity * dt;
    // Without the floor at 0, a frame longer than two thirds of a second would reverse the puff.
    p.velocity = p.velocity * std::max(0.0f, 1 - 1.5f * dt);  // the air slows it
    p.size += dt * 1.8f;
  }
  puffs_.erase(std::remove_if(puffs_.begin(), puffs_.end(), [](const Puff& p) { return p.age >= p.life; }),
               puffs_.end());
}

void TyreEffects::Clear() {
  marks_.clear();
  nextMark_ = 0;
  puffs_.clear();
  trails_.clear();
  ++marksVersion_;
}

}  // namespace render
