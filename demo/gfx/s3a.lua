-- The pictures and sprites of the shapes box (screen "Polygones") and of the foghorn's harmonic
-- educator (screen "EducateurHarmonique"). Both screens are laid out on 1024 x 768 and drawn on
-- the 640 x 480 game screen: every position and size below is the layout's pixel times 5 / 8.
local function px(v)
  local scaled = v * 5 / 8
  return scaled - scaled % 1
end

-- A solid frame of the layout's rectangle.
local function spot(x, y, w, h, colour)
  return {kind = "solid", size = {px(w), px(h)}, colour = colour, at = {px(x), px(y)}}
end

-- The number each shape button stands for: a polygon of that many sides up to six, a star of
-- that many points above.
local sidesOf = {8, 3, 7, 10, 6, 9, 11, 5, 4, 12}

local function shape(n, colour, outline)
  local sides = sidesOf[n + 1]
  local drawn = {kind = "polygon", size = {26, 26}, sides = sides, colour = colour,
                 outline = outline}
  if sides > 6 then drawn.inner = 0.55 end
  return drawn
end

-- The number in digits, centred.
local function number(n, colour, fill)
  local value = sidesOf[n + 1]
  local digits = {}
  if value >= 10 then
    digits = {{kind = "glyph", glyph = "gfx/glyphs/digit-1.txt", outline = colour, fill = fill,
               at = {4, 9}},
              {kind = "glyph", glyph = "gfx/glyphs/digit-" .. (value - 10) .. ".txt",
               outline = colour, fill = fill, at = {16, 9}}}
  else
    digits = {{kind = "glyph", glyph = "gfx/glyphs/digit-" .. value .. ".txt", outline = colour,
               fill = fill}}
  end
  return digits
end

-- The shape buttons: frame 2 n up, 2 n + 1 pressed, each at its button's place, showing its shape
-- or, on the second panel, its number.
local function buttons(up, pressed, numbers)
  local list = {}
  for n = 0, 9 do
    local x, y = 376 + 58 * (n % 5), 115
    if n >= 5 then y = 220 end
    list[2 * n + 1] = spot(x, y, 52, 60, up)
    list[2 * n + 2] = spot(x + 2, y + 2, 48, 56, pressed)
    if numbers then
      list[2 * n + 1].over = number(n, 0xFFF0E8D0, up)
      list[2 * n + 2].over = number(n, 0xFFFFF0A0, pressed)
    else
      list[2 * n + 1].over = {shape(n, 0xFFE8D8B0, 0xFF382818)}
      list[2 * n + 2].over = {shape(n, 0xFFFFE070, 0xFF382818)}
    end
  end
  return list
end

-- The operator diodes: frame 4 i + k beside shape i, minus, plus, times, divide, each its sign in
-- white on its colour.
local operators = {}
local operatorColours = {0xFFE04040, 0xFF40E040, 0xFF4080F0, 0xFFE0E040}
local white = 0xFFFFFFFF
local operatorSigns = {
  {{kind = "solid", size = {6, 2}, colour = white}},
  {{kind = "solid", size = {6, 2}, colour = white}, {kind = "solid", size = {2, 6}, colour = white}},
  {{kind = "polygon", size = {8, 8}, colour = white,
    points = {1, 0, 4, 3, 7, 0, 8, 1, 5, 4, 8, 7, 7, 8, 4, 5, 1, 8, 0, 7, 3, 4, 0, 1}}},
  {{kind = "solid", size = {6, 2}, colour = white},
   {kind = "solid", size = {2, 2}, colour = white, at = {4, 1}},
   {kind = "solid", size = {2, 2}, colour = white, at = {4, 7}}},
}
for i = 0, 9 do
  local x, y = 376 + 58 * (i % 5) + 18, 95
  if i >= 5 then y = 285 end
  for k = 0, 3 do
    operators[4 * i + k + 1] = {kind = "disc", size = 10, colour = operatorColours[k + 1],
                                at = {px(x), px(y)}, over = operatorSigns[k + 1]}
  end
end

