// The cell classes of the in-game interface: the dialogue text area, the frame of the object in
// hand or just taken, a text cell that gathers lines, a window of a text and a picture, a sprite
// marker, and the link-text item of the multiple-choice area.
#pragma once

#include <cstdint>
#include <string>

#include "image/Color.h"
#include "script/LiveObjects.h"
#include "ui/LayoutCell.h"
#include "ui/items/LinkTextItem.h"

namespace Vorngen {

class CJpegItem;
class CSprItem;
class CTxtItem;

// Whether the data holds the file (opened and closed again, nothing logged).
bool HudFileExists(const char* file);

// A sprite item of the HUD drawn for the 1024 x 768 design screen (period -1: not animated);
// null when its file is not in the data (noted in the log, the HUD runs without it) or the
// sprite cannot be made.
CSprItem* NewHudSprite(const char* name, const char* file, int period, float x, float y);

// A dialogue text area: the main interface shades the text's background before the cell draws.
class CHudItem : public CLayoutCell {
 public:
  using CLayoutCell::CLayoutCell;
  void Draw() override;
  // The item's update only, while the area is active: the item is not re-centred in the cell.
  void Update(int ms) override;

 private:
  int32_t m_reserved[3] = {0, 0, 0};
};

// Shows the object in hand (hold mode: opaque, over its own background, until replaced) or a
// newly taken object (take mode: fades in over a second, stays a second, fades out over the
// last second, then the frame empties itself). The object is borrowed, never deleted here.
class CHeldObjectFrame : public CLayoutCell {
 public:
  static constexpr int32_t kShowMs = 3000;
  static constexpr int32_t kFadeMs = 1000;
  static constexpr int32_t kOpaque = 31;

  // The two background sprites, named after the cell ("%sFondHold", "%sFondTake"), go into the
  // core's global item list.
  CHeldObjectFrame(const char* name, float x, float y, float width, float height, CellAnchor anchor,
                   int hintId, bool resizable, bool outline);
  ~CHeldObjectFrame() override;

  // The frame shows the object (null: nothing) in hold or take mode; the caller sets it active.
  void Show(CItem* object, bool holdMode);

  void Draw() override;
  void Update(int ms) override;

  int32_t GetRemaining() const { return m_remaining; }
  int32_t GetAlpha() const { return m_alpha; }
  bool IsShowing() const { return m_showing; }
  bool IsCleared() const { return m_cleared; }
  bool IsHoldMode() const { return m_holdMode; }
  CSprItem* GetHoldBackground() const;
  CSprItem* GetTakeBackground() const;

 private:
  int32_t m_lastTime = 0;
  int32_t m_remaining = 0;
  int32_t m_alpha = 0;
  bool m_showing = false;
  bool m_cleared = true;
  CLiveItem m_holdBackground;
  CLiveItem m_takeBackground;
  bool m_holdMode = false;
};

// A cell whose text item gathers string-table texts line by line.
class CHudText : public CLayoutCell {
 public:
  CHudText(const char* name, float x, float y, float width, float height, CellAnchor anchor,
           int hintId, bool resizable, bool outline);

  // Appends the text of the id and a line break, after a blank line when asked; the item shows
  // the whole text and takes its height.
  void AppendTextId(int textId, bool blankLine);
  // Empties the gathered text; the item shows its text until the next append.
  void ClearText() { m_text.clear(); }
  void Update(int /*ms*/) override {}

  const std::string& GetText() const { return m_text; }
  CTxtItem* GetTextItem();

 private:
  std::string m_text;
  CColor m_color{0xFF000000u};
  CColor m_colors[2] = {CColor(0xFF000000u), CColor(0xFF000000u)};
};

// A window of a text child "WText" and a picture child "WPicture" side by side.
class CPictureWindow : public CCompositeCell {
 public:
  CPictureWindow(const char* name, float x, float y, float width, float height, CellAnchor anchor,
                 int hintId, bool resizable, bool outline);

  // Shows the picture of the id (its file named by the string table); false when it cannot.
  bool SetPicture(int pictureId);

  CHudText* GetTextCell() const { return m_text; }
  CLayoutCell* GetPictureCell() const { return m_picture; }
  CJpegItem* GetPictureItem() const;

 private:
  CHudText* m_text = nullptr;
  CLayoutCell* m_picture = nullptr;
};

// A sprite cell that shows frame 3 of its sprite, still, until it is switched on.
class CHudMarker : public CLayoutCell {
 public:
  using CLayoutCell::CLayoutCell;
  void Draw() override;
  void Update(int ms) override;
  void SetOn(bool on) { m_on = on; }
  bool IsOn() const { return m_on; }

 private:
  bool m_on = false;
};

// The item of the multiple-choice area: a link text that takes its height from its text while
// none is set.
class CHudLinkTextItem : public CLinkTextItem {
 public:
  virtual bool SetTextWithLinks(const char* text);
};

}  // namespace Vorngen
