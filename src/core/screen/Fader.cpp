// Fade to black and its "Fader" / "Black" notification.
#include "core/screen/Fader.h"

#include "display/DirectDrawWindow.h"
#include "image/Draw.h"

namespace Vorngen {

namespace {

// Darkens the old screen by giving the shared cross-fade frame a black base, then tells a script
// through one notifier shared by all faders. With no script handle or no notifier, only the
// picture changes.
FaderNotifier g_notifier = nullptr;

}  // namespace

FaderNotifier CFader::SetNotifier(FaderNotifier notifier) {
  FaderNotifier previous = g_notifier;
  g_notifier = notifier;
  return previous;
}

void CFader::SetParams(const int32_t* values, size_t count) {
  CCrossFade::SetParams(values, count);
  // A list without a second value also clears a script set earlier.
  m_script = values != nullptr && count >= 2 ? values[1] : kNoScript;
}

void CFader::PrepareTarget() {
  if (m_target.pitch != 0) Clear(m_target, CColor(0u));
}

void CFader::CBlackRows::Cover(const CImage& image) {
  Setup(image.width, image.height, image.format, 0, 0, 1);
  const size_t bytes = size_t{image.width} * image.BytesPerPixel();
  if (m_row.size() < bytes) m_row.assign(bytes, 0);
  pitch = 0;
  // Set again on each call, because growing the row may have moved its storage.
  pixels = m_row.data();
}

CImage& CFader::PrepareBase() {
  if (m_target.pitch != 0 && BlendsFormat(m_target.format)) {
    m_blackRows.Cover(m_target);
    return m_blackRows;
  }
  // The same black as PrepareTarget's, filled row by row.
  if (m_target.pitch != 0) {
    FillRect(
        m_target,
        CIntRect(0, 0, static_cast<int>(m_target.width) - 1, static_cast<int>(m_target.height) - 1),
        CColor(0u));
  }
  return m_target;
}

bool CFader::Draw() {
  // DrawBlend may just have called Stop, so an overshot progress arrives below as 1.0. The copies
  // are not released here, unlike in CCrossFade::Draw.
  const bool finishing = DrawBlend();
  if (m_progress >= 1.0f && m_script != kNoScript && g_notifier != nullptr) {
    g_notifier(m_script, "Fader", "Black", nullptr, 0);
  }
  return finishing;
}

}  // namespace Vorngen
