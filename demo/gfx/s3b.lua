-- The vending machine on the quay and the isotope balance in the cellar: their backgrounds and
-- sprites. Figures are 20 frames (0 to 19) of dots and bars; the machine's tabs are two frames
-- each, selected (bright) then not.
files = {
  -- The machine's front: its painted body and the rim of its lit window, three shelves with
  -- their lips under the rows of goods, the price display under the window, the coin slot on
  -- its plate and the keypad beside it.
  {
    file = "Jpg\\I_Distributeur.jpg", kind = "picture", size = {640, 480}, colour = 0xFF1C2028,
    rectangles = {
      {rect = {72, 0, 568, 372}, colour = 0xFF8C2C24},
      {rect = {72, 0, 80, 372}, colour = 0xFFA8443A},
      {rect = {560, 0, 568, 372}, colour = 0xFF5C1C18},
      {rect = {88, 26, 552, 288}, colour = 0xFFB0B4B8},
      {rect = {96, 32, 544, 280}, colour = 0xFF1C2830},
      {rect = {100, 36, 540, 276}, colour = 0xFF2C3C48},
      -- the glass's shine
      {rect = {500, 40, 506, 270}, colour = 0xFF40546A},
      {rect = {512, 40, 515, 270}, colour = 0xFF40546A},
      -- the shelves and their price lips
      {rect = {100, 104, 540, 110}, colour = 0xFF8C949C, count = 3, step = {0, 72, 0, 72}},
      {rect = {100, 110, 540, 113}, colour = 0xFF4C545C, count = 3, step = {0, 72, 0, 72}},
      -- the spirals holding the goods, one behind each place
      {rect = {136, 96, 140, 104}, colour = 0xFF6C747C, count = 6, step = {73, 0, 73, 0}},
      {rect = {136, 169, 140, 177}, colour = 0xFF6C747C, count = 6, step = {73, 0, 73, 0}},
      {rect = {136, 241, 140, 249}, colour = 0xFF6C747C, count = 6, step = {73, 0, 73, 0}},
      -- the price display's frame
      {rect = {210, 268, 430, 324}, colour = 0xFF50585C},
      {rect = {216, 272, 424, 320}, colour = 0xFF0C1410},
      -- the coin slot's plate and its slot
      {rect = {290, 326, 350, 366}, colour = 0xFFB0B4B8},
      {rect = {296, 330, 344, 362}, colour = 0xFF8C9094},
      {rect = {318, 334, 322, 358}, colour = 0xFF101010},
      -- the keypad: three rows of keys
      {rect = {440, 294, 540, 366}, colour = 0xFF3C4044},
      {rect = {446, 300, 470, 318}, colour = 0xFFD0D0C8, count = 3, step = {32, 0, 32, 0}},
      {rect = {446, 322, 470, 340}, colour = 0xFFD0D0C8, count = 3, step = {32, 0, 32, 0}},
      {rect = {446, 344, 470, 362}, colour = 0xFFD0D0C8, count = 3, step = {32, 0, 32, 0}},
      -- the tray the goods fall into, on the left
      {rect = {100, 300, 200, 366}, colour = 0xFF101010},
      {rect = {100, 300, 200, 306}, colour = 0xFF50585C},
    },
  },
  {
    file = "Jpg\\SL_balance.jpg", kind = "picture", size = {640, 480}, colour = 0xFF30302C,
    rectangles = {
      {rect = {100, 150, 520, 160}, colour = 0xFF807860},
      {rect = {300, 160, 340, 300}, colour = 0xFF807860},
      {rect = {78, 8, 600, 60}, colour = 0xFF202020},
    },
  },
}

