// Global message box cell: its frame step, drawing, display resources and callback name.
#pragma once

#include <string>

namespace Vorngen {

class CMsgBox {
 public:
  static void Update(int /*ms*/) {}
  static void Draw() {}
  static void ReleaseResources() {}
  static void Refresh() {}
  static void SetCallbackName(const char* name) { s_callbackName = name ? name : ""; }
  static const std::string& GetCallbackName() { return s_callbackName; }

 private:
  static inline std::string s_callbackName;
};

}  // namespace Vorngen
