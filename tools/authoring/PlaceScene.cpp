// Places: shapes into ".db" meshes, texture patterns, and the views drawn of them.
#include "authoring/PlaceScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "authoring/EngineLog.h"
#include "image/Draw.h"
#include "panorama/CubeFaceSet.h"
#include "render3d/Geometry.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

namespace authoring {

using namespace Vorngen;

namespace {

constexpr float kPi = 3.14159265f;
// The y axis points down in these scenes: up is -y, and the top of a shape has the smaller y.
const C3DVector kDown(0.0f, 1.0f, 0.0f);

// The mesh stores texture coordinates as raw 32-bit words, so the float's bits are copied, not its
// value converted.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

struct UV {
  float u, v;
};

// Collects the triangles of one shape. The Make functions pass local coordinates around the
// shape's centre, Triangle() moves them into the world, and Finish() is called once at the end to
// fill in the counts and the bounds. Corners are not shared between triangles, so each one can
// have its own normal and texture coordinate. The shape is held by reference and must outlive the
// maker.
class CMeshMaker {
 public:
  explicit CMeshMaker(const PlaceShape& shape) : m_shape(shape) {}

  // A triangle seen from the side of `visible`, with a normal per corner.
  void Triangle(const C3DVector p[3], const C3DVector n[3], const UV uv[3],
                const C3DVector& visible) {
    int order[3] = {0, 1, 2};
    // The winding is tested on the local points. That is enough because Turn() only rotates, so it
    // never mirrors a triangle and the order found here stays right after placing.
    if (C3DVector::Dot(CrossProduct(p[1] - p[0], p[2] - p[0]), visible) < 0.0f)
      std::swap(order[1], order[2]);
    const C3DVector a = Place(p[order[0]]), b = Place(p[order[1]]), c = Place(p[order[2]]);
    const C3DVector plane = NormalizeVector(CrossProduct(b - a, c - a));
    for (int i : order) {
      // The index is the vertex count before the push below, so this line has to come first.
      // Indices are 16-bit, which allows 65536 corners in a mesh.
      m_mesh.faceIndices.push_back(uint16_t(m_mesh.vertices.size()));
      m_mesh.vertices.push_back(Place(p[i]));
      m_mesh.cornerNormals.push_back(Turn(n[i]));
      m_mesh.texCoords0.push_back(DbPair{FloatBits(uv[i].u), FloatBits(uv[i].v)});
    }
    // Built from the placed corners, since the plane has to be in world coordinates like the
    // vertices.
    m_mesh.facePlanes.push_back(C3DPlane(plane, C3DVector::Dot(plane, a)));
    m_mesh.faceMaterials.push_back(0);
  }

  // A flat quad from its top-left corner along `right` and `down` (whole edges), seen from the
  // side of `visible`.
  void Quad(const C3DVector& corner, const C3DVector& right, const C3DVector& down,
            const C3DVector& visible) {
    // A wall 300 long with a tile of 100 gets coordinates from 0 to 3; with no tile the texture is
    // stretched once over it.
    const float u = Repeats(right.Length()), v = Repeats(down.Length());
    const C3DVector p[4] = {corner, corner + right, corner + right + down, corner + down};
    const UV uv[4] = {Coord(0, 0), Coord(u, 0), Coord(u, v), Coord(0, v)};
    const C3DVector n[3] = {visible, visible, visible};
    // Both triangles start at the top-left corner and share the diagonal to the bottom-right one,
    // so the texture runs on across the split.
    const C3DVector t0[3] = {p[0], p[1], p[2]}, t1[3] = {p[0], p[2], p[3]};
    const UV w0[3] = {uv[0], uv[1], uv[2]}, w1[3] = {uv[0], uv[2], uv[3]};
    Triangle(t0, n, w0, visible);
    Triangle(t1, n, w1, visible);
  }

