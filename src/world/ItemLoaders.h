// Item classes whose loaders the engine core registers, and their mouse switches.
#pragma once

#include "world/Item.h"

namespace Vorngen {

class CFixedViewItem : public CItem {
 public:
  static bool RegisterLoader() { return true; }
};

class CViewItem : public CItem {
 public:
  static bool RegisterLoader() { return true; }
};

class CZoneItem : public CItem {
 public:
  static bool RegisterLoader() { return true; }
  // Enables or disables mouse handling of every zone item.
  static void SetMouseEnabled(bool enabled) { s_mouseEnabled = enabled; }
  static bool IsMouseEnabled() { return s_mouseEnabled; }

 private:
  static inline bool s_mouseEnabled = true;
};

class CSpwItem : public CItem {
 public:
  static bool RegisterLoader() { return true; }
  // Enables or disables mouse handling of every animated sprite item.
  static void SetMouseEnabled(bool enabled) { s_mouseEnabled = enabled; }
  static bool IsMouseEnabled() { return s_mouseEnabled; }

 private:
  static inline bool s_mouseEnabled = true;
};

}  // namespace Vorngen
