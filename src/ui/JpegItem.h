// JPEG picture item as the world model uses it for the picture of a fixed view, made through a
// factory that the user-interface framework fills; until then the picture stays empty.
#pragma once

#include <new>

#include "world/Item.h"

namespace Vorngen {

class CDirectDrawWindow;

class CJpegItem : public CItem {
 public:
  CJpegItem() : CItem(kItemJpeg) {}
  // Loads the picture; false when it cannot (the item then draws nothing).
  virtual bool Create(const char* name, const char* /*file*/, CDirectDrawWindow* /*window*/,
                      float x, float y) {
    Setup(name, x, y, 0.0f, 0.0f);
    return false;
  }
};

using JpegItemFactory = CJpegItem* (*)();

inline JpegItemFactory& JpegItemFactorySlot() {
  static JpegItemFactory factory = nullptr;
  return factory;
}

// Installs the factory (null: the empty picture); returns the one installed before.
inline JpegItemFactory SetJpegItemFactory(JpegItemFactory factory) {
  JpegItemFactory previous = JpegItemFactorySlot();
  JpegItemFactorySlot() = factory;
  return previous;
}

// A new picture item from the installed factory; null when allocation fails.
inline CJpegItem* NewJpegItem() {
  JpegItemFactory factory = JpegItemFactorySlot();
  return factory ? factory() : new (std::nothrow) CJpegItem();
}

}  // namespace Vorngen
