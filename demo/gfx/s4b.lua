-- The pictures and sprites of the investigation board, the combination history and the credits,
-- placed on the 640 x 480 game screen. The board's vignettes lie where its cells are (the cells'
-- places are those of a 1024 x 768 design); each clue's frame is drawn at its own vignette.
files = {}

local function add(entry)
  files[#files + 1] = entry
end

-- ---- the investigation board ----

-- The board: cork, framed in dark wood; the large clue's place on the right.
add({
  file = "Jpg\\I_EnqueteFond.jpg", kind = "picture", size = {640, 480}, colour = 0xFF9C7448,
  rectangles = {
    {rect = {0, 0, 640, 12}, colour = 0xFF3C2814},
    {rect = {0, 468, 640, 480}, colour = 0xFF3C2814},
    {rect = {0, 0, 12, 480}, colour = 0xFF3C2814},
    {rect = {628, 0, 640, 480}, colour = 0xFF3C2814},
    {rect = {370, 90, 610, 370}, colour = 0xFF5C4428},
  },
})

-- The vignettes' top left corners: X = 49, 172, 293, 416 and Y = 32, 165, 297, 431 of 1024 x 768.
local column = {31, 108, 183, 260}
local row = {20, 103, 186, 269}
-- The small clues sit at (94.5 + 123 c, 97 + 132.8 r) of the game screen: each frame is moved back
-- onto its vignette.
local clueX = {94, 217, 340, 463}
local clueY = {97, 229, 362, 495}
local colours = {0xFFE0C070, 0xFFC0D8E8, 0xFFB8E0B0, 0xFFE8B0A0}

local small, large, marks = {}, {}, {}
for n = 1, 16 do
  local c = (n - 1) % 4
  local r = ((n - 1) - c) / 4
  local tint = colours[c + 1]
  small[n] = {
    kind = "panel", size = {60, 64}, colour = tint,
    at = {column[c + 1] + 5 - clueX[c + 1], row[r + 1] + 6 - clueY[r + 1]},
  }
  large[n] = {kind = "panel", size = {220, 260}, colour = tint, at = {380 - 784, 100 - 295}}
  marks[n] = {kind = "disc", size = 24, colour = 0xFFF0F0E0, at = {column[c + 1] + 23, row[r + 1] + 26}}
  add({
    file = "Spr\\I_EnqueteCache" .. (n < 10 and "0" or "") .. n .. ".SPR",
    kind = "spr",
    frames = {
      {kind = "panel", size = {70, 76}, colour = 0xFF6C5034, at = {column[c + 1], row[r + 1]}},
      {kind = "panel", size = {70, 76}, colour = 0xFFA08058, at = {column[c + 1], row[r + 1]}},
    },
  })
end
add({file = "Spr\\I_IndicesEnquetes_small.spr", kind = "spr", frames = small})
add({file = "Spr\\I_IndicesEnquetes.spr", kind = "spr", frames = large})
add({file = "Spr\\I_enquete_interrogation.SPR", kind = "spr", frames = marks})

-- ---- the combination history ----

add({
  file = "Jpg\\I_BricolageFond.jpg", kind = "picture", size = {640, 480}, colour = 0xFF2C3440,
  rows = {red = {32, 16}, green = {40, 16}, blue = {56, 12}},
})
-- The frame behind the five rows.
add({
  file = "Spr\\I_bricolage_cadre.SPR", kind = "spr",
  frames = {{kind = "panel", size = {432, 360}, colour = 0xFF485868, at = {124, 36}}},
})
-- The operator signs, centred in their cells: "+" between two operands or two results, "="
-- before the first result.
add({
  file = "Spr\\I_Formule.SPR", kind = "spr",
  frames = {
    {kind = "glyph", glyph = "gfx/glyphs/plus.txt", outline = 0xFFF0E0B0, centred = true},
    {kind = "glyph", glyph = "gfx/glyphs/equals.txt", outline = 0xFFF0E0B0, centred = true},
  },
})
-- The page buttons under the frame: normal, under the mouse, disabled, pressed.
local buttons = {{"debut", 271}, {"precedent", 297}, {"suivant", 324}, {"fin", 349}}
for i = 1, 4 do
  local x = buttons[i][2]
  add({
    file = "Spr\\I_bricolage_" .. buttons[i][1] .. ".SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {17, 17}, colour = 0xFFC0C8D0, at = {x, 426}},
      {kind = "panel", size = {17, 17}, colour = 0xFFF0F4F8, at = {x, 426}},
      {kind = "panel", size = {17, 17}, colour = 0xFF505860, at = {x, 426}},
      {kind = "panel", size = {17, 17}, colour = 0xFF909CA8, at = {x, 426}},
    },
  })
end

-- ---- the credits ----

-- The score page's night sky, then the two pages of names: the lighthouse at dusk, the quay.
add({
  file = "Jpg\\Generique_Score.jpg", kind = "picture", size = {640, 480},
  rows = {red = {8, 32}, green = {12, 24}, blue = {40, 8}},
})
add({
  file = "Jpg\\Generique_Phare.jpg", kind = "picture", size = {640, 480},
  rows = {red = {96, 4}, green = {48, 6}, blue = {64, 8}},
  rectangles = {
    {rect = {60, 160, 120, 480}, colour = 0xFFE8E0D0},
    {rect = {50, 120, 130, 160}, colour = 0xFFFFD040},
  },
})
add({
  file = "Jpg\\Generique_Quai.jpg", kind = "picture", size = {640, 480}, colour = 0xFF203048,
  rectangles = {{rect = {0, 380, 640, 480}, colour = 0xFF504030}},
})
