// The in-house DirectDraw library's surface operations: surface records and bare surfaces,
// blits, colour keys and matching, bitmaps, palettes, text, textures, and surface restoring.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

#include "ddmgr/DirectDrawManager.h"
#include "display/StretchBlit.h"

namespace Vorngen {
namespace {

// The default palette: 3-3-2 levels of red, green and blue.
void DefaultPalette(PALETTEENTRY* table) {
  // Integer division rounds levels down. Entry 77 is binary 010 011 01, so red level 2 gives 72,
  // green level 3 gives 109 and blue level 1 gives 85. The top level of each part comes out as
  // exactly 255.
  for (int i = 0; i < 256; ++i) {
    table[i].peRed = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
    table[i].peGreen = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
    table[i].peBlue = static_cast<uint8_t>((i & 3) * 85);
    table[i].peFlags = 0;
  }
}

// Position of a mask's lowest set bit and the length of the run that starts there.
void MaskMeasures(DWORD mask, int& shift, int& bits) {
  shift = bits = 0;
  // A zero mask would keep the loop below running forever, since no set bit would ever arrive; it
  // is reported as shift 0 and 0 bits instead.
  if (!mask) return;
  // For the mask 0x07E0 this loop drops five zero bits (shift 5) and the next counts six ones
  // (bits 6). Set bits above a gap in the mask are not counted.
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

// The const_cast is there because ViewOf takes a writable pointer, so use the view purely as a
// blit source. It borrows the bitmap's pixels, which have to outlive it. Rows are packed 32-bit
// pixels without padding, hence a pitch of width * 4.
PixelView BitmapView(const CBmpImage& bitmap) {
  DDPIXELFORMAT format = IDirectDraw4::ScreenFormat(32);
  return ViewOf(reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(bitmap.pixels.data())),
                bitmap.width, bitmap.height, bitmap.width * 4, format);
}

// The view borrows the device context's pixels, so it has to be used before the context is
// released.
PixelView DcView(const CSurfaceDC& dc) {
  return ViewOf(dc.pixels, dc.width, dc.height, dc.pitchBytes, dc.format);
}

}  // namespace

// ---- Surface records ----

IDirectDrawSurface4* DirectDrawManager::CreateSurfaceDesc(DDSURFACEDESC2* desc) {
  // Failure codes come with a second number. For -2360 it is the position of the bad argument,
  // with 0 for something the manager itself lacks, here the DirectDraw object. For failed calls it
  // is the HRESULT.
  if (!desc) return FailNull(-2360, 1);
  if (!m_directDraw4) return FailNull(-2360, 0);
  IDirectDrawSurface4* surface = nullptr;
  HRESULT hr = m_directDraw4->CreateSurface(desc, &surface, nullptr);
  if (hr != DD_OK) return FailNull(-2510, hr);
  return surface;
}

// A nonzero memoryKind is tried once, exactly as asked. Zero lets the manager choose by trying
// local video memory, then AGP, then system memory. The caller owns the returned surface and has
// to release it.
IDirectDrawSurface4* DirectDrawManager::CreateSurfaceRaw(int width, int height, DWORD memoryKind) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  if (memoryKind) {
    // Textures are not offscreen plain surfaces, so the plain flag is added just when the caller
    // did not ask for a texture.
    desc.ddsCaps.dwCaps =
        memoryKind | ((memoryKind & DDSCAPS_TEXTURE) ? 0 : DDSCAPS_OFFSCREENPLAIN);
    IDirectDrawSurface4* surface = CreateSurfaceDesc(&desc);
    if (surface) Trace("\tSurface %p created where user asked", static_cast<void*>(surface));
    return surface;
  }
  struct Attempt {
    DWORD caps;
    const char* trace;
  };
  // The order is the order of preference: the loop below returns the first kind that works.
  static constexpr Attempt kAttempts[] = {
      {DDSCAPS_LOCALVIDMEM | DDSCAPS_VIDEOMEMORY | DDSCAPS_OFFSCREENPLAIN,
       "\tSurface %p created in video memory"},
      {DDSCAPS_NONLOCALVIDMEM | DDSCAPS_VIDEOMEMORY | DDSCAPS_OFFSCREENPLAIN,
       "\tSurface %p created in agp memory"},
      {DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN, "\tSurface %p created in system memory"},
  };
  for (const Attempt& attempt : kAttempts) {
    desc.ddsCaps.dwCaps = attempt.caps;
    IDirectDrawSurface4* surface = CreateSurfaceDesc(&desc);
    // The failed attempt has already gone through FailNull with -2510, so that failure is reported
    // even when a later kind succeeds.
    if (!surface) continue;
    Trace(attempt.trace, static_cast<void*>(surface));
    return surface;
  }
  return nullptr;
}

// Makes a surface together with a record that RestoreSurface can use to rebuild it. The manager
// owns the record through m_records; the caller borrows the pointer until DestroySurface.
CDDSURFACE* DirectDrawManager::CreateSurface(int width, int height, DWORD memoryKind) {
  auto record = std::make_unique<CDDSURFACE>();
  record->memoryKind = memoryKind;
  record->surface = CreateSurfaceRaw(width, height, memoryKind);
  // The unique_ptr frees the unused record here, so a failed creation leaves m_records untouched.
  if (!record->surface) return nullptr;
  CDDSURFACE* made = record.get();
  // Reusing an emptied slot keeps the list from growing, and no other record changes its index.
  // The records are held by pointer, so growing the vector does not move them either.
  auto slot = std::find(m_records.begin(), m_records.end(), nullptr);
  if (slot != m_records.end())
    *slot = std::move(record);
  else
    m_records.push_back(std::move(record));
  return made;
}

int DirectDrawManager::DestroySurface(CDDSURFACE* record) {
  // The size field is the mark of a proper record. It is read through the pointer, so the record
  // must still exist; a pointer kept after its record was destroyed must not come here.
  if (!record || record->size != kDDSurfaceSize) return Fail(-2360, 1);
  for (auto& slot : m_records) {
    if (slot.get() != record) continue;
    // The surface can be null when RebuildSurface released the old one and could not make a new
    // one.
    if (record->surface) record->surface->Release();
    // The slot is emptied rather than erased, so the indexes GetSurfaceIndex gave for other
    // records stay valid and CreateSurface can fill the gap.
    slot.reset();
    return 1;
  }
  return 0;
}

// Maps a bare surface back to its record, or to null when the surface was made without one.
// RestoreSurface uses this to decide whether it can reload by itself.
CDDSURFACE* DirectDrawManager::FindSurfaceRecord(const IDirectDrawSurface4* surface) const {
  const int index = GetSurfaceIndex(surface);
  return index < 0 ? nullptr : m_records[static_cast<size_t>(index)].get();
}

