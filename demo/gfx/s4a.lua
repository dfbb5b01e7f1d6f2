-- The journal and the ideogram book: their backgrounds, page buttons and frame, the journal's
-- entries (the lighthouse's sprite, the lamp's picture, the keeper's comic strip, the film's
-- thumbnail) and the book's signs. The screens make their buttons and sprites at the position
-- (0, 0): each frame sits at its top left `at` in pixels of the 640 x 480 screen, where the
-- screen's cell for it lies.

-- The page buttons' arrows, in light ink: to the first page, back, on, to the last.
local light = 0xFFF0E8D0
local arrows = {
  first = {{kind = "solid", size = {2, 9}, colour = light, at = {3, 4}},
           {kind = "polygon", size = {7, 9}, points = {0, 4.5, 7, 0, 7, 9}, colour = light,
            at = {6, 4}}},
  back = {{kind = "polygon", size = {7, 9}, points = {0, 4.5, 7, 0, 7, 9}, colour = light}},
  on = {{kind = "polygon", size = {7, 9}, points = {7, 4.5, 0, 0, 0, 9}, colour = light}},
  last = {{kind = "polygon", size = {7, 9}, points = {7, 4.5, 0, 0, 0, 9}, colour = light,
           at = {4, 4}},
          {kind = "solid", size = {2, 9}, colour = light, at = {12, 4}}},
}

-- A page button's four frames, its arrow on each: normal, under the mouse, disabled, pressed.
local function button(x, y, colour, over, pressed, arrow)
  local colours = {colour, over, 0xFF707070, pressed}
  local frames = {}
  for i = 1, 4 do
    frames[i] = {kind = "panel", size = {17, 17}, colour = colours[i], at = {x, y},
                 over = arrows[arrow]}
  end
  return frames
end

-- A sign of the book: one frame, the sign's glyph in ink below and across the sprite's position.
-- The book's cell puts that position at its middle; the cell, measured on the 1024 x 768 design,
-- is 21 * 480 / 768 pixels high, so the sign starts at the cell's top and ends before the text
-- below it, which comes 12 pixels after the cell. The ideograms carved on the symbols' panel
-- have the sign of their button there; the others a sign of their own.
local function sign(name)
  return {{kind = "glyph", glyph = "gfx/glyphs/signe-" .. name .. ".txt", outline = 0xFF3C2818,
           at = {-11, -6}}}
end

