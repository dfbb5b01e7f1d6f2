// Sound library manager: opening and closing, error codes and texts (kept per thread), versions,
// devices and the settings that opening resets.
#include <gtest/gtest.h>

#include <thread>

#include "host/MessageBox.h"
#include "sound/SoundFixture.h"

namespace {

using soundtest::SoundLibraryTest;

TEST_F(SoundLibraryTest, OpensOnceClosesOnceAndRefusesAmbiguousModes) {
  ASSERT_TRUE(manager.Initialize(kSoundLibraryVersion, false));
  SoundDeviceInfo* device = manager.GetDevice(0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(manager.GetDevice(1), nullptr);
  EXPECT_EQ(manager.GetDevice(-1), nullptr);
  // Each refusal has to leave the manager closed, otherwise the valid Open further down would
  // report that it is already open.
  for (uint32_t flags : {0x00u, 0x03u, 0xC0u}) {
    EXPECT_FALSE(manager.Open(&window, device, flags)) << flags;
    EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
  }
  // A record the library did not make is recognised by its tag and refused like any other bad
  // argument.
  SoundDeviceInfo forged;
  forged.tag = 23;
  EXPECT_FALSE(manager.Open(&window, &forged, kSoundOpen2D));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);

  ASSERT_TRUE(manager.Open(&window, device, kSoundOpen2D));
  IDirectSound* ds = manager.GetDirectSound();
  // The second Open must fail before it touches anything, so the DirectSound object of the first
  // one is still the same pointer.
  EXPECT_FALSE(manager.Open(&window, device, kSoundOpen2D));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ALREADY_OPEN);
  EXPECT_EQ(manager.GetDirectSound(), ds);
  EXPECT_TRUE(manager.Close());
  EXPECT_FALSE(manager.Close());
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_NOT_OPEN_CLOSE);
  EXPECT_EQ(manager.GetDirectSound(), nullptr);
  // A closed manager can be opened again with the same device record, and in another mode. The 3D
  // mode is the one checked for a listener.
  EXPECT_TRUE(manager.Open(&window, device, kSoundOpen3D));
  EXPECT_NE(manager.GetListenerInterface(), nullptr);
}

TEST_F(SoundLibraryTest, AFailedOpenLeavesTheManagerClosedWithNothingHeld) {
  ASSERT_TRUE(manager.Initialize(kSoundLibraryVersion, false));
  EXPECT_FALSE(manager.Open(nullptr, manager.GetDevice(0), kSoundOpen2D));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
  // The window is the first argument of Open. Nothing of the attempt may stay behind, neither the
  // DirectSound object nor the window.
  EXPECT_EQ(manager.GetLastErrorDetail(), 1);
  EXPECT_FALSE(manager.IsOpen());
  EXPECT_EQ(manager.GetDirectSound(), nullptr);
  EXPECT_EQ(manager.GetWindow(), nullptr);
}

// The code is set to a width of four after a space, which shows with the short code 7. Where a
// text carries the detail it is printed in hexadecimal, even when it is 0, as for -1510; the text
// for -1060 has no place for one.
TEST(SoundManagerErrors, TextsCarryThePrefixAndTheDetailInHexadecimal) {
  struct Case {
    int code, detail;
    const char* text;
  } cases[] = {
      {-1360, 2, "SoundManager Error -1360\tUndefined error."},
      {-1230, int(0x8878000Au), "SoundManager Error -1230\tset pan failed (8878000a)."},
      {-1060, 0, "SoundManager Error -1060\tSound manager not opened"},
      {-1510, 0, "SoundManager Error -1510\tGiven instance is now unavailable (0)."},
      {-1090, 5, "SoundManager Error -1090\tUndefined error."},
      {-1520, 1, "SoundManager Error -1520\tUndefined error."},
      {7, 0, "SoundManager Error    7\tUndefined error."},
  };
  for (const Case& c : cases) EXPECT_EQ(CSoundManager::GetErrorCodeText(c.code, c.detail), c.text);
}

// A failure on another thread (a cue callback's, say) leaves this thread's error alone.
TEST_F(SoundLibraryTest, ErrorsAreKeptPerThreadAndPerManager) {
  Open(kSoundOpen2D);
  // Gives this thread an error of its own, which the other thread must neither see nor overwrite.
  EXPECT_FALSE(manager.Open(&window, manager.GetDevice(0), kSoundOpen2D));
  std::string otherText;
  int otherCode = 0;
  std::thread other([&] {
    // A thread that has made no call yet starts without an error, whatever the others have done.
    EXPECT_EQ(manager.GetLastErrorCode(), 0);
    manager.SetVolumeIndex(0, 500);
    otherCode = manager.GetLastErrorCode();
    otherText = manager.GetErrorText();
  });
  // The two results are written by the other thread, so they may be read only after it has been
  // joined.
  other.join();
  EXPECT_EQ(otherCode, SM_ERR_ARGUMENT);
  EXPECT_EQ(otherText, "SoundManager Error -1360\tUndefined error.");
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ALREADY_OPEN);
  CSoundManager second;
  EXPECT_EQ(second.GetLastErrorCode(), 0);
  // The failure belongs to the second manager. The first one, used from the same thread, still
  // reports its own error.
  EXPECT_FALSE(second.Close());
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ALREADY_OPEN);
}

