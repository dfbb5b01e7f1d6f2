// The video item: one movie on the game screen with its subtitles drawn as a text item over it;
// its state tells the core when the movie has ended.
#pragma once

#include <memory>
#include <string>

#include "engine/VideoLink.h"

namespace Vorngen {

class CMovie;
class CSubtitleList;
class CTxtItem;

class CVideoItem : public IVideoItem {
 public:
  static constexpr int kEndTransition = 35;

  CVideoItem();
  // Releases, then reseeds the random generator with the multimedia time.
  ~CVideoItem() override;

  void Release() override;
  void Draw() override;
  // Waits for the movie's next frame (two frame periods at most).
  void Update(int32_t ms) override;

  // Takes the movie's own size (w and h only have to be positive). A file that cannot be found,
  // or opened as a movie (logged), leaves the movie closed: the first Draw ends the video.
  bool Create(const char* name, CDirectDrawWindow* window, const char* file, float x, float y,
              float w, float h, bool showSubtitles, bool letterbox) override;
  int GetState() const override { return m_state; }
  bool Play() override;
  bool Stop() override;
  // Fails when the text item cannot be made; a list that does not load shows no subtitles.
  bool LoadSubtitles(const char* file, int font, CSubtitleList* list = nullptr) override;
  void ReleaseSubtitles();

  CMovie* GetMovie() const { return m_movie.get(); }
  CSubtitleList* GetSubtitles() const { return m_subtitles; }
  CTxtItem* GetSubtitleText() const { return m_subtitleText.get(); }
  const std::string& GetFile() const { return m_file; }

 private:
  std::unique_ptr<CMovie> m_movie;
  CSubtitleList* m_subtitles = nullptr;
  bool m_ownsSubtitles = false;
  std::unique_ptr<CTxtItem> m_subtitleText;
  std::string m_file;
  CDirectDrawWindow* m_window = nullptr;
  int m_state = kEmpty;
  bool m_created = false;
  bool m_showSubtitles = false;
  bool m_letterbox = true;
};

// Makes the core's video items CVideoItem objects.
void InstallVideoItem();

}  // namespace Vorngen
