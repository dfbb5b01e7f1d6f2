// Descriptions of the sample game's data: evaluation in an empty Lua state, typed reading.
#include "authoring/DemoDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace authoring {

namespace {

// Runs a Lua data file in a bare interpreter state and copies its globals into a tree of
// DescValue, which CDescRecord then reads field by field. LoadDescription bounds file size,
// instructions and memory while the chunk runs; Convert bounds depth and volume while copying,
// when Lua's own limits are lifted. Records borrow pointers into the tree, so the tree must
// outlive them unchanged. Errors go to a shared CDescIssues that keeps the first one, while the
// readers return a default so that callers can read on and test Ok() later. Each read notes its
// key, and Finish() reports the keys left over, so it comes last.
constexpr size_t kMaxFileBytes = 1 << 20;
// Used twice: as the allocator's cap while the chunk runs, and as the limit on the text bytes that
// Convert copies out.
constexpr size_t kMaxMemory = 32u << 20;
constexpr int kHookEvery = 1000;
constexpr int kMaxHookCalls = 2000;  // two million instructions
// Also ends the recursion of Convert on a table that contains itself.
constexpr int kMaxDepth = 32;
// Depth alone would not bound the copy: a table whose two fields share one table, nested 30
// levels, is small in Lua but unfolds into about 2^30 values.
constexpr size_t kMaxValues = 1 << 20;

// Lua's allocator, refusing to grow past the cap while the file runs.
struct Budget {
  size_t used = 0;
  size_t cap = kMaxMemory;
  int hookCalls = 0;
};

// Follows Lua's allocator contract: a new size of 0 frees and returns null, anything else
// reallocates. Returning null for a larger block makes Lua raise its memory error, which
// LoadDescription sees as LUA_ERRMEM.
void* Allocate(void* user, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<Budget*>(user);
  if (newSize == 0) {
    std::free(block);
    budget->used -= oldSize;
    return nullptr;
  }
  // Only growth is tested, because Lua assumes that shrinking a block cannot fail. With used =
  // 100, oldSize = 40 and newSize = 64 the total to compare is 124.
  if (newSize > oldSize && budget->used - oldSize + newSize > budget->cap) return nullptr;
  void* grown = std::realloc(block, newSize);
  // The count moves only on success, since a failed realloc leaves the old block in place at its
  // old size.
  if (grown) budget->used = budget->used - oldSize + newSize;
  return grown;
}

Budget* BudgetOf(lua_State* L) {
  void* user = nullptr;
  lua_getallocf(L, &user);
  return static_cast<Budget*>(user);
}

// Lua calls this after every kHookEvery instructions. The first 2000 calls return quietly; the
// next one raises an error, so an endless loop ends as a normal failure of lua_pcall. The "d:"
// prefix matches the chunk name, which LoadDescription swaps for the shown file name.
void CountInstructions(lua_State* L, lua_Debug* ar) {
  if (++BudgetOf(L)->hookCalls <= kMaxHookCalls) return;
  // The hook's record carries no line until lua_getinfo fills in currentline.
  lua_getinfo(L, "l", ar);
  lua_pushfstring(L, "d:%d: the description runs too long", ar->currentline);
  lua_error(L);
}

// lua_close frees its blocks through Allocate, so the Budget has to be alive when this runs.
struct StateCloser {
  void operator()(lua_State* L) const { lua_close(L); }
};

// What the values copied out of Lua may take: a string or table used many times is copied each
// time.
struct Copied {
  size_t values = 0;
  size_t bytes = 0;
};

// Converts the value at the top of the stack; it calls only Lua functions that raise no error.
bool Convert(lua_State* L, const std::string& where, int depth, Copied& copied, DescValue& out,
             std::string& why) {
  // Counted on entry, so nested and repeated values each add one. The comma expression stores the
  // reason and returns false.
  if (++copied.values > kMaxValues) return why = "too many values", false;
  switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
      out.kind = DescValue::Kind::Boolean;
      out.boolean = lua_toboolean(L, -1) != 0;
      return true;
    case LUA_TNUMBER:
      out.kind = DescValue::Kind::Number;
      out.number = lua_tonumber(L, -1);
      return true;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      copied.bytes += length;
      if (copied.bytes > kMaxMemory) return why = "the description's texts are too long", false;
      out.kind = DescValue::Kind::String;
      // The length is passed along because a Lua string may hold zero bytes.
      out.text.assign(text, length);
      return true;
    }
    case LUA_TTABLE:
      break;
    default:
      return why =
                 where + ": a " + lua_typename(L, lua_type(L, -1)) + " is not a description value",
             false;
  }
  if (depth >= kMaxDepth) return why = where + ": tables nested too deep", false;
  // Each level keeps a key and a value on the Lua stack while the nested Convert runs, so room is
  // asked for at every level.
  if (!lua_checkstack(L, 3)) return why = where + ": tables nested too deep", false;
  out.kind = DescValue::Kind::Table;
  // lua_next yields keys in no set order; the map sorts the numeric ones so that the gap check
  // below can walk them upwards.
  std::map<double, DescValue> numbered;
  lua_pushnil(L);
  // lua_next takes the previous key from the top of the stack, so each pass must pop the value and
  // leave the key. The failing paths pop both, which leaves the stack as it was on entry.
  while (lua_next(L, -2) != 0) {
    DescValue value;
    // The type is tested first because lua_tolstring would turn a numeric key into a string in
    // place and break the next lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      size_t length = 0;
      const char* key = lua_tolstring(L, -2, &length);
      std::string name(key, length);
      if (!Convert(L, where.empty() ? name : where + "." + name, depth + 1, copied, value, why))
        return lua_pop(L, 2), false;
      out.fields.push_back({name, std::move(value)});
    } else if (lua_type(L, -2) == LUA_TNUMBER) {
      const double key = lua_tonumber(L, -2);
      char index[32];
      // %.17g prints a whole key plainly, so 3 gives "[3]" and an odd key such as 1.5 still shows
      // as written.
      std::snprintf(index, sizeof index, "[%.17g]", key);
      if (!Convert(L, where + index, depth + 1, copied, value, why)) return lua_pop(L, 2), false;
      numbered.emplace(key, std::move(value));
    } else {
      why = where + ": a key of type " + lua_typename(L, lua_type(L, -2));
      return lua_pop(L, 2), false;
    }
    lua_pop(L, 1);
  }
  // Keys 1, 2, 4 stop at 4, where 3 was expected. A key of 0, a negative or a fraction fails in
  // the same way.
  double expected = 1.0;
  for (auto& [key, value] : numbered) {
    if (key != expected) {
      char index[32];
      std::snprintf(index, sizeof index, "[%.17g]", key);
      return why = where + index + ": a list runs from 1 without a gap", false;
    }
    out.items.push_back(std::move(value));
    expected += 1.0;
  }
  // Sorting makes the field order, and so the first unknown key that Finish() reports, the same on
  // each run.
  std::sort(out.fields.begin(), out.fields.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return true;
}