TEST(SoundManagerVersions, VersionTextsParseToFourNumbersAndOldOnesAreRefused) {
  // Missing numbers read as 0, so 4.05 becomes 4, 5, 0, 0, and a fifth number is ignored. At least
  // two are needed, which 12 fails. 4.05 is accepted and 4.04 is not, while 5.1 passes because a
  // higher first number outweighs a lower second one.
  struct Case {
    const char* text;
    int parsed;  // 1, or the -1440 detail
    int32_t numbers[4];
    int checkDetail;  // -1: accepted, else the -1410 detail
  } cases[] = {
      {"4.07.00.0700", 1, {4, 7, 0, 700}, -1},
      {"4.05", 1, {4, 5, 0, 0}, -1},
      {"5.1.2.3.9", 1, {5, 1, 2, 3}, -1},
      {"4.04.00.0001", 1, {4, 4, 0, 1}, 4},
      {"3.9", 1, {3, 9, 0, 0}, 0},
      {"12", 0, {12, 0, 0, 0}, -1},
  };
  CSoundManager manager;
  for (const Case& c : cases) {
    DirectSoundVersion v;
    EXPECT_EQ(manager.ParseVersion(c.text, &v), c.parsed) << c.text;
    if (!c.parsed) {
      EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_VERSION_DETAIL);
      EXPECT_EQ(manager.GetLastErrorDetail(), 1);
      // A text that did not parse has no numbers worth comparing, so the version check is skipped
      // for it.
      continue;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.number[i], c.numbers[i]) << c.text;
    EXPECT_EQ(manager.CheckDirectSoundVersion(v), c.checkDetail < 0 ? 1 : 0) << c.text;
    if (c.checkDetail >= 0) {
      EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_DS_VERSION);
      EXPECT_EQ(manager.GetLastErrorDetail(), c.checkDetail);
    }
  }
  // With true, Initialize also goes through the DirectSound version, which must be one that the
  // check above accepts.
  EXPECT_TRUE(manager.Initialize(kSoundLibraryVersion, true));
  EXPECT_EQ(manager.GetVersionText(), "4.07.00.0700");
  EXPECT_STREQ(manager.GetVersionString(), "Vorn Sound Library Version 1.10.0 (DX8 SDK compiled)");
}

// Stands in for the message box and answers OK at once, so the warning can be compared as text and
// the test does not wait for a click.
class RecordingBox : public host::IMessageBoxBackend {
 public:
  int Show(const std::string& title, const std::string& text, int, int) override {
    this->title = title;
    this->text = text;
    return host::IDOK;
  }
  std::string title, text;
};

TEST(SoundManagerVersions, AnotherHeaderVersionWarnsAndCarriesOn) {
  RecordingBox box;
  host::IMessageBoxBackend* previous = host::SetMessageBoxBackend(&box);
  CSoundManager manager;
  EXPECT_TRUE(manager.Initialize(110007, false));
  // The box is a local object, so the previous backend is put back before it goes out of scope.
  host::SetMessageBoxBackend(previous);
  EXPECT_EQ(box.title, "WARNING...");
  EXPECT_EQ(box.text,
            "VORNSND.H reports to be at version 110008\nand LIBRARY indicates version 110007.\n"
            "Check out for updated library\nat technical direction offices.");
  // The warning does not end the initialisation: the devices have been listed all the same.
  EXPECT_EQ(manager.GetDeviceCount(), 1);
}

TEST_F(SoundLibraryTest, OpeningPutsTheSettingsMadeBeforeItBackToTheirDefaults) {
  ASSERT_TRUE(manager.Initialize(kSoundLibraryVersion, false));
  // These values all differ from the defaults, so a setting that Open failed to reset would show.
  manager.SetCuePollPeriod(20);
  manager.SetStreamBufferSize(4, 100);
  manager.SetPlayParams(10, 50, 2000, 4);
  ASSERT_TRUE(manager.Open(&window, manager.GetDevice(0), kSoundOpen2D));
  EXPECT_EQ(manager.GetCuePollPeriod(), 5);
  // The starting values differ from what is expected as well, so a getter that writes nothing
  // cannot pass by chance.
  int parts = 0, bytes = 0, pan = 1, volume = 0, frequency = 1, position = 1;
  manager.GetStreamBufferSize(&parts, &bytes);
  EXPECT_EQ(parts, 32);
  EXPECT_EQ(bytes, 8192);
  manager.GetPlayParams(&pan, &volume, &frequency, &position);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(volume, 100);
  EXPECT_EQ(frequency, 0);
  EXPECT_EQ(position, 0);
}

TEST_F(SoundLibraryTest, TheDeviceReportsNoHardwareAndStereoSpeakers) {
  Open(kSoundOpen2D);
  SoundDeviceInfo* device = manager.GetDevice(0);
  ASSERT_NE(device->caps, nullptr);
  EXPECT_EQ(device->caps->dwMaxHwMixingAllBuffers, 0u);
  EXPECT_EQ(device->guid, nullptr);
  EXPECT_EQ(device->description, "Primary Sound Driver");
  EXPECT_EQ(device->speakers, DSSPEAKER_STEREO);
  // The device mixes no buffers in hardware, yet this is false: the answer follows the flag given
  // to Open and not the capabilities.
  EXPECT_FALSE(manager.IsSoftwareMixing());
  // Needed before the next Open, which an open manager would refuse. The device record stays
  // usable after it.
  manager.Close();
  ASSERT_TRUE(manager.Open(&window, device, kSoundOpen2D | kSoundOpenSoftwareMixing));
  EXPECT_TRUE(manager.IsSoftwareMixing());
}

}  // namespace
