// Tessellated drawing through the uber shader on a device: a sphere whose
// geometry state asks for tessellation is drawn as patches through the hull
// and domain stages, where the tessellation stage of its material's shading
// nodes moves the surface along its normals; without tessellation that
// stage never runs. The voxel passes and geometry other than triangle
// lists never tessellate.
#include "PrimitiveFrameSupport.h"
#include "ShadingTestNode.h"

#include "fwd/render/RenderElement.h"

using namespace TessTest;
using Tessarine::Fwd::MaterialNode;
using Tessarine::Fwd::Primitive3DNode;
using Tessarine::Fwd::ShadingBaseNode;

namespace {

// Adds its level along the normal (the "Position" channel reads a height).
class HeightTestNode : public ShadingTestNode {
public:
    void EmitNodeCode(std::string& text, int32_t) override { text += ComposeStatement(m_levelName, m_amountName); }
};

class UberShaderTessellationGpuTest : public PrimitiveFrameGpuFixture {
protected:
    // How many pixels of the middle row the sphere covers, with the
    // background blue.
    int CoveredWidth(Primitive3DNode& sphere, MaterialNode& material)
    {
        const float background[4] = {0, 0, 1, 1};
        const std::vector<Rgba> pixels = PrimitiveFrame(sphere, material, background);
        int covered = 0;
        for (uint32_t x = 0; x < kSize; ++x) covered += !Near(Pixel(pixels, x, kSize / 2), Rgba{0, 0, 255, 255});
        return covered;
    }
};

TEST_F(UberShaderTessellationGpuTest, TheTessellationStageOfTheShadingNodesMovesTheSurfaceOnlyWhenTessellated)
{
    Primitive3DNode sphere;
    sphere.m_primitiveType = Primitive3DNode::kSphere;
    sphere.m_radius = 0.5f;
    sphere.m_maxTessellationFactor.SetDefault(4.0f);
    MaterialNode material;
    material.SetEndTime(100000);
    sphere.m_materialInput.AddLink(&material);
    const int plain = CoveredWidth(sphere, material);
    // Radius 0.5 of the orthographic square -1..1: half the row.
    EXPECT_NEAR(plain, int(kSize) / 2, 2);

    HeightTestNode height;
    height.m_shaderStage = ShadingBaseNode::kTessellationStage;
    height.m_outputChannel = ShadingBaseNode::kPosition;
    height.m_blendMode = ShadingBaseNode::kAdd;
    height.m_level = 0.25f;
    height.m_blendAmount.SetValue(1.0f);
    material.AddChild(&height);
    material.Initialise(nullptr);
    ASSERT_NE(material.m_parameters.m_shadingCode, nullptr);

    struct Case {
        int tessellation;
        float level, amount;
        int width; // pixels of the middle row
    } cases[] = {
        {0, 0.25f, 1.0f, plain},                      // the tessellation stage does not run
        {1, 0.0f, 1.0f, plain},                       // patches alone keep the surface
        {1, 0.25f, 1.0f, int(kSize) * 3 / 4},         // radius 0.75
        {1, 0.25f, 0.0f, plain},                      // "Add" with no amount
        {1, -0.25f, 1.0f, int(kSize) / 4},            // radius 0.25
    };
    for (const Case& c : cases) {
        sphere.m_tessellationEnabled = c.tessellation;
        height.m_level = c.level;
        height.m_blendAmount.SetValue(c.amount);
        const int width = CoveredWidth(sphere, material);
        EXPECT_NEAR(width, c.width, 2) << "tessellation " << c.tessellation << ", level " << c.level << ", amount "
                                       << c.amount;
    }
    EXPECT_GT(height.m_parameterWrites, 0);
    material.RemoveChild(&height);
}

TEST(UberShaderTessellationTest, OnlyTriangleListsOutsideTheVoxelPassesTessellate)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseGeometry> triangles(new Tessarine::Fwd::BaseGeometry());
    Tessarine::Core::Ref<Tessarine::Fwd::BaseGeometry> lines(new Tessarine::Fwd::BaseGeometry());
    lines->m_topology = Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    struct Probe : Tessarine::Fwd::RenderElement {
        using RenderElement::TessellatesInPass;
    };
    struct Case {
        int32_t flag, pass;
        Tessarine::Fwd::BaseGeometry* geometry;
        bool tessellates;
    } cases[] = {
        {1, 0, triangles, true},   {1, 3, triangles, true},   {1, -5, triangles, true}, {0, 0, triangles, false},
        {1, -26, triangles, false}, {1, -21, triangles, false}, {1, -20, triangles, false},
        {1, 0, lines, false},      {1, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        Tessarine::Fwd::RenderContext context;
        context.m_objectDeformContext.m_tessellation = c.flag;
        EXPECT_EQ(Probe::TessellatesInPass(context, c.geometry, c.pass), c.tessellates) << c.pass;
        // The flag the draw reads says the same.
        EXPECT_EQ(context.m_objectDeformContext.m_tessellation != 0, c.tessellates) << c.pass;
        EXPECT_EQ(triangles->DrawTopology(c.tessellates),
                  c.tessellates ? Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST
                                : Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    EXPECT_EQ(lines->DrawTopology(true), Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
}

} // namespace
