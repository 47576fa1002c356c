// Field lighting, shadows and painting in played documents.
// field-lit-shadowed.script: a 3D blue field filled from a box (drawn by
// ray marching), with a lamp above the field; each run keeps one of the
// two post affectors under the field root.
// - "Field Lighting" linked to the lamp: the field shows the lamp's white
//   light instead of its blue, brightest on top where the light comes in.
// - "Field Shadows" along +X: the field's grey falls from left to right;
//   cast onto solid objects, it darkens the ball inside the field's box,
//   not the one outside it.
// field-painted-ball.script: a 2D field's orange circle painted by "Render
// To Object Surface" onto a green ball: orange in the middle, the ball's
// own colour beyond the circle, the background untouched.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

// A cube of side 2 about the origin.
const char* const kLitFieldBoxObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                                    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                                    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                                    "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";


class PlayerFieldLightingGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayFilesToFrame(m_folder, name,
                                                 {{"Tessarine.script", document}, {"box.obj", kLitFieldBoxObj}}, 3,
                                                 m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFieldLightingGpuTest, ALampLightsTheFieldAndAShadowFallsAcrossIt)
{
    const std::string document = ReadPlayerData("fields/field-lit-shadowed.script");
    const std::string lighting = "<ChildLink guid=\"f1e5d000-0000-4000-8000-000000000005\" subNodeId=\"\"/>";
    const std::string shadows = "<ChildLink guid=\"f1e5d000-0000-4000-8000-000000000006\" subNodeId=\"\"/>";
    ASSERT_NE(document.find(lighting), std::string::npos);
    ASSERT_NE(document.find(shadows), std::string::npos);
    const std::string plain = Play("field-plain", Replace(Replace(document, lighting, ""), shadows, ""));
    const std::string lit = Play("field-lit", Replace(document, shadows, ""));
    const std::string shadowed = Play("field-shadowed", Replace(document, lighting, ""));
    if (plain.empty() || lit.empty() || shadowed.empty()) return;
    // Without the post affectors: the emitter's blue.
    ExpectRgbNear(PixelRgb(plain, 30, 18), Rgb{63, 127, 253}, 8, "plain field");
    // Lit by the white lamp above (replace mode): grey, brighter on top.
    const Rgb top = PixelRgb(lit, 30, 13), bottom = PixelRgb(lit, 30, 23);
    EXPECT_EQ(top.r, top.b) << top;
    EXPECT_GT(top.r, bottom.r + 40) << top << " " << bottom;
    EXPECT_GT(bottom.r, 60) << bottom;
    // Shadowed along +X (replace mode): grey, falling from left to right.
    const Rgb left = PixelRgb(shadowed, 30, 18), right = PixelRgb(shadowed, 38, 18);
    EXPECT_EQ(left.r, left.b) << left;
    EXPECT_GT(left.r, 150) << left;
    EXPECT_LT(right.r, 60) << right;
    // "Apply To Solid Objects": the shadow falls on the white ball inside
    // the field's box (beyond the field along the light), but not on the
    // one outside the box further along (the box's last cells, stretched
    // past its side, darkened it alike).
    for (const int x : {40, 41}) {
        const Rgb open = PixelRgb(plain, x, 17), dark = PixelRgb(shadowed, x, 17);
        EXPECT_GT(open.r, 200) << x;
        EXPECT_LT(dark.r, open.r / 2) << "ball inside the box at " << x << ": " << dark << " against " << open;
    }
    for (const int x : {47, 48})
        ExpectRgbNear(PixelRgb(shadowed, x, 17), PixelRgb(plain, x, 17), 2, "ball outside the box");
    for (const std::string* png : {&plain, &lit, &shadowed})
        ExpectRgbNear(PixelRgb(*png, 1, 1), Rgb{0, 0, 0}, 1, "corner");
}

TEST_F(PlayerFieldLightingGpuTest, AFieldIsPaintedOntoABall)
{
    const std::string document = ReadPlayerData("fields/field-painted-ball.script");
    const std::string link = "<ChildLink guid=\"f1e6d000-0000-4000-8000-000000000004\" subNodeId=\"\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string painted = Play("field-painted", document);
    const std::string plain = Play("ball-plain", Replace(document, link, ""));
    if (painted.empty() || plain.empty()) return;
    // The circle's orange on the ball where the field covers it; the lit
    // green ball without the painter; the background stays black.
    ExpectRgbNear(PixelRgb(painted, 32, 18), Rgb{255, 128, 64}, 3, "painted centre");
    ExpectRgbNear(PixelRgb(painted, 26, 18), Rgb{255, 128, 64}, 3, "painted left");
    const Rgb ball = PixelRgb(plain, 32, 18);
    EXPECT_GT(ball.g, 150) << ball;
    EXPECT_LT(ball.r, 90) << ball;
    for (const std::string* png : {&painted, &plain})
        ExpectRgbNear(PixelRgb(*png, 2, 2), Rgb{0, 0, 0}, 1, "corner");
}

} // namespace
