// The fluid, reaction-diffusion and derivative-feedback affectors below a
// 2D "Field Root" in played documents, each against the same document
// without it (a circle emitter drawn by a field renderer, frame 30): the
// fluid affector's diffusion spreads the dye past the circle, the
// reaction-diffusion picture of a white parameter image fills the field
// with grey, and derivative feedback gives the circle's rim a velocity that
// the renderer's velocity view shows.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The child links of the three affectors in the document.
const char* const kAffectorFluidLink = "<ChildLink guid=\"f1e1db00-0000-4000-8000-000000000010\" subNodeId=\"\"/>";
const char* const kAffectorReactionLink = "<ChildLink guid=\"f1e1db00-0000-4000-8000-000000000011\" subNodeId=\"\"/>";
const char* const kAffectorFeedbackLink = "<ChildLink guid=\"f1e1db00-0000-4000-8000-000000000012\" subNodeId=\"\"/>";
const char* const kAffectorVelocityView =
        "<PRP name=\"Show Velocities\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>";

struct AffectorFrameBox {
    int left = 64, right = -1, top = 64, bottom = -1;
};

// The bounds of the pixels that are not black.
AffectorFrameBox AffectorLitBounds(const std::vector<FramePixel>& pixels)
{
    AffectorFrameBox box;
    for (const FramePixel& p : pixels) {
        if (p.colour.r + p.colour.g + p.colour.b == 0) continue;
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

Rgb AffectorPixelAt(const std::vector<FramePixel>& pixels, int x, int y)
{
    for (const FramePixel& p : pixels)
        if (p.x == x && p.y == y) return p.colour;
    return Rgb{-1, -1, -1};
}

class PlayerFieldAffectorPeerGpuTest : public ::testing::Test {
protected:
    // The frame's pixels of the document with only the given affectors.
    std::vector<FramePixel> PlayWith(const std::string& name, const std::vector<const char*>& kept,
                                     bool velocityView = false)
    {
        std::string document = ReadPlayerData("fields/field-affectors.script");
        for (const char* link : {kAffectorFluidLink, kAffectorReactionLink, kAffectorFeedbackLink}) {
            EXPECT_NE(document.find(link), std::string::npos) << link;
            if (std::find(kept.begin(), kept.end(), link) == kept.end()) document = Replace(document, link, "");
        }
        EXPECT_NE(document.find(kAffectorVelocityView), std::string::npos);
        if (velocityView)
            document = Replace(document, kAffectorVelocityView,
                               "<PRP name=\"Show Velocities\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
        const std::string png = PlayToFrame(m_folder, name, document, 30, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFieldAffectorPeerGpuTest, EachAffectorChangesTheFieldItsOwnWay)
{
    const std::vector<FramePixel> plain = PlayWith("plain", {});
    const AffectorFrameBox circle = AffectorLitBounds(plain);
    ASSERT_LE(circle.left, circle.right) << "the circle is drawn";
    const int middle = (circle.top + circle.bottom) / 2;
    // Two pixels left of the circle: black without affectors.
    const int outsideX = circle.left - 2;
    ASSERT_GE(outsideX, 0);
    EXPECT_EQ(AffectorPixelAt(plain, outsideX, middle).r, 0);

    // Diffusion carries the dye (its red above its green above its blue)
    // past the circle.
    const std::vector<FramePixel> fluid = PlayWith("fluid", {kAffectorFluidLink});
    const Rgb spread = AffectorPixelAt(fluid, outsideX, middle);
    EXPECT_GT(spread.r, 4);
    EXPECT_GE(spread.r, spread.g);
    EXPECT_GE(spread.g, spread.b);
    const AffectorFrameBox wider = AffectorLitBounds(fluid);
    EXPECT_LT(wider.left, circle.left);
    EXPECT_GT(wider.right, circle.right);

    // The reaction's picture replaces the colour with grey everywhere the
    // white parameter image feeds it; the circle is emitted over it.
    const std::vector<FramePixel> reaction = PlayWith("reaction", {kAffectorReactionLink});
    const Rgb grey = AffectorPixelAt(reaction, outsideX, middle);
    EXPECT_GT(grey.r, 100);
    EXPECT_NEAR(grey.g, grey.r, 2);
    EXPECT_NEAR(grey.b, grey.r, 2);

    // Derivative feedback leaves the colour to the field but gives the rim
    // a velocity: the velocity view differs from the still field's there.
    const std::vector<FramePixel> still = PlayWith("still-velocity", {}, true);
    const std::vector<FramePixel> pushed = PlayWith("feedback-velocity", {kAffectorFeedbackLink}, true);
    ASSERT_EQ(still.size(), pushed.size());
    int moved = 0;
    for (size_t i = 0; i < still.size(); ++i) moved += !RgbNear(still[i].colour, pushed[i].colour, 8);
    EXPECT_GT(moved, 8);
}

} // namespace