int DirectDrawManager::GetSurfaceIndex(const IDirectDrawSurface4* surface) const {
  // Without this check a null surface would match a record whose rebuild failed and whose own
  // surface is null.
  if (!surface) return -1;
  for (size_t i = 0; i < m_records.size(); ++i)
    if (m_records[i] && m_records[i]->surface == surface) return static_cast<int>(i);
  return -1;
}

// The record's surface; null, with -2360 and the argument's number, for a bad record.
#define DD_RECORD_SURFACE(record, argument)                                        \
  if (!(record) || (record)->size != kDDSurfaceSize) return Fail(-2360, argument); \
  IDirectDrawSurface4* surface = (record)->surface

int DirectDrawManager::Blit(int x, int y, CDDSURFACE* record, int scaleX, int scaleY,
                            int useEffects) {
  // The macro declares the local variable surface and returns from this method on a bad record, so
  // it must stand as a statement of its own, not under an unbraced if. A null surface inside a
  // good record is left to the raw method to reject. The 3 is the record's place in the argument
  // list.
  DD_RECORD_SURFACE(record, 3);
  return BlitScaled(x, y, surface, scaleX, scaleY, useEffects);
}

int DirectDrawManager::BlitRect(CDDSURFACE* source, CDDSURFACE* target, RECT* sourceRect,
                                RECT* targetRect, int useEffects) {
  if (!source || source->size != kDDSurfaceSize) return Fail(-2360, 1);
  if (!target || target->size != kDDSurfaceSize) return Fail(-2360, 2);
  return BlitRectRaw(source->surface, target->surface, sourceRect, targetRect, useEffects);
}

DWORD DirectDrawManager::ColorMatch(CDDSURFACE* record, int red, int green, int blue, int fourth) {
  DD_RECORD_SURFACE(record, 1);
  return ColorMatchRaw(surface, red, green, blue, fourth);
}

int DirectDrawManager::SetColorKey(CDDSURFACE* record, DWORD flags, int red, int green, int blue,
                                   int fourth) {
  DD_RECORD_SURFACE(record, 1);
  // The key is kept as colour components rather than as a pixel value, because the pixel value
  // depends on the surface's format. RebuildSurface matches the components again when the new
  // surface has another depth. They are stored before the key is applied, so they remain even if
  // that fails.
  record->keyRed = red;
  record->keyGreen = green;
  record->keyBlue = blue;
  record->keyFourth = fourth;
  record->colorKeySet = 1;
  return SetColorKeyRaw(surface, flags, red, green, blue, fourth);
}

int DirectDrawManager::GetColorKey(CDDSURFACE* record, DDCOLORKEY* key) {
  DD_RECORD_SURFACE(record, 1);
  return GetColorKeyRaw(surface, key);
}

int DirectDrawManager::GetSurfaceSize(CDDSURFACE* record, int* width, int* height, int* pitch) {
  DD_RECORD_SURFACE(record, 1);
  return GetSurfaceSizeRaw(surface, width, height, pitch);
}

int DirectDrawManager::StretchCopy(CDDSURFACE* source, CDDSURFACE* target) {
  if (!source || source->size != kDDSurfaceSize) return Fail(-2360, 1);
  if (!target || target->size != kDDSurfaceSize) return Fail(-2360, 2);
  return StretchCopyRaw(source->surface, target->surface);
}

int DirectDrawManager::DrawBitmap(CDDSURFACE* record, HBITMAP bitmap, int x, int y, int width,
                                  int height) {
  DD_RECORD_SURFACE(record, 1);
  return DrawBitmapRaw(surface, bitmap, x, y, width, height);
}

int DirectDrawManager::HasCaps(CDDSURFACE* record, DWORD caps) {
  DD_RECORD_SURFACE(record, 1);
  return HasCapsRaw(surface, caps);
}

int DirectDrawManager::SetSurfacePalette(CDDSURFACE* record, IDirectDrawPalette* palette) {
  DD_RECORD_SURFACE(record, 1);
  return SetSurfacePaletteRaw(surface, palette);
}

int DirectDrawManager::GetSurfacePalette(CDDSURFACE* record, IDirectDrawPalette** palette) {
  DD_RECORD_SURFACE(record, 1);
  return GetSurfacePaletteRaw(surface, palette);
}

int DirectDrawManager::GetSurfaceDC(CDDSURFACE* record, HDC* dc) {
  DD_RECORD_SURFACE(record, 1);
  return GetSurfaceDCRaw(surface, dc);
}

int DirectDrawManager::ReleaseSurfaceDC(CDDSURFACE* record, HDC dc) {
  DD_RECORD_SURFACE(record, 1);
  return ReleaseSurfaceDCRaw(surface, dc);
}

int DirectDrawManager::Lock(CDDSURFACE* record, RECT* rect, DDSURFACEDESC2* desc, DWORD flags) {
  DD_RECORD_SURFACE(record, 1);
  return LockRaw(surface, rect, desc, flags);
}

int DirectDrawManager::Unlock(CDDSURFACE* record, RECT* rect) {
  DD_RECORD_SURFACE(record, 1);
  return UnlockRaw(surface, rect);
}

int DirectDrawManager::GetPixelFormat(CDDSURFACE* record, DDPIXELFORMATINFO* format) {
  DD_RECORD_SURFACE(record, 1);
  return GetPixelFormatRaw(surface, format);
}

#undef DD_RECORD_SURFACE

// ---- Blits ----

int DirectDrawManager::BlitRectRaw(IDirectDrawSurface4* source, IDirectDrawSurface4* target,
                                   RECT* sourceRect, RECT* targetRect, int useEffects) {
  if (!source) return Fail(-2360, 1);
  // A null target means the back buffer, which is how BlitScaled draws to the screen image. Null
  // rectangles are passed on and stand for the whole surface.
  if (!target) target = m_backBuffer;
  if (!target) return Fail(-2360, 2);
  DWORD flags = DDBLT_WAIT;
  DDCOLORKEY key;
  // The source is asked for its key at each blit, so setting a key on a surface is enough to make
  // it draw transparently. The value read is not used here, just the fact that there is one.
  if (GetColorKeyRaw(source, &key)) flags |= DDBLT_KEYSRC;
  DDBLTFX* effects = nullptr;
  // The stored effect flags and the effects structure go together; without useEffects neither
  // reaches Blt.
  if (useEffects) {
    flags |= m_effectFlags;
    effects = &m_effects;
  }
  HRESULT hr = target->Blt(targetRect, source, sourceRect, flags, effects);
  if (hr != DD_OK) return Fail(-2560, hr);
  return 1;
}

