// A screen made with a music file plays it as its "Music" stream, ambient, fading in from
// silence and repeating without end.
#include "sound/SoundEngineFixture.h"
#include "ui/Menu.h"

namespace {

using soundtest::SoundEngineTest;
using soundtest::ToneWav;
using namespace Vorngen;

TEST_F(SoundEngineTest, AScreenWithAMusicFileFadesItsMusicIn) {
  files.Add("mus\\menu.wav", ToneWav(22050));
  CMenu menu;
  ASSERT_TRUE(menu.Create("Menu", "", "mus\\menu.wav", 100));
  CSoundManagerEx* own = menu.GetOwnSoundManager();
  ASSERT_NE(own, nullptr);
  CSound* music = own->GetNameSnd(CScreen::kMusicName);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsStream());
  EXPECT_EQ(music->GetCategory(), kSoundAmbient);
  EXPECT_TRUE(own->IsSndPlaying(CScreen::kMusicName));
  EXPECT_EQ(music->GetRepetitions(), -1);
  ASSERT_EQ(own->GetFades().size(), 1u);
  EXPECT_EQ(own->GetFades()[0].sound, music);
  EXPECT_EQ(own->GetFades()[0].start, 0u);
  EXPECT_EQ(own->GetFades()[0].target, 100u);
  EXPECT_FLOAT_EQ(own->GetFades()[0].rate, 100.0f);  // 0 to 100 in 1000 ms
  menu.Release();
}

}  // namespace
