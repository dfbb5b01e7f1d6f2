-- The data root the demo step writes. Each description file below (and this one) lists in `files`
-- what it makes: the file's name in the root, the kind of recipe that makes it and the recipe's
-- parameters. `install` is the install list in its order; `movie` the files written and listed
-- after it when the root is built with the movie. A file with `languages` is written in each of
-- those languages' folders (LOC\<language>\CMN), where the file manager looks before the common
-- one; it is not listed again. Source files (`source`, `glyph`) are named from this folder.
-- The game's version, as the install list gives it.
version = {1, 0, 0}

sources = {
  "lvl/Demo.lua",     -- the level
  "lvl/scenes.lua",   -- the 3D scenes: the decor's frames and cameras, the bullet's track
  "gfx/pictures.lua", -- the full-screen pictures, the panorama, the 3D world's texture
  "gfx/sprites.lua",  -- the sprites of the scenes and of the interface
  "gfx/cursors.lua",  -- the cursors, drawn in gfx/glyphs/
  "snd/sounds.lua",   -- the ambiences, the clock and the music
  "mov/Demo.lua",     -- the movie played at start, with its subtitles
  "snd/radio.lua",    -- the voices of the radio room
  "gfx/s2a.lua",      -- the close-ups: zoom screens, telescope, lever door
}

files = {
  {file = "Txt\\QZ8.bin", kind = "strings", source = "txt/QZ8.fr.txt"},
  {file = "Txt\\QZ8.bin", kind = "strings", source = "txt/QZ8.en.txt", languages = {"UK", "US"}},
  {file = "Scp\\Global.scp", kind = "copy", source = "scp/Global.scp"},
  {file = "Scp\\Salle.scp", kind = "copy", source = "scp/Salle.scp"},
  {file = "Scp\\Escalier.scp", kind = "copy", source = "scp/Escalier.scp"},
  {file = "Scp\\Lanterne.scp", kind = "copy", source = "scp/Lanterne.scp"},
  {file = "Scp\\Interface.scp", kind = "copy", source = "scp/Interface.scp"},
  {file = "Scp\\BUILDMENU.scp", kind = "copy", source = "scp/BUILDMENU.scp"},
  {file = "Scp\\BuildMain.scp", kind = "copy", source = "scp/BuildMain.scp"},
  {file = "Scp\\MainPage.scp", kind = "copy", source = "scp/MainPage.scp"},
  {file = "Scp\\Quai.scp", kind = "copy", source = "scp/Quai.scp"},
  {file = "Scp\\Entree.scp", kind = "copy", source = "scp/Entree.scp"},
  {file = "Scp\\Cave.scp", kind = "copy", source = "scp/Cave.scp"},
  {file = "Scp\\Radio.scp", kind = "copy", source = "scp/Radio.scp"},
  -- The main menu and the message box.
  {file = "Scp\\Interface\\Menus.scp", kind = "copy", source = "scp/Interface/Menus.scp"},
  {
    file = "Scp\\Interface\\MenusInterface2.scp", kind = "copy",
    source = "scp/Interface/MenusInterface2.scp",
  },
  {file = "Scp\\Interface\\MsgBox.scp", kind = "copy", source = "scp/Interface/MsgBox.scp"},
  {
    file = "Scp\\Interface\\MsgboxInterface.scp", kind = "copy",
    source = "scp/Interface/MsgboxInterface.scp",
  },
  -- Files the game screens name, each the same as a file of the demo: the message box's picture
  -- and buttons, the save list's scroll bar, the menu's sounds and its music (found as Ogg).
  {file = "Spr\\I_popup_ecran.SPR", kind = "same", as = "Spr\\I_popup_H.SPR"},
  {file = "Spr\\I_popup_oui.SPR", kind = "same", as = "Spr\\I_popup_H_boutonG.SPR"},
  {file = "Spr\\I_popup_non.SPR", kind = "same", as = "Spr\\I_popup_H_boutonD.SPR"},
  {file = "Spr\\M_Save_SliderTop.spr", kind = "same", as = "Spr\\Test_ButtonUp.spr"},
  {file = "Spr\\M_Save_SliderBottom.spr", kind = "same", as = "Spr\\Test_ButtonDown.spr"},
  {file = "Spr\\M_Save_Slider.spr", kind = "same", as = "Spr\\Test_Slider.spr"},
  {file = "Wav\\choixmenu.wav", kind = "same", as = "Snd\\horloge.wav"},
  {file = "Wav\\Clic_Retour.wav", kind = "same", as = "Snd\\horloge.wav"},
  {file = "Wav\\ouverturemenu.wav", kind = "same", as = "Snd\\horloge.wav"},
  {file = "Ogg\\M_interface.ogg", kind = "same", as = "Music\\Theme.ogg"},
  -- The close-ups' scripts: the zoom screens, the telescope and the lever door.
  {file = "Scp\\Puzzles\\QZ8Zoomer.scp", kind = "copy", source = "scp/Puzzles/QZ8Zoomer.scp"},
  {
    file = "Scp\\Puzzles\\QZ8ZoomerInterface.scp", kind = "copy",
    source = "scp/Puzzles/QZ8ZoomerInterface.scp",
  },
  {
    file = "Scp\\Capsule\\ZoomPapierBrule.scp", kind = "copy",
    source = "scp/Capsule/ZoomPapierBrule.scp",
  },
  {
    file = "Scp\\Capsule\\ZoomLettreDechiree.scp", kind = "copy",
    source = "scp/Capsule/ZoomLettreDechiree.scp",
  },
  {
    file = "Scp\\SalleLabo\\ZoomLivresFormules.scp", kind = "copy",
    source = "scp/SalleLabo/ZoomLivresFormules.scp",
  },
  {file = "Scp\\Puzzles\\LongueVue.scp", kind = "copy", source = "scp/Puzzles/LongueVue.scp"},
  {
    file = "Scp\\Puzzles\\LongueVueInterface.scp", kind = "copy",
    source = "scp/Puzzles/LongueVueInterface.scp",
  },
  {file = "Scp\\Puzzles\\PorteNez.scp", kind = "copy", source = "scp/Puzzles/PorteNez.scp"},
  {
    file = "Scp\\Puzzles\\PorteNezInterface.scp", kind = "copy",
    source = "scp/Puzzles/PorteNezInterface.scp",
  },
}