// Scales are percentages and divide as integers: a 33 pixel wide surface at 50 covers 33 * 50 /
// 100 = 16 pixels. The drawing goes to the back buffer, with x and y as its top left corner.
int DirectDrawManager::BlitScaled(int x, int y, IDirectDrawSurface4* surface, int scaleX,
                                  int scaleY, int useEffects) {
  int width = 0, height = 0;
  if (!GetSurfaceSizeRaw(surface, &width, &height, nullptr)) return 0;
  RECT source{0, 0, width, height};
  RECT target{x, y, x + scaleX * width / 100, y + scaleY * height / 100};
  return BlitRectRaw(surface, nullptr, &source, &target, useEffects);
}

int DirectDrawManager::BlitAt(IDirectDrawSurface4* surface, IDirectDrawSurface4* target, int x,
                              int y) {
  if (!target) return Fail(-2360, 2);
  return BlitScaled(x, y, surface, 100, 100, 0);
}

int DirectDrawManager::Clear(IDirectDrawSurface4* surface) {
  if (!surface) return Fail(-2360, 1);
  DDBLTFX fill;
  // The fill is a raw pixel value, not a colour: zero is black in an RGB format, but palette entry
  // 0 on a palettized surface.
  fill.dwFillColor = 0;
  HRESULT hr = surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
  if (hr != DD_OK) return Fail(-2560, hr);
  return 1;
}

// ---- Colours and keys ----

DWORD DirectDrawManager::ColorMatchRaw(IDirectDrawSurface4* surface, int red, int green, int blue,
                                       int fourth) {
  DDPIXELFORMATINFO format;
  if (!GetPixelFormatRaw(surface, &format)) return 0;
  if (format.bitCount <= 8) {
    // Our display has no system palette: a surface without its own matches nothing.
    PALETTEENTRY entries[256];
    int count = 0;
    IDirectDrawPalette* palette = nullptr;
    if (surface->GetPalette(&palette) == DD_OK) {
      // The smaller number wins, so a palette shorter than the depth allows is not read past its
      // end. At 8 bits the limit is 256, the size of the array above.
      count = std::min(1 << format.bitCount, palette->Count());
      palette->GetEntries(0, 0, static_cast<DWORD>(count), entries);
      // GetPalette handed out a reference, which has to be given back.
      palette->Release();
    }
    // With no palette the count is still 0, so the uninitialised entries are not read and the
    // index comes back as 0.
    return static_cast<DWORD>(FindPaletteIndex(count, entries, red, green, blue));
  }
  // This is just a trace and matching goes on. It also fires for ordinary formats with spare bits,
  // such as 32-bit pixels with 8-8-8 masks and no alpha, which add up to 24.
  if (format.redBits + format.greenBits + format.blueBits + format.alphaBits != format.bitCount)
    Trace("\twarning : Surface total r(%d)g(%d)b(%d)a(%d) count differs from rgbcount (%d)",
          format.redBits, format.greenBits, format.blueBits, format.alphaBits, format.bitCount);
  auto part = [](int value, int bits, int shift, DWORD mask) {
    // Keeps the low 8 bits, so 256 wraps to 0. In a 5-6-5 format red 255 becomes 255 >> 3 = 31,
    // and shifted by 11 gives 0xF800. A component with no bits in the format adds nothing.
    const uint32_t v = static_cast<uint32_t>(value) & 0xFF;
    return bits ? ((v >> (8 - std::min(bits, 8))) << shift) & mask : 0u;
  };
  return part(red, format.redBits, format.redShift, format.redMask) |
         part(green, format.greenBits, format.greenShift, format.greenMask) |
         part(blue, format.blueBits, format.blueShift, format.blueMask) |
         part(fourth, format.alphaBits, format.alphaShift, format.alphaMask);
}

// Goes the other way from ColorMatchRaw, giving components on a 0 to 255 scale from a format the
// caller has already read with GetPixelFormat.
int DirectDrawManager::UnpackColor(DWORD pixel, const DDPIXELFORMATINFO* format, int* red,
                                   int* green, int* blue, int* alpha) {
  if (!format || format->size != kDDPixelFormatSize) return Fail(-2360, 2);
  if (!red) return Fail(-2360, 3);
  if (!green) return Fail(-2360, 4);
  if (!blue) return Fail(-2360, 5);
  if (!alpha) return Fail(-2360, 6);
  auto part = [pixel](DWORD mask, int shift, int bits) {
    const uint32_t v = (pixel & mask) >> shift;
    // Narrow components are shifted up without filling the low bits, so a full 5-bit red of 31
    // comes back as 31 << 3 = 248, not 255. An absent component has mask 0 and gives 0.
    return static_cast<int>(bits >= 8 ? v >> (bits - 8) : v << (8 - bits));
  };
  *red = part(format->redMask, format->redShift, format->redBits);
  *green = part(format->greenMask, format->greenShift, format->greenBits);
  *blue = part(format->blueMask, format->blueShift, format->blueBits);
  *alpha = part(format->alphaMask, format->alphaShift, format->alphaBits);
  return 1;
}

int DirectDrawManager::SetColorKeyRaw(IDirectDrawSurface4* surface, DWORD flags, int red, int green,
                                      int blue, int fourth) {
  if (!surface) return Fail(-2360, 1);
  const DWORD value = ColorMatchRaw(surface, red, green, blue, fourth);
  DDCOLORKEY key;
  // Equal low and high values make the key a single colour rather than a range.
  key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = value;
  return SetColorKeyValue(surface, flags, &key);
}

int DirectDrawManager::SetColorKeyValue(IDirectDrawSurface4* surface, DWORD flags,
                                        DDCOLORKEY* key) {
  if (!surface) return Fail(-2360, 1);
  if (!key) return Fail(-2360, 3);
  HRESULT hr = surface->SetColorKey(flags, key);
  if (hr != DD_OK) return Fail(-2620, hr);
  return 1;
}

int DirectDrawManager::GetColorKeyRaw(IDirectDrawSurface4* surface, DDCOLORKEY* key) {
  if (!surface) return Fail(-2360, 1);
  if (!key) return Fail(-2360, 2);
  // Having no key is a normal answer, so it returns 0 without calling Fail; BlitRectRaw asks this
  // for each surface it draws.
  return surface->GetColorKey(DDCKEY_SRCBLT, key) == DD_OK ? 1 : 0;
}

