-- The 3D scenes (".db" files): frames (name, position), cameras (name, field of view in radians,
-- near and far planes) and animations (name, frame count, position keys: the frame and where the
-- animated object is, moving straight from one key to the next).
files = {
  {
    -- The decor's frames and the cameras of its scenes; the quay's buoys stand 12 units ahead of
    -- its camera, the second off the bullet's way.
    file = "Db\\phare.db", kind = "scene3d",
    nodes = {
      {name = "warp001"},
      {name = "t1b", position = {0, 0, 12}},
      {name = "t2b", position = {4, 0, 12}},
    },
    cameras = {
      {name = "Salle", fov = 1.3264502, near = 50, far = 50000},
      {name = "Lanterne", fov = 1.3264502, near = 50, far = 50000},
      {name = "Quai", fov = 1.3264502, near = 50, far = 50000},
    },
  },
  {
    -- The bullet's flight over the eight frames of its sprite, straight ahead of the camera out to
    -- 30 units (the shooter reads a bullet sprite at p as the point -p in the camera's axes).
    file = "Db\\b1bphare.db", kind = "scene3d",
    animations = {
      {
        name = "Tir", frames = 8,
        positions = {{frame = 0, at = {0, 0, -2}}, {frame = 7, at = {0, 0, -30}}},
      },
    },
  },
  -- The 3D world's reference scene, which render_db draws with its texture "tga\world.tga".
  {file = "Db\\world.db", kind = "world scene"},
}
