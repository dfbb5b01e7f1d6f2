// The Lua 4.0 dialect: source rewrite, standard library, tag methods and chunk refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Lua40TestState.h"
#include "platform/Quit.h"
#include "script/Lua40Rewriter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using scripttest::Lua40State;

// A script in the 4.0 style that exercises the features together; each check stores 1 or 0.
const char* const kFixture = R"LUA(
-- upvalues are copies taken when the function is made, also inside a loop
callbacks = {}
local i = 1
while i <= 3 do
  local v = i * 10
  callbacks[i] = function() return %v end
  i = i + 1
end
UPVALUES_IN_LOOP = callbacks[1]() + callbacks[2]() + callbacks[3]()

level = 5
function GetLevel() return %level end
level = 6
UPVALUE_OF_GLOBAL = GetLevel()

-- traversal of a table
weights = { a = 1, b = 2, c = 4 }
total = 0
for k, v in weights
do
  total = total + v
end
TRAVERSAL = total

-- tinsert and getn keep the n field
list = {}
tinsert(list, "x")
tinsert(list, "y")
tinsert(list, 1, "w")
LIST_N = list.n
LIST_FIRST = list[1]
holes = { [1] = 1, [7] = 1 }
HOLES_N = getn(holes)
sized = { 1, 2, 3; n = 2 }
SIZED_N = getn(sized)

-- mathematics in degrees
SIN_90 = sin(90) == 1
ATAN2 = floor(atan2(1, 1) + 0.5)

-- strings
FIND_START, FIND_END = strfind("engine room", "room")
PLAIN = strfind("a.b", ".", 1, nil)
REMOVED = gsub("a1b2c3", "%d", function(d) if d == "2" then return "-" end end)

-- tag methods on tables of a new tag
money = newtag()
function Add(a, b, event) return { cents = a.cents + b.cents, last = event } end
settagmethod(money, "add", Add)
purse = settag({ cents = 30 }, money)
coin = settag({ cents = 12 }, money)
sum = purse + coin
TAG_ADD = sum.cents
TAG_EVENT = sum.last
)LUA";

// The whole fixture runs once and leaves its results in globals, so one failed feature does not
// hide the others unless it stops the script.
TEST(Lua40Dialect, FixtureScriptRunsAsLua40) {
  Lua40State lua;
  // A stopped script would leave later globals unset, hence ASSERT. The message tests for an empty
  // list because front() on an empty vector is undefined.
  ASSERT_EQ(lua.Run(kFixture), 0) << (lua.Errors().empty() ? "" : lua.Errors().front());
  // Values follow from the script: the three loop closures hold 10, 20 and 30, giving 60. HOLES_N
  // is the largest numeric key, 7, while SIZED_N is the n field, 2, although three items are
  // listed. PLAIN is 2 because a fourth argument, even nil, makes "." a literal dot; as a pattern
  // it would match at 1. REMOVED loses the digits 1 and 3, for which the callback returns nothing.
  const struct {
    const char* global;
    const char* value;
  } expected[] = {
      {"UPVALUES_IN_LOOP", "60"},
      {"UPVALUE_OF_GLOBAL", "5"},
      {"TRAVERSAL", "7"},
      {"LIST_N", "3"},
      {"LIST_FIRST", "w"},
      {"HOLES_N", "7"},
      {"SIZED_N", "2"},
      {"SIN_90", "1"},
      {"ATAN2", "45"},
      {"FIND_START", "8"},
      {"FIND_END", "11"},
      {"PLAIN", "2"},
      {"REMOVED", "ab-c"},
      {"TAG_ADD", "42"},
      {"TAG_EVENT", "add"},
  };
  for (const auto& e : expected) EXPECT_EQ(lua.Global(e.global), e.value) << e.global;
}

