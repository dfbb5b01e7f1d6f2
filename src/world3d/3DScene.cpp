// Runtime 3D scene: building from a ".db" file into the world's registries, the node trees,
// cameras and lights, and drawing the nodes on the active path.
#include "world3d/3DScene.h"

#include <cmath>
#include <istream>
#include <memory>

#include "image/Texture.h"
#include "platform/DebugLog.h"
#include "render3d/MeshBuilder.h"
#include "world3d/MeshWorld.h"

namespace Vorngen {

namespace {

// Builds a scene from a parsed ".db" file and draws it. Build fills the world's shared maps in the
// order textures, materials, meshes, nodes, because each step stores pointers to entries made by
// an earlier one. A name already registered keeps its entry, so scenes share what they have in
// common. The render and collision trees have the same shape and differ in the registry their
// meshes come from. Drawing walks the render nodes with the scene's current camera and hands each
// mesh to the hardware or software renderer.
constexpr float kByteToUnit = 0.003921569f;
constexpr DrawFlags kSceneDrawFlags = kDrawTransform | kDrawBoxTest | kDrawLight;  // 0x700000
constexpr float kDefaultNear = 5.0f;
constexpr float kDefaultFar = 50000.0f;

// The colour components of 0xAARRGGBB as UnpackARGB gives them.
C3DColor Unpack(uint32_t c) {
  // 0xFF646464 gives 100 * 0.003921569, about 0.392, for red, green and blue, and 1.0 for alpha.
  return C3DColor(float((c >> 16) & 0xFF) * kByteToUnit, float((c >> 8) & 0xFF) * kByteToUnit,
                  float(c & 0xFF) * kByteToUnit, float(c >> 24) * kByteToUnit);
}

C3DLight LightTemplate() {
  C3DLight t;
  t.name = "Omni";
  t.kind = 16;
  t.ambient = UnpackARGB(0xFF646464);
  t.diffuse = C3DColor(1.0f, 1.0f, 1.0f, 1.0f);
  t.specular = UnpackARGB(0x00FFFFFF);
  t.range = 1.0f;
  t.paramA = 0.0f;
  t.paramB = 0.000001f;
  t.coneAngle = 1.0f;
  // Must stay the cosine of coneAngle: for 1 radian about 0.54.
  t.coneCos = std::cos(1.0f);
  t.paramC = 4.0f;
  return t;
}

}  // namespace

void ConvertDbMaterial(const DbMaterial& d, CMaterial& m,
                       std::map<std::string, CTexture>& textures) {
  m.name = d.name;
  m.m_AmbientColor = Unpack(d.colour0);
  m.m_DiffuseColor = Unpack(d.colour1);
  m.m_SpecularColor = Unpack(d.colour2);
  m.m_EmissiveColor = Unpack(d.colour3);
  // Replaces the alpha unpacked from colour1, so it has to follow that line.
  m.m_DiffuseColor.a = 1.0f - d.transparency;
  // The level of a transparency outside 0..1 is held to 0..127.
  const float level = (1.0f - d.transparency) * 127.5f;
  // Transparency 0.25 gives 95.625 and so 95; transparency 0 gives 127.5, held to 127. NaN fails
  // both comparisons and ends as 0, so no value out of range reaches the conversion.
  m.opacityLevel = level >= 127.0f ? 127 : level > 0.0f ? int32_t(level) : 0;
  m.m_Power = d.materialValue;
  m.word = d.materialWord;
  m.flags = d.flags & kMaterialDbFlagsMask;
  // Searched with find, so that an unknown name does not add an empty texture to the registry.
  auto it = textures.find(d.textureName);
  m.texture = it == textures.end() ? nullptr : &it->second;
}

bool BuildRenderMesh(const DbMesh& d, CRenderMesh& m, std::map<std::string, CMaterial>& materials,
                     int buildFlags) {
  if (!MeshBuilder(d, m, buildFlags)) return false;
  m.materials.clear();
  for (const std::string& name : d.materialNames) {
    auto it = materials.find(name);
    // A missing material still takes up a slot, so the slot numbers keep matching the positions in
    // the record's name list.
    m.materials.push_back(it == materials.end() ? nullptr : &it->second);
  }
  return true;
}

C3DScene::C3DScene(const std::string& path, CMeshWorld& world)
    : m_World(world),
      m_RenderRoot(CFrame::Root(), C3DVector(), CQuaternion(), 1.0f),
      m_CollisionRoot(CFrame::Root(), C3DVector(), CQuaternion(), 1.0f),
      m_Path(path) {}

bool C3DScene::Build() {
  DbScene db;
  {
    CWorldStream stream(m_World.Host(), m_Path);
    if (!stream.get()) {
      LogMessage("Erreur( C3DScene \\ Build ) : %s : fichier introuvable\n", m_Path.c_str());
      return false;
    }
    // Nothing has been registered in the world yet, so a refused file leaves the shared maps as
    // they were.
    try {
      db.Load(*stream.get());
    } catch (const std::exception& e) {
      LogMessage("Erreur( C3DScene \\ Build ) : %s : %s\n", m_Path.c_str(), e.what());
      return false;
    }
  }

  for (const auto& [key, material] : db.materials) {
    if (material.textureName.empty()) continue;
    // try_emplace tells whether the name is new; a texture loaded for another scene or material is
    // not loaded again.
    auto [it, added] = m_World.m_Textures.try_emplace(material.textureName);
    if (!added) continue;
    it->second.name = material.textureName;
    m_World.LoadTexture(material.textureName, it->second);
  }
  // Comes after the textures, whose addresses the materials take.
  for (const auto& [key, material] : db.materials) {
    auto [it, added] = m_World.m_Materials.try_emplace(material.name);
    if (added) ConvertDbMaterial(material, it->second, m_World.m_Textures);
  }
  for (const auto& [key, mesh] : db.meshes) {
    auto [it, added] = m_World.m_Meshes.try_emplace(mesh.name);
    // The erase is reached only for an entry added just now, so a mesh of another scene is not
    // lost. Nodes naming a refused mesh get a null pointer.
    if (added && !BuildRenderMesh(mesh, it->second, m_World.m_Materials, kBuildTextureData))
      m_World.m_Meshes.erase(it);  // refused by the builder, logged there
  }
  BuildCollisionMeshes(db, m_World.m_CollisionMeshes);
  PlaceNodes(db, m_World.m_Meshes, m_RenderRoot, m_RenderNodes);
  PlaceNodes(db, m_World.m_CollisionMeshes, m_CollisionRoot, m_CollisionNodes);

  const int w = m_World.Host().GameWidth();
  const int h = m_World.Host().GameHeight();
  CCamera camera;
  camera.SetCenter(C2DVector(float(w) * 0.5f, float(h) * 0.5f));
  // The rectangle's edges are inclusive: a width of 800 gives 0 to 799, with the centre at 400.
  camera.SetViewport(CIntRect(0, 0, w - 1, h - 1));
  // 0.42222222 of pi is an angle of 76 degrees.
  camera.SetFov(float(M_PI) * 0.42222222f, w, h, w, h);
  camera.SetNear(kDefaultNear);
  camera.SetFar(kDefaultFar);
  camera.SetName("Default");
  m_Cameras.push_back(camera);
  for (const auto& [key, record] : db.cameras) {
    // The same camera object is used again for each record, so whatever a record does not set
    // carries over from the camera before it, beginning with "Default".
    CCamera::SetFromDescription(record, camera);
    m_Cameras.push_back(camera);
  }
  // A copy of "Default": changes made through Camera() do not reach the list.
  m_Camera = m_Cameras.front();

  // Each light starts from its own copy of the template: what one record leaves unchanged
  // keeps the template's value, not the previous light's.
  const C3DLight light = LightTemplate();
  for (const auto& [key, record] : db.lights) {
    m_Lights.push_back(light);
    ConvertDbLight(record, m_Lights.back());
  }
  return true;
}

void C3DScene::BuildCollisionMeshes(const DbScene& db,
                                    std::map<std::string, CCollisionMesh>& registry) {
  for (const auto& [key, mesh] : db.meshes) {
    auto [it, added] = registry.try_emplace(mesh.name);
    if (!added) continue;
    LogMessage("Building collision mesh: %s\n", mesh.name.c_str());
    // A refused mesh is taken out again, and the collision nodes that name it carry no mesh.
    if (!MeshBuilder(mesh, it->second, kBuildFaceData | kBuildTextureData)) {
      registry.erase(it);
      continue;
    }
    if (!BuildMeshCollisionTree(mesh, it->second.collisionTree, 1))
      LogMessage(
          "Erreur( C3DScene \\ BuildCollisionMeshes ) : %s gardé sans arbre de "
          "collision\n",
          mesh.name.c_str());
  }
}

// Each tree places every root node (empty parent name) in key order, each followed by its whole
// subtree, children in key order under the first node placed with their parent's name. Every
// record is placed at most once per tree, and the walk keeps its own stack: a damaged file's
// name cycles and deep chains cost nothing more.
template <class Mesh>
void C3DScene::PlaceNodes(const DbScene& db, std::map<std::string, Mesh>& registry, CFrame& root,
                          std::list<CSceneNode>& nodes) {
  // Pointers to the records, in the key order of the map, so that the walk can go by index.
  std::vector<const DbNode*> all;
  all.reserve(db.nodes.size());
  for (const auto& [key, node] : db.nodes) all.push_back(&node);
  std::vector<char> placed(all.size(), 0);
  auto place = [&](size_t i, CFrame* parent) {
    const DbNode& d = *all[i];
    placed[i] = 1;
    const CQuaternion rotation(C3DMatrix().FromQuaternion(d.orientation));
    // A list does not move its elements as it grows, so the frame addresses given to children as
    // their parent stay valid.
    CSceneNode& node = nodes.emplace_back(parent, d.position, rotation, d.scale);
    node.name = d.name;
    node.flags = d.flags;
    auto it = registry.find(d.meshName);
    // A node without a registered mesh is kept with null: it still carries its children, and
    // FindEmptyNode can find it.
    node.mesh = it == registry.end() ? nullptr : &it->second;
  };
  struct Level {
    const std::string* name;
    // Where the search for this parent's next child resumes, so records already passed are not
    // looked at again.
    size_t next;
  };
  std::vector<Level> stack;
  for (size_t i = 0; i < all.size(); ++i) {
    // The walk starts only at roots, so nodes that name each other as parents, or a parent that
    // does not exist, are not placed.
    if (placed[i] || !all[i]->parentName.empty()) continue;
    place(i, &root);
    stack.push_back({&all[i]->name, 0});
    // With root A, B and D under A, and C under B, the order is A, B, C, D: B is pushed and
    // finished before the search for A's children goes on.
    while (!stack.empty()) {
      Level& top = stack.back();
      size_t j = top.next;
      while (j < all.size() && (placed[j] || all[j]->parentName != *top.name)) ++j;
      if (j == all.size()) {
        stack.pop_back();
        continue;
      }
      // Written before the push_back below, which may move the stack's storage and leave top
      // dangling.
      top.next = j + 1;
      CFrame* parent = &root;
      for (CSceneNode& n : nodes)
        if (n.name == all[j]->parentName) {
          parent = &n.frame;
          break;
        }
      place(j, parent);
      stack.push_back({&all[j]->name, 0});
    }
  }
}

void C3DScene::AddLights() {
  CMeshRenderer& renderer = m_World.ActiveRenderer();
  // The renderer gets addresses inside m_Lights, which adding lights to that vector could
  // invalidate.
  for (C3DLight& light : m_Lights) renderer.AddLight(&light);
}

void C3DScene::SetDeviceTransforms() {
  m_World.Host().SetDeviceViewport(m_Camera.Viewport());
  IDirect3DDevice3* device = m_World.m_Batch.m_Device;
  const float n = m_Camera.Near(), f = m_Camera.Far();
  // Written so that NaN is refused too; equal distances would divide by zero below.
  if (!device || !(n < f)) return;
  const CIntRect& v = m_Camera.Viewport();
  const C3DVector p1 = m_Camera.UnprojectPoint(C3DVector(float(v.left), float(v.top), n));
  const C3DVector p2 = m_Camera.UnprojectPoint(C3DVector(float(v.right), float(v.bottom), n));
  D3DMATRIX identity;
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  D3DMATRIX p;
  p.m[0][0] = 2.0f * n / (p2.x - p1.x);
  p.m[1][1] = 2.0f * n / (p1.y - p2.y);
  p.m[2][0] = (p1.x + p2.x) / (p2.x - p1.x);
  p.m[2][1] = (p1.y + p2.y) / (p1.y - p2.y);
  // Together with the terms below this maps depth n to 0 and depth f to 1. At z = n the numerator
  // is f * n / (f - n) - f * n / (f - n) = 0, and at z = f it is f, divided by w = f.
  p.m[2][2] = f / (f - n);
  // Puts z into w, which gives the perspective division.
  p.m[2][3] = 1.0f;
  p.m[3][2] = -f * n / (f - n);
  if (device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity) == DD_OK &&
      device->SetTransform(D3DTRANSFORMSTATE_VIEW, &identity) == DD_OK)
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
}

