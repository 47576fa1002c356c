/*
 * Checks a stereo camera rig that converts between scene distances and screen parallax, given as a
 * percentage of the screen width. The public fields are both input and output: a test sets some of
 * them and calls the Update method that derives the others. Calls therefore build on what earlier
 * ones left in the rig. Results are checked by going back the other way or against the relation
 * between convergence, viewing distance, interaxial and infinity parallax.
 */
#include "core/math/StereoRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine::Core;

namespace {

TEST(StereoRigTest, Defaults)
{
    const StereoRig rig;
    // A 24 inch diagonal at 45 degrees, in metres: 0.6096 * 0.7071 = 0.431. The screen is square,
    // so height and width agree.
    const float width = float(24 * 0.0254 * std::cos(3.14159265358979 / 4));
    EXPECT_FLOAT_EQ(rig.m_screenWidth, width);
    EXPECT_FLOAT_EQ(rig.m_screenHeight, width);
    EXPECT_NEAR(rig.m_viewingDistance, 0.52f, 0.005f);
    // The distance from which the screen width fills 45 degrees: 0.2155 / tan(22.5 degrees) =
    // 0.520.
    EXPECT_FLOAT_EQ(rig.m_viewingDistance, float(width * 0.5 / std::tan(3.14159265358979 / 8)));
    EXPECT_FLOAT_EQ(rig.m_convergence, rig.m_viewingDistance); // A = P
    EXPECT_EQ(rig.m_eyeSeparation, 0.064f);
    EXPECT_EQ(rig.m_nearParallax, -0.2f);
    EXPECT_EQ(rig.m_farParallax, 2.0f);
    EXPECT_EQ(rig.m_nearDistance, 0.1f);
    EXPECT_EQ(rig.m_farDistance, 10.0f);

    // The same screen set up from its angle and diagonal.
    StereoRig screen;
    screen.SetScreen(0, 0.78539816f, 0, 0, 24.0f);
    EXPECT_NEAR(screen.m_screenWidth, width, 1e-6f);
    EXPECT_NEAR(screen.m_viewingDistance, rig.m_viewingDistance, 1e-5f);
    screen.SetScreen(5, 0.5f, 5, 5, 50.0f);
    // The angle is that of the diagonal above the horizontal, so its tangent is height over width.
    EXPECT_NEAR(screen.m_screenHeight / screen.m_screenWidth, std::tan(0.5f), 1e-5f);
    EXPECT_EQ(screen.m_screenDiagonalInches, 50.0f);
}

TEST(StereoRigTest, ParallaxAndDistanceAreInverse)
{
    const StereoRig rig;
    // A point at the convergence distance lies in the screen plane and has no parallax.
    EXPECT_NEAR(rig.ParallaxForDistance(rig.m_convergence), 0.0f, 1e-6f);
    EXPECT_NEAR(rig.ParallaxForDistance(1e9f), rig.m_infinityParallax / rig.m_screenWidth * 100.0f,
                1e-6f);
    EXPECT_EQ(rig.ParallaxForDistance(0.0f), StereoRig::Infinity);
    EXPECT_EQ(rig.ParallaxForDistance(-2.0f), StereoRig::Infinity);
    // Far distances have a parallax within 1e-5 m of infinity's: they read back as infinite.
    EXPECT_EQ(rig.DistanceForParallax(rig.ParallaxForDistance(10.0f)), StereoRig::Infinity);
    for (float z : {0.1f, 0.3f, 0.52f, 2.0f}) {
        const float percent = rig.ParallaxForDistance(z);
        // Compares the ratio, so the near and far distances are held to the same relative error.
        EXPECT_NEAR(rig.DistanceForParallax(percent) / z, 1.0f, 1e-3f) << z;
    }
    const float atInfinity = rig.m_infinityParallax / rig.m_screenWidth * 100.0f;
    EXPECT_EQ(rig.DistanceForParallax(atInfinity), StereoRig::Infinity);
    // Parallax beyond that of infinity matches no real distance and is treated as infinite too.
    EXPECT_EQ(rig.DistanceForParallax(atInfinity * 5.0f), StereoRig::Infinity);
}

TEST(StereoRigTest, RigFromTheDepthBudgetAndBack)
{
    StereoRig rig;
    rig.m_nearDistance = 0.3f;
    rig.m_farDistance = 6.0f;
    rig.m_nearParallax = -1.0f;
    rig.m_farParallax = 1.5f;
    rig.UpdateRigFromParallax();
    EXPECT_GT(rig.m_interaxial, 0.0f);
    EXPECT_NEAR(rig.m_convergence, rig.m_viewingDistance * rig.m_interaxial / rig.m_infinityParallax,
                1e-6f);
    // Goes back from the derived rig to the percentages that it was built from.
    rig.UpdateParallaxFromDistances();
    EXPECT_NEAR(rig.m_nearParallax, -1.0f, 1e-4f);
    EXPECT_NEAR(rig.m_farParallax, 1.5f, 1e-4f);

    // From the interaxial and the budget the distances come back, keeping F - N.
    rig.m_nearDistance = 1.0f;
    // Both distances are wrong on purpose, but their difference is still 6.7 - 1.0 = 5.7, the same
    // as 6.0 - 0.3. That difference is all that the update needs from them.
    rig.m_farDistance = 6.7f;
    rig.UpdateDistancesFromRig();
    EXPECT_NEAR(rig.m_nearDistance, 0.3f, 1e-4f);
    EXPECT_NEAR(rig.m_farDistance, 6.0f, 1e-4f);

    rig.UpdateDistancesFromParallax();
    EXPECT_NEAR(rig.m_nearDistance, 0.3f, 1e-3f);
    // Parallax flattens with distance, so the same small error moves the far distance much more
    // than the near one.
    EXPECT_NEAR(rig.m_farDistance, 6.0f, 1e-2f);

    rig.m_infinityParallax = 0.0f;
    rig.UpdateConvergence();
    // Zero infinity parallax means parallel views, which meet only at infinity.
    EXPECT_EQ(rig.m_convergence, StereoRig::Infinity);
    rig.m_convergence = 2.0f;
    rig.UpdateInfinityParallax();
    // The convergence relation solved for the other unknown.
    EXPECT_FLOAT_EQ(rig.m_infinityParallax, rig.m_viewingDistance / 2.0f * rig.m_interaxial);
}

TEST(StereoRigTest, FitParallaxRange)
{
    StereoRig rig;
    rig.m_nearDistance = 0.3f;
    rig.m_farDistance = 6.0f;
    rig.m_nearParallax = -1.0f;
    rig.m_farParallax = 1.5f;
    rig.UpdateRigFromParallax();

    // Too narrow: false, only the parallax recomputed from the distances.
    StereoRig narrow = rig;
    // Stale values, to show that they are overwritten even though the fit fails.
    narrow.m_nearParallax = 7.0f;
    narrow.m_farParallax = 9.0f;
    // The scene needs 1.5 - (-1.0) = 2.5 percent, and the range offers only 1.
    EXPECT_FALSE(narrow.FitParallaxRange(0.0f, 1.0f, 0, 0.0f));
    EXPECT_NEAR(narrow.m_nearParallax, -1.0f, 1e-4f);
    EXPECT_NEAR(narrow.m_farParallax, 1.5f, 1e-4f);
    EXPECT_EQ(narrow.m_interaxial, rig.m_interaxial);
    EXPECT_EQ(narrow.m_convergence, rig.m_convergence);

    for (int mode : {0, 1, 2}) {
        // A new copy for each mode, so that one fit does not start from the result of another.
        StereoRig fitted = rig;
        EXPECT_TRUE(fitted.FitParallaxRange(-2.0f, 3.0f, mode, 1.5f)) << mode;
        EXPECT_EQ(fitted.m_nearDistance, 0.3f);
        EXPECT_EQ(fitted.m_farDistance, 6.0f);
        if (mode == 0) {
            EXPECT_EQ(fitted.m_farParallax, 3.0f);
            // Mode 0 pins the far end and keeps the span: 3.0 - 2.5 = 0.5.
            EXPECT_NEAR(fitted.m_nearParallax, 0.5f, 1e-4f);
        } else if (mode == 1) {
            EXPECT_EQ(fitted.m_nearParallax, -2.0f);
            // Mode 1 pins the near end instead: -2.0 + 2.5 = 0.5.
            EXPECT_NEAR(fitted.m_farParallax, 0.5f, 1e-4f);
        } else {
            EXPECT_NE(fitted.m_convergence, rig.m_convergence);
        }
    }
}

} // namespace
