#pragma once
// Plug-in modules: shared libraries loaded by UTF-8 path (an engine path:
// '\' separators and a drive are mapped as for every file), their exported
// symbols, and their release.

#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

// The module, or null for a null or empty path or when it cannot be loaded.
// A bare name (no folder) is searched where the system searches libraries.
void* FbxLoadModule(const char* path);
// The symbol's address; null for a null module, a null or empty name, or a
// symbol the module does not export.
void* FbxGetModuleSymbol(void* module, const char* name);
// True when the module was released; false for null.
bool FbxFreeModule(void* module);

// Destroys the object a slot holds (made with placement new on MemAllocate),
// frees it and clears the slot; nothing for an empty slot.
template <typename T>
void FbxDestroyOwned(T*& slot)
{
    if (!slot) return;
    slot->~T();
    MemRelease(slot);
    slot = nullptr;
}

} // namespace Tessarine::fbx