// Numbers that every recipe can compute with and store as floats.
constexpr double kLargestNumber = 1e9;
constexpr const char* kNumberRange = "expected a number from -1e9 to 1e9";

// Not-a-number fails both comparisons and the infinities fail one, so neither gets through.
bool InNumberRange(double n) { return n >= -kLargestNumber && n <= kLargestNumber; }

const char* KindName(DescValue::Kind kind) {
  switch (kind) {
    case DescValue::Kind::Boolean:
      return "a boolean";
    case DescValue::Kind::Number:
      return "a number";
    case DescValue::Kind::String:
      return "a string";
    case DescValue::Kind::Table:
      break;
  }
  return "a table";
}

}  // namespace

// globals is assigned only after everything has succeeded; after a failure it still holds what the
// caller had in it.
bool LoadDescription(const std::string& path, const std::string& shownName, DescValue& globals,
                     std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = shownName + ": " + why;
    return false;
  };
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // Asked first so that a huge file is not read at all. The size of the text is tested again after
  // reading, which covers a failed size query or a file that grew.
  if (!ec && size > kMaxFileBytes) return fail("the description is larger than 1 MB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read the description");
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || text.size() > kMaxFileBytes) return fail("cannot read the description");
  // Precompiled chunks would bypass the parser's checks.
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) return fail("not a Lua text");

  // Declared before the state, so it is destroyed after it: closing the state still calls Allocate
  // with this budget.
  Budget budget;
  std::unique_ptr<lua_State, StateCloser> state(lua_newstate(&Allocate, &budget));
  if (!state) return fail("no memory for Lua");
  lua_State* L = state.get();
  lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, kHookEvery);
  // Lua shortens long chunk names: its messages name the chunk "d", replaced by the file's name.
  int status = luaL_loadbuffer(L, text.data(), text.size(), "=d");
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status != 0) {
    if (status == LUA_ERRMEM) return fail("the description takes too much memory");
    const std::string why = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error";
    // Messages with a position start with the chunk name, as in "d:12: ...". Dropping the single
    // 'd' and keeping the colon gives "root.lua:12: ..." for a shown name of root.lua.
    if (why.rfind("d:", 0) != 0) return fail(why);
    if (error) *error = shownName + why.substr(1);
    return false;
  }
  // No Lua code runs from here on, so there are no instructions left to count.
  lua_sethook(L, nullptr, 0, 0);
  budget.cap = static_cast<size_t>(-1);  // reading the values must not fail for memory
  // Convert reads the value on top of the stack, here the table of globals.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Copied copied;
  std::string why;
  DescValue value;
  if (!Convert(L, "", 0, copied, value, why)) return fail(why);
  globals = std::move(value);
  return true;
}