TEST(Lua40Dialect, StringsCommentsAndOrdinaryNamesAreRewrittenOnlyWhereCode) {
  // A "--[[" comment ends with its line, so the assignment on the second line runs and x is 2.
  // Long strings nest and keep a leading newline, and a raw carriage return inside quotes remains
  // a character. As true and false are plain names, an unset false reads as nil, and both serve as
  // field names.
  scripttest::ExpectGlobalX({
      {"x = \"for k, v in t do %y end\"", "for k, v in t do %y end"},
      {"x = [[a [[nested]] b]]", "a [[nested]] b"},
      {"x = [[\nkept]]", "\nkept"},
      {"x = [[ends ]] .. \"]]\"", "ends ]]"},
      {"x = 1 --[[ a line comment in 4.0\nx = 2 -- ]]", "2"},
      {"true = 5 x = true", "5"},
      {"x = false", "nil"},
      {"t = { true = 1 } x = t[\"true\"]", "1"},
      {"t = {} t.false = 2 x = t[\"false\"]", "2"},
      {"x = 'it\\'s'", "it's"},
      {"x = \"a\rb\"", "a\rb"},
  });
}

TEST(Lua40Dialect, RewriteKeepsLineNumbers) {
  const std::string code =
      "local s = [[one\ntwo]]\n"
      "function f(a)\n"
      "  return function() return %a end\n"
      "end\n"
      "for k, v in {1}\n"
      "do end\n"
      "y = 2^\n"
      "3 t = {1,; n = 1}\n"
      "z = f\n"
      "(1)\n"
      "error_here()\n";
  std::string out = Vorngen::RewriteLua40Source(code);
  auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  // Equal newline counts alone would miss a newline moved to another place, so the run below also
  // checks the line reported for the last statement.
  EXPECT_EQ(lines(out), lines(code));
  Lua40State lua;
  EXPECT_NE(lua.Run(code), 0);
  ASSERT_FALSE(lua.Errors().empty());
  EXPECT_NE(lua.Errors().front().find("test:12:"), std::string::npos) << lua.Errors().front();
}

// "^" always goes through a "pow" tag method in 4.0: the number tag's, then the operands' tags.
TEST(Lua40Dialect, PowGoesThroughTheTagMethods) {
  // With a * 10 + b as the method, -2^3 * 2 becomes -(23) * 2 = -46, which shows that the result
  // still binds tighter than the minus and the product. In the case with sq, 3^2 gives 9 before
  // the change and 32 after it, so the method is looked up at each evaluation and not fixed when
  // the function is made. The counting case reaches 3 with literals, names and parentheses alike,
  // and a method without a result yields nil.
  scripttest::ExpectGlobalX({
      {"x = 2^3^2 .. ' ' .. (2^3)^2 .. ' ' .. -2^2 .. ' ' .. 2^-1 .. ' ' .. 2*3^2 .. ' ' .. -2^-2 "
       ".. ' ' .. '3'^2",
       "512 64 -4 0.5 18 -0.25 9"},
      {"settagmethod(tag(1), 'pow', function(a, b, e) return '(' .. a .. e .. b .. ')' end) "
       "x = 2^3^2",
       "(2pow(3pow2))"},
      {"settagmethod(tag(1), 'pow', function(a, b) return a * 10 + b end) "
       "x = -2^3 * 2 .. ',' .. 2 * 3^4 .. ',' .. 2^3 + 1",
       "-46,68,24"},
      {"a, b = 2, 3 settagmethod(tag(1), 'pow', function(x, y) return x .. ':' .. y end) "
       "x = a^b .. ' ' .. '4'^a .. ' ' .. (a)^(b)",
       "2:3 4:2 2:3"},
      // functions made before the change, and one running while it happens
      {"function sq(v) return v^2 end\n"
       "function g() local before = 2^2\n"
       "  settagmethod(tag(1), 'pow', function(a, b) return a * 10 + b end)\n"
       "  return before .. ',' .. 2^2 .. ',' .. sq(3) end\n"
       "x = sq(3) .. ',' .. g()",
       "9,4,22,32"},
      {"a = 2^10 settagmethod(tag(1), 'pow', function() return 'm' end) x = a .. 2^10", "1024m"},
      {"n = 0 settagmethod(tag(1), 'pow', function() n = n + 1 end) a, b = 2, 3 "
       "y = 2^2 z = a^b w = (a)^b x = n .. tostring(y)",
       "3nil"},
      {"old = settagmethod(tag(1), 'pow', function() return 0 end) "
       "settagmethod(tag(1), 'pow', old) x = 2^10 .. tostring(gettagmethod(tag(1), 'pow') == old)",
       "10241"},
      // setfallback as 4.0's compatibility module defines it over the tag methods
      {"function setfallback(name, f) if name == 'arith' then "
       "return settagmethod(tag(0), 'pow', f) end end "
       "setfallback('arith', function(a, b, e) return e .. a .. b end) x = 2^10",
       "pow210"},
      {"t = newtag() settagmethod(t, 'pow', function(a, b, e) return 'T' .. e end) "
       "o = settag({}, t) x = o^2 .. (o^o)",
       "TpowTpow"},
      {"t = newtag() settagmethod(t, 'pow', function() return 'T' end) "
       "settagmethod(tag(1), 'pow', function() return 'N' end) o = settag({}, t) x = o^2 .. 2^o",
       "TN"},
      {"settagmethod(tag(nil), 'pow', function(a, b) return 'nil' .. b end) x = undefined^2",
       "nil2"},
      {"local n = 3 f = function() return %n^2 .. 2^%n end x = f()", "98"},
  });
  // The number's own method comes first, whatever the other operand.
  scripttest::ExpectErrorStart({
      {"x = 2^{}", "bad argument #2 to '?' (number expected, got table)"},
      {"t = newtag() settagmethod(t, 'pow', print) x = 2^settag({}, t)",
       "bad argument #2 to '?' (number expected, got table)"},
  });
}