// Width and height are required, while pitch may be null, as it is in BlitScaled. On failure the
// outputs are left as they were, so callers that go on regardless should set them first.
int DirectDrawManager::GetSurfaceSizeRaw(IDirectDrawSurface4* surface, int* width, int* height,
                                         int* pitch) {
  if (!surface) return Fail(-2360, 1);
  if (!width) return Fail(-2360, 2);
  if (!height) return Fail(-2360, 3);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  HRESULT hr = surface->GetSurfaceDesc(&desc);
  if (hr != DD_OK) return Fail(-2790, hr);
  *width = static_cast<int>(desc.dwWidth);
  *height = static_cast<int>(desc.dwHeight);
  if (pitch) *pitch = desc.lPitch;
  return 1;
}

int DirectDrawManager::HasCapsRaw(IDirectDrawSurface4* surface, DWORD caps) {
  if (!surface) return Fail(-2360, 1);
  DDSURFACEDESC2 desc;
  HRESULT hr = surface->GetSurfaceDesc(&desc);
  if (hr != DD_OK) return Fail(-2790, hr);
  // All of the asked bits have to be present, not just one of them. Asking for 0 therefore gives
  // 1.
  return (desc.ddsCaps.dwCaps & caps) == caps ? 1 : 0;
}

int DirectDrawManager::GetPixelFormatRaw(IDirectDrawSurface4* surface, DDPIXELFORMATINFO* format) {
  if (!surface) return Fail(-2360, 1);
  // The caller's structure must carry the expected size before the call, the same check the
  // records and fonts use.
  if (!format || format->size != kDDPixelFormatSize) return Fail(-2360, 2);
  DDSURFACEDESC2 desc;
  HRESULT hr = surface->GetSurfaceDesc(&desc);
  if (hr != DD_OK) return Fail(-2790, hr);
  const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
  format->bitCount = static_cast<int>(f.dwRGBBitCount);
  format->redMask = f.dwRBitMask;
  format->greenMask = f.dwGBitMask;
  format->blueMask = f.dwBBitMask;
  // The alpha mask counts only when the format says its pixels have alpha. Otherwise it is set to
  // 0, so ColorMatchRaw and UnpackColor leave alpha out.
  format->alphaMask = (f.dwFlags & DDPF_ALPHAPIXELS) ? f.dwRGBAlphaBitMask : 0;
  // Shift and bit count are derived here once from each mask, so the colour methods need no mask
  // scanning of their own.
  MaskMeasures(format->redMask, format->redShift, format->redBits);
  MaskMeasures(format->greenMask, format->greenShift, format->greenBits);
  MaskMeasures(format->blueMask, format->blueShift, format->blueBits);
  MaskMeasures(format->alphaMask, format->alphaShift, format->alphaBits);
  return 1;
}

// ---- Palettes, device contexts, locks ----

int DirectDrawManager::SetSurfacePaletteRaw(IDirectDrawSurface4* surface,
                                            IDirectDrawPalette* palette) {
  if (!surface) return Fail(-2360, 1);
  HRESULT hr = surface->SetPalette(palette);
  if (hr != DD_OK) return Fail(-2690, hr);
  return 1;
}

int DirectDrawManager::GetSurfacePaletteRaw(IDirectDrawSurface4* surface,
                                            IDirectDrawPalette** palette) {
  if (!surface) return Fail(-2360, 1);
  if (!palette) return Fail(-2360, 2);
  // On success the caller holds a reference to the palette and has to release it, as ColorMatchRaw
  // does.
  HRESULT hr = surface->GetPalette(palette);
  if (hr != DD_OK) return Fail(-2700, hr);
  return 1;
}

int DirectDrawManager::GetSurfaceDCRaw(IDirectDrawSurface4* surface, HDC* dc) {
  if (!surface) return Fail(-2360, 1);
  if (!dc) return Fail(-2360, 2);
  // Each successful call needs a matching ReleaseSurfaceDCRaw on the same surface, including on
  // the error paths of the methods that draw through the context.
  HRESULT hr = surface->GetDC(dc);
  if (hr != DD_OK) return Fail(-2740, hr);
  return 1;
}

int DirectDrawManager::ReleaseSurfaceDCRaw(IDirectDrawSurface4* surface, HDC dc) {
  if (!surface) return Fail(-2360, 1);
  if (!dc) return Fail(-2360, 2);
  HRESULT hr = surface->ReleaseDC(dc);
  if (hr != DD_OK) return Fail(-2750, hr);
  return 1;
}

int DirectDrawManager::LockRaw(IDirectDrawSurface4* surface, RECT* rect, DDSURFACEDESC2* desc,
                               DWORD flags) {
  if (!surface) return Fail(-2360, 1);
  if (!desc) return Fail(-2360, 3);
  HRESULT hr = DD_OK;
  // Retries just while the surface reports busy, yielding so that the thread holding it can
  // finish. The first try is attempt 0, so Lock is called at most kBusyRetries + 1 times; other
  // errors end the loop at once. A successful lock has to be paired with UnlockRaw.
  for (int attempt = 0;; ++attempt) {
    hr = surface->Lock(rect, desc, flags | DDLOCK_WAIT, nullptr);
    if (hr != DDERR_SURFACEBUSY || attempt >= kBusyRetries) break;
    std::this_thread::yield();
  }
  if (hr != DD_OK) return Fail(-2760, hr);
  return 1;
}

int DirectDrawManager::UnlockRaw(IDirectDrawSurface4* surface, RECT* rect) {
  if (!surface) return Fail(-2360, 1);
  HRESULT hr = surface->Unlock(rect);
  if (hr != DD_OK) return Fail(-2770, hr);
  return 1;
}

int DirectDrawManager::CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                     IDirectDrawPalette** palette) {
  if (!entries) return Fail(-2360, 2);
  if (!palette) return Fail(-2360, 3);
  if (!m_directDraw4) return Fail(-2360, 0);
  // The entries array has to be as long as the flags imply; LoadPalette passes 256 entries with
  // DDPCAPS_8BIT.
  HRESULT hr = m_directDraw4->CreatePalette(flags, entries, palette, nullptr);
  if (hr != DD_OK) return Fail(-2680, hr);
  return 1;
}

int DirectDrawManager::GetPaletteEntries(IDirectDrawPalette* palette, int first, int count,
                                         PALETTEENTRY* entries) {
  if (!palette) return Fail(-2360, 1);
  if (!entries) return Fail(-2360, 4);
  // The range goes on unchecked by this method, and a negative number would turn into a very large
  // one in the cast. The caller's array needs room for count entries.
  HRESULT hr =
      palette->GetEntries(0, static_cast<DWORD>(first), static_cast<DWORD>(count), entries);
  if (hr != DD_OK) return Fail(-2720, hr);
  return 1;
}

