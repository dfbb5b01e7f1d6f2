-- The workshop's sounds (WAV, unsigned 8-bit mono): short ticks, high for what succeeds, low for
-- what is refused.
local function tick(file, frequency, ticks)
  return {
    file = file, kind = "ticks", rate = 11025, frames = 2756, ticks = ticks or {0},
    length = 600, amplitude = 48, decay = 150, frequency = frequency,
  }
end
files = {
  tick("Wav\\MauvaiseCombi.wav", 300, {0, 900}),
  tick("Wav\\AjoutEltCombi.wav", 1200),
  tick("Wav\\BonneCombi.wav", 1800, {0, 700, 1400}),
  tick("Wav\\DemontageObjet.wav", 600),
  tick("Wav\\OuvreZoneAssemblage.wav", 900, {0, 400}),
  tick("Wav\\FermeZoneAssemblage.wav", 700, {0, 400}),
  tick("Wav\\PrendreItem.wav", 1500),
  tick("Wav\\Clic_Menu.wav", 2200),
}
