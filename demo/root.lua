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
  "gfx/s4b.lua",      -- the investigation board, the combination history and the credits
  "snd/s4b.lua",      -- the credits' music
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
  -- The investigation board, the combination history and the credits.
  {
    file = "Scp\\Interface\\Enquete.scp", kind = "copy",
    source = "scp/Interface/Enquete.scp",
  },
  {
    file = "Scp\\Interface\\EnqueteInterface.scp", kind = "copy",
    source = "scp/Interface/EnqueteInterface.scp",
  },
  {
    file = "Scp\\Interface\\CombiHistory.scp", kind = "copy",
    source = "scp/Interface/CombiHistory.scp",
  },
  {
    file = "Scp\\Interface\\CombiHistoryInterface.scp", kind = "copy",
    source = "scp/Interface/CombiHistoryInterface.scp",
  },
  {
    file = "Scp\\Interface\\Credits.scp", kind = "copy",
    source = "scp/Interface/Credits.scp",
  },
  {
    file = "Scp\\Interface\\CreditsInterface.scp", kind = "copy",
    source = "scp/Interface/CreditsInterface.scp",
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
  "Scp\\Interface\\Enquete.scp",
  "Scp\\Interface\\EnqueteInterface.scp",
  "Scp\\Interface\\CombiHistory.scp",
  "Scp\\Interface\\CombiHistoryInterface.scp",
  "Scp\\Interface\\Credits.scp",
  "Scp\\Interface\\CreditsInterface.scp",
  "Jpg\\I_EnqueteFond.jpg",
  "Spr\\I_EnqueteCache01.SPR",
  "Spr\\I_EnqueteCache02.SPR",
  "Spr\\I_EnqueteCache03.SPR",
  "Spr\\I_EnqueteCache04.SPR",
  "Spr\\I_EnqueteCache05.SPR",
  "Spr\\I_EnqueteCache06.SPR",
  "Spr\\I_EnqueteCache07.SPR",
  "Spr\\I_EnqueteCache08.SPR",
  "Spr\\I_EnqueteCache09.SPR",
  "Spr\\I_EnqueteCache10.SPR",
  "Spr\\I_EnqueteCache11.SPR",
  "Spr\\I_EnqueteCache12.SPR",
  "Spr\\I_EnqueteCache13.SPR",
  "Spr\\I_EnqueteCache14.SPR",
  "Spr\\I_EnqueteCache15.SPR",
  "Spr\\I_EnqueteCache16.SPR",
  "Spr\\I_IndicesEnquetes_small.spr",
  "Spr\\I_IndicesEnquetes.spr",
  "Spr\\I_enquete_interrogation.SPR",
  "Jpg\\I_BricolageFond.jpg",
  "Spr\\I_bricolage_cadre.SPR",
  "Spr\\I_Formule.SPR",
  "Spr\\I_bricolage_debut.SPR",
  "Spr\\I_bricolage_precedent.SPR",
  "Spr\\I_bricolage_suivant.SPR",
  "Spr\\I_bricolage_fin.SPR",
  "Jpg\\Generique_Score.jpg",
  "Jpg\\Generique_Phare.jpg",
  "Jpg\\Generique_Quai.jpg",
  "Ogg\\M_Credits.ogg",
}

movie = {
  "Hnm\\Demo.hnm",
  "Txt\\Demo.srt",
  "Vid\\edt.pqz",
  "Vid\\orvane.pqz",
}