// Later errors are dropped, since they often follow from the first one.
void CDescIssues::Fail(const std::string& where, const std::string& what) {
  if (m_error.empty()) m_error = m_file + ": " + (where.empty() ? "" : where + ": ") + what;
}

// A null table is allowed: Record() passes one for a missing or mistyped field, whose error is
// already stored, and reads on it just yield defaults.
CDescRecord::CDescRecord(const DescValue* table, std::string path, CDescIssues& issues)
    : m_table(table), m_path(std::move(path)), m_issues(&issues) {}

const DescValue* CDescRecord::Find(const char* key) const {
  if (!m_table) return nullptr;
  for (const auto& [name, value] : m_table->fields)
    if (name == key) return &value;
  return nullptr;
}

std::string CDescRecord::Place(const char* key) const {
  return m_path.empty() ? key : m_path + "." + key;
}

// A null key blames the record itself instead of one of its fields.
void CDescRecord::Fail(const char* key, const std::string& what) {
  m_issues->Fail(key ? Place(key) : m_path, what);
}

// Returns null both for an absent field and for one of the wrong kind. Only an absent optional
// field does so without an error.
const DescValue* CDescRecord::Take(const char* key, DescValue::Kind kind, const char* expected,
                                   bool required) {
  // Marked before the lookup, so a field of the wrong type is not reported as unknown as well.
  m_read.insert(key);
  const DescValue* value = Find(key);
  if (!value) {
    if (required) Fail(key, std::string("missing (") + expected + ")");
    return nullptr;
  }
  if (value->kind != kind) {
    Fail(key, std::string("expected ") + expected + ", not " + KindName(value->kind));
    return nullptr;
  }
  return value;
}

std::string CDescRecord::Text(const char* key) {
  const DescValue* value = Take(key, DescValue::Kind::String, "a string", true);
  return value ? value->text : std::string();
}

std::string CDescRecord::Text(const char* key, const std::string& fallback) {
  const DescValue* value = Take(key, DescValue::Kind::String, "a string", false);
  return value ? value->text : fallback;
}

double CDescRecord::Number(const char* key) {
  const DescValue* value = Take(key, DescValue::Kind::Number, "a number", true);
  if (!value) return 0.0;
  if (!InNumberRange(value->number)) return Fail(key, kNumberRange), 0.0;
  return value->number;
}

// The fallback is returned as given, without the range check that a written value gets.
double CDescRecord::Number(const char* key, double fallback) {
  return Find(key) ? Number(key) : (m_read.insert(key), fallback);
}

