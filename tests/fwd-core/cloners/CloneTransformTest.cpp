// The clone transform's inverse transpose follows every world-matrix update
// of the render context.
#include "fwd/render/RenderContext.h"

#include <gtest/gtest.h>

namespace {

TEST(CloneTransformTest, TheInverseTransposeIsMadeWithTheWorldMatrices)
{
    Tessarine::Fwd::RenderContext context;
    Tessarine::Core::Matrix44 scale, move;
    scale.SetScale(2, 2, 2);
    move.SetTranslation(7, 0, 9);
    context.m_cloneInstances.m_transform = scale * move;
    context.m_world.SetTranslation(1, 2, 3);
    context.UpdateWorldMatrices();
    const Tessarine::Core::Matrix44& m = context.m_cloneInstances.m_inverseTranspose;
    // The inverse undoes the move, then the scale: its translation row
    // (-3.5, 0, -4.5) becomes the last column.
    EXPECT_FLOAT_EQ(m.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[0][3], -3.5f);
    EXPECT_FLOAT_EQ(m.m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], -4.5f);
    EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(context.m_worldInverse.m[3][1], -2.0f) << "the world's own inverses as before";

    // A later transform is taken up by the next update.
    context.m_cloneInstances.m_transform.SetIdentity();
    context.UpdateWorldMatrices();
    EXPECT_FLOAT_EQ(context.m_cloneInstances.m_inverseTranspose.m[0][3], 0.0f);
}

} // namespace
