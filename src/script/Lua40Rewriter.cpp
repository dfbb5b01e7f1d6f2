// Load-time rewrite of Lua 4.0 source: a small lexer of the 4.0 tokens and the token edits.
#include "script/Lua40Rewriter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Vorngen {
namespace {

enum class Tok : uint8_t { Space, Comment, Name, Number, String, LongString, Symbol, Other };

struct Token {
  Tok kind;
  size_t begin;
  size_t end;
};

bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool IsAlpha(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(unsigned char c) { return IsAlpha(c) || IsDigit(c); }

// Splits the source into tokens; stops at the first one it cannot finish and reports where.
class CLexer {
 public:
  explicit CLexer(std::string_view src) : m_src(src) {}

  // Returns the offset from which the source must be copied unchanged (size when none).
  size_t Run(std::vector<Token>& out) {
    while (m_pos < m_src.size()) {
      size_t start = m_pos;
      Tok kind;
      if (!Next(kind)) return start;
      out.push_back({kind, start, m_pos});
    }
    return m_src.size();
  }

 private:
  unsigned char At(size_t i) const { return i < m_src.size() ? m_src[i] : 0; }

  bool Next(Tok& kind) {
    unsigned char c = At(m_pos);
    if (IsSpace(c)) {
      while (m_pos < m_src.size() && IsSpace(At(m_pos))) ++m_pos;
      kind = Tok::Space;
      return true;
    }
    if (c == '-' && At(m_pos + 1) == '-') {  // every 4.0 comment runs to the end of the line
      while (m_pos < m_src.size() && At(m_pos) != '\n') ++m_pos;
      kind = Tok::Comment;
      return true;
    }
    if (IsAlpha(c)) {
      while (m_pos < m_src.size() && IsAlnum(At(m_pos))) ++m_pos;
      kind = Tok::Name;
      return true;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(At(m_pos + 1)))) {
      while (m_pos < m_src.size()) {
        unsigned char d = At(m_pos);
        if ((d == 'e' || d == 'E') && (At(m_pos + 1) == '+' || At(m_pos + 1) == '-')) {
          m_pos += 2;
        } else if (IsAlnum(d) || d == '.') {
          ++m_pos;
        } else {
          break;
        }
      }
      kind = Tok::Number;
      return true;
    }
    if (c == '"' || c == '\'') {
      kind = Tok::String;
      return QuotedString(c);
    }
    if (c == '[' && At(m_pos + 1) == '[') {
      kind = Tok::LongString;
      return LongString();
    }
    kind = Tok::Symbol;
    static const char* const kLong[] = {"...", "..", "==", "~=", "<=", ">="};
    for (const char* s : kLong) {
      std::string_view sv(s);
      if (m_src.substr(m_pos, sv.size()) == sv) {
        m_pos += sv.size();
        return true;
      }
    }
    if (c < 0x21 || c > 0x7E) kind = Tok::Other;
    ++m_pos;
    return true;
  }

  bool QuotedString(unsigned char quote) {
    ++m_pos;
    while (m_pos < m_src.size()) {
      unsigned char c = At(m_pos);
      if (c == quote) {
        ++m_pos;
        return true;
      }
      if (c == '\n') return false;
      if (c == '\\') {
        if (m_pos + 1 >= m_src.size()) return false;
        m_pos += 2;
      } else {
        ++m_pos;
      }
    }
    return false;
  }

  // 4.0 long strings: "[[" opens a nested level, "]]" closes one; the outermost "]]" ends it.
  bool LongString() {
    m_pos += 2;
    int depth = 0;
    while (m_pos < m_src.size()) {
      unsigned char c = At(m_pos);
      if (c == '[') {
        ++m_pos;
        if (At(m_pos) == '[' && m_pos < m_src.size()) {
          ++depth;
          ++m_pos;
        }
      } else if (c == ']') {
        ++m_pos;
        if (At(m_pos) == ']' && m_pos < m_src.size()) {
          ++m_pos;
          if (depth == 0) return true;
          --depth;
        }
      } else {
        ++m_pos;
      }
    }
    return false;
  }

  std::string_view m_src;
  size_t m_pos = 0;
};

bool IsKeyword(std::string_view s) {
  static const char* const kWords[] = {
      "and",   "break", "do",  "else", "elseif", "end",    "for",  "function", "if",   "in",
      "local", "nil",   "not", "or",   "repeat", "return", "then", "until",    "while"};
  for (const char* w : kWords)
    if (s == w) return true;
  return false;
}

// A long string's content as a 5.1 quoted string; line breaks stay line breaks.
std::string QuoteLongString(std::string_view content) {
  std::string out;
  out.reserve(content.size() + 2);
  out += '"';
  for (unsigned char c : content) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03u", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

// A quoted string with its raw carriage returns escaped (4.0 kept them, 5.1 refuses them).
std::string FixQuotedString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\r') {
      out += text[i];
      out += text[++i];
    } else if (text[i] == '\\') {
      out += "\\r";  // backslash and carriage return: 4.0 kept the carriage return
      ++i;
    } else if (text[i] == '\r') {
      out += "\\r";
    } else {
      out += text[i];
    }
  }
  return out;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// The start of a function or chunk that uses "^": its mode, read once per call.
