// Our DirectDraw: the DirectDraw object, surfaces, palettes, clippers and texture loading.
#include "display/DDraw.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "display/StretchBlit.h"
#include "host/PresentRows.h"
#include "platform/CpuInfo.h"

namespace {

constexpr int kMaxSurfaceSide = 16384;

int TopBit(uint32_t mask) {
  int n = 0;
  while (mask) {
    mask >>= 1;
    ++n;
  }
  return n;
}

bool IsBlockCompressed(const DDPIXELFORMAT& f, int* blockBytes) {
  if (!(f.dwFlags & DDPF_FOURCC)) return false;
  for (char c = '1'; c <= '5'; ++c) {
    if (f.dwFourCC == MakeFourCC('D', 'X', 'T', c)) {
      *blockBytes = c == '1' ? 8 : 16;
      return true;
    }
  }
  return false;
}

// Bits a pixel of the format takes in memory; 0 when the format cannot be stored by pixel.
int StorageBits(const DDPIXELFORMAT& f) {
  if (f.dwFlags & DDPF_FOURCC) return 0;
  int bits = static_cast<int>(f.dwRGBBitCount);
  if (f.dwFlags & DDPF_ZBUFFER) {
    // The depth field is the stored size, stencil bits included, widened to hold the masks.
    bits = std::max(bits, TopBit(f.dwZBitMask));
    if (f.dwFlags & DDPF_STENCILBUFFER) bits = std::max(bits, TopBit(f.dwStencilBitMask));
    bits = (bits + 7) / 8 * 8;
  } else if (f.dwFlags & DDPF_ALPHAPIXELS) {
    bits = std::max(bits, TopBit(f.dwRGBAlphaBitMask));
  }
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return bits;
    default:
      return 0;
  }
}

// The same colour layout: RGB and alpha flags, bit count and masks.
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  constexpr DWORD kLayout = DDPF_RGB | DDPF_ALPHAPIXELS | DDPF_FOURCC | kDDPFPaletteIndexed;
  if ((a.dwFlags & kLayout) != (b.dwFlags & kLayout) || a.dwRGBBitCount != b.dwRGBBitCount)
    return false;
  const DWORD alphaA = (a.dwFlags & DDPF_ALPHAPIXELS) ? a.dwRGBAlphaBitMask : 0;
  const DWORD alphaB = (b.dwFlags & DDPF_ALPHAPIXELS) ? b.dwRGBAlphaBitMask : 0;
  return a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
         a.dwBBitMask == b.dwBBitMask && alphaA == alphaB && a.dwFourCC == b.dwFourCC;
}

DDPIXELFORMAT RgbFormat(int bits, uint32_t r, uint32_t g, uint32_t b) {
  DDPIXELFORMAT f;
  f.dwFlags = DDPF_RGB;
  f.dwRGBBitCount = static_cast<DWORD>(bits);
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  return f;
}

// Nearest-pixel copy of a rectangle that leaves the pixels whose source value lies in the key's
// range; both images in one format.
HRESULT KeyedStretch(const PixelView& to, const RECT& toRect, const PixelView& from,
                     const RECT& fromRect, const DDCOLORKEY& key) {
  if (!RectInside(toRect, to) || !RectInside(fromRect, from)) return DDERR_INVALIDRECT;
  if (to.bytesPerPixel != from.bytesPerPixel || to.red != from.red || to.green != from.green ||
      to.blue != from.blue || !to.bytesPerPixel)
    return DDERR_INVALIDPIXELFORMAT;
  const int bpp = to.bytesPerPixel;
  const int w = toRect.right - toRect.left, h = toRect.bottom - toRect.top;
  const int sw = fromRect.right - fromRect.left, sh = fromRect.bottom - fromRect.top;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row =
        from.pixels + static_cast<ptrdiff_t>(fromRect.top + y * sh / h) * from.pitchBytes;
    uint8_t* out = to.pixels + static_cast<ptrdiff_t>(toRect.top + y) * to.pitchBytes;
    for (int x = 0; x < w; ++x) {
      const uint8_t* at = row + static_cast<ptrdiff_t>(fromRect.left + x * sw / w) * bpp;
      uint32_t v = 0;
      std::memcpy(&v, at, static_cast<size_t>(bpp));
      if (v >= key.dwColorSpaceLowValue && v <= key.dwColorSpaceHighValue) continue;
      std::memcpy(out + static_cast<ptrdiff_t>(toRect.left + x) * bpp, at,
                  static_cast<size_t>(bpp));
    }
  }
  return DD_OK;
}

DirectDrawCreatedFn g_createdHook = nullptr;

std::atomic<uint64_t> g_surfaceSerial{0};

