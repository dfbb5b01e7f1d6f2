// The media gallery: the pictures, videos, sounds and comic strips the player has seen, nine
// thumbnails to a page, read from the profile's list file each time it opens; a thumbnail shows
// its media full size, plays it or opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameCore.h"
#include "game/screens/ScreenModule.h"
#include "video/VideoItem.h"

namespace Vorngen {

class CJpegItem;

enum MediaKind : int32_t { kMediaPicture = 0, kMediaVideo = 1, kMediaSound = 2, kMediaBd = 3 };

struct MediaRecord {
  int32_t kind = kMediaPicture;
  std::string media;      // the picture, movie, sound or comic-strip script
  std::string thumbnail;  // the grid's picture; a sound's full-size picture too
  int32_t number = -1;    // the fourth word, -1 without it
};

class CMediaViewerInterface : public CScreenInterface {
 public:
  static constexpr uint32_t kSlotsPerPage = 9;
  // The longest media or thumbnail word, and the longest list-file line with its line feed.
  static constexpr size_t kMaxWord = 63;
  static constexpr size_t kMaxLine = CGameCore::kMaxSeenMediaLine;
  static constexpr int kCursorNormal = 14, kCursorThumbnail = 12, kCursorFullSize = 9;

  CMediaViewerInterface(int width, int height);
  ~CMediaViewerInterface() override;

  bool Update(int ms) override;
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;

  // A list-file line as "kind media thumbnail [number]": false for fewer than three words, a
  // media or thumbnail word longer than kMaxWord, or a line longer than the list file holds.
  static bool ParseMediaLine(const char* line, MediaRecord& record);

  // Reads the current profile's list file, each line an "AddMedia"; nothing without the file.
  void LoadMediaList();
  void SetBackground(const char* file);

  const std::vector<MediaRecord>& GetRecords() const { return m_records; }
  bool IsGridMode() const { return m_gridMode; }
  bool IsFixedMode() const { return m_fixedMode; }
  bool IsRefreshPending() const { return m_refresh; }
  bool IsVideoPlaying() const { return m_videoPlaying; }
  bool IsBackFromComics() const { return m_backFromComics; }
  uint32_t GetPage() const { return m_page; }
  uint32_t GetSelected() const { return m_selected; }
  // The last page: (record count - 1) / 9, 0 without records.
  uint32_t LastPage() const;
  int GetCursor() const { return m_cursor; }
  CLayoutCell* GetMediaCell(int slot) const { return m_mediaCells[slot]; }
  CLayoutCell* GetFrameCell(int slot) const { return m_frameCells[slot]; }
  CLayoutCell* GetFullScreenCell() const { return m_fullScreen; }
  CLayoutCell* GetNavigationCell(int button) const { return m_navigation[button]; }
  CJpegItem* GetBackground() const { return m_listedBackground; }
  const CVideoItem& GetVideo() const { return m_video; }

 protected:
  bool BuildScreen() override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  void UpdateScreen(int ms) override;

 private:
  void CreateMediaCells();
  void CreateNavigationCells();
  // Rebuilds the grid page or the full-size media from the mode; stops the sound and the video
  // first.
  void ShowPage();
  void UpdateButtons();
  void Rebuild();
  void ShowFullSize(const MediaRecord& record);
  void PlayVideo(const std::string& file);
  void StopVideo();
  void PlaySound(const std::string& file);
  void StopSound();
  void OnClick(CLayoutCell* cell);
  void RemoveBackground();
  // The slot of a media cell, -1 for another cell.
  int MediaSlot(const CLayoutCell* cell) const;
  int NavigationButton(const CLayoutCell* cell) const;

  std::vector<MediaRecord> m_records;
  bool m_refresh = false;
  bool m_gridMode = true;
  bool m_fixedMode = false;
  uint32_t m_page = 0;
  uint32_t m_selected = 0;
  CLayoutCell* m_mediaCells[kSlotsPerPage] = {};
  CLayoutCell* m_fullScreen = nullptr;
  CLayoutCell* m_navigation[4] = {};
  bool m_videoPlaying = false;
  bool m_backFromComics = false;
  CVideoItem m_video;  // the full-screen movie
  CLayoutCell* m_frameCells[kSlotsPerPage] = {};
  CJpegItem* m_listedBackground = nullptr;  // in the core's item list
  int m_cursor = kCursorNormal;
  bool m_musicPaused = false;  // the game's music was paused at the opening
  bool m_built = false;
};

class CMediaViewerModule : public CScreenModuleOf<CMediaViewerInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  // Null takes the gallery's own script for either.
  CMediaViewerModule(const char* moduleScript, const char* interfaceScript);
  // The factory's: the screen's name gives no script.
  explicit CMediaViewerModule(const char* /*name*/) : CMediaViewerModule(nullptr, nullptr) {}

 private:
  std::string m_moduleScript;
  std::string m_interfaceScript;
};

}  // namespace Vorngen
