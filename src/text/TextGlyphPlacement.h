// How runs of characters are measured and drawn: by ABC widths, by the device's character
// placement, or by plain text extents.
#pragma once

#include <memory>
#include <vector>

#include "display/DDraw.h"
#include "host/TextDevice.h"

namespace Vorngen {

class TextFontContext;

// Each operation returns 1, or 0 when the device has no font to measure with. A character
// count of -1 means all characters; extra is the justification width spread over the break
// characters.
class TextGlyphPlacement {
 public:
  explicit TextGlyphPlacement(const TextFontContext* context) : m_context(context) {}
  virtual ~TextGlyphPlacement() = default;
  virtual int Prepare(HDC dc) = 0;
  // out: the width of count characters from the character at firstByte, and the line height.
  virtual int Measure(HDC dc, const char* text, int length, int out[2], int extra, int firstByte,
                      int count) = 0;
  // Widths of the characters, one per byte (a double-byte character's width at its trail byte).
  virtual int ComputeWidths(HDC dc, const char* text, int length, int extra, bool rightToLeft,
                            int* widths) = 0;
  virtual int Draw(HDC dc, const char* text, int count, const int position[2], bool rightToLeft,
                   int extra) = 0;
  // Entries of the prepared width table (ABC widths only).
  virtual size_t TableSize() const { return 0; }

 protected:
  // Byte length of the first count characters of text (all of them up to the end character
  // for -1).
  int ByteLength(const char* text, int count) const;
  // Gives extra over the break characters of text[0, length): with k of them each in turn adds
  // extra / k to a running sum and takes its whole part.
  void SpreadExtra(const char* text, int length, int extra, int* widths,
                   const std::vector<unsigned>* order) const;

  const TextFontContext* m_context;
};

enum class TextPlacementKind { AbcWidths, CharacterPlacement, Plain };
std::unique_ptr<TextGlyphPlacement> MakeGlyphPlacement(const TextFontContext* context,
                                                       TextPlacementKind kind);

}  // namespace Vorngen
