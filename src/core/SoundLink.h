// What the engine core asks of the sound layer: opening the sound system at start-up and making
// its own sound manager. The sound layer installs its link at start-up; everything else the core
// does with sound managers (update, category volumes, stop, delete) goes through their virtual
// operations.
#pragma once

#include "display/DDraw.h"

namespace Vorngen {

class CSoundManagerEx;

class ISoundLink {
 public:
  virtual ~ISoundLink() = default;
  // False when the sound device cannot be opened (the core then fails its creation).
  virtual bool OpenSoundSystem(HWND window) = 0;
  // Null when it cannot be allocated.
  virtual CSoundManagerEx* NewSoundManager() = 0;
};

// The installed link, or null: the core then opens no sound system and has no sound manager.
ISoundLink* GetSoundLink();
// Returns the link installed before.
ISoundLink* SetSoundLink(ISoundLink* link);

}  // namespace Vorngen
