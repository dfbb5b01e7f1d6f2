// Fade to black: the old screen darkened to black, then a script told that the screen is black.
#pragma once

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
  // The black target.
  CImage& PrepareBase() override;

 private:
  int m_script = kNoScript;
};

}  // namespace Vorngen