std::string PowPrologue() {
  return std::string("local ") + kLua40PowLocal + " = " + kLua40PowGlobal + "[1]; ";
}

class CRewriter {
 public:
  CRewriter(std::string_view src, std::vector<Token> tokens)
      : m_src(src),
        m_tok(std::move(tokens)),
        m_before(m_tok.size()),
        m_after(m_tok.size()),
        m_repl(m_tok.size()),
        m_hasRepl(m_tok.size(), 0) {
    for (size_t i = 0; i < m_tok.size(); ++i)
      if (m_tok[i].kind != Tok::Space && m_tok[i].kind != Tok::Comment) m_sig.push_back(i);
    m_match.assign(m_sig.size(), kNone);
    m_params.assign(m_sig.size(), 0);
    m_declared.assign(m_sig.size(), 0);
    m_prefix.assign(m_sig.size(), kNone);
    m_copies.assign(m_sig.size() + 1, 0);
    MatchBrackets();
  }

  std::string Run(size_t tail, Lua40SyntaxError* error) {
    PrepareTrivia();
    for (size_t s = 0; s < m_sig.size(); ++s) Visit(s);
    if (m_mainPow) m_before[m_sig[0]].insert(0, PowPrologue());
    if (error) *error = m_error;
    std::string out;
    out.reserve(m_src.size() + m_src.size() / 8 + 16);
    for (size_t i = 0; i < m_tok.size(); ++i) {
      out += m_before[i];
      if (m_hasRepl[i])
        out += m_repl[i];
      else
        out += Text(i);
      out += m_after[i];
    }
    out.append(m_src.substr(tail));
    return out;
  }

 private:
  enum class Ctx : uint8_t { Func, Block, Repeat, Paren, Brace, Bracket };
  enum class Item : uint8_t { None, List, Record };
  struct Entry {
    Ctx kind;
    int frame;
    size_t open = kNone;  // the opening bracket
    // A table constructor: the kind of the items of its current part and of the part before ";".
    Item part = Item::None;
    Item firstPart = Item::None;
    bool separated = false;
  };
  struct Frame {
    size_t fnSig;            // the "function" keyword
    bool valid = false;      // header understood
    bool statement = false;  // "function a.b:c (...)"
    size_t nameBegin = 0, nameEnd = 0;
    bool method = false;
    size_t openParen = 0;
    std::vector<std::string> ups;
    bool pow = false;  // its body uses the "^" mode
  };

  std::string_view Text(size_t tok) const {
    return m_src.substr(m_tok[tok].begin, m_tok[tok].end - m_tok[tok].begin);
  }
  std::string_view SigText(size_t s) const { return s < m_sig.size() ? Text(m_sig[s]) : ""; }
  Tok SigKind(size_t s) const { return s < m_sig.size() ? m_tok[m_sig[s]].kind : Tok::Space; }
  bool SigIs(size_t s, std::string_view text) const {
    return s < m_sig.size() && (SigKind(s) == Tok::Symbol || SigKind(s) == Tok::Name) &&
           SigText(s) == text;
  }
  bool SigIsName(size_t s) const {
    return s < m_sig.size() && SigKind(s) == Tok::Name && !IsKeyword(SigText(s));
  }
  void Replace(size_t s, std::string text) {
    m_repl[m_sig[s]] = std::move(text);
    m_hasRepl[m_sig[s]] = 1;
  }
  std::string Current(size_t s) const {
    size_t t = m_sig[s];
    return m_hasRepl[t] ? m_repl[t] : std::string(Text(t));
  }
  int LineOf(size_t s) const {
    size_t end = m_tok[m_sig[s]].begin;
    int line = 1;
    for (size_t i = 0; i < end; ++i) line += m_src[i] == '\n';
    return line;
  }
  void Fail(size_t s, const std::string& message) {
    if (m_error.line != 0) return;
    m_error.line = LineOf(s);
    m_error.message = message + " near '" + std::string(SigText(s)) + "'";
  }

