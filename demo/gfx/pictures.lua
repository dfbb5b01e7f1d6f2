-- The pictures: the full-screen JPEG pictures (a size, a background colour, rows shading from
-- the top, then rectangles painted in order: left, top, right, bottom, the right and bottom edges
-- outside; a rectangle with `count` is painted that many times, moved by `step` each time) and
-- the 3D world's texture.
files = {
  -- The menu's picture: night falling from the top; each channel is start + row / divisor.
  {
    file = "Jpg\\menu.jpg", kind = "picture", size = {640, 480},
    rows = {red = {16, 16}, green = {24, 8}, blue = {64, 4}},
  },
  -- The first room: the plastered wall, the wooden floor below the door's sill, the window's frame
  -- around sky-blue panes split by a cross (zone "Fenetre"), the door's frame around the dark
  -- doorway (zone "Porte"), the radio on its table (zone "Radio"), the keeper's comic strip of
  -- four panels pinned on the wall (zone "BD"), the safe with its keypad (zone
  -- "ClavierNumerique"), the box of shapes (zone "Polygones") and the chest (zone "Coffre"). The
  -- screen's right edge is left bare: the HUD's boxes stand there.
  {
    file = "Jpg\\salle.jpg", kind = "picture", size = {640, 480}, colour = 0xFFC8A878,
    rectangles = {
      {rect = {0, 420, 640, 480}, colour = 0xFF6C4C2C},
      {rect = {80, 100, 240, 220}, colour = 0xFF483020},
      {rect = {88, 108, 232, 212}, colour = 0xFF88B8E8},
      {rect = {156, 108, 164, 212}, colour = 0xFF483020},
      {rect = {88, 156, 232, 164}, colour = 0xFF483020},
      {rect = {400, 120, 520, 420}, colour = 0xFF483020},
      {rect = {410, 130, 510, 420}, colour = 0xFF282018},
      {rect = {160, 316, 250, 326}, colour = 0xFF483020},
      {rect = {172, 262, 238, 316}, colour = 0xFF404848},
      {rect = {180, 272, 204, 296}, colour = 0xFFC0B080},
      {rect = {212, 272, 230, 306}, colour = 0xFF283030},
      {rect = {226, 242, 230, 262}, colour = 0xFF202020},
      {rect = {270, 100, 380, 190}, colour = 0xFF807060},
      {rect = {272, 102, 378, 188}, colour = 0xFFF0ECE0},
      {rect = {278, 108, 322, 142}, colour = 0xFF7090B0},
      {rect = {328, 108, 372, 142}, colour = 0xFFB08060},
      {rect = {278, 148, 322, 182}, colour = 0xFF80A070},
      {rect = {328, 148, 372, 182}, colour = 0xFF304060},
      {rect = {260, 240, 340, 320}, colour = 0xFF404850},
      {rect = {266, 246, 334, 314}, colour = 0xFF606870},
      {rect = {288, 262, 312, 294}, colour = 0xFF282828},
      {rect = {260, 340, 340, 410}, colour = 0xFF8C6440},
      {rect = {260, 350, 340, 354}, colour = 0xFF5C3C20},
      {rect = {274, 368, 294, 388}, colour = 0xFFE0C040},
      {rect = {306, 372, 326, 392}, colour = 0xFF40A0C0},
      {rect = {20, 320, 70, 400}, colour = 0xFF6C4020},
      {rect = {20, 320, 70, 336}, colour = 0xFF8C5830},
      {rect = {40, 340, 50, 350}, colour = 0xFFC0A040},
      -- The burnt letter and the formula books on the table by the wall.
      {rect = {20, 240, 70, 300}, colour = 0xFF302010},
      {rect = {24, 244, 66, 296}, colour = 0xFFD8C890},
      {rect = {90, 240, 150, 300}, colour = 0xFF6C2C1C},
      {rect = {96, 240, 100, 300}, colour = 0xFFE0D8C0},
      {rect = {120, 240, 124, 300}, colour = 0xFFE0D8C0},
    },
  },
  -- The stairs: a stone wall, eight steps from the way back up to the dark landing, each narrower
  -- than the one below, a light tread over a dark riser; the wooden floor of the way back (zone
  -- "Retour") below a light threshold.
  {
    file = "Jpg\\escalier.jpg", kind = "picture", size = {640, 480}, colour = 0xFF707C88,
    rectangles = {
      {rect = {220, 40, 420, 80}, colour = 0xFF282018},
      {rect = {120, 360, 520, 372}, colour = 0xFFB0A088, count = 8, step = {12, -40, -12, -40}},
      {rect = {120, 372, 520, 400}, colour = 0xFF685848, count = 8, step = {12, -40, -12, -40}},
      {rect = {0, 400, 640, 406}, colour = 0xFFB0A088},
      {rect = {0, 406, 640, 480}, colour = 0xFF6C4C2C},
    },
  },
  {file = "tga\\world.tga", kind = "world texture"},
  -- The entrance: a stone wall, the lever door down to the cellar (zone "Cave") in its frame, the
  -- way back to the stairs (zone "Retour") along the floor.
  {
    file = "Jpg\\entree.jpg", kind = "picture", size = {640, 480}, colour = 0xFF686460,
    rectangles = {
      {rect = {0, 420, 640, 480}, colour = 0xFF4C4438},
      {rect = {240, 110, 400, 420}, colour = 0xFF3C3024},
      {rect = {250, 120, 390, 420}, colour = 0xFF5C4030},
      {rect = {370, 250, 380, 300}, colour = 0xFFB09040},
    },
  },
  -- The cellar: a dark vault, barrels by the wall, the steps back up (zone "Retour") on the left.
  {
    file = "Jpg\\cave.jpg", kind = "picture", size = {640, 480}, colour = 0xFF30302C,
    rectangles = {
      {rect = {0, 430, 640, 480}, colour = 0xFF3C342C},
      {rect = {20, 120, 140, 430}, colour = 0xFF585048},
      {rect = {380, 300, 460, 430}, colour = 0xFF6C4C2C, count = 2, step = {100, 0, 100, 0}},
    },
  },
  -- The radio room: a wall, the radio set on its table, the way back to the keeper's room (zone
  -- "Retour") along the floor.
  {
    file = "Jpg\\radio.jpg", kind = "picture", size = {640, 480}, colour = 0xFFA89070,
    rectangles = {
      {rect = {0, 420, 640, 480}, colour = 0xFF6C4C2C},
      {rect = {160, 300, 480, 320}, colour = 0xFF483020},
      {rect = {220, 200, 420, 300}, colour = 0xFF404848},
      {rect = {240, 220, 300, 280}, colour = 0xFF80A0A0},
      -- The keeper's notebook on the wall (zone "Carnet") and his book of signs (zone "Livre").
      {rect = {30, 210, 90, 290}, colour = 0xFF584030},
      {rect = {120, 210, 180, 290}, colour = 0xFF304858},
      {rect = {440, 100, 620, 190}, colour = 0xFF9C7448},
      {rect = {440, 200, 620, 290}, colour = 0xFF485868},
    },
  },
  -- The load page's picture: the menu's, with a parchment box on the left for the list of saves
  -- (its scroll bar runs down the box's right side).
  {
    file = "Jpg\\menu_sav.jpg", kind = "picture", size = {640, 480},
    rows = {red = {16, 16}, green = {24, 8}, blue = {64, 4}},
    rectangles = {
      {rect = {6, 18, 224, 304}, colour = 0xFF806040},
      {rect = {8, 20, 222, 302}, colour = 0xFFE8DCB0},
    },
  },
}
