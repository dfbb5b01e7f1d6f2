-- The close-ups of four puzzles: the fuel taps of the cellar, the carved symbols of the
-- entrance, the lamp's control box and the keeper's safe. Each picture fills the screen; a panel
-- of buttons is one sprite holding, for each button in turn, its frame up and its frame pressed.

-- Panels of that size centred on the sprite's position, one frame for each colour.
local function panels(size, colours)
  local frames = {}
  for i = 1, #colours do
    frames[i] = {kind = "panel", size = size, colour = colours[i], centred = true}
  end
  return frames
end

-- Sixteen buttons, each a shade of the colour up and the pressed colour.
local function buttons(size, up, pressed)
  local colours = {}
  for k = 0, 15 do
    colours[2 * k + 1] = up + k * 0x040404
    colours[2 * k + 2] = pressed
  end
  return panels(size, colours)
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
  {file = "Spr\\E_Boutons_w25.SPR", kind = "spr", frames = buttons({56, 50}, 0xFF606870, 0xFFC0A030)},
  {file = "Spr\\E_Boutons_w26.SPR", kind = "same", as = "Spr\\E_Boutons_w25.SPR"},
  -- The carved symbols.
  close_up("Jpg\\PT_ideogrammes.jpg", 0xFF5C5850, symbol_stone),
  {file = "Spr\\PT_Boutons_w03.SPR", kind = "spr", frames = buttons({50, 44}, 0xFF686058, 0xFFE0D0A0)},
  -- The control box: the mirror's dials, two needles of eleven steps, four arrows, the lava,
  -- the light beam and the lamp (off the target, on it).
  close_up("Jpg\\SP_miroir.jpg", 0xFF202428,
           {{rect = {100, 80, 540, 360}, colour = 0xFF3A4048},
            {rect = {130, 100, 220, 180}, colour = 0xFFD8D0B8},
            {rect = {420, 100, 510, 180}, colour = 0xFFD8D0B8}}),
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
  {file = "Spr\\SP_FG_01.SPR", kind = "spr", frames = panels({64, 30}, {0xFF607080, 0xFFA0B0C0})},
  {file = "Spr\\SP_FD_01.SPR", kind = "same", as = "Spr\\SP_FG_01.SPR"},
  {file = "Spr\\SP_FG_02.SPR", kind = "same", as = "Spr\\SP_FG_01.SPR"},
  {file = "Spr\\SP_FD_02.SPR", kind = "same", as = "Spr\\SP_FG_01.SPR"},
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
  {file = "Spr\\SC_annuler.SPR", kind = "spr", frames = panels({34, 34}, {0xFF904040, 0xFFC06060})},
  {file = "Spr\\SC_valider.SPR", kind = "spr", frames = panels({50, 28}, {0xFF409040, 0xFF60C060})},
  {file = "Spr\\SC_bouton01.SPR", kind = "spr", frames = panels({24, 24}, {0xFF707070, 0xFFB0B0B0})},
  {file = "Spr\\SC_bouton05.SPR", kind = "spr", frames = panels({52, 20}, {0xFF707070, 0xFFB0B0B0})},
  {file = "Spr\\SC_diode.SPR", kind = "spr",
   frames = {{kind = "disc", size = 12, colour = 0xFF20E020, at = {600, 40}},
             {kind = "disc", size = 12, colour = 0xFFE02020, at = {600, 40}}}},
}
