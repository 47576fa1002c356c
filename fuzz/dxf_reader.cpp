// Reads bytes as a whole DXF drawing, from memory, through the DXF reader into a scene, once per way of making
// nodes (by layer, by entity, as one block): group pairs, the LAYER table, polyfaces, 3DFACEs with welding, and
// blocks read again at every insertion under the reader's insertion bounds (lowered here so that one input stays
// quick).
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/dxf/FbxFileReaderDxf.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FillDxfReaderSettings(*settings);
    for (int derivation = 0; derivation < 3; ++derivation) {
        settings->SetEnumOption(FbxFileReaderDxf::kOptionObjectDerivation, derivation);
        settings->SetBoolOption(FbxFileReaderDxf::kOptionWeldVertices, derivation != 1);
        FbxErrorState status;
        FbxFileReaderDxf reader(*manager, 0, &status);
        reader.SetIOSettingsObject(settings);
        reader.SetInsertLimits(2000, int64_t(4) << 20);
        if (!reader.OpenMemory(data, size)) break;
        FbxScene* scene = FbxScene::Create(manager, "fuzz");
        reader.Read(scene);
    }
    manager->Destroy();
    return 0;
}
