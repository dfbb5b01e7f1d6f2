// Axis and principal-axes boxes, the jittered Delaunay convex hull and the Jacobi iteration.
#include "render3d/BoundingBoxes.h"

#include <cmath>
#include <cstdint>

#include "host/Random.h"

namespace Vorngen {

namespace {
// Encloses point sets in boxes. The principal box takes the faces of the convex hull, sums their
// area-weighted covariance, and uses the eigenvectors from JacobiEigen3 as axes on which the
// points are then measured. BestOrientedBoxOfPoints compares that box with the axis-aligned one
// and keeps the smaller. Hull faces are index triples into the caller's point list, so that list
// must keep its order while they are in use.
constexpr float kFloatMax = 3.4028235e38f;
}

CAxisBox AxisBoxOfPoints(const std::vector<C3DVector>& points) {
  // Starts inside out so that the first point sets both corners; an empty list returns this
  // inverted box. A NaN coordinate fails the comparisons and is passed over.
  CAxisBox b(C3DVector(kFloatMax, kFloatMax, kFloatMax),
             C3DVector(-kFloatMax, -kFloatMax, -kFloatMax));
  for (const C3DVector& p : points) {
    b.min = C3DVector(std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z));
    b.max = C3DVector(std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z));
  }
  return b;
}

COrientedBox AxisOrientedBoxOfPoints(const std::vector<C3DVector>& points) {
  const CAxisBox b = AxisBoxOfPoints(points);
  const C3DVector& lo = b.min;
  const C3DVector& hi = b.max;
  // The x and y sides start at this corner and the z side ends there, so all three axes point in
  // the positive direction.
  const C3DVector base(lo.x, lo.y, hi.z);
  const C3DVector ends[3] = {C3DVector(hi.x, lo.y, hi.z), C3DVector(lo.x, hi.y, hi.z), base};
  const C3DVector starts[3] = {base, base, lo};
  const C3DVector fallback[3] = {C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1)};
  C3DVector axis[3];
  float extent[3];
  for (int i = 0; i < 3; ++i) {
    const C3DVector d = ends[i] - starts[i];
    extent[i] = d.Length() / 2.0f;
    // A side of no length has no direction to normalize, so the matching unit vector stands in.
    axis[i] = double(extent[i]) > 1e-8 ? d * (1.0f / d.Length()) : fallback[i];
  }
  return COrientedBox((lo + hi) * 0.5f, axis[0], axis[1], axis[2], extent[0], extent[1], extent[2]);
}

// --- convex hull ---

namespace {

struct D3 {
  double x, y, z;
};

// Indices below the input count are real points, higher ones are corners of the enclosing
// tetrahedron. A slot with live false waits for reuse.
struct Tetra {
  int v[4];
  D3 centre;
  double radius2;
  bool live;
};

using Face = std::array<int, 3>;
constexpr size_t kMaxCavityFaces = 451;

bool Contains(const Tetra& t, const D3& p) {
  // Takes off one squared axis distance at a time and stops once the rest is negative. A point on
  // the sphere counts as inside; a radius2 of -1 rejects every point.
  double r = t.radius2;
  double d = p.x - t.centre.x;
  r -= d * d;
  if (r < 0) return false;
  d = p.y - t.centre.y;
  r -= d * d;
  if (r < 0) return false;
  d = p.z - t.centre.z;
  r -= d * d;
  return r >= 0;
}

// Circumsphere through three face vertices and p, by Cramer's rule.
void Circumsphere(Tetra& t, const std::vector<D3>& pts, const D3& p) {
  // A centre c equally far from p and v satisfies (v - p) . c = (|v|² - |p|²) / 2; the three face
  // vertices give three such equations.
  double a[3][3], rhs[3];
  const double pp = p.x * p.x + p.y * p.y + p.z * p.z;
  for (int k = 0; k < 3; ++k) {
    const D3& v = pts[size_t(t.v[k])];
    a[k][0] = v.x - p.x;
    a[k][1] = v.y - p.y;
    a[k][2] = v.z - p.z;
    rhs[k] = (v.x * v.x + v.y * v.y + v.z * v.z - pp) / 2;
  }
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = det3(a);
  double c[3];
  for (int col = 0; col < 3; ++col) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[r][k] = k == col ? rhs[r] : a[r][k];
    c[col] = det3(m) / det;
  }
  t.centre = {c[0], c[1], c[2]};
  const double dx = p.x - c[0], dy = p.y - c[1], dz = p.z - c[2];
  t.radius2 = dx * dx + dy * dy + dz * dz;
  // Written as a negation so that NaN, which a zero determinant can produce, is caught too.
  if (!(t.radius2 >= 0)) t.radius2 = -1;  // a flat tetrahedron contains nothing
}

}  // namespace

