// JPEG picture item: reading the picture into a surface of the screen format, the blit or
// stretched draw, "Focus" and "Clic", and the reload after a display reset.
#include "ui/JpegItem.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "core/files/StringManager.h"
#include "display/DDraw.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "image/Draw.h"
#include "image/MipImage.h"
#include "image/RowConverters.h"
#include "panorama/JpegDecoder.h"
#include "platform/DebugLog.h"
#include "render3d/Camera.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

using items::GameHeight;
using items::GameWidth;

// The qualified call runs this class's Release, which destroys the picture and then goes on to
// CItem::Release.
CJpegItem::~CJpegItem() { CJpegItem::Release(); }

// Puts a 32 by 32 checkerboard in m_picture in place of the missing picture. With no engine it
// takes the back buffer's format, and a standard exception here leaves the picture destroyed
// instead of reaching the caller.
void CJpegItem::LoadFailed() {
  try {
    m_picture.Destroy();
    IEngine* core = PeekEngine();
    m_picture.Initialize(32, 32, core ? core->GetScreenFormat() : BackBufferSurface.format, 0);
    m_picture.Lock(0);
    FillCheckerboard(m_picture, 2);
    m_picture.Unlock();
  } catch (const std::exception&) {
    m_picture.Destroy();
  }
}

bool CJpegItem::LoadPicture(const char* file) {
  IEngine* core = PeekEngine();
  FileHandle handle = 0;
  // The tests run left to right, so Open gets only a non-empty name. Past this point the file is
  // open and has to reach Close below.
  if (!core || !file || !*file || !core->GetFileManager().Open(handle, file, "rb")) {
    LoadFailed();
    return false;
  }
  CFileManager& files = core->GetFileManager();
  bool read = false;
  try {
    // Standard exceptions from decoding or making the surface are caught below, so they still lead
    // to Close. The decoder works on the handle and is destroyed before the handle is closed.
    m_picture.Destroy();
    CJpegDecoder decoder(files, handle);
    CMipImage work;
    if (decoder.ReadHeader() && decoder.GetWidth() > 0 && decoder.GetHeight() > 0) {
      m_pictureWidth = decoder.GetWidth();
      m_pictureHeight = decoder.GetHeight();
      // The decoder fills a 24-bit work image; the surface in the screen's format is made only
      // once that has worked.
      if (work.Create(m_pictureWidth, m_pictureHeight, CPixelFormat(kFormatR8G8B8))) {
        work.LockWithFlags(CImage::kLockWrite, 0);
        read = decoder.ReadImage(work);
        if (read) {
          m_picture.Initialize(m_pictureWidth, m_pictureHeight, core->GetScreenFormat(),
                               core->IsHardware() ? kSurfaceVideoMemory : kSurfaceSystemMemory);
          m_picture.Lock(0);
          Convert24ToImage(work, m_picture);
          m_picture.Unlock();
        }
        // Done after a failed decode too, as the lock was taken before it.
        work.flags &= CImage::kUnlockMask;
        work.Unlock();
      }
    }
  } catch (const std::exception&) {
    read = false;
  }
  files.Close(handle);
  if (!read) LoadFailed();
  return read;
}

// Width and height are ignored: the size comes from the picture's own pixels.
bool CJpegItem::Create(const char* name, const char* file, CDirectDrawWindow* window, float x,
                       float y, float /*width*/, float /*height*/) {
  return Create(name, file, window, x, y);
}

bool CJpegItem::CreateFromId(const char* name, int pictureId, CDirectDrawWindow* window) {
  IEngine* core = PeekEngine();
  std::string file, sound;
  if (!core || !core->GetStringManager().GetStrings(pictureId, file, sound) || file.empty()) {
    LogMessage("Erreur( CJpegItem \\ CreateFromId ) : image %d inconnue !\n", pictureId);
    return false;
  }
  return Create(name, file.c_str(), window, 0.0f, 0.0f);
}

bool CJpegItem::Create(const char* name, const char* file, CDirectDrawWindow* /*window*/, float x,
                       float y) {
  m_fileName = file ? file : "";
  // Stays false until every step has worked, which keeps Draw from showing a half-made item.
  m_created = false;
  if (!LoadPicture(m_fileName.c_str())) {
    LogMessage("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !\n");
    return false;
  }
  const int gw = GameWidth(), gh = GameHeight();
  m_fullScreen = x == 0.0f && y == 0.0f && m_pictureWidth == gw && m_pictureHeight == gh;
  // The size is a fraction of the game's: a picture 200 pixels wide in an 800-pixel game gets
  // 0.25.
  if (!Setup(name, x, y, static_cast<float>(m_pictureWidth) / gw,
             static_cast<float>(m_pictureHeight) / gh)) {
    LogMessage("Erreur( CJpegItem \\ Create ) : Erreur appel createur class de base !\n");
    return false;
  }
  m_created = true;
  return true;
}

