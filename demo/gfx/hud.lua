-- The sprites of the in-game interface (the HUD), drawn for the 640 x 480 screen: each picture
-- sits where the HUD's cell for it lies, at its top left `at` in screen pixels (the HUD makes its
-- sprites at the position (0, 0)). The gauges share the box at the right (574, 185), money and
-- capsule speed the one below it (574, 276); the QI counter is at the bottom left, the text
-- area's background along the bottom, the back-to-game button at the bottom right. Every file
-- is in the one folder "Spr": the HUD's names that spell it "SPR" or "spr" find it in any case.

-- Ten frames, the digits 0 to 9 drawn in gfx/glyphs/digit-N.txt, light on dark.
local function digits(x, y)
  local frames = {}
  for d = 0, 9 do
    frames[d + 1] = {
      kind = "glyph", glyph = "gfx/glyphs/digit-" .. d .. ".txt",
      outline = 0xFFF8E8A0, fill = 0xFF1A1A20, at = {x, y},
    }
  end
  return frames
end

-- A button's four frames (normal, under the mouse, disabled, pressed), a square of that side
-- centred on (x, y): the HUD's buttons keep their sprite at (0, 0), where the frames place it.
local function button(side, x, y, colour, over, pressed)
  local at = {x - side / 2, y - side / 2}
  return {
    {kind = "panel", size = {side, side}, colour = colour, at = at},
    {kind = "panel", size = {side, side}, colour = over, at = at},
    {kind = "panel", size = {side, side}, colour = 0xFF606060, at = at},
    {kind = "panel", size = {side, side}, colour = pressed, at = at},
  }
end

local function panel(w, h, colour, x, y)
  return {{kind = "panel", size = {w, h}, colour = colour, at = {x, y}}}
end

-- The capsule speed's needle: a short bar moving right and up, one frame a position.
local needle = {}
for i = 0, 9 do
  needle[i + 1] = {kind = "solid", size = {6, 6}, colour = 0xFFE04030, at = {580 + i * 5, 340 - i * 5}}
end

-- The hourglass, its sand brighter from frame to frame.
local sablier = {}
for i = 0, 7 do
  sablier[i + 1] = {kind = "solid", size = {25, 38}, colour = 0xFF806020 + i * 0x00100800, at = {603, 208}}
end

files = {
  -- The jump gauge: its box, the 61-row bar and the cursor the HUD moves along it.
  {file = "Spr\\I_saut_fond.SPR", kind = "spr", frames = panel(25, 75, 0xFF404858, 574, 185)},
  {file = "Spr\\I_saut_barre.SPR", kind = "spr", frames = panel(8, 61, 0xFF40A040, 599, 195)},
  {
    file = "Spr\\I_Saut_slider.SPR", kind = "spr",
    frames = {{kind = "solid", size = {15, 5}, colour = 0xFFF0F0F0, at = {0, 0}}},
  },
  -- The can and the hourglass: a box and a level bar each, the hourglass turning.
  {file = "Spr\\I_atelier_bulles_fond.SPR", kind = "spr", frames = panel(66, 87, 0xFF405060, 574, 185)},
  {file = "Spr\\I_atelier_bulles_barre.SPR", kind = "spr", frames = panel(12, 56, 0xFF3080D0, 589, 198)},
  {file = "Spr\\I_Atelier_sablier_fond.SPR", kind = "spr", frames = panel(66, 87, 0xFF605040, 574, 185)},
  {file = "Spr\\I_Atelier_sablier_barre.SPR", kind = "spr", frames = panel(12, 58, 0xFFD0A030, 589, 198)},
  {file = "Spr\\I_Atelier_sablier.SPR", kind = "spr", frames = sablier},
  -- The altimeter: its box and the cursor the HUD places.
  {file = "Spr\\I_Atelier_Altimetre_fond.SPR", kind = "spr", frames = panel(66, 87, 0xFF405040, 574, 185)},
  {
    file = "Spr\\I_Atelier_Altimetre_slider.SPR", kind = "spr",
    frames = {{kind = "solid", size = {12, 4}, colour = 0xFFF0F0F0, at = {0, 0}}},
  },
  -- The capsule speed: its box and the needle's positions.
  {file = "Spr\\I_Atelier_vitesse_fond.SPR", kind = "spr", frames = panel(66, 87, 0xFF404060, 574, 276)},
  {file = "Spr\\I_Atelier_vitesse_aiguille.SPR", kind = "spr", frames = needle},
  -- The money: its box and four digits. The HUD sizes the box's cell from its sprite's frame at
  -- the 1024 x 768 design size (105 x 139): the frame has that size, the 66 x 87 box at its
  -- bottom right, clear above and left of it, so the cell is the box on the 640 x 480 screen.
  {
    file = "Spr\\I_Argent.spr", kind = "spr",
    frames = {{kind = "panel", size = {66, 87}, colour = 0xFF5A4A30, margin = {39, 52, 0, 0}, at = {535, 224}}},
  },
  {file = "Spr\\I_Argent1.spr", kind = "spr", frames = digits(585, 284)},
  {file = "Spr\\I_Argent2.spr", kind = "spr", frames = digits(597, 284)},
  {file = "Spr\\I_Argent3.spr", kind = "spr", frames = digits(609, 284)},
  {file = "Spr\\I_Argent4.spr", kind = "spr", frames = digits(621, 284)},
  -- The QI: its box (normal, highlighted) and three digits.
  {
    file = "Spr\\I_Atelier_QI.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {64, 80}, colour = 0xFF4A3A60, at = {7, 376}},
      {kind = "panel", size = {64, 80}, colour = 0xFF8A6AC0, at = {7, 376}},
    },
  },
  {file = "Spr\\I_atelier_compteur_A_1.SPR", kind = "spr", frames = digits(20, 378)},
  {file = "Spr\\I_atelier_compteur_A_2.SPR", kind = "spr", frames = digits(32, 378)},
  {file = "Spr\\I_atelier_compteur_A_3.SPR", kind = "spr", frames = digits(43, 378)},
  -- The dialogue text's background.
  {file = "Spr\\I_zonetexte.SPR", kind = "spr", frames = panel(500, 106, 0xC0202830, 74, 368)},
  -- The buttons: back to the game, and the text's scroll arrows.
  {file = "Spr\\I_Quitter.SPR", kind = "spr", frames = button(44, 616, 426, 0xFF803030, 0xFFB04040, 0xFF501818)},
  {file = "Spr\\I_atelier_txt_haut.SPR", kind = "spr", frames = button(18, 579, 390, 0xFF607080, 0xFF8090A0, 0xFF404850)},
  {file = "Spr\\I_atelier_txt_bas.SPR", kind = "spr", frames = button(18, 579, 459, 0xFF607080, 0xFF8090A0, 0xFF404850)},
  -- The frames of the object in hand (top left) and of the object just taken (top right).
  {file = "Spr\\A_Cadre_objet_tenu.SPR", kind = "spr", frames = panel(63, 63, 0xFF303838, 14, 19)},
  {file = "Spr\\A_prise_objet.SPR", kind = "spr", frames = panel(63, 63, 0xFF383030, 564, 45)},
  -- The shell of the first room: on the floor, and as the object taken.
  {
    file = "Spr\\coquillage.spr", kind = "spr",
    frames = {{kind = "panel", size = {70, 35}, colour = 0xFFF0D8C0, at = {160, 380}}},
  },
  {
    file = "Spr\\coquillage_objet.spr", kind = "spr",
    frames = {{kind = "panel", size = {40, 24}, colour = 0xFFF0D8C0, centred = true}},
  },
}
