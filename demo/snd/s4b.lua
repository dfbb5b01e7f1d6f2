-- The credits' music, "WAV\M_Credits.WAV", found as its Ogg: the game's theme.
files = {
  {file = "Ogg\\M_Credits.ogg", kind = "same", as = "Music\\Theme.ogg"},
}
