// Reads bytes as a C3D file, from memory, through the C3D reader into a scene: the header block and its events,
// the parameter records (names, dimensions and elements bounded by each record's length), the time code, the
// labels and the frames of both forms in the three processor layouts.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/motion/FbxC3dReaderWriter.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    {
        FbxErrorState status;
        FbxFileReaderC3d reader(*manager, 0, &status);
        if (reader.OpenMemory(data, size, "fuzz.c3d") && reader.GetReadOptions(true)) {
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
