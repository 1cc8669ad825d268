/*
 * Builds, combines, interpolates and applies rotations as quaternions. Angles enter and leave in
 * degrees, and the trigonometry works on half angles in radians. In a product the right-hand
 * rotation acts first, an order FromEuler, ToEuler and Rotate all depend on.
 */
#include "engine/Math.h"

namespace engine {

// Turns about z first, then x, then y. A 90 degree x turn alone gives w and x of about 0.707, the
// cosine and sine of 45 degrees.
Quat Quat::FromEuler(Vec3 d) {
  const float hx = d.x * kDegToRad / 2, hy = d.y * kDegToRad / 2, hz = d.z * kDegToRad / 2;
  const Quat qx{std::cos(hx), std::sin(hx), 0, 0};
  const Quat qy{std::cos(hy), 0, std::sin(hy), 0};
  const Quat qz{std::cos(hz), 0, 0, std::sin(hz)};
  return qy * qx * qz;
}

Vec3 Quat::ToEuler() const {
  // Inverse of FromEuler's y-x-z order.
  const float sinX = Clamp(2 * (w * x - y * z), -1.f, 1.f);
  // The clamp above stops rounding from pushing the sine past 1, where asin returns NaN. x comes
  // out within -90 to 90.
  const float ex = std::asin(sinX);
  const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
  const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  return {ex / kDegToRad, ey / kDegToRad, ez / kDegToRad};
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
          w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = Normalize(axis);
  if (n == Vec3{}) return {};
  const float h = degrees * kDegToRad / 2, s = std::sin(h);
  return {std::cos(h), n.x * s, n.y * s, n.z * s};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = Normalize(forward);
  if (f == Vec3{}) return {};
  Vec3 r = Cross(up, f);
  // The substitute must not be parallel to f either: looking straight up, |f.y| is 1, so the x
  // axis is used instead of y.
  if (r.Length() < 1e-6f) r = Cross(std::fabs(f.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, f);  // up along forward
  r = Normalize(r);
  const Vec3 u = Cross(f, r);
  // Rotation matrix with columns r, u, f to a quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  // The branches pick a component large enough to divide by, keeping s away from 0. No rotation
  // has trace 3, so s = 4 and w = 1; a half turn about y has trace -1 and m11 = 1, so the third
  // branch gives s = 4 and y = 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q = {s / 4, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
    q = {(m21 - m12) / s, s / 4, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
    q = {(m02 - m20) / s, (m01 + m10) / s, s / 4, (m12 + m21) / s};
  } else {
    const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, s / 4};
  }
  return q.Normalized();
}

Quat Quat::Normalized() const {
  const float l = std::sqrt(w * w + x * x + y * y + z * z);
  return l > 0 ? Quat{w / l, x / l, y / l, z / l} : Quat{};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float cosTheta = Dot(a, b);
  if (cosTheta < 0) {  // the other hemisphere is the shorter way
    b = {-b.w, -b.x, -b.y, -b.z};
    cosTheta = -cosTheta;
  }
  // Near-equal rotations make sin(theta) almost 0, and the division below would lose precision, so
  // this blends linearly and restores unit length.
  if (cosTheta > 0.9995f) {
    return Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}
        .Normalized();
  }
  const float theta = std::acos(cosTheta), s = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

float Quat::Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence fabs. The dot product is the cosine of half the angle:
  // 0.707 gives 45 degrees, doubled to 90.
  const float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return 2 * std::acos(Clamp(d, 0, 1)) * kRadToDeg;
}

Vec3 Quat::Rotate(Vec3 v) const {
  const Quat p{0, v.x, v.y, v.z};
  // Wraps v as a quaternion with w = 0, multiplies from both sides and drops the resulting w.
  const Quat r = *this * p * Inverse();
  return {r.x, r.y, r.z};
}

}  // namespace engine
