// The marching-cubes root without a device: its identity, inputs and
// envelopes, the octree's levels and capacity for a grid, the band the
// full-resolution field pass evaluates exactly, the clamp of grid sizes and
// the grid-to-world transform.
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "scenegraph/BaseNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using Fwd::MarchingCubesMeshingNode;

namespace {

// Compares a freshly built node and the class's static sizing helpers with figures worked out by
// hand. The helpers take plain numbers, so the level, capacity, clamp and threshold checks need no
// node, while the identity and transform checks build their own on the stack. The tests share no
// state and can run in any order.
TEST(MarchingCubesRoot, IdentityInputsAndEnvelopesWithTheirDefaults)
{
    MarchingCubesMeshingNode node;
    EXPECT_EQ(node.GetTypeId(), 3u * 601u * 557u);
    EXPECT_TRUE(node.IsKindOf(Fwd::MeshingBaseRootNode::kTypeId));
    EXPECT_EQ(node.m_gridWidth, 256u);
    EXPECT_EQ(node.m_optimiseFieldGeneration, 1);

    Scenegraph::NodeInputList inputs;
    const int32_t inputCount = node.GetNodeInputs(inputs);
    ASSERT_GE(inputCount, 4);
    std::string names;
    // The four names are joined so that one comparison checks both their text and their order.
    // Inputs after the fourth are left open, and the assertion above keeps the indexing in range.
    for (int32_t i = 0; i < 4; ++i) names += std::string(inputs[uint32_t(i)]->GetName()) + "|";
    EXPECT_EQ(names, "Bounding Box|Morph Target Object|Render Transform|Material|");

    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    const struct {
        const char* name;
        float value;
    } expected[] = {
            {"Smoothing Iterations", 0.0f},
            {"Normal Smoothing", 1.0f},
            {"Relax Iterations", 0.0f},
            {"Previous Frame Feedback", 0.0f},
            {"Visible", 1.0f},
            {"Max Tessellation Factor", 1.0f},
            {"Max Collapse Edge Length", 1000.0f},
            {"Collapse Weighting Noise Scale", 30.0f},
            {"Collapse Edge Iterations", 0.0f},
    };
    // Envelopes may come before the root's own, so the start is found by name. If the name is
    // missing, first ends at the count and the assertion below stops the test before anything is
    // indexed past the end.
    uint32_t first = 0;
    while (first < envelopes.GetCount() && std::string(envelopes[first]->GetName()) != "Smoothing Iterations") ++first;
    ASSERT_LE(first + std::size(expected), envelopes.GetCount());
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(envelopes[first + uint32_t(i)]->GetName(), expected[i].name);
        EXPECT_FLOAT_EQ(envelopes[first + uint32_t(i)]->GetDefaultValue(), expected[i].value) << expected[i].name;
    }
    // The material's envelopes follow the root's own.
    EXPECT_GT(envelopes.GetCount(), first + std::size(expected));
}

TEST(MarchingCubesRoot, OctreeLevelsAndCapacityForAGrid)
{
    // The levels double from 16: 17 needs one level (32), 64 needs two, 100 needs three (128) and
    // 256 needs four. Each level adds its own term to the capacity, so 17 gives 4096 + 32768 =
    // 36864.
    const struct {
        uint32_t width;
        int32_t levels;
        uint64_t capacity;
    } cases[] = {
            {8, 0, 4096},
            {16, 0, 4096},
            {17, 1, 4096 + 32768},
            {64, 2, 4096 + 32768 + 262144},
            {100, 3, 4096 + 32768 + 262144 + 524288},
            {256, 4, 4096 + 32768 + 262144 + 524288 + 2097152},
            // Beyond 256 the octree stays at four levels.
            {100000, 4, 4096 + 32768 + 262144 + 524288 + 2097152},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarchingCubesMeshingNode::OctreeLevels(c.width), c.levels) << c.width;
        EXPECT_EQ(MarchingCubesMeshingNode::OctreeCapacity(c.levels), c.capacity) << c.width;
    }
}

TEST(MarchingCubesRoot, GridSizesBandAndGridToWorld)
{
    for (const auto& [given, used] : {std::pair{0u, 16u}, {16u, 16u}, {100u, 100u}, {256u, 256u}, {100000u, 256u}})
        EXPECT_EQ(MarchingCubesMeshingNode::ClampGridSize(given), used) << given;

    // Both results equal 8 divided by the smallest side: 8/64 = 0.125 here, and 8/32 = 0.25 for
    // the uneven grid below.
    EXPECT_FLOAT_EQ(MarchingCubesMeshingNode::DownsampleThreshold(64, 64, 64, false), 0.125f);
    EXPECT_FLOAT_EQ(MarchingCubesMeshingNode::DownsampleThreshold(128, 32, 256, false), 0.25f);
    // Sub-frames evaluate the whole grid exactly.
    EXPECT_FLOAT_EQ(MarchingCubesMeshingNode::DownsampleThreshold(64, 64, 64, true), 100000.0f);

    // Grid units 0 and 1 land one cell outside the root's unit box.
    MarchingCubesMeshingNode node;
    node.m_gridWidth = 64;
    node.m_gridHeight = 32;
    node.m_gridDepth = 16;
    node.m_worldMatrix.m[3][0] = 5.0f; // the root moved along x
    const Core::Matrix44 g = node.GetGridToWorldTransform();
    // Places a coordinate by the diagonal scale and the translation in row 3. For x, u = 0 gives 5
    // - 1 - 2/64 = 3.96875, where 2/64 is one cell of a box running from -1 to 1.
    auto place = [&](float u, int axis) { return u * g.m[axis][axis] + g.m[3][axis]; };
    EXPECT_NEAR(place(0.0f, 0), 5.0f - 1.0f - 2.0f / 64.0f, 1e-6f);
    EXPECT_NEAR(place(1.0f, 0), 5.0f + 1.0f + 2.0f / 64.0f, 1e-6f);
    EXPECT_NEAR(place(0.0f, 1), -1.0f - 2.0f / 32.0f, 1e-6f);
    EXPECT_NEAR(place(1.0f, 2), 1.0f + 2.0f / 16.0f, 1e-6f);
}

} // namespace