void Widen(host::RowSpan& span, int left, int right) {
  if (span.left >= span.right) {
    span = host::RowSpan{left, right};
    return;
  }
  span.left = std::min(span.left, left);
  span.right = std::max(span.right, right);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// Fills and copies remembered by a surface, the oldest forgotten first.
constexpr size_t kDrawingsKept = 16;

// Same bytes for the same colours: a copy between the two formats is a plain copy.
bool SameLayout(const PixelView& a, const PixelView& b) {
  return a.bytesPerPixel && a.bytesPerPixel == b.bytesPerPixel && a.red == b.red &&
         a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

CDDObject::~CDDObject() = default;
CSurfaceMirror::~CSurfaceMirror() = default;

DWORD CDDObject::Release() {
  if (m_refs == 0) return 0;
  DWORD left = --m_refs;
  if (left == 0) LastReleased();
  return left;
}

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window) {
  m_window = window;
  return DD_OK;
}

HRESULT IDirectDrawClipper::SetClipList(const RGNDATA* list, DWORD) {
  if (!list) {
    m_hasList = false;
    return DD_OK;
  }
  if (list->rdh.iType != RDH_RECTANGLES || list->rdh.nCount != 1) return DDERR_INVALIDCLIPLIST;
  m_list = list->rect;
  m_hasList = true;
  return DD_OK;
}

IDirectDrawPalette::IDirectDrawPalette(DWORD caps, int count, const PALETTEENTRY* entries)
    : m_caps(caps), m_entries(entries, entries + count) {}

HRESULT IDirectDrawPalette::SetEntries(DWORD, DWORD start, DWORD count,
                                       const PALETTEENTRY* entries) {
  if (!entries || start > m_entries.size() || count > m_entries.size() - start)
    return DDERR_INVALIDPARAMS;
  std::copy(entries, entries + count, m_entries.begin() + start);
  return DD_OK;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD start, DWORD count,
                                       PALETTEENTRY* entries) const {
  if (!entries || start > m_entries.size() || count > m_entries.size() - start)
    return DDERR_INVALIDPARAMS;
  std::copy(m_entries.begin() + start, m_entries.begin() + start + count, entries);
  return DD_OK;
}

// ---- Surfaces ----

IDirectDrawSurface4::IDirectDrawSurface4(IDirectDraw4* owner, int width, int height,
                                         const DDPIXELFORMAT& format, const DDSCAPS2& caps,
                                         bool withMemory)
    : m_owner(owner),
      m_width(width),
      m_height(height),
      m_format(format),
      m_caps(caps),
      m_serial(++g_surfaceSerial) {
  if (withMemory) {
    size_t bytes = 0;
    int blockBytes = 0;
    if (IsBlockCompressed(format, &blockBytes)) {
      m_linear = true;
      bytes = static_cast<size_t>(std::max(1, (width + 3) / 4)) * std::max(1, (height + 3) / 4) *
              blockBytes;
      m_pitch = static_cast<int>(bytes);
    } else {
      int bits = StorageBits(format);
      m_pitch = (width * bits + 7) / 8;
      bytes = static_cast<size_t>(m_pitch) * height;
    }
    m_block.reset(new uint8_t[bytes + 63]());
    m_memory = m_block.get() + (64 - reinterpret_cast<uintptr_t>(m_block.get()) % 64) % 64;
  }
  if (m_owner) m_owner->m_surfaces.push_back(this);
}

IDirectDrawSurface4::~IDirectDrawSurface4() {
  m_mirror.reset();
  if (m_zbuffer) m_zbuffer->Release();
  if (m_palette) m_palette->Release();
  if (m_clipper) m_clipper->Release();
  m_chained.reset();
  if (m_owner) {
    auto& list = m_owner->m_surfaces;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_owner->m_primary == this) m_owner->m_primary = nullptr;
  }
}

void IDirectDrawSurface4::LastReleased() {
  if (!m_root) delete this;  // surfaces made with another one go with it
}

void IDirectDrawSurface4::FillDesc(DDSURFACEDESC2* desc) const {
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT |
                  (m_linear ? DDSD_LINEARSIZE : DDSD_PITCH);
  desc->dwWidth = static_cast<DWORD>(m_width);
  desc->dwHeight = static_cast<DWORD>(m_height);
  if (m_linear)
    desc->dwLinearSize = static_cast<DWORD>(m_pitch);
  else
    desc->lPitch = m_pitch;
  desc->ddpfPixelFormat = m_format;
  desc->ddsCaps = m_caps;
  desc->lpSurface = nullptr;
  int levels = 1;
  for (const IDirectDrawSurface4* s = m_chained.get(); s && (m_caps.dwCaps & DDSCAPS_MIPMAP);
       s = s->m_chained.get())
    ++levels;
  if (m_caps.dwCaps & DDSCAPS_MIPMAP) {
    desc->dwFlags |= DDSD_MIPMAPCOUNT;
    desc->dwMipMapCount = static_cast<DWORD>(levels);
  }
  if (m_flipBuffers) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = static_cast<DWORD>(m_flipBuffers);
  }
}

HRESULT IDirectDrawSurface4::GetSurfaceDesc(DDSURFACEDESC2* desc) const {
  if (!desc) return DDERR_INVALIDPARAMS;
  FillDesc(desc);
  return DD_OK;
}

HRESULT IDirectDrawSurface4::IsLost() const {
  return m_owner && m_owner->m_displayTaken && (m_caps.dwCaps & DDSCAPS_PRIMARYSURFACE)
             ? DDERR_SURFACELOST
             : DD_OK;
}

