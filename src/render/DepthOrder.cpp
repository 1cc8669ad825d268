#include "render/DepthOrder.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"

namespace render {
namespace {
using engine::Vec3;


void Project(const DepthPiece& p, Vec3 n, float& lo, float& hi) {
  lo = hi = Dot(p.corners[0], n);
  for (size_t i = 1; i < p.corners.size(); ++i) {
    const float d = Dot(p.corners[i], n);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

bool Overlap(const DepthPiece& a, const DepthPiece& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Above this many pieces in one group with meshes, the pairwise order would cost more than a frame allows.
constexpr size_t kMaxOrderedGroup = 600;
}  // namespace

int CompareBySeparatingPlane(const DepthPiece& a, const DepthPiece& b, const engine::CameraView& view) {
  const Vec3 forward = view.Forward(), eye = view.Position();
  auto test = [&](Vec3 n) -> int {
    const float len = n.Length();
    if (len < 1e-5f) return 0;
    n = n * (1.f / len);
    float alo, ahi, blo, bhi;
    Project(a, n, alo, ahi);
    Project(b, n, blo, bhi);
    // A margin keeps touching pieces (a jumper standing on a block) separated by the plane they share.
    const float eps = 1e-4f * (1 + std::fabs(ahi) + std::fabs(blo));
    bool aLow;
    float plane;
    if (ahi <= blo + eps) {
      aLow = true;
      plane = (ahi + blo) / 2;
    } else if (bhi <= alo + eps) {
      aLow = false;
      plane = (bhi + alo) / 2;
    } else {
      return 0;
    }
    bool eyeLow;
    if (view.Orthographic()) {
      const float f = Dot(forward, n);
      if (std::fabs(f) < 1e-6f) return 0;
      eyeLow = f > 0;  // looking along +n: the low side is nearer
    } else {
      eyeLow = Dot(eye, n) < plane;
    }
    return eyeLow == aLow ? 1 : -1;
  };
  for (const Vec3& n : a.axes)
    if (int r = test(n)) return r;
  for (const Vec3& n : b.axes)
    if (int r = test(n)) return r;
  for (const Vec3& u : a.axes)
    for (const Vec3& v : b.axes)
      if (int r = test(Cross(u, v))) return r;
  return 0;
}

void OrderBackToFront(const std::vector<DepthPiece>& pieces, const engine::CameraView& view, std::vector<int>& out) {
  out.resize(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) out[i] = int(i);
  auto farFirst = [&](int a, int b) {
    const DepthPiece &pa = pieces[a], &pb = pieces[b];
    return pa.order != pb.order ? pa.order < pb.order : pa.depth > pb.depth;
  };
  std::stable_sort(out.begin(), out.end(), farFirst);

  std::vector<int> group, indegree, ordered;
  std::vector<std::vector<int>> after;  // after[i]: pieces drawn later than group[i]
  std::vector<char> done;
  for (size_t start = 0; start < out.size();) {
    size_t end = start;
    bool solid = false;
    while (end < out.size() && pieces[out[end]].order == pieces[out[start]].order) solid |= pieces[out[end++]].solid;
    const size_t n = end - start;
    if (!solid || n < 2 || n > kMaxOrderedGroup) {
      start = end;
      continue;
    }
    // Within the group the depth order stands wherever no separating plane decides otherwise.
    group.assign(out.begin() + start, out.begin() + end);
    after.assign(n, {});
    indegree.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) {
        const DepthPiece &a = pieces[group[i]], &b = pieces[group[j]];
        if (!Overlap(a, b)) continue;
        const int c = CompareBySeparatingPlane(a, b, view);
        if (c > 0) {
          after[j].push_back(int(i));
          ++indegree[i];
        } else if (c < 0) {
          after[i].push_back(int(j));
          ++indegree[j];
        }
      }
    // Kahn's order, farthest ready piece first; a cycle is broken at its farthest piece.
    done.assign(n, 0);
    ordered.clear();
    while (ordered.size() < n) {
      int pick = -1;
      for (size_t i = 0; i < n && pick < 0; ++i)
        if (!done[i] && indegree[i] == 0) pick = int(i);
      if (pick < 0)
        for (size_t i = 0; i < n && pick < 0; ++i)
          if (!done[i]) pick = int(i);
      done[pick] = 1;
      ordered.push_back(group[pick]);
      for (int k : after[pick]) --indegree[k];
    }
    std::copy(ordered.begin(), ordered.end(), out.begin() + start);
    start = end;
  }
}

}  // namespace render