install = {
  "Txt\\QZ8.bin",
  "Scp\\Global.scp",
  "Scp\\Salle.scp",
  "Scp\\Escalier.scp",
  "Scp\\Lanterne.scp",
  "Scp\\Interface.scp",
  "Scp\\BUILDMENU.scp",
  "Scp\\BuildMain.scp",
  "Scp\\MainPage.scp",
  "Scp\\Quai.scp",
  "Scp\\Entree.scp",
  "Scp\\Cave.scp",
  "Scp\\Radio.scp",
  "Lvl\\Demo.lvl",
  "Pan\\lanterne.jp6",
  "Db\\phare.db",
  "Db\\world.db",
  "tga\\world.tga",
  "Spr\\mouette.spw",
  "Spr\\lampe.spr",
  "Snd\\mer.ogg",
  "Music\\Theme.ogg",
  "Ogg\\vent.ogg",
  "Snd\\horloge.wav",
  "Jpg\\menu.jpg",
  "Jpg\\salle.jpg",
  "Jpg\\escalier.jpg",
  "Jpg\\entree.jpg",
  "Jpg\\cave.jpg",
  "Jpg\\radio.jpg",
  "Spr\\bouton.spr",
  "Spr\\liste.spr",
  "Spr\\Test_ButtonUp.spr",
  "Spr\\Test_ButtonDown.spr",
  "Spr\\Test_Slider.spr",
  "Spr\\I_popup_H.SPR",
  "Spr\\I_popup_H_boutonG.SPR",
  "Spr\\I_popup_H_boutonD.SPR",
  "Spr\\b1_balle.spw",
  "Db\\b1bphare.db",
  "Spr\\t1_bouee.spw",
  "Spr\\t2_bouee.spw",
  "Spr\\explosion.spr",
  "Spr\\C_Tourne_NO.spr",
  "Spr\\C_Tourne_N.spr",
  "Spr\\C_Tourne_NE.spr",
  "Spr\\C_Tourne_E.spr",
  "Spr\\C_Tourne_SE.spr",
  "Spr\\C_Tourne_S.spr",
  "Spr\\C_Tourne_SO.spr",
  "Spr\\C_Tourne_O.spr",
  "Spr\\C_Fleche.spr",
  "Spr\\C_Main.spr",
  "Spr\\C_Menu.spr",
  "Scp\\Interface\\Menus.scp",
  "Scp\\Interface\\MenusInterface2.scp",
  "Scp\\Interface\\MsgBox.scp",
  "Scp\\Interface\\MsgboxInterface.scp",
  "Spr\\I_popup_ecran.SPR",
  "Spr\\I_popup_oui.SPR",
  "Spr\\I_popup_non.SPR",
  "Spr\\M_Save_SliderTop.spr",
  "Spr\\M_Save_SliderBottom.spr",
  "Spr\\M_Save_Slider.spr",
  "Wav\\choixmenu.wav",
  "Wav\\Clic_Retour.wav",
  "Wav\\ouverturemenu.wav",
  "Ogg\\M_interface.ogg",
  "Ogg\\Radio_Gardien1.ogg",
  "Ogg\\Radio_Station1.ogg",
  "Ogg\\Radio_Gardien2.ogg",
  "Ogg\\Radio_Station2.ogg",
  "Ogg\\Radio_Station3.ogg",
  "wav\\Blabla.wav",
  "Scp\\Puzzles\\QZ8Zoomer.scp",
  "Scp\\Puzzles\\QZ8ZoomerInterface.scp",
  "Scp\\Capsule\\ZoomPapierBrule.scp",
  "Scp\\Capsule\\ZoomLettreDechiree.scp",
  "Scp\\SalleLabo\\ZoomLivresFormules.scp",
  "Scp\\Puzzles\\LongueVue.scp",
  "Scp\\Puzzles\\LongueVueInterface.scp",
  "Scp\\Puzzles\\PorteNez.scp",
  "Scp\\Puzzles\\PorteNezInterface.scp",
  "Jpg\\zoom_papier.jpg",
  "Jpg\\zoom_lettre.jpg",
  "Jpg\\zoom_livres.jpg",
  "Spr\\CA_lettre_brulee.SPR",
  "Jpg\\vue_temple01.jpg",
  "Spr\\E_B1E1025040.SPR",
  "Spr\\E_Porteouverte_w40.SPR",
  "Jpg\\E_Puzzle_nez_w33.jpg",
  "Spr\\E_manetteg01w33.SPR",
  "Spr\\E_manetted01w33.SPR",
  "Spr\\E_Barre_puzzlew33.SPR",
}

movie = {
  "Hnm\\Demo.hnm",
  "Txt\\Demo.srt",
  "Vid\\edt.pqz",
  "Vid\\orvane.pqz",
}
