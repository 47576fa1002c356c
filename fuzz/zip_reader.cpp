// Reads bytes as a zip archive, from memory, through the zip reader: the archive checks (names, entry count, sizes,
// CRC), the extraction into the private folder, the choice of the first readable file and its import. The size
// limit is lowered so that no input writes much to disk; the private folder goes with the reader. The corpus archives
// are made by tests/tools/zip_cases.py.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/zip/FbxFileReaderZip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    {
        FbxErrorState status;
        FbxFileReaderZip reader(*manager, 0, &status);
        reader.SetSizeLimit(uint64_t(4) << 20);
        if (reader.OpenMemory(data, size)) {
            reader.GetReadOptions(true);
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
