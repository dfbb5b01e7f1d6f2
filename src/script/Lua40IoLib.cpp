// The 4.0 io library: current input and output files, file handles, and the system functions.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Quit.h"
#include "script/Lua40Internal.h"

namespace Vorngen::lua40 {
namespace {

// Scripts see C streams as userdata that share one metatable, kept in the registry under this
// constant's address, and ToHandle recognises a handle by that metatable alone. Redirect and
// OpenFile wrap what they open with PushHandle; reading and writing use a handle given as the
// first argument, or else the one in the global _INPUT or _OUTPUT, which Redirect switches. File
// operations such as closing or renaming answer through PushResult, while a wrong argument raises
// a Lua error. OpenIo has to store the metatable before it makes the standard handles, because
// PushHandle fetches it from there.
const char kFileMetaKey = 0;

struct FileHandle {
  // Null once the stream is closed; the userdata may outlive its stream, so users test this before
  // touching it.
  FILE* file;
  // Chooses pclose over fclose, since a stream from popen must be ended by pclose.
  bool pipe;
  // Marks stdin, stdout and stderr, which scripts can neither close nor lose to the garbage
  // collector.
  bool standard;
};

FileHandle* ToHandle(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  // Light userdata also yields a pointer, so the type test keeps it out. When there is no
  // metatable nothing has been pushed, and the early return leaves the stack balanced.
  if (!p || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&kFileMetaKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool ours = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return ours ? static_cast<FileHandle*>(p) : nullptr;
}

// Does nothing for a closed or standard handle, so collecting a handle after closefile does not
// close its stream twice.
void CloseHandle(FileHandle* h) {
  if (!h->file || h->standard) return;
  if (h->pipe)
    pclose(h->file);
  else
    std::fclose(h->file);
  h->file = nullptr;
}

int CollectHandle(lua_State* L) {
  if (FileHandle* h = ToHandle(L, 1)) CloseHandle(h);
  return 0;
}

// The fields are filled in before the metatable is attached, so whatever recognises the handle
// finds them set.
void PushHandle(lua_State* L, FILE* f, bool pipe, bool standard) {
  auto* h = static_cast<FileHandle*>(lua_newuserdata(L, sizeof(FileHandle)));
  h->file = f;
  h->pipe = pipe;
  h->standard = standard;
  lua_pushlightuserdata(L, const_cast<char*>(&kFileMetaKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
}

int PushResult(lua_State* L, bool ok) {
  if (ok) {
    // Success is a null light userdata: any value but nil counts as true in a script, and failure
    // starts with nil.
    lua_pushlightuserdata(L, nullptr);
    return 1;
  }
  // Saved first, because the Lua calls below may allocate and change errno.
  int err = errno;
  lua_pushnil(L);
  lua_pushstring(L, std::strerror(err));
  lua_pushnumber(L, err);
  return 3;
}

// luaL_argerror does not return, so h is not null at the second test. A closed handle gets its own
// message.
FILE* CheckOpenFile(lua_State* L, int arg) {
  FileHandle* h = ToHandle(L, arg);
  if (!h) luaL_argerror(L, arg, "file handle expected");
  if (!h->file) luaL_argerror(L, arg, "file is closed");
  return h->file;
}

// The file in the global _INPUT or _OUTPUT.
FILE* CurrentFile(lua_State* L, const char* global) {
  lua_pushstring(L, global);
  lua_rawget(L, LUA_GLOBALSINDEX);
  FileHandle* h = ToHandle(L, -1);
  lua_pop(L, 1);
  if (!h || !h->file) luaL_error(L, "global `%s' is not a valid file handle", global);
  return h->file;
}

// The file handle given as the first argument, or else the current file in `global`; *first is
// the index of the first argument after the file.
FILE* FileArgument(lua_State* L, const char* global, int* first) {
  // A closed handle still counts as the file argument and raises an error in CheckOpenFile; it
  // does not fall back to the global.
  if (ToHandle(L, 1)) {
    *first = 2;
    return CheckOpenFile(L, 1);
  }
  *first = 1;
  return CurrentFile(L, global);
}

// readfrom, writeto and appendto: open a file (or a pipe with "|") as the current one.
int Redirect(lua_State* L, const char* global, const char* standard, const char* mode) {
  // Without an argument the current file is closed, unless it is a standard one, and the standard
  // handle takes its place. An explicit nil is not "none" and ends in luaL_checkstring's error.
  if (lua_isnone(L, 1)) {
    lua_pushstring(L, global);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (FileHandle* h = ToHandle(L, -1)) CloseHandle(h);
    lua_pushstring(L, standard);
    lua_rawget(L, LUA_GLOBALSINDEX);
  } else if (ToHandle(L, 1)) {
    lua_pushvalue(L, 1);
  } else {
    const char* name = luaL_checkstring(L, 1);
    // "|sort" runs the command "sort". A pipe has no append mode, so "w" and "a" both open it for
    // writing.
    bool pipe = name[0] == '|';
    FILE* f = pipe ? popen(name + 1, mode[0] == 'r' ? "r" : "w") : std::fopen(name, mode);
    if (!f) return PushResult(L, false);
    PushHandle(L, f, pipe, false);
  }
  lua_pushstring(L, global);
  // The copy goes into the global and the original stays on the stack as the result. A file that
  // was current before is not closed here.
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
  return 1;
}

int ReadFrom(lua_State* L) { return Redirect(L, "_INPUT", "_STDIN", "r"); }
int WriteTo(lua_State* L) { return Redirect(L, "_OUTPUT", "_STDOUT", "w"); }
int AppendTo(lua_State* L) {
  // Demands a name first, so appendto without arguments is an error where writeto would return to
  // _STDOUT, and a handle is refused too.
  luaL_checkstring(L, 1);
  return Redirect(L, "_OUTPUT", "_STDOUT", "a");
}

int OpenFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* mode = luaL_checkstring(L, 2);
  FILE* f = std::fopen(name, mode);
  if (!f) return PushResult(L, false);
  PushHandle(L, f, false, false);
  return 1;
}

int CloseFile(lua_State* L) {
  FileHandle* h = ToHandle(L, 1);
  if (!h) return luaL_argerror(L, 1, "file handle expected");
  // A standard stream stays open, yet the script is told that the close succeeded.
  if (h->standard) return PushResult(L, true);
  bool ok = h->file != nullptr;
  // Closed here and not by CloseHandle because the result is needed. For a pipe, only -1 is a
  // failure; the command's own exit status is not reported.
  if (ok) ok = (h->pipe ? pclose(h->file) : std::fclose(h->file)) != -1;
  h->file = nullptr;
  return PushResult(L, ok);
}

int Flush(lua_State* L) {
  FILE* f = lua_isnoneornil(L, 1) ? CurrentFile(L, "_OUTPUT") : CheckOpenFile(L, 1);
  return PushResult(L, std::fflush(f) == 0);
}

int Seek(lua_State* L) {
  // Parallel to kNames: luaL_checkoption returns the index of the name, which picks the constant
  // here.
  static const int kModes[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  static const char* const kNames[] = {"set", "cur", "end", nullptr};
  FILE* f = CheckOpenFile(L, 1);
  int op = luaL_checkoption(L, 2, "cur", kNames);
  // With the defaults, seek(f) moves by 0 from the current position and so just returns that
  // position.
  long offset = OptInteger<long>(L, 3, 0);
  if (std::fseek(f, offset, kModes[op]) != 0) return PushResult(L, false);
  lua_pushnumber(L, static_cast<lua_Number>(std::ftell(f)));
  return 1;
}

// The newline is consumed but not stored, so an empty line gives "" and true. False means end of
// file before any character; a last line without a newline still counts.
bool ReadLine(lua_State* L, FILE* f) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  bool any = false;
  int c;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    luaL_addchar(&b, static_cast<char>(c));
  }
  luaL_pushresult(&b);
  return any;
}

void ReadAll(lua_State* L, FILE* f) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  size_t n;
  do {
    char* p = luaL_prepbuffer(&b);
    n = std::fread(p, 1, LUAL_BUFFERSIZE, f);
    // The bytes were read straight into the buffer's own space, and this call makes them part of
    // the string. A short read ends the loop; at end of file the result is "", which Read treats
    // as success.
    luaL_addsize(&b, n);
  } while (n == LUAL_BUFFERSIZE);
  luaL_pushresult(&b);
}

bool ReadWord(lua_State* L, FILE* f) {
  int c;
  do {
    c = std::getc(f);
  } while (c == ' ' || (c >= '\t' && c <= '\r'));
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  bool any = false;
  while (c != EOF && !(c == ' ' || (c >= '\t' && c <= '\r'))) {
    any = true;
    luaL_addchar(&b, static_cast<char>(c));
    c = std::getc(f);
  }
  // The separator goes back to the stream, so a following "*l" still sees the newline that ended
  // the word.
  if (c != EOF) std::ungetc(c, f);
  luaL_pushresult(&b);
  return any;
}

bool ReadChars(lua_State* L, FILE* f, size_t n) {
  if (n == 0) {
    int c = std::getc(f);
    if (c == EOF) return false;
    std::ungetc(c, f);
    lua_pushstring(L, "");
    return true;
  }
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  size_t total = 0;
  while (total < n) {
    // Reads at most one buffer at a time: with a buffer of 8192 bytes, n = 10000 takes 8192 and
    // then 1808. Fewer than n bytes still succeed if at least one was read.
    size_t want = n - total < LUAL_BUFFERSIZE ? n - total : LUAL_BUFFERSIZE;
    char* p = luaL_prepbuffer(&b);
    size_t got = std::fread(p, 1, want, f);
    luaL_addsize(&b, got);
    total += got;
    if (got < want) break;
  }
  luaL_pushresult(&b);
  return total > 0;
}

int Read(lua_State* L) {
  int first;
  FILE* f = FileArgument(L, "_INPUT", &first);
  int last = lua_gettop(L);
  if (last < first) {
    // With no format given, the top is first - 1, so the pushed "*l" lands exactly at index first
    // and the loop reads it as an argument.
    lua_pushstring(L, "*l");
    last = first;
  }
  // Makes room for one result per format on top of the usual working space, as the results pile up
  // above the arguments.
  luaL_checkstack(L, last - first + 1 + LUA_MINSTACK, "too many arguments");
  int results = 0;
  for (int n = first; n <= last; ++n) {
    bool ok;
    // Only a real number is a count; the string "5" is taken as a format and refused. Counts are
    // truncated, so 2.7 reads 2 characters.
    if (lua_type(L, n) == LUA_TNUMBER) {
      ok = ReadChars(L, f, lua_tonumber(L, n) <= 0 ? 0 : CheckInteger<size_t>(L, n));
    } else {
      const char* p = luaL_checkstring(L, n);
      if (p[0] != '*') return luaL_error(L, "read patterns are deprecated");
      switch (p[1]) {
        case 'n': {
          double d;
          ok = std::fscanf(f, "%lf", &d) == 1;
          // The 0 only fills the slot on failure; the code after the switch replaces it with nil.
          lua_pushnumber(L, ok ? d : 0);
          break;
        }
        case 'l':
          ok = ReadLine(L, f);
          break;
        case 'a':
          ReadAll(L, f);
          ok = true;
          break;
        case 'w':
          ok = ReadWord(L, f);
          break;
        default:
          return luaL_argerror(L, n, "invalid format");
      }
    }
    if (!ok) {  // the failed format gives nil and ends the reading
      lua_pop(L, 1);
      lua_pushnil(L);
      ++results;
      break;
    }
    ++results;
  }
  return results;
}

int Write(lua_State* L) {
  int first;
  FILE* f = FileArgument(L, "_OUTPUT", &first);
  bool ok = true;
  for (int n = first; n <= lua_gettop(L); ++n) {
    if (lua_type(L, n) == LUA_TNUMBER) {
      // The write stands left of "&& ok" so that later arguments are still written after a
      // failure, while one failure keeps the result false. Numbers get 16 significant digits: 1/3
      // is written as 0.3333333333333333.
      ok = std::fprintf(f, "%.16g", lua_tonumber(L, n)) > 0 && ok;
    } else {
      size_t len;
      const char* s = luaL_checklstring(L, n, &len);
      // Uses the length, not a terminator, so strings with embedded zeros are written whole.
      ok = std::fwrite(s, 1, len, f) == len && ok;
    }
  }
  return PushResult(L, ok);
}

int Remove(lua_State* L) { return PushResult(L, std::remove(luaL_checkstring(L, 1)) == 0); }

int Rename(lua_State* L) {
  const char* from = luaL_checkstring(L, 1);
  const char* to = luaL_checkstring(L, 2);
  return PushResult(L, std::rename(from, to) == 0);
}

int TmpName(lua_State* L) {
  // Must be a writable array, since mkstemp puts the chosen name over the X's. It also creates the
  // file, which stays on disk, empty, after the descriptor is closed.
  char name[] = "/tmp/lua_XXXXXX";
  int fd = mkstemp(name);
  if (fd == -1) return luaL_error(L, "unable to generate a unique filename");
  close(fd);
  lua_pushstring(L, name);
  return 1;
}

int GetEnv(lua_State* L) {
  const char* v = std::getenv(luaL_checkstring(L, 1));
  if (v)
    lua_pushstring(L, v);
  else
    lua_pushnil(L);
  return 1;
}

int Date(lua_State* L) {
  const char* format = luaL_optstring(L, 1, "%c");
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[512];
  size_t n = std::strftime(buf, sizeof buf, format, &local);
  // strftime returns 0 when the text does not fit in buf, but also for an empty format, which is
  // valid and gives "".
  if (n == 0 && *format) return luaL_error(L, "invalid `date' format");
  lua_pushlstring(L, buf, n);
  return 1;
}

int Clock(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(std::clock()) / CLOCKS_PER_SEC);
  return 1;
}

// An orderly quit with the status: the script stops here, the program shuts down and ends.
int Exit(lua_State* L) {
  // Checked before anything else, so a bad status raises an argument error and no quit is
  // requested.
  const int status = OptInt(L, 1, EXIT_SUCCESS);
  std::fflush(nullptr);
  RequestQuit(status);
  // Leaves by lua_error, so the script does not continue past exit.
  return RaiseQuit(L);
}

int Execute(lua_State* L) {
  // The raw value of system(), a wait status on POSIX: on Linux a command that exits with 1 gives
  // 256.
  lua_pushnumber(L, std::system(luaL_checkstring(L, 1)));
  return 1;
}

int SetLocale(lua_State* L) {
  static const int kCategories[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  static const char* const kNames[] = {"all",     "collate", "ctype", "monetary",
                                       "numeric", "time",    nullptr};
  const char* locale = luaL_optstring(L, 1, nullptr);
  int op = luaL_checkoption(L, 2, "all", kNames);
  // A null locale only queries the current setting. A change applies to the whole process;
  // "numeric", for one, alters the decimal point that write and "*n" use.
  const char* result = std::setlocale(kCategories[op], locale);
  if (result)
    lua_pushstring(L, result);
  else
    lua_pushnil(L);
  return 1;
}

const luaL_Reg kIo[] = {
    {"readfrom", ReadFrom}, {"writeto", WriteTo},     {"appendto", AppendTo},
    {"openfile", OpenFile}, {"closefile", CloseFile}, {"flush", Flush},
    {"seek", Seek},         {"read", Read},           {"write", Write},
    {"remove", Remove},     {"rename", Rename},       {"tmpname", TmpName},
    {"getenv", GetEnv},     {"date", Date},           {"clock", Clock},
    {"exit", Exit},         {"execute", Execute},     {"setlocale", SetLocale},
    {nullptr, nullptr},
};

void SetStandard(lua_State* L, const char* name, FILE* f) {
  PushHandle(L, f, false, true);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

}  // namespace

void OpenIo(lua_State* L) {
  // The handles' tag, kept in their metatable under "__tag40".
  int tag = NewTag(L);
  lua_pushlightuserdata(L, const_cast<char*>(&kFileMetaKey));
  lua_newtable(L);
  lua_pushstring(L, "__tag40");
  lua_pushnumber(L, tag);
  lua_rawset(L, -3);
  lua_pushstring(L, "__gc");
  lua_pushcfunction(L, CollectHandle);
  lua_rawset(L, -3);
  lua_rawset(L, LUA_REGISTRYINDEX);

  SetGlobalFunctions(L, kIo);
  SetStandard(L, "_STDIN", stdin);
  SetStandard(L, "_STDOUT", stdout);
  SetStandard(L, "_STDERR", stderr);
  // _INPUT and _OUTPUT start as the very same userdata as _STDIN and _STDOUT, not as second
  // handles on those streams.
  lua_getfield(L, LUA_GLOBALSINDEX, "_STDIN");
  lua_setfield(L, LUA_GLOBALSINDEX, "_INPUT");
  lua_getfield(L, LUA_GLOBALSINDEX, "_STDOUT");
  lua_setfield(L, LUA_GLOBALSINDEX, "_OUTPUT");
}

}  // namespace Vorngen::lua40
