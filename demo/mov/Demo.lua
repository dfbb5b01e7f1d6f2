-- The movie played at start, with its subtitles (demoroot --movie).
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
  {file = "Txt\\Demo.srt", kind = "copy", source = "txt/Demo.srt"},
  -- The subtitles in English (loose, in the languages' folders, as the movie is).
  {file = "Txt\\Demo.srt", kind = "copy", source = "txt/Demo.en.srt", languages = {"UK", "US"}},
  -- The main menu's two logo movies, the demo's movie under each name.
  {file = "Vid\\edt.pqz", kind = "same", as = "Hnm\\Demo.hnm"},
  {file = "Vid\\orvane.pqz", kind = "same", as = "Hnm\\Demo.hnm"},
}