  void MatchBrackets() {
    std::vector<size_t> open;
    for (size_t s = 0; s < m_sig.size(); ++s) {
      if (SigKind(s) != Tok::Symbol) continue;
      std::string_view t = SigText(s);
      if (t == "(" || t == "[" || t == "{") {
        open.push_back(s);
      } else if ((t == ")" || t == "]" || t == "}") && !open.empty()) {
        char want = t == ")" ? '(' : t == "]" ? '[' : '{';
        if (SigText(open.back())[0] != want) continue;
        m_match[s] = open.back();
        m_match[open.back()] = s;
        open.pop_back();
      }
    }
  }

  void PrepareTrivia() {
    for (size_t i = 0; i < m_tok.size(); ++i) {
      std::string_view t = Text(i);
      if (m_tok[i].kind == Tok::Comment && t.size() > 2 && t[2] == '[') {
        m_repl[i] = "-- " + std::string(t.substr(2));
        m_hasRepl[i] = 1;
      } else if (m_tok[i].kind == Tok::LongString) {
        m_repl[i] = QuoteLongString(t.substr(2, t.size() - 4));
        m_hasRepl[i] = 1;
      } else if (m_tok[i].kind == Tok::String && t.find('\r') != std::string_view::npos) {
        m_repl[i] = FixQuotedString(t);
        m_hasRepl[i] = 1;
      }
    }
  }

  int InnermostFunction() const {
    for (size_t i = m_stack.size(); i-- > 0;)
      if (m_stack[i].kind == Ctx::Func) return m_stack[i].frame;
    return -1;
  }

  void PopUntil(Ctx kind, size_t s) {
    while (!m_stack.empty()) {
      Entry e = m_stack.back();
      m_stack.pop_back();
      if (e.kind == Ctx::Func) FinishFunction(m_frames[e.frame], s);
      if (e.kind == kind || (kind == Ctx::Block && e.kind == Ctx::Func)) return;
    }
  }

  bool InConstructor() const { return !m_stack.empty() && m_stack.back().kind == Ctx::Brace; }

  void Visit(size_t s) {
    m_copies[s + 1] = m_copies[s];
    UpdatePrefix(s);
    if (InConstructor() && (SigIs(s - 1, "{") || SigIs(s - 1, ",") || SigIs(s - 1, ";")))
      ConstructorItem(s);
    Tok kind = SigKind(s);
    std::string_view t = SigText(s);
    if (kind == Tok::Symbol) {
      if (t == "(") {
        JoinCall(s);
        m_stack.push_back({Ctx::Paren, -1});
      } else if (t == "{") {
        m_stack.push_back({Ctx::Brace, -1, s});
      } else if (t == "[") {
        m_stack.push_back({Ctx::Bracket, -1});
      } else if (t == ")" || t == "}" || t == "]") {
        Ctx want = t == ")" ? Ctx::Paren : t == "}" ? Ctx::Brace : Ctx::Bracket;
        if (want == Ctx::Brace && InConstructor()) CloseConstructor(s);
        if (!m_stack.empty() && m_stack.back().kind == want) m_stack.pop_back();
      } else if (t == ";" && InConstructor()) {
        ConstructorSeparator(s);
      } else if (t == "%" && SigKind(s + 1) == Tok::Name && !IsKeyword(SigText(s + 1))) {
        Upvalue(s);
      } else if (t == "^") {
        Power(s);
      }
      return;
    }
    if (kind != Tok::Name) return;
    if (t == "function") {
      StartFunction(s);
    } else if (t == "if" || t == "do") {
      m_stack.push_back({Ctx::Block, -1});
    } else if (t == "repeat") {
      m_stack.push_back({Ctx::Repeat, -1});
    } else if (t == "end") {
      PopUntil(Ctx::Block, s);
    } else if (t == "until") {
      PopUntil(Ctx::Repeat, s);
    } else if (t == "for") {
      ForIn(s);
    } else if (t == "local") {
      DeclareNames(s);
    } else if ((t == "true" || t == "false") && !m_hasRepl[m_sig[s]]) {
      OrdinaryKeywordName(s, t);
    }
  }