-- The shutter: frame r for r right answers, closing less of the window each time.
local shutter = {}
for r = 0, 5 do shutter[r + 1] = spot(376, 320, 282, 8 + 40 * (5 - r), 0xFF605040) end

-- The level diodes, frame i the diode of level i + 1.
local levels = {}
for i = 0, 3 do levels[i + 1] = spot(300, 115 + 40 * i, 24, 24, 0xFF3050F0) end

-- A keyboard of sixteen keys: frame 3 k + state (idle, selected, matched) at key k, key k showing
-- the picture that face(k, colour) gives in the state's colour.
local function keyboard(left, idle, face)
  local list = {}
  local states = {idle, 0xFFF0F0F0, 0xFF40C040}
  for k = 0, 15 do
    local x, y = left + 56 * (k % 4), 131 + 62 * ((k - k % 4) / 4)
    for s = 0, 2 do
      local frame = spot(x, y, 48, 43, states[s + 1])
      frame.over = {face(k)}
      list[3 * k + s + 1] = frame
    end
  end
  return list
end

-- The lunar keys: the moon through its month, new at key 0, full at key 8.
local function moon(k)
  return {kind = "moon", size = 22, phase = k / 16, colour = 0xFFF8F0C8, dark = 0xFF30384C,
          outline = 0xFF101418}
end

-- The ideogram keys: the sign of the symbols' panel button of the same number.
local function sign(k)
  return {kind = "glyph", glyph = "gfx/glyphs/signe-" .. (k < 10 and "0" or "") .. k .. ".txt",
          outline = 0xFF201810}
end

local blue = {}
for i = 0, 3 do blue[i + 1] = spot(300 + 40 * i, 620, 24, 24, 0xFF3050F0) end

files = {
  {
    file = "Jpg\\PT_formes.jpg", kind = "picture", size = {640, 480}, colour = 0xFF504838,
    rectangles = {{rect = {220, 50, 430, 340}, colour = 0xFF302820}},
  },
  {file = "Spr\\PT_Formes_w04.SPR", kind = "spr", frames = buttons(0xFFB08040, 0xFF604020, false)},
  {file = "Spr\\PT_Formes2_w04.SPR", kind = "spr", frames = buttons(0xFF4080B0, 0xFF204060, true)},
  {file = "Spr\\PT_Diodes_rondes_w04.SPR", kind = "spr", frames = operators},
  {file = "Spr\\PT_Volet_terre_w04.SPR", kind = "spr", frames = shutter},
  {file = "Spr\\PT_Diodes_bleues_w04.SPR", kind = "spr", frames = levels},
  {
    file = "Jpg\\SV_educateur_fond.jpg", kind = "picture", size = {640, 480}, colour = 0xFF283038,
    rectangles = {{rect = {150, 70, 520, 250}, colour = 0xFF182028}},
  },
  {file = "Spr\\SV_boutons_lunaires.SPR", kind = "spr", frames = keyboard(266, 0xFF8090A0, moon)},
  {file = "Spr\\SV_boutons_ideogrammes.SPR", kind = "spr", frames = keyboard(564, 0xFFA09070, sign)},
  {
    file = "Spr\\SV_bouton_cancel.SPR", kind = "spr",
    frames = {spot(186, 502, 58, 63, 0xFFC04030), spot(190, 506, 50, 55, 0xFF802010)},
  },
  {file = "Spr\\SV_barre_etat.SPR", kind = "spr", frames = {spot(399, 560, 480, 20, 0xFFE06020)}},
  {
    file = "Spr\\SV_diode_blanche.SPR", kind = "spr",
    frames = {spot(500, 460, 24, 24, 0xFF606060), spot(500, 460, 24, 24, 0xFFFFFFFF)},
  },
  {file = "Spr\\SV_diode_bleue.SPR", kind = "spr", frames = blue},
  {file = "Spr\\SV_diode_rouge.SPR", kind = "spr", frames = {spot(560, 460, 24, 24, 0xFFF02020)}},
  {file = "Spr\\SV_diode_verte.SPR", kind = "spr", frames = {spot(600, 460, 24, 24, 0xFF20F020)}},
}
