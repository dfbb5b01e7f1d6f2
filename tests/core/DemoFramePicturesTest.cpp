// The pictures a sprite recipe draws its frames with: polygons given by points or by sides,
// moons of a phase, glyphs drawn larger, pictures drawn over others; each bad field refused
// naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/DemoRecipes.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t kFill = 0xFF2040C0, kLine = 0xFFF0E0A0, kDark = 0xFF202020;

// A picture as rows of characters: '#' the fill, 'o' the outline, '-' the dark, '.' transparent.
std::vector<std::string> Rows(const authoring::SpritePicture& p) {
  std::vector<std::string> rows;
  for (int y = 0; y < p.height; ++y) {
    std::string row;
    for (int x = 0; x < p.width; ++x) {
      const uint32_t argb = p.pixels[static_cast<size_t>(y) * p.width + x];
      row += argb == kFill ? '#' : argb == kLine ? 'o' : argb == kDark ? '-' : argb ? '?' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

class DemoFramePictures : public ::testing::Test {
 protected:
  // Builds the frames of one sprite whose frames are `frames` (Lua), with the glyph file beside.
  bool Build(const std::string& frames, std::vector<authoring::SprFrameFixture>& built,
             std::string* error, int screenWidth = 640, int screenHeight = 480) {
    dir.Write("demo/root.lua",
              "version = {1, 0, 0}\nsources = {'gfx.lua'}\ninstall = {'Spr\\\\t.spr'}\n"
              "movie = {}\nfiles = {}\n");
    dir.Write("demo/gfx.lua",
              "files = {{file = 'Spr\\\\t.spr', kind = 'spr', frames = {" + frames + "}}}\n");
    dir.Write("demo/g.txt", "X.\n X\n");
    dir.Write("demo/wide.txt", std::string(2049, 'X') + "\n");
    authoring::DemoPlan plan;
    if (!authoring::LoadDemoPlan((dir.Path() / "demo").string(), plan, error)) return false;
    plan.screenWidth = screenWidth;
    plan.screenHeight = screenHeight;
    const authoring::DemoFile* file = authoring::FindDemoFile(plan, "Spr\\t.spr");
    if (!file) return false;
    return authoring::BuildDemoSpriteFrames(plan, *file, built, error);
  }
  std::vector<std::string> Picture(const std::string& frame) {
    std::vector<authoring::SprFrameFixture> built;
    std::string error;
    EXPECT_TRUE(Build(frame, built, &error)) << error;
    return built.size() == 1 ? Rows(built[0].picture) : std::vector<std::string>{};
  }

  testsupport::TempDir dir;
};

const std::string kColors = "colour = 0xFF2040C0, outline = 0xFFF0E0A0, dark = 0xFF202020";

// A polygon of points fills the pixels whose centres lie inside; one of sides is regular, its
// first corner at the top; a star's inner corners cut between its points; an outline rings what
// is filled, and alone it draws a hollow shape.
TEST_F(DemoFramePictures, PolygonsFillThePixelsInsideAndRingThemWithTheirOutline) {
  EXPECT_EQ(Picture("{kind = 'polygon', size = {5, 5}, points = {0, 0, 4.5, 0, 0, 4.5}, "
                    "colour = 0xFF2040C0}"),
            (std::vector<std::string>{"####.", "###..", "##...", "#....", "....."}));
  const std::vector<std::string> diamond = {"...o...", "..o#o..", ".o###o.", "o#####o",
                                            ".o###o.", "..o#o..", "...o..."};
  EXPECT_EQ(Picture("{kind = 'polygon', size = {7, 7}, sides = 4, colour = 0xFF2040C0, "
                    "outline = 0xFFF0E0A0}"),
            diamond);
  std::vector<std::string> hollow = diamond;
  for (std::string& row : hollow)
    for (char& ch : row)
      if (ch == '#') ch = '.';
  EXPECT_EQ(Picture("{kind = 'polygon', size = {7, 7}, sides = 4, outline = 0xFFF0E0A0}"), hollow);
  // A four-pointed star: its points reach the edges' middles, its waist stays clear of the
  // corners' diagonal that the square of the same corners fills.
  const std::vector<std::string> star =
      Picture("{kind = 'polygon', size = {21, 21}, sides = 4, inner = 0.3, colour = 0xFF2040C0}");
  ASSERT_EQ(star.size(), 21u);
  EXPECT_EQ(star[0][10], '#');
  EXPECT_EQ(star[10][0], '#');
  EXPECT_EQ(star[10][20], '#');
  EXPECT_EQ(star[20][10], '#');
  EXPECT_EQ(star[10][10], '#');
  EXPECT_EQ(star[5][5], '.');
  EXPECT_EQ(Picture("{kind = 'polygon', size = {21, 21}, sides = 4, colour = 0xFF2040C0}")[5][5],
            '#');
}

// A moon is dark at 0 and 1, lit on the right at the first quarter, whole at 0.5, lit on the left
// at the last quarter; its outline rings the disc whatever the phase.
TEST_F(DemoFramePictures, AMoonIsLitAsItsPhase) {
  struct Case {
    const char* phase;
    char left, right;  // the pixels at (1, 4) and (6, 4)
  };
  for (const Case& c : {Case{"0", '-', '-'}, Case{"0.25", '-', '#'}, Case{"0.5", '#', '#'},
                        Case{"0.75", '#', '-'}, Case{"1", '-', '-'}}) {
    SCOPED_TRACE(c.phase);
    const std::vector<std::string> moon =
        Picture(std::string("{kind = 'moon', size = 8, phase = ") + c.phase +
                ", colour = 0xFF2040C0, dark = 0xFF202020}");
    ASSERT_EQ(moon.size(), 8u);
    EXPECT_EQ(moon[4][1], c.left);
    EXPECT_EQ(moon[4][6], c.right);
    EXPECT_EQ(moon[0][0], '.');
    EXPECT_EQ(moon[7][7], '.');
  }
  const std::vector<std::string> ringed =
      Picture("{kind = 'moon', size = 8, phase = 0.5, " + kColors + "}");
  ASSERT_EQ(ringed.size(), 8u);
  EXPECT_EQ(ringed[4][0], 'o');
  EXPECT_EQ(ringed[4][7], 'o');
  EXPECT_EQ(ringed[4][1], '#');
}

// A glyph drawn at a scale repeats each character's pixel in a square of that side.
TEST_F(DemoFramePictures, AGlyphAtAScaleDrawsEachCharacterAsASquare) {
  EXPECT_EQ(Picture("{kind = 'glyph', glyph = 'g.txt', outline = 0xFFF0E0A0, fill = 0xFF2040C0, "
                    "scale = 3}"),
            (std::vector<std::string>{"ooo###", "ooo###", "ooo###", "...ooo", "...ooo", "...ooo"}));
}

// The pictures of `over` are drawn on the frame's, centred or at their place, their transparent
// pixels leaving it as it is.
TEST_F(DemoFramePictures, PicturesOverAFrameAreDrawnOnItWhereTheyAreOpaque) {
  EXPECT_EQ(Picture("{kind = 'solid', size = {6, 4}, colour = 0xFF202020, over = {"
                    "{kind = 'solid', size = {2, 2}, colour = 0xFF2040C0}, "
                    "{kind = 'glyph', glyph = 'g.txt', outline = 0xFFF0E0A0, fill = 0xFF2040C0, "
                    "at = {4, 2}}}}"),
            (std::vector<std::string>{"------", "--##--", "--##o#", "-----o"}));
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A solid picture with one drawn over it, that one with one over it, `depth` + 1 times.
std::string Nested(int depth) {
  const std::string solid = "{kind = 'solid', size = {4, 4}, colour = 1";
  std::string frame = solid + "}";
  for (int i = 0; i <= depth; ++i) frame = solid + ", over = {" + frame + "}}";
  return frame;
}

// The descriptions draw on the 640 x 480 screen: for another screen every length and position is
// scaled to it (rounded), squares and discs by the smaller ratio; a frame drawn `from` a fixed
// pixel keeps that pixel and shows at its `at` scaled.
TEST_F(DemoFramePictures, OnALargerScreenSizesAndPositionsFollowTheScreen) {
  const std::string frames =
      "{kind = 'panel', size = {10, 10}, colour = 0xFF2040C0, at = {20, 30}},"
      "{kind = 'solid', size = {10, 5}, colour = 0xFF2040C0, at = {20, 30}, from = {100, 50}},"
      "{kind = 'solid', size = {4, 4}, colour = 0xFF202020, margin = {5, 0, 0, 10},"
      " over = {{kind = 'glyph', glyph = 'g.txt', outline = 0xFFF0E0A0, fill = 0xFF2040C0,"
      " scale = 2, at = {0, 0}}}},"
      "{kind = 'disc', size = 10, colour = 0xFF2040C0, centred = true}";
  const struct {
    int width, height;
    int panel[4];       // width, height, dx, dy
    int from[2];        // dx, dy of the frame drawn from (100, 50)
    int margined[2];    // width, height of the frame inside its margin
    int glyphRows;      // rows of the glyph's outline ('X.' over ' X', two pixels a character)
    int disc;           // side
  } cases[] = {
      {640, 480, {10, 10, 20, 30}, {-80, -20}, {9, 14}, 4, 10},
      {800, 600, {13, 13, 25, 38}, {-75, -12}, {11, 18}, 5, 13},  // 12.5 and 37.5 round up
      {1024, 768, {16, 16, 32, 48}, {-68, -2}, {14, 22}, 6, 16},
      {1280, 1024, {20, 21, 40, 64}, {-60, 14}, {18, 30}, 9, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<authoring::SprFrameFixture> built;
    std::string error;
    ASSERT_TRUE(Build(frames, built, &error, c.width, c.height)) << error;
    ASSERT_EQ(built.size(), 4u);
    const authoring::SprFrameFixture& panel = built[0];
    EXPECT_EQ((std::vector<int>{panel.picture.width, panel.picture.height, panel.dx, panel.dy}),
              (std::vector<int>(c.panel, c.panel + 4)));
    // The panel's border, two pixels wide on 640 x 480, widens with the screen.
    const std::vector<std::string> rows = Rows(panel.picture);
    const size_t border = rows[rows.size() / 2].find('#');
    EXPECT_EQ(border, c.width == 640 ? 2u : c.width == 800 ? 3u : c.width == 1024 ? 3u : 4u);
    EXPECT_EQ(built[1].dx, c.from[0]);
    EXPECT_EQ(built[1].dy, c.from[1]);
    EXPECT_EQ(built[2].picture.width, c.margined[0]);
    EXPECT_EQ(built[2].picture.height, c.margined[1]);
    int outlineRows = 0;
    for (const std::string& row : Rows(built[2].picture)) outlineRows += row.find('o') != std::string::npos;
    EXPECT_EQ(outlineRows, c.glyphRows);
    EXPECT_EQ(built[3].picture.width, c.disc);
    EXPECT_EQ(built[3].dx, -c.disc / 2);
  }
}

TEST_F(DemoFramePictures, RefusesABadFieldNamingIt) {
  struct Case {
    std::string frame;
    const char* refusal;  // after the frame's place
  };
  const Case cases[] = {
      {"{kind = 'polygon', size = {8, 8}, sides = 4, points = {0, 0, 8, 0, 0, 8}, colour = 1}",
       "points: expected either points or sides"},
      {"{kind = 'polygon', size = {8, 8}, colour = 1}", "points: expected either points or sides"},
      {"{kind = 'polygon', size = {8, 8}, points = {0, 0, 8, 0, 0}, colour = 1}",
       "points: expected 3 to 256 points, as x, y pairs"},
      {"{kind = 'polygon', size = {8, 8}, points = {0, 0, 8, 0}, colour = 1}",
       "points: expected 3 to 256 points, as x, y pairs"},
      {"{kind = 'polygon', size = {8, 8}, points = {" + Repeated("1, 2, ", 256) +
           "3, 4}, colour = 1}",
       "points: expected 3 to 256 points, as x, y pairs"},
      {"{kind = 'polygon', size = {8, 8}, sides = 2, colour = 1}",
       "sides: expected a whole number from 3 to 64"},
      {"{kind = 'polygon', size = {8, 8}, sides = 5, inner = 0, colour = 1}",
       "inner: expected above 0, up to 1"},
      {"{kind = 'polygon', size = {8, 8}, sides = 5}",
       "colour: missing, and no outline: the polygon would not show"},
      {"{kind = 'moon', size = 8, phase = 1.5, colour = 1}", "phase: expected 0 to 1"},
      {"{kind = 'moon', size = 8, colour = 1}", "phase: missing (a number)"},
      {"{kind = 'glyph', glyph = 'g.txt', outline = 1, fill = 2, scale = 9}",
       "scale: expected a whole number from 1 to 8"},
      {"{kind = 'glyph', glyph = 'wide.txt', outline = 1, scale = 2}",
       "scale: makes the glyph larger than 4096"},
      {Nested(8),
       "over[1].over[1].over[1].over[1].over[1].over[1].over[1].over[1].over: pictures "
       "drawn over more than 8 deep"},
      {"{kind = 'solid', size = {4, 4}, colour = 1, over = {{kind = 'solid', size = {2, 2}, "
       "colour = 2, at = {3, 0}}}}",
       "over[1].at: the picture leaves the one it is drawn on"},
      {"{kind = 'solid', size = {4, 4}, colour = 1, over = {{kind = 'solid', size = {6, 2}, "
       "colour = 2}}}",
       "over[1].kind: the picture leaves the one it is drawn on"},
      {"{kind = 'solid', size = {4, 4}, colour = 1, over = {{kind = 'solid', size = {2, 2}, "
       "colour = 2, shade = 3}}}",
       "over[1].shade: unknown key"},
      {"{kind = 'star', size = {4, 4}}",
       "kind: unknown picture kind 'star' (solid, panel, disc, polygon, moon, glyph)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    std::vector<authoring::SprFrameFixture> built;
    std::string error;
    EXPECT_FALSE(Build(c.frame, built, &error));
    EXPECT_NE(error.find(std::string("files[1] (Spr\\t.spr).frames[1].") + c.refusal),
              std::string::npos)
        << error;
  }
}

}  // namespace
