// Loads whole Cinema 4D scene files through the bridge (the library with
// the bridge's host classes, the node tree, meshes and material records)
// and reads every node, mesh and record the importer would read.
#include "c4d/C4DFile.h"

#include "core/system/LogMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

bool SceneFuzzQuiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }

// Sums what an importer reads, so that nothing is left unread.
double SceneFuzzTouch(const Tessarine::TessarineC4D::BaseNode& node, int depth)
{
    using namespace Tessarine::TessarineC4D;
    double sum = node.m_worldMatrix[15] + double(node.GetLinkName().size());
    for (int i = 0; i < kTransformTrackCount; ++i)
        for (const AnimKey& key : node.GetTrack(i).keys) sum += key.value + key.time;
    if (const TextureRecord* record = FindTextureRecord(&node))
        sum += record->material != nullptr ? record->material->channels[0].colour.x : 0.0;
    const Mesh* mesh = nullptr;
    if (node.Kind() == kNodePolygonObject) mesh = static_cast<const PolygonObjectNode&>(node).m_mesh;
    if (node.Kind() == kNodePrimitiveObject) mesh = static_cast<const PrimitiveObjectNode&>(node).m_mesh;
    if (node.Kind() == kNodeFracture) mesh = static_cast<const FractureNode&>(node).m_mergedMesh;
    if (mesh != nullptr) {
        for (int32_t index : mesh->m_cornerIndices) sum += mesh->m_points.at(size_t(index)).x;
        for (const PlaFrame& frame : mesh->m_plaFrames) sum += frame.points.empty() ? 0.0 : frame.points[0].y;
        for (const PointMap& map : mesh->m_pointMaps) sum += map.values.empty() ? 0.0 : map.values.back();
        for (const TextureRecord* record : mesh->m_polygonTextureRecords) sum += record != nullptr ? record->value1002 : 0.0;
    }
    if (depth < 4096)
        for (const BaseNode* child : node.GetChildren()) sum += SceneFuzzTouch(*child, depth + 1);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (Tessarine::Core::SetLogCallback(&SceneFuzzQuiet), true);
    (void)quiet;
    Tessarine::TessarineC4D::C4DFile scene;
    if (!scene.LoadFromMemory(data, int64_t(size))) return 0;
    volatile double sum = SceneFuzzTouch(scene.GetRoot(), 0);
    (void)sum;
    return 0;
}
