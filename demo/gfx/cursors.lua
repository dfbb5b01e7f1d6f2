-- The cursors, which the main script puts in their slots at start (Global.scp names the same
-- files): each a sprite of one frame, a glyph of gfx/glyphs/ with a black outline around a fill of
-- its kind's colour, transparent around. `hot` is the hot spot in the glyph as drawn, the point
-- of the arrow or the finger; the glyph is turned as asked (transposed, rows becoming columns,
-- then mirrored left to right and top to bottom) and the frame drawn with its hot spot at the
-- mouse.
files = {
  -- Towards each of the panorama's edge regions (slots 0 to 7): top-left, top, top-right, right,
  -- bottom-right, bottom, bottom-left, left.
  {
    file = "Spr\\C_Tourne_NO.spr", kind = "cursor",
    glyph = "gfx/glyphs/pointer.txt", hot = {0, 0}, fill = 0xFF90D0F0,
  },
  {
    file = "Spr\\C_Tourne_N.spr", kind = "cursor",
    glyph = "gfx/glyphs/arrow.txt", hot = {5, 0}, fill = 0xFF90D0F0,
  },
  {
    file = "Spr\\C_Tourne_NE.spr", kind = "cursor",
    glyph = "gfx/glyphs/pointer.txt", hot = {0, 0}, fill = 0xFF90D0F0, mirrorX = true,
  },
  {
    file = "Spr\\C_Tourne_E.spr", kind = "cursor",
    glyph = "gfx/glyphs/arrow.txt", hot = {5, 0}, fill = 0xFF90D0F0,
    transpose = true, mirrorX = true,
  },
  {
    file = "Spr\\C_Tourne_SE.spr", kind = "cursor",
    glyph = "gfx/glyphs/pointer.txt", hot = {0, 0}, fill = 0xFF90D0F0,
    mirrorX = true, mirrorY = true,
  },
  {
    file = "Spr\\C_Tourne_S.spr", kind = "cursor",
    glyph = "gfx/glyphs/arrow.txt", hot = {5, 0}, fill = 0xFF90D0F0, mirrorY = true,
  },
  {
    file = "Spr\\C_Tourne_SO.spr", kind = "cursor",
    glyph = "gfx/glyphs/pointer.txt", hot = {0, 0}, fill = 0xFF90D0F0, mirrorY = true,
  },
  {
    file = "Spr\\C_Tourne_O.spr", kind = "cursor",
    glyph = "gfx/glyphs/arrow.txt", hot = {5, 0}, fill = 0xFF90D0F0, transpose = true,
  },
  -- The default arrow (slot 8): fixed views, interface cells, the panorama's middle.
  {
    file = "Spr\\C_Fleche.spr", kind = "cursor",
    glyph = "gfx/glyphs/pointer.txt", hot = {0, 0}, fill = 0xFFFFFFFF,
  },
  -- The hand over zones (slot 9).
  {
    file = "Spr\\C_Main.spr", kind = "cursor",
    glyph = "gfx/glyphs/hand.txt", hot = {5, 0}, fill = 0xFFF8E8C8,
  },
  -- The menu's arrow, and the disc prompt's (slot 14).
  {
    file = "Spr\\C_Menu.spr", kind = "cursor",
    glyph = "gfx/glyphs/pointer.txt", hot = {0, 0}, fill = 0xFFF0C040,
  },
}
