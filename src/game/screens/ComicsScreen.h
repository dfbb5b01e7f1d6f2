// The comic-strip player: the panels of one sprite faded in one after another over the game, a
// sound track along, and per panel a voice-over, a dialogue line or a text through the HUD. The
// strip's own script fills the module through the game commands while the screen is created.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/screens/ScreenModule.h"
#include "image/Color.h"

namespace Vorngen {

class CComicsModule;
class CSprItem;

enum ComicsTextMode : int32_t { kComicsTextOff = 0, kComicsTextDial = 1, kComicsTextText = 2 };

struct ComicsFrameText {
  int32_t textId = -1;
  int32_t mode = kComicsTextText;
};

class CComicsInterface : public CScreenInterface {
 public:
  static constexpr int32_t kNoText = -1;     // text state: nothing pending
  static constexpr int32_t kTextShown = -2;  // text state: a text panel is shown
  static constexpr int32_t kOpaque = 31;
  // Time a panel takes to fade in, in ms.
  static constexpr uint32_t kFadeMs = 2000;

  CComicsInterface(int width, int height);
  ~CComicsInterface() override;

  void OnFrame(bool completed) override;
  void Release() override;
  // "ExitPuzzleComics" tells the scene's script; "EndVoixOff" ends the pending voice of that id;
  // every other command, "EndVoixOff" too, goes on to the interface under the strip.
  const char* OnCommand(const char* command, const char* arguments) override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  void SetModule(CComicsModule* module) { m_module = module; }
  void SetPreviousInterface(CInterface* previous) { m_previous = previous; }

  // The fade level of a panel shown for that long: from 0 up to opaque over kFadeMs.
  static int32_t FadeAlpha(uint32_t elapsedMs);
  // Whether the base name of a sprite file (without folder and extension) begins with "bdi" in
  // any letter case: such a strip keeps the HUD's items shown.
  static bool KeepsHud(const std::string& spriteName);

  CSprItem* GetStrip() const { return m_strip.get(); }
  int32_t GetCurrentPanel() const { return m_current; }
  int32_t GetAlpha() const { return m_alpha; }
  int32_t GetTextState() const { return m_textState; }
  bool IsStarted() const { return m_started; }
  bool IsRunning() const { return m_running; }
  bool IsWaiting() const { return m_waiting; }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  void DrawScreen() override;

 private:
  int32_t FrameCount() const;
  void Advance(uint32_t now, bool clicked);
  // The panel's voice, line or text, when it has one.
  void StartText(int32_t panel);
  void End();

  CComicsModule* m_module = nullptr;
  CInterface* m_previous = nullptr;
  std::unique_ptr<CSprItem> m_strip;
  int32_t m_current = -1;
  uint32_t m_panelStart = 0;
  int32_t m_alpha = 0;
  int32_t m_textState = kNoText;
  bool m_started = false;
  bool m_running = false;
  bool m_waiting = true;
  bool m_ended = false;
  bool m_reloadFade = false;
  bool m_keepsHud = false;
  bool m_built = false;
};

class CComicsModule : public CScreenModuleOf<CComicsInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  static constexpr uint32_t kDefaultTextColor = 0xFFFFFFFFu;

  explicit CComicsModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
  ~CComicsModule() override;

  // Registers the module script, makes the interface, runs the strip's script (which fills this
  // module), then creates the interface and makes it current. The module script's Initialize is
  // not run.
  bool Create() override;
  // Empties the HUD's active text area, then deletes the interface.
  void Release() override;

  // The panel's display time; its end time is the previous panel's end time plus this one, so
  // panels are given in order.
  void SetFrameTime(int panel, int ms);
  void SetFrameText(int panel, int textId, int mode);
  void SetScriptName(std::string name) { m_scriptName = std::move(name); }
  void SetSpriteName(std::string name) { m_spriteName = std::move(name); }
  void SetSoundName(std::string name) { m_soundName = std::move(name); }
  void SetClear(bool clear) { m_clear = clear; }
  void SetTextColor(CColor color) { m_textColor = color; }

  std::string GetScriptName() const { return m_scriptName; }
  std::string GetSpriteName() const { return m_spriteName; }
  std::string GetSoundName() const { return m_soundName; }
  bool IsClear() const { return m_clear; }
  CColor GetTextColor() const { return m_textColor; }
  // -1 for a panel without one.
  int32_t GetFrameTime(int panel) const;
  int32_t GetFrameEndTime(int panel) const;
  // Null for a panel without a text.
  const ComicsFrameText* GetFrameText(int panel) const;

 protected:
  void PrepareInterface(CScreenInterface& screen) override;

 private:
  std::string m_scriptName;
  std::string m_spriteName;
  std::string m_soundName;
  std::map<int32_t, int32_t> m_durations;
  std::map<int32_t, int32_t> m_endTimes;
  std::map<int32_t, ComicsFrameText> m_texts;
  bool m_clear = true;
  CColor m_textColor{kDefaultTextColor};
};

// The mode word of "SetComicsFrameText": "dial" 1, "off" 0, any other 2, in any letter case.
int32_t ComicsTextModeOf(const std::string& word);

}  // namespace Vorngen
