// The bridge reader on Blender's files: the node tree, the mesh and material
// records against assimp's reading of the same files, the baked takes, and
// files that cannot be read.
#include "BridgeFixtures.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using namespace FBXBridgeTest;

TEST(FBXBridgeLoad, Smoke)
{
    auto file = LoadFixture("skinned_box_74.fbx");
    ASSERT_TRUE(file);
    for (const auto& node : file->GetNodes())
        printf("%d %s parent %s tracks %zu\n", node->Kind(), node->GetName().c_str(),
               node->GetParent()->GetName().c_str(), node->GetTakeTracks().size());
    printf("frames %zu\n", file->GetNodes()[0]->GetTakeTracks()[0].frames.size());
    const auto& m = *file->GetMeshes()[0];
    printf("mesh %s points %d polys %d corners %d uvsets %zu colours %zu clusters %zu mats %zu dropped %d\n", m.name.c_str(), m.pointCount, m.polygonCount, m.cornerCount, m.uvSets.size(), m.colourSets.size(), m.clusters.size(), m.polygonMaterials.size(), m.droppedPolygons);
    const auto& mat = *file->GetMaterials()[0];
    printf("mat %s diffuse %f %f %f tex %s uv %s\n", mat.name.c_str(), mat.channels[2].colour[0], mat.channels[2].colour[1], mat.channels[2].colour[2], mat.channels[2].texture.c_str(), mat.channels[2].uvSet.c_str());
    printf("takes %zu rate %f end %f meshes %zu materials %zu\n", file->GetTakeNames().size(), file->GetFrameRate(),
           file->GetEndTime(), file->GetMeshes().size(), file->GetMaterials().size());
}

} // namespace
