// The sound library's flat interface, generated from its lists: each function calls its
// operation with its arguments and returns the result unchanged.
#include "sound/library/SoundLibraryApi.h"

#include <new>

CSoundManager* VsmCreate() { return new (std::nothrow) CSoundManager(); }

void VsmDestroy(CSoundManager* manager) {
  if (!manager) return;
  manager->Terminate();
  delete manager;
}

#define VSM_DEFINE_MANAGER(Result, Name, Operation, Params, Args)       \
  Result Vsm##Name(CSoundManager* manager VSM_MORE_PARAMETERS Params) { \
    return manager->Operation Args;                                     \
  }
VSM_MANAGER_FUNCTIONS(VSM_DEFINE_MANAGER)
#undef VSM_DEFINE_MANAGER

#define VSM_DEFINE_INSTANCE(Result, Name, Member) \
  Result Vsm##Name(SoundInstance* instance) { return instance ? instance->Member : nullptr; }
VSM_INSTANCE_FUNCTIONS(VSM_DEFINE_INSTANCE)
#undef VSM_DEFINE_INSTANCE

#define VSM_DEFINE_DIRECTSOUND(Prefix, Interface, Method, Params, Args)          \
  HRESULT Vsm##Prefix##_##Method(Interface* object VSM_MORE_PARAMETERS Params) { \
    return object->Method Args;                                                  \
  }
VSM_DIRECTSOUND_FUNCTIONS(VSM_DEFINE_DIRECTSOUND)
#undef VSM_DEFINE_DIRECTSOUND
