-- The sprites. An "spr" sprite is a list of frames, each a picture drawn with its top left at
-- `at` from the sprite's position (or centred on it); an "spw" sprite, of a panorama, shows each
-- frame's picture on every face of the cube with its top left at `at`. Pictures: "solid" (one
-- colour), "panel" (one colour framed by a darker border two pixels wide), "disc" (a disc filling
-- the square, transparent around), "polygon" (`points` as x, y pairs, or a regular one of `sides`
-- corners, a star with `inner`; filled in `colour`, ringed in `outline`), "moon" (a disc lit as
-- its `phase`, 0 new to 0.5 full to 1, `dark` the rest), "glyph" (drawn in characters in a text
-- file: 'X' the outline colour, '.' the fill, a space transparent; each character `scale` pixels
-- wide). Any picture may have others drawn `over` it, centred or at their `at` inside it.
-- A button of the message box screen with its left side at x: normal, under the mouse, disabled,
-- pressed.
-- An avatar's figure on a panel of that colour, the figure's outline in `ink`.
local function figure(name, ink, colour)
  return {kind = "panel", size = {32, 32}, colour = colour, centred = true,
          over = {{kind = "glyph", glyph = "gfx/glyphs/avatar-" .. name .. ".txt", outline = ink,
                   fill = 0xFFF0E0C8}}}
end

-- A small avatar: normal, under the mouse, not chosen, chosen.
local function avatar(n, name, ink)
  return {
    file = "Spr\\avatar" .. n .. ".spr", kind = "spr",
    frames = {figure(name, ink, 0xFF806040), figure(name, ink, 0xFFC09050),
              figure(name, ink, 0xFF606060), figure(name, ink, 0xFF503010)},
  }
end

local function popup_button(x)
  local colours = {0xFFB8A878, 0xFFD8C898, 0xFF909090, 0xFF988858}
  local frames = {}
  for i = 1, #colours do
    frames[i] = {kind = "panel", size = {106, 28}, colour = colours[i], at = {x, 292}}
  end
  return frames
end