// Not-a-number never equals its own floor, so it is refused with the fractions. A failure returns
// low, which keeps the result inside the range callers rely on.
int64_t CDescRecord::Int(const char* key, int64_t low, int64_t high) {
  const DescValue* value = Take(key, DescValue::Kind::Number, "a whole number", true);
  if (!value) return low;
  const double n = value->number;
  if (n != std::floor(n) || n < static_cast<double>(low) || n > static_cast<double>(high)) {
    Fail(key,
         "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return low;
  }
  return static_cast<int64_t>(n);
}

int64_t CDescRecord::Int(const char* key, int64_t low, int64_t high, int64_t fallback) {
  return Find(key) ? Int(key, low, high) : (m_read.insert(key), fallback);
}

// Goes through Int and not Number, because 0xFFFFFFFF is about 4.29e9 and lies beyond the 1e9
// limit on plain numbers.
uint32_t CDescRecord::Color(const char* key) {
  return static_cast<uint32_t>(Int(key, 0, 0xFFFFFFFFll));
}

uint32_t CDescRecord::Color(const char* key, uint32_t fallback) {
  return Find(key) ? Color(key) : (m_read.insert(key), fallback);
}

bool CDescRecord::Flag(const char* key, bool fallback) {
  const DescValue* value = Take(key, DescValue::Kind::Boolean, "true or false", false);
  return value ? value->boolean : fallback;
}

// With a count other than 0 the result has that many elements even after a failure, so callers
// index it without testing the size. With 0, a missing list gives an empty vector.
std::vector<double> CDescRecord::Numbers(const char* key, size_t count) {
  const DescValue* list = Take(key, DescValue::Kind::Table, "a list of numbers", true);
  std::vector<double> numbers;
  if (!list) return std::vector<double>(count, 0.0);
  if ((count != 0 && list->items.size() != count) || !list->fields.empty()) {
    Fail(key, count == 0 ? "expected a list of numbers"
                         : "expected a list of " + std::to_string(count) + " numbers");
    return std::vector<double>(count, 0.0);
  }
  for (const DescValue& item : list->items) {
    if (item.kind != DescValue::Kind::Number || !InNumberRange(item.number)) {
      Fail(key, item.kind != DescValue::Kind::Number ? "expected a list of numbers"
                                                     : std::string(kNumberRange));
      return std::vector<double>(count ? count : list->items.size(), 0.0);
    }
    numbers.push_back(item.number);
  }
  return numbers;
}

// Reads through Numbers, so elements also keep to its limit of 1e9 whatever high says. The number
// of elements is the one Numbers returned.
std::vector<int64_t> CDescRecord::Ints(const char* key, size_t count, int64_t low, int64_t high) {
  std::vector<int64_t> whole;
  for (double n : Numbers(key, count)) {
    if (n != std::floor(n) || n < static_cast<double>(low) || n > static_cast<double>(high)) {
      Fail(key,
           "expected whole numbers from " + std::to_string(low) + " to " + std::to_string(high));
      // Replaced before the cast, because converting a double that does not fit the integer type
      // is undefined.
      n = static_cast<double>(low);
    }
    whole.push_back(static_cast<int64_t>(n));
  }
  return whole;
}

std::vector<std::string> CDescRecord::Texts(const char* key) {
  const DescValue* list = Take(key, DescValue::Kind::Table, "a list of strings", true);
  std::vector<std::string> texts;
  if (!list) return texts;
  for (const DescValue& item : list->items) {
    if (item.kind != DescValue::Kind::String || !list->fields.empty()) {
      Fail(key, "expected a list of strings");
      return {};
    }
    texts.push_back(item.text);
  }
  return texts;
}

CDescRecord CDescRecord::Record(const char* key) {
  return CDescRecord(Take(key, DescValue::Kind::Table, "a table", true), Place(key), *m_issues);
}

// Entries that are not tables are reported and skipped, so the result can be shorter than the
// list. Places count from 1, as Lua does. The records point into the list's own items.
std::vector<CDescRecord> CDescRecord::Records(const char* key, bool required) {
  const DescValue* list = Take(key, DescValue::Kind::Table, "a list of tables", required);
  std::vector<CDescRecord> records;
  if (!list) return records;
  if (!list->fields.empty())
    Fail(key, "expected a list, not the key '" + list->fields[0].name + "'");
  for (size_t i = 0; i < list->items.size(); ++i) {
    const std::string where = Place(key) + "[" + std::to_string(i + 1) + "]";
    if (list->items[i].kind != DescValue::Kind::Table) {
      m_issues->Fail(where, std::string("expected a table, not ") + KindName(list->items[i].kind));
      continue;
    }
    records.emplace_back(&list->items[i], where, *m_issues);
  }
  return records;
}

const DescValue* CDescRecord::Raw(const char* key) {
  m_read.insert(key);
  return Find(key);
}

// To be called after the last read, as any key not read by then counts as unknown. A record
// without a table has had its error reported already.
void CDescRecord::Finish() {
  if (!m_table) return;
  for (const auto& [name, value] : m_table->fields)
    if (!m_read.count(name)) Fail(name.c_str(), "unknown key");
  if (!m_table->items.empty()) Fail(nullptr, "unexpected list entries");
}

}  // namespace authoring
