// The in-house DirectDraw library: versions and devices, opening and its undoing, modes,
// presentation with busy surfaces, the window hook, surface records and their operations,
// restoring after a depth change, palettes, fonts, trace and error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "authoring/BmpWriter.h"
#include "ddmgr/DirectDrawManager.h"
#include "host/DebugOutput.h"
#include "host/MemoryDisplay.h"
#include "host/MessageBox.h"
#include "image/BmpReader.h"
#include "support/TempDir.h"

namespace {

using namespace Vorngen;

// Keeps titles and texts in step, so index n in both belongs to the nth box shown. Returning IDOK
// at once lets a warning be checked without anyone there to close it.
class RecordingBox : public host::IMessageBoxBackend {
 public:
  int Show(const std::string& title, const std::string& text, int, int) override {
    titles.push_back(title);
    texts.push_back(text);
    return host::IDOK;
  }
  std::vector<std::string> titles, texts;
};

// Faults given to every DirectDraw object made while a test runs.
DirectDrawFaults g_faults;
// The faults are copied when the object is made, so g_faults must be set before Open. Changing it
// later has no effect on a live object, whose own copy is reached through
// GetDirectDraw4()->FaultsForTest().
void InjectFaults(IDirectDraw4& directDraw) { directDraw.FaultsForTest() = g_faults; }

// Appends rather than replaces, so output from several calls ends up in one string. The user
// pointer must be a std::string that outlives the sink.
void CollectText(const char* text, void* user) { *static_cast<std::string*>(user) += text; }

// Gives each test an initialised but still closed manager on a display held in memory. Tests set
// their faults, hooks or desktop first and then call Open, because Open creates the DirectDraw
// object and hooks the window.
class DDManager : public ::testing::Test {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<host::CMemoryDisplay>();
    // The raw pointer is taken before ownership moves to the host. It stays valid until TearDown
    // puts the previous display back.
    display = memory.get();
    m_previous = host::SetDisplay(std::move(memory));
    m_box = host::SetMessageBoxBackend(&box);
    // The faults are global and outlive a test, so they are cleared here; otherwise a refusal set
    // by one test would carry over into the next.
    g_faults = DirectDrawFaults();
    SetDirectDrawCreatedHookForTest(&InjectFaults);
    display->Open("Movie", 320, 200, false);
    manager = std::make_unique<DirectDrawManager>();
    ASSERT_EQ(manager->Init(kDDManagerVersion, false), 1);
  }

  void TearDown() override {
    // The manager must go first: it was opened on this display's window, and the display is
    // destroyed by the last line, when the previous one takes its place.
    manager.reset();
    host::SetDebugSink(nullptr, nullptr);
    SetDirectDrawCreatedHookForTest(nullptr);
    host::SetMessageBoxBackend(m_box);
    host::SetDisplay(std::move(m_previous));
  }

  int Open(int kind) { return manager->Open(display, manager->GetDevice(0), kind, 0); }

  // Needs both switches, the manager's trace flag and a sink to receive the text. Tests call it
  // after their setup, so that the trace holds only what follows.
  void StartTrace() {
    manager->SetTrace(true);
    host::SetDebugSink(&CollectText, &trace);
  }

  // A pixel of a surface, read through a lock.
  uint32_t Pixel(IDirectDrawSurface4* surface, int x, int y) {
    DDSURFACEDESC2 desc;
    // EXPECT is used because the ASSERT macros return without a value and so don't compile in a
    // function that returns a pixel.
    EXPECT_EQ(manager->LockRaw(surface, nullptr, &desc, 0), 1);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    uint32_t v = 0;
    // Rows are lPitch bytes apart, which may be more than width times pixel size. At 16 bits,
    // pixel (10, 20) starts at 20 * lPitch + 20 and two bytes are copied; the upper half of v
    // stays zero.
    std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                static_cast<size_t>(bytes));
    manager->UnlockRaw(surface, nullptr);
    return v;
  }

  // The value is a raw pixel in the surface's own format, so red is 0xF800 at 16 bits but 0xFF0000
  // at 32. The fill goes straight to the surface and leaves the manager's recorded error alone.
  void Fill(IDirectDrawSurface4* surface, uint32_t value) {
    DDBLTFX fx;
    fx.dwFillColor = value;
    ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  }

  host::CMemoryDisplay* display = nullptr;
  RecordingBox box;
  std::string trace;
  std::unique_ptr<DirectDrawManager> manager;

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
  host::IMessageBoxBackend* m_box = nullptr;
};

TEST_F(DDManager, AnotherHeaderVersionWarnsWithBothNumbersAndGoesOn) {
  DirectDrawManager other;
  EXPECT_EQ(other.Init(102027, false), 1);
  ASSERT_EQ(box.texts.size(), 1u) << "the fixture's Init with the library's number warned";
  EXPECT_EQ(box.titles[0], "WARNING...");
  EXPECT_EQ(box.texts[0],
            "VORNDD.H reports to be at version 102026\nand LIBRARY indicates version "
            "102027.\nCheck out for updated library\nat technical direction offices.");
  EXPECT_STREQ(other.GetBanner(), "Vorn DirectDraw Library Version 1.02.2 DX6");
  ASSERT_EQ(other.GetDeviceCount(), 1);
  EXPECT_EQ(other.GetCurrentDevice(), 0);
  EXPECT_EQ(other.GetDirectDraw4(), nullptr) << "no DirectDraw object between Init and Open";
  EXPECT_EQ(other.GetModeCount(nullptr), 8);
  // With eight modes the valid indexes are 0 to 7. Index 8 is answered with null, so a caller can
  // also walk the list until it ends.
  DDMODE* last = other.GetMode(nullptr, 7);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->width, 1280);
  EXPECT_EQ(last->bitsPerPixel, 32);
  EXPECT_EQ(other.GetMode(nullptr, 8), nullptr);
  DDDEVICE wrong;
  // The size field identifies a valid record. A device with any other size is refused and counts
  // as having no modes, whereas a null device is accepted.
  wrong.size = 47;
  EXPECT_EQ(other.GetModeCount(&wrong), 0);
}

