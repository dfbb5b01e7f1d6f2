-- The demo's level "Demo": the lighthouse's decor "Phare" and its scenes. "Salle" and "Escalier"
-- are sprite scenes over fixed views, joined by zones; "Lanterne", current at start, is a
-- panorama with a bird crossing every face, a flickering lamp at the screen's top left, the
-- game's title and a line linking to the documentary database's card; "Quai", where a new game
-- lands, joined to the entrance and seen from the window of "Salle", is the shooter's panorama: a bullet flying along its track ("Db\b1bphare.db"), two
-- buoys as targets at the decor's frames "t1b" and "t2b", and an explosion hidden until it plays.
-- A zone leads to a scene of its own level and decor unless it names others; zone rectangles are
-- screen pixels of the 640 x 480 game screen (left, top, right, bottom), a panorama's where the
-- zone shows in the panorama's starting look. The level is written once for French and the
-- languages without a table of their own, once for English: they differ in the link's text.
local function Level(journal, languages)
  local level =
  {
    file = "Lvl\\Demo.lvl", kind = "level", name = "Demo", languages = languages,
    decors = {
      {
        name = "Phare", db = "phare",
        -- The wind, played from its Ogg fallback "Ogg\vent.ogg".
        ambience = {{sound = "Snd\\vent.wav", volume = 40}},
        scenes = {
          {
            name = "Salle", kind = "sprites", script = "Scp\\Salle.scp",
            items = {
              {kind = "fixed view", name = "Fond", picture = "Jpg\\salle.jpg"},
              {kind = "zone", name = "Porte", rect = {400, 120, 520, 420}, scene = "Escalier"},
              {kind = "zone", name = "Fenetre", rect = {80, 100, 240, 220}, scene = "Quai"},
              {kind = "zone", name = "Radio", rect = {170, 240, 240, 320}, scene = "Radio"},
              -- A shell on the floor, picked up by its zone.
              {
                kind = "sprite", name = "CoquillageSol", file = "Spr\\coquillage.spr",
                default = "Pose", animations = {{name = "Pose", idle = true, loop = {0, 0}}},
              },
              {kind = "zone", name = "ZoneCoquillage", rect = {160, 380, 230, 415}, scene = "Salle"},
              {kind = "zone", name = "Polygones", rect = {260, 340, 340, 410}, scene = "Salle"},
              -- The safe: its keypad's close-up, opened by the script.
              {kind = "zone", name = "ClavierNumerique", rect = {260, 240, 340, 320}, scene = "Salle"},
              -- The close-ups on the table: the burnt letter and the formula books.
              {kind = "zone", name = "PapierBrule", rect = {20, 240, 70, 300}, scene = "Salle"},
              {kind = "zone", name = "Livres", rect = {90, 240, 150, 300}, scene = "Salle"},
              -- The chest where more of the workshop's objects lie.
              {kind = "zone", name = "Coffre", rect = {20, 320, 70, 400}, scene = "Salle"},
              -- The keeper's comic strip, pinned on the wall.
              {kind = "zone", name = "BD", rect = {270, 100, 380, 190}, scene = "Salle"},
            },
            ambience = {
              {sound = "Snd\\horloge.wav", volume = 60, panning = -40, chance = 50, period = 4},
            },
          },
          {
            name = "Escalier", kind = "sprites", script = "Scp\\Escalier.scp",
            items = {
              {kind = "fixed view", name = "Fond", picture = "Jpg\\escalier.jpg"},
              {kind = "zone", name = "Retour", rect = {0, 400, 640, 480}, scene = "Salle"},
              {kind = "zone", name = "Palier", rect = {220, 40, 420, 80}, scene = "Lanterne"},
              {kind = "zone", name = "Descente", rect = {0, 40, 100, 360}, scene = "Entree"},
            },
          },
          {
            name = "Entree", kind = "sprites", script = "Scp\\Entree.scp",
            items = {
              {kind = "fixed view", name = "Fond", picture = "Jpg\\entree.jpg"},
              {kind = "zone", name = "Cave", rect = {250, 120, 390, 420}, scene = "Cave"},
              {kind = "zone", name = "Retour", rect = {0, 420, 640, 480}, scene = "Escalier"},
              {kind = "zone", name = "Sortie", rect = {460, 120, 600, 400}, scene = "Quai"},
              -- The carved symbols: their close-up, opened by the script.
              {kind = "zone", name = "Ideogrammes", rect = {60, 120, 200, 260}, scene = "Entree"},
            },
          },
          {
            name = "Cave", kind = "sprites", script = "Scp\\Cave.scp",
            items = {
              {kind = "fixed view", name = "Fond", picture = "Jpg\\cave.jpg"},
              {kind = "zone", name = "Retour", rect = {20, 120, 140, 430}, scene = "Entree"},
              {kind = "zone", name = "Balance", rect = {380, 200, 560, 290}, scene = "Cave"},
              -- The fuel taps: their close-up, opened by the script.
              {kind = "zone", name = "Robinet", rect = {200, 150, 300, 250}, scene = "Cave"},
            },
          },
          {
            name = "Radio", kind = "sprites", script = "Scp\\Radio.scp",
            items = {
              {kind = "fixed view", name = "Fond", picture = "Jpg\\radio.jpg"},
              {kind = "zone", name = "Retour", rect = {0, 420, 640, 480}, scene = "Salle"},
              {kind = "zone", name = "Poste", rect = {220, 200, 420, 300}, scene = "Radio"},
              {kind = "zone", name = "Carnet", rect = {20, 200, 100, 300}, scene = "Radio"},
              {kind = "zone", name = "Livre", rect = {110, 200, 190, 300}, scene = "Radio"},
              {kind = "zone", name = "Tableau", rect = {440, 100, 620, 190}, scene = "Radio"},
              {kind = "zone", name = "Historique", rect = {440, 200, 620, 290}, scene = "Radio"},
            },
          },
          {
            name = "Lanterne", kind = "panorama", script = "Scp\\Lanterne.scp",
            items = {
              {kind = "panorama", name = "Panorama", file = "Pan\\lanterne.jp6"},
              {
                kind = "sprite", name = "Mouette", file = "Spr\\mouette.spw", default = "Vol",
                animations = {{name = "Vol", idle = true, loop = {0, 3}}},
              },
              {
                kind = "sprite", name = "Lampe", file = "Spr\\lampe.spr", default = "Flamme",
                animations = {{name = "Flamme", idle = true, loop = {0, 1}}},
              },
              -- the lamp's lens, shown shining by the scene's script once the lamp is lit
              {
                kind = "sprite", name = "Lumiere", file = "Spr\\lumiere.spw",
                animations = {{name = "Brille", loop = {0, 0}}},
              },
              {
                kind = "text", name = "Titre", text = "Ombra", font = 6, colour = 0xFFF0E0B0,
                x = 0, y = 0.04, width = 1, horizontal = 2,
              },
              {
                kind = "link text", name = "Journal",
                text = journal,
                x = 0.15, y = 0.25, width = 0.7, height = 0.06,
              },
              {kind = "zone", name = "Corne", rect = {290, 380, 350, 420}, scene = "Lanterne"},
              -- The lamp's control box: its close-up, opened by the script.
              {
                kind = "zone", name = "BoitierDeCommande", rect = {380, 300, 440, 360},
                scene = "Lanterne",
              },
              -- The telescope towards the bay.
              {kind = "zone", name = "LongueVue", rect = {200, 300, 260, 360}, scene = "Lanterne"},
            },
            ambience = {{sound = "Snd\\mer.ogg", volume = 70}}, -- looping without end
          },
          {
            name = "Quai", kind = "panorama", script = "Scp\\Quai.scp",
            items = {
              {kind = "panorama", name = "Panorama", file = "Pan\\quai.jp6"},
              {
                kind = "sprite", name = "Balle", file = "Spr\\b1_balle.spw",
                animations = {{name = "Tir", start = {0, 7}, loop = false}},
              },
              {kind = "sprite", name = "Bouee1", file = "Spr\\t1_bouee.spw"},
              {kind = "sprite", name = "Bouee2", file = "Spr\\t2_bouee.spw"},
              {
                kind = "sprite", name = "Explosion", file = "Spr\\explosion.spr",
                animations = {{name = "Explosion", start = {0, 3}, loop = false}},
              },
              -- the quay's near edge, clear of the bands along the screen's edges where the view
              -- turns (its tenth on each side)
              {kind = "zone", name = "Retour", rect = {72, 395, 568, 428}, scene = "Entree"},
              {kind = "zone", name = "Distributeur", rect = {500, 300, 572, 400}, scene = "Quai"},
            },
            ambience = {{sound = "Snd\\mer.ogg", volume = 70}},
          },
        },
      },
    },
  }
  return level
end
files = {
  Level("Une fiche sur le phare : @3[la lire et l'imprimer]."),
  Level("A card on the lighthouse: @3[read it and print it].", {"UK", "US"}),
}
