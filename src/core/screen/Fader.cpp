// Fade to black and its "Fader" / "Black" notification.
#include "core/screen/Fader.h"

#include "display/DirectDrawWindow.h"
#include "image/Draw.h"

namespace Vorngen {

namespace {

FaderNotifier g_notifier = nullptr;

}  // namespace

FaderNotifier CFader::SetNotifier(FaderNotifier notifier) {
  FaderNotifier previous = g_notifier;
  g_notifier = notifier;
  return previous;
}

void CFader::SetParams(const int32_t* values, size_t count) {
  CCrossFade::SetParams(values, count);
  m_script = values != nullptr && count >= 2 ? values[1] : kNoScript;
}

void CFader::PrepareTarget() {
  if (m_target.pitch != 0) Clear(m_target, CColor(0u));
}

CImage& CFader::PrepareBase() {
  // The same black as PrepareTarget's, filled row by row: the fill then stays in the cache for
  // the blend (a DirectDraw fill goes pixel by pixel in 16 bits, a whole-screen memset bypasses
  // the cache).
  if (m_target.pitch != 0) {
    FillRect(
        m_target,
        CIntRect(0, 0, static_cast<int>(m_target.width) - 1, static_cast<int>(m_target.height) - 1),
        CColor(0u));
  }
  return m_target;
}

bool CFader::Draw() {
  const bool finishing = DrawBlend();
  if (m_progress >= 1.0f && m_script != kNoScript && g_notifier != nullptr) {
    g_notifier(m_script, "Fader", "Black", nullptr, 0);
  }
  return finishing;
}

}  // namespace Vorngen
