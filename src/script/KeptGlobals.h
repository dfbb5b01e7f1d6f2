// Script globals kept as they are, to be put back later: one global by name, or every global.
#pragma once

#include <string>

struct lua_State;

namespace Vorngen {

class CScriptManager;

// Every global is kept as a shallow copy: a table keeps its identity, not its contents, and the
// globals table itself is put back when a script has replaced it. Globals are put back raw. The
// kept values stay referenced in the script state until the keeper goes; a keeper outliving the
// state it was made in does nothing.
class CKeptGlobals {
 public:
  // Keeps the global of that name (nil included), or every global when the name is null.
  CKeptGlobals(CScriptManager& scripts, const char* name);
  ~CKeptGlobals();
  CKeptGlobals(const CKeptGlobals&) = delete;
  CKeptGlobals& operator=(const CKeptGlobals&) = delete;

  // False without a script state.
  bool IsKept() const;
  void Restore();

 private:
  // The script state when it is still the one the globals were kept from.
  lua_State* State() const;

  CScriptManager& m_scripts;
  lua_State* m_L;
  int m_ref;
  bool m_every;
  std::string m_name;
};

}  // namespace Vorngen
