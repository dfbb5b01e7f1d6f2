-- The pictures and sprites of the close-ups: the burnt letter, the torn letter and the formula
-- books (zoom screens), the telescope's view of the bay with the keeper's boat and the harbour
-- door, and the lever door's lock with its two levers and its bolt bar. Pictures and frames are
-- in pixels of the 640 x 480 screen, where the sprites are drawn unscaled.

-- The bolt bar in the lock's slot: frame n slid n * 3 pixels to the right from the slot's left
-- end (the slot is the bar's cell, 232..438 x 114..133).
local bar = {}
for n = 0, 35 do
  bar[n + 1] = {kind = "panel", size = {80, 16}, colour = 0xFFB09040, at = {236 + n * 3, 116}}
end

-- A lever with its left side at x, pulled down in four frames (raised, lower, lowest, lower
-- again), inside the lever's cell (58 x 77 pixels from y 161).
local function lever(x)
  return {
    {kind = "panel", size = {24, 48}, colour = 0xFF989088, at = {x, 166}},
    {kind = "panel", size = {24, 48}, colour = 0xFF989088, at = {x, 176}},
    {kind = "panel", size = {24, 48}, colour = 0xFF989088, at = {x, 186}},
    {kind = "panel", size = {24, 48}, colour = 0xFF989088, at = {x, 176}},
  }
end

-- The burning: a dark front creeping down the letter in six frames, the last one kept, inside
-- the sheet (150..490 x 60..420).
local burn = {}
for n = 0, 5 do
  burn[n + 1] = {kind = "solid", size = {300, 40 + n * 40}, colour = 0xFF201008, at = {170, 80}}
end

files = {
  -- The burnt letter: a yellowed sheet on the dark table.
  {
    file = "Jpg\\zoom_papier.jpg", kind = "picture", size = {640, 480}, colour = 0xFF302418,
    rectangles = {{rect = {150, 60, 490, 420}, colour = 0xFFD8C890}},
  },
  -- The torn letter: three pieces of paper side by side.
  {
    file = "Jpg\\zoom_lettre.jpg", kind = "picture", size = {640, 480}, colour = 0xFF302418,
    rectangles = {
      {rect = {60, 80, 220, 400}, colour = 0xFFE8E0D0},
      {rect = {240, 100, 400, 380}, colour = 0xFFE8E0D0},
      {rect = {420, 70, 580, 410}, colour = 0xFFE8E0D0},
    },
  },
  -- The formula books: two open books on the shelf.
  {
    file = "Jpg\\zoom_livres.jpg", kind = "picture", size = {640, 480}, colour = 0xFF4C3420,
    rectangles = {
      {rect = {40, 60, 310, 300}, colour = 0xFFE0D8C0},
      {rect = {330, 60, 600, 300}, colour = 0xFFE0D8C0},
      -- the formulas written on the pages, where their hover texts show
      {rect = {71, 90, 104, 118}, colour = 0xFF3C3028},
      {rect = {393, 67, 406, 89}, colour = 0xFF3C3028},
      {rect = {411, 67, 424, 89}, colour = 0xFF3C3028},
      {rect = {99, 159, 138, 187}, colour = 0xFF3C3028},
      {rect = {378, 256, 391, 278}, colour = 0xFF3C3028},
      {rect = {396, 256, 409, 278}, colour = 0xFF3C3028},
    },
  },
  {file = "Spr\\CA_lettre_brulee.SPR", kind = "spr", frames = burn},
  -- The telescope: the bay at dusk, the sea below the horizon, the harbour's wall on the right.
  {
    file = "Jpg\\vue_temple01.jpg", kind = "picture", size = {640, 480}, colour = 0xFF6080A8,
    rectangles = {
      {rect = {0, 260, 640, 480}, colour = 0xFF204868},
      {rect = {500, 180, 640, 300}, colour = 0xFF585048},
      {rect = {540, 220, 580, 300}, colour = 0xFF282018},
    },
  },
  -- The keeper's boat rocking on the swell.
  {
    file = "Spr\\E_B1E1025040.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {120, 40}, colour = 0xFF8C4020, at = {300, 420}},
      {kind = "panel", size = {120, 40}, colour = 0xFF8C4020, at = {300, 424}},
      {kind = "panel", size = {120, 40}, colour = 0xFF8C4020, at = {300, 428}},
      {kind = "panel", size = {120, 40}, colour = 0xFF8C4020, at = {300, 424}},
    },
  },
  -- The harbour door, open: lit from inside, over the door of the harbour's wall.
  {
    file = "Spr\\E_Porteouverte_w40.SPR", kind = "spr",
    frames = {{kind = "solid", size = {40, 80}, colour = 0xFFE0C060, at = {540, 220}}},
  },
  -- The lever door's lock: the iron plate round the levers and the bar's slot.
  {
    file = "Jpg\\E_Puzzle_nez_w33.jpg", kind = "picture", size = {640, 480}, colour = 0xFF3C3024,
    rectangles = {
      {rect = {220, 100, 450, 260}, colour = 0xFF505860},
      {rect = {232, 112, 440, 136}, colour = 0xFF202020},
    },
  },
  {file = "Spr\\E_manetteg01w33.SPR", kind = "spr", frames = lever(301)},
  {file = "Spr\\E_manetted01w33.SPR", kind = "spr", frames = lever(362)},
  {file = "Spr\\E_Barre_puzzlew33.SPR", kind = "spr", frames = bar},
}
