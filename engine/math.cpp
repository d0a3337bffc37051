/*
 * Implements the rotation maths: building quaternions from angles, axes or directions, turning
 * them back into Euler angles, and blending or comparing them. The formulas assume unit
 * quaternions, so the blending and construction paths normalise where rounding or interpolation
 * would change the length.
 */
#include "engine/math.h"

namespace engine {

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Computes v + 2w(u x v) + 2u x (u x v), with t holding 2(u x v). This equals q * v * q^-1 only
// for a unit quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = u.Cross(v) * 2.0f;
  return v + t * w + u.Cross(t);
}

Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(Dot(*this));
  if (m < 1e-9f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

// A quaternion stores half the angle: 90 degrees about Y gives (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
  // Roll about Z first, then pitch about X, then yaw about Y.
  return AngleAxis(d.y, Vector3::Up()) * AngleAxis(d.x, Vector3::Right()) * AngleAxis(d.z, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): q = Ry * Rx * Rz.
  float sinX = 2.0f * (w * x - y * z);
  float pitch;
  float yaw;
  float roll;
  // With pitch at about +/-90 degrees, yaw and roll turn about the same axis and cannot be told
  // apart. Roll is set to 0 and yaw takes the whole turn.
  if (std::fabs(sinX) >= 0.99999f) {
    pitch = std::copysign(kPi / 2, sinX);
    yaw = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    roll = 0;
  } else {
    pitch = std::asin(sinX);
    yaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    roll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  // Brings angles into [0, 360): -10 becomes 350. Values within 0.0005 of a full turn become 0, so
  // rounding noise just below zero does not read as 360.
  auto wrap = [](float rad) {
    float deg = std::fmod(rad * kRad2Deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    if (deg >= 359.9995f) deg = 0;
    return deg;
  };
  return {wrap(pitch), wrap(yaw), wrap(roll)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return Identity();
  Vector3 r = up.Cross(f).Normalized();
  if (r.SqrMagnitude() < 1e-12f) r = Vector3::Right();  // looking straight up or down
  Vector3 u = f.Cross(r);
  // Rotation matrix with columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // The branch is chosen so that s, four times one component, is well away from zero. Looking
  // along +X gives trace 1, s = 2.828 and y = w = 0.7071; looking along -Z gives trace -1 and goes
  // to the m11 branch with s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  float cosTheta = a.Dot(b);
  // q and -q are the same rotation; flipping one takes the shorter way round.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Below about 1.8 degrees of theta, sinTheta is too small to divide by reliably, and a
  // normalised Lerp is practically the same.
  if (cosTheta > 0.9995f) return Lerp(a, b, t);
  float theta = std::acos(cosTheta);
  float sinTheta = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  if (a.Dot(b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(a.Normalized().Dot(b.Normalized()));
  // Rounding can push the dot product just above 1, where acos returns NaN.
  if (d > 1) d = 1;
  return 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace engine