TEST_F(DDManager, RequiringDirectX6ReadsAndParsesTheDirectDrawVersion) {
  DirectDrawManager other;
  EXPECT_EQ(other.Init(kDDManagerVersion, true), 1);
  // The four groups are major, minor, sub and build. Leading zeros are dropped when parsing, so 07
  // becomes 7 and 0700 becomes 700.
  EXPECT_EQ(other.GetVersionText(), "4.07.00.0700");
  ASSERT_NE(other.GetVersion(), nullptr);
  EXPECT_EQ(other.GetVersion()->major, 4);
  EXPECT_EQ(other.GetVersion()->minor, 7);
  EXPECT_EQ(other.GetVersion()->build, 700);

  std::unique_ptr<DDVERSION> v;
  // A lone number is too short to be a version and is refused with detail 1. Further down, a fifth
  // group is ignored: 1.2.3.4.5 still gives sub 3 and build 4.
  EXPECT_EQ(other.ParseVersion("5", &v), 0);
  EXPECT_EQ(other.GetErrorCode(), -2440);
  EXPECT_EQ(other.GetErrorDetail(), 1);
  EXPECT_EQ(other.ParseVersion("1.2.3.4.5", &v), 1);
  EXPECT_EQ(v->sub, 3);
  EXPECT_EQ(v->build, 4);
}

TEST_F(DDManager, OpenRefusesBadArgumentsAndASecondOpen) {
  DDDEVICE wrong;
  wrong.size = 40;
  // Each case spoils one argument, and the detail is that argument's position counted from 1:
  // window 1, device 2, kind 3. A null device and one of the wrong size give the same detail.
  struct Case {
    HWND window;
    DDDEVICE* device;
    int kind;
    int detail;
  } cases[] = {{nullptr, manager->GetDevice(0), 2, 1},
               {display, nullptr, 2, 2},
               {display, &wrong, 2, 2},
               {display, manager->GetDevice(0), 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(manager->Open(c.window, c.device, c.kind, 0), 0);
    EXPECT_EQ(manager->GetErrorCode(), -2360);
    EXPECT_EQ(manager->GetErrorDetail(), c.detail);
  }
  // Succeeds only because the refusals above left the manager closed. The second Open then fails
  // with a code of its own, not as a bad argument.
  ASSERT_EQ(Open(kDDWindowed), 1);
  EXPECT_EQ(Open(kDDWindowed), 0);
  EXPECT_EQ(manager->GetErrorCode(), -2010);
}

// Counts its calls in the int behind the user pointer. Tests compare its address to see whether
// the window has its earlier hook back.
bool PreviousHook(const host::WindowEvent&, void* user) {
  ++*static_cast<int*>(user);
  return true;
}

TEST_F(DDManager, AFailedOpenIsUndoneHookIncluded) {
  int seen = 0;
  // Installed before Open, so that undoing the failed Open has an earlier hook to put back rather
  // than an empty place.
  display->SetEventHook(&PreviousHook, &seen);
  g_faults.cooperativeRefused = true;
  EXPECT_EQ(Open(kDDWindowed), 0);
  EXPECT_EQ(manager->GetErrorCode(), -2040);
  EXPECT_EQ(manager->GetErrorDetail(), DDERR_INVALIDPARAMS);
  EXPECT_EQ(manager->IsOpen(), 0);
  EXPECT_EQ(manager->GetDirectDraw4(), nullptr);
  host::WindowEventFn hook = nullptr;
  void* user = nullptr;
  display->GetEventHook(hook, user);
  EXPECT_EQ(hook, &PreviousHook) << "the window is unhooked again";

  // Takes effect because the failed Open dropped its DirectDraw object; the next Open makes a new
  // one, which copies the faults afresh.
  g_faults.cooperativeRefused = false;
  EXPECT_EQ(Open(kDDWindowed), 1) << "not refused as a second Open";
}

TEST_F(DDManager, WindowedModesTakeTheDesktopDepthAndFitOnTheDesktop) {
  display->SetWorkArea({0, 0, 1024, 768});
  display->SetDesktopBitsPerPixel(16);
  ASSERT_EQ(Open(kDDWindowed), 1);
  EXPECT_EQ(manager->IsBlitMode(), 1);
  EXPECT_EQ(manager->GetBitsPerPixel(), 16);

  // The first case fits the 1024x768 work area and keeps its size, but its 32 bits give way to the
  // desktop's 16. The second is too large in both directions and ends at 800x600.
  struct Case {
    int width, height, bits;
    int wantWidth, wantHeight;
  } cases[] = {{800, 600, 32, 800, 600}, {1280, 1024, 16, 800, 600}};
  for (const Case& c : cases) {
    ASSERT_EQ(manager->SetDisplayMode(c.width, c.height, c.bits, 0), 1);
    EXPECT_EQ(manager->GetWidth(), c.wantWidth);
    EXPECT_EQ(manager->GetHeight(), c.wantHeight);
    EXPECT_EQ(manager->GetBitsPerPixel(), 16);
    host::ClientRect client = display->GetClientRect();
    EXPECT_EQ(client.right - client.left, c.wantWidth);
    EXPECT_EQ(client.bottom - client.top, c.wantHeight);
  }
  // The pointer is kept to prove that asking for the current mode still returns 1 but rebuilds
  // nothing; a rebuild would invalidate pointers that callers hold.
  IDirectDrawSurface4* back = manager->GetBackBuffer();
  EXPECT_EQ(manager->SetDisplayMode(800, 600, 16, 0), 1);
  EXPECT_EQ(manager->GetBackBuffer(), back) << "the same mode leaves the surfaces alone";
}

TEST_F(DDManager, FullScreenUsesAFlipChainOrBlitsWhenChainsAreRefused) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  EXPECT_EQ(manager->IsBlitMode(), 0);
  EXPECT_EQ(manager->IsFullScreen(), 1);
  EXPECT_TRUE(display->IsFullScreen());
  // The caps tell the two arrangements apart: a back buffer inside a flip chain carries
  // DDSCAPS_BACKBUFFER, while the one used for blitting is a plain offscreen surface.
  EXPECT_EQ(manager->HasCapsRaw(manager->GetBackBuffer(), DDSCAPS_BACKBUFFER), 1);
  manager->Close();

  g_faults.flipChainsRefused = true;
  manager = std::make_unique<DirectDrawManager>();
  manager->Init(kDDManagerVersion, false);
  ASSERT_EQ(Open(kDDFullScreen), 1);
  EXPECT_EQ(manager->IsBlitMode(), 1);
  EXPECT_EQ(manager->HasCapsRaw(manager->GetBackBuffer(), DDSCAPS_OFFSCREENPLAIN), 1);
  // A known green shows that Flip in blit mode carries the back buffer's content to the window,
  // not merely that one more frame was presented.
  Fill(manager->GetBackBuffer(), 0x07E0);
  const int presents = display->PresentCount();
  EXPECT_EQ(manager->Flip(), 1);
  EXPECT_EQ(display->PresentCount(), presents + 1);
  EXPECT_EQ(display->LastFrame().Pixel(5, 5), 0x07E0u);
}