local function add(entry) files[#files + 1] = entry end

-- A figure sprite: frame d the figure d in dots and bars, a bar for each five and a dot for each
-- one left, the dots above the bars; 0 is a hollow shell. Each frame is centred on the sprite's
-- position (the cells that show a figure place it at their centre).
local function figure(d, colour)
  local frame = {kind = "solid", size = {28, 26}, colour = 0, centred = true, over = {}}
  if d == 0 then
    frame.over[1] = {kind = "polygon", size = {22, 12}, sides = 16, outline = colour}
    frame.over[2] = {kind = "solid", size = {10, 2}, colour = colour}
    return frame
  end
  local bars = (d - d % 5) / 5
  local dots = d % 5
  for b = 1, bars do
    frame.over[#frame.over + 1] = {kind = "solid", size = {28, 4}, colour = colour,
                                   at = {0, 26 - 6 * b + 2}}
  end
  local left = (28 - (7 * dots - 1)) / 2
  left = left - left % 1
  for i = 1, dots do
    frame.over[#frame.over + 1] = {kind = "disc", size = 6, colour = colour,
                                   at = {left + 7 * (i - 1), 26 - 6 * bars - 7}}
  end
  return frame
end

local function digits(file, colour)
  local frames = {}
  for d = 0, 19 do frames[#frames + 1] = figure(d, colour) end
  add({file = file, kind = "spr", frames = frames})
end
digits("Spr\\SC_points_barre.SPR", 0xFFF0D060)
digits("Spr\\SL_points_barre.SPR", 0xFF60F0A0)

-- The machine's twelve tabs along its top edge.
local tabs = {}
local tabX = {173, 230, 287, 344, 401, 458, 516, 573, 630, 687, 744, 801}
for k = 1, 12 do
  local x = tabX[k] * 5 / 8
  tabs[#tabs + 1] = {kind = "panel", size = {34, 24}, colour = 0xFFE0E0E0, at = {x - x % 1, 6}}
  tabs[#tabs + 1] = {kind = "panel", size = {34, 24}, colour = 0xFF707070, at = {x - x % 1, 6}}
end
add({file = "Spr\\I_distributeur_Onglets.SPR", kind = "spr", frames = tabs})

-- The balance's controls: normal then pressed, each its drawing over it (the cancel key a cross);
-- the screen dark, right lighter, left lighter, balanced.
local function sprite(file, at, colours, size, over)
  local frames = {}
  for i = 1, #colours do
    frames[i] = {kind = "panel", size = size, colour = colours[i], at = at, over = over}
  end
  add({file = file, kind = "spr", frames = frames})
end
sprite("Spr\\SL_annuler.SPR", {550, 16}, {0xFFA04040, 0xFFF06060}, {34, 34},
       {{kind = "polygon", size = {16, 16}, colour = 0xFF181818,
         points = {2, 0, 8, 6, 14, 0, 16, 2, 10, 8, 16, 14, 14, 16, 8, 10, 2, 16, 0, 14, 6, 8,
                   0, 2}}})
-- The weighing button: a balance's beam on its post.
sprite("Spr\\SL_bouton.SPR", {292, 277}, {0xFF4060A0, 0xFF6090F0}, {60, 32},
       {{kind = "solid", size = {30, 2}, colour = 0xFF181818, at = {15, 8}},
        {kind = "solid", size = {2, 14}, colour = 0xFF181818, at = {29, 9}},
        {kind = "solid", size = {12, 2}, colour = 0xFF181818, at = {24, 23}},
        {kind = "polygon", size = {10, 6}, points = {0, 0, 10, 0, 5, 6}, colour = 0xFF181818,
         at = {10, 10}},
        {kind = "polygon", size = {10, 6}, points = {0, 0, 10, 0, 5, 6}, colour = 0xFF181818,
         at = {40, 10}}})
sprite("Spr\\SL_ecran.SPR", {266, 139},
       {0xFF102010, 0xFF20A040, 0xFFA04020, 0xFFA0A020}, {88, 88})
-- The isotopes: normal, dimmed, highlighted; undecided grey, found green, cleared red.
local function isotope(file, colour, dim, bright)
  add({
    file = file, kind = "spr",
    frames = {
      {kind = "disc", size = 30, colour = colour, centred = true},
      {kind = "disc", size = 30, colour = dim, centred = true},
      {kind = "disc", size = 30, colour = bright, centred = true},
    },
  })
end
isotope("Spr\\L_Isotopeleger_N.spr", 0xFFB0B0B0, 0xFF505050, 0xFFFFFFFF)
isotope("Spr\\L_Isotopeleger_V.spr", 0xFF40C040, 0xFF205020, 0xFF80FF80)
isotope("Spr\\L_Isotopeleger_X.spr", 0xFFC04040, 0xFF502020, 0xFFFF8080)
sprite("Spr\\SL_Cases_grisees.SPR", {0, 0}, {0xFF404040}, {40, 40})
sprite("Spr\\SL_Cases_illum.SPR", {0, 0}, {0xFFE0E0A0}, {40, 40})
-- The pans' loads: a stack of one to four canisters on each pan.
for n = 1, 4 do
  sprite("Spr\\SL_isotope_0" .. n .. "_D_.SPR", {110 + 24 * (n - 1), 140}, {0xFFB0B0B0},
         {20, 20})
  sprite("Spr\\SL_isotope_0" .. n .. "_G_.SPR", {400 + 24 * (n - 1), 140}, {0xFFB0B0B0},
         {20, 20})
end
