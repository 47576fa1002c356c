// Reads bytes as a whole 3D Studio file, from memory, through the 3DS reader into a scene: the toolkit's chunk
// tree (lengths checked against their parents, nesting bounded), the records taken out of it, and the materials,
// meshes, lights, cameras, nodes and keyframer tracks built from them.
#include "sdk/fbx/3ds/FbxFileReader3ds.h"
#include "sdk/fbx/core/FbxManager.h"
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
        FbxFileReader3ds reader(*manager, 0, &status);
        if (reader.OpenMemory(data, size, "fuzz.3ds")) {
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
