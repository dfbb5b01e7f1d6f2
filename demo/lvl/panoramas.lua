-- The panoramas' and the fixed-view rooms' places: each a ".db" scene of simple shapes ("place
-- scene"), textured by patterns ("texture", in the "tga" folder) and lit, whose six cube faces
-- are drawn from the viewer's place by the 3D world ("rendered panorama"). World y points down;
-- a unit is a tenth of a metre (the face cameras see nothing nearer than one unit): the rooms
-- below are written in metres and scaled.
-- The viewer's eye is at the origin, the floor 1.6 m below it; the starting
-- view looks along +z with a 76-degree-wide view of 640 x 480 pixels, 409.6 pixels for each unit
-- of x / z (or y / z) off its centre {320, 240}. The things the player clicks stand where the
-- scenes' zones (lvl/Demo.lua) are.

-- No library runs here: sines and cosines by their series.
local pi = 3.14159265358979
local function sin(x)
  while x > pi do x = x - 2 * pi end
  while x < -pi do x = x + 2 * pi end
  local term, sum = x, x
  for n = 1, 12 do
    term = -term * x * x / ((2 * n) * (2 * n + 1))
    sum = sum + term
  end
  return sum
end
local function cos(x) return sin(x + pi / 2) end

-- A shape written in metres, in units.
local unit = 10
local lengths = {"radius", "height", "top", "tile"}
local points = {"at", "size"}
local function add(list, shape)
  for i = 1, #lengths do
    local key = lengths[i]
    if shape[key] then shape[key] = shape[key] * unit end
  end
  for i = 1, #points do
    local key = points[i]
    if shape[key] then
      local scaled = {}
      for k = 1, #shape[key] do scaled[k] = shape[key][k] * unit end
      shape[key] = scaled
    end
  end
  list[#list + 1] = shape
end

-- The outdoors both places share in shape, in units: a sky wall (a gradient, stars) far away,
-- its ceiling, the sea `sea` below the eye.
local function outdoors(shapes, sea)
  local top = -8000
  local height = sea - 1 - top
  shapes[#shapes + 1] = {
    kind = "cylinder", name = "CielMur", material = "ciel", at = {0, top + height / 2, 0},
    radius = 8000, height = height, sides = 32, caps = false, inside = true,
  }
  shapes[#shapes + 1] = {
    kind = "plane", name = "CielHaut", material = "voute", at = {0, top, 0},
    size = {16400, 16400}, inside = true, tile = 600,
  }
  shapes[#shapes + 1] = {
    kind = "plane", name = "Mer", material = "mer", at = {0, sea, 0}, size = {16400, 16400},
    tile = 200,
  }
end

-- The lamp room, 40 m over the sea at night: the lamp in its middle, 1.2 m behind the viewer;
-- a parapet and glass walls around (radius 4.5 m, with their uprights); the foghorn ahead, the
-- control box ahead right and the telescope ahead left.
local lanterne = {}
local cx, cz = 0, -1.2 -- the room's centre
add(lanterne, {
  kind = "plane", name = "Plancher", material = "tole", at = {cx, 1.6, cz}, size = {9.2, 9.2},
  tile = 1.2,
})
add(lanterne, {
  kind = "cylinder", name = "Parapet", material = "fer", at = {cx, 1.15, cz}, radius = 4.5,
  height = 0.9, sides = 16, caps = false, inside = true, tile = 1.5,
})
add(lanterne, {
  kind = "cylinder", name = "Vitres", material = "verre", at = {cx, -0.6, cz}, radius = 4.5,
  height = 2.6, sides = 16, caps = false, inside = true,
})
add(lanterne, {
  kind = "cylinder", name = "Toit", material = "fer", at = {cx, -2.5, cz}, radius = 4.7,
  top = 0.6, height = 1.2, sides = 16, tile = 1.5,
})
for i = 0, 15 do
  local a = (i + 0.5) * 2 * pi / 16
  add(lanterne, {
    kind = "box", name = "Montant" .. i, material = "fer",
    at = {cx + 4.4 * cos(a), -0.6, cz + 4.4 * sin(a)}, size = {0.1, 2.6, 0.1},
  })
end
-- The lamp: its pedestal, the lens, the cap.
add(lanterne, {
  kind = "cylinder", name = "LampeSocle", material = "laiton", at = {cx, 1.1, cz},
  radius = 0.35, top = 0.25, height = 1.0, sides = 16,
})
add(lanterne, {
  kind = "cylinder", name = "LampeLentille", material = "lentille", at = {cx, -0.05, cz},
  radius = 0.55, height = 1.3, sides = 16, tile = 0.25,
})
add(lanterne, {
  kind = "cylinder", name = "LampeChapeau", material = "laiton", at = {cx, -0.875, cz},
  radius = 0.6, top = 0.15, height = 0.35, sides = 16,
})
-- The foghorn (zone Corne {290, 380, 350, 420}): its mouth facing the viewer 2.6 m ahead, 1.02 m
-- below the eye; its stand.
add(lanterne, {
  kind = "cylinder", name = "Corne", material = "laiton", at = {0, 1.02, 2.9}, axis = "along",
  radius = 0.05, top = 0.17, height = 0.6, sides = 16,
})
add(lanterne, {
  kind = "box", name = "CornePied", material = "fer", at = {0, 1.38, 3.0}, size = {0.12, 0.44, 0.12},
})
-- The control box (zone BoitierDeCommande {380, 300, 440, 360}): 0.36 m square, its front
-- 2.425 m ahead, on a post; its dial and its lamp.
add(lanterne, {
  kind = "box", name = "Boitier", material = "boitier", at = {0.55, 0.55, 2.5},
  size = {0.36, 0.36, 0.15},
})
add(lanterne, {
  kind = "box", name = "BoitierVoyant", material = "voyant", at = {0.62, 0.46, 2.42},
  size = {0.06, 0.06, 0.02},
})
add(lanterne, {
  kind = "box", name = "BoitierCadran", material = "cadran", at = {0.5, 0.56, 2.42},
  size = {0.16, 0.12, 0.02},
})
add(lanterne, {
  kind = "cylinder", name = "BoitierPied", material = "fer", at = {0.55, 1.165, 2.5},
  radius = 0.04, height = 0.87, sides = 8,
})
-- The telescope (zone LongueVue {200, 300, 260, 360}): a tube 0.36 m long across, 2.5 m ahead,
-- on its post.
add(lanterne, {
  kind = "cylinder", name = "LongueVue", material = "laiton", at = {-0.55, 0.55, 2.5},
  axis = "across", radius = 0.07, top = 0.045, height = 0.36, sides = 12, turn = -20,
})
add(lanterne, {
  kind = "cylinder", name = "LongueVuePied", material = "fer", at = {-0.55, 1.1, 2.5},
  radius = 0.03, height = 1.0, sides = 8,
})
outdoors(lanterne, 400)

-- The quay at dusk: its stones under the viewer to an edge 3.75 m ahead (zone Retour
-- {72, 395, 568, 428}, clear of the bands where the view turns), a pier on the right carrying the
-- vending machine (zone Distributeur {500, 300, 572, 400}: its front 4.1 m ahead, 1.8 to 2.6 m
-- right), the lighthouse on its rock across the bay on the left.
local quai = {}
add(quai, {
  kind = "box", name = "Quai", material = "dalles", at = {0, 2.6, -5.25}, size = {30, 2, 18},
  tile = 1.5,
})
add(quai, {
  kind = "box", name = "Jetee", material = "dalles", at = {3.0, 2.6, 10.75}, size = {3.6, 2, 14},
  tile = 1.5,
})
add(quai, {
  kind = "box", name = "Distributeur", material = "carrosserie", at = {2.2, 0.65, 4.45},
  size = {0.8, 1.9, 0.7},
})
add(quai, {
  kind = "box", name = "DistributeurVitrine", material = "vitrine", at = {2.2, 0.1, 4.09},
  size = {0.64, 0.7, 0.02},
})
add(quai, {
  kind = "box", name = "DistributeurClavier", material = "clavier", at = {2.2, 0.95, 4.09},
  size = {0.64, 0.5, 0.02},
})
add(quai, {
  kind = "box", name = "DistributeurTrappe", material = "trappe", at = {2.2, 1.35, 4.09},
  size = {0.44, 0.16, 0.02},
})
for i = 1, 2 do
  add(quai, {
    kind = "cylinder", name = "Bitte" .. i, material = "fer", at = {-2.5 - 5 * (i - 1), 1.35, 2.5},
    radius = 0.18, top = 0.24, height = 0.5, sides = 12,
  })
end
add(quai, {
  kind = "box", name = "Rocher", material = "rocher", at = {-40, 2.5, 70}, size = {16, 5, 14},
  turn = 20, tile = 3,
})
add(quai, {
  kind = "cylinder", name = "Tour", material = "tour", at = {-40, -15.5, 70}, radius = 3.2,
  top = 2.4, height = 32, sides = 20, tile = 2,
})
add(quai, {
  kind = "cylinder", name = "Galerie", material = "fer", at = {-40, -31.7, 70}, radius = 3.2,
  height = 0.4, sides = 20,
})
add(quai, {
  kind = "cylinder", name = "Lanterne", material = "feu", at = {-40, -33.4, 70}, radius = 2,
  height = 3, sides = 16,
})
add(quai, {
  kind = "cylinder", name = "Coupole", material = "coupole", at = {-40, -35.65, 70},
  radius = 2.3, top = 0.3, height = 1.5, sides = 16,
})
outdoors(quai, 32)

-- The quay's materials after those of its sky and sea, which differ by the hour.
local function QuaiMaterials(sky)
  local rest = {
    {name = "dalles", texture = "pano_dalles.tga", colour = 0xFFFFFFFF},
    {name = "rocher", texture = "pano_rocher.tga", colour = 0xFFFFFFFF},
    {name = "tour", texture = "pano_tour.tga", colour = 0xFFFFFFFF, emissive = 0xFF202020},
    {name = "fer", texture = "pano_fer.tga", colour = 0xFFFFFFFF},
    {name = "feu", colour = 0xFF605830},
    {name = "coupole", texture = "pano_peinture.tga", colour = 0xFFFFFFFF},
    {name = "carrosserie", texture = "pano_peinture.tga", colour = 0xFFFFFFFF},
    {name = "vitrine", colour = 0xFFB8C8A8},
    {name = "clavier", colour = 0xFF8C9494},
    {name = "trappe", colour = 0xFF181818},
  }
  for i = 1, #rest do sky[#sky + 1] = rest[i] end
  return sky
end

files = {
  -- Textures: `size` (sides of powers of two: they repeat), `pattern` (noise, gradient,
  -- planks, stones), `colour`, `second` (a gradient's bottom, the joints), `grain`, `count`
  -- (planks across, rows of stones), `seed`, `stars`.
  {file = "tga\\pano_nuit.tga", kind = "texture", size = {1024, 256}, pattern = "gradient",
   colour = 0xFF05081A, second = 0xFF1E2A4A, grain = 2, seed = 3, stars = 0.004},
  {file = "tga\\pano_voute.tga", kind = "texture", size = {128, 128}, pattern = "noise",
   colour = 0xFF05081A, grain = 2, seed = 4, stars = 0.004},
  {file = "tga\\pano_mer.tga", kind = "texture", size = {128, 128}, pattern = "noise",
   colour = 0xFF1A3048, grain = 5, seed = 5},
  {file = "tga\\pano_crepuscule.tga", kind = "texture", size = {1024, 256}, pattern = "gradient",
   colour = 0xFF141C40, second = 0xFFD08058, grain = 3, seed = 6},
  {file = "tga\\pano_soir.tga", kind = "texture", size = {128, 128}, pattern = "noise",
   colour = 0xFF141C40, grain = 2, seed = 7, stars = 0.002},
  {file = "tga\\pano_tole.tga", kind = "texture", size = {128, 128}, pattern = "planks",
   colour = 0xFF6A5030, second = 0xFF2A1A10, grain = 20, count = 6, seed = 8},
  {file = "tga\\pano_fer.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFF3A4248, grain = 10, seed = 9},
  {file = "tga\\pano_laiton.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFFB08A40, grain = 12, seed = 10},
  {file = "tga\\pano_lentille.tga", kind = "texture", size = {64, 64}, pattern = "stones",
   colour = 0xFFC8D8C0, second = 0xFF607060, grain = 8, count = 4, seed = 11},
  {file = "tga\\pano_dalles.tga", kind = "texture", size = {128, 128}, pattern = "stones",
   colour = 0xFF8A8478, second = 0xFF4A4640, grain = 16, count = 4, seed = 12},
  {file = "tga\\pano_rocher.tga", kind = "texture", size = {128, 128}, pattern = "noise",
   colour = 0xFF4A4A44, grain = 30, seed = 13},
  {file = "tga\\pano_tour.tga", kind = "texture", size = {128, 128}, pattern = "stones",
   colour = 0xFFE0DCD0, second = 0xFF9A968C, grain = 8, count = 8, seed = 14},
  {file = "tga\\pano_verre.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFFA0B8C8, grain = 6, seed = 16},
  {file = "tga\\pano_peinture.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFFB02820, grain = 8, seed = 15},
  {
    -- The lamp room's scene: `materials` (`name`, `texture`, `colour` diffuse, `ambient`,
    -- `emissive`, `transparency`; one without a texture is drawn flat in its colour, a
    -- transparent one blends its texture by its emissive colour), `shapes` (`kind` box, cylinder or plane; `name`, `material`,
    -- `at` the centre; `size` {x, y, z} of a box, {x, z} of a plane; a cylinder's `radius`,
    -- `top` radius, `height`, `sides`, `caps`, `axis`; `turn` about the vertical, `inside`,
    -- `tile` the length a texture repeat covers), `lights` (`kind` ambient, directional with
    -- `towards`, or point `at`; `colour`, `intensity`).
    file = "Db\\pano_lanterne.db", kind = "place scene",
    materials = {
      {name = "ciel", texture = "pano_nuit.tga", colour = 0xFF000000, ambient = 0xFF000000,
       emissive = 0xFFFFFFFF},
      {name = "voute", texture = "pano_voute.tga", colour = 0xFF000000, ambient = 0xFF000000,
       emissive = 0xFFFFFFFF},
      {name = "mer", texture = "pano_mer.tga", colour = 0xFF8090A0, ambient = 0xFF606060,
       emissive = 0xFF303438},
      {name = "verre", texture = "pano_verre.tga", colour = 0xFFFFFFFF, emissive = 0xFF303840,
       transparency = 0.8},
      {name = "tole", texture = "pano_tole.tga", colour = 0xFFFFFFFF},
      {name = "fer", texture = "pano_fer.tga", colour = 0xFFFFFFFF},
      {name = "laiton", texture = "pano_laiton.tga", colour = 0xFFFFFFFF, emissive = 0xFF181410},
      {name = "lentille", texture = "pano_lentille.tga", colour = 0xFFFFFFFF,
       emissive = 0xFF303028},
      {name = "boitier", texture = "pano_peinture.tga", colour = 0xFF80A080},
      {name = "cadran", colour = 0xFFD8D8C0},
      {name = "voyant", colour = 0xFFFF3020},
    },
    shapes = lanterne,
    lights = {
      -- The night; the moon, high on the left behind; a storm lantern hung over the control
      -- box.
      {kind = "ambient", colour = 0xFF303848},
      {kind = "directional", towards = {-0.4, -1, -0.5}, colour = 0xFF7080A0},
      {kind = "point", at = {12, -14, 16}, colour = 0xFFC09060, intensity = 0.8},
    },
  },
  {
    file = "Db\\pano_quai.db", kind = "place scene",
    materials = QuaiMaterials({
      {name = "ciel", texture = "pano_crepuscule.tga", colour = 0xFF000000,
       ambient = 0xFF000000, emissive = 0xFFFFFFFF},
      {name = "voute", texture = "pano_soir.tga", colour = 0xFF000000, ambient = 0xFF000000,
       emissive = 0xFFFFFFFF},
      {name = "mer", texture = "pano_mer.tga", colour = 0xFFA0A0B0, ambient = 0xFF808080,
       emissive = 0xFF382C30},
    }),
    shapes = quai,
    lights = {
      -- The evening's light from the sky; the sun set ahead, a little right; the sky's glow
      -- behind.
      {kind = "ambient", colour = 0xFF404858},
      {kind = "directional", towards = {0.3, -0.6, 1}, colour = 0xFFE0A878},
      {kind = "directional", towards = {-0.3, -0.4, -1}, colour = 0xFF505868},
    },
  },
  -- The bay at night from the quay, as the telescope in the lamp room shows it.
  {
    file = "Db\\vue_baie.db", kind = "place scene",
    materials = QuaiMaterials({
      {name = "ciel", texture = "pano_nuit.tga", colour = 0xFF000000, ambient = 0xFF000000,
       emissive = 0xFFFFFFFF},
      {name = "voute", texture = "pano_voute.tga", colour = 0xFF000000, ambient = 0xFF000000,
       emissive = 0xFFFFFFFF},
      {name = "mer", texture = "pano_mer.tga", colour = 0xFF8090A0, ambient = 0xFF606060,
       emissive = 0xFF101820},
    }),
    shapes = quai,
    lights = {
      -- the night; the moon high on the left
      {kind = "ambient", colour = 0xFF303848},
      {kind = "directional", towards = {-0.4, -1, -0.5}, colour = 0xFF7080A0},
    },
  },
  -- The panoramas: `scene` (a ".db" file of the demo), `centre` (the viewer's place), `size`
  -- (each face's side in pixels), `background` (where nothing is drawn), `quality`.
  {file = "Pan\\lanterne.jp6", kind = "rendered panorama", scene = "Db\\pano_lanterne.db",
   centre = {0, 0, 0}, size = 512},
  {file = "Pan\\quai.jp6", kind = "rendered panorama", scene = "Db\\pano_quai.db",
   centre = {0, 0, 0}, size = 512},
  -- The lamp room's lamp once lit: its lens shining on every side, between the lantern's posts,
  -- clear of the card's line.
  {
    file = "Spr\\lumiere.spw", kind = "spw",
    frames = {
      {kind = "glyph", glyph = "gfx/glyphs/lens-lit.txt", outline = 0xFFFFE060, fill = 0xFFFFF8D8,
       at = {241, 200}},
    },
  },
}

-- The fixed-view rooms' places: ".db" scenes of simple shapes as the panoramas' above, each seen
-- at night from one camera into a 640 x 480 picture ("rendered view") that a room's fixed view
-- fills. Every camera stands at the origin looking along +z, 70 degrees across, so a point
-- (x, y, z) shows at {320 + f x / z, 240 + f y / z}; each thing the player clicks is placed from
-- its zone's rectangle (lvl/Demo.lua) so that it shows inside it.

local fov = 70
local f = 320 * cos(fov * pi / 360) / sin(fov * pi / 360) -- pixels a unit of x / z

-- The picture's column and row of a point, and the point at a depth of a column or a row.
local function column(x, z) return 320 + f * x / z end
local function row(y, z) return 240 + f * y / z end
local function across(c, z) return (c - 320) * z / f end
local function down(r, z) return (r - 240) * z / f end
local function round(v) return v - (v + 0.5) % 1 + 0.5 end

-- The largest bounds x0, x1, y0, y1 of a box between depths z0 and z1 that shows inside the
-- rectangle {left, top, right, bottom}, `inset` pixels inside it.
local function fit(rect, z0, z1, inset)
  inset = inset or 2
  local function least(c, centre)
    local a, b = (c + inset - centre) * z0 / f, (c + inset - centre) * z1 / f
    if a > b then return a end
    return b
  end
  local function most(c, centre)
    local a, b = (c - inset - centre) * z0 / f, (c - inset - centre) * z1 / f
    if a < b then return a end
    return b
  end
  return least(rect[1], 320), most(rect[3], 320), least(rect[2], 240), most(rect[4], 240)
end

-- A box from its bounds; `more` adds its `tile`.
local function box(list, name, material, x0, x1, y0, y1, z0, z1, more)
  add(list, {
    kind = "box", name = name, material = material,
    at = {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}, size = {x1 - x0, y1 - y0, z1 - z0},
    tile = more and more.tile,
  })
end

-- A box between depths z0 and z1 showing inside a rectangle of the picture.
local function within(list, name, material, rect, z0, z1, more, inset)
  local x0, x1, y0, y1 = fit(rect, z0, z1, inset)
  box(list, name, material, x0, x1, y0, y1, z0, z1, more)
end

-- A box standing at `y` (a floor, a table top) `depth` deep, its front as near as it may be
-- while it shows inside the rectangle.
local function standing(list, name, material, rect, y, depth, more, inset)
  local z0 = f * y / (rect[4] - (inset or 2) - 240)
  local x0, x1, y0 = fit(rect, z0, z0 + depth, inset)
  box(list, name, material, x0, x1, y0, y, z0, z0 + depth, more)
  return z0
end

-- A wall facing the camera at depth z (its back 0.1 m further), in cells of `cell` metres so
-- that lights shade it across; the texture repeats once a cell.
local function wall(list, name, material, x0, x1, y0, y1, z, cell)
  local i = 0
  local y = y0
  while y < y1 - 0.001 do
    local x = x0
    local yn = y + cell
    if yn > y1 then yn = y1 end
    while x < x1 - 0.001 do
      local xn = x + cell
      if xn > x1 then xn = x1 end
      i = i + 1
      box(list, name .. i, material, x, xn, y, yn, z, z + 0.1, {tile = cell})
      x = xn
    end
    y = yn
  end
end

-- A floor (or, `inside`, a ceiling) at height y in cells of `cell` metres.
local function ground(list, name, material, x0, x1, z0, z1, y, cell, inside)
  local i = 0
  local z = z0
  while z < z1 - 0.001 do
    local x = x0
    local zn = z + cell
    if zn > z1 then zn = z1 end
    while x < x1 - 0.001 do
      local xn = x + cell
      if xn > x1 then xn = x1 end
      i = i + 1
      add(list, {
        kind = "plane", name = name .. i, material = material, at = {(x + xn) / 2, y, (z + zn) / 2},
        size = {xn - x, zn - z}, tile = cell, inside = inside,
      })
      x = xn
    end
    z = zn
  end
end

-- A side wall at x, from z0 to z1, seen from the middle of the room.
local function side(list, name, material, x, y0, y1, z0, z1, cell)
  local i = 0
  local z = z0
  while z < z1 - 0.001 do
    local zn = z + cell
    if zn > z1 then zn = z1 end
    i = i + 1
    local thick = 0.1
    if x < 0 then thick = -0.1 end
    local xa, xb = x, x + thick
    if xb < xa then xa, xb = xb, xa end
    box(list, name .. i, material, xa, xb, y0, y1, z, zn, {tile = cell})
    z = zn
  end
end

-- A sign of the ideograms' panel (gfx/glyphs/signe-NN.txt) painted with its top left at a
-- point of the picture.
local function sign(n, c, r, colour)
  local name = "" .. n
  if n < 10 then name = "0" .. name end
  return {
    kind = "glyph", glyph = "gfx/glyphs/signe-" .. name .. ".txt", outline = colour,
    at = {round(c), round(r)},
  }
end

-- ---- the keeper's room ("Salle"): the wall 5 m ahead, the eye 1.3 m over the floor ----
local salle = {}
local marksSalle = {}
do
  local floor, ceiling, back = 1.3, -2.0, 5.0
  wall(salle, "Mur", "platre", -4, 4, ceiling, floor, back, 1)
  ground(salle, "Plancher", "plancher", -4, 4, -0.5, back, floor, 1.1)
  ground(salle, "Plafond", "poutres", -4, 4, -0.5, back, ceiling, 1.1, true)
  -- The window (zone Fenetre {80, 100, 240, 220}): the night behind its panes, its frame, its
  -- cross; the moon low in it.
  local fx0, fx1, fy0, fy1 = fit({80, 100, 240, 220}, back - 0.08, back, 3)
  box(salle, "FenetreNuit", "nuit", fx0, fx1, fy0, fy1, back - 0.01, back)
  local t = 0.07
  box(salle, "FenetreCadreHaut", "cadre", fx0, fx1, fy0, fy0 + t, back - 0.08, back)
  box(salle, "FenetreCadreBas", "cadre", fx0, fx1, fy1 - t, fy1, back - 0.08, back)
  box(salle, "FenetreCadreGauche", "cadre", fx0, fx0 + t, fy0, fy1, back - 0.08, back)
  box(salle, "FenetreCadreDroit", "cadre", fx1 - t, fx1, fy0, fy1, back - 0.08, back)
  local mx, my = (fx0 + fx1) / 2, (fy0 + fy1) / 2
  box(salle, "FenetreMontant", "cadre", mx - 0.025, mx + 0.025, fy0, fy1, back - 0.06, back)
  box(salle, "FenetreTraverse", "cadre", fx0, fx1, my - 0.025, my + 0.025, back - 0.06, back)
  add(salle, {
    kind = "cylinder", name = "FenetreLune", material = "lune", axis = "along",
    at = {fx0 + 0.3, fy0 + 0.25, back - 0.015}, radius = 0.09, height = 0.005, sides = 20,
  })
  box(salle, "AppuiFenetre", "cadre", fx0 - 0.05, fx1 + 0.05, fy1, fy1 + 0.05, back - 0.14, back)
  -- The door (zone Porte {400, 120, 520, 420}) to the stairs, on the floor.
  local dx0, dx1, dy0 = fit({400, 130, 520, 420}, back - 0.1, back, 4)
  box(salle, "PorteChambranle", "cadre", dx0, dx1, dy0, floor, back - 0.06, back)
  box(salle, "PorteBattant", "porte", dx0 + 0.08, dx1 - 0.08, dy0 + 0.08, floor, back - 0.1,
      back - 0.06, {tile = 1})
  add(salle, {
    kind = "cylinder", name = "PortePoignee", material = "laiton", axis = "along",
    at = {dx1 - 0.2, 0.2, back - 0.12}, radius = 0.035, height = 0.04, sides = 10,
  })
  -- The comic strip (zone BD {270, 100, 380, 190}): a sheet with its four panels pinned up.
  local bx0, bx1, by0, by1 = fit({270, 100, 380, 190}, back - 0.02, back, 4)
  box(salle, "BDFeuille", "papier", bx0, bx1, by0, by1, back - 0.01, back)
  local w, h = (bx1 - bx0 - 0.12) / 2, (by1 - by0 - 0.12) / 2
  local cases = {"bd1", "bd2", "bd3", "bd4"}
  for i = 0, 3 do
    local x = bx0 + 0.04 + (i % 2) * (w + 0.04)
    local y = by0 + 0.04 + ((i - i % 2) / 2) * (h + 0.04)
    box(salle, "BDCase" .. i + 1, cases[i + 1], x, x + w, y, y + h, back - 0.02, back - 0.01)
  end
  -- The table by the wall, on the left, and what lies on it: the burnt letter (zone PapierBrule
  -- {20, 240, 70, 300}) propped against the wall, the formula books (zone Livres {90, 240, 150,
  -- 300}), a candle, the radio (zone Radio {170, 240, 240, 320}) on its shelf.
  local top = down(296, 4.7) -- the books' front edge at 4.7 m rests on the top
  local tx0, tx1 = across(8, 4.3), across(250, 4.3)
  box(salle, "Table", "bois", tx0, tx1, top, top + 0.05, 4.3, back, {tile = 0.6})
  for i = 1, 2 do
    local x = tx0 + 0.05 + (i - 1) * (tx1 - tx0 - 0.15)
    box(salle, "TablePied" .. i, "bois", x, x + 0.05, top + 0.05, floor, 4.35, 4.4)
  end
  local px0, px1, py0 = fit({20, 240, 70, 300}, back - 0.04, back - 0.03, 4)
  box(salle, "PapierBrule", "lettre", px0, px1, py0, top, back - 0.04, back - 0.03)
  box(salle, "PapierBruleCoin", "brule", px1 - 0.12, px1, py0, py0 + 0.1, back - 0.045,
      back - 0.04)
  local lx0, lx1, ly0 = fit({90, 240, 150, 300}, 4.7, 4.95, 4)
  local books = {"livre1", "livre2", "livre3", "livre1", "livre2"}
  for i = 1, 5 do
    local x0 = lx0 + (lx1 - lx0) * (i - 1) / 5
    local y0 = ly0 + ((i * 7) % 5) * 0.025
    box(salle, "Livres" .. i, books[i], x0, x0 + (lx1 - lx0) / 5 - 0.005, y0, top, 4.7, 4.95)
  end
  local cx = across(80, 4.8)
  add(salle, {
    kind = "cylinder", name = "Bougie", material = "cire", at = {cx, top - 0.09, 4.8},
    radius = 0.025, height = 0.18, sides = 10,
  })
  add(salle, {
    kind = "cylinder", name = "BougieFlamme", material = "flamme", at = {cx, top - 0.22, 4.8},
    radius = 0.018, top = 0.002, height = 0.07, sides = 8,
  })
  local rx0, rx1, ry0 = fit({170, 240, 240, 320}, 4.55, 4.9, 4)
  box(salle, "Radio", "poste", rx0, rx1, ry0 + 0.08, top, 4.6, 4.9)
  box(salle, "RadioCadran", "cadran", rx0 + 0.04, rx0 + 0.2, ry0 + 0.14, ry0 + 0.26, 4.59, 4.6)
  box(salle, "RadioHautParleur", "grille", rx1 - 0.17, rx1 - 0.04, ry0 + 0.13, top - 0.05, 4.59,
      4.6)
  box(salle, "RadioAntenne", "fer", rx1 - 0.06, rx1 - 0.04, ry0, ry0 + 0.08, 4.7, 4.72)
  -- The safe in the wall (zone ClavierNumerique {260, 240, 340, 320}): its door, its keypad of
  -- twelve keys and its handle.
  local sx0, sx1, sy0, sy1 = fit({260, 240, 340, 320}, back - 0.12, back, 4)
  box(salle, "ClavierNumeriqueCoffre", "acier", sx0, sx1, sy0, sy1, back - 0.1, back)
  local kx0, ky0 = sx0 + (sx1 - sx0) * 0.45, sy0 + 0.12
  local key = (sx1 - kx0 - 0.1) / 3
  for i = 0, 11 do
    local x = kx0 + (i % 3) * key
    local y = ky0 + ((i - i % 3) / 3) * key
    box(salle, "ClavierNumeriqueTouche" .. i + 1, "touche", x + 0.01, x + key - 0.01, y + 0.01,
        y + key - 0.01, back - 0.12, back - 0.1)
  end
  add(salle, {
    kind = "cylinder", name = "ClavierNumeriquePoignee", material = "laiton", axis = "along",
    at = {sx0 + (sx1 - sx0) * 0.22, (sy0 + sy1) / 2, back - 0.11}, radius = 0.06, height = 0.02,
    sides = 12,
  })
  -- The box of shapes on the floor (zone Polygones {260, 340, 340, 410}), a square, a disc and
  -- a triangle on its lid.
  local z0 = standing(salle, "Polygones", "caisse", {260, 350, 340, 410}, floor, 0.45, {tile = 0.4})
  local ox0, ox1, oy0 = fit({260, 350, 340, 410}, z0, z0 + 0.45)
  local shapes = {{"forme1", 4, 0.07}, {"forme2", 24, 0.07}, {"forme3", 3, 0.08}}
  for i = 1, #shapes do
    local s = shapes[i]
    add(salle, {
      kind = "cylinder", name = "PolygonesForme" .. i, material = s[1], sides = s[2],
      at = {ox0 + (ox1 - ox0) * i / 4, oy0 - 0.01, z0 + 0.2}, radius = s[3], height = 0.02,
      turn = 45,
    })
  end
  -- The chest (zone Coffre {20, 320, 70, 400}), a sign carved on its front.
  local c0 = standing(salle, "Coffre", "coffre", {20, 320, 70, 400}, floor, 0.45, {tile = 0.5})
  local cx0, cx1, cy0 = fit({20, 320, 70, 400}, c0, c0 + 0.45)
  box(salle, "CoffreCouvercle", "fer", cx0, cx1, cy0, cy0 + 0.04, c0 - 0.005, c0 + 0.45)
  marksSalle[#marksSalle + 1] =
    sign(8, (column(cx0, c0) + column(cx1, c0)) / 2 - 10, row((cy0 + floor) / 2, c0) - 8, 0xE0E8C890)
  -- The shell's spot on the floor (zone ZoneCoquillage {160, 380, 230, 415}; its sprite draws
  -- the shell): a little sand.
  local near, far = f * floor / (412 - 240), f * floor / (383 - 240)
  local sx0, sx1 = fit({160, 380, 230, 415}, near, far)
  box(salle, "ZoneCoquillageSable", "sable", sx0, sx1, floor - 0.01, floor, near, far)
end

-- ---- the entrance ("Entree"): a stone hall, the wall 4.5 m ahead, the eye 1.5 m up ----
local entree = {}
local marksEntree = {}
do
  local floor, ceiling, back = 1.5, -2.2, 4.5
  wall(entree, "Mur", "pierre", -4, 4, ceiling, floor, back, 1)
  ground(entree, "Sol", "dallage", -4, 4, -0.5, back, floor, 1.1)
  ground(entree, "Plafond", "poutres", -4, 4, -0.5, back, ceiling, 1.1, true)
  -- The lever door down to the cellar (zone Cave {250, 120, 390, 420}): iron bands, the lever.
  local dx0, dx1, dy0 = fit({250, 150, 390, 420}, back - 0.12, back, 4)
  box(entree, "CaveChambranle", "pierreclaire", dx0, dx1, dy0, floor, back - 0.06, back)
  box(entree, "CaveBattant", "porte", dx0 + 0.1, dx1 - 0.1, dy0 + 0.1, floor, back - 0.1,
      back - 0.06, {tile = 1})
  for i = 1, 2 do
    local y = dy0 + 0.35
    if i == 2 then y = floor - 0.45 end
    box(entree, "CaveBande" .. i, "fer", dx0 + 0.1, dx1 - 0.1, y, y + 0.07, back - 0.11,
        back - 0.1)
  end
  box(entree, "CaveLevier", "laiton", dx1 - 0.3, dx1 - 0.22, 0.1, 0.55, back - 0.12, back - 0.1)
  box(entree, "CaveLevierSocle", "fer", dx1 - 0.34, dx1 - 0.18, 0.45, 0.6, back - 0.115,
      back - 0.1)
  -- The way out to the quay (zone Sortie {460, 120, 600, 400}): a door with a pane of night.
  local ox0, ox1, oy0 = fit({460, 150, 600, 400}, back - 0.1, back, 4)
  box(entree, "SortieChambranle", "pierreclaire", ox0, ox1, oy0, floor, back - 0.06, back)
  box(entree, "SortieBattant", "porte", ox0 + 0.1, ox1 - 0.1, oy0 + 0.1, floor, back - 0.1,
      back - 0.06, {tile = 1})
  box(entree, "SortieCarreau", "nuit", ox0 + 0.3, ox1 - 0.3, oy0 + 0.25, oy0 + 0.75, back - 0.105,
      back - 0.1)
  add(entree, {
    kind = "cylinder", name = "SortiePoignee", material = "laiton", axis = "along",
    at = {ox0 + 0.22, 0.25, back - 0.12}, radius = 0.035, height = 0.04, sides = 10,
  })
  -- The carved symbols' stone (zone Ideogrammes {60, 120, 200, 260}).
  local ix0, ix1, iy0, iy1 = fit({60, 120, 200, 260}, back - 0.1, back, 4)
  box(entree, "IdeogrammesPierre", "stele", ix0, ix1, iy0, iy1, back - 0.1, back)
  local signs = {3, 11, 5, 12, 1, 15}
  local left, topRow = column(ix0, back - 0.1), row(iy0, back - 0.1)
  local stepX = (column(ix1, back - 0.1) - left - 3 * 21) / 4
  local stepY = (row(iy1, back - 0.1) - topRow - 2 * 21) / 3
  for i = 0, 5 do
    local c = i % 3
    local r = (i - c) / 3
    marksEntree[#marksEntree + 1] = sign(signs[i + 1], left + stepX + c * (21 + stepX),
                                         topRow + stepY + r * (21 + stepY), 0xD0201810)
  end
  -- The lantern on the wall between the doors.
  local lx, ly = across(425, back - 0.2), down(150, back - 0.2)
  box(entree, "LanternePatte", "fer", lx - 0.02, lx + 0.02, ly - 0.2, ly - 0.05, back - 0.2, back)
  add(entree, {
    kind = "cylinder", name = "Lanterne", material = "flamme", at = {lx, ly, back - 0.2},
    radius = 0.06, top = 0.045, height = 0.18, sides = 8,
  })
  -- The way back to the stairs (zone Retour {0, 420, 640, 480}): a worn runner on the floor.
  box(entree, "RetourTapis", "tapis", -1.2, 1.2, floor - 0.01, floor, f * floor / (476 - 240),
      f * floor / (424 - 240))
end

-- ---- the cellar ("Cave"): a low vault, the wall 5 m ahead, the eye 1.5 m up ----
local cave = {}
local marksCave = {}
do
  local floor, ceiling, back = 1.5, -1.6, 5.0
  wall(cave, "Mur", "moellons", -4, 4, ceiling, floor, back, 1)
  ground(cave, "Sol", "terre", -4, 4, -0.5, back, floor, 1.1)
  ground(cave, "Voute", "moellons", -4, 4, -0.5, back, ceiling, 1.1, true)
  -- The steps back up (zone Retour {20, 120, 140, 430}), climbing to the left to a dark way up.
  local rx0, rx1, ry0 = fit({20, 120, 140, 430}, 4.2, back, 4)
  for i = 0, 3 do
    local x = rx0 + (rx1 - rx0) * i / 4
    box(cave, "RetourMarche" .. i + 1, "pierreclaire", rx0, x + (rx1 - rx0) / 4, floor - 0.3 * (4 - i),
        floor, 4.2, back - 0.01, {tile = 0.5})
  end
  box(cave, "RetourPassage", "noir", rx0, rx1 - 0.15, ry0, floor - 1.2, back - 0.02, back - 0.01)
  -- The fuel taps on their pipe (zone Robinet {200, 150, 300, 250}).
  local px0, px1, py0, py1 = fit({200, 150, 300, 250}, back - 0.3, back, 4)
  local pipe = (py0 + py1) / 2 + 0.1
  add(cave, {
    kind = "cylinder", name = "Tuyau", material = "cuivre", axis = "across",
    at = {-1.6, pipe, back - 0.12}, radius = 0.05, height = 2.2, sides = 10,
  })
  for i = 1, 2 do
    local x = px0 + (px1 - px0) * (2 * i - 1) / 4
    add(cave, {
      kind = "cylinder", name = "RobinetTige" .. i, material = "laiton",
      at = {x, pipe - 0.12, back - 0.12}, radius = 0.02, height = 0.2, sides = 8,
    })
    add(cave, {
      kind = "cylinder", name = "RobinetVolant" .. i, material = "rouge", axis = "along",
      at = {x, pipe - 0.26, back - 0.14}, radius = 0.1, height = 0.03, sides = 12,
    })
  end
  -- The workbench and the balance on it (zone Balance {380, 200, 560, 290}).
  local top = down(288, 4.6)
  box(cave, "Etabli", "bois", across(360, 4.5), across(600, 4.5), top, top + 0.06, 4.5, back,
      {tile = 0.6})
  local bx0, bx1, by0 = fit({380, 200, 560, 290}, 4.6, 4.8, 4)
  local mid = (bx0 + bx1) / 2
  box(cave, "BalanceSocle", "laiton", mid - 0.15, mid + 0.15, top - 0.05, top, 4.62, 4.78)
  box(cave, "BalancePied", "laiton", mid - 0.02, mid + 0.02, by0 + 0.03, top - 0.05, 4.68, 4.72)
  box(cave, "BalanceFleau", "laiton", bx0 + 0.05, bx1 - 0.05, by0 + 0.03, by0 + 0.06, 4.68, 4.72)
  for i = 1, 2 do
    local x = bx0 + 0.15
    if i == 2 then x = bx1 - 0.15 end
    box(cave, "BalanceFil" .. i, "fer", x - 0.005, x + 0.005, by0 + 0.06, top - 0.12, 4.69, 4.71)
    add(cave, {
      kind = "cylinder", name = "BalancePlateau" .. i, material = "laiton", at = {x, top - 0.11, 4.7},
      radius = 0.13, top = 0.1, height = 0.04, sides = 16,
    })
  end
  -- Barrels of lamp oil before the bench, a sign carved on the nearer.
  local spans = {{300, 440}, {460, 600}}
  for i = 1, 2 do
    local c = spans[i]
    local z = 3.9 + i * 0.15
    local x0, x1 = across(c[1], z), across(c[2], z)
    local r = (x1 - x0) / 2
    add(cave, {
      kind = "cylinder", name = "Tonneau" .. i, material = "tonneau", at = {(x0 + x1) / 2,
      floor - 0.45, z + r}, radius = r, top = r, height = 0.9, sides = 16, tile = 0.5,
    })
    add(cave, {
      kind = "cylinder", name = "TonneauCercle" .. i, material = "fer", at = {(x0 + x1) / 2,
      floor - 0.7, z + r}, radius = r + 0.01, height = 0.05, sides = 16, caps = false,
    })
    if i == 1 then
      marksCave[#marksCave + 1] = sign(14, (c[1] + c[2]) / 2 - 10, row(floor - 0.4, z) - 10,
                                       0xE0E0C898)
    end
  end
  -- The lamp hung from the vault.
  local lx, ly = across(330, 3.8), down(70, 3.8)
  box(cave, "LampeFil", "fer", lx - 0.01, lx + 0.01, ceiling, ly - 0.1, 3.79, 3.81)
  add(cave, {
    kind = "cylinder", name = "Lampe", material = "flamme", at = {lx, ly, 3.8}, radius = 0.07,
    top = 0.04, height = 0.16, sides = 8,
  })
end

-- ---- the radio room ("Radio"): the wall 4.5 m ahead, the eye 1.5 m up ----
local radio = {}
local marksRadio = {}
do
  local floor, ceiling, back = 1.5, -2.0, 4.5
  wall(radio, "Mur", "lambris", -4, 4, ceiling, floor, back, 1)
  ground(radio, "Plancher", "plancher", -4, 4, -0.5, back, floor, 1.1)
  ground(radio, "Plafond", "poutres", -4, 4, -0.5, back, ceiling, 1.1, true)
  -- The radio set (zone Poste {220, 200, 420, 300}) on its table.
  local top = down(297, 4.0)
  box(radio, "Table", "bois", across(160, 4.0), across(480, 4.0), top, top + 0.05, 4.0, back,
      {tile = 0.6})
  for i = 1, 2 do
    local x = across(170 + (i - 1) * 290, 4.05)
    box(radio, "TablePied" .. i, "bois", x, x + 0.05, top + 0.05, floor, 4.05, 4.1)
  end
  local px0, px1, py0 = fit({220, 200, 420, 300}, 4.1, 4.4, 4)
  box(radio, "Poste", "poste", px0, px1, py0, top, 4.1, 4.4)
  box(radio, "PosteCadran", "cadran", px0 + 0.08, px0 + 0.5, py0 + 0.08, py0 + 0.3, 4.09, 4.1)
  for i = 1, 3 do
    add(radio, {
      kind = "cylinder", name = "PosteBouton" .. i, material = "laiton", axis = "along",
      at = {px0 + 0.6 + i * 0.14, top - 0.12, 4.085}, radius = 0.04, height = 0.03, sides = 10,
    })
  end
  box(radio, "PosteHautParleur", "grille", px1 - 0.35, px1 - 0.08, py0 + 0.06, top - 0.06, 4.09, 4.1)
  -- The notebook hung on the wall (zone Carnet {20, 200, 100, 300}) and the book of signs on
  -- its stand (zone Livre {110, 200, 190, 300}).
  local nx0, nx1, ny0, ny1 = fit({20, 210, 100, 300}, back - 0.03, back, 6)
  box(radio, "Carnet", "carnet", nx0, nx1, ny0, ny1, back - 0.03, back)
  box(radio, "CarnetPage", "papier", nx0 + 0.04, nx1 - 0.04, ny0 + 0.04, ny1 - 0.04, back - 0.035,
      back - 0.03)
  local bx0, bx1, by0, by1 = fit({110, 200, 190, 300}, back - 0.06, back, 6)
  box(radio, "Livre", "livresignes", bx0, bx1, by0, by1, back - 0.05, back - 0.01)
  box(radio, "LivreTranche", "papier", bx0 + 0.02, bx1 - 0.02, by0 + 0.02, by1 - 0.02, back - 0.01,
      back)
  box(radio, "LivreTablette", "bois", bx0, bx1, by1 - 0.03, by1, back - 0.06, back)
  local cover = (column(bx0, back - 0.05) + column(bx1, back - 0.05)) / 2
  marksRadio[#marksRadio + 1] = {
    kind = "panel", size = {32, 10}, colour = 0xFFC8A850,
    at = {round(cover - 16), round(row(by0, back - 0.05) + 18)},
  }
  -- The board (zone Tableau {440, 100, 620, 190}): cork with notes, a sign drawn on one.
  local tx0, tx1, ty0, ty1 = fit({440, 100, 620, 190}, back - 0.03, back, 4)
  box(radio, "Tableau", "liege", tx0, tx1, ty0, ty1, back - 0.03, back)
  local notes = {{0.1, 0.1, 0.45, 0.6}, {0.6, 0.15, 0.95, 0.55}, {1.1, 0.08, 1.45, 0.5}}
  for i = 1, #notes do
    local n = notes[i]
    if tx0 + n[3] < tx1 - 0.05 then
      box(radio, "TableauNote" .. i, "papier", tx0 + n[1], tx0 + n[3], ty0 + n[2], ty0 + n[4],
          back - 0.035, back - 0.03)
    end
  end
  local n = notes[2]
  marksRadio[#marksRadio + 1] = sign(7, (column(tx0 + n[1], back - 0.035) +
                                         column(tx0 + n[3], back - 0.035)) / 2 - 10,
                                     (row(ty0 + n[2], back - 0.035) + row(ty0 + n[4], back - 0.035)) / 2 - 10,
                                     0xFF302820)
  -- The shelf of the combinations' history (zone Historique {440, 200, 620, 290}): binders.
  local hx0, hx1, hy0, hy1 = fit({440, 200, 620, 290}, back - 0.3, back, 4)
  box(radio, "HistoriqueEtagere", "bois", hx0, hx1, hy1 - 0.04, hy1, back - 0.3, back)
  local binders = {"classeur1", "classeur2", "classeur3", "classeur1", "classeur2", "classeur3"}
  for i = 1, 6 do
    local x0 = hx0 + 0.05 + (hx1 - hx0 - 0.1) * (i - 1) / 6
    box(radio, "HistoriqueClasseur" .. i, binders[i], x0, x0 + (hx1 - hx0 - 0.1) / 6 - 0.02,
        hy0 + (i % 2) * 0.04, hy1 - 0.04, back - 0.28, back - 0.02)
  end
  -- The lamp over the table.
  local lx, ly = across(320, 3.6), down(90, 3.6)
  box(radio, "LampeFil", "fer", lx - 0.01, lx + 0.01, ceiling, ly - 0.08, 3.59, 3.61)
  add(radio, {
    kind = "cylinder", name = "LampeAbat", material = "abatjour", at = {lx, ly, 3.6},
    radius = 0.2, top = 0.06, height = 0.14, sides = 16,
  })
  add(radio, {
    kind = "cylinder", name = "Lampe", material = "flamme", at = {lx, ly + 0.09, 3.6},
    radius = 0.05, height = 0.04, sides = 8,
  })
  -- The way back to the keeper's room (zone Retour {0, 420, 640, 480}): a runner.
  box(radio, "RetourTapis", "tapis", -1.2, 1.2, floor - 0.01, floor, f * floor / (476 - 240),
      f * floor / (424 - 240))
end

-- ---- the stairs ("Escalier"): steps up from 4.6 m ahead, the eye 1.6 m up ----
local escalier = {}
do
  local floor, back = 1.6, 8.8
  wall(escalier, "Mur", "pierre", -6, 6, -6, floor, back, 1.2)
  ground(escalier, "Sol", "dallage", -6, 6, -0.5, back, floor, 1.2)
  -- The steps up to the landing (zone Palier {220, 40, 420, 80}).
  local z0 = f * floor / (398 - 240)
  local rise, run, count = 0.25, 0.19, 19
  for i = 0, count - 1 do
    local z = z0 + i * run
    box(escalier, "Marche" .. i + 1, "marche", -1.0, 1.0, floor - rise * (i + 1), floor - rise * i,
        z, back - 0.01, {tile = 0.5})
    box(escalier, "MarcheNez" .. i + 1, "bois", -1.02, 1.02, floor - rise * (i + 1),
        floor - rise * (i + 1) + 0.04, z - 0.02, z + 0.04)
  end
  local zp = z0 + count * run
  local lx0, lx1, ly0, ly1 = fit({220, 40, 420, 80}, zp, zp + 0.2, 4)
  box(escalier, "Palier", "palier", lx0, lx1, ly0, ly1, zp, zp + 0.2)
  box(escalier, "PalierRampe", "fer", lx0, lx1, ly0, ly0 + 0.05, zp - 0.01, zp)
  -- The way down (zone Descente {0, 40, 100, 360}): a dark doorway on the left.
  local dx0, dx1, dy0 = fit({0, 170, 100, 360}, back - 0.06, back, 6)
  box(escalier, "DescenteChambranle", "pierreclaire", dx0, dx1, dy0, floor, back - 0.06, back)
  box(escalier, "DescentePassage", "noir", dx0 + 0.12, dx1 - 0.12, dy0 + 0.12, floor, back - 0.07,
      back - 0.06)
  -- A lantern by the steps.
  local lx, ly = across(540, back - 0.2), down(150, back - 0.2)
  box(escalier, "LanternePatte", "fer", lx - 0.03, lx + 0.03, ly - 0.3, ly - 0.08, back - 0.2, back)
  add(escalier, {
    kind = "cylinder", name = "Lanterne", material = "flamme", at = {lx, ly, back - 0.2},
    radius = 0.09, top = 0.07, height = 0.25, sides = 8,
  })
  -- The way back to the keeper's room (zone Retour {0, 400, 640, 480}): a runner.
  box(escalier, "RetourTapis", "tapis", -1.0, 1.0, floor - 0.01, floor, f * floor / (476 - 240),
      f * floor / (404 - 240))
end

-- The materials the rooms share: `texture` (tga folder), `colour`, `ambient`, `emissive`.
local materials = {
  {name = "platre", texture = "piece_platre.tga", colour = 0xFFFFFFFF},
  {name = "lambris", texture = "piece_lambris.tga", colour = 0xFFFFFFFF},
  {name = "plancher", texture = "piece_plancher.tga", colour = 0xFFFFFFFF},
  {name = "poutres", texture = "piece_plancher.tga", colour = 0xFF907060},
  {name = "bois", texture = "piece_bois.tga", colour = 0xFFFFFFFF},
  {name = "cadre", texture = "piece_bois.tga", colour = 0xFFA08070},
  {name = "porte", texture = "piece_porte.tga", colour = 0xFFFFFFFF},
  {name = "coffre", texture = "piece_caisse.tga", colour = 0xFFF0C090, emissive = 0xFF403020},
  {name = "caisse", texture = "piece_caisse.tga", colour = 0xFFFFFFFF},
  {name = "tonneau", texture = "piece_tonneau.tga", colour = 0xFFFFFFFF},
  {name = "pierre", texture = "piece_pierre.tga", colour = 0xFFFFFFFF},
  {name = "moellons", texture = "piece_moellons.tga", colour = 0xFFFFFFFF},
  {name = "pierreclaire", texture = "piece_stele.tga", colour = 0xFFD0C8C0},
  {name = "stele", texture = "piece_stele.tga", colour = 0xFFFFFFFF},
  {name = "marche", texture = "piece_stele.tga", colour = 0xFFFFFFFF},
  {name = "dallage", texture = "pano_dalles.tga", colour = 0xFFFFFFFF},
  {name = "terre", texture = "piece_terre.tga", colour = 0xFFFFFFFF},
  {name = "papier", texture = "piece_papier.tga", colour = 0xFFFFFFFF},
  {name = "lettre", colour = 0xFFB8A47C},
  {name = "liege", texture = "piece_liege.tga", colour = 0xFFFFFFFF},
  {name = "acier", texture = "pano_fer.tga", colour = 0xFFB0B8C0},
  {name = "fer", texture = "pano_fer.tga", colour = 0xFFFFFFFF},
  {name = "laiton", texture = "pano_laiton.tga", colour = 0xFFFFFFFF, emissive = 0xFF181410},
  {name = "cuivre", texture = "pano_laiton.tga", colour = 0xFFD08060},
  {name = "poste", texture = "piece_caisse.tga", colour = 0xFF987058},
  {name = "nuit", texture = "pano_nuit.tga", colour = 0xFF000000, ambient = 0xFF000000,
   emissive = 0xFFFFFFFF},
  -- Lights of their own: an untextured face shows its colour times its light.
  {name = "lune", colour = 0xFFE8E4C8, ambient = 0xFF000000, emissive = 0xFFFFFFFF},
  {name = "flamme", colour = 0xFFFFD080, ambient = 0xFF000000, emissive = 0xFFFFFFFF},
  {name = "abatjour", colour = 0xFF406040, emissive = 0xFF102010},
  {name = "palier", colour = 0xFF806040, emissive = 0xFF4A3418},
  {name = "noir", colour = 0xFF080808, ambient = 0xFF080808},
  {name = "cire", colour = 0xFFE8E0C8, emissive = 0xFF302820},
  {name = "brule", colour = 0xFF281808},
  {name = "cadran", colour = 0xFFD8D0A0, emissive = 0xFF302C20},
  {name = "grille", texture = "piece_lambris.tga", colour = 0xFF605040},
  {name = "touche", colour = 0xFFD0D0C8},
  {name = "rouge", colour = 0xFFB02818},
  {name = "sable", colour = 0xFFB0A078},
  {name = "tapis", texture = "piece_tapis.tga", colour = 0xFFFFFFFF},
  {name = "carnet", colour = 0xFF5C3820},
  {name = "livresignes", colour = 0xFF284868},
  {name = "livre1", colour = 0xFF7C2C1C},
  {name = "livre2", colour = 0xFF2C4C2C},
  {name = "livre3", colour = 0xFF6C5C2C},
  {name = "classeur1", colour = 0xFF485868},
  {name = "classeur2", colour = 0xFF684838},
  {name = "classeur3", colour = 0xFF586848},
  {name = "bd1", colour = 0xFFD8B888},
  {name = "bd2", colour = 0xFFE8D8A0},
  {name = "bd3", colour = 0xFF7890B0},
  {name = "bd4", colour = 0xFF38405C},
  {name = "forme1", colour = 0xFFE0C040},
  {name = "forme2", colour = 0xFF40A0C0},
  {name = "forme3", colour = 0xFFC04040},
}

-- A room's scene: its shapes, the night's light, a light inside (a candle, a lamp) at `lamp`.
local function Scene(file, shapes, lamp, night)
  return {
    file = file, kind = "place scene", materials = materials, shapes = shapes,
    lights = {
      {kind = "ambient", colour = night},
      {kind = "directional", towards = {0.3, -1, -0.6}, colour = 0xFF303C58},
      {kind = "point", at = {lamp[1] * unit, lamp[2] * unit, lamp[3] * unit},
       colour = 0xFFE0A060, intensity = 1},
      -- the lantern the player carries, low behind the eye
      {kind = "point", at = {5, -5, -10}, colour = 0xFF806850, intensity = 1},
    },
  }
end

local function View(file, scene, marks)
  return {
    file = file, kind = "rendered view", scene = scene, eye = {0, 0, 0}, look = {0, 0, 1},
    fov = fov, marks = marks,
  }
end

local roomFiles = {
  -- Textures: as the panoramas' above.
  {file = "tga\\piece_platre.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFFB8A488, grain = 10, seed = 21},
  {file = "tga\\piece_lambris.tga", kind = "texture", size = {64, 64}, pattern = "planks",
   colour = 0xFF8C6C48, second = 0xFF4C3420, grain = 12, count = 4, seed = 22},
  {file = "tga\\piece_plancher.tga", kind = "texture", size = {128, 128}, pattern = "planks",
   colour = 0xFF6C4C2C, second = 0xFF2C1C0C, grain = 16, count = 5, seed = 23},
  {file = "tga\\piece_bois.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFF5C3C20, grain = 10, seed = 24},
  {file = "tga\\piece_porte.tga", kind = "texture", size = {64, 64}, pattern = "planks",
   colour = 0xFF5C4028, second = 0xFF24160C, grain = 12, count = 4, seed = 25},
  {file = "tga\\piece_caisse.tga", kind = "texture", size = {64, 64}, pattern = "planks",
   colour = 0xFF9C7448, second = 0xFF4C3018, grain = 12, count = 3, seed = 26},
  {file = "tga\\piece_tonneau.tga", kind = "texture", size = {64, 64}, pattern = "planks",
   colour = 0xFF7C5430, second = 0xFF2C1808, grain = 14, count = 6, seed = 27},
  {file = "tga\\piece_pierre.tga", kind = "texture", size = {128, 128}, pattern = "stones",
   colour = 0xFF7C7870, second = 0xFF3C3830, grain = 16, count = 5, seed = 28},
  {file = "tga\\piece_moellons.tga", kind = "texture", size = {128, 128}, pattern = "stones",
   colour = 0xFF5C5448, second = 0xFF24201C, grain = 20, count = 6, seed = 29},
  {file = "tga\\piece_stele.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFF9C968C, grain = 12, seed = 30},
  {file = "tga\\piece_terre.tga", kind = "texture", size = {128, 128}, pattern = "noise",
   colour = 0xFF4C4034, grain = 18, seed = 31},
  {file = "tga\\piece_papier.tga", kind = "texture", size = {32, 32}, pattern = "noise",
   colour = 0xFFE8E0CC, grain = 4, seed = 32},
  {file = "tga\\piece_liege.tga", kind = "texture", size = {64, 64}, pattern = "noise",
   colour = 0xFFA07850, grain = 24, seed = 33},
  {file = "tga\\piece_tapis.tga", kind = "texture", size = {64, 64}, pattern = "planks",
   colour = 0xFF6C2820, second = 0xFF3C1410, grain = 10, count = 8, seed = 34},
  -- The rooms' scenes, then their views. `marks`: frames of the sprites' kinds ("glyph",
  -- "panel", "disc", "solid") painted over the picture with their top left `at`, blended by
  -- their alpha.
  Scene("Db\\piece_salle.db", salle, {across(80, 4.8), -0.1, 4.6}, 0xFF28283A),
  Scene("Db\\piece_entree.db", entree, {across(425, 4.2), down(170, 4.2), 4.1}, 0xFF242830),
  Scene("Db\\piece_cave.db", cave, {across(330, 3.8), down(90, 3.8), 3.6}, 0xFF1C1C20),
  Scene("Db\\piece_radio.db", radio, {across(320, 3.6), down(110, 3.6), 3.5}, 0xFF282834),
  Scene("Db\\piece_escalier.db", escalier, {across(540, 8.4), down(170, 8.4), 8.2}, 0xFF24283A),
  View("Jpg\\salle.jpg", "Db\\piece_salle.db", marksSalle),
  View("Jpg\\entree.jpg", "Db\\piece_entree.db", marksEntree),
  View("Jpg\\cave.jpg", "Db\\piece_cave.db", marksCave),
  View("Jpg\\radio.jpg", "Db\\piece_radio.db", marksRadio),
  View("Jpg\\escalier.jpg", "Db\\piece_escalier.db", {}),
}
for i = 1, #roomFiles do files[#files + 1] = roomFiles[i] end