HRESULT IDirectDrawSurface4::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (m_owner && m_owner->Busy()) return DDERR_SURFACEBUSY;
  if (!m_memory) return DDERR_CANTLOCKSURFACE;
  if (m_owner && m_owner->m_textureLocksRefused && (m_caps.dwCaps & DDSCAPS_ALLOCONLOAD))
    return DDERR_UNSUPPORTED;
  PixelView view = ViewOf(m_memory, m_width, m_height, m_pitch, m_format);
  uint8_t* at = m_memory;
  if (rect) {
    if (m_linear || !view.bytesPerPixel || !RectInside(*rect, view)) return DDERR_INVALIDRECT;
    at += static_cast<ptrdiff_t>(rect->top) * m_pitch + rect->left * view.bytesPerPixel;
  }
  Fetch();
  FillDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = at;
  ++m_lockCount;  // a lock while locked shares the memory: never busy
  if (!(flags & DDLOCK_READONLY)) m_lockWrites = true;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::Unlock(RECT* rect) {
  if (m_lockCount == 0) return DDERR_NOTLOCKED;
  if (m_lockWrites) Wrote(rect ? *rect : RECT{0, 0, m_width, m_height});
  if (--m_lockCount == 0 && m_lockWrites) {
    m_lockWrites = false;
    Changed();
  }
  return DD_OK;
}

void IDirectDrawSurface4::Wrote(const RECT& rect, const Drawing* redone) {
  ++m_version;
  if (!m_memory || m_linear) return;
  const int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, m_width);
  const int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, m_height);
  if (left >= right || top >= bottom) return;
  if (m_shownWindow)
    for (int y = top; y < bottom; ++y) Widen(m_shownChanges[y], left, right);
  for (Drawing& drawing : m_drawings) {
    if (&drawing == redone) continue;
    const RECT& to = drawing.to;
    const int l = std::max<int>(left, to.left), r = std::min<int>(right, to.right);
    const int t = std::max<int>(top, to.top), b = std::min<int>(bottom, to.bottom);
    if (l >= r) continue;
    for (int y = t; y < b; ++y) Widen(drawing.since[y - to.top], l, r);
  }
}

IDirectDrawSurface4::Drawing* IDirectDrawSurface4::Remembered(const RECT& to, bool fill,
                                                              DWORD color,
                                                              const IDirectDrawSurface4* source,
                                                              const RECT& from) {
  for (Drawing& d : m_drawings) {
    if (d.fill != fill || !SameRect(d.to, to)) continue;
    if (fill ? d.color == color
             : source && d.source == source->m_serial && d.version == source->m_version &&
                   SameRect(d.from, from))
      return &d;
  }
  return nullptr;
}

void IDirectDrawSurface4::Remember(Drawing drawing) {
  // What it covers no longer shows any earlier drawing.
  m_drawings.erase(std::remove_if(m_drawings.begin(), m_drawings.end(),
                                  [&](const Drawing& d) { return Covers(drawing.to, d.to); }),
                   m_drawings.end());
  if (m_drawings.size() >= kDrawingsKept) m_drawings.erase(m_drawings.begin());
  drawing.since.assign(static_cast<size_t>(drawing.to.bottom - drawing.to.top), host::RowSpan{});
  m_drawings.push_back(std::move(drawing));
}

HRESULT IDirectDrawSurface4::FillRect(const RECT& to, DWORD color) {
  const PixelView view = ViewOf(m_memory, m_width, m_height, m_pitch, m_format);
  const bool remembers = Recording() && view.bytesPerPixel;
  if (Drawing* done = remembers ? Remembered(to, true, color, nullptr, to) : nullptr) {
    for (int y = done->to.top; y < done->to.bottom; ++y) {
      host::RowSpan& span = done->since[y - done->to.top];
      if (span.left >= span.right) continue;
      const RECT row{span.left, y, span.right, y + 1};
      span = host::RowSpan{};
      FillPixels(view, row, color);
      Wrote(row, done);
    }
    return DD_OK;
  }
  const HRESULT hr = FillPixels(view, to, color);
  Wrote(to);
  if (remembers && hr == DD_OK) Remember(Drawing{to, true, color, 0, 0, RECT{}, {}});
  return hr;
}

