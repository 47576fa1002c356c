// Reads bytes as a whole COLLADA document, from memory, through the COLLADA reader into a scene: the guarded parse
// (entities refused, nesting bounded), the asset and clips, the element index and the builders the scene reaches.
#include "sdk/fbx/collada/FbxFileReaderCollada.h"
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
        FbxFileReaderCollada reader(*manager, 0, &status);
        if (reader.OpenMemory(data, size, "fuzz.dae")) {
            reader.GetReadOptions(true);
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
