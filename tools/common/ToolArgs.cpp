// Reading a tool's command line.
#include "common/ToolArgs.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

// Splits a tool's command line into options and operands, then answers questions about them. Parse
// has to run first; when it gives false, the caller ends with Status(). Items keep options and
// operands in one sequence, while the operands are also kept alone. Number and Choice build on
// Value: an absent option succeeds and leaves the caller's default alone, and a wrong value is
// reported and gives false. Bad and Usage return 2, so that a caller can return their result
// directly.
const OptionSpec* Find(std::initializer_list<OptionSpec> options, const std::string& name) {
  for (const OptionSpec& spec : options)
    if (name == spec.name) return &spec;
  return nullptr;
}

}  // namespace

bool HasExtension(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  // The name must be longer than the extension: a file called just ".png" does not match.
  if (path.size() <= n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) !=
        std::tolower(static_cast<unsigned char>(extension[i])))
      return false;
  return true;
}

bool ParseWholeNumber(const std::string& text, long& value, int base) {
  // strtol would skip leading white space and read empty text as 0, so both are refused
  // beforehand. A sign is allowed.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, base);
  // errno tells of a number too large for long, and *end of text left over, as the "x" in "12x".
  // The caller's value is untouched on failure.
  if (errno || *end) return false;
  value = v;
  return true;
}

bool CToolArgs::Parse(int argc, char** argv, std::initializer_list<OptionSpec> options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // A lone "-" is an operand, but "-5" is looked up as an option unless "--" came before it.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      m_items.push_back({"", word, true});
      m_operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help") {
      std::fputs(m_usage, stdout);
      m_status = 0;
      return false;
    }
    // Only names with two dashes are split, and at the first "=": "--out=a=b" gives "--out" and
    // "a=b", while "-o=x" is looked up whole.
    const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const OptionSpec* spec = Find(options, name);
    if (!spec) {
      m_status = Bad("unknown option " + name);
      return false;
    }
    Argument item{name, "", false};
    if (equals != std::string::npos) {
      if (spec->kind == OptionSpec::kFlag) {
        m_status = Bad(name + " takes no value");
        return false;
      }
      item.value = word.substr(equals + 1);
      item.hasValue = true;
    } else if (spec->kind == OptionSpec::kValue) {
      if (i + 1 == argc) {
        m_status = Bad(name + " needs a value");
        return false;
      }
      // The next word is taken whatever it looks like, even when it begins with dashes.
      item.value = argv[++i];
      item.hasValue = true;
    }
    // An optional value given without "=" arrives here with hasValue false, and the word after it
    // is read on its own.
    m_items.push_back(std::move(item));
  }
  return true;
}

bool CToolArgs::Has(const char* option) const {
  for (const Argument& item : m_items)
    if (item.option == option) return true;
  return false;
}

const std::string* CToolArgs::Value(const char* option) const {
  const std::string* value = nullptr;
  // The search runs to the end so that the last use wins; a last use without a value gives null
  // even if an earlier one had one. The pointer leads into m_items and lives no longer than that
  // entry.
  for (const Argument& item : m_items)
    if (item.option == option) value = item.hasValue ? &item.value : nullptr;
  return value;
}

int CToolArgs::Bad(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", m_tool, message.c_str());
  return Usage();
}

int CToolArgs::Usage() const {
  std::fputs(m_usage, stderr);
  return 2;
}

bool CToolArgs::OnlyOptions(const std::string& command,
                            std::initializer_list<const char*> allowed) const {
  for (const Argument& item : m_items) {
    // An empty option marks an operand.
    if (item.option.empty()) continue;
    bool known = false;
    for (const char* name : allowed) known = known || item.option == name;
    if (!known) {
      Bad(item.option + " is not an option of " + command);
      return false;
    }
  }
  return true;
}

bool CToolArgs::Number(const char* option, long lo, long hi, long& value) const {
  const std::string* text = Value(option);
  if (!text) return true;
  long v = 0;
  if (ParseWholeNumber(*text, v) && v >= lo && v <= hi) {
    value = v;
    return true;
  }
  std::fprintf(stderr, "%s: %s takes a whole number from %ld to %ld, not '%s'\n", m_tool, option,
               lo, hi, text->c_str());
  return false;
}

bool CToolArgs::Number(const char* option, int lo, int hi, int& value) const {
  // Starting from the caller's value means an absent option writes the same number back. A given
  // one lies between two int bounds, so the cast below loses nothing.
  long v = value;
  if (!Number(option, long{lo}, long{hi}, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool CToolArgs::Choice(const char* option, std::initializer_list<const char*> words,
                       std::string& value) const {
  const std::string* text = Value(option);
  if (!text) return true;
  std::string choices;
  for (const char* word : words) {
    if (*text == word) {
      value = word;
      return true;
    }
    // The list is complete only when no word matched, which is the one case that prints it.
    choices += (choices.empty() ? "" : ", ") + std::string(word);
  }
  std::fprintf(stderr, "%s: %s takes one of %s, not '%s'\n", m_tool, option, choices.c_str(),
               text->c_str());
  return false;
}

}  // namespace tools