int DirectDrawManager::SetPaletteEntries(IDirectDrawPalette* palette, int first, int count,
                                         const PALETTEENTRY* entries) {
  if (!palette) return Fail(-2360, 1);
  if (!entries) return Fail(-2360, 4);
  // The entries array starts with the colour for index first, so it holds count entries and not a
  // whole palette.
  HRESULT hr =
      palette->SetEntries(0, static_cast<DWORD>(first), static_cast<DWORD>(count), entries);
  if (hr != DD_OK) return Fail(-2710, hr);
  return 1;
}

// Looks for an exact match, not the nearest colour, and the lowest index wins among duplicates. No
// match gives 0, which callers cannot tell from a match at entry 0.
int DirectDrawManager::FindPaletteIndex(int count, const PALETTEENTRY* entries, int red, int green,
                                        int blue) {
  if (!entries) return Fail(-2360, 2);
  for (int i = 0; i < count; ++i)
    if (entries[i].peRed == red && entries[i].peGreen == green && entries[i].peBlue == blue)
      return i;
  return 0;
}

// A missing or unreadable file is not an error: the default colours are used and a palette is
// still created. The caller owns the palette it gets.
int DirectDrawManager::LoadPalette(const char* name, IDirectDrawPalette** palette) {
  if (!name) return Fail(-2360, 1);
  if (!palette) return Fail(-2360, 2);
  PALETTEENTRY table[256];
  DefaultPalette(table);
  // Our program has no bitmap resources: the name is a file. Only the colours the file holds
  // replace defaults; a short or damaged file keeps them.
  std::ifstream in(name, std::ios::binary);
  if (in) {
    // 1024 bytes are 256 colours of 4 bytes, so the headers and colour table are read and the
    // pixels are left alone.
    const size_t wanted = BmpReader::kFileHeaderBytes + BmpReader::kInfoHeaderBytes + 1024;
    std::vector<uint8_t> bytes(wanted);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(wanted));
    // Cuts the buffer to what was really read; otherwise the zeros behind a short file would pass
    // for black entries.
    bytes.resize(static_cast<size_t>(in.gcount()));
    std::vector<uint32_t> colors;
    if (BmpReader::ReadColorTable(bytes.data(), bytes.size(), colors)) {
      // The table has 256 places, so this loop counts on ReadColorTable returning no more colours
      // than that.
      for (size_t i = 0; i < colors.size(); ++i) {
        // Colours arrive as 0x00RRGGBB: 0x00FF8000 gives red 255, green 128 and blue 0.
        table[i].peRed = static_cast<uint8_t>(colors[i] >> 16);
        table[i].peGreen = static_cast<uint8_t>(colors[i] >> 8);
        table[i].peBlue = static_cast<uint8_t>(colors[i]);
        table[i].peFlags = 0;
      }
    }
  }
  return CreatePalette(DDPCAPS_8BIT, table, palette);
}

// ---- Bitmaps ----

int DirectDrawManager::StretchCopyRaw(IDirectDrawSurface4* source, IDirectDrawSurface4* target) {
  HDC from = nullptr, to = nullptr;
  if (!GetSurfaceDCRaw(source, &from)) return 0;
  if (!GetSurfaceDCRaw(target, &to)) {
    // The source context is already held at this point and would otherwise stay open.
    ReleaseSurfaceDCRaw(source, from);
    return 0;
  }
  // Both methods that write pixels through StretchRect set this mark before drawing; the text
  // methods do not. A new method that writes pixels the same way should set it too.
  to->drawnOutsideText = true;
  StretchRect(DcView(*to), RECT{0, 0, to->width, to->height}, DcView(*from),
              RECT{0, 0, from->width, from->height});
  // The first release is stored before the second is called. Joined in one expression with the
  // source first, a failure there would skip releasing the target.
  const int released = ReleaseSurfaceDCRaw(source, from);
  return ReleaseSurfaceDCRaw(target, to) && released;
}

// x, y, width and height choose a part of the bitmap, not a place on the surface: that part is
// stretched over the whole surface. A zero width or height means the bitmap's full size.
int DirectDrawManager::DrawBitmapRaw(IDirectDrawSurface4* surface, HBITMAP bitmap, int x, int y,
                                     int width, int height) {
  if (!bitmap) return Fail(-2360, 2);
  if (!surface) return Fail(-2360, 1);
  // Gives a lost surface its memory back before the context is asked for; a surface that stays
  // unusable shows up in the GetDC result below.
  surface->Restore();
  if (!width) width = bitmap->width;
  if (!height) height = bitmap->height;
  HDC dc = nullptr;
  if (!GetSurfaceDCRaw(surface, &dc)) return 0;
  dc->drawnOutsideText = true;
  StretchRect(DcView(*dc), RECT{0, 0, dc->width, dc->height}, BitmapView(*bitmap),
              RECT{x, y, x + width, y + height});
  return ReleaseSurfaceDCRaw(surface, dc);
}

CDDSURFACE* DirectDrawManager::LoadBitmap(CDDSURFACE* record, const char* name, DDReloadFn reload,
                                          HBITMAP bitmap, DWORD memoryKind) {
  if (!name) return FailNull(-2360, 2);
  if (!bitmap) return FailNull(-2360, 4);
  // The name is stored for a record made here, while a record passed in keeps the name it had, and
  // memoryKind has no effect on it. The name is what RestoreSurface and RebuildSurface later load
  // from.
  if (!record) {
    record = CreateSurface(bitmap->width, bitmap->height, memoryKind);
    if (!record) return nullptr;
    record->bitmapName = name;
  }
  if (!DrawBitmapRaw(record->surface, bitmap, 0, 0, 0, 0)) {
    // This destroys the record whether it was made here or passed in, so after a failed draw the
    // caller's pointer is no longer usable.
    DestroySurface(record);
    return nullptr;
  }
  // The callback is replaced on each load. A null one makes restoring read the bitmap from the
  // stored name instead.
  record->reload = reload;
  return record;
}

CDDSURFACE* DirectDrawManager::LoadBitmapFile(CDDSURFACE* record, const char* fileName,
                                              DWORD memoryKind) {
  CBmpImage bitmap;
  if (!fileName || !BmpReader::ReadFile(fileName, bitmap)) return nullptr;
  // Passing a pointer to the local bitmap works because its pixels are copied onto the surface
  // before LoadBitmap returns. No callback is given, so a lost surface is reloaded from this file.
  return LoadBitmap(record, fileName, nullptr, &bitmap, memoryKind);
}