  // Repeats of the texture along a length; a stretched texture is sampled a little inside its
  // edges (as the panorama's faces are), so that no interpolated coordinate wraps to the
  // opposite edge.
  float Repeats(float length) const { return m_shape.tile > 0.0f ? length / m_shape.tile : 1.0f; }
  UV Coord(float u, float v) const {
    if (m_shape.tile > 0.0f) return {u, v};
    // Maps 0 to 1/512 and 1 to 511/512. Tiled coordinates are left alone, because they are meant
    // to wrap.
    constexpr float kInset = 1.0f / 512.0f;
    return {kInset + u * (1.0f - 2.0f * kInset), kInset + v * (1.0f - 2.0f * kInset)};
  }

  DbMesh Finish() {
    DbMesh& m = m_mesh;
    m.name = m_shape.name;
    m.vertexCount = uint32_t(m.vertices.size());
    m.faceCount = uint32_t(m.faceIndices.size() / 3);
    m.cornerCount = uint32_t(m.faceIndices.size());
    m.materialNames = {m_shape.material};
    m.materialFaceCounts = {uint16_t(m.faceCount)};
    // Starts from the first vertex, not from zero, so that a shape far from the origin doesn't get
    // a box reaching back to it.
    C3DVector low = m.vertices.empty() ? C3DVector() : m.vertices.front(), high = low;
    for (const C3DVector& v : m.vertices)
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], v[k]);
        high[k] = std::max(high[k], v[k]);
      }
    const C3DVector half = (high - low) * 0.5f;
    // The box is aligned with the world axes even when the shape is turned, so it can be looser
    // than the shape.
    m.bounds = COrientedBox((low + high) * 0.5f, C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                            C3DVector(0, 0, 1), half.x, half.y, half.z);
    return m;
  }

 private:
  // Local to world: the cylinder's axis laid down, turned about the vertical, then moved to the
  // shape's centre.
  C3DVector Turn(C3DVector v) const {
    // Both cases are quarter turns: Across sends the local down axis to -x, Along sends it to +z.
    // An upright shape skips them.
    if (m_shape.axis == PlaceShape::Axis::Across)
      v = C3DVector(-v.y, v.x, v.z);
    else if (m_shape.axis == PlaceShape::Axis::Along)
      v = C3DVector(v.x, -v.z, v.y);
    // The turn is given in degrees; 90 takes +x to +z.
    const float a = m_shape.turn * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    return C3DVector(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
  }
  // Positions are turned and moved. Normals go through Turn() alone, as moving a direction would
  // spoil it.
  C3DVector Place(const C3DVector& v) const { return Turn(v) + m_shape.at; }

  const PlaceShape& m_shape;
  DbMesh m_mesh;
};

