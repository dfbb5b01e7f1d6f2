-- The workshop ("Atelier"): its background, the objects of the keeper's room as the workshop and
-- the HUD show them, the workshop's buttons, tabs, marks, shutter and pane signs, and the cursor
-- that carries an object. The file names are those the workshop asks for. The workshop makes its
-- sprites at (0, 0), so each frame lies where its cell is on the 640 x 480 screen; an object is
-- centred on its position, since the cells that hold objects (the inventory, the pile, the pane,
-- the HUD's frames, the vending machine) put it at their centre.
-- The drawings on the workshop's controls: the key that takes an object apart, the arrows that
-- scroll the pile, and the tabs' numbers.
local ink = 0xFF2C2014
local key = {
  {kind = "polygon", size = {14, 14}, sides = 12, colour = 0xFFC8A040, outline = ink, at = {4, 13}},
  {kind = "solid", size = {20, 4}, colour = ink, at = {17, 18}},
  {kind = "solid", size = {3, 6}, colour = ink, at = {28, 22}},
  {kind = "solid", size = {3, 8}, colour = ink, at = {33, 22}},
}
local up = {{kind = "polygon", size = {10, 7}, points = {5, 0, 10, 7, 0, 7}, colour = ink}}
local down = {{kind = "polygon", size = {10, 7}, points = {0, 0, 10, 0, 5, 7}, colour = ink}}
local function tab(n, colour)
  local light = 0xFFF0E8D0
  if n < 10 then
    return {{kind = "glyph", glyph = "gfx/glyphs/digit-" .. n .. ".txt", outline = light,
             fill = colour}}
  end
  return {{kind = "glyph", glyph = "gfx/glyphs/digit-1.txt", outline = light, fill = colour,
           at = {4, 2}},
          {kind = "glyph", glyph = "gfx/glyphs/digit-" .. (n - 10) .. ".txt", outline = light,
           fill = colour, at = {16, 2}}}
end

files = {
  -- The bench: a dark wooden board under the rows of the inventory and the assembly pane.
  {
    file = "Jpg\\I_Atelier.jpg", kind = "picture", size = {640, 480}, colour = 0xFF3C2A1C,
    rectangles = {
      {rect = {100, 36, 540, 270}, colour = 0xFF54402C},
      {rect = {150, 274, 566, 356}, colour = 0xFF2A1E14},
      {rect = {560, 40, 632, 130}, colour = 0xFF54402C},
    },
  },
  -- The objects: two straps that buckle into a long one, a knife and a hat whose lining hides a
  -- letter, and a mushroom that crumbles in the hand.
  {
    file = "Spr\\O_SangleCourte.spr", kind = "spr",
    frames = {
      {kind = "solid", size = {40, 12}, colour = 0xFFB07040, centred = true},
    },
  },
  -- The rope the quay's vending machine sells.
  {
    file = "Spr\\O_Corde.spr", kind = "spr",
    frames = {
      {kind = "disc", size = 34, colour = 0xFFC8A060, centred = true},
    },
  },
  {
    file = "Spr\\O_SangleMoyenne.spr", kind = "spr",
    frames = {
      {kind = "solid", size = {48, 12}, colour = 0xFFA06030, centred = true},
    },
  },
  {
    file = "Spr\\O_SangleLongue.spr", kind = "spr",
    frames = {
      {kind = "solid", size = {60, 12}, colour = 0xFF905020, centred = true},
    },
  },
  {
    file = "Spr\\O_PetitCouteau.spr", kind = "spr",
    frames = {
      {kind = "solid", size = {10, 36}, colour = 0xFFC0C0C8, centred = true},
    },
  },
  {
    file = "Spr\\O_ChapeauOrsolt.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {44, 30}, colour = 0xFF303040, centred = true},
    },
  },
  {
    file = "Spr\\O_Champignon.spr", kind = "spr",
    frames = {
      {kind = "disc", size = 30, colour = 0xFFE0D0B0, centred = true},
    },
  },
  -- The pane's unknown element, and its signs: plus, then equals.
  {
    file = "Spr\\I_Interrogation.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {56, 56}, colour = 0xFF707060, centred = true},
    },
  },
  -- The signs between the objects ("+", then "=" before the first result) are the combination
  -- history's "Spr\\I_Formule.SPR" (gfx/s4b.lua): the file manager sees one file in any case.
  -- The avatar in its five states.
  {
    file = "Spr\\I_atelier_avatar.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {50, 96}, colour = 0xFF504030, at = {20, 158}},
      {kind = "panel", size = {50, 96}, colour = 0xFF605038, at = {20, 158}},
      {kind = "panel", size = {50, 96}, colour = 0xFF706040, at = {20, 158}},
      {kind = "panel", size = {50, 96}, colour = 0xFF807048, at = {20, 158}},
      {kind = "panel", size = {50, 96}, colour = 0xFF908050, at = {20, 158}},
    },
  },
  -- Marks.
  {
    file = "Spr\\I_atelier_crane.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_conque.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_flute.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_ivresse.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_legerete.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_vitesse.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_vision_violette.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  {
    file = "Spr\\I_atelier_vision_verte.SPR", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFF80A0C0, at = {0, 0}},
    },
  },
  -- The five menu buttons, normal, focused and pressed.
  {
    file = "Spr\\I_atelier_bouton1.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {66, 22}, colour = 0xFF806040, at = {11, 15}},
      {kind = "panel", size = {66, 22}, colour = 0xFFA08050, at = {11, 15}},
      {kind = "panel", size = {66, 22}, colour = 0xFFC0A060, at = {11, 15}},
    },
  },
  {
    file = "Spr\\I_atelier_bouton2.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {66, 22}, colour = 0xFF806040, at = {11, 40}},
      {kind = "panel", size = {66, 22}, colour = 0xFFA08050, at = {11, 40}},
      {kind = "panel", size = {66, 22}, colour = 0xFFC0A060, at = {11, 40}},
    },
  },
  {
    file = "Spr\\I_atelier_bouton3.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {66, 22}, colour = 0xFF806040, at = {11, 64}},
      {kind = "panel", size = {66, 22}, colour = 0xFFA08050, at = {11, 64}},
      {kind = "panel", size = {66, 22}, colour = 0xFFC0A060, at = {11, 64}},
    },
  },
  {
    file = "Spr\\I_atelier_bouton4.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {66, 22}, colour = 0xFF806040, at = {11, 88}},
      {kind = "panel", size = {66, 22}, colour = 0xFFA08050, at = {11, 88}},
      {kind = "panel", size = {66, 22}, colour = 0xFFC0A060, at = {11, 88}},
    },
  },
  {
    file = "Spr\\I_atelier_bouton5.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {66, 22}, colour = 0xFF806040, at = {11, 112}},
      {kind = "panel", size = {66, 22}, colour = 0xFFA08050, at = {11, 112}},
      {kind = "panel", size = {66, 22}, colour = 0xFFC0A060, at = {11, 112}},
    },
  },
  -- The objectives' frame and button, the store-all button, the key that empties, the arrows.
  {
    file = "Spr\\I_atelier_objectifs_cadre.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {30, 30}, colour = 0xFF605040, at = {7, 258}},
    },
  },
  {
    file = "Spr\\I_Atelier_objectif.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {20, 20}, colour = 0xFF908050, at = {13, 263}},
      {kind = "panel", size = {20, 20}, colour = 0xFFA09060, at = {13, 263}},
      {kind = "panel", size = {20, 20}, colour = 0xFFB0A070, at = {13, 263}},
    },
  },
  {
    file = "Spr\\I_atelier_auto.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {64, 22}, colour = 0xFF806040, at = {563, 146}},
      {kind = "panel", size = {64, 22}, colour = 0xFFA08050, at = {563, 146}},
      {kind = "panel", size = {64, 22}, colour = 0xFFC0A060, at = {563, 146}},
    },
  },
  {
    file = "Spr\\I_atelier_clef.SPR", kind = "spr",
    frames = {
      {kind = "solid", size = {40, 40}, colour = 0xFFA09060, at = {95, 296}, over = key},
      {kind = "solid", size = {40, 40}, colour = 0xFFE0C080, at = {95, 296}, over = key},
    },
  },
  {
    file = "Spr\\I_atelier_const_haut.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {16, 16}, colour = 0xFF807060, at = {535, 290}, over = up},
      {kind = "panel", size = {16, 16}, colour = 0xFF988878, at = {535, 290}, over = up},
      {kind = "panel", size = {16, 16}, colour = 0xFFB0A090, at = {535, 290}, over = up},
    },
  },
  {
    file = "Spr\\I_atelier_const_bas.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {16, 16}, colour = 0xFF807060, at = {535, 330}, over = down},
      {kind = "panel", size = {16, 16}, colour = 0xFF988878, at = {535, 330}, over = down},
      {kind = "panel", size = {16, 16}, colour = 0xFFB0A090, at = {535, 330}, over = down},
    },
  },
  -- Twelve tabs, each shown current (even frames) or not (odd).
  {
    file = "Spr\\I_atelier_onglets.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {109, 7}, over = tab(1, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {109, 7}, over = tab(1, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {144, 7}, over = tab(2, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {144, 7}, over = tab(2, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {180, 7}, over = tab(3, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {180, 7}, over = tab(3, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {216, 7}, over = tab(4, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {216, 7}, over = tab(4, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {251, 7}, over = tab(5, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {251, 7}, over = tab(5, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {287, 7}, over = tab(6, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {287, 7}, over = tab(6, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {323, 7}, over = tab(7, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {323, 7}, over = tab(7, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {359, 7}, over = tab(8, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {359, 7}, over = tab(8, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {394, 7}, over = tab(9, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {394, 7}, over = tab(9, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {430, 7}, over = tab(10, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {430, 7}, over = tab(10, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {466, 7}, over = tab(11, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {466, 7}, over = tab(11, 0xFF504030)},
      {kind = "panel", size = {32, 22}, colour = 0xFF907050, at = {501, 7}, over = tab(12, 0xFF907050)},
      {kind = "panel", size = {32, 22}, colour = 0xFF504030, at = {501, 7}, over = tab(12, 0xFF504030)},
    },
  },
  -- The shutter over the pane, opening in four frames.
  {
    file = "Spr\\I_atelier_volet.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {415, 82}, colour = 0xFF302418, at = {151, 274}},
      {kind = "panel", size = {415, 82}, colour = 0xFF3C2C1C, at = {151, 274}},
      {kind = "panel", size = {415, 82}, colour = 0xFF483420, at = {151, 274}},
      {kind = "panel", size = {415, 82}, colour = 0xFF543C24, at = {151, 274}},
    },
  },
  -- The cursor that carries an object (slot 15): the hand, lighter.
  {
    file = "Spr\\c_atelier.spr", kind = "cursor",
    glyph = "gfx/glyphs/hand.txt", hot = {5, 0}, fill = 0xFFFFF8E0,
  },
}
