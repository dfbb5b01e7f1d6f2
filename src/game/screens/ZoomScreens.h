// The zoom screens: a close-up picture with its text pages browsed with the HUD's arrows. The
// burnt paper plays a burning animation over the picture; the formula books show information
// texts over their hot spots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/screens/ScreenModule.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"

namespace Vorngen {

class CQZ8ZoomerInterface : public CScreenInterface {
 public:
  CQZ8ZoomerInterface(int width, int height);
  ~CQZ8ZoomerInterface() override;

  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  const std::vector<int>& GetPages() const { return m_pages; }
  unsigned GetCurrentPage() const { return m_page; }

 protected:
  const char* OnScreenCommand(const char* command, const char* arguments) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  void SetBackground(const char* file);
  void ShowPage();
  // The arrows' hit-testing for the current page.
  void SetArrows();

  std::vector<int> m_pages;  // string ids, in the order added
  unsigned m_page = 0;
};

class CZoomPapierBruleInterface : public CQZ8ZoomerInterface {
 public:
  CZoomPapierBruleInterface(int width, int height) : CQZ8ZoomerInterface(width, height) {}
  ~CZoomPapierBruleInterface() override;

  bool Create(const char* scriptFile) override;
  bool Update(int ms) override;
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Release() override;

  CSprItem* GetBurnSprite() const { return m_burn.get(); }

 private:
  std::unique_ptr<CSprItem> m_burn;
};

class CZoomLivresFormulesInterface : public CQZ8ZoomerInterface {
 public:
  CZoomLivresFormulesInterface(int width, int height) : CQZ8ZoomerInterface(width, height) {}
  ~CZoomLivresFormulesInterface() override { CZoomLivresFormulesInterface::Release(); }

  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  void Release() override;

  const std::vector<CLayoutCell*>& GetHotSpots() const { return m_spots; }

 protected:
  bool BuildScreen() override;

 private:
  struct HotSpot {
    int x, y, w, h;
    const char* name;
  };
  const HotSpot* m_table = nullptr;
  std::vector<CLayoutCell*> m_spots;  // owned by the root cell
};

// The zoom module: its module and interface scripts given at construction (null: the defaults).
class CQZ8ZoomerModule : public CScreenModule {
 public:
  CQZ8ZoomerModule(const char* moduleScript, const char* interfaceScript,
                   const char* typeName = "QZ8Zoomer");
  CQZ8ZoomerInterface* GetScreen() const {
    return static_cast<CQZ8ZoomerInterface*>(m_interface.get());
  }

 protected:
  std::unique_ptr<CScreenInterface> MakeInterface(int width, int height) override;

 private:
  std::string m_moduleScript;
  std::string m_interfaceScript;
};

class CZoomPapierBruleModule : public CQZ8ZoomerModule {
 public:
  CZoomPapierBruleModule(const char* moduleScript, const char* interfaceScript)
      : CQZ8ZoomerModule(moduleScript, interfaceScript, "ZoomPapierBrule") {}

 protected:
  std::unique_ptr<CScreenInterface> MakeInterface(int width, int height) override;
};

class CZoomLivresFormulesModule : public CQZ8ZoomerModule {
 public:
  CZoomLivresFormulesModule(const char* moduleScript, const char* interfaceScript)
      : CQZ8ZoomerModule(moduleScript, interfaceScript, "ZoomLivresFormules") {}

 protected:
  std::unique_ptr<CScreenInterface> MakeInterface(int width, int height) override;
};

}  // namespace Vorngen
