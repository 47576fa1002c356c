#include "sdk/fbx/core/FbxDynamicLibrary.h"

#include "platform/os/FileSystem.h"

#include <dlfcn.h>
#include <string>

namespace Tessarine::fbx {

void* FbxLoadModule(const char* path)
{
    if (!path || !*path) return nullptr;
    std::string disk = path;
    // A path with a folder is an engine path; a bare name is left to the
    // system's library search.
    if (disk.find_first_of("/\\:") != std::string::npos) {
        disk = Platform::ResolvePath(disk);
        // Still a path when the folder mapped away ("C:name" is "name").
        if (disk.find('/') == std::string::npos) disk = "./" + disk;
    }
    return ::dlopen(disk.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FbxGetModuleSymbol(void* module, const char* name)
{
    if (!module || !name || !*name) return nullptr;
    return ::dlsym(module, name);
}

bool FbxFreeModule(void* module) { return module && ::dlclose(module) == 0; }

} // namespace Tessarine::fbx
