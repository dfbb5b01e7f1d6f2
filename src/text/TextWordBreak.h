// Where a line may break: the default rule on break characters, and the rules of the
// double-byte scripts (Japanese, simplified and traditional Chinese, Korean).
#pragma once

#include <memory>

namespace Vorngen {

class TextFontContext;

class TextWordBreak {
 public:
  explicit TextWordBreak(const TextFontContext* context) : m_context(context) {}
  virtual ~TextWordBreak() = default;
  // The break point before position (the next line starts there); breaks: break characters
  // found at the break; skip: characters the next line skips at its start. start itself
  // means no break point. The text is terminated by the end character.
  virtual const char* FindBreak(const char* start, const char* position, int* breaks,
                                int* skip) const;

 protected:
  const TextFontContext* m_context;
};

enum class TextBreakRules { Japanese, SimplifiedChinese, TraditionalChinese, Korean };
std::unique_ptr<TextWordBreak> MakeDoubleByteWordBreak(const TextFontContext* context,
                                                       TextBreakRules rules);

}  // namespace Vorngen
