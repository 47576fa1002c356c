// The fluid, reaction-diffusion and derivative-feedback affectors below a
// 2D "Field Root" in played documents, each against the same document
// without it (a circle emitter drawn by a field renderer, frame 30): the
// fluid affector's diffusion spreads the dye past the circle, the
// reaction-diffusion picture of a white parameter image fills the field
// with grey, and derivative feedback gives the circle's rim a velocity that
// the renderer's velocity view shows. A parameter image white in its upper
// half and black in its lower half greys the field's lower half only: the
// picture's first row lies along the field's bottom, as the image emitter
// and the image affector lay a picture.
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
        if (!m_picture.empty()) {
            // The parameter image from a picture plane of the PNG instead of the flat colour.
            const std::string flat = "<Effect classId=\"CE4BE790-4D41-4BAF-B68D-4D3BAE1E5B2A\" name=\"Flat Colour\"";
            const size_t from = document.find(flat);
            const size_t to = document.find("</Effect>", from);
            EXPECT_NE(from, std::string::npos);
            if (from != std::string::npos && to != std::string::npos) {
                document.replace(from, to - from,
                                 "<Effect classId=\"240B6939-D204-40EF-83EF-DAC9AAFE79C5\" name=\"Halves\" "
                                 "guid=\"f1e1db00-0000-4000-8000-000000000020\" rect=\"160 160 290 182\">\n<Time>\n"
                                 "<Segment start=\"0\" end=\"1000\"/>\n</Time>\n<PropertyManager>\n"
                                 "<GRP name=\"Attributes\">\n"
                                 "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>\n"
                                 "</GRP>\n</PropertyManager>\n");
            }
            document = Replace(document, "</Settings>",
                               "</Settings>\n<ResourceManager numResources=\"1\">\n"
                               "<Resource id=\"1\" classId=\"8EF34C74-3114-42db-B535-9D071B2EC65E\">\n"
                               "<PropertyManager>\n<GRP name=\"\" expand=\"0\">\n"
                               "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                               "value=\"images\\halves.png\"/>\n</GRP>\n</PropertyManager>\n</Resource>\n"
                               "</ResourceManager>");
        }
        for (const char* link : {kAffectorFluidLink, kAffectorReactionLink, kAffectorFeedbackLink}) {
            EXPECT_NE(document.find(link), std::string::npos) << link;
            if (std::find(kept.begin(), kept.end(), link) == kept.end()) document = Replace(document, link, "");
        }
        EXPECT_NE(document.find(kAffectorVelocityView), std::string::npos);
        if (velocityView)
            document = Replace(document, kAffectorVelocityView,
                               "<PRP name=\"Show Velocities\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
        const std::string png = m_picture.empty() ? PlayToFrame(m_folder, name, document, 30, m_output)
                                              : PlayFilesToFrame(m_folder, name,
                                                                 {{"Tessarine.script", document},
                                                                  {"images/halves.png", m_picture}},
                                                                 30, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png.empty() ? std::vector<FramePixel>{} : ReadFramePixels(png);
    }

    // A PNG made by ImageMagick; the documents use the flat colour while empty.
    std::string Picture(const std::string& name, const std::string& arguments)
    {
        return MagickPicture(m_folder, name, arguments);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_picture;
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

    // Upper half white, lower half black: the field's lower half greys.
    m_picture = Picture("halves", "-size 16x8 xc:white -size 16x8 xc:black -append");
    ASSERT_FALSE(m_picture.empty());
    const std::vector<FramePixel> halves = PlayWith("reaction-halves", {kAffectorReactionLink});
    m_picture.clear();
    const int height = circle.bottom - circle.top;
    const Rgb above = AffectorPixelAt(halves, outsideX, circle.top - height);
    const Rgb below = AffectorPixelAt(halves, outsideX, circle.bottom + height);
    EXPECT_LT(above.r, 20) << "above the circle, where the picture's black half lies";
    EXPECT_GT(below.r, 100) << "below the circle, where its white first rows lie";
    EXPECT_NEAR(below.g, below.r, 2);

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
