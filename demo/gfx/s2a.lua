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

-- The burning, above the writing: a charred front with a ragged, glowing edge creeping down the
-- letter in six frames, the last one kept, inside the sheet (150..490 x 60..420).
local burn = {}
local ragged = {0, 14, 6, 20, 9, 3, 16, 11, 5, 18, 8, 13, 2, 17, 10, 6}
for n = 0, 5 do
  local h = 16 + n * 16
  -- down the right side, along the front from right to left, up the left side
  local points = {8, 0, 292, 0}
  for k = 1, 3 do
    points[#points + 1] = 300 - ragged[k * 3] / 2
    points[#points + 1] = h * k / 5
  end
  for k = #ragged, 0, -1 do
    points[#points + 1] = k * 300 / #ragged
    points[#points + 1] = h - 1 - (ragged[k + 1] or 0) * (h - 2) / 40
  end
  for k = 3, 1, -1 do
    points[#points + 1] = ragged[k * 4] / 2
    points[#points + 1] = h * k / 5
  end
  burn[n + 1] = {kind = "polygon", size = {300, h}, points = points, colour = 0xFF4C2C14,
                 outline = 0xFFE07020, at = {170, 80}}
end
-- The keeper's boat, 120 x 40 pixels from (300, y).
local function boat(y)
  return {
    kind = "solid", size = {120, 40}, colour = 0, at = {300, y},
    over = {
      {kind = "solid", size = {2, 26}, colour = 0xFF403830, at = {78, 0}},
      {kind = "disc", size = 4, colour = 0xFFFFE8A0, at = {77, 0}},
      {kind = "panel", size = {32, 16}, colour = 0xFFC8C0B0, at = {30, 8}},
      {kind = "solid", size = {8, 6}, colour = 0xFFF0C060, at = {35, 12}},
      {kind = "solid", size = {8, 6}, colour = 0xFFF0C060, at = {49, 12}},
      {kind = "polygon", size = {120, 16}, colour = 0xFF8C4020, outline = 0xFF3C1808,
       points = {0, 0, 119, 0, 108, 15, 10, 15}, at = {0, 24}},
      {kind = "solid", size = {116, 2}, colour = 0xFFE0D8C8, at = {2, 26}},
    },
  }
end

files = {
  -- The burnt letter: a yellowed sheet lying on the table, written in ink, its lower right
  -- corner burnt away to a ragged, charred edge.
  {
    file = "Jpg\\zoom_papier.jpg", kind = "rendered view", scene = "Db\\piece_salle.db",
    eye = {0, 0, 0}, look = {-0.6, 0.25, 1}, fov = 16, background = 0xFF302418,
    marks = {
      {kind = "polygon", size = {340, 360}, at = {150, 60}, colour = 0xFFD8C890,
       outline = 0xFF8C7448,
       points = {0, 4, 120, 0, 338, 2, 340, 250, 318, 262, 330, 281, 300, 290, 306, 312, 276,
                 318, 270, 341, 240, 334, 226, 352, 196, 346, 180, 360, 6, 358, 2, 180},
       over = {
         -- the burn's scorched rim along the torn edge
         {kind = "polygon", size = {170, 112}, at = {170, 248}, colour = 0xFF6C4418,
          points = {170, 2, 148, 14, 160, 33, 130, 42, 136, 64, 106, 70, 100, 93, 70, 86, 56,
                    104, 26, 98, 10, 112, 0, 112, 24, 92, 54, 96, 64, 78, 92, 84, 98, 60, 124, 54,
                    118, 30, 146, 22, 136, 6}},
         -- the handwriting: lines of words in ink below the burn
         {kind = "solid", size = {62, 3}, colour = 0xFF3C3028, at = {30, 140}},
         {kind = "solid", size = {40, 3}, colour = 0xFF3C3028, at = {30, 166}},
         {kind = "solid", size = {96, 3}, colour = 0xFF3C3028, at = {78, 166}},
         {kind = "solid", size = {70, 3}, colour = 0xFF3C3028, at = {182, 166}},
         {kind = "solid", size = {56, 3}, colour = 0xFF3C3028, at = {260, 166}},
         {kind = "solid", size = {110, 3}, colour = 0xFF3C3028, at = {30, 192}},
         {kind = "solid", size = {48, 3}, colour = 0xFF3C3028, at = {148, 192}},
         {kind = "solid", size = {120, 3}, colour = 0xFF3C3028, at = {204, 192}},
         {kind = "solid", size = {84, 3}, colour = 0xFF3C3028, at = {30, 218}},
         {kind = "solid", size = {130, 3}, colour = 0xFF3C3028, at = {122, 218}},
         {kind = "solid", size = {50, 3}, colour = 0xFF3C3028, at = {260, 218}},
         {kind = "solid", size = {150, 3}, colour = 0xFF3C3028, at = {30, 244}},
         {kind = "solid", size = {92, 3}, colour = 0xFF3C3028, at = {190, 244}},
         {kind = "solid", size = {66, 3}, colour = 0xFF3C3028, at = {30, 270}},
         {kind = "solid", size = {104, 3}, colour = 0xFF3C3028, at = {104, 270}},
         {kind = "solid", size = {90, 3}, colour = 0xFF3C3028, at = {216, 270}},
         -- the signature
         {kind = "polygon", size = {60, 14}, at = {40, 292}, outline = 0xFF3C3028,
          points = {0, 12, 10, 0, 18, 12, 28, 2, 36, 12, 46, 4, 60, 10, 46, 6, 36, 14, 28, 5, 18,
                    14, 10, 3}},
       }},
    },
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
  -- The telescope: the bay at night seen through its lens, the sea below the horizon, the
  -- harbour's wall on the right with its door.
  {
    file = "Jpg\\vue_temple01.jpg", kind = "rendered view", scene = "Db\\vue_baie.db",
    eye = {0, 0, 0}, look = {-0.12, 0.05, 1}, fov = 24, background = 0xFF101828,
    marks = {
      {kind = "panel", size = {140, 300}, colour = 0xFF484038, at = {500, 180},
       over = {{kind = "solid", size = {140, 6}, colour = 0xFF2C241C, at = {0, 40}},
               {kind = "solid", size = {140, 6}, colour = 0xFF2C241C, at = {0, 80}},
               {kind = "solid", size = {140, 6}, colour = 0xFF2C241C, at = {0, 160}},
               {kind = "solid", size = {140, 6}, colour = 0xFF2C241C, at = {0, 240}},
               {kind = "solid", size = {140, 24}, colour = 0xFF1C2420, at = {0, 276}},
               {kind = "solid", size = {40, 80}, colour = 0xFF282018, at = {40, 40}}}},
    },
  },
  -- The keeper's boat rocking on the swell: a dark hull, its wheelhouse with a lit window, a
  -- mast with its riding light.
  {file = "Spr\\E_B1E1025040.SPR", kind = "spr",
   frames = {boat(420), boat(424), boat(428), boat(424)}},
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
