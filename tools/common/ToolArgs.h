// The command line of a tool: options anywhere among the operands, as "--name VALUE" or
// "--name=VALUE", "--" ending the options, and --help printing the usage on standard output.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

struct OptionSpec {
  enum Kind {
    kFlag,           // --name
    kValue,          // --name VALUE or --name=VALUE
    kOptionalValue,  // --name or --name=VALUE
  };
  const char* name;  // with its dashes: "--store", "-o"
  Kind kind = kFlag;
};

// One word of the command line: an operand (option empty) or an option with its value.
struct Argument {
  std::string option;
  std::string value;
  bool hasValue = false;
};

class CToolArgs {
 public:
  CToolArgs(const char* tool, const char* usage) : m_tool(tool), m_usage(usage) {}

  // Reads argv[1..]. False when the tool ends at once with Status(): 0 after --help (the usage
  // on standard output), 2 after an unknown option or a missing value (named on standard error).
  bool Parse(int argc, char** argv, std::initializer_list<OptionSpec> options);
  int Status() const { return m_status; }

  // Options and operands in command-line order.
  const std::vector<Argument>& Items() const { return m_items; }
  const std::vector<std::string>& Operands() const { return m_operands; }
  bool Has(const char* option) const;
  // The value the option was given last; null when it was not given a value.
  const std::string* Value(const char* option) const;

  // "TOOL: MESSAGE" and the usage on standard error; returns 2.
  int Bad(const std::string& message) const;
  // The usage on standard error; returns 2.
  int Usage() const;
  // Refuses (as Bad) each given option that is not one of `allowed`, naming the command.
  bool OnlyOptions(const std::string& command, std::initializer_list<const char*> allowed) const;

  // A whole number from lo to hi for the option (left as it is when the option is absent);
  // false, with "--NAME takes a whole number from LO to HI, not 'TEXT'" on standard error, when
  // the value is not one.
  bool Number(const char* option, long lo, long hi, long& value) const;
  bool Number(const char* option, int lo, int hi, int& value) const;
  // The value as one of the words; false, naming the choices, when it is another.
  bool Choice(const char* option, std::initializer_list<const char*> words,
              std::string& value) const;

  const char* Tool() const { return m_tool; }

 private:
  const char* m_tool;
  const char* m_usage;
  int m_status = 0;
  std::vector<Argument> m_items;
  std::vector<std::string> m_operands;
};

// Whether the path ends with the extension (".png"), in any letter case: the tools write the
// format an output's name says, and refuse a name that says another.
bool HasExtension(const std::string& path, const char* extension);

// A whole number written in full (decimal, or 0x hexadecimal when base is 0).
bool ParseWholeNumber(const std::string& text, long& value, int base = 10);

}  // namespace tools
