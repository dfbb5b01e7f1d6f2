-- The media gallery: its background, the frames under its nine thumbnails (a bar that lights up
-- under the thumbnail the mouse is over) and the thumbnails of the media the game lists as seen,
-- on the 640 x 480 game screen. The screen makes its frames at the position (0, 0): each bar sits
-- at its top left `at`, under the thumbnail's place.
files = {}

local function add(entry)
  files[#files + 1] = entry
end

-- A dark wall, the three rows of thumbnails' places a shade lighter, the page buttons' shelf.
add({
  file = "Jpg\\I_MediaFond.jpg", kind = "picture", size = {640, 480},
  rows = {red = {24, 24}, green = {28, 24}, blue = {40, 16}},
  rectangles = {
    {rect = {58, 6, 582, 138}, colour = 0xFF303848, step = {0, 138, 0, 138}, count = 3},
    {rect = {250, 416, 390, 452}, colour = 0xFF484038},
  },
})

-- The frames' rectangles (x, y, width, height) of the 640 x 480 screen; the bar is the bottom of
-- each, dark, then lit.
local frames = {
  {58, 6, 170, 132}, {234, 7, 172, 132}, {411, 8, 171, 130},
  {59, 144, 169, 132}, {234, 143, 171, 132}, {411, 144, 169, 132},
  {58, 282, 171, 130}, {234, 281, 171, 132}, {411, 281, 169, 132},
}
for n = 1, 9 do
  local f = frames[n]
  add({
    file = "Spr\\I_BD_cadre" .. n .. ".SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {f[3], 5}, colour = 0xFF58504A, at = {f[1], f[2] + f[4] - 5}},
      {kind = "panel", size = {f[3], 5}, colour = 0xFFF0C050, at = {f[1], f[2] + f[4] - 5}},
    },
  })
end

-- The thumbnails, each 160 x 120 like the places of the grid: the opening movie's sunset, the
-- burnt letter, the sea (the picture shown while its sound plays), the keeper's comic strip.
add({
  file = "Jpg\\MV_film.jpg", kind = "picture", size = {160, 120},
  rows = {red = {240, -4}, green = {120, 2}, blue = {80, 2}},
  rectangles = {
    {rect = {64, 40, 96, 72}, colour = 0xFFFFDC5A},
    {rect = {0, 75, 160, 120}, colour = 0xFF1E3C78},
    {rect = {0, 80, 160, 82}, colour = 0xFF5070A0, step = {0, 9, 0, 9}, count = 4},
  },
})
add({
  file = "Jpg\\MV_lettre_v.jpg", kind = "picture", size = {160, 120}, colour = 0xFF302418,
  rectangles = {
    {rect = {30, 10, 130, 110}, colour = 0xFFE8DCC0},
    {rect = {40, 24, 120, 27}, colour = 0xFF605040, step = {0, 10, 0, 10}, count = 7},
    {rect = {100, 80, 130, 110}, colour = 0xFF402818},
  },
})
add({
  file = "Jpg\\MV_mer.jpg", kind = "picture", size = {160, 120},
  rows = {red = {30, 16}, green = {60, 8}, blue = {120, 4}},
  rectangles = {{rect = {0, 40, 160, 44}, colour = 0xFF90B0D0, step = {0, 16, 0, 16}, count = 5}},
})
add({
  file = "Jpg\\bd_vignette.jpg", kind = "picture", size = {160, 120}, colour = 0xFFF0E8D8,
  rectangles = {
    {rect = {6, 6, 78, 56}, colour = 0xFF7090B0},
    {rect = {82, 6, 154, 56}, colour = 0xFFB07050},
    {rect = {6, 62, 154, 114}, colour = 0xFF405878},
    {rect = {70, 74, 90, 104}, colour = 0xFFFFD040},
  },
})
-- The burnt letter full size, the width of the screen above the page buttons.
add({
  file = "Jpg\\MV_lettre.jpg", kind = "picture", size = {640, 350}, colour = 0xFF302418,
  rectangles = {
    {rect = {170, 20, 470, 330}, colour = 0xFFE8DCC0},
    {rect = {200, 60, 440, 66}, colour = 0xFF605040, step = {0, 28, 0, 28}, count = 8},
    {rect = {380, 240, 470, 330}, colour = 0xFF402818},
  },
})