void MakeBox(CMeshMaker& m, const PlaceShape& s) {
  const C3DVector h = s.size * 0.5f;
  // Inside reverses both the viewing direction and the normals, so a room is a box seen from
  // within.
  const float flip = s.inside ? -1.0f : 1.0f;
  // The four walls: each seen from outside (or inside) with its top edge up.
  const C3DVector normals[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  for (const C3DVector& n : normals) {
    // The direction in which a viewer looks at this wall. Down × forward gives that viewer's
    // right, so the texture reads the right way round from outside and from inside alike.
    const C3DVector forward = n * -flip;
    const C3DVector right = CrossProduct(kDown, forward);
    // Picks the edge that the wall runs along: size.x for the walls facing ±z, size.z for those
    // facing ±x.
    const float width = std::fabs(C3DVector::Dot(right, s.size));
    const C3DVector centre(n.x * h.x, 0.0f, n.z * h.z);
    m.Quad(centre - right * (width * 0.5f) - kDown * h.y, right * width, kDown * s.size.y,
           n * flip);
  }
  // Top and bottom, the texture's rows along z.
  for (float side : {-1.0f, 1.0f}) {
    // As y points down, side -1 is the top and 1 the bottom.
    const C3DVector n(0, side, 0);
    m.Quad(C3DVector(-h.x, side * h.y, -h.z), C3DVector(s.size.x, 0, 0), C3DVector(0, 0, s.size.z),
           n * flip);
  }
}

void MakePlane(CMeshMaker& m, const PlaceShape& s) {
  // Seen from above by default, from below when inside is set. The height, size.y, plays no part
  // in a plane.
  const C3DVector up(0.0f, s.inside ? 1.0f : -1.0f, 0.0f);
  m.Quad(C3DVector(-s.size.x * 0.5f, 0, -s.size.z * 0.5f), C3DVector(s.size.x, 0, 0),
         C3DVector(0, 0, s.size.z), up);
}

// A cylinder, or a cone's frustum when its top radius differs; wall normals slant with it.
void MakeCylinder(CMeshMaker& m, const PlaceShape& s) {
  // For this shape the size means bottom radius, height and top radius, in that order.
  const float r = s.size.x, top = s.size.z, h = s.size.y * 0.5f, flip = s.inside ? -1.0f : 1.0f;
  // The radius lost per unit of height. From 4 to 2 over a height of 8 it is 0.25, and the outward
  // normal then leans up by 0.25 for each unit outward, which makes it perpendicular to the wall.
  // Zero height would divide by zero, so it gets no slope.
  const float slope = s.size.y > 0.0f ? (r - top) / s.size.y : 0.0f;
  const int n = std::max(3, s.sides);
  // Measured at the bottom radius. The top edge uses the same u values, so on a frustum the
  // texture narrows with the wall.
  const float arc = 2.0f * kPi * r / float(n);
  const float v = m.Repeats(s.size.y);
  auto radial = [&](int i) {
    const float a = 2.0f * kPi * float(i) / float(n);
    return C3DVector(std::cos(a), 0.0f, std::sin(a));
  };
  for (int i = 0; i < n; ++i) {
    const C3DVector a = radial(i), b = radial(i + 1);
    // Tiled, u counts repeats along the arc; untiled, the texture goes round once, from 0 to 1.
    const float u0 = s.tile > 0.0f ? float(i) * arc / s.tile : float(i) / float(n);
    const float u1 = s.tile > 0.0f ? float(i + 1) * arc / s.tile : float(i + 1) / float(n);
    const C3DVector top0 = a * top - kDown * h, top1 = b * top - kDown * h;
    const C3DVector bottom0 = a * r + kDown * h, bottom1 = b * r + kDown * h;
    const C3DVector na = NormalizeVector(a - kDown * slope) * flip;
    const C3DVector nb = NormalizeVector(b - kDown * slope) * flip;
    // Lies midway between the two edge normals and only decides the winding. The corners keep na
    // and nb, which neighbouring sides share, so the wall shades as a round one.
    const C3DVector visible = NormalizeVector(na + nb);
    const C3DVector p0[3] = {top0, top1, bottom1}, p1[3] = {top0, bottom1, bottom0};
    const C3DVector n0[3] = {na, nb, nb}, n1[3] = {na, nb, na};
    const UV w0[3] = {m.Coord(u0, 0), m.Coord(u1, 0), m.Coord(u1, v)};
    const UV w1[3] = {m.Coord(u0, 0), m.Coord(u1, v), m.Coord(u0, v)};
    m.Triangle(p0, n0, w0, visible);
    m.Triangle(p1, n1, w1, visible);
  }
  if (!s.caps) return;
  for (float side : {-1.0f, 1.0f}) {
    // Points up for the top and down for the bottom, or the other way round when seen from inside.
    const C3DVector normal = kDown * (side * flip);
    const C3DVector centre = kDown * (side * h);
    const float radius = side < 0.0f ? top : r;
    // A cone's tip has no radius, so there is no disc to close, and the scale below would divide
    // by zero.
    if (radius <= 0.0f) continue;
    for (int i = 0; i < n; ++i) {
      const C3DVector a = radial(i) * radius + centre, b = radial(i + 1) * radius + centre;
      // The axis falls on 0.5, 0.5. Untiled, the disc just fills the texture: x = radius gives 0.5
      // + 0.5 = 1. Tiled, the texture repeats every tile units outward from there.
      const float scale = s.tile > 0.0f ? 1.0f / s.tile : 0.5f / radius;
      auto uv = [&](const C3DVector& p) { return m.Coord(p.x * scale + 0.5f, p.z * scale + 0.5f); };
      const C3DVector p[3] = {centre, a, b};
      const C3DVector normals[3] = {normal, normal, normal};
      const UV w[3] = {uv(centre), uv(a), uv(b)};
      m.Triangle(p, normals, w, normal);
    }
  }
}

DbMaterial Material(const PlaceMaterial& p) {
  DbMaterial m;
  m.name = p.name;
  m.textureName = p.texture;
  m.colour0 = p.ambient;
  m.colour1 = p.color;
  m.colour2 = 0xFF000000;
  m.colour3 = p.emissive;
  m.transparency = p.transparency;
  // Set only for materials that let something through; opaque ones keep the flags they start with.
  if (p.transparency > 0.0f) m.flags = 0x2000000;  // drawn deferred, blended
  m.materialValue = 8.0f;
  return m;
}

DbLight Light(const PlaceLight& p, size_t index) {
  DbLight l;
  // Numbered from 1 by position in the list. The name is also the light's key in the scene, so it
  // has to be unique.
  l.name = "Light" + std::to_string(index + 1);
  // The colour goes into exactly one of the two slots, the other being black, so an ambient light
  // adds no diffuse part and the other kinds add no ambient one.
  l.ambient = p.kind == PlaceLight::Kind::Ambient ? p.color : 0xFF000000;
  l.diffuse = p.kind == PlaceLight::Kind::Ambient ? 0xFF000000 : p.color;
  l.specular = 0xFF000000;
  l.intensity = p.intensity;
  if (p.kind == PlaceLight::Kind::Ambient) {
    l.flags = 1;
  } else if (p.kind == PlaceLight::Kind::Point) {
    l.flags = 8;
    l.position = p.at;
  } else {
    // The light's axis (its -z) points from the surfaces to the light.
    l.flags = 2;
    const C3DVector axis = NormalizeVector(p.towards) * -1.0f;
    // The second direction fixes the roll and must not be parallel to the axis. Within about 8
    // degrees of the vertical, world up would nearly be, so z takes its place.
    const bool vertical = std::fabs(axis.y) > 0.99f;
    l.orientation = CQuaternion(axis, vertical ? C3DVector(0, 0, 1) : C3DVector(0, -1, 0));
  }
  return l;
}

// Channels of 0xAARRGGBB.
int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
// Clamping keeps an overflow inside its channel: 250 + 10 becomes 255 and doesn't carry into the
// neighbour. The result is always opaque.
uint32_t Pack(int r, int g, int b) {
  auto clamp = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
  return 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}
// t = 0 gives a and t = 1 gives b; halfway between 0x20 and 0xA0 is 0x60. The alpha of both is
// ignored.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  auto lerp = [&](int shift) {
    return int(std::lround(Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t));
  };
  return Pack(lerp(16), lerp(8), lerp(0));
}
// Adds the same amount to all three channels, so it lightens or darkens; a negative amount stops
// at 0.
uint32_t Grain(uint32_t c, int amount) {
  return Pack(Channel(c, 16) + amount, Channel(c, 8) + amount, Channel(c, 0) + amount);
}

}  // namespace