void CJpegItem::Release() {
  m_picture.Destroy();
  CItem::Release();
}

void CJpegItem::Draw() {
  auto* target = dynamic_cast<CDirectDrawSurface*>(m_renderTarget);
  if (!m_visible || !m_created || !target) return;
  try {
    if (m_fullScreen) {
      Blit(*target, m_picture, DDBLT_WAIT);
      return;
    }
    IEngine* core = PeekEngine();
    if (!core) return;
    const CIntRect& view = core->GetInterfaceCamera().Viewport();
    const unsigned viewWidth = static_cast<unsigned>(view.right - view.left + 1);
    const unsigned viewHeight = static_cast<unsigned>(view.bottom - view.top + 1);
    if (!viewWidth || !viewHeight) return;
    const unsigned gw = GameWidth(), gh = GameHeight();
    // A viewport narrower than the game enlarges the picture: 200 pixels * 800 / 400 gives 400. At
    // m_x 0.25 that covers columns 200 to 599, both included.
    const unsigned scaledWidth = m_pictureWidth * gw / viewWidth;
    const unsigned scaledHeight = m_pictureHeight * gh / viewHeight;
    CIntRect to(static_cast<int>(gw * m_x), static_cast<int>(gh * m_y),
                static_cast<int>(scaledWidth + gw * m_x - 1),
                static_cast<int>(scaledHeight + gh * m_y - 1));
    const int lastColumn = static_cast<int>(target->width) - 1;
    const int lastRow = static_cast<int>(target->height) - 1;
    // Tested before the clamping, which would turn an item wholly outside the target into a
    // reversed rectangle.
    if (to.top > lastRow || to.bottom < 0 || to.right < 0 || to.left > lastColumn) return;
    if (to.right > lastColumn) to.right = lastColumn;
    if (to.bottom > lastRow) to.bottom = lastRow;
    if (to.left < 0) to.left = 0;
    if (to.top < 0) to.top = 0;
    CIntRect from(0, 0, m_pictureWidth - 1, m_pictureHeight - 1);
    if (m_clipBottom >= 0 && to.bottom > m_clipBottom) {
      if (to.top > m_clipBottom) return;
      // The picture's rows in the same ratio as the screen rows kept.
      const int kept = m_clipBottom - to.top + 1, shown = to.bottom - to.top + 1;
      // With 600 picture rows shown on screen rows 0 to 299 and the clip at 99, this gives 600 *
      // 100 / 300 - 1 = 199. The 64-bit product cannot overflow, and the maximum keeps row 0 when
      // the share is under one row.
      from.bottom = std::max(0, static_cast<int>(int64_t{m_pictureHeight} * kept / shown) - 1);
      to.bottom = m_clipBottom;
    }
    Blit(*target, to, m_picture, from, DDBLT_WAIT);
  } catch (const std::exception&) {
    LogMessage("Erreur( CJpegItem \\ Draw ) : Erreur copie image !\n");
  }
}

void CJpegItem::Update(int32_t ms) {
  CItem::Update(ms);
  IEngine* core = PeekEngine();
  if (!core || !m_userData || m_scriptHandle == kNoScript || !m_enabled ||
      !core->GetInputState().IsActive())
    return;
  const float gw = GameWidth(), gh = GameHeight();
  // Worked out again from the picture's pixels before the hit test, so the rectangle follows the
  // current game size.
  m_width = m_pictureWidth / gw;
  m_height = m_pictureHeight / gh;
  UpdateRect();
  if (!CItem::HitTest(InputState.mouseX / gw, InputState.mouseY / gh)) return;
  // The flag holds back further "Focus" events while it stays set.
  if (!m_focusSent) {
    m_focusSent = true;
    SendScriptEvent("Focus", m_userData, 1);
  }
  if (core->ButtonDown(0)) SendScriptEvent("Clic", m_userData, 0);
}

void CJpegItem::ReleaseSurfaces() {
  // Saved before Release, because Refresh hands this position back to Create.
  m_savedX = GetX();
  m_savedY = GetY();
  Release();
}

void CJpegItem::Refresh() {
  // Copies, because Create assigns m_fileName and sets the item up again while it still uses its
  // arguments.
  const std::string name = m_name, file = m_fileName;
  Create(name.c_str(), file.c_str(), nullptr, m_savedX, m_savedY);
}

namespace {
CPictureItem* MakeJpegItem() { return new (std::nothrow) CJpegItem(); }
}  // namespace

void InstallJpegItemFactory() { SetJpegItemFactory(&MakeJpegItem); }

}  // namespace Vorngen