void C3DScene::Draw(int request) {
  if (m_World.IsHardware() && m_World.m_RenderStates.m_VendorFlag) SetDeviceTransforms();
  for (CSceneNode& node : m_RenderNodes) DrawNode(node, request);
}

void C3DScene::DrawCollisionNodes(int request) {
  if (m_World.IsHardware() && m_World.m_RenderStates.m_VendorFlag) SetDeviceTransforms();
  // DrawNode takes render meshes, so a collision node is shown through the first render node whose
  // mesh has the same name, in that node's frame.
  for (CSceneNode& node : m_CollisionNodes)
    if (node.mesh) DrawNodeByName(node.mesh->name.c_str(), request);
}

void C3DScene::DrawNodeByName(const char* name, int request) {
  if (!name) return;
  for (CSceneNode& node : m_RenderNodes)
    if (node.mesh && node.mesh->name == name) {
      DrawNode(node, request);
      return;
    }
}

CSceneNode* C3DScene::FindMeshNode(const char* name) {
  if (!name) return nullptr;
  for (CSceneNode& node : m_RenderNodes)
    if (node.mesh && node.name == name) return &node;
  return nullptr;
}

CSceneNode* C3DScene::FindEmptyNode(const char* name) {
  if (!name) return nullptr;
  for (CSceneNode& node : m_RenderNodes)
    if (!node.mesh && node.name == name) return &node;
  return nullptr;
}

