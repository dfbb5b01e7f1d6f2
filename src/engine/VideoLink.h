// The video item as the core drives it: create, play, stop, state, subtitles, update and draw.
// The program installs the real one through CCore::SetVideoItemFactory.
#pragma once

#include "items/Item.h"

namespace Vorngen {

class CDirectDrawWindow;
class CSubtitleList;

class IVideoItem : public CItem {
 public:
  enum State { kReady = 0, kPlaying = 1, kFinished = 2, kEmpty = 3 };

  IVideoItem() : CItem(kItemVideo) {}

  // x or y of -1 centres the movie on that axis; w and h must be positive.
  virtual bool Create(const char* name, CDirectDrawWindow* window, const char* file, float x,
                      float y, float w, float h, bool showSubtitles, bool letterbox) = 0;
  virtual int GetState() const = 0;
  virtual bool Play() = 0;
  virtual bool Stop() = 0;
  // A list given by the caller is used, not owned; otherwise a SubRip list is made.
  virtual bool LoadSubtitles(const char* file, int font, CSubtitleList* list = nullptr) = 0;

  float m_subtitleTimeBase = 100.0f;
};

}  // namespace Vorngen
