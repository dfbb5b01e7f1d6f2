// Load-time rewrite of Lua 4.0 source into Lua 5.1 source that behaves as 4.0 did.
#pragma once

#include <string>
#include <string_view>

namespace Vorngen {

// Rewrites one chunk of 4.0 source. Every line keeps its number: text is only inserted, removed
// or replaced within a line. Never fails: from the first token the lexer cannot finish (an
// unterminated string, for instance) the text is copied unchanged, so the parser reports it.
//  - "%name" becomes a copy taken when the enclosing function is created (the function is wrapped
//    in one that receives the values);
//  - "for k, v in EXP do" becomes "for k, v in next, (EXP) do";
//  - "--[[" stays a line comment; long strings nest and keep a leading line break;
//  - the ordinary names "true" and "false" are renamed (kept as keys after "." and in tables).
std::string RewriteLua40Source(std::string_view source);

// The names that the 4.0 names "true" and "false" take in the rewritten source.
inline constexpr const char* kLua40TrueName = "__true";
inline constexpr const char* kLua40FalseName = "__false";

}  // namespace Vorngen
