// Reads bytes as an OBJ file with one MTL library, from memory, through the OBJ reader into a scene. The bytes up
// to the first zero byte are the OBJ text; the bytes after it are the library "fuzz.mtl" (an "mtllib fuzz.mtl" line
// reaches it). The whole input also goes through the MTL parser on its own.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/obj/FbxFileReaderObj.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::fbx;
    const char* text = reinterpret_cast<const char*>(data);
    std::map<std::string, FbxFileReaderObj::MaterialRecord> records;
    FbxFileReaderObj::ParseMaterialLibrary(text, size, records);

    const void* zero = std::memchr(data, 0, size);
    const size_t objSize = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    // A manager per input: whatever a read leaves behind goes with it.
    FbxManager* manager = FbxManager::Create();
    {
        FbxErrorState status;
        FbxFileReaderObj reader(*manager, 0, &status);
        if (zero != nullptr) reader.AddMaterialLibraryMemory("fuzz.mtl", text + objSize + 1, size - objSize - 1);
        if (reader.OpenMemory(data, objSize, "fuzz.obj")) {
            reader.GetReadOptions(true);
            FbxScene* scene = FbxScene::Create(manager, "fuzz");
            reader.Read(scene);
        }
    }
    manager->Destroy();
    return 0;
}
