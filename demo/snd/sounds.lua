-- The sounds and the music.
files = {
  -- Ambiences (Ogg Vorbis, mono): noise smoothed into a rumble (the smaller the smoothing, the
  -- lower) under a swell that runs from level - depth to level + depth and back a whole number of
  -- times, so that the sound loops without a seam; the noise generator starts from the seed.
  {
    file = "Snd\\mer.ogg", kind = "noise", rate = 22050, seconds = 4, seed = 12345,
    smoothing = 0.08, swells = 2, level = 0.55, depth = 0.4, gain = 32000, quality = 0.2,
  },
  {
    file = "Ogg\\vent.ogg", kind = "noise", rate = 22050, seconds = 3, seed = 777,
    smoothing = 0.02, swells = 1, level = 0.6, depth = 0.3, gain = 70000, quality = 0.1,
  },
  -- The first room's clock (WAV, unsigned 8-bit mono): ticks starting at these frames, each a tone
  -- of that frequency decaying by e every `decay` frames, `length` frames long, over silence.
  {
    file = "Snd\\horloge.wav", kind = "ticks", rate = 11025, frames = 11025, ticks = {0, 5512},
    length = 300, amplitude = 60, decay = 60, frequency = 2000,
  },
  -- The music the game plays from the start (Ogg Vorbis, stereo): a slow tune in two voices, each
  -- note a tone decaying by e every 1 / decay seconds over a steady bass; the left and right
  -- channels mix melody and bass in these shares, times the gain.
  {
    file = "Music\\Theme.ogg", kind = "tune", rate = 22050, noteSeconds = 1, decay = 2.5,
    melody = {220.0, 261.63, 329.63, 293.66, 246.94, 261.63, 196.0, 220.0},
    bass = {110.0, 110.0, 164.815, 164.815, 123.47, 123.47, 98.0, 98.0},
    bassLevel = 0.6, left = {0.7, 0.3}, right = {0.3, 0.7}, gain = 8000, quality = 0.3,
  },
}
