// Reads bytes as a whole BVH file, from memory, through the BVH reader into a scene: the option pass, the
// hierarchy (nesting bounded), the node building and the frame lines, whose declared count sizes nothing.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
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
        FbxFileReaderBvh reader(*manager, 0, &status);
        if (reader.OpenMemory(data, size, "fuzz.bvh")) {
            reader.GetReadOptions(true);
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
