// Builds a mesh from bytes and triangulates it by both methods: control points on a small integer grid (so that
// coincident and collinear corners are common), polygons of any size with indices taken from the input (negative
// and far out of range among them), an edge array that may not match the polygons, layer elements whose arrays are
// shorter or longer than their mapping asks, and a skin whose cluster names control points that do not exist.
//
// Byte 0: control-point count (0..63), then three signed bytes per point. Then records, each an opcode byte and its
// operands (signed bytes; a 0x7F operand stands for 10^9).
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "fbx_fuzz_input.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarine::fbx;

namespace {

// An element of the layer type with the mapping and reference from the input and `count` values (or indices).
void TriangulateFuzzElement(FbxMesh& mesh, FbxFuzzBytes& in)
{
    static const int32_t kTypes[] = {kFbxLayerNormal,      kFbxLayerMaterial,   kFbxLayerPolygonGroup,
                                     kFbxLayerVertexColor, kFbxLayerSmoothing,  kFbxLayerEdgeCrease,
                                     kFbxLayerHole,        kFbxLayerVisibility, kFbxLayerTextureDiffuse};
    const int32_t type = kTypes[in.Byte() % (sizeof(kTypes) / sizeof(kTypes[0]))];
    if (mesh.GetLayerCount() == 0) mesh.CreateLayer();
    FbxGeometryLayer* layer = mesh.GetLayer(in.Byte() % 2 == 0 ? 0 : mesh.CreateLayer());
    if (layer == nullptr) return;
    FbxLayerChannel* element = layer->CreateElementOfType(type, type == kFbxLayerTextureDiffuse);
    if (element == nullptr) return;
    element->SetMappingMode(static_cast<FbxLayerChannel::MappingInformationType>(in.Byte() % 6));
    element->SetReferenceMode(static_cast<FbxLayerChannel::ReferenceInformationType>(in.Byte() % 3));
    const int32_t count = in.Byte() % 64;
    if (FbxLayerChannelArray* direct = element->GetDirectArray()) {
        if (type != kFbxLayerMaterial) direct->Resize(count);
    }
    if (FbxLayerChannelArray* indices = element->GetIndexArray()) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t index = in.Index();
            indices->Add(&index, kFbxInt32Type);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = [] {
        FbxInstallClassAllocators();
        return true;
    }();
    (void)installed;
    FbxManager* manager = FbxManager::Create();
    if (manager == nullptr) return 0;
    FbxFuzzBytes in(data, size);
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    const int32_t points = in.Byte() % 64;
    mesh->InitControlPoints(points);
    for (int32_t i = 0; i < points; ++i) {
        const double x = static_cast<int8_t>(in.Byte()), y = static_cast<int8_t>(in.Byte());
        const double z = static_cast<int8_t>(in.Byte());
        mesh->SetControlPointAt(FbxVec4d(x, y, z), i);
    }
    int32_t records = 0;
    while (!in.Done() && ++records < 256) {
        switch (in.Byte() % 6) {
        case 0:
        case 1: {
            const int32_t corners = in.Byte() % 24;
            mesh->BeginPolygon(in.Index(), -1, -1, false);
            for (int32_t i = 0; i < corners; ++i) mesh->AddPolygon(in.Index());
            mesh->EndPolygon();
            break;
        }
        case 2:
            mesh->BuildEdgeArray();
            break;
        case 3: {
            const int32_t edges = in.Byte() % 32;
            mesh->SetEdgeCount(edges);
            int32_t* values = mesh->EdgeArrayData();
            for (int32_t e = 0; values != nullptr && e < edges; ++e) values[e] = in.Index();
            break;
        }
        case 4:
            TriangulateFuzzElement(*mesh, in);
            break;
        case 5: {
            FbxSkin* skin = FbxSkin::Create(manager, "skin");
            FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
            const int32_t count = in.Byte() % 8;
            for (int32_t i = 0; i < count; ++i) cluster->AddControlPointIndex(in.Index(), 0.5);
            skin->AddCluster(cluster);
            mesh->AttachDeformer(skin);
            break;
        }
        }
    }
    FbxMeshConversion converter(manager);
    for (const bool legacy : {false, true}) {
        FbxNodeAttribute* result = converter.Triangulate(mesh, false, legacy);
        if (result != nullptr && result != mesh) result->Destroy();
    }
    manager->Destroy();
    return 0;
}
