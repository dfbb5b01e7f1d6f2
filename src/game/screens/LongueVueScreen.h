// The telescope: a fixed view with a door shown open and an animated figure by the game's state,
// and up to two lines the player speaks on a first visit.
#pragma once

#include <cstdint>
#include <memory>

#include "game/screens/ScreenModule.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"

namespace Vorngen {

class CLongueVueInterface : public CScreenInterface {
 public:
  CLongueVueInterface(int width, int height);
  ~CLongueVueInterface() override;

  // The view, the HUD's information background, the cells, then the door and the figure.
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  bool IsFigureShown() const { return m_figureShown; }
  bool IsDoorOpen() const { return m_doorOpen; }
  int GetVoiceState() const { return m_voiceState; }
  int GetPlayingLine() const { return m_playingLine; }
  CSprItem* GetFigure() const { return m_figure.get(); }
  CSprItem* GetDoor() const { return m_door.get(); }
  CJpegItem* GetView() const { return m_view.get(); }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;

 private:
  // The items and the state read from the scripts; the tear-down gives everything back once.
  void Build();
  void TearDown();
  void UpdateVoice();

  std::unique_ptr<CJpegItem> m_view;
  std::unique_ptr<CSprItem> m_figure;
  std::unique_ptr<CSprItem> m_door;
  bool m_figureShown = false;
  bool m_doorOpen = false;
  int m_pendingLine = -1;
  int m_playingLine = -1;
  int m_voiceState = 0;
  uint32_t m_voiceStart = 0;
};

class CLongueVueModule : public CScreenModuleOf<CLongueVueInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CLongueVueModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
};

}  // namespace Vorngen
