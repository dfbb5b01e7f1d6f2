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

-- The clues' drawings, each a list of parts on a 48 x 48 square: {kind, x, y, width, height,
-- colour, outline, points (on the part's box) or sides, inner}. The small clue draws them at
-- their size, the large one four times larger.
local ink = 0xFF2C2014
local function part(kind, x, y, w, h, colour, outline, extra)
  local p = {kind = kind, x = x, y = y, w = w, h = h, colour = colour, outline = outline}
  if extra then p.points, p.sides, p.inner = extra.points, extra.sides, extra.inner end
  return p
end
local function note(tilt)
  return {
    part("polygon", 6, 4, 36, 40, 0xFFF4F0E4, ink,
         {points = {tilt, 0, 36, tilt, 36 - tilt, 40, 0, 40 - tilt}}),
    part("solid", 12, 14, 22, 2, ink), part("solid", 12, 21, 24, 2, ink),
    part("solid", 12, 28, 18, 2, ink), part("disc", 21, 2, 6, 6, 0xFFC03020),
  }
end
local drawings = {
  -- the lamp, out: a dark glass on a brass foot
  {part("polygon", 16, 2, 16, 8, 0xFF806030, ink, {points = {8, 0, 16, 8, 0, 8}}),
   part("polygon", 12, 9, 24, 28, 0xFF4C5460, ink, {sides = 8}),
   part("solid", 14, 36, 20, 4, 0xFF806030), part("solid", 10, 40, 28, 5, 0xFF604820)},
  -- the keeper's notebook
  {part("solid", 9, 4, 30, 40, 0xFF7A4A28), part("solid", 12, 6, 26, 36, 0xFFF0E8D0),
   part("solid", 9, 4, 4, 40, 0xFF4A2A14), part("solid", 17, 14, 16, 2, ink),
   part("solid", 17, 20, 18, 2, ink), part("solid", 17, 26, 14, 2, ink),
   part("solid", 17, 32, 17, 2, ink)},
  -- the cracked lens
  {part("polygon", 4, 4, 40, 40, 0xFFA8D0E8, 0xFF506878, {sides = 24}),
   part("polygon", 14, 6, 20, 36, ink, nil,
        {points = {6, 0, 9, 0, 5, 12, 14, 18, 8, 36, 6, 36, 10, 19, 1, 13}})},
  -- the burnt relay: a box, its two poles and the scorch
  {part("solid", 6, 12, 36, 28, 0xFF8C8C88), part("solid", 12, 6, 6, 8, 0xFFB08040),
   part("solid", 30, 6, 6, 8, 0xFFB08040),
   part("polygon", 12, 14, 24, 24, 0xFF181410, nil, {sides = 9, inner = 0.45})},
  -- the empty can
  {part("polygon", 8, 6, 32, 40, 0xFFC84030, ink,
        {points = {8, 0, 32, 0, 32, 40, 0, 40, 0, 8}}),
   part("solid", 16, 10, 12, 4, ink), part("polygon", 4, 2, 10, 10, 0xFF909090, ink,
   {points = {0, 4, 6, 0, 10, 4, 4, 10}}),
   part("polygon", 12, 20, 20, 20, 0, 0xFFF0D0C0, {points = {0, 0, 20, 20, 20, 0, 0, 20}})},
  -- the radio
  {part("solid", 4, 14, 40, 30, 0xFF6A5440), part("solid", 30, 2, 2, 14, ink),
   part("disc", 8, 20, 18, 18, 0xFF302820), part("solid", 30, 20, 10, 6, 0xFFE8D890),
   part("disc", 31, 30, 8, 8, 0xFFB0A070)},
  -- the boat gone: the sea, the boat's place an outline over it
  {part("solid", 0, 32, 48, 16, 0xFF305878),
   part("polygon", 4, 22, 40, 12, 0, 0xFFF0F0F0, {points = {0, 0, 40, 0, 32, 12, 8, 12}}),
   part("polygon", 22, 4, 14, 18, 0, 0xFFF0F0F0, {points = {0, 0, 14, 18, 0, 18}})},
  -- the cellar key
  {part("polygon", 2, 14, 20, 20, 0xFFC8A040, ink, {sides = 12}),
   part("disc", 8, 20, 8, 8, 0xFF9C7448), part("solid", 20, 22, 24, 5, 0xFFC8A040),
   part("solid", 34, 27, 4, 7, 0xFFC8A040), part("solid", 40, 27, 4, 9, 0xFFC8A040)},
}
for n = 9, 16 do drawings[n] = note(n % 3 * 2) end

-- The parts of a drawing at a scale, the square's top left at (left, top) of the frame.
local function drawn(parts, scale, left, top)
  local list = {}
  for i = 1, #parts do
    local p = parts[i]
    local out = {kind = p.kind, colour = p.colour, outline = p.outline, sides = p.sides,
                 inner = p.inner, at = {left + p.x * scale, top + p.y * scale}}
    if p.kind == "disc" then
      out.size = p.w * scale
    else
      out.size = {p.w * scale, p.h * scale}
    end
    if p.points then
      out.points = {}
      for k = 1, #p.points do out.points[k] = p.points[k] * scale end
    end
    list[i] = out
  end
  return list
end

-- A found clue's vignette: a wooden frame round its picture, lighter under the mouse.
local function vignette(colour, x, y)
  return {kind = "solid", size = {70, 76}, colour = 0, at = {x, y},
          over = {{kind = "solid", size = {70, 5}, colour = colour, at = {0, 0}},
                  {kind = "solid", size = {70, 5}, colour = colour, at = {0, 71}},
                  {kind = "solid", size = {5, 66}, colour = colour, at = {0, 5}},
                  {kind = "solid", size = {5, 66}, colour = colour, at = {65, 5}}}}
end

local small, large, marks = {}, {}, {}
for n = 1, 16 do
  local c = (n - 1) % 4
  local r = ((n - 1) - c) / 4
  local tint = colours[c + 1]
  small[n] = {
    kind = "panel", size = {60, 64}, colour = tint,
    at = {column[c + 1] + 5, row[r + 1] + 6}, from = {clueX[c + 1], clueY[r + 1]},
    over = drawn(drawings[n], 1, 6, 8),
  }
  large[n] = {kind = "panel", size = {220, 260}, colour = tint, at = {380, 100}, from = {784, 295},
              over = drawn(drawings[n], 4, 14, 34)}
  marks[n] = {kind = "disc", size = 24, colour = 0xFFF0F0E0, at = {column[c + 1] + 23, row[r + 1] + 26},
              over = {{kind = "glyph", glyph = "gfx/glyphs/question.txt", outline = ink,
                       fill = 0xFFC03020}}}
  add({
    file = "Spr\\I_EnqueteCache" .. (n < 10 and "0" or "") .. n .. ".SPR",
    kind = "spr",
    frames = {vignette(0xFF6C5034, column[c + 1], row[r + 1]),
              vignette(0xFFE8C890, column[c + 1], row[r + 1])},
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
-- Their arrows: to the first page, back, on, to the last.
local arrows = {
  {{kind = "solid", size = {2, 9}, colour = ink, at = {3, 4}},
   {kind = "polygon", size = {7, 9}, points = {0, 4.5, 7, 0, 7, 9}, colour = ink, at = {6, 4}}},
  {{kind = "polygon", size = {7, 9}, points = {0, 4.5, 7, 0, 7, 9}, colour = ink}},
  {{kind = "polygon", size = {7, 9}, points = {7, 4.5, 0, 0, 0, 9}, colour = ink}},
  {{kind = "polygon", size = {7, 9}, points = {7, 4.5, 0, 0, 0, 9}, colour = ink, at = {4, 4}},
   {kind = "solid", size = {2, 9}, colour = ink, at = {12, 4}}},
}
local buttons = {{"debut", 271}, {"precedent", 297}, {"suivant", 324}, {"fin", 349}}
for i = 1, 4 do
  local x = buttons[i][2]
  local frames = {
    {kind = "panel", size = {17, 17}, colour = 0xFFC0C8D0, at = {x, 426}},
    {kind = "panel", size = {17, 17}, colour = 0xFFF0F4F8, at = {x, 426}},
    {kind = "panel", size = {17, 17}, colour = 0xFF505860, at = {x, 426}},
    {kind = "panel", size = {17, 17}, colour = 0xFF909CA8, at = {x, 426}},
  }
  for f = 1, 4 do frames[f].over = arrows[i] end
  add({file = "Spr\\I_bricolage_" .. buttons[i][1] .. ".SPR", kind = "spr", frames = frames})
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
