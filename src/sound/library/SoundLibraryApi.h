// The sound library's flat interface: every public operation of CSoundManager as a function
// taking the manager first, the creation and destruction of a manager, an instance's
// interfaces, and one function per DirectSound method taking the interface first.
#pragma once

#include <string>

#include "sound/library/SoundLibraryApiList.h"
#include "sound/library/SoundManager.h"

// Null when the manager cannot be allocated.
CSoundManager* VsmCreate();
// Terminates and frees a manager; a null one is left alone.
void VsmDestroy(CSoundManager* manager);

#define VSM_DECLARE_MANAGER(Result, Name, Operation, Params, Args) \
  Result Vsm##Name(CSoundManager* manager VSM_MORE_PARAMETERS Params);
VSM_MANAGER_FUNCTIONS(VSM_DECLARE_MANAGER)
#undef VSM_DECLARE_MANAGER

#define VSM_DECLARE_INSTANCE(Result, Name, Member) Result Vsm##Name(SoundInstance* instance);
VSM_INSTANCE_FUNCTIONS(VSM_DECLARE_INSTANCE)
#undef VSM_DECLARE_INSTANCE

#define VSM_DECLARE_DIRECTSOUND(Prefix, Interface, Method, Params, Args) \
  HRESULT Vsm##Prefix##_##Method(Interface* object VSM_MORE_PARAMETERS Params);
VSM_DIRECTSOUND_FUNCTIONS(VSM_DECLARE_DIRECTSOUND)
#undef VSM_DECLARE_DIRECTSOUND
