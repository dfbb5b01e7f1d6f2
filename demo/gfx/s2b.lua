-- The close-ups of four puzzles: the fuel taps of the cellar, the carved symbols of the
-- entrance, the lamp's control box and the keeper's safe. Each picture fills the screen; a panel
-- of buttons is one sprite holding, for each button in turn, its frame up and its frame pressed.
-- The screens make these sprites at the screen's top left and their cells do not move them: each
-- frame is drawn at its place on the screen, inside the cell that takes its clicks.

local function round(v) return (v + 0.5) - (v + 0.5) % 1 end

-- A panel of that colour filling a cell, `inset` screen pixels inside its edges. The
-- cells are given as the screens give them, {x, y, width, height} on the 1024 x 768 design of
-- the 640 x 480 screen.
local function in_cell(cell, inset, colour)
  local s = 5 / 8
  local left, top = round(cell[1] * s) + inset, round(cell[2] * s) + inset
  local right, bottom = round((cell[1] + cell[3]) * s) - inset, round((cell[2] + cell[4]) * s) - inset
  return {kind = "panel", size = {right - left, bottom - top}, colour = colour, at = {left, top}}
end

-- A key of a cell: its frame up, then pressed.
local function key(cell, up, pressed)
  return {in_cell(cell, 1, up), in_cell(cell, 1, pressed)}
end

-- A key with a mark drawn on both its frames, dark up and light pressed.
local function marked(cell, up, pressed, mark)
  local function inked(colour)
    return {kind = mark.kind, size = mark.size, points = mark.points, colour = colour}
  end
  local frames = key(cell, up, pressed)
  frames[1].over = {inked(0xFF181818)}
  frames[2].over = {inked(0xFFF8F8F0)}
  return frames
end

local left_arrow = {kind = "polygon", size = {14, 14}, points = {0, 7, 14, 0, 14, 14}}
local right_arrow = {kind = "polygon", size = {14, 14}, points = {14, 7, 0, 0, 0, 14}}
local cross = {kind = "polygon", size = {16, 16},
               points = {2, 0, 8, 6, 14, 0, 16, 2, 10, 8, 16, 14, 14, 16, 8, 10, 2, 16, 0, 14,
                         6, 8, 0, 2}}
local tick = {kind = "polygon", size = {22, 16}, points = {0, 8, 3, 5, 8, 10, 19, 0, 22, 3, 8, 16}}

-- A tap's wheel, its rim and spokes in that colour.
local function wheel(colour)
  return {{kind = "polygon", size = {22, 22}, sides = 10, outline = colour},
          {kind = "solid", size = {2, 18}, colour = colour},
          {kind = "solid", size = {18, 2}, colour = colour},
          {kind = "disc", size = 6, colour = colour}}
end

-- Sixteen taps in four rows of four, tap k = i + 4 j in the cell at column i and row j (the
-- first cell, then steps across and down), each its wheel on a shade of the colour up and on the
-- pressed colour.
local function buttons(first, stepX, stepY, up, pressed)
  local frames = {}
  for k = 0, 15 do
    local i = k % 4
    local j = (k - i) / 4
    local cell = {first[1] + stepX * i, first[2] + stepY * j, first[3], first[4]}
    frames[2 * k + 1] = in_cell(cell, 2, up + k * 0x040404)
    frames[2 * k + 1].over = wheel(0xFF181818)
    frames[2 * k + 2] = in_cell(cell, 2, pressed)
    frames[2 * k + 2].over = wheel(0xFF402000)
  end
  return frames
end

-- The carved symbols: button k shows sign k, its stone darker up than pressed.
local function signs(first, stepX, stepY, up, pressed)
  local frames = {}
  for k = 0, 15 do
    local i = k % 4
    local j = (k - i) / 4
    local cell = {first[1] + stepX * i, first[2] + stepY * j, first[3], first[4]}
    local glyph = "gfx/glyphs/signe-" .. (k < 10 and "0" or "") .. k .. ".txt"
    frames[2 * k + 1] = in_cell(cell, 2, up)
    frames[2 * k + 1].over = {{kind = "glyph", glyph = glyph, outline = 0xFF201C18}}
    frames[2 * k + 2] = in_cell(cell, 2, pressed)
    frames[2 * k + 2].over = {{kind = "glyph", glyph = glyph, outline = 0xFFA02818}}
  end
  return frames
end

-- A full-screen picture of that colour with the rectangles painted over it.
local function close_up(file, colour, rectangles)
  return {file = file, kind = "picture", size = {640, 480}, colour = colour,
          rectangles = rectangles}
end

local tap_board = {{rect = {240, 76, 420, 400}, colour = 0xFF383C40}}
local symbol_stone = {{rect = {258, 124, 424, 430}, colour = 0xFF807468}}

