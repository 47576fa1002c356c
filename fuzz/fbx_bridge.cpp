// Fuzz target: bytes as a whole .fbx file through the FBX bridge's reader
// (the library's import, the node tree, the mesh and material records and
// the take sampling), then every record the importer reads afterwards: node
// kinds, tracks, mesh arrays with their clusters, materials and textures.
// The sample limit is kept small so that a file claiming hours of takes
// costs little.

#include "MemoryInput.h"

#include "fbx/FBXFile.h"

#include <cstddef>
#include <cstdint>

namespace
{

namespace FBX = Tessarine::TessarineFBX;

// Touches every index the records promise to be in range, so that a broken
// promise shows as a sanitizer report instead of passing silently.
size_t WalkRecords(FBX::FBXFile& file)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    FBX::FBXFile file;
    file.SetSampleLimit(1 << 16);
    if (file.LoadFromMemory("fuzz.fbx", data, int64_t(size), size % 2 == 1)) {
        volatile size_t sink = WalkRecords(file);
        (void)sink;
    }
    return 0;
}