files = {
  -- The journal's paper with its two columns, and the frame around its page buttons.
  {
    file = "Jpg\\I_JournalFond.jpg", kind = "picture", size = {640, 480}, colour = 0xFF30302C,
    rectangles = {
      {rect = {48, 44, 296, 395}, colour = 0xFF3C3C36},
      {rect = {339, 44, 582, 395}, colour = 0xFF3C3C36},
    },
  },
  {
    file = "Spr\\I_journal_cadre.SPR", kind = "spr",
    frames = {{kind = "panel", size = {108, 25}, colour = 0xFF484038, at = {264, 422}}},
  },
  {file = "Spr\\I_journal_debut.SPR", kind = "spr", frames = button(271, 426, 0xFF806040, 0xFFC09050, 0xFF503010, "first")},
  {file = "Spr\\I_journal_precedent.SPR", kind = "spr", frames = button(297, 426, 0xFF806040, 0xFFC09050, 0xFF503010, "back")},
  {file = "Spr\\I_journal_suivant.SPR", kind = "spr", frames = button(324, 426, 0xFF806040, 0xFFC09050, 0xFF503010, "on")},
  {file = "Spr\\I_journal_fin.SPR", kind = "spr", frames = button(349, 426, 0xFF806040, 0xFFC09050, 0xFF503010, "last")},
  -- The journal's entries: the lighthouse, the lamp, the comic strip's first frame, the film.
  -- The lighthouse: its column's cell puts the sprite's position at its middle, and the cell,
  -- measured on the 1024 x 768 design, is 30 * 480 / 768 pixels high; the picture starts at the
  -- cell's top and ends before the entry below it, 12 pixels after the cell.
  {
    file = "Spr\\I_Journal_Phare.spr", kind = "spr",
    frames = {{kind = "panel", size = {24, 30}, colour = 0xFFE0E0D0, at = {-12, -9}}},
  },
  {
    file = "Jpg\\I_Journal_Lampe.jpg", kind = "picture", size = {120, 80}, colour = 0xFF202830,
    rectangles = {{rect = {45, 20, 75, 60}, colour = 0xFFFFD040}},
  },
  {
    file = "Jpg\\I_Journal_BD.jpg", kind = "picture", size = {120, 70}, colour = 0xFFF0E8D8,
    rectangles = {
      {rect = {4, 4, 58, 66}, colour = 0xFF7090B0},
      {rect = {62, 4, 116, 66}, colour = 0xFFB07050},
    },
  },
  -- The film's thumbnail, made for an 800 x 600 design: its cell is 50 * 480 / 600 pixels high,
  -- the picture starts at the cell's top.
  {
    file = "Spr\\I_Journal_Film.spr", kind = "spr",
    frames = {{kind = "panel", size = {80, 50}, colour = 0xFF4060A0, at = {-40, -20}}},
  },
  -- The book's page and its buttons.
  {
    file = "Jpg\\I_livre_fond.jpg", kind = "picture", size = {640, 480}, colour = 0xFF504030,
    rectangles = {
      {rect = {44, 50, 300, 420}, colour = 0xFFE8DCC0},
      {rect = {340, 50, 596, 420}, colour = 0xFFE8DCC0},
    },
  },
  {file = "Spr\\I_livre_debut.SPR", kind = "spr", frames = button(147, 416, 0xFF705030, 0xFFB08040, 0xFF402010, "first")},
  {file = "Spr\\I_livre_precedent.SPR", kind = "spr", frames = button(173, 416, 0xFF705030, 0xFFB08040, 0xFF402010, "back")},
  {file = "Spr\\I_livre_suivant.SPR", kind = "spr", frames = button(449, 416, 0xFF705030, 0xFFB08040, 0xFF402010, "on")},
  {file = "Spr\\I_livre_fin.SPR", kind = "spr", frames = button(474, 416, 0xFF705030, 0xFFB08040, 0xFF402010, "last")},
  -- The signs of the book.
  {file = "Spr\\I_alphabet_nourriture.SPR", kind = "spr", frames = sign("13")},
  {file = "Spr\\I_alphabet_vie.SPR", kind = "spr", frames = sign("01")},
  {file = "Spr\\I_alphabet_aller.SPR", kind = "spr", frames = sign("aller")},
  {file = "Spr\\I_alphabet_eau.SPR", kind = "spr", frames = sign("03")},
  {file = "Spr\\I_alphabet_vaincre.SPR", kind = "spr", frames = sign("vaincre")},
  {file = "Spr\\I_alphabet_mort.SPR", kind = "spr", frames = sign("08")},
  {file = "Spr\\I_alphabet_air.SPR", kind = "spr", frames = sign("02")},
  {file = "Spr\\I_alphabet_vide.SPR", kind = "spr", frames = sign("05")},
  {file = "Spr\\I_alphabet_lumiere.SPR", kind = "spr", frames = sign("04")},
  {file = "Spr\\I_alphabet_tenebres.SPR", kind = "spr", frames = sign("10")},
  {file = "Spr\\I_alphabet_faim.SPR", kind = "spr", frames = sign("11")},
  {file = "Spr\\I_alphabet_terre.SPR", kind = "spr", frames = sign("07")},
  {file = "Spr\\I_alphabet_grandlunaire.SPR", kind = "spr", frames = sign("grandlunaire")},
  {file = "Spr\\I_alphabet_voir.SPR", kind = "spr", frames = sign("14")},
  {file = "Spr\\I_alphabet_argent.SPR", kind = "spr", frames = sign("argent")},
  {file = "Spr\\I_alphabet_feu.SPR", kind = "spr", frames = sign("12")},
  {file = "Spr\\I_alphabet_dard.SPR", kind = "spr", frames = sign("15")},
  {file = "Spr\\I_alphabet_carnivore.SPR", kind = "spr", frames = sign("00")},
  {file = "Spr\\I_alphabet_epee.SPR", kind = "spr", frames = sign("09")},
  {file = "Spr\\I_alphabet_liane.SPR", kind = "spr", frames = sign("06")},
  {file = "Spr\\I_alphabet_spores.SPR", kind = "spr", frames = sign("spores")},
}
