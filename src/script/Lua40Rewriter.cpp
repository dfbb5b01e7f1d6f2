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
  }

  std::string Run(size_t tail) {
    PrepareTrivia();
    for (size_t s = 0; s < m_sig.size(); ++s) Visit(s);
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
  struct Entry {
    Ctx kind;
    int frame;
  };
  struct Frame {
    size_t fnSig;            // the "function" keyword
    bool valid = false;      // header understood
    bool statement = false;  // "function a.b:c (...)"
    size_t nameBegin = 0, nameEnd = 0;
    bool method = false;
    size_t openParen = 0;
    std::vector<std::string> ups;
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

  void Visit(size_t s) {
    Tok kind = SigKind(s);
    std::string_view t = SigText(s);
    if (kind == Tok::Symbol) {
      if (t == "(")
        m_stack.push_back({Ctx::Paren, -1});
      else if (t == "{")
        m_stack.push_back({Ctx::Brace, -1});
      else if (t == "[")
        m_stack.push_back({Ctx::Bracket, -1});
      else if (t == ")" || t == "}" || t == "]") {
        Ctx want = t == ")" ? Ctx::Paren : t == "}" ? Ctx::Brace : Ctx::Bracket;
        if (!m_stack.empty() && m_stack.back().kind == want) m_stack.pop_back();
      } else if (t == "%" && SigKind(s + 1) == Tok::Name && !IsKeyword(SigText(s + 1))) {
        Upvalue(s);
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
    } else if ((t == "true" || t == "false") && !m_hasRepl[m_sig[s]]) {
      OrdinaryKeywordName(s, t);
    }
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
    Replace(s + 1, "__up_" + name);
    auto& ups = m_frames[frame].ups;
    for (const auto& u : ups)
      if (u == name) return;
    ups.push_back(name);
  }

  void FinishFunction(Frame& f, size_t endSig) {
    if (!f.valid || f.ups.empty() || !SigIs(endSig, "end")) return;
    std::string params, args;
    for (size_t i = 0; i < f.ups.size(); ++i) {
      if (i) {
        params += ", ";
        args += ", ";
      }
      params += "__up_" + f.ups[i];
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
};

}  // namespace

std::string RewriteLua40Source(std::string_view source) {
  std::vector<Token> tokens;
  size_t tail = CLexer(source).Run(tokens);
  return CRewriter(source, std::move(tokens)).Run(tail);
}

}  // namespace Vorngen