std::vector<Face> ConvexHullOfPoints(const std::vector<C3DVector>& input) {
  const int n = int(input.size());
  std::vector<Face> hull;
  if (n == 0) return hull;
  std::vector<D3> pts;
  pts.reserve(size_t(n) + 4);
  for (const C3DVector& p : input) pts.push_back({p.x, p.y, p.z});
  D3 lo = pts[0], hi = pts[0];
  for (const D3& p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  const double largest = std::max(dx, std::max(dy, dz));
  if (!(largest > 0)) return hull;  // all points equal (or not numbers): no hull
  // The shift breaks up points on a common plane or sphere, where the sphere test is undecided.
  // With a largest extent of 200 the amplitude is 0.002, so a draw of 0 moves a coordinate by
  // 0.001. The copies in pts are moved, not the input.
  const double amplitude = 1e-5 * largest;
  // The engine's own generator with the sequence that srand(367) gives, so that other users of
  // rand are not disturbed.
  CRandom random(367);
  for (D3& p : pts) {
    p.x += (0.5 - random.Next() / 32767.0) * amplitude;
    p.y += (0.5 - random.Next() / 32767.0) * amplitude;
    p.z += (0.5 - random.Next() / 32767.0) * amplitude;
  }
  // A flat extent would flatten the enclosing tetrahedron: use the largest one there.
  if (dx == 0) dx = largest;
  if (dy == 0) dy = largest;
  if (dz == 0) dz = largest;
  // Corner factors in units of the extents: the far face lies where they sum to 60, while the
  // points reach about 3. Appending these corners last gives them the indices n to n + 3, which
  // later tests rely on.
  const double f[4][3] = {{80, -10, -10}, {-10, 80, -10}, {-10, -10, 80}, {-10, -10, -10}};
  for (const auto& k : f) pts.push_back({lo.x + k[0] * dx, lo.y + k[1] * dy, lo.z + k[2] * dz});

  // The store starts with 6n + 36 slots and grows when a hull needs more.
  std::vector<Tetra> slots;
  slots.reserve(size_t(6) * size_t(n) + 36);
  // The huge radius makes the first point fall inside this tetrahedron.
  slots.push_back({{n, n + 1, n + 2, n + 3}, {0, 0, 0}, 3.4028234663852886e38, true});
  std::vector<int> freeSlots;  // reused last freed first
  std::vector<Face> faces;
  faces.reserve(kMaxCavityFaces);

  for (int ip = 0; ip < n; ++ip) {
    const D3& p = pts[size_t(ip)];
    // Each point removes the live tetrahedra whose spheres contain it; new ones then join the
    // point to the boundary of the cavity.
    faces.clear();
    for (size_t s = 0; s < slots.size(); ++s) {
      Tetra& t = slots[s];
      if (!t.live || !Contains(t, p)) continue;
      t.live = false;
      freeSlots.push_back(int(s));
      for (int drop = 0; drop < 4; ++drop) {
        Face face;
        for (int k = 0, j = 0; k < 4; ++k)
          if (k != drop) face[size_t(j++)] = t.v[k];
        bool matched = false;
        if (faces.size() > 3) {
          for (size_t i = 0; i < faces.size(); ++i) {
            // A face seen twice lies between two removed tetrahedra and cancels out. Plain
            // comparison suffices because indices keep one order: enclosing corners first, then
            // real points, both ascending.
            if (faces[i] == face) {
              faces[i] = faces.back();
              faces.pop_back();
              matched = true;
              break;
            }
          }
        }
        if (matched) continue;
        // Too large a cavity gives up the whole hull, and the caller gets an empty list.
        if (faces.size() >= kMaxCavityFaces) return {};
        faces.push_back(face);
      }
    }
    for (const Face& face : faces) {
      // Enclosing corners come first, so a real point in front means three real points. The
      // tetrahedron it would form has no outer corner and cannot yield a hull face.
      if (face[0] < n) continue;
      Tetra t{{face[0], face[1], face[2], ip}, {0, 0, 0}, 0, true};
      Circumsphere(t, pts, p);
      if (!freeSlots.empty()) {
        slots[size_t(freeSlots.back())] = t;
        freeSlots.pop_back();
      } else {
        slots.push_back(t);
      }
    }
  }
  // Exactly one enclosing corner means the other three form a hull face: with n = 8, {9, 2, 5, 7}
  // gives {2, 5, 7}, while {8, 9, 2, 5} gives none. Indices ascend, so their order does not tell
  // which side is outside.
  for (const Tetra& t : slots)
    if (t.live && t.v[0] >= n && t.v[1] < n) hull.push_back({t.v[1], t.v[2], t.v[3]});
  return hull;
}

// --- Jacobi ---

EigenSystem3 JacobiEigen3(const float m[9]) {
  // v starts as the identity and gathers the rotations; its columns become the eigenvectors.
  float a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m[i * 3 + j];
  // d is the working diagonal, b its value at the start of the sweep and z the sum of the changes,
  // added to b in one go to limit rounding.
  float d[3], b[3], z[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) d[i] = b[i] = a[i][i];
  auto rotate = [](float mat[3][3], int i, int j, int k, int l, float s, float tau) {
    const float g = mat[i][j], h = mat[k][l];
    mat[i][j] = g - s * (h + g * tau);
    mat[k][l] = h + s * (g - h * tau);
  };
  static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 1; sweep <= 50; ++sweep) {
    const float sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    if (!(sm != 0.0f)) break;  // 0 or not a number
    // Early sweeps leave small elements alone: a sum of 9 gives a threshold of 0.2.
    const float threshold = sweep <= 3 ? sm * 0.022222223f : 0.0f;
    for (const auto& pq : kPairs) {
      const int p = pq[0], q = pq[1];
      const float g = 100.0f * std::fabs(a[p][q]);
      // From the fifth sweep on, an element is dropped when even a hundred times its size no
      // longer changes either diagonal value in float.
      if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
          std::fabs(d[q]) + g == std::fabs(d[q])) {
        a[p][q] = 0.0f;
      } else if (std::fabs(a[p][q]) > threshold) {
        float h = d[q] - d[p];
        float t;
        if (std::fabs(h) + g == std::fabs(h)) {
          t = a[p][q] / h;
        } else {
          // Takes the smaller of the two possible rotations, at most 45 degrees. For diagonals 2
          // and 2 with 1 beside them, theta is 0, t is 1, and the diagonals become 1 and 3.
          const float theta = 0.5f * h / a[p][q];
          t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
          if (theta < 0.0f) t = -t;
        }
        const float c = 1.0f / std::sqrt(t * t + 1.0f), s = t * c, tau = s / (1.0f + c);
        h = t * a[p][q];
        z[p] -= h;
        z[q] += h;
        d[p] -= h;
        d[q] += h;
        a[p][q] = 0.0f;
        // The three loops stay within the upper triangle, the half of the symmetric matrix that is
        // kept up to date.
        for (int j = 0; j < p; ++j) rotate(a, j, p, j, q, s, tau);
        for (int j = p + 1; j < q; ++j) rotate(a, p, j, j, q, s, tau);
        for (int j = q + 1; j < 3; ++j) rotate(a, p, j, q, j, s, tau);
        for (int j = 0; j < 3; ++j) rotate(v, j, p, j, q, s, tau);
      }
    }
    for (int i = 0; i < 3; ++i) {
      b[i] += z[i];
      d[i] = b[i];
      z[i] = 0.0f;
    }
  }
  EigenSystem3 e;
  for (int i = 0; i < 3; ++i) {
    e.values[size_t(i)] = d[i];
    e.rows[size_t(i)] = C3DVector(v[i][0], v[i][1], v[i][2]);
  }
  return e;
}