// 4.0 reads "(" at the start of a line as a call of the expression that ends the line before.
TEST(Lua40Dialect, ParenthesisOnTheNextLineCallsAs4_0Reads) {
  // The join applies only after something that can be called. In the third case x = f()(4) +
  // f()(1) = 8 + 2 = 10. The last three start a new statement instead, because a list of local
  // names, a table constructor and a string literal cannot be called there.
  scripttest::ExpectGlobalX({
      {"function concat(a, b) return a .. b end\nx = concat\n('a', 'b')", "ab"},
      {"t = {v = 5} function t:get(d) return self.v + d end\n"
       "x = t:get -- a comment\n\n(1) .. t.get\n(t, 2)",
       "67"},
      {"function f() return function(v) return v * 2 end end\nx = f()\n(4) + f\n()\n(1)", "10"},
      {"function f() x = 'called' end\nlocal y, z\n(f)()", "called"},
      {"x = {}\n(function() x = 'second' end)()", "second"},
      {"s = 'a'\n(function() x = s end)()", "a"},
  });
  scripttest::ExpectErrorStart({
      {"x = nothing\n(1)\n", "test:2: attempt to call global 'nothing'"},
      {"f = function() end\nx = f\n(1)\nerror_here()", "test:4:"},
      {"f = function() end\nx = f\n(\n1 .. {})", "test:4:"},
  });
  // The debugger's lines: the call stops on the line of its arguments, as in 4.0.
  Lua40State lua;
  ASSERT_EQ(lua.Run("lines = ''\n"
                    "setlinehook(function(l) lines = lines .. l .. ' ' end)\n"
                    "t = {f = function(v) return v end}\n"
                    "x = t.f\n"
                    "(1)\n"
                    "setlinehook(nil)"),
            0);
  EXPECT_EQ(lua.Global("lines"), "3 4 5 3 6 ");
}

// A 4.0 constructor has at most a list part and a part of named fields, separated by ";".
TEST(Lua40Dialect, TableConstructorsFollowLua40Syntax) {
  // Either part may come first, and the n field decides getn: {1, 2; n = 5} gives 5 followed by
  // t[2] = 2, hence "52". A trailing comma is accepted in both parts. The item y == 1 must be
  // taken as a list value, so a name starts a field only when a single "=" follows it.
  scripttest::ExpectGlobalX({
      {"t = {1, 2; n = 5} x = getn(t) .. t[2]", "52"},
      {"t = {n = 5; 1, 2} x = getn(t) .. t[2]", "52"},
      {"t = {;} x = getn(t)", "0"},
      {"t = {'a', 'b',} x = getn(t)", "2"},
      {"t = {type = 'list'; 'a', 'b'} x = t.type .. getn(t)", "list2"},
      {"function f(i) return i end t = {f(0), f(1), f(2),; n = 3,} x = t.n .. t[3]", "32"},
      {"t = {a = {1, 2}, [3] = 'c', b = {x = 1; 2}} x = t.a[2] .. t[3] .. t.b[1]", "2c2"},
      {"y = 1 t = {y == 1, 2} x = getn(t)", "2"},
      {"t = {true = 1, false = 2} x = t['true'] .. t['false']", "12"},
  });
  // The first item fixes the kind of its part, and the part after ";" must be of the other kind. A
  // list followed by a second list, or fields by more fields, is therefore refused at the closing
  // brace, and a third part at its ";". When the brace was opened on an earlier line, the message
  // names that line too.
  scripttest::ExpectErrorStart({
      {"t = {x = 1, 2}", "test:1: <name> or `[' expected near '2'"},
      {"t = {[1] = 1, 'a'}", "test:1: <name> or `[' expected near ''a''"},
      {"t = {1, x = 2}", "test:1: `}' expected near '='"},
      {"t = {1,\n x = 2}", "test:2: `}' expected (to close `{' at line 1) near '='"},
      {"t = {1, [2] = 2}", "test:1: <expression> expected near '['"},
      {"t = {1; 2}", "test:1: invalid constructor syntax near '}'"},
      {"t = {x = 1; y = 2}", "test:1: invalid constructor syntax near '}'"},
      {"t = {1; x = 1; 2}", "test:1: `}' expected near ';'"},
  });
  Lua40State lua;
  // Inside dostring the same mistake does not stop the caller: it returns nil and the kind of
  // error, and the script goes on to set x.
  EXPECT_EQ(lua.Run("a, b = dostring('t = {x = 1, 2}') x = b"), 0);
  EXPECT_EQ(lua.Global("x"), "syntax error");
}

