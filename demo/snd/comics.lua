-- The keeper's comic strip's track: a slow tune of four bars, one for each panel's four seconds.
files = {
  {
    file = "Ogg\\BD_Gardien.ogg", kind = "tune", rate = 22050, noteSeconds = 2, decay = 2,
    melody = {196.0, 220.0, 261.63, 246.94, 220.0, 196.0, 174.61, 196.0},
    bass = {98.0, 98.0, 130.81, 123.47, 110.0, 98.0, 87.31, 98.0},
    bassLevel = 0.5, left = {0.6, 0.4}, right = {0.4, 0.6}, gain = 3000, quality = 0.1,
  },
}
