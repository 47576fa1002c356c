// Ray-traced shadows through a "Triangle Octree" with "Render Shadows": an
// omni light whose shadow map type is ray-traced takes its shadow from the
// octree rather than from a shadow map. A square blocker between the light
// and a wall casts a shadow on the wall; the frame's dark pixels are
// compared with a mask traced on the CPU, outside a one-pixel band along the
// mask's edges (the deferred lighting blurs shadow edges). With the blocker
// left out of the octree's "Object Nodes" the wall is lit everywhere, which
// a shadow map would not do: the shadow really comes from the octree. The
// node also bakes its light cache each frame, which must leave the frame as
// it is. A directional light (which has no shadow map at all) takes its
// shadow from the octree the same way.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/RaytraceShadowReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

TEST(PlayerTriangleOctreeGpuTest, RayTracedShadowsMatchACpuTracedMask)
{
    NoDisplay noDisplay;
    const std::string omniDocument = ReadPlayerData("raytrace/triangle-octree-shadows.script");
    const std::string sunDocument = ReadPlayerData("raytrace/triangle-octree-sun-shadows.script");
    ASSERT_FALSE(omniDocument.empty());
    ASSERT_FALSE(sunDocument.empty());
    const std::string blockerLink =
            "<InputLink guid=\"5b2d7e90-1c3a-4f6b-9d8e-0a1b2c3d4e05\" inputName=\"Object Nodes\"/>";
    ASSERT_NE(omniDocument.find(blockerLink), std::string::npos);

    // The documents' scene: camera at z = -6 with a vertical field of view
    // of 90 degrees, a wall of half-size 6 at z = 3. The omni document has a
    // blocker of half-size 1 at the origin and the light at (3, 0, -3); the
    // sun document a blocker of half-size 2 at x = -3 and a directional
    // light turned by a quarter of pi about y (its heading, in radians),
    // travelling along (1, 0, 1) / sqrt 2, which casts the blocker's shadow
    // 3 to the right on the wall.
    const float eye[3] = {0, 0, -6}, lamp[3] = {3, 0, -3};
    const float sun[3] = {0.70710678f, 0, 0.70710678f};
    std::vector<ShadowRefTriangle> wall, blocker, sunBlocker;
    ShadowRefQuadZ(wall, 0, 0, 3, 6, 6);
    ShadowRefQuadZ(blocker, 0, 0, 0, 1, 1);
    ShadowRefQuadZ(sunBlocker, -3, 0, 0, 2, 2);

    struct Case {
        const char* name;
        const std::string* document;
        const std::vector<ShadowRefTriangle>* blocker;
        const float* light;
        bool directional;
        bool blockerInOctree;
        int minimumShadowed; // shadowed pixels the mask must have inside the band
    };
    for (const Case& c : {Case{"blocker-traced", &omniDocument, &blocker, lamp, false, true, 20},
                          Case{"blocker-not-traced", &omniDocument, &blocker, lamp, false, false, 0},
                          Case{"sun-blocker-traced", &sunDocument, &sunBlocker, sun, true, true, 15}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string text = *c.document;
        if (!c.blockerInOctree) text.replace(text.find(blockerLink), blockerLink.size(), "");
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, text, 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        int width = 0, height = 0;
        const std::vector<int> greys = PngGreys(png, width, height);
        ASSERT_FALSE(greys.empty());
        std::vector<ShadowRefTriangle> scene = wall;
        scene.insert(scene.end(), c.blocker->begin(), c.blocker->end());
        const std::vector<int> mask =
                ShadowRefMask(width, height, eye, 1.0f, scene,
                              c.blockerInOctree ? *c.blocker : std::vector<ShadowRefTriangle>{}, c.light, c.directional);
        int compared = 0, shadowed = 0, wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int want = mask[size_t(y) * size_t(width) + size_t(x)];
                if (want < 0 || ShadowRefOnEdge(mask, width, height, x, y)) continue;
                const int grey = greys[size_t(y) * size_t(width) + size_t(x)];
                // Lit wall is at least a quarter bright here; a shadow keeps
                // no light at all (no ambient in the scene).
                const bool dark = grey < 24;
                ++compared;
                shadowed += want;
                if (dark != (want == 1)) {
                    ++wrong;
                    ADD_FAILURE() << "pixel " << x << "," << y << " grey " << grey << " expected "
                                  << (want ? "shadowed" : "lit");
                    if (wrong > 10) return;
                }
            }
        EXPECT_GT(compared, 200);
        EXPECT_GE(shadowed, c.minimumShadowed);
        if (!c.blockerInOctree) {
            EXPECT_EQ(shadowed, 0);
        }
    }
}

} // namespace
