// A "Cloth Affector" reached from a document: a loaded object (the unit
// box of Debian's assimp test models, eight points) with a "Particle Mesh
// Deformer" below it, whose embedded emitter gives one particle per point
// and hands the mesh's connections (with their rest lengths) to the system
// as cloth constraints. Below the deformer, a "Velocity Affector" 1.5
// units left of the box's centre attracts only the points of its left side
// (inner radius 1.3, radius 1.6), and the cloth affector holds every
// connection to its rest length. Without the cloth
// the pulled side leaves the rest behind and the box stretches; with it
// the box keeps its width while the pull drags it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace TessTest;

namespace {

// The columns the box covers (the background is (51, 102, 204)).
struct ClothBoxSpan {
    int count = 0, left = 1 << 20, right = -1;
    int Width() const { return right - left + 1; }
};

ClothBoxSpan ClothBoxColumns(const std::string& png)
{
    ClothBoxSpan span;
    for (const auto& [x, y] : CoveredPixels(png, Rgb{51, 102, 204}, 2)) {
        ++span.count;
        span.left = std::min(span.left, x);
        span.right = std::max(span.right, x);
    }
    return span;
}

TEST(PlayerParticleClothPeerGpuTest, ClothConstraintsHoldThePulledBoxTogether)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string document = ReadPlayerData("particle-cloth-deformer.script");
    const std::string clothLink = "<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607295\"/>";
    ASSERT_NE(document.find(clothLink), std::string::npos);
    struct Case {
        const char* name;
        const char* pull;
        bool cloth;
    };
    const Case cases[] = {{"standing", "0", true}, {"pulled", "3", false}, {"pulled-cloth", "3", true}};
    ClothBoxSpan spans[3];
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        std::string played = ReplaceAll(document, "@PULL@", c.pull);
        if (!c.cloth) played = Replace(played, clothLink, "");
        std::string output;
        // A third of a second in.
        const std::string png = PlayFilesToFrame(
            folder, c.name,
            {{"Tessarine.script", played}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}}, 20, output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        spans[i] = ClothBoxColumns(png);
        ASSERT_GT(spans[i].count, 30) << c.name;
    }
    const int standing = spans[0].Width(), loose = spans[1].Width(), held = spans[2].Width();
    EXPECT_GT(loose, standing + 6) << "without the cloth the pulled side stretches the box";
    EXPECT_LT(held, loose - 4) << "the cloth holds the box together";
    EXPECT_NEAR(held, standing, 3) << "at about its own width";
    EXPECT_LT(spans[2].left, spans[0].left) << "while the pull drags it left";
}

} // namespace
