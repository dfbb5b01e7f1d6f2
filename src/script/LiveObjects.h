// Live-object registry: the engine objects that scripts reach by address (items, scenes,
// interfaces, menus, pages and the scripted objects that own scripts), each listed from its
// construction to its destruction, so that a binding or a holder can refuse a pointer to an
// object that is gone. An object may be listed under several kinds (a scene is also a scripted
// object).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorngen {

enum class LiveObjectKind : uint8_t { Item, Scene, Interface, Menu, Page, ScriptedObject };

class CLiveObjects {
 public:
  static void Add(const void* object, LiveObjectKind kind);
  // Unlists the object under every kind.
  static void Remove(const void* object);
  // True while the object is listed under that kind.
  static bool IsLive(const void* object, LiveObjectKind kind);
  static size_t Count(LiveObjectKind kind);
};

}  // namespace Vorngen