files = {
  -- The panorama's bird, four frames crossing the faces, its wings up then down.
  {
    file = "Spr\\mouette.spw", kind = "spw",
    frames = {
      {kind = "glyph", glyph = "gfx/glyphs/bird-up.txt", outline = 0xFFF8F8F0, at = {60, 90}},
      {kind = "glyph", glyph = "gfx/glyphs/bird-down.txt", outline = 0xFFF8F8F0, at = {84, 84}},
      {kind = "glyph", glyph = "gfx/glyphs/bird-up.txt", outline = 0xFFF8F8F0, at = {108, 90}},
      {kind = "glyph", glyph = "gfx/glyphs/bird-down.txt", outline = 0xFFF8F8F0, at = {132, 84}},
    },
  },
  -- The lamp at the screen's top left, its flame brighter in the second frame.
  {
    file = "Spr\\lampe.spr", kind = "spr",
    frames = {
      {kind = "solid", size = {24, 24}, colour = 0xFFE0A020, at = {16, 16}},
      {kind = "solid", size = {24, 24}, colour = 0xFFFFD040, at = {16, 16}},
    },
  },
  -- The shooter's bullet, one frame for each key of its flight.
  {
    file = "Spr\\b1_balle.spw", kind = "spw",
    frames = {
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {124, 124}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {125, 125}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {126, 126}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {127, 127}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {128, 128}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {129, 129}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {130, 130}},
      {kind = "solid", size = {8, 8}, colour = 0xFFF0F0A0, at = {131, 131}},
    },
  },
  -- The shooter's buoys.
  {
    file = "Spr\\t1_bouee.spw", kind = "spw",
    frames = {{kind = "solid", size = {16, 16}, colour = 0xFFE03020, at = {100, 110}}},
  },
  {
    file = "Spr\\t2_bouee.spw", kind = "spw",
    frames = {{kind = "solid", size = {16, 16}, colour = 0xFFF0F0F0, at = {150, 110}}},
  },
  -- The explosion over a buoy hit: discs growing from orange to red, drawn around its position.
  {
    file = "Spr\\explosion.spr", kind = "spr",
    frames = {
      {kind = "disc", size = 16, colour = 0xFFFFC000, centred = true},
      {kind = "disc", size = 28, colour = 0xFFFF9000, centred = true},
      {kind = "disc", size = 40, colour = 0xFFFF6000, centred = true},
      {kind = "disc", size = 52, colour = 0xFFFF3000, centred = true},
    },
  },
  -- The menu's button, its label beside it: normal, under the mouse, disabled, pressed.
  {
    file = "Spr\\bouton.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {32, 32}, colour = 0xFF806040},
      {kind = "panel", size = {32, 32}, colour = 0xFFC09050},
      {kind = "panel", size = {32, 32}, colour = 0xFF606060},
      {kind = "panel", size = {32, 32}, colour = 0xFF503010},
    },
  },
  -- The main menu's buttons, their label drawn across them: normal, under the mouse, disabled,
  -- pressed.
  {
    file = "Spr\\M_Bouton.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {200, 32}, colour = 0xFFD8C8A0, at = {-100, -16}},
      {kind = "panel", size = {200, 32}, colour = 0xFFF0E4C0, at = {-100, -16}},
      {kind = "panel", size = {200, 32}, colour = 0xFF909090, at = {-100, -16}},
      {kind = "panel", size = {200, 32}, colour = 0xFFB09868, at = {-100, -16}},
    },
  },
  -- The list box of the menu, its scroll buttons and its slider.
  {
    file = "Spr\\liste.spr", kind = "spr",
    frames = {{kind = "panel", size = {256, 280}, colour = 0xFF6A7C96}},
  },
  {
    file = "Spr\\Test_ButtonUp.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {16, 16}, colour = 0xFF8090A0},
      {kind = "panel", size = {16, 16}, colour = 0xFFA0B0C0},
      {kind = "panel", size = {16, 16}, colour = 0xFF606060},
    },
  },
  {
    file = "Spr\\Test_ButtonDown.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {16, 16}, colour = 0xFF8090A0},
      {kind = "panel", size = {16, 16}, colour = 0xFFA0B0C0},
      {kind = "panel", size = {16, 16}, colour = 0xFF606060},
    },
  },
  -- The avatars of a new game, which their cells place by the sprite's centre: each its figure
  -- (the sailor, the keeper, the child) on a panel, normal, under the mouse, not chosen, chosen;
  -- the large one, drawn at twice the size, the chosen avatar's figure.
  avatar(1, "marin", 0xFF284878),
  avatar(2, "gardien", 0xFF303030),
  avatar(3, "enfant", 0xFF8C3020),
  {
    file = "Spr\\avatar.spr", kind = "spr",
    frames = {figure("marin", 0xFF284878, 0xFFC09050), figure("gardien", 0xFF303030, 0xFFC09050),
              figure("enfant", 0xFF8C3020, 0xFFC09050)},
  },
  -- The load page's selected line, behind its text: the list's line, from a little left of its
  -- left margin, where the text starts, to its scroll bar, its border clear of the text.
  {
    file = "Spr\\M_Save_Selection.spr", kind = "spr",
    frames = {{kind = "panel", size = {134, 19}, colour = 0xFFD0C090, at = {-4, -1}}},
  },
  -- The options page's volume: the track and the thumb, each centred on its cell's middle, where
  -- the menu puts it. The thumb's middle runs from 424 to 624; the track spans that and the
  -- thumb's frames. The menu makes the thumb's cell half as wide as its sprite: the thumb is the
  -- middle half of its frames, clear around it.
  {
    file = "Spr\\M_Volume_Piste.spr", kind = "spr",
    frames = {{kind = "panel", size = {216, 8}, colour = 0xFF506070, centred = true}},
  },
  {
    file = "Spr\\M_Volume_Bouton.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {8, 24}, colour = 0xFFA0A0B0, margin = {4, 0, 4, 0}, centred = true},
      {kind = "panel", size = {8, 24}, colour = 0xFFC0C0D0, margin = {4, 0, 4, 0}, centred = true},
      {kind = "panel", size = {8, 24}, colour = 0xFF606060, margin = {4, 0, 4, 0}, centred = true},
    },
  },
  {
    file = "Spr\\Test_Slider.spr", kind = "spr",
    frames = {
      {kind = "panel", size = {16, 24}, colour = 0xFFA0A0B0},
      {kind = "panel", size = {16, 24}, colour = 0xFFC0C0D0},
      {kind = "panel", size = {16, 24}, colour = 0xFF606060},
    },
  },
  -- The engine's message box: its picture and its two buttons (normal, under the mouse, disabled,
  -- pressed), placed by the box's cells.
  {
    file = "Spr\\I_popup_H.SPR", kind = "spr",
    frames = {{kind = "panel", size = {360, 180}, colour = 0xFFE8DCB0, centred = true}},
  },
  {
    file = "Spr\\I_popup_H_boutonG.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {100, 36}, colour = 0xFF607040, centred = true},
      {kind = "panel", size = {100, 36}, colour = 0xFF80A050, centred = true},
      {kind = "panel", size = {100, 36}, colour = 0xFF606060, centred = true},
      {kind = "panel", size = {100, 36}, colour = 0xFF405020, centred = true},
    },
  },
  {
    file = "Spr\\I_popup_H_boutonD.SPR", kind = "spr",
    frames = {
      {kind = "panel", size = {100, 36}, colour = 0xFF704040, centred = true},
      {kind = "panel", size = {100, 36}, colour = 0xFFA05050, centred = true},
      {kind = "panel", size = {100, 36}, colour = 0xFF606060, centred = true},
      {kind = "panel", size = {100, 36}, colour = 0xFF502020, centred = true},
    },
  },
  -- The message box screen: its picture round the message and the two buttons, each button
  -- where the screen puts its caption (centred on 259, 306 and on 421, 306 of the screen).
  {
    file = "Spr\\I_popup_ecran.SPR", kind = "spr",
    frames = {{kind = "panel", size = {308, 196}, colour = 0xFFE8DCB0, at = {176, 140}}},
  },
  {file = "Spr\\I_popup_oui.SPR", kind = "spr", frames = popup_button(206)},
  {file = "Spr\\I_popup_non.SPR", kind = "spr", frames = popup_button(368)},
}