  // Where the prefix expression (a name, "(exp)", "%name", with fields, indexes and calls) that
  // ends at s begins; none when s cannot end one. Tokens are visited in order, so the tokens
  // before s are known.
  void UpdatePrefix(size_t s) {
    size_t p = kNone;
    Tok k = SigKind(s);
    std::string_view t = SigText(s);
    if (k == Tok::Name && !IsKeyword(t)) {
      if (SigIs(s - 1, "%"))
        p = s - 1;
      else if (s >= 2 && (SigIs(s - 1, ".") || SigIs(s - 1, ":")))
        p = m_prefix[s - 2];
      else
        p = s;
    } else if (k == Tok::Symbol && (t == ")" || t == "]" || t == "}")) {
      size_t m = m_match[s];
      if (m != kNone && !m_params[m]) {
        size_t before = m > 0 ? m_prefix[m - 1] : kNone;  // a call or an index
        p = before != kNone ? before : t == ")" ? m : kNone;
      }
    } else if ((k == Tok::String || k == Tok::LongString) && s > 0) {
      p = m_prefix[s - 1];  // a call with a string argument
    }
    m_prefix[s] = p;
  }

  bool LineBreakBefore(size_t s) const {
    for (size_t i = m_sig[s - 1] + 1; i < m_sig[s]; ++i)
      if (m_tok[i].kind == Tok::Space && Text(i).find('\n') != std::string_view::npos) return true;
    return false;
  }

  // The names of "local a, b" are not expressions.
  void DeclareNames(size_t s) {
    for (size_t i = s + 1; SigIsName(i); i += 2) {
      m_declared[i] = 1;
      if (!SigIs(i + 1, ",")) break;
    }
  }

  // "(" at the start of a line after an expression that can be called: 4.0 reads a call, 5.1
  // stops as ambiguous. The expression's last token moves down to the parenthesis, so that the
  // call and its arguments keep their line (where 4.0 puts the call); every other token keeps its
  // line too.
  void JoinCall(size_t s) {
    if (s == 0 || m_params[s] || m_prefix[s - 1] == kNone || m_declared[s - 1] ||
        !LineBreakBefore(s))
      return;
    size_t t = m_sig[s - 1];
    std::string moved =
        m_before[t] + (m_hasRepl[t] ? m_repl[t] : std::string(Text(t))) + m_after[t];
    m_before[t].clear();
    m_after[t].clear();
    Replace(s - 1, "");
    m_before[m_sig[s]].insert(0, moved);
  }

  // 4.0 table constructors have at most two parts, separated by ";": one of list items, one of
  // named fields ("name = exp" or "[exp] = exp"), in either order.
  void ConstructorItem(size_t s) {
    if (m_error.line != 0 || SigIs(s, ";") || SigIs(s, "}") || SigIs(s, ",")) return;
    bool record = SigIs(s, "[") || (SigIsName(s) && SigIs(s + 1, "="));
    Item item = record ? Item::Record : Item::List;
    Entry& b = m_stack.back();
    if (b.part == Item::None || b.part == item) {
      b.part = item;
      return;
    }
    if (b.part == Item::Record)
      Fail(s, "<name> or `[' expected");
    else if (SigIs(s, "["))
      Fail(s, "<expression> expected");
    else
      Fail(s + 1, CloseExpected(s + 1, b.open));
  }

  std::string CloseExpected(size_t s, size_t open) const {
    int line = LineOf(open);
    if (line == LineOf(s)) return "`}' expected";
    return "`}' expected (to close `{' at line " + std::to_string(line) + ")";
  }

  void ConstructorSeparator(size_t s) {
    Entry& b = m_stack.back();
    if (SigIs(s - 1, "{") || SigIs(s - 1, ",")) Replace(s, "");  // an empty part: not for 5.1
    if (m_error.line != 0) return;
    if (!b.separated) {
      b.separated = true;
      b.firstPart = b.part;
      b.part = Item::None;
    } else if (b.part != Item::None && b.part == b.firstPart) {
      Fail(s, "invalid constructor syntax");
    } else {
      Fail(s, CloseExpected(s, b.open));
    }
  }

