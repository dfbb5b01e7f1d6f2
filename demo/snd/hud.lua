-- The sounds of the in-game interface: the back-to-game button's click (WAV, unsigned 8-bit
-- mono), one short tick, in the folder "Wav" of the menus' sounds (the HUD's name "wav\..." finds
-- it in any case).
files = {
  {
    file = "Wav\\I_Clic_Retour.wav", kind = "ticks", rate = 11025, frames = 2205, ticks = {0},
    length = 220, amplitude = 36, decay = 40, frequency = 1500,
  },
}