TEST_F(DDManager, ToggleSwitchesBetweenWindowedAndFullScreenKeepingTheMode) {
  ASSERT_EQ(Open(kDDWindowed), 1);
  // A marker value. SetWindowed returns 0 both here and on failure, so only an untouched -1 shows
  // that nothing was recorded.
  manager->SetError(-1, 0);
  EXPECT_EQ(manager->SetWindowed(), 0);
  EXPECT_EQ(manager->GetErrorCode(), -1) << "already windowed: no error";
  EXPECT_EQ(manager->ToggleFullScreen(), 1);
  EXPECT_EQ(manager->IsFullScreen(), 1);
  EXPECT_TRUE(display->IsFullScreen());
  // The switching flag must be down again once the toggle returns. The width of 640 shows that the
  // mode survived the change of kind.
  EXPECT_EQ(manager->IsModeSwitching(), 0);
  EXPECT_EQ(manager->GetWidth(), 640);
  EXPECT_EQ(manager->ToggleFullScreen(), 1);
  EXPECT_EQ(manager->IsFullScreen(), 0);
  EXPECT_FALSE(display->IsFullScreen());
  manager->Close();
  EXPECT_EQ(manager->ToggleFullScreen(), 0);
  EXPECT_EQ(manager->GetErrorCode(), -2060);
}

TEST_F(DDManager, CloseGivesTheWindowBackAsItWas) {
  // One manager serves both rounds, so this also shows that Open works again after Close.
  for (int kind : {kDDFullScreen, kDDWindowed}) {
    ASSERT_EQ(Open(kind), 1);
    ASSERT_EQ(manager->SetDisplayMode(800, 600, 16, 0), 1);
    // In full screen the window covers the 1920 pixel wide desktop whatever the mode is; in a
    // window the client area follows the mode. Both differ from the 320 it must return to.
    EXPECT_EQ(display->GetClientRect().right - display->GetClientRect().left,
              kind == kDDWindowed ? 800 : 1920);
    manager->Close();
    const host::ClientRect c = display->GetClientRect();
    EXPECT_FALSE(display->IsFullScreen()) << kind;
    EXPECT_EQ(c.right - c.left, 320) << kind;
    EXPECT_EQ(c.bottom - c.top, 200) << kind;
    EXPECT_EQ(display->Title(), "Movie");
  }
}

TEST_F(DDManager, FlipAndLockWaitThroughABusySurfaceButNotForEver) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  // Taken from the live object, since g_faults was already copied during Open and changing it now
  // would do nothing.
  DirectDrawFaults& faults = manager->GetDirectDraw4()->FaultsForTest();
  IDirectDrawSurface4* back = manager->GetBackBuffer();
  DDSURFACEDESC2 desc;

  // Five busy answers stay within the retry limit, so the call waits them out and succeeds. The
  // count is set anew before each call, so no call depends on what the one before it left.
  faults.busyAnswers = 5;
  EXPECT_EQ(manager->Flip(), 1);
  faults.busyAnswers = 5;
  EXPECT_EQ(manager->LockRaw(back, nullptr, &desc, 0), 1);
  manager->UnlockRaw(back, nullptr);

  // More busy answers than the manager will retry, so Flip gives up. The code names the operation,
  // -2550 for the flip and -2760 for the lock, while the detail carries DirectDraw's own result.
  faults.busyAnswers = DirectDrawManager::kBusyRetries + 10;
  EXPECT_EQ(manager->Flip(), 0);
  EXPECT_EQ(manager->GetErrorCode(), -2550);
  EXPECT_EQ(manager->GetErrorDetail(), DDERR_SURFACEBUSY);
  faults.busyAnswers = DirectDrawManager::kBusyRetries + 10;
  EXPECT_EQ(manager->LockRaw(back, nullptr, &desc, 0), 0);
  EXPECT_EQ(manager->GetErrorCode(), -2760);
  EXPECT_EQ(manager->GetErrorDetail(), DDERR_SURFACEBUSY);
}