  void CloseConstructor(size_t s) {
    const Entry& b = m_stack.back();
    if (b.separated && b.part != Item::None && b.part == b.firstPart)
      Fail(s, "invalid constructor syntax");
  }

  // "a ^ b": a number literal operand becomes "(k - __pow40)", which is k itself while the number
  // tag keeps its own "pow" and a value that goes through the tag methods otherwise; another left
  // operand is chosen between itself and its wrapped copy, or wrapped by a call when it cannot be
  // copied on one line or holds a copy already (copies of copies would grow without bound).
  void Power(size_t s) {
    if (s == 0 || s + 1 >= m_sig.size()) return;
    int frame = InnermostFunction();
    if (frame >= 0 && !m_frames[frame].valid) return;
    size_t r = SigIs(s + 1, "-") ? s + 2 : s + 1;
    std::string local = kLua40PowLocal;
    if (SigKind(s - 1) == Tok::Number) {
      m_before[m_sig[s - 1]] += "(";
      m_after[m_sig[s - 1]] += " - " + local + ")";
    } else if (SigKind(r) == Tok::Number && !SigIs(r + 1, "^")) {
      m_before[m_sig[s + 1]] += "(";
      m_after[m_sig[r]] += " - " + local + ")";
    } else {
      size_t e = s - 1;
      size_t b = m_prefix[e];
      if (b == kNone && (SigKind(e) == Tok::String || SigKind(e) == Tok::LongString)) b = e;
      if (b == kNone) return;  // never a number: the tag methods act through the metatables
      std::string copy = m_copies[s] == m_copies[b] ? OneLineCopy(b, e) : "\n";
      if (copy.find('\n') != std::string::npos) {
        m_before[m_sig[b]] += std::string(kLua40PowGlobal) + "(";
        m_after[m_sig[e]] += ")";
        return;
      }
      m_before[m_sig[b]] += "(" + local + " ~= 0 and " + local + " - (" + copy + ") or ";
      m_after[m_sig[e]] += ")";
      ++m_copies[s + 1];
    }
    if (frame < 0)
      m_mainPow = true;
    else
      m_frames[frame].pow = true;
  }

  // The rewritten text of the tokens b to e on one line (comments dropped, escaped line breaks
  // of strings written "\n"); a line break left means it cannot be copied.
  std::string OneLineCopy(size_t b, size_t e) const {
    std::string out;
    for (size_t i = m_sig[b]; i <= m_sig[e]; ++i) {
      if (m_tok[i].kind == Tok::Comment) continue;
      if (m_tok[i].kind == Tok::Space) {
        out += ' ';
        continue;
      }
      std::string piece =
          m_before[i] + (m_hasRepl[i] ? m_repl[i] : std::string(Text(i))) + m_after[i];
      for (size_t k = 0; k < piece.size(); ++k) {
        if (piece[k] == '\\' && k + 1 < piece.size()) {
          out += '\\';
          out += piece[k + 1] == '\n' ? 'n' : piece[k + 1];
          ++k;
        } else {
          out += piece[k];
        }
      }
    }
    return out;
  }

  void StartFunction(size_t s) {
    Frame f;
    f.fnSig = s;
    size_t i = s + 1;
    if (SigIsName(i) || SigIs(i, "true") || SigIs(i, "false")) {
      f.statement = true;
      f.nameBegin = i++;
      while (SigIs(i, ".") && SigKind(i + 1) == Tok::Name) i += 2;
      if (SigIs(i, ":") && SigKind(i + 1) == Tok::Name) {
        f.method = true;
        i += 2;
      }
      f.nameEnd = i;
    }
    if (SigIs(i, "(")) {
      f.valid = true;
      f.openParen = i;
      m_params[i] = 1;
    }
    m_frames.push_back(std::move(f));
    m_stack.push_back({Ctx::Func, static_cast<int>(m_frames.size() - 1)});
  }

  void Upvalue(size_t s) {
    std::string name(SigText(s + 1));
    Replace(s, "");
    int frame = InnermostFunction();
    std::string source = name == "true" ? kLua40TrueName : name == "false" ? kLua40FalseName : name;
    if (frame < 0 || !m_frames[frame].valid) {
      Replace(s + 1, source);  // no enclosing function: the name itself
      return;
    }
    Replace(s + 1, kLua40UpvaluePrefix + name);
    auto& ups = m_frames[frame].ups;
    for (const auto& u : ups)
      if (u == name) return;
    ups.push_back(name);
  }

