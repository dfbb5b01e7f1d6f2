-- The movies played at start and at the end, with their subtitles (demoroot --movie).
files = {
  -- A sunset over the sea, coded as "IX" pictures at 25 frames a second (a rate divisor of 8),
  -- with a steady tone coded as APC. Above the horizon each sky channel is start + row / divisor
  -- and the sun, a disc centred across the picture, goes down a row a frame from `top`; below it
  -- each sea channel is colour + swell * the wave, sin((column + speed * frame) * along + row *
  -- down).
  {
    file = "Hnm\\Demo.hnm", kind = "movie", size = {320, 240}, frames = 75, rateDivisor = 8,
    quality = 70, horizon = 150,
    sky = {red = {255, -2}, green = {120, 3}, blue = {80, 4}},
    sun = {radius = 30, top = 60, colour = {255, 220, 90}},
    sea = {colour = {30, 60, 120}, swell = {0, 20, 30}, speed = 3, along = 0.08, down = 0.3},
    tone = {rate = 22050, seconds = 3, frequency = 330, amplitude = 5000},
  },
  {file = "Txt\\Demo.srt", kind = "text", source = "txt/Demo.srt"},
  -- The closing movie: the night sea under the moon, going down towards the horizon while the
  -- lamp's beam brings the keeper's boat home.
  {
    file = "Hnm\\Fin.hnm", kind = "movie", size = {320, 240}, frames = 50, rateDivisor = 8,
    quality = 70, horizon = 140,
    sky = {red = {5, 40}, green = {10, 20}, blue = {40, 8}},
    sun = {radius = 18, top = 30, colour = {235, 235, 210}},
    sea = {colour = {10, 25, 60}, swell = {10, 20, 40}, speed = 2, along = 0.06, down = 0.25},
    tone = {rate = 22050, seconds = 2, frequency = 220, amplitude = 4000},
  },
  {file = "Txt\\Fin.srt", kind = "text", source = "txt/Fin.srt"},
  {file = "Txt\\Fin.srt", kind = "text", source = "txt/Fin.en.srt", languages = {"UK", "US"}},
  -- The subtitles in English (loose, in the languages' folders, as the movie is).
  {file = "Txt\\Demo.srt", kind = "text", source = "txt/Demo.en.srt", languages = {"UK", "US"}},
  -- The main menu's two logo movies, the demo's movie under each name.
  {file = "Vid\\edt.pqz", kind = "same", as = "Hnm\\Demo.hnm"},
  {file = "Vid\\orvane.pqz", kind = "same", as = "Hnm\\Demo.hnm"},
}
