-- The harmonic educator's sixteen tones (WAV, unsigned 8-bit mono): tone 4 a + b is
-- "Wav\P_EH_<a + 1><A + b>.wav", one note rising a semitone from the one before.
files = {}
local letters = {"A", "B", "C", "D"}
local frequency = 440
for tone = 0, 15 do
  local b = tone % 4
  local a = (tone - b) / 4
  files[tone + 1] = {
    file = "Wav\\P_EH_" .. (a + 1) .. letters[b + 1] .. ".wav", kind = "ticks", rate = 11025,
    frames = 4410, ticks = {0}, length = 4000, amplitude = 40, decay = 2000,
    frequency = frequency - frequency % 1,
  }
  frequency = frequency * 1.0594631
end