HRESULT IDirectDrawSurface4::CopyRect(const RECT& to, IDirectDrawSurface4& source,
                                      const RECT& from) {
  const PixelView dest = ViewOf(m_memory, m_width, m_height, m_pitch, m_format);
  const PixelView view =
      ViewOf(source.m_memory, source.m_width, source.m_height, source.m_pitch, source.m_format);
  const bool remembers = &source != this && Recording() && source.Recording() &&
                         dest.bytesPerPixel && view.bytesPerPixel;
  if (Drawing* done = remembers ? Remembered(to, false, 0, &source, from) : nullptr) {
    const bool plain = SameLayout(dest, view);
    const int dx = from.left - to.left, dy = from.top - to.top;
    for (int y = done->to.top; y < done->to.bottom; ++y) {
      host::RowSpan& span = done->since[y - done->to.top];
      if (span.left >= span.right) continue;
      const RECT row{span.left, y, span.right, y + 1};
      span = host::RowSpan{};
      if (plain)
        std::memcpy(m_memory + static_cast<ptrdiff_t>(y) * m_pitch + row.left * dest.bytesPerPixel,
                    view.pixels + static_cast<ptrdiff_t>(y + dy) * view.pitchBytes +
                        (row.left + dx) * view.bytesPerPixel,
                    static_cast<size_t>(row.right - row.left) * dest.bytesPerPixel);
      else
        StretchRect(dest, row, view, RECT{row.left + dx, y + dy, row.right + dx, y + dy + 1});
      Wrote(row, done);
    }
    return DD_OK;
  }
  const HRESULT hr = StretchRect(dest, to, view, from);
  Wrote(to);
  if (remembers && hr == DD_OK)
    Remember(Drawing{to, false, 0, source.m_serial, source.m_version, from, {}});
  return hr;
}

HRESULT IDirectDrawSurface4::Present(const RECT& sourceRect) {
  if (m_owner && m_owner->m_displayTaken) return DDERR_SURFACELOST;
  HWND window = m_owner ? m_owner->m_window : nullptr;
  if (!window || !window->IsOpen()) return DD_OK;
  Fetch();
  PixelView view = ViewOf(m_memory, m_width, m_height, m_pitch, m_format);
  if (!RectInside(sourceRect, view)) return DDERR_INVALIDRECT;
  const int w = sourceRect.right - sourceRect.left;
  const int h = sourceRect.bottom - sourceRect.top;
  host::PresentFormat format;
  if (view.bytesPerPixel == 2 && view.red == 0xF800 && view.green == 0x07E0 &&
      view.blue == 0x001F) {
    format = host::PresentFormat::R5G6B5;
  } else if (view.bytesPerPixel == 4 && view.red == 0xFF0000 && view.green == 0xFF00 &&
             view.blue == 0xFF) {
    format = host::PresentFormat::X8R8G8B8;
  } else {
    // Any other format is shown through an x8r8g8b8 copy.
    std::vector<uint8_t>& scratch = m_owner->m_presentScratch;
    scratch.resize(static_cast<size_t>(w) * h * 4);
    PixelView to = ViewOf(scratch.data(), w, h, w * 4, IDirectDraw4::ScreenFormat(32));
    HRESULT hr = StretchRect(to, RECT{0, 0, w, h}, view, sourceRect);
    if (hr != DD_OK) return hr;
    return window->Present(scratch.data(), w, h, w * 4, host::PresentFormat::X8R8G8B8)
               ? DD_OK
               : DDERR_GENERIC;
  }
  const uint8_t* first = m_memory + static_cast<ptrdiff_t>(sourceRect.top) * m_pitch +
                         sourceRect.left * view.bytesPerPixel;
  host::UseSse2PresentRows((CpuFeatureFlags & kCpuSse2) != 0);
  if (!IsWhole(&sourceRect) || m_lockCount || m_dcOut) {
    m_shownWindow = nullptr;
    return window->Present(first, w, h, m_pitch, format) ? DD_OK : DDERR_GENERIC;
  }
  // The window is told what changed since the last frame it was given from here.
  if (m_shownWindow != window) {
    m_shownWindow = window;
    m_shownChanges.assign(static_cast<size_t>(m_height), host::RowSpan{0, m_width});
  }
  const bool shown = window->PresentChanged(first, w, h, m_pitch, format,
                                            host::FrameChanges{m_serial, m_shownChanges.data()});
  std::fill(m_shownChanges.begin(), m_shownChanges.end(), host::RowSpan{});
  return shown ? DD_OK : DDERR_GENERIC;
}