files = {
  -- The taps, two panels.
  close_up("Jpg\\E_Puzzle_robinet_w25.jpg", 0xFF302820, tap_board),
  close_up("Jpg\\E_Puzzle_robinet_w26.jpg", 0xFF283020, tap_board),
  -- The cells of the taps' screen: the first {399, 138, 62, 56}, then 70 across and 80 down.
  {file = "Spr\\E_Boutons_w25.SPR", kind = "spr",
   frames = buttons({399, 138, 62, 56}, 70, 80, 0xFF606870, 0xFFC0A030)},
  {file = "Spr\\E_Boutons_w26.SPR", kind = "same", as = "Spr\\E_Boutons_w25.SPR"},
  -- The carved symbols.
  close_up("Jpg\\PT_ideogrammes.jpg", 0xFF5C5850, symbol_stone),
  -- The cells of the symbols' screen: the first {427, 213, 56, 50}, then 62 across and 71 down.
  {file = "Spr\\PT_Boutons_w03.SPR", kind = "spr",
   frames = signs({427, 213, 56, 50}, 62, 71, 0xFF8C8270, 0xFFE0D0A0)},
  -- The control box: the mirror's dials, two needles of eleven steps, four arrows, the lava,
  -- the light beam and the lamp (off the target, on it).
  close_up("Jpg\\SP_miroir.jpg", 0xFF202428, (function()
    local r = {{rect = {100, 80, 540, 360}, colour = 0xFF3A4048},
               {rect = {130, 100, 220, 180}, colour = 0xFFD8D0B8},
               {rect = {420, 100, 510, 180}, colour = 0xFFD8D0B8}}
    -- each dial's scale under its needle's eleven steps, every fifth tick longer
    for v = 0, 10 do
      local long = 0
      if v % 5 == 0 then long = 6 end
      r[#r + 1] = {rect = {141 + 7 * v, 144, 143 + 7 * v, 150 + long}, colour = 0xFF282420}
      r[#r + 1] = {rect = {431 + 7 * v, 144, 433 + 7 * v, 150 + long}, colour = 0xFF282420}
    end
    return r
  end)()),
  {file = "Spr\\SP_Ai_G.SPR", kind = "spr", frames = (function()
    local f = {}
    for v = 0, 10 do
      f[v + 1] = {kind = "solid", size = {4, 30}, colour = 0xFFC02020, at = {140 + 7 * v, 110}}
    end
    return f
  end)()},
  {file = "Spr\\SP_Ai_D.SPR", kind = "spr", frames = (function()
    local f = {}
    for v = 0, 10 do
      f[v + 1] = {kind = "solid", size = {4, 30}, colour = 0xFFC02020, at = {430 + 7 * v, 110}}
    end
    return f
  end)()},
  -- The arrows, each in its cell: left needle down and up, right needle down and up.
  {file = "Spr\\SP_FG_01.SPR", kind = "spr",
   frames = marked({196, 484, 70, 34}, 0xFF607080, 0xFFA0B0C0, left_arrow)},
  {file = "Spr\\SP_FD_01.SPR", kind = "spr",
   frames = marked({284, 484, 70, 34}, 0xFF607080, 0xFFA0B0C0, right_arrow)},
  {file = "Spr\\SP_FG_02.SPR", kind = "spr",
   frames = marked({674, 484, 70, 34}, 0xFF607080, 0xFFA0B0C0, left_arrow)},
  {file = "Spr\\SP_FD_02.SPR", kind = "spr",
   frames = marked({758, 484, 70, 34}, 0xFF607080, 0xFFA0B0C0, right_arrow)},
  {file = "Spr\\SP_Lave.SPR", kind = "spr",
   frames = {{kind = "solid", size = {120, 20}, colour = 0xFFE04010, at = {260, 380}}}},
  {file = "Spr\\SP_Lumen.SPR", kind = "spr",
   frames = {{kind = "solid", size = {200, 8}, colour = 0xFFFFF0A0, at = {220, 60}}}},
  {file = "Spr\\SP_LL.SPR", kind = "spr",
   frames = {{kind = "disc", size = 24, colour = 0xFF806020, at = {308, 200}},
             {kind = "disc", size = 24, colour = 0xFFFFE060, at = {308, 200}}}},
  -- The safe: two rules' pictures, the figures, the focus, the keys and the diode.
  close_up("Jpg\\SC_puzzle_fond.jpg", 0xFF2C2C30, {{rect = {250, 110, 410, 320}, colour = 0xFF50545C}}),
  close_up("Jpg\\SL_puzzle_fond.jpg", 0xFF302C2C, {{rect = {250, 110, 410, 320}, colour = 0xFF5C5450}}),
  -- "Spr\\SC_points_barre.SPR", the figures in base 20, is the vending machine's (s3b.lua).
  {file = "Spr\\SC_focus.SPR", kind = "spr",
   frames = {{kind = "solid", size = {36, 3}, colour = 0xFFFFD040, at = {268, 226}},
             {kind = "solid", size = {36, 3}, colour = 0xFFFFD040, at = {340, 226}}}},
  -- The keys, each in its cell: clear (a cross), validate (a tick), the dot and the bar.
  {file = "Spr\\SC_annuler.SPR", kind = "spr",
   frames = marked({426, 426, 56, 56}, 0xFF904040, 0xFFC06060, cross)},
  {file = "Spr\\SC_valider.SPR", kind = "spr",
   frames = marked({547, 429, 83, 48}, 0xFF409040, 0xFF60C060, tick)},
  {file = "Spr\\SC_bouton01.SPR", kind = "spr",
   frames = marked({436, 372, 41, 40}, 0xFF707070, 0xFFB0B0B0, {kind = "disc", size = 8})},
  {file = "Spr\\SC_bouton05.SPR", kind = "spr",
   frames = marked({545, 378, 86, 33}, 0xFF707070, 0xFFB0B0B0, {kind = "solid", size = {30, 5}})},
  {file = "Spr\\SC_diode.SPR", kind = "spr",
   frames = {{kind = "disc", size = 12, colour = 0xFF20E020, at = {600, 40}},
             {kind = "disc", size = 12, colour = 0xFFE02020, at = {600, 40}}}},
}