IDirectDrawSurface4* DirectDrawManager::LoadBitmapRaw(IDirectDrawSurface4* surface, HBITMAP bitmap,
                                                      DWORD memoryKind) {
  if (!bitmap) return FailNull(-2360, 2);
  const bool made = surface == nullptr;
  if (made) surface = CreateSurfaceRaw(bitmap->width, bitmap->height, memoryKind);
  if (!surface) return nullptr;
  if (!DrawBitmapRaw(surface, bitmap, 0, 0, 0, 0)) {
    // A surface that came from the caller stays the caller's even on failure; just one made here
    // is released.
    if (made) surface->Release();
    return nullptr;
  }
  return surface;
}

IDirectDrawSurface4* DirectDrawManager::LoadBitmapFileRaw(IDirectDrawSurface4* surface,
                                                          const char* fileName, DWORD memoryKind) {
  CBmpImage bitmap;
  if (!fileName || !BmpReader::ReadFile(fileName, bitmap)) return nullptr;
  return LoadBitmapRaw(surface, &bitmap, memoryKind);
}

// ---- Text ----

int DirectDrawManager::SetFont(const DDFONT* font) {
  if (!font || font->size != kDDFontSize) return Fail(-2360, 1);
  // The face is compared and kept by content, as the caller's pointer may change while the name
  // stays the same. A null face counts as an empty one.
  const std::string face = font->face ? font->face : "";
  const DDFONT& s = m_fontDesc;
  // Asking again for the current font returns at once, so the text methods can call SetFont for
  // each string without building a new font.
  if (m_fontDesc.size == kDDFontSize && s.height == font->height && s.width == font->width &&
      s.escapement == font->escapement && s.orientation == font->orientation &&
      s.weight == font->weight && s.italic == font->italic && s.underline == font->underline &&
      s.strikeOut == font->strikeOut && s.charSet == font->charSet &&
      s.outPrecision == font->outPrecision && s.clipPrecision == font->clipPrecision &&
      s.quality == font->quality && s.pitchAndFamily == font->pitchAndFamily && m_fontFace == face)
    return 1;
  m_font.reset();
  host::TextFontSpec spec;
  spec.height = font->height;
  spec.weight = font->weight;
  spec.italic = font->italic != 0;
  spec.charset = static_cast<int>(font->charSet);
  if (!face.empty()) spec.face = face;
  m_font = host::CTextFont::Create(spec);
  if (!m_font) {
    // Spoils the remembered description, so the next call with the same font tries again instead
    // of finding a match and reporting success without a font.
    m_fontDesc.size = 0;
    return Fail(-2820, m_errorCode);
  }
  m_fontDesc = *font;
  m_fontFace = face;
  // The copied structure still points at the caller's face string, so it is turned to the
  // manager's own copy, which lasts.
  m_fontDesc.face = m_fontFace.c_str();
  return 1;
}

// Measures on the back buffer's device context, so a back buffer must exist. A null font keeps the
// one set last.
int DirectDrawManager::GetTextExtent(const char* text, int* width, int* height,
                                     const DDFONT* font) {
  if (!text) return Fail(-2360, 1);
  if (!width) return Fail(-2360, 2);
  if (!height) return Fail(-2360, 3);
  if (font) SetFont(font);
  if (!m_backBuffer) return Fail(-2360, 0);
  HDC dc = nullptr;
  if (!GetSurfaceDCRaw(m_backBuffer, &dc)) return 0;
  host::CTextFont* old = dc->text.SelectFont(m_font.get());
  const bool measured =
      dc->text.GetTextExtent(text, static_cast<int>(std::strlen(text)), *width, *height);
  // The old font goes back before the context is released, so the context is not left pointing at
  // m_font, which the next SetFont destroys.
  dc->text.SelectFont(old);
  // The context is released before the measurement is checked, so a failed measurement does not
  // leave it open.
  const int released = ReleaseSurfaceDCRaw(m_backBuffer, dc);
  if (!measured) return Fail(-2820, 0);
  return released;
}

int DirectDrawManager::DrawTextRaw(IDirectDrawSurface4* surface, const char* text, int, int,
                                   COLORREF background, COLORREF textColor) {
  if (!text) return Fail(-2360, 2);
  HDC dc = nullptr;
  if (!GetSurfaceDCRaw(surface, &dc)) return 0;
  // Opaque mode paints the background colour behind the letters. CreateTextSurface makes that same
  // colour the key, which is how the background disappears when the text is blitted.
  dc->text.SetBkMode(host::kOpaque);
  dc->text.SetTextColor(textColor);
  dc->text.SetBkColor(background);
  host::CTextFont* old = dc->text.SelectFont(m_font.get());
  dc->text.ExtTextOut(0, 0, 0, text, static_cast<int>(std::strlen(text)), nullptr);
  dc->text.SelectFont(old);
  return ReleaseSurfaceDCRaw(surface, dc);
}

// Sets the font, measures the text, makes a surface of just that size and draws on it. Measuring
// has to follow SetFont, because GetTextExtent is told to use the current font. The caller owns
// the returned surface.
IDirectDrawSurface4* DirectDrawManager::CreateTextSurface(const DDTEXTDESC* desc) {
  if (!desc || !desc->font || desc->font->size != kDDFontSize) return FailNull(-2360, 1);
  if (!desc->text) return FailNull(-2360, 2);
  SetFont(desc->font);
  int width = 0, height = 0;
  if (!GetTextExtent(desc->text, &width, &height, nullptr)) return nullptr;
  IDirectDrawSurface4* surface = CreateSurfaceRaw(width, height, desc->memoryKind);
  if (!surface) return nullptr;
  Clear(surface);
  if (desc->colorKey) {
    DDCOLORKEY key;
    // A COLORREF holds red in the lowest byte: 0x00FF8000 is red 0, green 128 and blue 255.
    // Matching it against the new surface gives the background's pixel value in that surface's own
    // format.
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue =
        ColorMatchRaw(surface, desc->background & 0xFF, (desc->background >> 8) & 0xFF,
                      (desc->background >> 16) & 0xFF, 0);
    SetColorKeyValue(surface, DDCKEY_SRCBLT, &key);
  }
  DrawTextRaw(surface, desc->text, width, height, desc->background, desc->textColor);
  return surface;
}

