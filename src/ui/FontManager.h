// Font manager as the engine core uses it: creation from font descriptions and deletion.
#pragma once

namespace Vorngen {

struct FontDescription {
  const char* face;
  int height;
  int weight;
  int flag;
};

class CFontManager {
 public:
  virtual ~CFontManager() = default;
  virtual bool Create(int /*count*/, const FontDescription* /*fonts*/, int /*charset*/) {
    return true;
  }
  virtual void DeleteFonts() {}
};

}  // namespace Vorngen
