// A material node linked to a primitive on a device: its colour reaches the
// frame, and a shading-node tree below it compiles into the uber shader as
// its own permutation and receives its variables by name when drawn.
#include "PrimitiveFrameSupport.h"
#include "ShadingTestNode.h"

using namespace TessTest;
using Tessarine::Fwd::MaterialNode;
using Tessarine::Fwd::Primitive3DNode;
using Tessarine::Fwd::ShadingBaseNode;
using Tessarine::TessarineResource::MaterialParameters;

namespace {

class MaterialShadingGpuTest : public PrimitiveFrameGpuFixture {
protected:
    // One frame of the plane at depth 5 with the material; the centre pixel.
    Rgba Centre(Primitive3DNode& plane, MaterialNode& material)
    {
        const float background[4] = {0, 0, 1, 1};
        return Pixel(PrimitiveFrame(plane, material, background), kSize / 2, kSize / 2);
    }
};

TEST_F(MaterialShadingGpuTest, TheLinkedMaterialColoursThePlaneAndItsShadingNodesRewriteIt)
{
    Primitive3DNode plane;
    plane.m_primitiveType = Primitive3DNode::kPlane;
    plane.m_axis = 2;
    plane.m_sizeX = plane.m_sizeY = 0.5f;
    MaterialNode material;
    material.SetEndTime(100000); // a linked material counts within its time range
    const float colour[3] = {0.25f, 0.5f, 0.75f};
    for (int c = 0; c < 3; ++c)
        material.m_parameters.GetEnvelope(MaterialParameters::EnvelopeIndex(MaterialParameters::kColourR + c))
            .SetDefault(colour[c]);
    plane.m_materialInput.AddLink(&material);
    EXPECT_TRUE(Near(Centre(plane, material), Rgba{64, 128, 191, 255})) << Centre(plane, material);

    // A shading node replaces the colour with (level, x of the coordinate in
    // its own space, 0, 1); its "Position X" moves its space by 0.5.
    ShadingTestNode shade;
    shade.m_level = 1.0f;
    shade.GetTransformEnvelope(Tessarine::Scenegraph::Node::kPositionX)->SetDefault(0.5f);
    material.AddChild(&shade);
    material.Initialise(nullptr);
    ASSERT_NE(material.m_parameters.m_shadingCode, nullptr);
    EXPECT_TRUE(NearBy(Centre(plane, material), Rgba{255, 128, 0, 255}, 6)) << Centre(plane, material);
    EXPECT_GT(shade.m_parameterWrites, 0);

    // Values change without a new permutation; an unlinked material leaves
    // the plane its own colour (white).
    shade.m_level = 0.5f;
    EXPECT_TRUE(NearBy(Centre(plane, material), Rgba{128, 128, 0, 255}, 6)) << Centre(plane, material);
    plane.m_materialInput.ClearLinks();
    EXPECT_TRUE(Near(Centre(plane, material), Rgba{255, 255, 255, 255})) << Centre(plane, material);
}

} // namespace
