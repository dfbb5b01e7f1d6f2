// Debug drawings of 3D points, lines, boxes, polygons, text and frame axes seen through a camera.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Color.h"
#include "image/Image.h"
#include "render3d/Camera.h"
#include "render3d/Frame.h"
#include "render3d/Geometry.h"

namespace Vorngen {

// Every point is given in a frame, taken to world space and into the camera, and projected; a
// drawing step with a point nearer than the camera's near distance is dropped whole. The image
// must be locked; the 2D clipping keeps everything inside the image (and the clip rectangle).
void Draw3DPointClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                        const CIntRect& clip, const CColor& color);
void Draw3DPoint(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                 const CColor& color);

void Draw3DLineClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                       const C3DVector& to, const CIntRect& clip, const CColor& color);
void Draw3DLine(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                const C3DVector& to, const CColor& color);

// A segment from a point of one frame to a point of another.
void Draw3DSegmentClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                          CFrame& otherFrame, const C3DVector& to, const CIntRect& clip,
                          const CColor& color);
void Draw3DSegment(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& from,
                   CFrame& otherFrame, const C3DVector& to, const CColor& color);

// The twelve edges; each edge is dropped on its own.
void DrawOrientedBoxClipped(CImage& image, CCamera& camera, CFrame& frame, const COrientedBox& box,
                            const CIntRect& clip, const CColor& color);
void DrawOrientedBox(CImage& image, CCamera& camera, CFrame& frame, const COrientedBox& box,
                     const CColor& color);
void DrawBoxClipped(CImage& image, CCamera& camera, CFrame& frame, const CAxisBox& box,
                    const CIntRect& clip, const CColor& color);
void DrawBox(CImage& image, CCamera& camera, CFrame& frame, const CAxisBox& box,
             const CColor& color);

// Outline of each polygon (a list of vertex indices). Empty polygons are skipped; sides naming a
// vertex that the array does not hold are not drawn.
using PolygonList = std::vector<std::vector<uint32_t>>;
void DrawPolygonsClipped(CImage& image, CCamera& camera, CFrame& frame,
                         const std::vector<C3DVector>& vertices, const PolygonList& polygons,
                         const CIntRect& clip, const CColor& color);
void DrawPolygons(CImage& image, CCamera& camera, CFrame& frame,
                  const std::vector<C3DVector>& vertices, const PolygonList& polygons,
                  const CColor& color);

void Draw3DTextClipped(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                       const char* text, const CIntRect& clip, const CColor& color);
void Draw3DText(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& point,
                const char* text, const CColor& color);

// The frame's axes of length 10 in red, green and blue, and the label in white at its origin.
void DrawFrameAxesClipped(CImage& image, CCamera& camera, CFrame& frame, const char* label,
                          const CIntRect& clip);
void DrawFrameAxes(CImage& image, CCamera& camera, CFrame& frame, const char* label);

// The centre in white, then points every 20 degrees of longitude and latitude in the colour.
void Draw3DSphere(CImage& image, CCamera& camera, CFrame& frame, const C3DVector& centre,
                  float radius, const CColor& color);

}  // namespace Vorngen
