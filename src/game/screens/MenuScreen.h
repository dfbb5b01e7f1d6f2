// The main menu screen: its module, and its interface with the logos, the menu music, the
// opening animation of the buttons, the master-volume slider, the avatars' highlighting, the
// button sounds and the commands by which its scripts build every page.
#pragma once

#include <string>
#include <vector>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CButtonItem2;
class CItem;
class CMenuCell;

class CMenuInterface : public CScreenInterface {
 public:
  static constexpr int kOpeningMs = 500;
  static constexpr int kForcedCursor = 14;
  // The slider runs from 420 to 620 pixels of the game width.
  static constexpr int kSliderLeftPx = 420;
  static constexpr int kSliderSpanPx = 200;
  // The page on which a release saves the master volume.
  static constexpr int kOptionsPage = 3;

  CMenuInterface(int width, int height);
  ~CMenuInterface() override;

  bool Create(const char* scriptFile) override;
  bool Update(int ms) override;
  void Draw() override;
  void Release() override;
  void OnFrame(bool /*completed*/) override {}
  // The menu's commands (MenuCommands.cpp); null for any other, and for every command before
  // the menu cell exists.
  const char* OnCommand(const char* command, const char* arguments) override;
  // Only while the menu is shown and current: the avatars' highlight, the button sounds, the
  // volume drag, and "Clic" to the interface's script on a left release.
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;

  CCompositeCell* GetMenuCell() const { return m_menu; }
  int GetPage() const { return m_page; }
  bool IsMenuShown() const { return m_shown; }
  bool IsVolumeDragging() const { return m_dragging; }
  float GetMasterVolume() const { return m_volume; }
  int GetSelectedAvatar() const { return m_selectedAvatar; }
  int GetDepthAnimation() const { return m_depthAnimation; }
  bool AreWorldSoundsMuted() const { return m_worldMuted; }
  float GetSliderStart() const { return m_sliderStart; }
  float GetSliderSpan() const { return m_sliderSpan; }

  // One command's tokens: every run of blanks ends a token, so a blank at the end makes one
  // more, empty, token.
  static std::vector<std::string> SplitArguments(const char* arguments);
  // 1 to 5 for "Avatar1" to "Avatar5" (exact names), else 0.
  static int AvatarNumber(const std::string& name);

 protected:
  bool BuildScreen() override;

 private:
  struct CommandRow;
  using Tokens = std::vector<std::string>;

  // ---- frame steps ----
  void PlayLogos();
  void StartMusic();
  void UpdateOpening(int now);
  void UpdateShown(int now);
  void ShowMenu(int ms);
  void EndVolumeDrag();
  // A second-kind button's opening frames, forwards or backwards, at countdown c.
  void AnimateButton(CButtonItem2& button, bool forwards, int countdown);
  void SetVolumeFromMouse();
  // The "VolumeBT" cell at the slider's place for the volume, at the same height.
  void PlaceVolumeThumb(CLayoutCell& cell, float volume);
  void PlaySound(const char* name);

  // ---- commands (MenuCommands.cpp) ----
  static const CommandRow kCommands[];
  void AddBouton(const Tokens& t);
  void AddBouton2(const Tokens& t);
  void AddBouton3(const Tokens& t);
  void ChgText(const Tokens& t);
  void ChgTextButton(const Tokens& t);
  void ChgString(const Tokens& t);
  void EnableItem(const Tokens& t);
  void SaveItem(const Tokens& t);
  void AddList(const Tokens& t);
  void AddList2(const Tokens& t);
  void AddText(const Tokens& t);
  void AddImage(const Tokens& t);
  void SetBackGround(const char* file);
  void AddSprite(const Tokens& t, bool placed);
  void AddAnimSprite(const Tokens& t);
  void PlaySpriteCell(const char* name);
  void StopSpriteCell(const char* name);
  bool IsSpriteCellPlaying(const char* name);
  void HighlightAvatar(const char* name, bool blockOthers);
  void SelectAvatar(const char* name);

  // A menu cell named name holding the item, added to the menu cell.
  CMenuCell* AddElement(const std::string& name, CItem* item, float x, float y, float width,
                        float height, int hintId, bool resizable, bool placesItem,
                        bool hitTestable);
  // The list's scroll bar, script and place in the core's global item list.
  void FinishList(CItem& list);
  // Direct children by exact name; the deep lookup in any case.
  CLayoutCell* FindDirect(const std::string& name) const;
  CLayoutCell* FindDeep(const char* name) const;
  const char* Text(int id) const;
  float PxX(const std::string& token) const;
  float PxY(const std::string& token) const;

  CCompositeCell* m_menu = nullptr;
  int m_page = 1;
  float m_sliderSpan = 0.0f;
  float m_sliderStart = 0.0f;
  bool m_shown = false;
  bool m_dragging = false;
  bool m_openingSoundPlayed = false;
  float m_volume = 1.0f;
  int m_lastTime = 0;
  int m_countdown = kOpeningMs;
  int m_animationStep = 0;
  int m_depthAnimation = 0;  // 0 none, 1 backwards, 2 forwards
  int m_dragY = 0;
  bool m_worldMuted = false;
  bool m_musicStarted = false;
  int m_selectedAvatar = -1;
};

class CMenusModule : public CScreenModuleOf<CMenuInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  // The name the factory was given.
  explicit CMenusModule(const char* name) : CScreenModuleOf(kSpec), m_name(name ? name : "") {}
  const std::string& GetScreenName() const { return m_name; }

 private:
  std::string m_name;
};

}  // namespace Vorngen
