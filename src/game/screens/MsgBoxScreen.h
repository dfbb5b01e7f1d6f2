// The message-box screen: a modal yes/no popup over a darkened copy of the screen under it. A
// release on a button tells the script of the interface under the box, which closes it.
#pragma once

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CMsgBoxModule;

class CMsgBoxInterface : public CScreenInterface {
 public:
  CMsgBoxInterface(int width, int height);
  ~CMsgBoxInterface() override;

  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;

  void SetModule(CMsgBoxModule* module) { m_module = module; }
  void SetPreviousInterface(CInterface* previous) { m_previous = previous; }

  CLayoutCell* GetPopupCell() const { return m_popup; }
  CLayoutCell* GetFirstButtonCell() const { return m_button1; }
  CLayoutCell* GetThirdButtonCell() const { return m_button3; }
  CLayoutCell* GetTextCell() const { return m_text; }

 protected:
  bool BuildScreen() override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  // The button's cell, or null when its item cannot be made.
  CLayoutCell* AddButton(const char* cell, const float (&rect)[4], float buttonX, float buttonY,
                         const char* sprite, int textId);
  // The box's cells that exist, in drawing order.
  template <typename Op>
  void ForEachBoxCell(Op op) const;

  CMsgBoxModule* m_module = nullptr;
  CInterface* m_previous = nullptr;
  CLayoutCell* m_popup = nullptr;
  CLayoutCell* m_button1 = nullptr;
  CLayoutCell* m_button2 = nullptr;  // never made: the second text id is not shown
  CLayoutCell* m_button3 = nullptr;
  CLayoutCell* m_text = nullptr;
  bool m_built = false;
};

class CMsgBoxModule : public CScreenModuleOf<CMsgBoxInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CMsgBoxModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}

  // The message and the three buttons' text ids, -1 for none.
  void SetTexts(int message, int button1, int button2, int button3) {
    m_message = message;
    m_button1 = button1;
    m_button2 = button2;
    m_button3 = button3;
  }
  int GetMessageId() const { return m_message; }
  int GetButton1Id() const { return m_button1; }
  int GetButton2Id() const { return m_button2; }
  int GetButton3Id() const { return m_button3; }

 protected:
  void PrepareInterface(CScreenInterface& screen) override;

 private:
  int m_button1 = -1;
  int m_button2 = -1;
  int m_button3 = -1;
  int m_message = -1;
};

}  // namespace Vorngen