HRESULT IDirectDrawSurface4::Blt(RECT* destRect, IDirectDrawSurface4* source, RECT* sourceRect,
                                 DWORD flags, DDBLTFX* fx) {
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    if (!m_memory) return DD_OK;  // the primary surface shows what is presented to it
    RECT whole{0, 0, m_width, m_height};
    // A fill of the whole surface, while nothing holds its memory, is written when the memory
    // is next used: often never, a background picture covering it first.
    if (IsWhole(destRect) && !m_mirror && !m_linear && m_lockCount == 0 && !m_dcOut &&
        ViewOf(m_memory, m_width, m_height, m_pitch, m_format).bytesPerPixel) {
      m_fillPending = true;
      m_pendingFill = fx->dwFillColor;
      return DD_OK;
    }
    Fetch();
    HRESULT hr = FillRect(destRect ? *destRect : whole, fx->dwFillColor);
    Changed();
    return hr;
  }
  if (!source || !source->m_memory) return DDERR_INVALIDPARAMS;
  RECT sourceWhole{0, 0, source->m_width, source->m_height};
  const RECT& from = sourceRect ? *sourceRect : sourceWhole;
  if (!m_memory) return source->Present(from);
  source->Fetch();
  const bool keyed = (flags & DDBLT_KEYSRC) && source->m_hasSourceKey;
  // An opaque copy writes every pixel of its rectangle without reading one: a fill of the whole
  // surface waiting to be written is written only around it, and whole if the copy is refused.
  const bool fillsAround = m_fillPending && !keyed && source != this;
  if (fillsAround)
    m_fillPending = false;
  else
    Fetch();
  PixelView to = ViewOf(m_memory, m_width, m_height, m_pitch, m_format);
  PixelView view = ViewOf(source->m_memory, source->m_width, source->m_height, source->m_pitch,
                          source->m_format);
  const RECT whole{0, 0, m_width, m_height};
  const RECT& target = destRect ? *destRect : whole;
  HRESULT hr;
  if (!keyed && source != this && target.right - target.left == from.right - from.left &&
      target.bottom - target.top == from.bottom - from.top) {
    hr = CopyRect(target, *source, from);
  } else {
    hr = keyed ? KeyedStretch(to, target, view, from, source->m_sourceKey)
               : StretchRect(to, target, view, from);
    Wrote(target);
  }
  if (fillsAround && hr != DD_OK) {
    m_fillPending = true;  // refused before any pixel was written
  } else if (fillsAround) {
    const RECT around[] = {{0, 0, m_width, target.top},
                           {0, target.bottom, m_width, m_height},
                           {0, target.top, target.left, target.bottom},
                           {target.right, target.top, m_width, target.bottom}};
    for (const RECT& band : around)
      if (band.left < band.right && band.top < band.bottom) FillRect(band, m_pendingFill);
  }
  Changed();
  return hr;
}

bool IDirectDrawSurface4::IsWhole(const RECT* rect) const {
  return !rect ||
         (rect->left == 0 && rect->top == 0 && rect->right == m_width && rect->bottom == m_height);
}

void IDirectDrawSurface4::SettleFill() {
  if (!m_fillPending) return;
  m_fillPending = false;
  FillRect(RECT{0, 0, m_width, m_height}, m_pendingFill);
}

HRESULT IDirectDrawSurface4::BltFast(DWORD x, DWORD y, IDirectDrawSurface4* source,
                                     RECT* sourceRect, DWORD) {
  if (!source) return DDERR_INVALIDPARAMS;
  RECT from = sourceRect ? *sourceRect : RECT{0, 0, source->m_width, source->m_height};
  RECT to{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + from.right - from.left,
          static_cast<LONG>(y) + from.bottom - from.top};
  return Blt(&to, source, &from, DDBLT_WAIT, nullptr);
}