TEST(Lua40Dialect, DeprecatedFunctionsStopTheScript) {
  // A fresh state for each name keeps the globals and the error list of one case out of the next.
  for (const char* name : {"foreachvar", "nextvar", "rawgetglobal", "rawsetglobal"}) {
    Lua40State lua;
    // The assignments around the call show when the refusal happens: before is set and after is
    // not, so the chunk loads and stops at the call itself.
    std::string code = std::string("before = 1 ") + name + "('g', print) after = 1";
    EXPECT_NE(lua.Run(code), 0) << name;
    // ASSERT guards the index below, which would read past the end of an empty list.
    ASSERT_EQ(lua.Errors().size(), 1u) << name;
    EXPECT_EQ(lua.Errors()[0], std::string("function `") + name + "' is deprecated");
    EXPECT_EQ(lua.Global("before"), "1");
    EXPECT_EQ(lua.Global("after"), "nil");
  }
}

TEST(Lua40Dialect, UpvaluesInStatementsMethodsAndNestedFunctions) {
  // k becomes 100 only after both methods were made, so they keep 3: Get(2) is 3 + 2 + self.z = 6
  // and Plain() is 3. The last call runs a closure whose enclosing function has already returned,
  // and still finds 7.
  const char* code = R"LUA(
    obj = { z = 1 }
    local k = 3
    function obj:Get(y) return %k + y + self.z end
    function obj.Plain() return %k end
    function Outer()
      local inner = 7
      return function() return %inner end
    end
    k = 100
    x = obj:Get(2) .. "," .. obj.Plain() .. "," .. Outer()()
  )LUA";
  Lua40State lua;
  ASSERT_EQ(lua.Run(code), 0) << (lua.Errors().empty() ? "" : lua.Errors().front());
  EXPECT_EQ(lua.Global("x"), "6,3,7");
}

TEST(Lua40Dialect, BaseLibraryFollowsLua40) {
  // Results are joined into one string to check several at once: tremove(t, 1) returns 1, moves 2
  // to the front and leaves n = 2, giving "122". foreach ends at the first non-nil result and
  // returns it. A dostring that succeeds without results returns a userdata, which lets a caller
  // tell it from the nil of a failure. Comparisons give 1 or nil, so their types are number and
  // nil.
  scripttest::ExpectGlobalX({
      {"t = {5, 3, 9} sort(t, function(a, b) return a > b end) x = t[1]..t[2]..t[3]", "953"},
      {"t = {1, 2, 3} x = tremove(t) .. t.n", "32"},
      {"t = {1, 2, 3} x = tremove(t, 1) .. t[1] .. t.n", "122"},
      {"x = foreach({a = 1}, function(k, v) return k .. v end)", "a1"},
      {"n = 0 foreachi({4, 5; n = 2}, function(i, v) n = n + v end) x = n", "9"},
      {"gv = 7 x = foreach(globals(), function(k, v) if k == 'gv' then return k .. v end end)",
       "gv7"},
      {"x = call(function(a, b) return a + b end, {2, 3})", "5"},
      {"x = call(function() error('no') end, {}, 'x')", "nil"},
      {"a, b = dostring('return 1, 2') x = a + b", "3"},
      {"x = type(dostring(''))", "userdata"},
      {"a, b = dostring('error(\"e\")') x = tostring(a) .. ',' .. b", "nil,run-time error"},
      {"a, b = dostring('x = = 1') x = b", "syntax error"},
      {"x = tostring(1/3)", "0.3333333333333333"},
      {"x = type(1 < 2) .. type(2 < 1)", "numbernil"},
      {"x = tonumber('0x10', 16) .. tonumber('  12  ')", "1612"},
      {"setglobal('g', 4) x = getglobal('g') + rawget(globals(), 'g')", "8"},
      {"x = mod(7, 3) .. strbyte('A') .. strlen('abc') .. strrep('ab', 2)", "1653abab"},
      {"x = format('%d-%s', 3.7, 'a') .. strsub('hello', 2, -2) .. strupper('q')", "3-aellQ"},
      {"randomseed(1) r = random(6) x = (r >= 1 and r <= 6) and 1", "1"},
      {"x = getinfo(1, 'l').currentline", "1"},
  });
}

TEST(Lua40Dialect, IntegerArgumentsAreTruncatedAndCheckedAgainstTheirRange) {
  // Fractions are cut toward zero: 2.9 becomes 2 and n = -3.5 becomes -3. A comparison is a usable
  // number, so 1 < 2 serves as position 1. The format case shows that %d takes 2^40, beyond 32
  // bits. The tinsert case ends with n at 2^31 - 1, the largest 32-bit signed value.
  scripttest::ExpectGlobalX({
      {"x = strsub('hello', 1 < 2, 2.9) .. strrep('ab', 2.5) .. strchar(65.9)", "heababA"},
      {"x = format('%d|%x|%c|%5.1f', 2^40, -1, 66.5, 1.25)",
       "1099511627776|ffffffffffffffff|B|  1.2"},
      {"x = getn({[2.5] = 1}) .. getn({n = -3.5}) .. getn({[2^31 - 2] = 1})", "2-32147483646"},
      {"r = random(-2^31, 2^31 - 1) x = (r >= -2^31 and r <= 2^31 - 1 and floor(r) == r) and 1",
       "1"},
      {"t = {n = 2^31 - 2} tinsert(t, 2^31 - 2, 'v') x = t[2^31 - 2] .. t.n", "v2147483647"},
  });

  // Converting a double that does not fit the integer type is undefined in C++, so these must be
  // refused before the conversion. Infinity and NaN are included through 1/0 and 0/0. Some values
  // sit right at a limit: getn refuses the key 2^31 - 1 but accepts 2^31 - 2 above, and %c refuses
  // the 2^40 that %d prints.
  const char* refused[] = {
      "x = getn({[1e300] = 1})",
      "x = getn({n = -1e300})",
      "x = getn({[2^31 - 1] = 1})",
      "x = foreachi({n = 1/0}, print)",
      "tinsert({}, 1e300, 1)",
      "x = tremove({1}, -1e300)",
      "x = strsub('abc', 1, 1e300)",
      "x = strrep('a', 1e300)",
      "x = strchar(65, 0/0)",
      "x = strbyte('abc', -1e300)",
      "x = strfind('abc', 'b', 1e300)",
      "x = gsub('abc', 'b', 'c', 2^31)",
      "x = format('%s %d', 'a', 1e300)",
      "x = format('%c', 2^40)",
      "x = random(1e300)",
      "x = random(1, 1e300)",
      "randomseed(-1e300)",
      "x = ldexp(1, 2^31)",
      "x = tonumber('1', 1e300)",
      "x = settag({}, 1e300)",
      "collectgarbage(1e300)",
      "x = getinfo(1e300)",
      "x = getlocal(1, 1e300)",
      "x = read(1e300)",
      "x = seek(_STDIN, 'set', 1e300)",
  };
  for (const char* code : refused) {
    Lua40State lua;
    EXPECT_NE(lua.Run(code), 0) << code;
    // Exactly one report is expected, and the check also protects the index on the next line.
    ASSERT_EQ(lua.Errors().size(), 1u) << code;
    EXPECT_NE(lua.Errors()[0].find("out of range"), std::string::npos) << lua.Errors()[0];
  }
}

TEST(Lua40Dialect, ErrorsReachErrorMessageOnceAndWithoutPosition) {
  Lua40State lua;
  // Without the 'x' option call passes the failure on, so the error crosses both call and the
  // chunk and must still be reported a single time. The text is "broken" alone, with no "test:1:"
  // in front.
  EXPECT_NE(lua.Run("function f() error('broken') end\ncall(f, {})"), 0);
  ASSERT_EQ(lua.Errors().size(), 1u);
  EXPECT_EQ(lua.Errors()[0], "broken");

  // With 'x' the script continues after the failure, and the handler given as fourth argument
  // receives the message in place of the usual report, which is why the host's list stays empty.
  Lua40State handled;
  EXPECT_EQ(handled.Run("msgs = ''\n"
                        "function h(m) msgs = msgs .. m end\n"
                        "call(function() error('inner') end, {}, 'x', h)\n"
                        "x = msgs"),
            0);
  EXPECT_EQ(handled.Global("x"), "inner");
  EXPECT_TRUE(handled.Errors().empty());
}

TEST(Lua40Dialect, ExitAndQuitRequestsStopTheScriptWithoutAnErrorMessage) {
  // The quit request belongs to the process and not to a Lua state, so it is cleared here and
  // again at the end to keep this test and its neighbours independent.
  ResetQuitForTest();
  Lua40State lua;
  Vorngen::SetLua40InterruptState(lua.L);
  lua_register(lua.L, "signal", &scripttest::RequestQuitFromScript);
  // exit does not end the process: call's trap catches its error, the next instruction stops.
  EXPECT_NE(lua.Run("before = 1\ncall(function() exit(7) end, {}, 'x')\nafter = 1\n"), 0);
  EXPECT_TRUE(IsQuitRequested());
  EXPECT_EQ(RequestedQuitStatus(), 7);
  // Any chunk stops until the shutdown begins; then scripts run again.
  EXPECT_NE(lua.Run("during = 1"), 0);
  BeginShutdown();
  EXPECT_EQ(lua.Run("again = 1"), 0);
  // A request arriving while a script loops (as a signal's does) stops it there.
  EXPECT_NE(lua.Run("signal()\nwhile 1 do end"), 0);
  EXPECT_EQ(RequestedQuitStatus(), 7);  // the first request's status stands
  BeginShutdown();
  for (const char* name : {"before", "again"}) EXPECT_EQ(lua.Global(name), "1") << name;
  for (const char* name : {"after", "during"}) EXPECT_EQ(lua.Global(name), "nil") << name;
  // Three runs were stopped above, yet none of them may look like a script error to the user.
  EXPECT_TRUE(lua.Errors().empty());
  // The registration is dropped before lua goes out of scope, so that it does not outlive the
  // state it names.
  Vorngen::SetLua40InterruptState(nullptr);
  ResetQuitForTest();
}

TEST(Lua40Dialect, TagMethodsMapOntoMetatables) {
  // Only lt is defined in the ordering case: b <= a is worked out as not (a < b), which gives nil,
  // and a <= a as not (a < a), which gives 1. unm receives nil as its second operand. The settable
  // method stores with rawsettable, since a plain assignment would call it again. In the setglobal
  // case fresh = 1 stores 2, and the method is removed before x is assigned, or x would become 3.
  // In the gc case the tag minus t is 0 when settag applied the right tag.
  scripttest::ExpectGlobalX({
      {"t = newtag() settagmethod(t, 'unm', function(a, b, e) return tostring(b) .. e end) "
       "x = -settag({}, t)",
       "nilunm"},
      {"t = newtag() settagmethod(t, 'lt', function(a, b) return a.v < b.v end) "
       "a = settag({v = 1}, t) b = settag({v = 2}, t) "
       "x = tostring(a < b) .. tostring(b <= a) .. tostring(a <= a)",
       "1nil1"},
      {"t = newtag() settagmethod(t, 'index', function(o, k) return k .. '!' end) "
       "o = settag({here = 1}, t) x = o.here .. o.missing",
       "1missing!"},
      {"t = newtag() settagmethod(t, 'settable', function(o, k, v) rawsettable(o, k, v * 2) end) "
       "o = settag({}, t) o.a = 4 x = o.a",
       "8"},
      {"t = newtag() settagmethod(t, 'function', function(o, a) return o.base + a end) "
       "o = settag({base = 10}, t) x = o(5)",
       "15"},
      {"t = newtag() settagmethod(t, 'concat', function(a, b, e) return 'C' .. e end) "
       "x = settag({}, t) .. 'z'",
       "Cconcat"},
      {"settagmethod(tag(nil), 'getglobal', function(name, v) return name .. '?' end) "
       "x = undefined_thing",
       "undefined_thing?"},
      {"settagmethod(tag(nil), 'setglobal', function(n, old, new) rawset(globals(), n, new + 1) "
       "end) "
       "fresh = 1 settagmethod(tag(nil), 'setglobal', nil) x = fresh",
       "2"},
      {"a = newtag() b = newtag() settagmethod(a, 'add', function() return 3 end) "
       "copytagmethods(b, a) x = settag({}, b) + 1",
       "3"},
      {"t = newtag() f = function() end settagmethod(t, 'gc', f) "
       "x = (settagmethod(t, 'gc', nil) == f) and tag(settag({}, t)) - t",
       "0"},
      {"x = gettagmethod(tag(1), 'pow')(2, 10)", "1024"},
  });
}

