// Video item as the engine core uses it: create, start, stop, state, subtitles, update and draw.
#pragma once

#include "world/Item.h"

namespace Vorngen {

class CDirectDrawWindow;

class CVideoItem : public CItem {
 public:
  enum State { kPlaying = 1, kFinished = 2 };

  CVideoItem() : CItem(kItemVideo) {}

  virtual bool Create(const char* name, CDirectDrawWindow* /*window*/, const char* /*movie*/,
                      float /*x*/, float /*y*/, float /*width*/, float /*height*/, int /*a*/,
                      int /*b*/) {
    m_name = name ? name : "";
    return false;
  }
  virtual int GetState() const { return kFinished; }
  virtual bool Start() { return false; }
  virtual void Stop() {}
  virtual bool LoadSubtitles(const char* /*file*/, bool /*flag*/) { return false; }

  float m_subtitleTimeBase = 100.0f;
};

}  // namespace Vorngen
