// Exact distances between lines, rays, segments, points and triangles with closest parameters.
#pragma once

#include "render3d/Geometry.h"

namespace Vorngen {

// Each returns the distance; s belongs to the first component, t to the second.
float DistanceLineLine(const C3DLine& a, const C3DLine& b, float& s, float& t);
float DistanceLineRay(const C3DLine& line, const C3DLine& ray, float& s, float& t);
float DistanceLineSegment(const C3DLine& line, const C3DLine& segment, float& s, float& t);
float DistanceRayRay(const C3DLine& a, const C3DLine& b, float& s, float& t);
float DistanceRaySegment(const C3DLine& ray, const C3DLine& segment, float& s, float& t);
float DistanceSegmentSegment(const C3DLine& a, const C3DLine& b, float& s, float& t);
// The closest point is origin + s edge0 + t edge1.
float DistancePointTriangle(const C3DVector& p, const C3DTriangle& tri, float& s, float& t);
float DistanceSegmentTriangle(const C3DLine& segment, const C3DTriangle& tri, float& r, float& s,
                              float& t);
PointPair ClosestPointsSegmentTriangle(const C3DVector& p0, const C3DVector& p1,
                                       const C3DVector& v0, const C3DVector& v1,
                                       const C3DVector& v2);

}  // namespace Vorngen
