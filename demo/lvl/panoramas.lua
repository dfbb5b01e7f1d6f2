-- The panoramas' places: each a ".db" scene of simple shapes ("place scene"), textured by
-- patterns ("texture", in the "tga" folder) and lit, whose six cube faces are drawn from the
-- viewer's place by the 3D world ("rendered panorama"). World y points down; a unit is a tenth
-- of a metre (the face cameras see nothing nearer than one unit): the rooms below are written in
-- metres and scaled. The viewer's eye is at the origin, the floor 1.6 m below it; the starting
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
