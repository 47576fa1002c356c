// TEMPORARY: stand-in for the FBX 6 writer's registration until the FBX 6 writer defines RegisterFbxWriter6; delete
// this file then. It registers the three FBX 6 entries without a creation callback, so that the registry's indices
// stay where they belong.
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

namespace Tessarine::fbx {

namespace {

uint8_t gPendingFbx6IsFbx = 1;

void* PendingFbx6WriterInfo(int request, int position)
{
    static const char* const extensions[] = {"fbx", "fbx", "fbx", nullptr};
    static const char* const descriptions[] = {"FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)",
                                               "FBX 6.0 encrypted (*.fbx)", nullptr};
    static const char* const versions[] = {"FBX201000", "FBX200900", "FBX200611", nullptr};
    static const char* const labels[] = {"FBX 2010", "FBX 2009", "FBX 2006", nullptr};
    static const char* const notes[] = {"Compatible with Vodoravo 2010 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2009 applications/FBX plug-ins",
                                        "Compatible with Vodoravo 2006 applications/FBX plug-ins", nullptr};
    const bool known = position >= 0 && position < 3;
    switch (request) {
    case FbxInfoExtensions:
        return const_cast<char**>(extensions);
    case FbxInfoDescriptions:
        return const_cast<char**>(descriptions);
    case FbxInfoVersions:
        return known ? const_cast<char**>(versions) : nullptr;
    case FbxInfoVersionLabels:
        return known ? const_cast<char**>(labels) : nullptr;
    case FbxInfoVersionNotes:
        return known ? const_cast<char**>(notes) : nullptr;
    case FbxInfoIsFbx:
        return &gPendingFbx6IsFbx;
    default:
        return nullptr;
    }
}

} // namespace

bool RegisterFbxWriter6(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterWriters(nullptr, PendingFbx6WriterInfo, outFirst, outCount, nullptr, false);
}

} // namespace Tessarine::fbx
