// How the layers below the engine object reach it: the access the engine installs.
#include "core/Engine.h"

namespace Vorngen {

namespace {
IEngine* (*g_get)() = nullptr;
IEngine* (*g_peek)() = nullptr;
}  // namespace

IEngine* GetEngine() { return g_get ? g_get() : nullptr; }

IEngine* PeekEngine() { return g_peek ? g_peek() : nullptr; }

void SetEngineAccess(IEngine* (*get)(), IEngine* (*peek)()) {
  g_get = get;
  g_peek = peek;
}

}  // namespace Vorngen
