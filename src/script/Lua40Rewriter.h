// Load-time rewrite of Lua 4.0 source into Lua 5.1 source that behaves as 4.0 did.
#pragma once

#include <string>
#include <string_view>

namespace Vorngen {

// A 4.0 syntax error that 5.1 would let through: line 0 when none.
struct Lua40SyntaxError {
  int line = 0;
  std::string message;  // "... near 'token'"
};

// Rewrites one chunk of 4.0 source. Every line keeps its number: text is only inserted, removed
// or replaced within a line, or a token moves down to the next line's first token. From the first
// token the lexer cannot finish (an unterminated string, for instance) the text is copied
// unchanged, so the parser reports it.
//  - "%name" becomes a copy taken when the enclosing function is created (the function is wrapped
//    in one that receives the values);
//  - "for k, v in EXP do" becomes "for k, v in next, (EXP) do";
//  - "--[[" stays a line comment; long strings nest and keep a leading line break;
//  - the ordinary names "true" and "false" are renamed (kept as keys after "." and in tables);
//  - "a ^ b" goes through the "pow" tag methods unless the number tag keeps its own (see
//    Lua40Pow.cpp): an operand that is a number literal gets "- __pow40" (a local that the
//    function or chunk sets from the global __pow40g at its start, 0 by default), another left
//    operand is chosen between itself and a wrapped copy of itself;
//  - "(" at the start of a line continues the expression that ends the line before, as a call:
//    that expression's last token moves down to it;
//  - the ";" after an empty part of a table constructor ("{;}", "{1,; n = 1}") goes;
// and a table constructor that mixes list items and named fields in one part, or has two parts of
// one kind, is reported in error, when given.
std::string RewriteLua40Source(std::string_view source, Lua40SyntaxError* error = nullptr);

// The names that the 4.0 names "true" and "false" take in the rewritten source.
inline constexpr const char* kLua40TrueName = "__true";
inline constexpr const char* kLua40FalseName = "__false";

// The local that holds the "^" mode in rewritten functions and the global it is read from.
inline constexpr const char* kLua40PowLocal = "__pow40";
inline constexpr const char* kLua40PowGlobal = "__pow40g";
// Upvalue copies taken by "%name" are the parameters "__up_name" of a wrapping function.
inline constexpr const char* kLua40UpvaluePrefix = "__up_";

}  // namespace Vorngen