TEST_F(DDManager, TheMoviePlayersFramePathReachesTheWindow) {
  ASSERT_EQ(Open(kDDWindowed), 1);
  manager->SetVerticalBlankFlag(0);
  ASSERT_EQ(manager->SetDisplayMode(320, 240, 16, 0), 1);
  CDDSURFACE* frame = manager->CreateSurface(320, 240, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->size, kDDSurfaceSize);
  EXPECT_EQ(manager->HasCaps(frame, DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN), 1);
  // This value needs more than 16 bits, so it arrives whole only if the 16 asked for above gave
  // way to the desktop's 32.
  Fill(frame->surface, 0x123456);
  EXPECT_EQ(manager->Blit(0, 0, frame, 100, 100, 0), 1);
  EXPECT_EQ(manager->Flip(), 1);
  EXPECT_EQ(display->LastFrame().width, 320);
  // The far corner is read because it is reached only if the blit at 100 percent covered the full
  // 320x240.
  EXPECT_EQ(display->LastFrame().Pixel(319, 239), 0x123456u) << "desktop depth: 32 bits";
  EXPECT_EQ(manager->DestroySurface(frame), 1);
  // A null surface must match no record, even now that the destroyed record's place is free.
  EXPECT_EQ(manager->FindSurfaceRecord(nullptr), nullptr);
}

TEST_F(DDManager, ScaledBlitsTargetTheScaledRectangle) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  CDDSURFACE* s = manager->CreateSurface(64, 32, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(s, nullptr);
  Fill(s->surface, 0xFFFF);
  // Cleared first, so that the zeros expected just outside the rectangle are known values and not
  // leftovers.
  Fill(manager->GetBackBuffer(), 0);
  // The percentages apply to each axis: 64 * 50 / 100 = 32 wide and 32 * 200 / 100 = 64 high. From
  // (10, 20) that covers x 10 to 41 and y 20 to 83, so 42 and 84 are the first coordinates
  // outside.
  ASSERT_EQ(manager->Blit(10, 20, s, 50, 200, 0), 1);
  IDirectDrawSurface4* back = manager->GetBackBuffer();
  EXPECT_EQ(Pixel(back, 10, 20), 0xFFFFu);
  EXPECT_EQ(Pixel(back, 41, 83), 0xFFFFu);
  EXPECT_EQ(Pixel(back, 42, 83), 0u);
  EXPECT_EQ(Pixel(back, 41, 84), 0u);
  EXPECT_EQ(Pixel(back, 9, 20), 0u);

  CDDSURFACE bad;
  // Any size other than the expected one makes the record invalid. The detail is 3 because the
  // surface is Blit's third argument.
  bad.size = 48;
  EXPECT_EQ(manager->Blit(0, 0, &bad, 100, 100, 0), 0);
  EXPECT_EQ(manager->GetErrorDetail(), 3);
}

TEST_F(DDManager, KeyedBlitsLeaveTheKeyColor) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  CDDSURFACE* s = manager->CreateSurface(4, 1, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(s, nullptr);
  Fill(s->surface, 0xF800);
  DDSURFACEDESC2 desc;
  ASSERT_EQ(manager->Lock(s, nullptr, &desc, 0), 1);
  // The cast to 16-bit pixels holds because full screen opens at that depth. The row is now red,
  // blue, red, red.
  static_cast<uint16_t*>(desc.lpSurface)[1] = 0x001F;
  manager->Unlock(s, nullptr);
  // The key is given as 8-bit components and stored in the surface's pixel format, so 255, 0, 0
  // reads back as 0xF800.
  ASSERT_EQ(manager->SetColorKey(s, DDCKEY_SRCBLT, 255, 0, 0, 0), 1);
  DDCOLORKEY key;
  ASSERT_EQ(manager->GetColorKey(s, &key), 1);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xF800u);
  Fill(manager->GetBackBuffer(), 0x07E0);
  // Blit applies the key without being asked to. Red pixel 0 is skipped and leaves the green
  // background, while blue pixel 1 is copied.
  ASSERT_EQ(manager->Blit(0, 0, s, 100, 100, 0), 1);
  EXPECT_EQ(Pixel(manager->GetBackBuffer(), 0, 0), 0x07E0u);
  EXPECT_EQ(Pixel(manager->GetBackBuffer(), 1, 0), 0x001Fu);
}

