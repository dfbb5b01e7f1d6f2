-- The pictures: the full-screen JPEG pictures of the menus (a size, a background colour, rows
-- shading from the top, then rectangles painted in order: left, top, right, bottom, the right and
-- bottom edges outside; a rectangle with `count` is painted that many times, moved by `step` each
-- time) and the 3D world's texture. The rooms' pictures are drawn from their places
-- (lvl/panoramas.lua).
files = {
  -- The menu's picture: night falling from the top; each channel is start + row / divisor.
  {
    file = "Jpg\\menu.jpg", kind = "picture", size = {640, 480},
    rows = {red = {16, 16}, green = {24, 8}, blue = {64, 4}},
  },
  {file = "tga\\world.tga", kind = "world texture"},
  -- The load page's picture: the menu's, with a parchment box on the left for the list of saves
  -- (its scroll bar runs down the box's right side).
  {
    file = "Jpg\\menu_sav.jpg", kind = "picture", size = {640, 480},
    rows = {red = {16, 16}, green = {24, 8}, blue = {64, 4}},
    rectangles = {
      {rect = {6, 18, 224, 304}, colour = 0xFF806040},
      {rect = {8, 20, 222, 302}, colour = 0xFFE8DCB0},
    },
  },
}
