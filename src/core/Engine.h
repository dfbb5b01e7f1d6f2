// What the layers below the engine object (the world, the interfaces, the sound, the panoramas)
// ask of it: its services, the game screen, the frame's input state, the cursors and the current
// scene. The engine object implements it and installs itself while it lives.
#pragma once

#include <cstdint>
#include <string>

namespace Vorngen {

class CCamera;
class CDecor;
class CDirectDrawWindow;
class CFileManager;
class CImage;
class CIntRect;
class CFontManager;
class CFrame;
class CInterface;
class CItem;
class CPauseState;
class CPixelFormat;
class CSaveManager;
class CScene;
class CScriptManager;
class CSoundManagerEx;
class CStringManager;
class CTexture;

class IEngine {
 public:
  static constexpr int kDefaultCursor = 8;

  // Halves the rectangle's pixels toward the colour (through the device on the hardware path).
  static void ShadeRect(CImage& surface, const CIntRect& rect, uint32_t color);

  // ---- services ----
  virtual CScriptManager& GetScriptManager() = 0;
  virtual CFileManager& GetFileManager() = 0;
  virtual CStringManager& GetStringManager() = 0;
  virtual CFontManager& GetFontManager() = 0;
  virtual CDirectDrawWindow& GetWindow() = 0;
  virtual CSaveManager* GetSaveManager() const = 0;
  virtual bool GetOption(const char* key, std::string& out) const = 0;
  virtual int GetDataset() const = 0;
  // Engine time in seconds: stands still while the application is inactive.
  virtual double GetEngineTime() const = 0;
  // Refreshes the frame time from the engine time and returns it.
  virtual int UpdateFrameTime() = 0;

  // ---- the game screen and the render device ----
  virtual uint16_t GetGameWidth() const = 0;
  virtual uint16_t GetGameHeight() const = 0;
  virtual bool IsHardware() const = 0;
  virtual bool IsFullScreen() const = 0;
  virtual const CPixelFormat& GetScreenFormat() const = 0;
  virtual const CPixelFormat& GetTextureFormat() const = 0;
  virtual CCamera& GetGameCamera() = 0;
  virtual CCamera& GetInterfaceCamera() = 0;
  virtual CTexture* GetTexture(unsigned size) = 0;
  virtual bool IsSpriteTinted() const = 0;
  virtual uint32_t GetSpriteTintColor() const = 0;

  // ---- focus and mouse buttons of the frame, shared with the items ----
  // Left, right and middle buttons: held in this frame (an item that uses a click clears its
  // button) and held in the previous frame.
  virtual bool ButtonDown(int button) const = 0;
  virtual bool ButtonDownBefore(int button) const = 0;
  virtual void ClearButtonDown(int button) = 0;
  // The focus an item claimed in this frame ("ZCN" + zone, "SPW" + sprite; "" none), that of
  // the previous frame, and the request to send the last focus its leave notification.
  virtual const std::string& FocusName() const = 0;
  virtual void SetFocusName(const std::string& name) = 0;
  virtual const std::string& LastFocusName() const = 0;
  virtual void SetLastFocusName(const std::string& name) = 0;
  virtual bool FocusResetRequest() const = 0;
  virtual void SetFocusResetRequest(bool on) = 0;
  // Dragged cells keep their own cursor over sprites.
  virtual bool GameDragCursor() const = 0;
  virtual CPauseState& GetInputState() = 0;

  // ---- cursors ----
  virtual bool SetCursor(int index) = 0;
  virtual bool ShowCursor(bool show) = 0;
  virtual CItem* GetCurCursorItem() = 0;
  virtual void ClaimCursor() = 0;
  virtual bool IsCursorClaimed() const = 0;

  // ---- the current level, interface and global items ----
  virtual CDecor* GetCurDecorPtr() = 0;
  virtual CScene* GetCurScenePtr() = 0;
  virtual CInterface* GetCurInterface() const = 0;
  // The current interface's dragged item, or null (none, or no interface).
  virtual CItem* GetDraggedItem() = 0;
  // The current interface's script handle; false without a current interface.
  virtual bool GetInterfaceScriptHandle(int32_t& handle) const = 0;
  // The current scene's camera frame, or null.
  virtual CFrame* GetSceneCameraFrame() = 0;
  // Hands a scene's command to the current interface, if any.
  virtual void SendInterfaceCommand(const char* command, const char* arguments) = 0;
  virtual void SetPendingLevel(const char* decor, const char* scene, const char* view) = 0;
  virtual void StartSceneSequence(const char* decor, const char* scene, const char* view,
                                  const char* video, const char* firstView) = 0;
  virtual void StartTransition(int kind) = 0;
  virtual CItem* FindItem(const char* name) const = 0;
  virtual bool DeleteItem(CItem* item) = 0;
  virtual bool IsIgnoredItem(const char* name) const = 0;
  virtual bool TakeIgnoredNamesChanged() = 0;

  // ---- sound managers ----
  virtual void RegisterSoundManager(CSoundManagerEx* manager) = 0;
  virtual bool UnRegisterSoundManager(CSoundManagerEx* manager) = 0;

 protected:
  IEngine() = default;
  virtual ~IEngine() = default;
};

// The engine object, made (a plain one) while there is none; null before the engine installs
// its access.
IEngine* GetEngine();
// The engine object or null; never makes one.
IEngine* PeekEngine();
// How the engine object is reached; the engine installs it once, before any engine object lives.
void SetEngineAccess(IEngine* (*get)(), IEngine* (*peek)());

}  // namespace Vorngen
