-- The voices of the radio room: the lines of the keeper and of the coast station as short tunes
-- (Ogg Vorbis, named by the string table: "OGG\<name>.ogg"), in French and in English (a language
-- without its voices hears the babble), and the babble every line falls back on ("wav\Blabla.wav":
-- quick ticks of a wavering tone).
files = {
  {
    file = "Ogg\\Radio_Gardien1.ogg", languages = {"FR"},
    kind = "tune", rate = 22050, noteSeconds = 1, decay = 3,
    melody = {392.0, 440.0},
    bass = {196.0, 174.61},
    bassLevel = 0.3, left = {0.6, 0.4}, right = {0.6, 0.4}, gain = 26000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Station1.ogg", languages = {"FR"},
    kind = "tune", rate = 22050, noteSeconds = 1, decay = 3,
    melody = {523.25, 440.0},
    bass = {261.63, 220.0},
    bassLevel = 0.3, left = {0.5, 0.5}, right = {0.5, 0.5}, gain = 26000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Gardien2.ogg", languages = {"FR"},
    kind = "tune", rate = 22050, noteSeconds = 1, decay = 3,
    melody = {349.23, 440.0},
    bass = {174.61, 220.0},
    bassLevel = 0.3, left = {0.6, 0.4}, right = {0.6, 0.4}, gain = 26000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Station2.ogg", languages = {"FR"},
    kind = "noise", rate = 22050, seconds = 2, seed = 4242,
    smoothing = 0.3, swells = 3, level = 0.5, depth = 0.4, gain = 30000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Station3.ogg", languages = {"FR"},
    kind = "tune", rate = 22050, noteSeconds = 1, decay = 3,
    melody = {587.33, 493.88},
    bass = {293.66, 246.94},
    bassLevel = 0.3, left = {0.5, 0.5}, right = {0.5, 0.5}, gain = 26000, quality = 0.1,
  },
  {
    file = "wav\\Blabla.wav", kind = "ticks", rate = 11025, frames = 11025,
    ticks = {0, 1200, 2300, 3600, 4700, 6100, 7300, 8400, 9600},
    length = 900, amplitude = 80, decay = 400, frequency = 330,
  },
  -- The English voices: the same lines a tone lower.
  {
    file = "Ogg\\Radio_Gardien1.ogg", languages = {"UK", "US"}, kind = "tune", rate = 22050,
    noteSeconds = 1, decay = 3, melody = {349.23, 392.0}, bass = {174.61, 164.81}, bassLevel = 0.3,
    left = {0.6, 0.4}, right = {0.6, 0.4}, gain = 26000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Station1.ogg", languages = {"UK", "US"}, kind = "tune", rate = 22050,
    noteSeconds = 1, decay = 3, melody = {466.16, 392.0}, bass = {233.08, 196.0}, bassLevel = 0.3,
    left = {0.5, 0.5}, right = {0.5, 0.5}, gain = 26000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Gardien2.ogg", languages = {"UK", "US"}, kind = "tune", rate = 22050,
    noteSeconds = 1, decay = 3, melody = {311.13, 392.0}, bass = {155.56, 196.0}, bassLevel = 0.3,
    left = {0.6, 0.4}, right = {0.6, 0.4}, gain = 26000, quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Station2.ogg", languages = {"UK", "US"}, kind = "noise", rate = 22050,
    seconds = 2, seed = 2424, smoothing = 0.3, swells = 3, level = 0.5, depth = 0.4, gain = 30000,
    quality = 0.1,
  },
  {
    file = "Ogg\\Radio_Station3.ogg", languages = {"UK", "US"}, kind = "tune", rate = 22050,
    noteSeconds = 1, decay = 3, melody = {523.25, 440.0}, bass = {261.63, 220.0}, bassLevel = 0.3,
    left = {0.5, 0.5}, right = {0.5, 0.5}, gain = 26000, quality = 0.1,
  },
}
