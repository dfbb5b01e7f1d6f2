// TGA picture item as the engine core uses it for its overlay mask.
#pragma once

#include "world/Item.h"

namespace Vorngen {

class CDirectDrawWindow;
class CColor;

class CTgaItem : public CItem {
 public:
  CTgaItem() : CItem(kItemTga) {}
  virtual bool Create(const char* name, const char* /*file*/, CDirectDrawWindow* /*window*/,
                      int /*x*/, int /*y*/, const CColor* /*key*/) {
    m_name = name ? name : "";
    return false;
  }
};

}  // namespace Vorngen
