// Runtime 3D scene: a ".db" scene registered in the world (textures, materials, meshes and
// collision meshes shared by name), its render and collision node trees, cameras and lights,
// and its drawing through the active path's mesh renderer.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "meshdraw/Material.h"
#include "meshdraw/MeshRenderer.h"
#include "render3d/Camera.h"
#include "render3d/DbScene.h"
#include "render3d/Frame.h"
#include "render3d/Light.h"
#include "render3d/MeshRecords.h"

namespace Vorngen {

class CMeshWorld;
struct CTexture;

class C3DScene {
 public:
  C3DScene(const std::string& path, CMeshWorld& world);
  ~C3DScene() = default;
  C3DScene(const C3DScene&) = delete;
  C3DScene& operator=(const C3DScene&) = delete;

  // Reads the file and builds everything; false (the scene empty) when it does not open or the
  // reader refuses it (logged).
  bool Build();
  // Registers a collision mesh, with its tree, for every mesh not registered yet. A mesh whose
  // tree is refused stays registered without one (logged).
  void BuildCollisionMeshes(const DbScene& db, std::map<std::string, CCollisionMesh>& registry);
  // The active path's renderer receives the lights, in order.
  void AddLights();
  // request 0 draws in object space; any other request in camera space.
  void Draw(int request);
  void DrawCollisionNodes(int request);
  // The first render node whose mesh has that name.
  void DrawNodeByName(const char* name, int request);
  // The first render node of that name with a mesh, or without one.
  CSceneNode* FindMeshNode(const char* name);
  CSceneNode* FindEmptyNode(const char* name);
  void DrawNode(CSceneNode& node, int request);

  CMeshWorld& World() { return m_World; }
  CCamera& Camera() { return m_Camera; }
  const std::string& Path() const { return m_Path; }
  const std::list<CSceneNode>& RenderNodes() const { return m_RenderNodes; }
  const std::list<CSceneNode>& CollisionNodes() const { return m_CollisionNodes; }
  const std::vector<CCamera>& Cameras() const { return m_Cameras; }
  std::vector<C3DLight>& Lights() { return m_Lights; }

 private:
  template <class Mesh>
  void PlaceNodes(const DbScene& db, std::map<std::string, Mesh>& registry, CFrame& root,
                  std::list<CSceneNode>& nodes);
  void SetDeviceTransforms();

  CMeshWorld& m_World;
  CFrame m_RenderRoot;
  std::list<CSceneNode> m_RenderNodes;
  CFrame m_CollisionRoot;
  std::list<CSceneNode> m_CollisionNodes;
  CCamera m_Camera;
  std::string m_Path;
  std::vector<CCamera> m_Cameras;
  std::vector<C3DLight> m_Lights;
};

// The base draw flags of a node: transform, box test and lighting; camera space for a request
// other than 0.
DrawFlags SceneDrawFlags(int request);

// The render material of a ".db" material; its texture from the registry (null when absent).
void ConvertDbMaterial(const DbMaterial& d, CMaterial& m,
                       std::map<std::string, CTexture>& textures);
// The mesh built with the flags and its material slots from the registry (null when absent);
// false when the builder refuses the mesh.
bool BuildRenderMesh(const DbMesh& d, CRenderMesh& m, std::map<std::string, CMaterial>& materials,
                     int buildFlags);

}  // namespace Vorngen
