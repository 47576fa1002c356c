// Fuzz target: bytes as a whole .fbx file through the FBX bridge: its reader
// (the library's import, the node tree, the mesh and material records, the
// take sampling) with every record the importer reads afterwards, then the
// engine's two roads over the same bytes: the scene road (ImportScene: the
// object built by Object::BuildFromFBX, then BuildNodes' run-time tree) and
// the object road alone (Object::BuildFromFBX with "Flip Z Axis"), one of
// them triangulated; Flip UVs, Unweld Vertices and the scene scale vary
// with the input's size.

#include "../tests/resource/RecordingHandler.h"
#include "MemoryInput.h"

#include "fbx/FBXFile.h"
#include "resource/FBXFile.h"
#include "resource/Object.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"

#include <cstddef>
#include <cstdint>

namespace
{

namespace FBX = Tessarine::TessarineFBX;
namespace Resource = Tessarine::TessarineResource;

// Touches every index the records promise to be in range, so that a broken
// promise shows as a sanitizer report instead of passing silently.
size_t WalkRecords(const FBX::FBXFile& file)
{
    size_t sum = 0;
    for (const auto& node : file.GetNodes()) {
        sum += size_t(node->Kind()) + node->GetChildren().size();
        for (const FBX::TakeTrack& track : node->GetTakeTracks()) sum += track.frames.size();
        const FBX::MeshRecord* mesh = node->GetMeshRecord();
        if (!mesh) continue;
        for (int32_t corner : mesh->cornerIndices) sum += size_t(mesh->points[size_t(corner) * 3] != 0.0f);
        for (const FBX::SkinCluster& cluster : mesh->clusters) {
            for (size_t i = 0; i < cluster.indices.size(); ++i)
                sum += size_t(mesh->points[size_t(cluster.indices[i]) * 3] != 0.0f) + size_t(cluster.weights[i] > 0.0f);
        }
        for (const FBX::MaterialRecord* material : mesh->polygonMaterials) sum += material ? material->name.size() : 0;
    }
    for (const auto& material : file.GetMaterials())
        for (const FBX::ChannelRecord& channel : material->channels) sum += channel.texture.size();
    return sum;
}

// Makes the scene-graph kinds the bridge asks for, so that every node kind
// is built.
class BridgeFuzzHandler : public TessTest::RecordingHandler
{
public:
    Tessarine::Scenegraph::Node* CreateSceneNode(uint32_t typeId) override
    {
        namespace SG = Tessarine::Scenegraph;
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        if (typeId == SG::LightNode::kTypeId) return new SG::LightNode();
        if (typeId == SG::Bone::kTypeId) return new SG::Bone();
        return RecordingHandler::CreateSceneNode(typeId);
    }
};

// One road over the input: the scene road (ImportScene) or the object road
// alone (Object::BuildFromFBX with "Flip Z Axis").
void BuildThroughRoad(const uint8_t* data, size_t size, bool sceneRoad)
{
    Tessarine::Core::MemStream stream;
    OpenCopy(stream, data, size);
    auto* handler = new BridgeFuzzHandler();
    handler->m_properties.m_sceneScale = (size / 8) % 2 ? 0.01f : 2.0f;
    handler->m_properties.m_flipUVs = (size / 2) % 2;
    handler->m_properties.m_unweldVertices = (size / 4) % 2;
    handler->m_properties.m_retainVertexData = 1;
    handler->m_properties.m_flipZAxis = sceneRoad ? 0 : 1;
    const bool triangulate = (size % 2 == 1) == sceneRoad;
    {
        Resource::FBXFile file;
        if (file.Open("fuzz.fbx", stream, triangulate)) {
            if (const FBX::FBXFile* reader = file.GetReader()) {
                volatile size_t sink = WalkRecords(*reader);
                (void)sink;
            }
            if (sceneRoad) {
                file.ImportScene(handler);
            } else {
                Resource::Object* object = handler->CreateObject();
                object->BuildFromFBX(file, handler);
                object->Release();
            }
        }
    }
    handler->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    BuildThroughRoad(data, size, true);
    BuildThroughRoad(data, size, false);
    return 0;
}
