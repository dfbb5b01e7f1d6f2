// TGA picture item: a TGA file read through the TGA reader into a surface and stretched to its
// place on the back buffer; the engine core's screen mask is one, made through the factory the
// world fills.
#pragma once

#include "core/ItemFactory.h"
#include "display/DirectDrawSurface.h"
#include "image/Color.h"
#include "items/Item.h"

namespace Vorngen {

class CDirectDrawWindow;

// What the core needs of its mask, apart from the item so that the core does not link it.
class CTgaPicture : public CItem {
 public:
  using CItem::CItem;
  // A file that cannot be read becomes a 32x32 checkerboard; false only when Setup fails. The
  // window is not used; the colour is kept.
  virtual bool Create(const char* name, const char* file, CDirectDrawWindow* window, float x,
                      float y, const CColor* color) = 0;
};

class CTgaItem : public CTgaPicture {
 public:
  CTgaItem() : CTgaPicture(kItemTga) {}
  ~CTgaItem() override;

  bool Create(const char* name, const char* file, CDirectDrawWindow* window, float x, float y,
              const CColor* color) override;
  // Reads the picture, or makes the checkerboard; logged to the debug stream either way.
  void LoadPicture(const char* file);

  void Release() override;
  void Draw() override;

  bool IsLoaded() const { return m_loaded; }
  CDirectDrawSurface& GetPicture() { return m_picture; }
  const CColor& GetColor() const { return m_color; }

 private:
  bool ReadPicture(const char* file);
  void MakeCheckerboard(const char* file);

  CDirectDrawSurface m_picture;
  CColor m_color;
  bool m_loaded = false;
};

using TgaItemFactory = CTgaPicture* (*)();

// Installs the factory (null: none); returns the one installed before.
inline TgaItemFactory SetTgaItemFactory(TgaItemFactory factory) {
  return CFactorySlot<TgaItemFactory>::Set(factory);
}

// A new TGA item from the installed factory; null without one or when allocation fails.
inline CTgaPicture* NewTgaItem() {
  TgaItemFactory factory = CFactorySlot<TgaItemFactory>::Get();
  return factory ? factory() : nullptr;
}

// Has the core make its mask as a TGA item.
void InstallTgaItemFactory();

}  // namespace Vorngen
