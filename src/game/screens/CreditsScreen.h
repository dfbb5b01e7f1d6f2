// The credits: full-screen pages of a picture and a text, changed by time with a transition, the
// player's QI on the score page, and the score file that marks the credits as reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CCreditsModule;
class CJpegItem;
class CTxtItem;

struct CreditPage {
  std::string picture;  // the background's JPEG file
  int32_t textId = 0;   // kScoreTextId marks the score page
  int32_t layout = 0;   // 1: text in the right column, else the left
  int32_t durationMs = 0;
};

class CCreditsInterface : public CScreenInterface {
 public:
  static constexpr int kScoreTextId = 1585;
  static constexpr int32_t kDefaultDurationMs = 8000;
  static constexpr size_t kMaxPictureName = 63;

  CCreditsInterface(int width, int height);
  ~CCreditsInterface() override;

  void OnFrame(bool completed) override;
  void Release() override;

  void SetModule(CCreditsModule* module) { m_module = module; }
  void SetPreviousInterface(CInterface* previous) { m_previous = previous; }

  // One page from "picture textId layout duration" (duration -1: the default); false, logged,
  // for fewer fields or a picture name too long.
  bool AddCredit(const char* arguments);
  // Writes "score.dat" in the folder of the profile "Profile1"; false when it cannot.
  static bool SaveScore();
  // The text with its first integer conversion replaced by the value; "%%" gives "%", any other
  // conversion stays as written.
  static std::string FormatOneInteger(const char* text, int32_t value);

  const std::vector<CreditPage>& GetCredits() const { return m_credits; }
  int32_t GetNext() const { return m_next; }
  bool IsWaiting() const { return m_waiting; }
  bool IsQuitPending() const { return m_quitPending; }
  CJpegItem* GetBackground() const { return m_rootBackground; }
  CTxtItem* GetText() const { return m_text; }
  CLayoutCell* GetTextCell() const { return m_textCell; }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  const char* OnScreenCommand(const char* command, const char* arguments) override;

 private:
  void ShowPage(const CreditPage& page);
  // The next page, then its transition.
  void ShowNext();

  CCreditsModule* m_module = nullptr;
  CInterface* m_previous = nullptr;
  CJpegItem* m_rootBackground = nullptr;  // held by the root cell
  CTxtItem* m_text = nullptr;             // held by the text cell
  CLayoutCell* m_textCell = nullptr;      // in the root cell
  std::vector<CreditPage> m_credits;
  int32_t m_next = 0;
  int32_t m_remaining = kDefaultDurationMs;
  int32_t m_lastTime = 0;
  bool m_started = false;
  bool m_waiting = true;
  bool m_quitPending = false;
  bool m_built = false;
};

class CCreditsModule : public CScreenModuleOf<CCreditsInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CCreditsModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}

 protected:
  void PrepareInterface(CScreenInterface& screen) override;
};

}  // namespace Vorngen