DbScene BuildPlaceScene(const PlaceDescription& place) {
  DbScene s;
  s.version = DbScene::kLatestVersion;
  // Materials, like meshes and nodes, are stored by name, so a later one with the same name
  // replaces the earlier.
  for (const PlaceMaterial& m : place.materials) s.materials[m.name] = Material(m);
  for (const PlaceShape& shape : place.shapes) {
    CMeshMaker maker(shape);
    if (shape.kind == PlaceShape::Kind::Box)
      MakeBox(maker, shape);
    else if (shape.kind == PlaceShape::Kind::Plane)
      MakePlane(maker, shape);
    else
      MakeCylinder(maker, shape);
    s.meshes[shape.name] = maker.Finish();
    // The vertices are already in world coordinates, so the node gets no position or turn of its
    // own; moving it would shift the shape a second time.
    DbNode node;
    node.name = shape.name;
    node.meshName = shape.name;
    s.nodes[shape.name] = node;
  }
  for (size_t i = 0; i < place.lights.size(); ++i) {
    DbLight l = Light(place.lights[i], i);
    s.lights[l.name] = l;
  }
  return s;
}

SpritePicture DrawTexturePattern(const TexturePattern& t) {
  SpritePicture p;
  p.width = t.width;
  p.height = t.height;
  p.pixels.resize(size_t(t.width) * size_t(t.height));
  // The picture depends on the order of the draws: first all the shades, then for each pixel its
  // noise and its star. An added or skipped draw changes everything after it for the same seed.
  std::mt19937 random(uint32_t(t.seed));
  // The draws are integers of the generator, the same on every platform.
  auto noise = [&]() { return t.grain ? int(random() % uint32_t(2 * t.grain + 1)) - t.grain : 0; };
  // The value is a share of the pixels: 0.01 accepts draws below 1000 out of 100000, about one
  // pixel in a hundred.
  auto star = [&]() { return t.stars > 0.0f && float(random() % 100000u) < t.stars * 100000.0f; };
  // Per plank or stone, a shade of its own.
  std::vector<int> shades(size_t(std::max(1, t.count)) * 64);
  // Drawn with the pixel noise, so with a grain of 0 all planks or stones have the same shade.
  for (int& shade : shades) shade = noise();
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      uint32_t c = t.color;
      switch (t.kind) {
        case TexturePattern::Kind::Noise:
          break;
        case TexturePattern::Kind::Gradient:
          // Reaches the second colour exactly in the last row; a picture one row high stays at the
          // first.
          c = Mix(t.color, t.second, t.height > 1 ? float(y) / float(t.height - 1) : 0.0f);
          break;
        case TexturePattern::Kind::Planks: {
          // The division rounds down, so leftover columns form an extra narrow plank: a width of
          // 100 with 8 planks gives 12 each and a ninth of 4.
          const int width = std::max(1, t.width / std::max(1, t.count));
          const int plank = x / width;
          // The first column of each plank is a joint, and so is one row across it where its end
          // lies. That row moves by 37 per plank: at height 128, plank 0 has it at y 0 and plank 1
          // at y 91.
          const bool joint = x % width == 0 || (y + plank * 37) % t.height == 0;
          c = joint ? t.second : Grain(t.color, shades[size_t(plank) % shades.size()] / 2);
          // Lengthwise grain.
          c = Grain(c, int(6.0f * std::sin(float(x) * 1.7f + float(plank) * 3.0f)));
          break;
        }
        case TexturePattern::Kind::Stones: {
          const int rows = std::max(1, t.count);
          const int height = std::max(1, t.height / rows);
          const int row = y / height;
          const int length = std::max(2, height * 2);
          // Every second row is moved by half a stone, as in a brick bond: rows 16 high have
          // stones 32 long and a shift of 16.
          const int shifted = x + (row % 2) * length / 2;
          // Leaves room for 64 stones a row before the numbers run into the next row's; the
          // remainder below keeps the index inside the table.
          const int stone = row * 64 + shifted / length;
          const bool joint = y % height < 2 || shifted % length < 2;
          c = joint ? t.second : Grain(t.color, shades[size_t(stone) % shades.size()] / 2);
          break;
        }
      }
      c = Grain(c, noise());
      // Comes after the grain, so a star's brightness isn't disturbed by a later step.
      if (star()) c = Mix(c, 0xFFFFFFFF, 0.8f);
      p.pixels[size_t(y) * size_t(t.width) + size_t(x)] = c;
    }
  return p;
}

