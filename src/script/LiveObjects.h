// Live-object registry: the engine objects that scripts and borrowers reach by address (items,
// scenes, interfaces, menus, pages, layout cells and the scripted objects that own scripts), each
// listed from its construction to its destruction under a serial number that is never given
// again, so that a binding or a holder can refuse a pointer to an object that is gone, also when
// a new object has since been made at the same address. An object may be listed under several
// kinds (a scene is also a scripted object); it keeps one serial number for all of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorngen {

enum class LiveObjectKind : uint8_t { Item, Scene, Interface, Menu, Page, ScriptedObject, Cell };

class CLiveObjects {
 public:
  static void Add(const void* object, LiveObjectKind kind);
  // Unlists the object under every kind.
  static void Remove(const void* object);
  // The serial number of the object listed at that address; 0 when none is.
  static uint64_t Serial(const void* object);
  // True while the object that got that serial number is listed under that kind.
  static bool IsLive(const void* object, uint64_t serial, LiveObjectKind kind);
  static size_t Count(LiveObjectKind kind);
};

// A borrowed pointer with its object's serial number: it reads null once the object is gone,
// whatever lives at the address by then.
template <class T, LiveObjectKind Kind>
class CLiveRef {
 public:
  CLiveRef(T* object = nullptr) : m_object(object), m_serial(CLiveObjects::Serial(object)) {}

  T* Get() const {
    return m_object && CLiveObjects::IsLive(m_object, m_serial, Kind) ? m_object : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* m_object;
  uint64_t m_serial;
};

class CItem;
class CLayoutCell;
using CLiveItem = CLiveRef<CItem, LiveObjectKind::Item>;
using CLiveCell = CLiveRef<CLayoutCell, LiveObjectKind::Cell>;

}  // namespace Vorngen
