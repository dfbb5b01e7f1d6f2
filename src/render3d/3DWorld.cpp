// The stand-in 3D world and the factory hook of the real one.
#include "render3d/3DWorld.h"

namespace Vorngen {

namespace {
C3DWorldFactory g_factory = nullptr;
}  // namespace

bool C3DWorld::LoadDb(const std::string&, DbScene&) { return false; }

C3DWorldFactory Set3DWorldFactory(C3DWorldFactory factory) {
  C3DWorldFactory previous = g_factory;
  g_factory = factory;
  return previous;
}

C3DWorld* New3DWorld() {
  if (g_factory)
    if (C3DWorld* world = g_factory()) return world;
  return new C3DWorld();
}

}  // namespace Vorngen
