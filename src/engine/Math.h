#pragma once
// Small value types shared by the engine, the renderer and the app: vectors, colours, rectangles, rotations.
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.f;
inline constexpr float kRadToDeg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The z of the 3D cross product of (a, 0) and (b, 0): positive when b is counter-clockwise of a.
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Unit vector along v; the zero vector stays zero.
inline Vec2 Normalize(Vec2 v) {
  const float l = v.Length();
  return l > 0 ? v * (1 / l) : Vec2{};
}
inline Vec3 Normalize(Vec3 v) {
  const float l = v.Length();
  return l > 0 ? v * (1 / l) : Vec3{};
}
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// Axis-aligned rectangle; in UI space the origin is bottom-left and y grows upwards.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  constexpr bool operator==(const Rect&) const = default;
};

// Unit quaternion; Euler angles are in degrees, applied z, then x, then y as the usual game-engine convention.
struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
  static Quat FromEuler(Vec3 degrees);
  // Rotation by degrees about axis (any length; a zero axis gives no rotation).
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Rotation turning +z to forward and +y as near to up as forward allows (no rotation for a zero forward).
  static Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
  // Shortest-arc interpolation; t is clamped to [0, 1].
  static Quat Slerp(Quat a, Quat b, float t);
  static float Dot(const Quat& a, const Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
  // Angle in degrees between two rotations.
  static float Angle(const Quat& a, const Quat& b);
  Quat Normalized() const;
  Vec3 ToEuler() const;
  Quat operator*(const Quat& o) const;
  Quat Inverse() const { return {w, -x, -y, -z}; }
  constexpr bool operator==(const Quat&) const = default;
  Vec3 Rotate(Vec3 v) const;
};

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0, 1); }
inline Vec2 Clamp(Vec2 v, Vec2 lo, Vec2 hi) { return {Clamp(v.x, lo.x, hi.x), Clamp(v.y, lo.y, hi.y)}; }
inline Vec3 Clamp(Vec3 v, Vec3 lo, Vec3 hi) {
  return {Clamp(v.x, lo.x, hi.x), Clamp(v.y, lo.y, hi.y), Clamp(v.z, lo.z, hi.z)};
}
// Vector shortened to at most maxLength.
inline Vec3 ClampLength(Vec3 v, float maxLength) {
  const float l = v.Length();
  return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}
// Linear interpolation with t clamped to [0, 1]; the Unclamped forms extrapolate.
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
constexpr Color LerpUnclamped(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine
