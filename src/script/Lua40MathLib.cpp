// The 4.0 math library: trigonometry in degrees, the C runtime's random numbers, "pow" for "^"
// (Lua40Pow.cpp).
#include <cmath>

#include "host/Random.h"
#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

// Script math functions check their arguments with CheckNumber or CheckInt, compute with the C
// library in double and return through PushNumber. Angles are in degrees on the script's side and
// converted at each call. Random and RandomSeed use the host's generator and keep no state here.
// OpenMath registers the functions as globals, then sets up "^" for numbers.
constexpr double kPi = 3.14159265358979323846;
// Multiplies angles going in and divides angles coming out: sin(30) computes the sine of kPi / 6,
// and asin(1) gives 90.
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr int kRandMax = 32767;

int PushNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

int Abs(lua_State* L) { return PushNumber(L, std::fabs(CheckNumber(L, 1))); }
int Sin(lua_State* L) { return PushNumber(L, std::sin(CheckNumber(L, 1) * kRadiansPerDegree)); }
int Cos(lua_State* L) { return PushNumber(L, std::cos(CheckNumber(L, 1) * kRadiansPerDegree)); }
int Tan(lua_State* L) { return PushNumber(L, std::tan(CheckNumber(L, 1) * kRadiansPerDegree)); }
int Asin(lua_State* L) { return PushNumber(L, std::asin(CheckNumber(L, 1)) / kRadiansPerDegree); }
int Acos(lua_State* L) { return PushNumber(L, std::acos(CheckNumber(L, 1)) / kRadiansPerDegree); }
int Atan(lua_State* L) { return PushNumber(L, std::atan(CheckNumber(L, 1)) / kRadiansPerDegree); }
int Atan2(lua_State* L) {
  return PushNumber(L, std::atan2(CheckNumber(L, 1), CheckNumber(L, 2)) / kRadiansPerDegree);
}
int Ceil(lua_State* L) { return PushNumber(L, std::ceil(CheckNumber(L, 1))); }
int Floor(lua_State* L) { return PushNumber(L, std::floor(CheckNumber(L, 1))); }
// The result takes the sign of the dividend: mod(-5, 3) is -2.
int Mod(lua_State* L) { return PushNumber(L, std::fmod(CheckNumber(L, 1), CheckNumber(L, 2))); }
int Sqrt(lua_State* L) { return PushNumber(L, std::sqrt(CheckNumber(L, 1))); }
int Log(lua_State* L) { return PushNumber(L, std::log(CheckNumber(L, 1))); }
int Log10(lua_State* L) { return PushNumber(L, std::log10(CheckNumber(L, 1))); }
int Exp(lua_State* L) { return PushNumber(L, std::exp(CheckNumber(L, 1))); }
int Deg(lua_State* L) { return PushNumber(L, CheckNumber(L, 1) / kRadiansPerDegree); }
int Rad(lua_State* L) { return PushNumber(L, CheckNumber(L, 1) * kRadiansPerDegree); }
int Ldexp(lua_State* L) { return PushNumber(L, std::ldexp(CheckNumber(L, 1), CheckInt(L, 2))); }

// Splits a number into a fraction and a power of two: 8 gives 0.5 and 4, which ldexp(0.5, 4) turns
// back into 8.
int Frexp(lua_State* L) {
  int e;
  lua_pushnumber(L, std::frexp(CheckNumber(L, 1), &e));
  lua_pushnumber(L, e);
  return 2;
}

int Min(lua_State* L) {
  int n = lua_gettop(L);
  double m = CheckNumber(L, 1);
  for (int i = 2; i <= n; ++i) {
    double d = CheckNumber(L, i);
    // Comparisons with NaN are false, so a NaN in first place stays the result and a later one is
    // passed over; Max behaves alike.
    if (d < m) m = d;
  }
  return PushNumber(L, m);
}

int Max(lua_State* L) {
  int n = lua_gettop(L);
  double m = CheckNumber(L, 1);
  for (int i = 2; i <= n; ++i) {
    double d = CheckNumber(L, i);
    if (d > m) m = d;
  }
  return PushNumber(L, m);
}

int Random(lua_State* L) {
  // The remainder stays below kRandMax, so r stays below 1 and the upper bounds below are not
  // exceeded. The number is drawn before the arguments are checked, so a refused call advances the
  // generator too.
  double r = static_cast<double>(host::Rand() % kRandMax) / static_cast<double>(kRandMax);
  switch (lua_gettop(L)) {
    case 0:
      return PushNumber(L, r);
    case 1: {
      int u = CheckInt(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      // For u = 6 and a remainder of 16384, r * u is just above 3, which gives 4.
      return PushNumber(L, std::floor(r * u) + 1);
    }
    case 2: {
      int l = CheckInt(L, 1);
      int u = CheckInt(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      // The cast comes before the subtraction because u - l may exceed int: -2000000000 to
      // 2000000000 spans 4000000001 values. For 3 to 5 and r near 0.4, floor(1.2) + 3 gives 4.
      return PushNumber(L, std::floor(r * (static_cast<double>(u) - l + 1)) + l);
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
}

int RandomSeed(lua_State* L) {
  // Negative seeds wrap around: -1 becomes 4294967295.
  host::Srand(static_cast<uint32_t>(CheckInt(L, 1)));
  return 0;
}

const luaL_Reg kMath[] = {
    {"abs", Abs},
    {"sin", Sin},
    {"cos", Cos},
    {"tan", Tan},
    {"asin", Asin},
    {"acos", Acos},
    {"atan", Atan},
    {"atan2", Atan2},
    {"ceil", Ceil},
    {"floor", Floor},
    {"mod", Mod},
    {"frexp", Frexp},
    {"ldexp", Ldexp},
    {"sqrt", Sqrt},
    {"min", Min},
    {"max", Max},
    {"log", Log},
    {"log10", Log10},
    {"exp", Exp},
    {"deg", Deg},
    {"rad", Rad},
    {"random", Random},
    {"randomseed", RandomSeed},
    {nullptr, nullptr},
};

}  // namespace

void OpenMath(lua_State* L) {
  SetGlobalFunctions(L, kMath);
  lua_pushnumber(L, kPi);
  lua_setfield(L, LUA_GLOBALSINDEX, "PI");
  OpenPow(L);
  lua_pushcfunction(L, DefaultPow);
  // Takes DefaultPow off the stack, which ends as it began.
  SetTagMethod(L, kTagNumber, "pow");
}

}  // namespace Vorngen::lua40