TEST_F(DDManager, BestMemoryFallsBackToSystemMemoryAndKeepsTheFailures) {
  g_faults.videoMemoryMissing = true;
  ASSERT_EQ(Open(kDDFullScreen), 1);
  // Caps of 0 ask for the best memory, tried in video memory first. The failed attempt stays
  // recorded although the call succeeds, so callers must judge by the returned pointer and not by
  // the error code.
  CDDSURFACE* s = manager->CreateSurface(16, 16, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(manager->HasCaps(s, DDSCAPS_SYSTEMMEMORY), 1);
  EXPECT_EQ(manager->GetErrorCode(), -2510);
  EXPECT_EQ(manager->GetErrorDetail(), DDERR_OUTOFVIDEOMEMORY);
}

TEST_F(DDManager, ColorsMatchAndUnpackByTheMasks) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  IDirectDrawSurface4* s = manager->CreateSurfaceRaw(8, 8, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(manager->ColorMatchRaw(s, 255, 0, 0, 0), 0xF800u);
  // Full green fills six bits, 0x07E0, and full blue five, 0x001F; together they make 0x07FF.
  EXPECT_EQ(manager->ColorMatchRaw(s, 0, 255, 255, 0), 0x07FFu);
  DDPIXELFORMATINFO format;
  ASSERT_EQ(manager->GetPixelFormatRaw(s, &format), 1);
  EXPECT_EQ(format.greenShift, 5);
  EXPECT_EQ(format.greenBits, 6);
  int r = 0, g = 0, b = 0, a = 0;
  // Components are shifted back up without filling the low bits: 31 << 3 = 248 for red and blue,
  // 63 << 2 = 252 for green. White therefore doesn't come back as 255, and a format without alpha
  // gives 0.
  ASSERT_EQ(manager->UnpackColor(0xFFFF, &format, &r, &g, &b, &a), 1);
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 252);
  EXPECT_EQ(b, 248);
  EXPECT_EQ(a, 0);
  // The null pointer is the fifth argument, which the detail repeats. All the outputs are
  // required, even when the caller wants only some of them.
  EXPECT_EQ(manager->UnpackColor(0, &format, &r, &g, nullptr, &a), 0);
  EXPECT_EQ(manager->GetErrorDetail(), 5);
  // Raw surfaces have no record in the manager, so the caller holds the reference and must release
  // it.
  s->Release();

  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = 4;
  desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  desc.ddpfPixelFormat.dwRGBBitCount = 8;
  desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface4* indexed = manager->CreateSurfaceDesc(&desc);
  ASSERT_NE(indexed, nullptr);
  PALETTEENTRY entries[256] = {};
  // Entry 9 is the only one that isn't black, so matching blue must give index 9. A missing colour
  // gives 0, which can't be told from a real match at entry 0.
  entries[9] = {0, 0, 255, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(manager->CreatePalette(DDPCAPS_8BIT, entries, &palette), 1);
  ASSERT_EQ(manager->SetSurfacePaletteRaw(indexed, palette), 1);
  EXPECT_EQ(manager->ColorMatchRaw(indexed, 0, 0, 255, 0), 9u);
  EXPECT_EQ(manager->ColorMatchRaw(indexed, 255, 0, 0, 0), 0u) << "no entry of that colour";
  palette->Release();
  indexed->Release();
}

TEST_F(DDManager, RecordsReuseFreedSlotsAndUnlistedRecordsAreNotDestroyed) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  CDDSURFACE* a = manager->CreateSurface(4, 4, DDSCAPS_SYSTEMMEMORY);
  CDDSURFACE* b = manager->CreateSurface(4, 4, DDSCAPS_SYSTEMMEMORY);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(manager->GetSurfaceIndex(b->surface), 1);
  EXPECT_EQ(manager->FindSurfaceRecord(b->surface), b);
  ASSERT_EQ(manager->DestroySurface(a), 1);
  // Takes the slot that a left, index 0, instead of a new one at 2. An index therefore identifies
  // a record only while that record lives.
  CDDSURFACE* c = manager->CreateSurface(4, 4, DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(manager->GetSurfaceIndex(c->surface), 0);

  manager->SetError(-1, 2);
  // Its default size passes the size check, but it isn't in the manager's list, so it is refused
  // silently. Only the wrong size below counts as a bad parameter.
  CDDSURFACE stray;
  EXPECT_EQ(manager->DestroySurface(&stray), 0);
  EXPECT_EQ(manager->GetErrorCode(), -1) << "no error recorded";
  stray.size = 41;
  EXPECT_EQ(manager->DestroySurface(&stray), 0);
  EXPECT_EQ(manager->GetErrorCode(), -2360);
}

TEST_F(DDManager, ADepthChangeRebuildsAndReloadsSystemMemoryRecordsWithTheirKey) {
  testsupport::TempDir dir;
  authoring::BmpFixture f;
  f.width = 2;
  f.height = 2;
  f.pixels = {0xFF00FF, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const std::string path = dir.Write("key.bmp", authoring::BuildBmp(f)).string();

  ASSERT_EQ(Open(kDDFullScreen), 1);
  CDDSURFACE* r = manager->LoadBitmapFile(nullptr, path.c_str(), DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bitmapName, path);
  EXPECT_EQ(Pixel(r->surface, 1, 0), 0x07E0u);
  // Magenta is pixel (0, 0) of the bitmap, and at 16 bits its key is 0xF81F.
  ASSERT_EQ(manager->SetColorKey(r, DDCKEY_SRCBLT, 255, 0, 255, 0), 1);

  StartTrace();
  ASSERT_EQ(manager->SetDisplayMode(640, 480, 32, 0), 1);
  EXPECT_NE(trace.find("bpp has changed"), std::string::npos) << trace;
  // The change flag is already cleared when SetDisplayMode returns, as the rebuilding happens
  // inside that call.
  EXPECT_EQ(manager->GetBitDepthChanged(), 0);
  DDPIXELFORMATINFO format;
  ASSERT_EQ(manager->GetPixelFormat(r, &format), 1);
  EXPECT_EQ(format.bitCount, 32);
  EXPECT_EQ(manager->HasCaps(r, DDSCAPS_VIDEOMEMORY), 1) << "reloaded into the best memory";
  EXPECT_EQ(Pixel(r->surface, 1, 0), 0x00FF00u);
  DDCOLORKEY key;
  ASSERT_EQ(manager->GetColorKey(r, &key), 1);
  // The key has been converted to the new format. Had the old number been carried over, it would
  // read 0xF81F and match no magenta pixel.
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xFF00FFu);
}

struct RestoreCall {
  IDirectDrawSurface4* surface;
  DWORD reasons;
};
// The restore callback takes no user pointer, so its calls are gathered in a global that the test
// clears before use.
std::vector<RestoreCall> g_restoreCalls;
void RecordRestore(DirectDrawManager*, IDirectDrawSurface4* surface, DWORD reasons) {
  g_restoreCalls.push_back({surface, reasons});
}

TEST_F(DDManager, ADepthChangeAsksTheCallbackAboutBareSystemMemorySurfaces) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  g_restoreCalls.clear();
  manager->SetRestoreCallback(&RecordRestore);
  // Surfaces made raw have no record and no bitmap name, so the manager can't reload them itself
  // and leaves that to the callback.
  IDirectDrawSurface4* plain = manager->CreateSurfaceRaw(4, 4, DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface4* keyed = manager->CreateSurfaceRaw(4, 4, DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface4* video = manager->CreateSurfaceRaw(4, 4, 0);
  ASSERT_TRUE(plain && keyed && video);
  // A black key has the value 0, and the surface must still count as keyed. That shows in the
  // extra kDDRedefineKey reason below.
  ASSERT_EQ(manager->SetColorKeyRaw(keyed, DDCKEY_SRCBLT, 0, 0, 0, 0), 1);
  ASSERT_EQ(manager->SetDisplayMode(640, 480, 32, 0), 1);
  ASSERT_EQ(g_restoreCalls.size(), 2u) << "video memory and the display surfaces are left alone";
  // The callback is asked in the order the surfaces were created.
  EXPECT_EQ(g_restoreCalls[0].surface, plain);
  EXPECT_EQ(g_restoreCalls[0].reasons, kDDRecreateSurface);
  EXPECT_EQ(g_restoreCalls[1].surface, keyed);
  EXPECT_EQ(g_restoreCalls[1].reasons, kDDRecreateSurface | kDDRedefineKey);
  g_restoreCalls.clear();
  ASSERT_EQ(manager->SetDisplayMode(800, 600, 32, 0), 1);
  EXPECT_TRUE(g_restoreCalls.empty()) << "the depth did not change";
  for (IDirectDrawSurface4* s : {plain, keyed, video}) s->Release();
}

TEST_F(DDManager, BitmapsDrawStretchedAndAFailedLoadDestroysTheRecord) {
  testsupport::TempDir dir;
  authoring::BmpFixture f;
  f.width = 4;
  f.height = 2;
  // Both rows are two red pixels followed by two blue ones, so columns 2 and 3 form the blue half.
  f.pixels = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF};
  const std::string path = dir.Write("two.bmp", authoring::BuildBmp(f)).string();
  CBmpImage bitmap;
  ASSERT_TRUE(BmpReader::ReadFile(path, bitmap));

  ASSERT_EQ(Open(kDDFullScreen), 1);
  CDDSURFACE* r = manager->CreateSurface(8, 8, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(r, nullptr);
  // The four numbers are the source's left, top, width and height. That 2x2 part is stretched over
  // all 8x8 pixels, so opposite corners are both blue.
  ASSERT_EQ(manager->DrawBitmap(r, &bitmap, 2, 0, 2, 2), 1) << "the blue half onto the whole";
  EXPECT_EQ(Pixel(r->surface, 0, 0), 0x001Fu);
  EXPECT_EQ(Pixel(r->surface, 7, 7), 0x001Fu);

  manager->SetError(-1, 0);
  EXPECT_EQ(manager->LoadBitmapFile(nullptr, (dir.Path() / "none.bmp").c_str(), 0), nullptr);
  EXPECT_EQ(manager->GetErrorCode(), -1) << "a missing file records no error";

  HDC dc = nullptr;
  ASSERT_EQ(manager->GetSurfaceDC(r, &dc), 1);  // a second context cannot be had
  // Saved before the load, because the failure destroys the record and r must not be read
  // afterwards. The pointer serves only as a value to look up and is not followed.
  const IDirectDrawSurface4* held = r->surface;
  EXPECT_EQ(manager->LoadBitmap(r, "two", nullptr, &bitmap, 0), nullptr);
  EXPECT_EQ(manager->GetErrorCode(), -2740);
  EXPECT_EQ(manager->FindSurfaceRecord(held), nullptr) << "the record is destroyed";
  EXPECT_EQ(manager->LoadBitmap(nullptr, nullptr, nullptr, &bitmap, 0), nullptr);
  EXPECT_EQ(manager->GetErrorDetail(), 2);
}

TEST_F(DDManager, TexturesLoadFromBitmapsAndSurfaces) {
  testsupport::TempDir dir;
  authoring::BmpFixture f;
  f.width = 2;
  f.height = 2;
  f.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const std::string path = dir.Write("tex.bmp", authoring::BuildBmp(f)).string();
  ASSERT_EQ(Open(kDDFullScreen), 1);

  DD3DDEVICE software, hardware;
  // Non-zero flags in the hardware description mark a hardware device, whose textures go to video
  // memory; the software device gets system memory.
  hardware.hardware.dwFlags = 1;
  struct Case {
    const DD3DDEVICE* device;
    DWORD memory;
  } cases[] = {{&software, DDSCAPS_SYSTEMMEMORY}, {&hardware, DDSCAPS_VIDEOMEMORY}};
  for (const Case& c : cases) {
    IDirectDrawSurface4* surface = nullptr;
    IDirect3DTexture2* texture = manager->LoadTexture(path.c_str(), &surface, c.device);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(manager->HasCapsRaw(surface, DDSCAPS_TEXTURE | c.memory), 1);
    EXPECT_EQ(Pixel(surface, 0, 0), 0xF800u);
    EXPECT_EQ(Pixel(surface, 1, 1), 0xFFFFu);
    // The texture and its surface are separate references, and the caller has to release both.
    texture->Release();
    surface->Release();
  }
  IDirectDrawSurface4* out = nullptr;
  EXPECT_EQ(manager->LoadTexture(path.c_str(), &out, nullptr), nullptr);
  EXPECT_EQ(manager->GetErrorDetail(), 3);

  CDDSURFACE* source = manager->LoadBitmapFile(nullptr, path.c_str(), DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(source, nullptr);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = 4;
  // The target asks for 32 bits although the source has 16, so the copy has to convert as well as
  // stretch.
  desc.ddpfPixelFormat = IDirectDraw4::ScreenFormat(32);
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
  IDirectDrawSurface4* target = nullptr;
  IDirect3DTexture2* texture = manager->CreateTexture(source->surface, &desc, &target);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(target, nullptr);
  // The 2x2 source doubles to 4x4, so (3, 0) comes from source pixel (1, 0). Its green is 63 << 2
  // = 0xFC, the precision already lost at 16 bits; blue below is 31 << 3 = 0xF8.
  EXPECT_EQ(Pixel(target, 3, 0), 0x00FC00u) << "stretched from the 2x2 source, at 16 bits";
  EXPECT_EQ(Pixel(target, 0, 3), 0x0000F8u);
  texture->Release();
  target->Release();
}

TEST_F(DDManager, ActivationFollowsTheWindowAndRestoresOnlyWhenActive) {
  ASSERT_EQ(Open(kDDWindowed), 1);
  EXPECT_EQ(manager->IsActive(), 1);
  StartTrace();
  display->PostEvent(host::WindowEventKind::Deactivate);
  // Posted events reach the manager's hook only when they are pumped, so the state is checked
  // after this call.
  display->PumpEvents();
  EXPECT_EQ(manager->IsActive(), 0);
  EXPECT_EQ(trace.find("surfaces used"), std::string::npos);
  display->PostEvent(host::WindowEventKind::Activate);
  display->PumpEvents();
  EXPECT_EQ(manager->IsActive(), 1);
  EXPECT_NE(trace.find("There are 2 surfaces used"), std::string::npos) << trace;
}

TEST_F(DDManager, TheWindowHookChainsToTheHookBeforeIt) {
  int seen = 0;
  display->SetEventHook(&PreviousHook, &seen);
  ASSERT_EQ(Open(kDDWindowed), 1);
  const int presents = display->PresentCount();
  display->PostEvent(host::WindowEventKind::Expose);
  display->PumpEvents();
  EXPECT_EQ(display->PresentCount(), presents + 1) << "an expose presents the back buffer";
  EXPECT_EQ(seen, 1);
  manager->Close();
  host::WindowEventFn hook = nullptr;
  void* user = nullptr;
  display->GetEventHook(hook, user);
  EXPECT_EQ(hook, &PreviousHook);
  EXPECT_EQ(user, &seen);

  int handled = 0;
  // The sixth argument, the second output, is null. It is refused with its position as detail, and
  // the message is not processed.
  EXPECT_EQ(manager->HandleMessage(display, WM_PAINT, 0, nullptr, &handled, nullptr), 0);
  EXPECT_EQ(manager->GetErrorDetail(), 6);
}

TEST_F(DDManager, WindowMessagesResizeRebuildAndForgetTheWindow) {
  ASSERT_EQ(Open(kDDWindowed), 1);
  // The second output starts at 7 so that the zero expected later must have been written. A
  // message the manager doesn't process returns 0 with handled at 1; a processed one returns 1
  // with handled at 0.
  int handled = 0, second = 7;
  EXPECT_EQ(manager->HandleMessage(display, 1234, 0, nullptr, &handled, &second), 0);
  EXPECT_EQ(handled, 1);

  // Changes the window directly, and the message is then delivered by hand. The back buffer must
  // follow the window's new 500x300 client area.
  display->Open("Movie", 500, 300, false);
  WINDOWPOS position;
  position.hwnd = display;
  EXPECT_EQ(manager->HandleMessage(display, WM_WINDOWPOSCHANGED, 0, &position, &handled, &second),
            1);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(second, 0);
  int width = 0, height = 0;
  ASSERT_EQ(manager->GetSurfaceSizeRaw(manager->GetBackBuffer(), &width, &height, nullptr), 1);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 300);

  display->SetDesktopBitsPerPixel(16);
  EXPECT_EQ(manager->HandleMessage(display, WM_DISPLAYCHANGE, 0, nullptr, &handled, &second), 1);
  EXPECT_EQ(manager->GetBitsPerPixel(), 16) << "a forced mode rebuild on the new desktop";
  EXPECT_EQ(manager->IsModeSwitching(), 0);

  EXPECT_EQ(manager->HandleMessage(display, WM_CLOSE, 0, nullptr, &handled, &second), 1);
  EXPECT_EQ(manager->GetWindow(), nullptr);
  EXPECT_EQ(manager->GetPrimary(), nullptr);
  // With the window and surfaces already gone, a late display change must still be answered
  // without touching them.
  EXPECT_EQ(manager->HandleMessage(display, WM_DISPLAYCHANGE, 0, nullptr, &handled, &second), 1);
}

TEST_F(DDManager, LoadPaletteTakesOnlyTheColorsTheFileHolds) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  testsupport::TempDir dir;
  authoring::BmpFixture f;
  f.width = 64;
  f.height = 64;
  f.bitCount = 4;
  // Entry i is the colour (i, 2i, 3i). The largest, at i = 15, is 0x0F1E2D, so no component
  // carries into its neighbour.
  for (int i = 0; i < 16; ++i) f.colors.push_back(0x010203u * static_cast<uint32_t>(i));
  f.pixels.assign(64 * 64, 0xB);  // pixel bytes 0xBB, far from any default entry
  const std::string four = dir.Write("four.bmp", authoring::BuildBmp(f)).string();
  const std::string whole = authoring::BuildBmp(f);
  // Thirty bytes end inside the headers, which take 54, so the file holds no colour at all.
  const std::string cut = dir.Write("cut.bmp", whole.substr(0, 30)).string();

  PALETTEENTRY defaults[256];
  // The default palette splits the index into three bits of red, three of green and two of blue.
  // Index 37 is 001 001 01, which gives 36, 36 and 85.
  for (int i = 0; i < 256; ++i)
    defaults[i] = {static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7),
                   static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                   static_cast<uint8_t>((i & 3) * 85), 0};
  struct Case {
    std::string file;
    int fromFile;
  } cases[] = {{four, 16}, {cut, 0}, {dir.Path().string() + "/none.bmp", 0}};
  for (const Case& c : cases) {
    IDirectDrawPalette* palette = nullptr;
    // Succeeds even for a cut or missing file, which simply leaves the defaults. For the 16-colour
    // file only entries 0 to 15 are replaced.
    ASSERT_EQ(manager->LoadPalette(c.file.c_str(), &palette), 1) << c.file;
    PALETTEENTRY got[256];
    ASSERT_EQ(manager->GetPaletteEntries(palette, 0, 256, got), 1);
    for (int i = 0; i < 256; ++i) {
      PALETTEENTRY want = defaults[i];
      if (i < c.fromFile)
        want = {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i),
                0};
      ASSERT_EQ(std::memcmp(&got[i], &want, sizeof want), 0) << c.file << " entry " << i;
    }
    palette->Release();
  }
}

