// Reads a geometry's bulk content (control points, then layers of elements) from bytes. The first byte says
// whether the stream can tell its size (bit 0) and into what the content is read (bit 1: a geometry that already
// has layers and elements). Whatever was read is written again and read back into a new geometry, which must
// then report the same memory use.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"

#include "../tests/fbx/geometry/FbxLayerTestSupport.h"

using namespace Tessarine::fbx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static FbxManager* manager = FbxManager::Create();
    if (manager == nullptr) return 0;
    FbxGeometryBase* geometry = FbxGeometryBase::Create(manager, "geometry");
    if (geometry == nullptr) return 0;
    if ((data[0] & 2) != 0) {
        geometry->InitControlPoints(2);
        geometry->ResetNormalElement(0);
        geometry->AddUVElement("map");
        geometry->AddMaterialElement();
    }
    LayerTest::LayerStream input(std::vector<uint8_t>(data + 1, data + size));
    input.SetSeekable((data[0] & 1) != 0);
    if (geometry->ReadContent(&input)) {
        LayerTest::LayerStream output;
        if (!geometry->WriteContent(&output)) __builtin_trap();
        FbxGeometryBase* again = FbxGeometryBase::Create(manager, "again");
        LayerTest::LayerStream back(output.Bytes());
        if (again == nullptr || !again->ReadContent(&back)) __builtin_trap();
        if (again->MemoryUsage() != geometry->MemoryUsage()) __builtin_trap();
        again->Destroy();
    }
    geometry->Destroy();
    return 0;
}
