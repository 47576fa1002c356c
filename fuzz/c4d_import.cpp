// Fuzz target: whole Cinema 4D scenes through the engine's import: the
// bridge's read, then the object build (materials, layers, polygons,
// point-level animation) and the run-time node tree (kinds, tracks,
// splines, symmetry halves, effectors), with Flip UVs and Unweld Vertices
// on alternate inputs.

#include "../tests/resource/RecordingHandler.h"
#include "core/system/LogMessage.h"
#include "resource/C4DFile.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/SplineNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

bool ImportFuzzQuiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }

// Makes the scene-graph kinds the import asks for, so that every node kind
// is built.
class ImportFuzzHandler : public TessTest::RecordingHandler
{
public:
    Tessarine::Scenegraph::Node* CreateSceneNode(uint32_t typeId) override
    {
        namespace SG = Tessarine::Scenegraph;
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        if (typeId == SG::LightNode::kTypeId) return new SG::LightNode();
        if (typeId == SG::SplineNode::kTypeId) return new SG::SplineNode();
        if (typeId == Tessarine::TessarineResource::kLwsObjectNodeTypeId) return new SG::Node();
        return RecordingHandler::CreateSceneNode(typeId);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (Tessarine::Core::SetLogCallback(&ImportFuzzQuiet), true);
    (void)quiet;
    auto* handler = new ImportFuzzHandler();
    handler->m_properties.m_sceneScale = 0.01f;
    handler->m_properties.m_flipUVs = size % 2;
    handler->m_properties.m_unweldVertices = (size / 2) % 2;
    handler->m_properties.m_retainVertexData = 1;
    {
        Tessarine::TessarineResource::C4DFile file;
        if (file.OpenFromMemory("fuzz.c4d", data, int64_t(size))) file.ImportScene(handler);
    }
    handler->Release();
    return 0;
}
