// Rows of a back buffer as the window's texture takes them: R5G6B5 widened to X8R8G8B8.
#pragma once

#include <cstdint>

namespace host {

// Each channel's top bits repeated below (31 -> 255, 63 -> 255), the fourth byte 0: the plain
// form, and the form in SSE2 steps of eight pixels with the same results.
void Widen565RowPlain(const uint16_t* from, uint32_t* to, int count);
void Widen565Row(const uint16_t* from, uint32_t* to, int count);

// Whether Widen565Row takes its SSE2 steps (the default) or the plain form: the display layer
// sets it from the processor feature word before each present.
void UseSse2PresentRows(bool use);

}  // namespace host
