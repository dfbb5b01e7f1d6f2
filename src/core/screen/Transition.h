// Screen transition interface: the core starts a transition, steps and draws it once a frame,
// holds or resumes it, and frees and restores its screen copies around a display reset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorngen {

class CTransition {
 public:
  virtual ~CTransition() = default;
  // Captures the old screen and forgets the start time.
  virtual void Start() = 0;
  // Forces the end: progress 1.0, finished.
  virtual void Stop() = 0;
  // Advances the progress to the engine time in milliseconds.
  virtual void Update(int32_t time) = 0;
  // Composes this frame into the back buffer; true when the transition has finished.
  virtual bool Draw() = 0;
  // Runs (true) or holds (false).
  virtual void SetState(bool running) = 0;
  // Parameter block: values[0] is the duration in milliseconds; further values belong to the
  // kind of transition. Only the `count` values given are read.
  virtual void SetParams(const int32_t* values, size_t count) = 0;
  // Frees the screen copies before the display goes away, and makes them again after.
  virtual void ReleaseResources() = 0;
  virtual void Refresh() = 0;
};

}  // namespace Vorngen
