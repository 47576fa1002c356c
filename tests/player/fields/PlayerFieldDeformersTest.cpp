// The field deformers in a played document: field-deformers.script is the
// circle of field-2d.script (emitted into a 64 x 64 field, pushed by a
// velocity affector and drawn by a "Field Renderer") with a "Sine Deformer"
// post affector, a "Position-Based Deformer" reading the field's own flow
// and a "Water Ripple Deformer" disturbed by a null at the field's centre,
// all three below the field root. Each variant keeps one deformer below the
// root (the others are left unlinked): each changes the picture against the
// field drawn without any, and the sine wave of amount 0 leaves it as it is.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TessTest;

namespace {

// The field root's links to the three deformers.
const char* const kDeformerLinks[] = {
        "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000007\" subNodeId=\"\"/>",
        "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000008\" subNodeId=\"\"/>",
        "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000009\" subNodeId=\"\"/>",
};

class PlayerFieldDeformersGpuTest : public ::testing::Test {
protected:
    // The document with only deformer `keep` (0 sine, 1 position-based,
    // 2 ripples; -1 none) below the field root, played to frame 30.
    PlayedFrame Play(const std::string& name, int keep, const std::string& sineAmount = "0.15")
    {
        std::string document = ReadPlayerData("fields/field-deformers.script");
        for (int i = 0; i < 3; ++i)
            if (i != keep) document = Replace(document, kDeformerLinks[i], "");
        document = Replace(document, "name=\"Displacement Amount\" propertyType=\"1\" numChannels=\"1\" value=\"0.15\"",
                           "name=\"Displacement Amount\" propertyType=\"1\" numChannels=\"1\" value=\"" + sineAmount +
                                   "\"");
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 30, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        return ReadPlayedFrame(png);
    }
    // Pixels whose channels differ by more than `tolerance` somewhere.
    static int Differing(const PlayedFrame& a, const PlayedFrame& b, int tolerance)
    {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) count += RgbNear(a.At(x, y), b.At(x, y), tolerance) ? 0 : 1;
        return count;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFieldDeformersGpuTest, EachDeformerChangesTheFieldsPicture)
{
    const PlayedFrame plain = Play("plain", -1);
    ASSERT_GT(plain.width, 0);
    // The circle is there to be deformed.
    ExpectRgbNear(plain.At(32, 18), Rgb{255, 128, 64}, 3, "centre");

    const PlayedFrame still = Play("sine-amount-0", 0, "0");
    EXPECT_EQ(Differing(still, plain, 1), 0);

    const struct {
        const char* name;
        int keep;
    } variants[] = {{"sine", 0}, {"position-based", 1}, {"ripples", 2}};
    for (const auto& v : variants) {
        const PlayedFrame deformed = Play(v.name, v.keep);
        ASSERT_EQ(deformed.width, plain.width) << v.name;
        EXPECT_GT(Differing(deformed, plain, 24), 20) << v.name;
    }
}

} // namespace
