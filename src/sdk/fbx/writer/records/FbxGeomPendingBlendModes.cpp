// TEMPORARY: a stand-in for the layered-texture blend-mode names until the texture records define
// BlendModeName; weak, so that their definition replaces it. Delete this file then.
#include <cstdint>

namespace Tessarine::fbx {

__attribute__((weak)) const char* BlendModeName(int32_t mode)
{
    static const char* const kNames[] = {"Translucent", "Additive", "Modulate", "Modulate2", "Over", "Normal"};
    return mode >= 0 && mode < 6 ? kNames[mode] : "Normal";
}

} // namespace Tessarine::fbx