TEST_F(DDManager, AnEqualFontRecordMakesNoNewFont) {
  ASSERT_EQ(Open(kDDFullScreen), 1);
  DDFONT font;
  font.height = 16;
  font.face = "Arial";
  ASSERT_EQ(manager->SetFont(&font), 1);
  HFONT first = manager->GetFont();
  ASSERT_NE(first, nullptr);
  // A separate object with equal content, so keeping the font can't be down to comparing
  // addresses.
  DDFONT same = font;
  EXPECT_EQ(manager->SetFont(&same), 1);
  EXPECT_EQ(manager->GetFont(), first);
  same.weight = 700;
  EXPECT_EQ(manager->SetFont(&same), 1);
  // Only checked for null, not for being different from first, since a new font may receive the
  // address of one already freed.
  EXPECT_NE(manager->GetFont(), nullptr);

  int width = 0, height = 0;
  ASSERT_EQ(manager->GetTextExtent("Hello", &width, &height, nullptr), 1);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  Fill(manager->GetBackBuffer(), 0);
  // The colours are in Windows order with red in the low byte, so 0x0000FF is red and becomes
  // 0xF800 on the 16-bit surface.
  ASSERT_EQ(manager->DrawText(&font, 0, 0, "Hello", 0x0000FF, 0xFFFFFF, 0, 100, 100, 0), 1);
  EXPECT_EQ(Pixel(manager->GetBackBuffer(), 0, 0), 0xF800u) << "the opaque red background";
}

