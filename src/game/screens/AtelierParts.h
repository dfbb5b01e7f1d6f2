// What the assembly workshop's files share: its colours, hint texts and line count, and the
// helpers on names, sprites, the inventory state and the combination pane.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorngen {

class CCombiManager;
struct CCombi;
struct CCombiElement;
struct CInventoryState;
class CLayoutCell;
class CSprItem;

namespace atelier {

inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kTimedWhite = 0xFFFFFFu;  // the refusals' colour, without alpha
inline constexpr uint32_t kRed = 0xFFFF0000u;
inline constexpr int kHintEmptyGrid = 75, kHintEmptyCaph = 73, kHintEmptyPane = 79;
inline constexpr int kInfoLines = 7;

// A name begins with the prefix, letters in any case.
bool Begins(const std::string& name, const char* prefix);
bool Is(const std::string& name, const char* other);
int32_t Now();
int FrameCount(const CSprItem* sprite);
void SetFrame(CLayoutCell* cell, int frame);
// The global sprite of the object, or null when there is none.
CSprItem* GlobalSprite(const std::string& name);
// A copy of the object's global sprite named `itemName`; null (logged) when there is none.
std::unique_ptr<CSprItem> CopyGlobal(const std::string& object, const std::string& itemName);
// A dragged item for the object: a copy of its global sprite, else an empty sprite item.
std::unique_ptr<CSprItem> NewDragged(const std::string& object);
std::string Format(const char* format, const std::string& a, int b);
std::string GridName(const std::string& object, int c, int r);
std::string EmptyGridName(int c, int r);
std::string Indexed(const char* prefix, int i);
CInventoryState& State();
// A clicked object cell without its sprite (the object has no global item) gives nothing.
void LogNoItem(const CLayoutCell* cell);
bool HandEmpty();
// A pane on show since the timer was armed has shown long enough after more than 3000 ms, or at
// once while the left button is down; the timer is then cleared.
bool ShowIsOver(int32_t& timer);
// The elements a pane shows, in its order: the operands, then the results.
struct PaneElement {
  const CCombiElement* element;
  bool result;
};
std::vector<PaneElement> PaneElementsOf(CCombiManager* combis, int32_t serial);
// A made object comes apart when it is the only result of the combination that made it and
// every operand is an object that combination used up: no kept tool, no class of objects.
bool ComesApart(const CCombi& made, const std::string& object);
// The object's name and pane position of a cell named "prefix(name position)".
bool ReadPaneName(const std::string& cell, std::string& name, int& position);

}  // namespace atelier

}  // namespace Vorngen