// World up as the second direction keeps the picture level, without roll.
CQuaternion PlaceViewLooking(const C3DVector& look) { return CQuaternion(look, kDown * -1.0f); }

bool RenderPlaceViews(CWorldFileHost& host, const std::string& sceneName,
                      const std::vector<PlaceView>& views, uint32_t background,
                      std::vector<SpritePicture>& pictures, std::string* error) {
  // Drawn at twice the size and averaged down: smoother edges and gradients than the 16-bit
  // work image gives.
  const int bigWidth = host.width, bigHeight = host.height;
  // The host's size sets the size of the pictures: 1280 x 960 gives 640 x 480. An odd last row or
  // column is left out.
  const int width = bigWidth / 2, height = bigHeight / 2;
  CMeshWorld world(host);
  world.SetupDevice();
  world.SetTextureModulate(true);
  C3DScene* scene = nullptr;
  {
    // Lives only while the scene is created, so that the error can quote what the engine logged
    // about it. On refusal the caller's pictures are still untouched.
    CEngineLogText log;
    scene = world.CreateScene("place", sceneName);
    if (!scene) {
      if (error) *error = sceneName + ": the engine refuses the scene: " + log.Text();
      return false;
    }
  }
  scene->AddLights();
  CCamera& camera = scene->Camera();
  camera.SetCenter(C2DVector(float(bigWidth) * 0.5f, float(bigHeight) * 0.5f));
  // The viewport's right and bottom are the last pixels themselves, hence the - 1.
  camera.SetViewport(CIntRect(0, 0, bigWidth - 1, bigHeight - 1));
  camera.SetNear(1.0f);  // the camera's least: nothing nearer than 1 unit shows
  camera.SetFar(20000.0f);
  CImage& back = host.BackBuffer();
  pictures.assign(views.size(), SpritePicture());
  for (size_t k = 0; k < views.size(); ++k) {
    camera.SetFov(views[k].fov, bigWidth, bigHeight, bigWidth, bigHeight);
    // Given relative to the root frame, so the eye and the orientation are in world terms.
    camera.Frame().SetPosition(CFrame::Root(), views[k].eye);
    camera.Frame().SetOrientation(CFrame::Root(), views[k].orientation);
    // All views share one back buffer, so each starts by clearing it, and its pixels must be
    // averaged out before the next view is drawn.
    ClearImage(back, CColor(background));
    world.BeginFrame();
    scene->Draw(0);
    world.EndFrame();
    // Taken after the frame has ended and released at the end of each pass, so the buffer is never
    // held while the next view draws.
    CImageLockScope lock;
    lock.Add(back, CImage::kLockRead);
    SpritePicture& picture = pictures[k];
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
      // Reads whole 32-bit pixels, so the back buffer has to be in a four-byte format with red in
      // bits 16-23.
      const auto* row0 = reinterpret_cast<const uint32_t*>(back.Row(2 * y));
      const auto* row1 = reinterpret_cast<const uint32_t*>(back.Row(2 * y + 1));
      for (int x = 0; x < width; ++x) {
        const uint32_t q[4] = {row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1]};
        int sum[3] = {};
        for (uint32_t c : q)
          for (int i = 0; i < 3; ++i) sum[i] += Channel(c, 16 - 8 * i);
        // Adding 2 before dividing by 4 rounds to the nearest: 10, 10, 11 and 11 sum to 42 and
        // give 11, not 10.
        picture.pixels[size_t(y) * size_t(width) + size_t(x)] =
            Pack((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4);
      }
    }
  }
  return true;
}

std::vector<PlaceView> PanoramaFaceViews(const C3DVector& centre) {
  // Used only for the orientations of its faces, so these views follow the same face order and
  // turns as the panorama. A field of view of 90 degrees makes neighbouring faces meet at their
  // edges.
  const CubeFaceSet cube(2);
  std::vector<PlaceView> views(CubeFaceSet::kFaces);
  for (int k = 0; k < CubeFaceSet::kFaces; ++k)
    views[size_t(k)] = {centre, cube.Orientation(k), kPi * 0.5f};
  return views;
}

bool RenderPanoramaFaces(CWorldFileHost& host, const std::string& sceneName,
                         const C3DVector& centre, uint32_t background, SpritePicture faces[6],
                         std::string* error) {
  std::vector<SpritePicture> pictures;
  if (!RenderPlaceViews(host, sceneName, PanoramaFaceViews(centre), background, pictures, error))
    return false;
  // The faces are filled only once all six views are drawn; on failure the caller's array is left
  // as it was.
  for (int k = 0; k < CubeFaceSet::kFaces; ++k) faces[k] = std::move(pictures[size_t(k)]);
  return true;
}

}  // namespace authoring
