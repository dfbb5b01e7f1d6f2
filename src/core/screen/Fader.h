// Fade to black: the old screen darkened to black, then a script told that the screen is black.
#pragma once

#include <cstdint>
#include <vector>

#include "core/screen/CrossFade.h"

namespace Vorngen {

// Queues an action notification {handle, name, event, user data, value} for a script.
using FaderNotifier = void (*)(int handle, const char* name, const char* event, void* user,
                               int value);

class CFader : public CCrossFade {
 public:
  static constexpr int kNoScript = -1;

  CFader() = default;

  // The engine installs the script manager's queue; returns the previous notifier.
  static FaderNotifier SetNotifier(FaderNotifier notifier);

  bool Draw() override;
  // values[0]: duration; values[1]: the script to tell, kNoScript (also when absent) for none.
  void SetParams(const int32_t* values, size_t count) override;
  // The target is black.
  void PrepareTarget() override;

  int GetScriptHandle() const { return m_script; }

 protected:
  // The black target: in a format the blends take, rows that are all one row of zeros.
  CImage& PrepareBase() override;

 private:
  // An image of another's size and format whose every row is one row of black (pitch 0): the
  // blend then reads the old screen alone.
  class CBlackRows : public CImage {
   public:
    void Lock(int) override {}
    void Unlock() override {}
    void Cover(const CImage& image);

   private:
    std::vector<uint8_t> m_row;
  };

  int m_script = kNoScript;
  CBlackRows m_blackRows;
};

}  // namespace Vorngen
