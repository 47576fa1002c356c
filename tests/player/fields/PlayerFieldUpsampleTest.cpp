// "Field Upsample" in a played document: the 2D field of field-2d.script
// (a circle emitted into a 64 x 64 field, drawn by a "Field Renderer") with a
// "Field Upsample" post affector added. The renderer then draws the doubled
// output: the same picture, the circle's colour inside, the background
// outside; an upsampler out of its time range leaves the field as it was.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

const char* const kUpsampleLink = "\t\t\t\t\t<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000007\" subNodeId=\"\"/>\n";

std::string UpsampleEffect(const char* end)
{
    return std::string("\t\t\t<Effect classId=\"EC703B5B-7AB4-4C20-B3EC-670987966AC0\" name=\"Field Upsample\" "
                       "guid=\"f1e1d000-0000-4000-8000-000000000007\" rect=\"160 120 290 142\">\n"
                       "\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"") +
           end +
           "\"/>\n\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n\t\t\t\t\t<GRP name=\"Attributes\">\n"
           "\t\t\t\t\t\t<PRP name=\"Turbulence Amount\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>\n"
           "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
}

class PlayerFieldUpsampleGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const char* end)
    {
        std::string document = ReadPlayerData("fields/field-2d.script");
        const std::string lastLink = "<ChildLink guid=\"f1e1d000-0000-4000-8000-000000000006\" subNodeId=\"\"/>\n";
        const size_t link = document.find(lastLink);
        const size_t layerEnd = document.find("\t\t</Layer>");
        EXPECT_NE(link, std::string::npos);
        EXPECT_NE(layerEnd, std::string::npos);
        if (link == std::string::npos || layerEnd == std::string::npos) return {};
        document.insert(layerEnd, UpsampleEffect(end));
        document.insert(link + lastLink.size(), kUpsampleLink);
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}}, 30, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << name << "\n" << m_output;
        // The doubled output of the 64 x 64 field comes from the cache.
        if (std::string(end) == "1000") {
            EXPECT_NE(m_output.find("width = 128, height = 128"), std::string::npos) << m_output;
        }
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerFieldUpsampleGpuTest, TheDoubledOutputShowsTheSamePicture)
{
    const std::string doubled = Play("upsampled", "1000");
    const std::string plain = Play("out-of-range", "0.01");
    if (doubled.empty() || plain.empty()) return;
    for (const std::string* png : {&doubled, &plain}) {
        ExpectRgbNear(PixelRgb(*png, 32, 18), Rgb{255, 128, 64}, 3, "centre");
        ExpectRgbNear(PixelRgb(*png, 1, 1), Rgb{0, 0, 0}, 1, "corner");
    }
    // Over the circle's inside the two agree; the enlargement only smooths.
    for (int x = 30; x <= 34; ++x) {
        const Rgb a = PixelRgb(doubled, x, 18), b = PixelRgb(plain, x, 18);
        EXPECT_NEAR(a.r, b.r, 6) << x;
        EXPECT_NEAR(a.g, b.g, 6) << x;
    }
}

} // namespace