// Builds a surface for the text, blits it to the back buffer at the given scale and releases it
// again, so each call pays for a new surface. For text that stays the same, CreateTextSurface
// gives one that can be kept.
int DirectDrawManager::DrawText(const DDFONT* font, int x, int y, const char* text,
                                COLORREF background, COLORREF textColor, int colorKey, int scaleX,
                                int scaleY, DWORD memoryKind) {
  if (!font || font->size != kDDFontSize) return Fail(-2360, 1);
  if (!text) return Fail(-2360, 4);
  DDTEXTDESC desc{font, text, background, textColor, colorKey, memoryKind};
  IDirectDrawSurface4* surface = CreateTextSurface(&desc);
  if (!surface) return 0;
  const int drawn = BlitScaled(x, y, surface, scaleX, scaleY, 0);
  surface->Release();
  return drawn;
}

// ---- Textures ----

IDirect3DTexture2* DirectDrawManager::CreateTexture(IDirectDrawSurface4* source,
                                                    const DDSURFACEDESC2* desc,
                                                    IDirectDrawSurface4** target) {
  if (!source) return FailNull(-2360, 1);
  if (!desc) return FailNull(-2360, 2);
  if (!target) return FailNull(-2360, 3);
  DDSURFACEDESC2 systemDesc = *desc;
  // The video memory flags have to go before the system memory flag is added, as the two kinds
  // exclude each other.
  systemDesc.ddsCaps.dwCaps &=
      ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM);
  systemDesc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface4* system = CreateSurfaceDesc(&systemDesc);
  if (!system) return nullptr;
  IDirect3DTexture2* systemTexture = nullptr;
  if (system->GetTexture(&systemTexture) != DD_OK) {
    system->Release();
    return nullptr;
  }
  IDirectDrawSurface4* to = *target;
  if (!to) {
    // CreateSurfaceDesc takes a description it may write to, so the caller's const one is copied.
    DDSURFACEDESC2 copy = *desc;
    to = CreateSurfaceDesc(&copy);
  }
  if (!to) {
    systemTexture->Release();
    system->Release();
    return nullptr;
  }
  StretchCopyRaw(source, system);
  IDirect3DTexture2* texture = nullptr;
  HRESULT hr = to->GetTexture(&texture);
  if (hr == DD_OK) hr = texture->Load(systemTexture);
  // The staging texture and surface are needed just for the load, and are released here whether it
  // worked or not.
  systemTexture->Release();
  system->Release();
  if (hr != DD_OK) {
    if (texture) texture->Release();
    // *target is still unchanged here, so null means the surface was made in this method and has
    // to be released; otherwise it belongs to the caller.
    if (!*target) to->Release();
    return FailNull(-2800, hr);
  }
  *target = to;
  return texture;
}

// Reads a bitmap file into a 16-bit system memory texture, then loads the final texture from it.
// On success the caller gets references to both the texture and its surface. *surface is written
// on success alone, and whatever it held before is not released.
IDirect3DTexture2* DirectDrawManager::LoadTexture(const char* fileName,
                                                  IDirectDrawSurface4** surface,
                                                  const DD3DDEVICE* device) {
  if (!fileName) return FailNull(-2360, 1);
  if (!surface) return FailNull(-2360, 2);
  if (!device) return FailNull(-2360, 3);
  CBmpImage bitmap;
  if (!BmpReader::ReadFile(fileName, bitmap)) return nullptr;
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(bitmap.width);
  desc.dwHeight = static_cast<DWORD>(bitmap.height);
  desc.ddpfPixelFormat = IDirectDraw4::ScreenFormat(16);
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface4* system = CreateSurfaceDesc(&desc);
  if (!system) return nullptr;
  IDirect3DTexture2* systemTexture = nullptr;
  // GetTexture comes last, so on failure there is no staging texture to release, just its surface.
  if (!DrawBitmapRaw(system, &bitmap, 0, 0, 0, 0) || system->GetTexture(&systemTexture) != DD_OK) {
    system->Release();
    return nullptr;
  }
  // The same description is used again, so size and pixel format match the staging surface and
  // just the memory kind changes: video memory when the device reports hardware flags, system
  // memory otherwise.
  desc.ddsCaps.dwCaps = device->hardware.dwFlags
                            ? DDSCAPS_LOCALVIDMEM | DDSCAPS_VIDEOMEMORY | DDSCAPS_TEXTURE
                            : DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface4* target = CreateSurfaceDesc(&desc);
  if (!target) {
    systemTexture->Release();
    system->Release();
    return nullptr;
  }
  IDirect3DTexture2* texture = nullptr;
  HRESULT hr = target->GetTexture(&texture);
  if (hr == DD_OK) hr = texture->Load(systemTexture);
  systemTexture->Release();
  system->Release();
  if (hr != DD_OK) {
    if (texture) texture->Release();
    target->Release();
    return FailNull(-2800, hr);
  }
  *surface = target;
  return texture;
}

// ---- Restoring ----

void DirectDrawManager::DefaultRestoreCallback(DirectDrawManager* manager,
                                               IDirectDrawSurface4* surface, DWORD reasons) {
  // This callback writes traces and changes nothing on the surface. The reasons are bits that can
  // come together, so each is tested by itself.
  manager->Trace("\tCannot restore surface %p and no user function defined...",
                 static_cast<void*>(surface));
  if (reasons & kDDReloadBitmap) manager->Trace("\tSurface only need to be reloaded in surface");
  if (reasons & kDDRecreateSurface)
    manager->Trace("\tSurface need to be deleted, recreated and bitmap reloaded");
  if (reasons & kDDRedefineKey) manager->Trace("\tSurface need color key to be redefined");
  if (reasons & kDDRedefineKeyIfAny)
    manager->Trace("\tSurface need color key to be redefined if any was defined before");
}

// Lists the existing surfaces first and restores them afterwards, so surfaces released and created
// along the way do not disturb the enumeration. A surface that cannot be restored does not stop
// the others or change the result.
int DirectDrawManager::RestoreSurfaces() {
  if (!RequireOpen()) return 0;
  if (!m_directDraw4) return Fail(-2360, 0);
  m_enumerated.clear();
  HRESULT hr = m_directDraw4->EnumSurfaces(
      DDENUMSURFACES_ALL | DDENUMSURFACES_DOESEXIST, nullptr, &m_enumerated,
      [](IDirectDrawSurface4* surface, DDSURFACEDESC2*, void* context) -> HRESULT {
        static_cast<std::vector<IDirectDrawSurface4*>*>(context)->push_back(surface);
        // The enumeration passes each surface with a reference, which is given back at once. The
        // list holds plain pointers and keeps no surface alive.
        surface->Release();
        return DDENUMRET_OK;
      });
  if (hr != DD_OK) return Fail(-2640, hr);
  Trace("\nThere are %d surfaces used", static_cast<int>(m_enumerated.size()));
  // The walk uses a local list, so a reload callback that came back into this method and refilled
  // m_enumerated would not change the list under the loop.
  const std::vector<IDirectDrawSurface4*> surfaces = std::move(m_enumerated);
  m_enumerated.clear();
  for (size_t i = 0; i < surfaces.size(); ++i) {
    Trace("Processing surface %d", static_cast<int>(i));
    RestoreSurface(surfaces[i]);
  }
  // Cleared after the loop, because RestoreSurface reads it for each surface that is not lost.
  m_bitDepthChanged = 0;
  return 1;
}

