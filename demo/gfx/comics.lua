-- The keeper's comic strip: four panels in a sprite whose frames are drawn around the screen's
-- centre (the player shows it there), two above and two below; its thumbnail is the gallery's.
local at = {{-250, -200}, {10, -200}, {-250, 20}, {10, 20}}
local panels = {
  {"gfx/glyphs/bd-gardien.txt", 0xFF2A1C10, 0xFFD8B888}, -- the keeper in his room at dusk
  {"gfx/glyphs/bd-lampe.txt", 0xFF1C2430, 0xFFE8D8A0},   -- the lamp gone dark
  {"gfx/glyphs/bd-bateau.txt", 0xFF142030, 0xFF7890B0},  -- the boat leaving
  {"gfx/glyphs/bd-phare.txt", 0xFF0C0C18, 0xFF38405C},   -- the lighthouse in the night
}
local frames = {}
for i = 1, 4 do
  frames[i] = {
    kind = "glyph", glyph = panels[i][1], outline = panels[i][2], fill = panels[i][3],
    at = at[i],
  }
end
files = {
  {file = "Spr\\Bd\\bd_Gardien.spr", kind = "spr", frames = frames},
}
