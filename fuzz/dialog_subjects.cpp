// Fuzz harness: the dialogue manager's record of the subjects played, read from the start of the
// input.
// fuzz-libs: game platform host
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/save/SaveFile.h"
#include "driver/FuzzSeeds.h"
#include "game/dialog/DialogManager.h"

namespace {

using namespace Vorngen;

std::vector<uint8_t> Saved(const CScriptDialogManager& dialog) {
  CMemorySaveOutput out;
  if (!dialog.SaveSubjects(out)) std::abort();
  return out.Bytes();
}

void Play(CScriptDialogManager& dialog) {
  for (const char* name : {"Porte", "Clef", "", "\xC9t\xE9"}) dialog.PlaySubject(name);
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  CScriptDialogManager dialog;
  seeds.push_back(Saved(dialog));
  Play(dialog);
  seeds.push_back(Saved(dialog));
}

// A refused record changes nothing; an accepted one saves to bytes that load back to themselves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScriptDialogManager dialog;
  Play(dialog);
  const std::vector<uint8_t> before = Saved(dialog);
  CMemorySaveInput in(data, size);
  if (!dialog.LoadSubjects(in)) {
    if (Saved(dialog) != before) std::abort();
    return 0;
  }
  const std::vector<uint8_t> first = Saved(dialog);
  CMemorySaveInput again(first);
  if (!dialog.LoadSubjects(again) || Saved(dialog) != first) std::abort();
  return 0;
}
