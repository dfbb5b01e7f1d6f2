// Level-file loaders of the text and link-text items: "CTxtItem" and "CLinkTextItem" records
// read into payloads and made into items of their scene when it is activated. The payload
// layouts are in docs/formats/text-item-records.md.
#pragma once

#include <cstdint>
#include <string>

#include "items/Item.h"

namespace Vorngen {

class CScene;

// The payload of a "CTxtItem" record.
struct TxtItemRecord {
  std::string name;
  std::string text;
  int32_t font = 0;
  uint32_t color = 0;                        // ARGB
  float x = 0, y = 0, width = 0, height = 0;  // screen fractions; below 0: the natural size
  int32_t horizontal = 0;                     // 0 left, 1 right, 2 centre, 3 justified, 4 natural
  int32_t vertical = 0;                       // 0 top, 1 bottom, 2 centre, 3 justified
};

// The payload of a "CLinkTextItem" record.
struct LinkTextItemRecord {
  std::string name;
  std::string text;  // with its link markup
  int32_t font = 0;
  float x = 0, y = 0, width = 0, height = 0;
  uint32_t textColor = 0, linkColor = 0, overColor = 0, secondLinkColor = 0;
  uint8_t memoSelection = 0;
};

namespace textitems {
bool LoadTxtItem(FileHandle file, void** payload);
CItem* CreateTxtItem(void* payload, CScene* scene);
void FreeTxtItem(void* payload, CScene* scene);
bool LoadLinkTextItem(FileHandle file, void** payload);
CItem* CreateLinkTextItem(void* payload, CScene* scene);
void FreeLinkTextItem(void* payload, CScene* scene);
}  // namespace textitems

// Registers the two loaders with the item loader registry unless they are registered already.
bool RegisterTextItemLoaders();

}  // namespace Vorngen
