#pragma once
// Fuzz helper of the motion-capture readers that open memory: the input read as a whole file through one reader
// class into a scene, with the motion import options set, a manager per input.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// parseFile: whether the option pass reads the file; optionsMustPass: whether a failed option pass ends the input
// (as the importer does for that format). extra: the reader's constructor arguments after its status.
template <typename Reader, typename... Extra>
int FuzzMotionReader(const uint8_t* data, size_t size, const char* name, bool parseFile, bool optionsMustPass,
                     Extra&&... extra)
{
    using namespace Tessarine::fbx;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FillMotionImportOptions(*settings);
        FbxErrorState status;
        Reader reader(*manager, 0, &status, std::forward<Extra>(extra)...);
        reader.SetIOSettingsObject(settings);
        if (reader.OpenMemory(data, size, name)) {
            const bool options = reader.GetReadOptions(parseFile);
            if (options || !optionsMustPass) {
                FbxScene* scene = FbxScene::Create(manager, "fuzz");
                reader.Read(scene);
            }
        }
    }
    manager->Destroy();
    return 0;
}