DrawFlags SceneDrawFlags(int request) {
  return kSceneDrawFlags | (request != 0 ? DrawFlags(kDrawCameraSpace) : 0u);
}

void C3DScene::DrawNode(CSceneNode& node, int request) {
  // Gives null both for a node without a mesh and for a mesh of another type, and such nodes draw
  // nothing.
  auto* mesh = dynamic_cast<CRenderMesh*>(node.mesh);
  if (!mesh) return;
  const DrawFlags base = SceneDrawFlags(request);
  if (!m_World.IsHardware()) {
    m_World.m_SoftRenderer.DrawMeshSoft(m_Camera, node.frame, *mesh, base, 0);
    return;
  }
  CMeshRenderer& r = m_World.m_D3DRenderer;
  r.m_DrawTag = 0;
  // Meshes with two frames are drawn in camera space whatever the request says.
  DrawFlags flags = (mesh->flags & kMeshTwoFrames) ? kDrawCameraSpace | kDrawTwoFrames : 0u;
  // Moves bits 1 and 2 of the camera's kind to bits 9 and 10 of the flags: kind 2 gives 0x200,
  // kind 6 gives 0x600.
  flags |= base | DrawFlags(m_Camera.Kind() & 6) << 8;
  // Has to follow the line that adds the base flags, since those contain kDrawLight.
  if (r.m_Lights.empty()) flags &= ~DrawFlags(kDrawLight | kDrawSpecularLight);
  r.DrawMeshD3D(m_Camera, node.frame, *mesh, flags);
}

}  // namespace Vorngen
