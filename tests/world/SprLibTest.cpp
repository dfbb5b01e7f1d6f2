// The sprite library's start for the core: the format block, the file callbacks over the file
// manager (chunks after the decor's sounds, an error ends a read), the start-up messages.
#include <gtest/gtest.h>

#include "WorldFixtures.h"
#include "authoring/SpriteWriter.h"
#include "image/PixelFormat.h"
#include "support/LogCapture.h"
#include "world/SprLib.h"

using namespace worldtest;

namespace {

TEST(SpriteFormatBlock, DescribesEachScreenFormat) {
  const struct {
    int format;
    SprFormat block;
  } cases[] = {
      {kFormatR5G6B5, {0, 11, 3, 5, 2, 0, 3}},
      {kFormatR5G5B5, {1, 10, 3, 5, 3, 0, 3}},
      {kFormatX8R8G8B8, {2, 16, 0, 8, 0, 0, 0}},
      {kFormatA8R8G8B8, {2, 16, 0, 8, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const SprFormat b = SpriteFormatBlock(CPixelFormat(c.format));
    EXPECT_EQ(std::vector<int>({b.code, b.redShift, b.redLoss, b.greenShift, b.greenLoss,
                                b.blueShift, b.blueLoss}),
              std::vector<int>({c.block.code, c.block.redShift, c.block.redLoss, c.block.greenShift,
                                c.block.greenLoss, c.block.blueShift, c.block.blueLoss}))
        << c.format;
  }
}

class SprLib : public WorldTest {
 protected:
  // A current level whose decor notes "decor sounds D" at each sound update.
  void GiveCurrentDecor() {
    auto* level = new coretest::FakeLevel(core->journal, "A", "a.lvl");
    level->GiveDecor();
    core->AddLevel(level);
    core->SetCurLevel("A", "D", "S", "");
    core->RunFrame();
    core->journal.clear();
  }
  int SoundUpdates() const {
    return static_cast<int>(
        std::count(core->journal.begin(), core->journal.end(), "decor sounds D"));
  }
  CFileManager& Files() { return core->GetFileManager(); }
};

TEST_F(SprLib, ReadsInChunksEachAfterTheCurrentDecorsSounds) {
  GiveCurrentDecor();
  std::string bytes(600000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(files.Add("spr\\big.bin", bytes));
  std::vector<char> buffer(bytes.size() + 10);
  for (int32_t size : {0, 600000, 300000}) {
    SCOPED_TRACE(size);
    const uint32_t handle = OpenSpriteCB("spr\\big.bin", &Files());
    ASSERT_NE(handle, 0u);
    core->journal.clear();
    const int32_t got = ReadSpriteCB(handle, buffer.data(), size, &Files());
    CloseSpriteCB(handle, &Files());
    EXPECT_EQ(got, size == 0 ? 600000 : size);
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(got)), bytes.substr(0, got));
    // 256000 + 256000 + 88000 and, for the rest of the file, the empty read that ends it.
    EXPECT_EQ(SoundUpdates(), size == 0 ? 4 : size == 600000 ? 3 : 2);
  }
}

TEST_F(SprLib, AReadErrorEndsTheReadWithMinusOne) {
  // The file manager gives -1 for a handle it does not know; reading "the rest of the file"
  // then stops at once instead of retrying.
  std::vector<char> buffer(16);
  EXPECT_EQ(ReadSpriteCB(12345, buffer.data(), 0, &Files()), -1);
  EXPECT_EQ(ReadSpriteCB(12345, buffer.data(), 16, &Files()), -1);
}

TEST_F(SprLib, AFileThatDoesNotOpenIsLogged) {
  testsupport::LogCapture log;
  EXPECT_EQ(OpenSpriteCB("spr\\none.spr", &Files()), 0u);
  EXPECT_TRUE(log.Contains("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !\n"))
      << log.Text();
}

TEST_F(SprLib, StartsForTheSpriteFormatAndLoadsThroughTheFileManager) {
  authoring::SprFixture fixture;
  fixture.frames.push_back({authoring::PatternPicture(8, 8, 1), 0, 0});
  const std::string file = authoring::BuildSpr(fixture);
  ASSERT_TRUE(files.Add("spr\\a.spr", file));
  std::vector<uint8_t> buffer(file.size());
  const int32_t size = static_cast<int32_t>(file.size());

  core->SetHardware(true);  // a8r8g8b8 sprites
  InitializeSprLib();
  ASSERT_EQ(Spr_Load("spr\\a.spr", buffer.data(), size), kSprOk);
  uint32_t pixels[64] = {};
  const SprSurface surface{pixels, 8, 0, 8, 0, 8};
  ASSERT_EQ(Spr_Aff(buffer.data(), &surface, 0, 0, 0), kSprOk);
  EXPECT_EQ(pixels[1], fixture.frames[0].picture.pixels[1] & 0xFFFFFF);
  ReleaseSprLib();
  EXPECT_EQ(Spr_Load("spr\\a.spr", buffer.data(), size), kSprErrNotReady);
}

TEST_F(SprLib, AFormatTheLibraryRefusesIsLoggedAndStartUpGoesOn) {
  // Before a window exists the screen format is empty.
  testsupport::LogCapture log;
  InitializeSprLib();
  EXPECT_TRUE(
      log.Contains("Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les "
                   "Dlls doivent être à coté de l'EXE !\n"))
      << log.Text();
  EXPECT_FALSE(log.Contains("callback"));
  ReleaseSprLib();
}

}  // namespace
