// Descriptions of the sample game's data: Lua data files evaluated in an empty environment into a
// tree of values, read through records whose typed fields name the file and the field of an error.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

struct DescField;

struct DescValue {
  enum class Kind { Boolean, Number, String, Table };
  Kind kind = Kind::Table;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<DescValue> items;   // a table's entries 1 to n
  std::vector<DescField> fields;  // its entries named by strings, in the order of their names
};

// A named entry; a struct of its own (not a pair) since DescValue is incomplete inside itself.
struct DescField {
  std::string name;
  DescValue value;
};

// Runs the Lua file with no library and no global but what it sets, bounded in instructions and
// memory, and gives the table of its globals. A file that does not load or run, or that sets a
// value that is not a boolean, number, string or table of those (keys strings or 1 to n), fails
// with the reason after "shownName: " (and its line when Lua gives one).
bool LoadDescription(const std::string& path, const std::string& shownName, DescValue& globals,
                     std::string* error);

// The first error met while reading one description file.
class CDescIssues {
 public:
  explicit CDescIssues(std::string file) : m_file(std::move(file)) {}
  void Fail(const std::string& where, const std::string& what);
  bool Ok() const { return m_error.empty(); }
  const std::string& Error() const { return m_error; }

 private:
  std::string m_file;
  std::string m_error;
};

// A table read as a record: each field by its name and type, with a default when it is optional;
// Finish() reports the fields nobody read. Numbers lie within -1e9 to 1e9 (never infinite or
// not a number). A wrong, missing or out-of-range field is reported once
// through the issues and reads as the default (or zero, or empty).
class CDescRecord {
 public:
  CDescRecord(const DescValue* table, std::string path, CDescIssues& issues);

  bool Has(const char* key) const { return Find(key) != nullptr; }
  std::string Text(const char* key);
  std::string Text(const char* key, const std::string& fallback);
  double Number(const char* key);
  double Number(const char* key, double fallback);
  int64_t Int(const char* key, int64_t low, int64_t high);
  int64_t Int(const char* key, int64_t low, int64_t high, int64_t fallback);
  uint32_t Color(const char* key);
  uint32_t Color(const char* key, uint32_t fallback);
  bool Flag(const char* key, bool fallback);
  // A list of exactly `count` numbers (any number of them for 0); of whole numbers in a range.
  std::vector<double> Numbers(const char* key, size_t count);
  std::vector<int64_t> Ints(const char* key, size_t count, int64_t low, int64_t high);
  std::vector<std::string> Texts(const char* key);
  // A table read as a record, and a list of them.
  CDescRecord Record(const char* key);
  std::vector<CDescRecord> Records(const char* key, bool required);
  // The field as it is, marked read (null when absent), for a field of more than one type.
  const DescValue* Raw(const char* key);

  const DescValue* Table() const { return m_table; }
  // The record's place in its file ("files[3].frames[2]"), as errors name it.
  const std::string& Where() const { return m_path; }
  // Adds a name to the record's place in errors (the file it makes, say).
  void Label(const std::string& name) { m_path += " (" + name + ")"; }
  void Fail(const char* key, const std::string& what);
  bool Ok() const { return m_issues->Ok(); }
  void Finish();

 private:
  const DescValue* Find(const char* key) const;
  const DescValue* Take(const char* key, DescValue::Kind kind, const char* expected, bool required);
  std::string Place(const char* key) const;

  const DescValue* m_table;
  std::string m_path;
  CDescIssues* m_issues;
  std::set<std::string> m_read;
};

}  // namespace authoring
