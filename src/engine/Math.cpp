#include "engine/Math.h"

namespace engine {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;
}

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
  const float ex = std::asin(sinX);
  const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
  const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  return {ex / kDegToRad, ey / kDegToRad, ez / kDegToRad};
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
          w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
}

Vec3 Quat::Rotate(Vec3 v) const {
  const Quat p{0, v.x, v.y, v.z};
  const Quat r = *this * p * Inverse();
  return {r.x, r.y, r.z};
}

}  // namespace engine