TEST_F(DDManager, TracesAreWholeHoweverLong) {
  StartTrace();
  // Long enough to show a fixed-size formatting buffer cutting it. Trace adds one line break,
  // which makes the 5001 characters counted at the end.
  const std::string text(5000, 'x');
  manager->Trace("%s", text.c_str());
  EXPECT_EQ(trace, text + "\n");
  manager->SetTrace(false);
  manager->Trace("quiet");
  EXPECT_EQ(trace.size(), 5001u);
}

TEST(DDManagerErrors, TextsHoldTheCodeAndTheDetail) {
  // Details print in different ways: -2360 shows a plain number, -2550 a DirectDraw result in
  // hexadecimal, -2440 puts it within the sentence and -2660 drops it. Codes are padded to four
  // characters, hence the extra spaces before -1.
  struct Case {
    int code, detail;
    const char* text;
  } cases[] = {
      {-2360, 3, "Direct Draw Manager Error -2360\tBad parameter. (3)"},
      {-2550, static_cast<int>(0x887601AE),
       "Direct Draw Manager Error -2550\tCan't flip. (887601ae)"},
      {-2440, 1, "Direct Draw Manager Error -2440\tBad DirectDrawVersion detail (1)."},
      {-2660, 9, "Direct Draw Manager Error -2660\tGiven device id is invalid."},
      {-1, 0, "Direct Draw Manager Error   -1\tUndefined error."},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectDrawManager::GetErrorText(c.code, c.detail), c.text);

  // Neither initialised nor opened: setting a mode must fail cleanly with -2060 before it needs a
  // window or a DirectDraw object.
  DirectDrawManager manager;
  EXPECT_EQ(manager.SetDisplayMode(640, 480, 16, 0), 0);
  EXPECT_EQ(manager.GetLastErrorText(),
            "Direct Draw Manager Error -2060\tDirectDraw Manager is not open.");
}

}  // namespace
