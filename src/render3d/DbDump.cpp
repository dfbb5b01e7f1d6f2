// Human-readable summary of a ".db" scene for people who inspect exported files.
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "render3d/DbScene.h"

namespace Vorngen {

namespace {

// Writes a scene as readable text, one section after another, each opened by this separator line.
// The stream operator prints the environment section in every case and the other sections only
// when they have entries. Colours, material flags and the node tree are handed to small helpers
// that write to the same stream. The scene is only read, and the figures shown are the stored
// ones.
const char kSeparator[] =
    "\n--------------------------------------------------------------------------------\n";

// Writes red, green, blue and then alpha in decimal, so 0xFF102030 prints as "16 32 48 255".
void WriteColor(std::ostream& out, uint32_t argb) {
  out << int((argb >> 16) & 0xFF) << " " << int((argb >> 8) & 0xFF) << " " << int(argb & 0xFF)
      << " " << int(argb >> 24);
}

// Each word carries its own trailing space, so the caller can write the transparency straight
// after, whether or not a flag is set. Bits outside the table print nothing.
void WriteMaterialFlags(std::ostream& out, uint32_t flags) {
  static const struct {
    uint32_t bit;
    const char* word;
  } kWords[] = {{kDbMaterialTile, "tile "},         {kDbMaterialClamp, "clamp "},
                {kDbMaterialMirror, "mirror "},     {kDbMaterialOpacity, "opacity "},
                {kDbMaterialAdditive, "additive "}, {kDbMaterialSubstractive, "substractive "},
                {kDbMaterialMipmap, "mipmap "}};
  for (const auto& w : kWords)
    if (flags & w.bit) out << w.word;
}

// The hierarchy below the parent name "", children in key order. Each node is written at most
// once, so cycles of parent names (and repeated names) cannot make the walk endless.
void WriteHierarchy(std::ostream& out, const std::map<std::string, DbNode>& nodes) {
  using Entry = const std::pair<const std::string, DbNode>*;
  // Groups the nodes by parent name. The entries point into the caller's map, which must not
  // change during the walk.
  std::map<std::string, std::vector<Entry>> children;
  for (const auto& entry : nodes) children[entry.second.parentName].push_back(&entry);

  struct Level {
    const std::vector<Entry>* list;
    size_t next;
  };
  std::set<Entry> written;
  std::vector<Level> stack;
  // The walk starts from nodes with an empty parent name. Nodes not reachable from them, such as a
  // closed cycle, are not printed.
  const auto roots = children.find("");
  if (roots == children.end()) return;
  stack.push_back({&roots->second, 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.list->size()) {
      stack.pop_back();
      continue;
    }
    // Advances the position before children are pushed, because the push below may reallocate the
    // stack and invalidate level.
    const Entry e = (*level.list)[level.next++];
    if (!written.insert(e).second) continue;
    // The stack holds one level per generation, so a root is written with no indent and its child
    // with two spaces.
    const size_t depth = stack.size() - 1;
    for (size_t i = 0; i < depth; ++i) out << "  ";
    const DbNode& node = e->second;
    out << e->first << " : " << node.meshName;
    if (node.flags & 1) out << " (s) ";
    out << " : " << node.tag << " " << std::endl;
    // Children are looked up by the node's own name, not by its map key. An empty name leads back
    // to the list of roots, where the written set stops the repetition.
    const auto kids = children.find(node.name);
    // Pushing the children now prints them directly below their parent, before its remaining
    // siblings.
    if (kids != children.end()) stack.push_back({&kids->second, 0});
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const DbScene& scene) {
  out << kSeparator << "Environnement :\n\n"
      << ".db version : " << scene.version << std::endl
      << std::endl;
  for (const auto& [key, value] : scene.environment) out << key << " : " << value << std::endl;

  if (!scene.materials.empty()) {
    out << kSeparator << "Materials :\n\n";
    for (const auto& [key, m] : scene.materials) {
      out << key << " : " << m.textureName << " ";
      WriteMaterialFlags(out, m.flags);
      out << m.transparency << std::endl;
    }
  }

  if (!scene.meshes.empty()) {
    out << kSeparator << "Meshes :\n\n";
    uint32_t vertices = 0, faces = 0;
    for (const auto& [key, m] : scene.meshes) {
      // These are the counts stored in the mesh; after DbMesh::BuildDerived the vertex count
      // covers just the vertices that were kept.
      out << key << " : " << m.vertexCount << " vertices, " << m.faceCount << " faces" << std::endl;
      vertices += m.vertexCount;
      faces += m.faceCount;
    }
    out << std::endl
        << int32_t(vertices) << " vertices, " << int32_t(faces) << " faces" << std::endl;
  }

  if (!scene.nodes.empty()) {
    out << kSeparator << "Hierarchy :\n\n";
    WriteHierarchy(out, scene.nodes);
  }

  if (!scene.animations.empty()) {
    out << kSeparator << "Animations :\n\n";
    for (const auto& [key, a] : scene.animations) {
      // Selects which family of key lists is counted, spline or linear. Morph keys have one list
      // and are counted in both cases.
      const bool spline = a.UsesSplineKeys();
      const size_t r = spline ? a.rotationKeys.size() : a.linearRotationKeys.size();
      const size_t p = spline ? a.positionKeys.size() : a.linearPositionKeys.size();
      const size_t s = spline ? a.scaleKeys.size() : a.linearScaleKeys.size();
      out << key << " : " << int32_t(a.frameCount) << " frames, " << uint32_t(r) << " r, "
          << uint32_t(p) << " p, " << uint32_t(s) << " s, " << uint32_t(a.morphKeys.size()) << " m"
          << std::endl;
    }
  }

  if (!scene.cameras.empty()) {
    out << kSeparator << "Cameras :\n\n";
    for (const auto& entry : scene.cameras) out << entry.first << std::endl;
  }

  if (!scene.lights.empty()) {
    out << kSeparator << "Lights :\n\n";
    for (const auto& [key, l] : scene.lights) {
      out << key << " - a : ";
      WriteColor(out, l.ambient);
      out << " - d : ";
      // The raw stored colour is shown, without the intensity that ConvertDbLight multiplies in.
      WriteColor(out, l.diffuse);
      out << " - s : " << 64 << std::endl;
    }
  }
  return out;
}

}  // namespace Vorngen
