// The picture item base: what the fixed view needs of its picture, made through the factory the
// interfaces install (their JPEG item).
#pragma once

#include "core/ItemFactory.h"
#include "items/Item.h"

namespace Vorngen {

class CDirectDrawWindow;

// What the fixed view needs of its picture.
class CPictureItem : public CItem {
 public:
  using CItem::CItem;
  // Loads the picture; false when it cannot.
  virtual bool Create(const char* name, const char* file, CDirectDrawWindow* window, float x,
                      float y) = 0;
};

using JpegItemFactory = CPictureItem* (*)();

// Installs the factory (null: none); returns the one installed before.
inline JpegItemFactory SetJpegItemFactory(JpegItemFactory factory) {
  return CFactorySlot<JpegItemFactory>::Set(factory);
}

// A new picture item from the installed factory; null without one or when allocation fails.
inline CPictureItem* NewJpegItem() {
  JpegItemFactory factory = CFactorySlot<JpegItemFactory>::Get();
  return factory ? factory() : nullptr;
}

}  // namespace Vorngen