// Replaces the record's surface with a new one while the record itself stays, so pointers to the
// record remain good and pointers to the old surface do not.
int DirectDrawManager::RebuildSurface(CDDSURFACE* record, bool useRecordKind) {
  IDirectDrawSurface4* old = record->surface;
  int width = 0, height = 0;
  // The size has to be read before the release below; it is needed for a record without a bitmap.
  GetSurfaceSizeRaw(old, &width, &height, nullptr);
  old->Release();
  // Cleared so that the record does not hold a released surface while the callback runs. From here
  // on, old serves just as an address to print.
  record->surface = nullptr;
  const char* name = record->bitmapName.c_str();
  IDirectDrawSurface4* made = nullptr;
  if (record->reload) {
    Trace("\tCDDSURFACE so Recreate surface at %p and ask user to reload bitmap %s ",
          static_cast<void*>(old), name);
    // The callback gets 2 here, where it has to return a new surface, and 1 in RestoreSurface,
    // where the existing surface needs its picture again. The record takes over the surface it
    // returns.
    made = record->reload(this, record, name, 2, record->memoryKind);
  } else {
    Trace("\tCDDSURFACE so Recreate surface at %p and reload bitmap %s ", static_cast<void*>(old),
          name);
    // Kind 0 lets CreateSurfaceRaw look for the best memory again. RestoreSurface asks for that
    // after a change of depth, and for the recorded kind when a lost surface is rebuilt.
    const DWORD kind = useRecordKind ? record->memoryKind : 0;
    // A record that never had a bitmap gets a new empty surface of its size.
    made = record->bitmapName.empty() ? CreateSurfaceRaw(width, height, kind)
                                      : LoadBitmapFileRaw(nullptr, name, kind);
  }
  // This may store null; the record then stays in the list without a surface until it is
  // destroyed.
  record->surface = made;
  // The key is matched afresh for the new format: red 255, green 0, blue 255 is 0xF81F in 5-6-5
  // but 0xFF00FF in 8-8-8.
  if (made && record->colorKeySet)
    SetColorKeyRaw(made, DDCKEY_SRCBLT, record->keyRed, record->keyGreen, record->keyBlue,
                   record->keyFourth);
  return made != nullptr;
}

// Handles two cases: a lost surface, which needs its memory and then its picture back, and a
// system memory surface that was not lost but still has the old colour depth. With a record the
// manager does the work itself; without one it calls m_restoreCallback. The surface pointer may be
// dead once RebuildSurface has run.
int DirectDrawManager::RestoreSurface(IDirectDrawSurface4* surface) {
  if (!surface) return Fail(-2360, 1);
  DDSURFACEDESC2 desc;
  surface->GetSurfaceDesc(&desc);
  const DWORD caps = desc.ddsCaps.dwCaps;
  // Both bits are needed; a surface that is complex without being part of a flipping chain does
  // not count.
  const bool flipChain =
      (caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) == (DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  CDDSURFACE* record = FindSurfaceRecord(surface);
  if (surface->IsLost() == DDERR_SURFACELOST) {
    Trace("\tRestoring Surface : %p", static_cast<void*>(surface));
    HRESULT hr = surface->Restore();
    // A surface of the flipping chain just gets the Restore call: it is not rebuilt or reloaded,
    // and the result of Restore is not looked at.
    if (flipChain) {
      Trace("\tThis surface is part of complex flipping chain...");
      return 1;
    }
    // Wrong mode means the surface was made for another display mode and cannot be restored as it
    // is, so it has to be made anew.
    if (hr == DDERR_WRONGMODE && record) {
      RebuildSurface(record, true);
    } else if (hr == DDERR_WRONGMODE) {
      Trace("\tIt's not a CDDSURFACE can't recreate and reload bitmap");
      m_restoreCallback(this, surface, kDDRecreateSurface | kDDRedefineKeyIfAny | 16);
    } else if (hr != DD_OK) {
      return 1;
    } else if (record) {
      // Restore brought back the memory but not its contents, so the picture has to be drawn again
      // on the same surface.
      if (record->reload) {
        Trace("\tCDDSURFACE so ask user Reloading bitmap %s", record->bitmapName.c_str());
        record->reload(this, record, record->bitmapName.c_str(), 1, record->memoryKind);
      } else {
        Trace("\tCDDSURFACE so Reloading bitmap %s", record->bitmapName.c_str());
        LoadBitmapFile(record, record->bitmapName.c_str(), record->memoryKind);
      }
    } else {
      Trace("\tIt's not a CDDSURFACE can't reload bitmap");
      m_restoreCallback(this, surface, kDDReloadBitmap);
    }
    return 1;
  }
  Trace("\tSurface : %p is not lost", static_cast<void*>(surface));
  // System memory surfaces are not lost on a mode change, so after a change of depth they keep
  // pixels in the old format and have to be rebuilt even though nothing reports them lost.
  if ((caps & DDSCAPS_SYSTEMMEMORY) && m_bitDepthChanged) {
    Trace("\tbut it's a system memory surface and bpp has changed");
    // The back buffer and primary surface are compared by pointer as well, since they may lack the
    // flip flags; rebuilding them here would leave the manager's own pointers behind.
    if (flipChain || surface == m_backBuffer || surface == m_primary) {
      Trace("\tThis surface is part of complex flipping chain...");
    } else if (record) {
      RebuildSurface(record, false);
    } else {
      Trace("\tIt's not a CDDSURFACE can't recreate and reload bitmap");
      DDCOLORKEY key;
      // The surface still exists here, so it can be asked for a key, and the callback is told to
      // redefine one just when there was one.
      m_restoreCallback(this, surface,
                        surface->GetColorKey(DDCKEY_SRCBLT, &key) == DD_OK
                            ? kDDRecreateSurface | kDDRedefineKey
                            : kDDRecreateSurface);
    }
  }
  return 1;
}

}  // namespace Vorngen
