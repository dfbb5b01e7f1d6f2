// Menu screen as the engine core uses it: creation from a script, music pause and resume.
#pragma once

#include "core/ScriptedObject.h"

namespace Vorngen {

class CScreen : public CScriptedObject {
 public:
  virtual bool Create(const char* name, const char* scriptFile, const char* /*music*/,
                      float value) {
    return Init(name, scriptFile, value);
  }
  using CScriptedObject::Create;
  virtual void PauseSound(const char* /*name*/) {}
  virtual void ResumeSound(const char* /*name*/) {}

  bool Update(int /*ms*/) override { return true; }
  void Draw() override {}
  void Refresh() override {}
  void Rebuild() override {}
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  int StopAnimSprite(const char*) override { return 0; }
  bool PauseAnimSprite(const char*, bool) override { return false; }
};

class CMenu : public CScreen {};

}  // namespace Vorngen
