/*
 * Draws a wire sphere and a bone for each joint, building the bone's shape once and placing it
 * with each joint's matrix.
 */
#include "fwd/input/KinectSkeletonDrawing.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "fwd/render/BoundingBoxDrawer.h"

namespace Tessarine::Fwd {

void DrawKinectSkeleton(BoundingBoxDrawer& drawer, RenderContext* context, int32_t jointCount,
                        const float (*positions)[3], const Core::Matrix44* jointMatrices)
{
    const Core::Colour jointColour(0.7f, 0.7f, 1.0f, 1.0f);
    const Core::Colour boneColour(0.2f, 0.7f, 0.2f, 1.0f);
    // The bone shape spans y -1..1: moved to 0..1, then made thin and 0.3 long.
    Core::Matrix44 unitBone, boneSize;
    // Halving and then raising by 0.5 puts the bone's lower end at the origin: y -1 goes to 0, and
    // y 1 goes to 1, then 0.3. The bone therefore starts at its joint instead of being centred on
    // it.
    unitBone.SetScale(1.0f, 0.5f, 1.0f);
    unitBone.m[3][1] = 0.5f;
    boneSize.SetScale(0.02f, 0.3f, 0.02f);
    const Core::Matrix44 bone = unitBone * boneSize;
    for (int32_t j = 0; j < jointCount; ++j) {
        Core::Matrix44 sphere;
        sphere.SetScale(0.02f, 0.02f, 0.02f);
        // Only the position is used here, so the joint matrix's rotation does not affect the
        // sphere.
        sphere.m[3][0] = positions[j][0];
        sphere.m[3][1] = positions[j][1];
        sphere.m[3][2] = positions[j][2];
        drawer.Draw(context, drawer.m_sphereLines, sphere, jointColour);
        drawer.Draw(context, drawer.m_bone, bone * jointMatrices[j], boneColour);
    }
}

} // namespace Tessarine::Fwd
