// Interface base as the engine core uses it: the frame operations, creation in three steps,
// dialogues, cursor visibility, hints, message boxes and the object list.
#pragma once

#include <vector>

#include "core/ScriptedObject.h"

namespace Vorngen {

class CItem;

class CInterface : public CScriptedObject {
 public:
  CInterface(int screenWidth = 640, int screenHeight = 480)
      : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {}

  bool Update(int /*ms*/) override { return true; }
  void Draw() override {}
  void ReleaseResources() override {}
  void Refresh() override {}
  void Rebuild() override {}
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  int StopAnimSprite(const char*) override { return 0; }
  bool PauseAnimSprite(const char*, bool) override { return false; }

  virtual bool PreCreate(const char* /*scriptFile*/) { return true; }
  using CScriptedObject::Create;
  virtual bool Create(const char* /*scriptFile*/) { return true; }
  virtual bool InitializeScript() { return true; }
  virtual void OnFrame(bool /*completed*/) {}
  virtual void EndDialog() {}
  virtual void ShowCursor(bool /*show*/) {}
  virtual void DrawHint() {}
  virtual bool ShowMessageHBox(int /*owner*/, int /*kind*/, int /*textId*/, float /*x*/,
                               float /*y*/, const char* /*closeFunction*/, int /*a*/,
                               int /*value*/) {
    return true;
  }
  virtual bool ShowMessageTBox(int /*owner*/, int /*kind*/, const char* /*text*/, float /*x*/,
                               float /*y*/, const char* /*closeFunction*/, int /*a*/,
                               int /*value*/) {
    return true;
  }
  virtual void CloseMessageBox() {}
  // A command by name with an argument text; null when the interface does not know it.
  virtual const char* OnCommand(const char* /*command*/, const char* /*arguments*/) {
    return nullptr;
  }
  // The object list: the first (first = true) or next object's name, null after the last.
  virtual const char* EnumObjectNames(bool /*first*/) { return nullptr; }
  virtual void ClearObjects() {}
  // Makes these items the whole object list, in order, or refuses them all and keeps the list
  // as it was (a save being loaded). The base holds no objects yet and takes only an empty list.
  virtual bool ReplaceObjects(const std::vector<CItem*>& items) { return items.empty(); }
  // The item of the dragged cell; null when nothing is dragged (the base drags nothing yet).
  virtual CItem* GetDragged() { return nullptr; }

  int GetScreenWidth() const { return m_screenWidth; }
  int GetScreenHeight() const { return m_screenHeight; }
  bool IsMessageBoxUp() const { return m_messageBoxUp; }
  bool IsSubtitlesOn() const { return m_subtitles; }
  void SetSubtitles(bool on) { m_subtitles = on; }
  void ForgetHoveredCell() { m_hoveredCell = nullptr; }
  void* GetHoveredCell() const { return m_hoveredCell; }

 protected:
  int m_screenWidth;
  int m_screenHeight;
  bool m_messageBoxUp = false;
  bool m_subtitles = true;
  void* m_hoveredCell = nullptr;
};

}  // namespace Vorngen
