// Sound system start-up: the program's one sound-library object, its opening on the first
// device with the engine's flags, and the mixer volumes. The wave-out volume is the master gain
// of our process's mixer; line-in and CD audio have no mixer line here and report false.
#pragma once

#include "display/DDraw.h"

class CSoundManager;

namespace Vorngen {

// The sound library every sound manager and sound uses.
CSoundManager& SoundLibrary();

// Starts the APC codec and opens the library on its first device (open flags 0x6000C1 when the
// engine option "Mixing" is "s" or "S", else 0x4000C1), with the wave-out volume muted meanwhile
// and restored after; false, logged, when a step fails.
bool OpenSoundSystem(HWND window);
void CloseSoundSystem();
// At program exit: writes the saved mixer volumes back and terminates the library, which closes
// a device still open; the sound system can be opened again after.
void TerminateSoundSystem();

enum class MixerLine { WaveOut, LineIn, CdAudio };

// Volumes 0.0..1.0 as a mixer holds them: 8 bits in both bytes of a 16-bit value.
bool SetMixerLineVolume(MixerLine line, float volume);
bool GetMixerLineVolume(MixerLine line, float& volume);
inline bool SetWaveOutVolume(float v) { return SetMixerLineVolume(MixerLine::WaveOut, v); }
inline bool SetLineVolume(float v) { return SetMixerLineVolume(MixerLine::LineIn, v); }
inline bool SetCdVolume(float v) { return SetMixerLineVolume(MixerLine::CdAudio, v); }
inline bool GetWaveOutVolume(float& v) { return GetMixerLineVolume(MixerLine::WaveOut, v); }
inline bool GetLineVolume(float& v) { return GetMixerLineVolume(MixerLine::LineIn, v); }
inline bool GetCdVolume(float& v) { return GetMixerLineVolume(MixerLine::CdAudio, v); }

struct MixerVolumes {
  float waveOut = 1.0f;
  float lineIn = 1.0f;
  float cdAudio = 1.0f;
};
// Wave-out, then CD audio, then line-in, each only when the one before worked; true when all
// three did.
bool SaveMixerVolumes(MixerVolumes& volumes);
bool RestoreMixerVolumes(const MixerVolumes& volumes);

// Installs the link through which the core opens the sound system and makes its sound manager.
void InstallSoundLink();

}  // namespace Vorngen