TEST(Lua40Dialect, PrecompiledChunksAreRefused) {
  testsupport::LogCapture log;
  // The lengths are passed explicitly because the second chunk ends in a zero byte, which a plain
  // C string would drop. The byte after "Lua" differs between the two and selects which of the two
  // log messages below appears.
  const std::string chunks[] = {std::string("\x1bLua\x40\x01\x04", 7),
                                std::string("\x1bLua\x51\x00", 6)};
  for (const auto& chunk : chunks) {
    Lua40State lua;
    EXPECT_NE(Vorngen::DoLua40Buffer(lua.L, chunk.data(), chunk.size(), "=scp\\old.scp"), 0);
    ASSERT_EQ(lua.Errors().size(), 1u);
    EXPECT_NE(lua.Errors()[0].find("precompiled chunk refused"), std::string::npos);
  }
  EXPECT_TRUE(log.Contains("scp\\old.scp est un bloc précompilé Lua 4.0"));
  EXPECT_TRUE(log.Contains("scp\\old.scp est un bloc précompilé, non pris en charge"));

  Lua40State lua;
  // In a string given to dostring the four-byte prefix is enough for a refusal, and it comes back
  // as a return value instead of stopping the script.
  EXPECT_EQ(lua.Run("a, b = dostring(strchar(27) .. 'Lua') x = b"), 0);
  EXPECT_EQ(lua.Global("x"), "syntax error");
}

TEST(Lua40Dialect, IoReadsAndWritesTheCurrentFiles) {
  testsupport::TempDir dir;
  std::string path = (dir.Path() / "io.txt").string();
  Lua40State lua;
  // The file holds "first line", then "42 two words", then "rest" without a final newline.
  // writeto() without a name ends the output before the same file is opened for reading. Each read
  // continues where the last one stopped: the line without its newline, the number 42, the word
  // "two" after skipping the blank, two characters " w", and the remainder "ords\nrest". A line
  // read at the end of the file gives nil.
  std::string code = "writeto('" + path +
                     "') write('first line\\n', 42, ' two words\\nrest')\n"
                     "writeto()\n"
                     "readfrom('" +
                     path +
                     "')\n"
                     "a = read() b = read('*n') c = read('*w') d = read(2) e = read('*a')\n"
                     "f = read('*l')\n"
                     "readfrom()\n"
                     "x = a .. '|' .. b .. '|' .. c .. '|' .. d .. '|' .. e .. '|' .. tostring(f)";
  ASSERT_EQ(lua.Run(code), 0) << (lua.Errors().empty() ? "" : lua.Errors()[0]);
  EXPECT_EQ(lua.Global("x"), "first line|42|two| w|ords\nrest|nil");

  Lua40State handles;
  // The second state reads the file through an explicit handle; offset 6 skips "first " and leaves
  // "line".
  code = "h = openfile('" + path + "', 'r') seek(h, 'set', 6) x = read(h, '*l') closefile(h)";
  ASSERT_EQ(handles.Run(code), 0);
  EXPECT_EQ(handles.Global("x"), "line");
}

}  // namespace
