// TGA picture item: reading the picture (colour-mapped files into a1r5g5b5, others into r5g6b5),
// the checkerboard of a missing file and the stretched draw.
#include "world/TgaItem.h"

#include <exception>
#include <istream>
#include <new>

#include "core/Engine.h"
#include "display/DDraw.h"
#include "display/DirectDrawWindow.h"
#include "image/Draw.h"
#include "image/ImageCopy.h"
#include "image/MipImage.h"
#include "image/TgaReader.h"
#include "platform/DebugLog.h"
#include "render3d/Camera.h"

namespace Vorngen {

namespace {
constexpr unsigned kPictureFlags = kSurfaceManaged | kSurfaceTexture;  // 17

// The cast truncates, so adding 0.5 rounds positive values to the nearest whole: 2.4 gives 2 and
// 2.5 gives 3.
int Rounded(float v) { return static_cast<int>(v + 0.5f); }
}  // namespace

CTgaItem::~CTgaItem() { m_picture.Destroy(); }

bool CTgaItem::Create(const char* name, const char* file, CDirectDrawWindow* /*window*/, float x,
                      float y, const CColor* color) {
  if (color) m_color = *color;
  // The picture comes first because the item's size is derived from it.
  LoadPicture(file);
  IEngine* core = PeekEngine();
  const float gw = core ? core->GetGameWidth() : 640, gh = core ? core->GetGameHeight() : 480;
  // The size is kept as a share of the game screen. Without an engine the checkerboard stands in
  // on a 640 by 480 screen, giving 32 / 640 = 0.05 by 32 / 480 = 0.067.
  if (!Setup(name, x, y, m_picture.width / gw, m_picture.height / gh)) return false;
  m_loaded = true;
  return true;
}

void CTgaItem::LoadPicture(const char* file) {
  if (!ReadPicture(file)) MakeCheckerboard(file);
}

bool CTgaItem::ReadPicture(const char* file) {
  IEngine* core = PeekEngine();
  if (!core || !file || !*file) return false;
  CFileManager& files = core->GetFileManager();
  std::istream* in = files.OpenStream(file, std::ios::in | std::ios::binary);
  if (!in) return false;
  DebugStream << "Loading : " << file << "\n";
  // Needed when LoadPicture is called again on an item that already holds a picture. The earlier
  // returns leave the old one for MakeCheckerboard to destroy.
  m_picture.Destroy();
  bool read = false;
  // Exceptions end here, so the stream is closed on every outcome and a failure becomes the false
  // that brings up the checkerboard.
  try {
    CMipImage image, palette;
    if (TgaReader::LoadImage(*in, image, palette)) {
      const bool mapped = image.format.Has(kPixelPaletted);
      m_picture.Initialize(image.width, image.height,
                           CPixelFormat(mapped ? kFormatA1R5G5B5 : kFormatR5G6B5),
                           mapped ? kPictureFlags : 0);
      m_picture.Lock(0);
      image.Lock(0);
      if (mapped) {
        palette.Lock(0);
        CopyPalettedImage(m_picture, image, palette);
        palette.Unlock();
      } else {
        CopyImage(m_picture, image);
      }
      image.Unlock();
      m_picture.Unlock();
      read = true;
    }
  } catch (const std::exception&) {
    read = false;
  }
  files.CloseStream(in);
  // A file that could not be opened has returned already, so this message means that the stream
  // opened but its picture could not be made.
  if (!read) LogMessage("Erreur( CTgaItem \\ Create ) : Erreur lecture image %s !\n", file);
  return read;
}

void CTgaItem::MakeCheckerboard(const char* file) {
  DebugStream << "Missing : " << (file ? file : "") << "\n";
  try {
    m_picture.Destroy();
    m_picture.Initialize(32, 32, CPixelFormat(kFormatR8G8B8), kPictureFlags);
    m_picture.Lock(0);
    FillCheckerboard(m_picture, 2);
    m_picture.Unlock();
  } catch (const std::exception&) {
    // A failure here is not reported to Create, which goes on to Setup with the picture destroyed.
    m_picture.Destroy();
  }
}

void CTgaItem::Release() {
  m_picture.Destroy();
  CItem::Release();
}

void CTgaItem::Draw() {
  // A render target of another kind gives null, and nothing is drawn.
  auto* target = dynamic_cast<CDirectDrawSurface*>(m_renderTarget);
  IEngine* core = PeekEngine();
  if (!m_visible || !m_loaded || !target || !core || !m_picture.width) return;
  const CIntRect& view = core->GetInterfaceCamera().Viewport();
  const int viewWidth = view.right - view.left + 1, viewHeight = view.bottom - view.top + 1;
  if (viewWidth < 1 || viewHeight < 1) return;
  const float gw = core->GetGameWidth(), gh = core->GetGameHeight();
  const float pw = static_cast<float>(m_picture.width), ph = static_cast<float>(m_picture.height);
  // The position scales with the game size, the picture's size with game over view, and the last
  // pixel is included. With game width 640, view width 800 and m_x 0.5, a 64-pixel picture spans
  // 320 to Rounded(320 + 51.2) - 1 = 370.
  const CIntRect to(Rounded(gw * m_x), Rounded(gh * m_y),
                    Rounded(gw * m_x + pw * gw / viewWidth) - 1,
                    Rounded(gh * m_y + ph * gh / viewHeight) - 1);
  // Skips only a picture wholly off the target; one that is partly outside still goes to Blit.
  if (to.top > static_cast<int>(target->height) - 1 || to.bottom < 0 || to.right < 0 ||
      to.left > static_cast<int>(target->width) - 1)
    return;
  try {
    Blit(*target, to, m_picture,
         CIntRect(0, 0, static_cast<int>(m_picture.width) - 1,
                  static_cast<int>(m_picture.height) - 1),
         DDBLT_WAIT);
  } catch (const std::exception&) {
    LogMessage("Erreur( CTgaItem \\ Draw ) : Erreur copie image !\n");
  }
}

namespace {
// The nothrow form returns null when memory runs out, which NewTgaItem passes on to its caller.
CTgaPicture* MakeTgaItem() { return new (std::nothrow) CTgaItem(); }
}  // namespace

void InstallTgaItemFactory() { SetTgaItemFactory(&MakeTgaItem); }

}  // namespace Vorngen
