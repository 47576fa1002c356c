// Reads bytes as a whole AOA marker file, from memory, through the AOA reader into a scene: the header, the
// marker names, every frame and the marker nodes with their curves.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxAoaFile.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxTrcFile.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FillMotionImportOptions(*settings);
        FbxErrorState status;
        FbxFileReaderMcdAoa reader(*manager, 0, &status, false);
        reader.SetIOSettingsObject(settings);
        if (reader.OpenMemory(data, size, "fuzz.aoa") && reader.GetReadOptions(false)) {
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