// --- oriented boxes ---

COrientedBox PrincipalOrientedBoxOfPoints(const std::vector<C3DVector>& points) {
  if (points.empty()) return COrientedBox();
  const std::vector<Face> hull = ConvexHullOfPoints(points);
  float area = 0;
  C3DVector weighted;
  struct FaceData {
    float area;
    C3DVector centroid;
    const C3DVector *a, *b, *c;
  };
  std::vector<FaceData> data;
  data.reserve(hull.size());
  for (const Face& f : hull) {
    const C3DVector& a = points[size_t(f[0])];
    const C3DVector& b = points[size_t(f[1])];
    const C3DVector& c = points[size_t(f[2])];
    const float af = CrossProduct(a - b, a - c).Length() / 2.0f;
    const C3DVector m = (a + b + c) * 0.33333334f;
    data.push_back({af, m, &a, &b, &c});
    area += af;
    weighted += m * af;
  }
  // With an empty hull the area is 0 and the mean becomes NaN; the comparisons in JacobiEigen3
  // then trigger no rotation, and the coordinate axes remain.
  const C3DVector mean = weighted * (1.0f / area);
  float cov[9];
  for (int k = 0; k < 3; ++k) {
    for (int l = 0; l < 3; ++l) {
      float sum = 0;
      for (const FaceData& f : data) {
        const C3DVector &m = f.centroid, &a = *f.a, &b = *f.b, &c = *f.c;
        // Exact second moment of a flat triangle, area / 12 times the bracket. The sum is not
        // divided by the total area, which scales the eigenvalues but leaves the axes alone.
        sum += f.area * 0.083333336f * (9 * m[k] * m[l] + a[k] * a[l] + b[k] * b[l] + c[k] * c[l]);
      }
      cov[k * 3 + l] = sum - area * mean[k] * mean[l];
    }
  }
  const EigenSystem3 e = JacobiEigen3(cov);
  C3DVector centre;
  C3DVector axis[3];
  float extent[3];
  for (int j = 0; j < 3; ++j) {
    // Eigenvector j is column j, so it is collected across the three rows.
    const C3DVector column(e.rows[0][j], e.rows[1][j], e.rows[2][j]);
    axis[j] = NormalizeVector(column);
    float lo = kFloatMax, hi = -kFloatMax;
    for (const C3DVector& p : points) {
      const float x = C3DVector::Dot(p, axis[j]);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    // Projections from 2 to 6 add 4 times the axis to the centre and give an extent of 2.
    centre += axis[j] * ((lo + hi) / 2.0f);
    extent[j] = (hi - lo) / 2.0f;
  }
  return COrientedBox(centre, axis[0], axis[1], axis[2], extent[0], extent[1], extent[2]);
}

COrientedBox BestOrientedBoxOfPoints(const std::vector<C3DVector>& points) {
  const COrientedBox principal = PrincipalOrientedBoxOfPoints(points);
  const COrientedBox axis = AxisOrientedBoxOfPoints(points);
  // Extents are half sides, so this is an eighth of the volume for both boxes and the comparison
  // holds. A tie goes to the principal box.
  const float pv = principal.extent[0] * principal.extent[1] * principal.extent[2];
  const float av = axis.extent[0] * axis.extent[1] * axis.extent[2];
  return av >= pv ? principal : axis;
}

}  // namespace Vorngen