HRESULT IDirectDrawSurface4::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  m_hasSourceKey = key != nullptr;
  if (key) m_sourceKey = *key;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::GetColorKey(DWORD flags, DDCOLORKEY* key) const {
  if (!key) return DDERR_INVALIDPARAMS;
  if (!(flags & DDCKEY_SRCBLT) || !m_hasSourceKey) return DDERR_NOCOLORKEY;
  *key = m_sourceKey;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::GetPalette(IDirectDrawPalette** palette) const {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = m_palette;
  if (!m_palette) return DDERR_NOPALETTEATTACHED;
  m_palette->AddRef();
  return DD_OK;
}

HRESULT IDirectDrawSurface4::Flip(IDirectDrawSurface4*, DWORD flags) {
  if (!m_flipBuffers || !m_chained) return DDERR_NOTFLIPPABLE;
  if (m_owner) m_owner->m_lastFlipFlags = flags;
  if (m_owner && m_owner->Busy()) return DDERR_SURFACEBUSY;
  // The back buffer keeps its pixels; it is shown as it is.
  IDirectDrawSurface4& back = *m_chained;
  return back.Present(RECT{0, 0, back.m_width, back.m_height});
}

HRESULT IDirectDrawSurface4::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** surface) {
  if (!caps || !surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  IDirectDrawSurface4* found = nullptr;
  if (caps->dwCaps & DDSCAPS_ZBUFFER)
    found = m_zbuffer;
  else if (caps->dwCaps & DDSCAPS_BACKBUFFER)
    found = (m_caps.dwCaps & DDSCAPS_FLIP) ? m_chained.get() : nullptr;
  else if (caps->dwCaps & DDSCAPS_MIPMAP)
    found = (m_caps.dwCaps & DDSCAPS_MIPMAP) ? m_chained.get() : nullptr;
  if (!found) return DDERR_NOTFOUND;
  found->AddRef();
  *surface = found;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::AddAttachedSurface(IDirectDrawSurface4* surface) {
  if (!surface || surface == this) return DDERR_INVALIDPARAMS;
  if (!(surface->m_caps.dwCaps & DDSCAPS_ZBUFFER)) return DDERR_CANNOTATTACHSURFACE;
  if (m_zbuffer) return DDERR_SURFACEALREADYATTACHED;
  surface->AddRef();
  m_zbuffer = surface;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::SetPalette(IDirectDrawPalette* palette) {
  if (palette) palette->AddRef();
  if (m_palette) m_palette->Release();
  m_palette = palette;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::SetClipper(IDirectDrawClipper* clipper) {
  if (clipper) clipper->AddRef();
  if (m_clipper) m_clipper->Release();
  m_clipper = clipper;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (m_dcOut) return DDERR_DCALREADYCREATED;
  PixelView view = ViewOf(m_memory, m_width, m_height, m_pitch, m_format);
  if (!m_memory || !view.bytesPerPixel) return DDERR_CANTLOCKSURFACE;
  Fetch();
  m_dc.pixels = m_memory;
  m_dc.width = m_width;
  m_dc.height = m_height;
  m_dc.pitchBytes = m_pitch;
  m_dc.format = m_format;
  m_dc.text.Reset({m_memory, m_width, m_height, m_pitch,
                   static_cast<int>(m_format.dwFlags & DDPF_RGB ? m_format.dwRGBBitCount : 0),
                   m_format.dwRBitMask, m_format.dwGBitMask, m_format.dwBBitMask});
  m_dc.drawnOutsideText = false;
  m_dcOut = true;
  ++m_lockCount;
  *dc = &m_dc;
  return DD_OK;
}

HRESULT IDirectDrawSurface4::ReleaseDC(HDC dc) {
  if (!m_dcOut || dc != &m_dc) return DDERR_NODC;
  m_dcOut = false;
  --m_lockCount;
  RECT drawn;
  if (m_dc.drawnOutsideText)
    WroteAll();
  else if (m_dc.text.Drawn(drawn.left, drawn.top, drawn.right, drawn.bottom))
    Wrote(drawn);
  Changed();
  return DD_OK;
}

HRESULT IDirectDrawSurface4::GetTexture(IDirect3DTexture2** texture) {
  if (!texture) return DDERR_INVALIDPARAMS;
  *texture = nullptr;
  if (!(m_caps.dwCaps & DDSCAPS_TEXTURE)) return DDERR_INVALIDCAPS;
  AddRef();
  *texture = &m_texture;
  return DD_OK;
}

DWORD IDirect3DTexture2::AddRef() { return m_surface.AddRef(); }
DWORD IDirect3DTexture2::Release() { return m_surface.Release(); }

HRESULT IDirect3DTexture2::Load(IDirect3DTexture2* source) {
  if (!source) return DDERR_INVALIDPARAMS;
  IDirectDrawSurface4* to = &m_surface;
  const IDirectDrawSurface4* from = &source->m_surface;
  if (to == from) return DD_OK;  // loading a texture from itself allocates it: ours always are
  const_cast<IDirectDrawSurface4*>(from)->Fetch();
  struct ChangedAtEnd {
    IDirectDrawSurface4& surface;
    ~ChangedAtEnd() { surface.Changed(); }
  } changed{m_surface};
  for (; to && from; to = to->m_chained.get(), from = from->m_chained.get()) {
    to->SettleFill();
    to->WroteAll();
    if (to->m_width != from->m_width || to->m_height != from->m_height ||
        to->m_pitch != from->m_pitch || !to->m_memory || !from->m_memory)
      return D3DERR_TEXTURE_LOAD_FAILED;
    std::memcpy(to->m_memory, from->m_memory,
                static_cast<size_t>(to->m_pitch) * (to->m_linear ? 1 : to->m_height));
    if (!(to->m_caps.dwCaps & DDSCAPS_MIPMAP) || !(from->m_caps.dwCaps & DDSCAPS_MIPMAP)) break;
  }
  return DD_OK;
}

// ---- The DirectDraw object ----

IDirectDraw4::~IDirectDraw4() {
  for (IDirectDrawSurface4* s : m_surfaces) s->m_owner = nullptr;
}

const std::vector<std::pair<int, int>>& IDirectDraw4::ModeSizes() {
  static const std::vector<std::pair<int, int>> sizes = {
      {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  return sizes;
}

DDPIXELFORMAT IDirectDraw4::ScreenFormat(int bitsPerPixel) {
  return bitsPerPixel == 16 ? RgbFormat(16, 0xF800, 0x07E0, 0x001F)
                            : RgbFormat(32, 0xFF0000, 0xFF00, 0xFF);
}

int IDirectDraw4::ScreenBits() const {
  if ((m_level & DDSCL_EXCLUSIVE) && m_modeBits) return m_modeBits;
  if (m_window) return m_window->DesktopBitsPerPixel() == 16 ? 16 : 32;
  return 32;
}

HRESULT DirectDrawCreate(const GUID* driver, IDirectDraw4** directDraw) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (driver) return DDERR_INVALIDDIRECTDRAWGUID;
  *directDraw = new IDirectDraw4();
  if (g_createdHook) g_createdHook(**directDraw);
  return DD_OK;
}

DirectDrawCreatedFn SetDirectDrawCreatedHookForTest(DirectDrawCreatedFn hook) {
  DirectDrawCreatedFn old = g_createdHook;
  g_createdHook = hook;
  return old;
}

bool IDirectDraw4::Busy() {
  if (m_faults.busyAnswers <= 0) return false;
  --m_faults.busyAnswers;
  return true;
}

HRESULT DirectDrawEnumerateEx(LPDDENUMCALLBACKEX callback, void* context, DWORD) {
  if (!callback) return DDERR_INVALIDPARAMS;
  callback(nullptr, "Primary Display Driver", "display", context, nullptr);
  return DD_OK;
}

HRESULT IDirectDraw4::SetCooperativeLevel(HWND window, DWORD flags) {
  if (m_faults.cooperativeRefused) return DDERR_INVALIDPARAMS;
  bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  if (fullScreen != exclusive || (exclusive && !window)) return DDERR_INVALIDPARAMS;
  if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
  m_window = window;
  m_level = flags;
  if (!exclusive) m_modeWidth = m_modeHeight = m_modeBits = 0;
  return DD_OK;
}

HRESULT IDirectDraw4::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) {
  if (!(m_level & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
  bool known = bits == 16 || bits == 32;
  bool sized = false;
  for (const auto& s : ModeSizes())
    sized = sized || (s.first == static_cast<int>(width) && s.second == static_cast<int>(height));
  if (!known || !sized) return DDERR_INVALIDMODE;
  m_modeWidth = static_cast<int>(width);
  m_modeHeight = static_cast<int>(height);
  m_modeBits = static_cast<int>(bits);
  return DD_OK;
}

HRESULT IDirectDraw4::GetDisplayMode(DDSURFACEDESC2* desc) const {
  if (!desc) return DDERR_INVALIDPARAMS;
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(m_modeWidth);
  desc->dwHeight = static_cast<DWORD>(m_modeHeight);
  if (!m_modeBits && m_window) {
    host::ClientRect c = m_window->GetClientRect();
    desc->dwWidth = static_cast<DWORD>(c.right - c.left);
    desc->dwHeight = static_cast<DWORD>(c.bottom - c.top);
  }
  desc->ddpfPixelFormat = ScreenFormat(ScreenBits());
  desc->lPitch = static_cast<LONG>(desc->dwWidth * desc->ddpfPixelFormat.dwRGBBitCount / 8);
  return DD_OK;
}

HRESULT IDirectDraw4::EnumDisplayModes(DWORD flags, DDSURFACEDESC2*, void* context,
                                       LPDDENUMMODESCALLBACK2 callback) const {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const auto& size : ModeSizes()) {
    for (int bits : {16, 32}) {
      DDSURFACEDESC2 desc;
      desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
      desc.dwWidth = static_cast<DWORD>(size.first);
      desc.dwHeight = static_cast<DWORD>(size.second);
      desc.lPitch = size.first * bits / 8;
      desc.ddpfPixelFormat = ScreenFormat(bits);
      if (flags & DDEDM_REFRESHRATES) {
        desc.dwFlags |= DDSD_REFRESHRATE;
        desc.dwRefreshRate = 60;
      }
      if (callback(&desc, context) == DDENUMRET_CANCEL) return DD_OK;
    }
  }
  return DD_OK;
}

HRESULT IDirectDraw4::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface, void*) {
  if (!desc || !surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  DDSCAPS2 caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps : DDSCAPS2{};
  if (!(caps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)))
    caps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;

  if (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
    if (!m_level) return DDERR_NOCOOPERATIVELEVELSET;
    if (m_primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    int backs =
        (desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? static_cast<int>(desc->dwBackBufferCount) : 0;
    bool flip = (caps.dwCaps & DDSCAPS_FLIP) != 0;
    if (flip && m_faults.flipChainsRefused) return DDERR_NOFLIPHW;
    if (flip && (!(m_level & DDSCL_EXCLUSIVE) || !(caps.dwCaps & DDSCAPS_COMPLEX) || backs < 1 ||
                 backs > 3))
      return DDERR_INVALIDCAPS;
    if (!flip && backs) return DDERR_INVALIDCAPS;
    int width = m_modeWidth, height = m_modeHeight;
    if (!m_modeBits) {
      DDSURFACEDESC2 mode;
      GetDisplayMode(&mode);
      width = static_cast<int>(mode.dwWidth);
      height = static_cast<int>(mode.dwHeight);
    }
    DDPIXELFORMAT format = ScreenFormat(ScreenBits());
    DDSCAPS2 frontCaps = caps;
    if (flip) frontCaps.dwCaps |= DDSCAPS_FRONTBUFFER;
    auto* primary = new IDirectDrawSurface4(this, width, height, format, frontCaps, false);
    IDirectDrawSurface4* last = primary;
    for (int i = 0; i < backs; ++i) {
      DDSCAPS2 backCaps = caps;
      backCaps.dwCaps &= ~DDSCAPS_PRIMARYSURFACE;
      if (i == 0) backCaps.dwCaps |= DDSCAPS_BACKBUFFER;
      last->m_chained.reset(new IDirectDrawSurface4(this, width, height, format, backCaps, true));
      last = last->m_chained.get();
      last->m_root = primary;
      last->m_refs = 0;
    }
    primary->m_flipBuffers = backs;
    m_primary = primary;
    *surface = primary;
    return DD_OK;
  }

  if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
    return DDERR_INVALIDPARAMS;
  if (m_faults.videoMemoryMissing && (desc->ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY))
    return DDERR_OUTOFVIDEOMEMORY;
  int width = static_cast<int>(desc->dwWidth), height = static_cast<int>(desc->dwHeight);
  DDPIXELFORMAT format =
      (desc->dwFlags & DDSD_PIXELFORMAT) ? desc->ddpfPixelFormat : ScreenFormat(ScreenBits());
  const bool deviceTexture =
      (caps.dwCaps & DDSCAPS_TEXTURE) &&
      ((caps.dwCaps & DDSCAPS_VIDEOMEMORY) || (caps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE));
  if (deviceTexture && m_textureLimits) {
    if (width > m_textureLimits->maxSide || height > m_textureLimits->maxSide)
      return DDERR_TOOBIGSIZE;
    if (!std::any_of(m_textureLimits->formats.begin(), m_textureLimits->formats.end(),
                     [&](const DDPIXELFORMAT& listed) { return SameFormat(listed, format); }))
      return DDERR_INVALIDPIXELFORMAT;
  }
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return DDERR_INVALIDPARAMS;
  int blockBytes = 0;
  if (!IsBlockCompressed(format, &blockBytes) && !StorageBits(format))
    return DDERR_INVALIDPIXELFORMAT;

  int levels = 1;
  if ((caps.dwCaps & DDSCAPS_MIPMAP) && (caps.dwCaps & DDSCAPS_COMPLEX)) {
    int full = TopBit(static_cast<uint32_t>(std::max(width, height)));
    levels = (desc->dwFlags & DDSD_MIPMAPCOUNT) ? static_cast<int>(desc->dwMipMapCount) : full;
    if (levels < 1 || levels > full) return DDERR_INVALIDPARAMS;
  }
  auto* top = new IDirectDrawSurface4(this, width, height, format, caps, true);
  IDirectDrawSurface4* last = top;
  for (int k = 1; k < levels; ++k) {
    last->m_chained.reset(new IDirectDrawSurface4(this, std::max(1, width >> k),
                                                  std::max(1, height >> k), format, caps, true));
    last = last->m_chained.get();
    last->m_root = top;
    last->m_refs = 0;
  }
  *surface = top;
  return DD_OK;
}

HRESULT IDirectDraw4::CreatePalette(DWORD caps, const PALETTEENTRY* entries,
                                    IDirectDrawPalette** palette, void*) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  int count = 0;
  if (caps & DDPCAPS_1BIT)
    count = 2;
  else if (caps & DDPCAPS_2BIT)
    count = 4;
  else if (caps & DDPCAPS_4BIT)
    count = 16;
  else if (caps & DDPCAPS_8BIT)
    count = 256;
  if (!count || !entries) return DDERR_INVALIDPARAMS;
  *palette = new IDirectDrawPalette(caps, count, entries);
  return DD_OK;
}

HRESULT IDirectDraw4::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = new IDirectDrawClipper();
  return DD_OK;
}

HRESULT IDirectDraw4::GetCaps(DDCAPS* hardware, DDCAPS* software) const {
  for (DDCAPS* caps : {hardware, software}) {
    if (!caps) continue;
    caps->dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTSTRETCH;
    caps->dwCaps2 = DDCAPS2_CANRENDERWINDOWED;
    caps->dwPalCaps = DDPCAPS_1BIT | DDPCAPS_2BIT | DDPCAPS_4BIT | DDPCAPS_8BIT | DDPCAPS_ALLOW256;
    caps->dwVidMemTotal = caps->dwVidMemFree = 256u << 20;
  }
  return DD_OK;
}

HRESULT IDirectDraw4::TestCooperativeLevel() const {
  if (!m_level) return DDERR_NOCOOPERATIVELEVELSET;
  if (m_displayTaken)
    return (m_level & DDSCL_EXCLUSIVE) ? DDERR_NOEXCLUSIVEMODE : DDERR_EXCLUSIVEMODEALREADYSET;
  return DD_OK;
}

HRESULT IDirectDraw4::EnumSurfaces(DWORD, DDSURFACEDESC2*, void* context,
                                   LPDDENUMSURFACESCALLBACK2 callback) {
  if (!callback) return DDERR_INVALIDPARAMS;
  std::vector<IDirectDrawSurface4*> roots;
  for (IDirectDrawSurface4* s : m_surfaces)
    if (!s->m_root) roots.push_back(s);
  for (IDirectDrawSurface4* s : roots) {
    DDSURFACEDESC2 desc;
    s->FillDesc(&desc);
    s->AddRef();
    if (callback(s, &desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT IDirectDraw4::WaitForVerticalBlank(DWORD, void*) const { return DD_OK; }

HRESULT IDirectDraw4::GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) const {
  if (!caps) return DDERR_INVALIDPARAMS;
  DDCAPS hardware;
  GetCaps(&hardware, nullptr);
  if (total) *total = hardware.dwVidMemTotal;
  if (free) *free = hardware.dwVidMemFree;
  return DD_OK;
}