  void FinishFunction(Frame& f, size_t endSig) {
    if (!f.valid || !SigIs(endSig, "end")) return;
    size_t body = m_match[f.openParen] == kNone ? endSig : m_match[f.openParen] + 1;
    if (f.pow && body < endSig) m_before[m_sig[body]].insert(0, PowPrologue());
    if (f.ups.empty()) return;
    std::string params, args;
    for (size_t i = 0; i < f.ups.size(); ++i) {
      if (i) {
        params += ", ";
        args += ", ";
      }
      params += kLua40UpvaluePrefix + f.ups[i];
      args += f.ups[i] == "true"    ? kLua40TrueName
              : f.ups[i] == "false" ? kLua40FalseName
                                    : f.ups[i];
    }
    std::string open = "(function(" + params + ") return ";
    if (f.statement) {
      std::string target;
      for (size_t i = f.nameBegin; i < f.nameEnd; ++i) {
        std::string piece = Current(i);
        target += piece == ":" ? "." : piece;
        Replace(i, "");
      }
      Replace(f.fnSig, target + " = " + open + "function");
      if (f.method) m_after[m_sig[f.openParen]] += SigIs(f.openParen + 1, ")") ? "self" : "self, ";
    } else {
      m_before[m_sig[f.fnSig]] += open;
    }
    m_after[m_sig[endSig]] += " end)(" + args + ")";
  }

  // "for k, v in EXP do": the expression is traversed with next.
  void ForIn(size_t s) {
    if (!(SigIsName(s + 1) && SigIs(s + 2, ",") && SigIsName(s + 3) && SigIs(s + 4, "in"))) return;
    int depth = 0, blocks = 0;
    for (size_t j = s + 5; j < m_sig.size(); ++j) {
      std::string_view t = SigText(j);
      Tok k = SigKind(j);
      if (k == Tok::Symbol) {
        if (t == "(" || t == "{" || t == "[") ++depth;
        if (t == ")" || t == "}" || t == "]") --depth;
        continue;
      }
      if (k != Tok::Name) continue;
      if (t == "do" && depth == 0 && blocks == 0) {
        if (j == s + 5) return;  // no expression: leave the syntax error alone
        m_after[m_sig[s + 4]] += " next, (";
        m_before[m_sig[j]] += ") ";
        return;
      }
      if (t == "function")
        ++blocks;
      else if (blocks > 0 && (t == "if" || t == "do" || t == "repeat"))
        ++blocks;
      else if (blocks > 0 && (t == "end" || t == "until"))
        --blocks;
    }
  }

  // "true" and "false" are ordinary names in 4.0: kept as keys, renamed elsewhere.
  void OrdinaryKeywordName(size_t s, std::string_view t) {
    bool field = s > 0 && SigIs(s - 1, ".");
    bool tableKey = !m_stack.empty() && m_stack.back().kind == Ctx::Brace && s > 0 &&
                    (SigIs(s - 1, "{") || SigIs(s - 1, ",") || SigIs(s - 1, ";")) &&
                    SigIs(s + 1, "=");
    if (field) {
      Replace(s - 1, "");
      Replace(s, "[\"" + std::string(t) + "\"]");
    } else if (tableKey) {
      Replace(s, "[\"" + std::string(t) + "\"]");
    } else {
      Replace(s, t == "true" ? kLua40TrueName : kLua40FalseName);
    }
  }

  std::string_view m_src;
  std::vector<Token> m_tok;
  std::vector<size_t> m_sig;
  std::vector<std::string> m_before, m_after, m_repl;
  std::vector<uint8_t> m_hasRepl;
  std::vector<Entry> m_stack;
  std::vector<Frame> m_frames;
  std::vector<size_t> m_match;      // the other bracket of each bracket
  std::vector<uint8_t> m_params;    // "(" of a function's parameters
  std::vector<uint8_t> m_declared;  // names declared by "local"
  std::vector<size_t> m_prefix;     // see UpdatePrefix
  std::vector<int> m_copies;        // copied "^" operands before each token
  bool m_mainPow = false;
  Lua40SyntaxError m_error;
};

}  // namespace

std::string RewriteLua40Source(std::string_view source, Lua40SyntaxError* error) {
  std::vector<Token> tokens;
  size_t tail = CLexer(source).Run(tokens);
  return CRewriter(source, std::move(tokens)).Run(tail, error);
}

}  // namespace Vorngen
