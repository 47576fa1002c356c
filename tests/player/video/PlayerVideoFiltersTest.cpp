// Video filters in played documents: a layer precomp of a flat-coloured
// layer feeds a chain of filter nodes whose last one an image plane shows
// in the middle of the frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct ChainFilter {
    const char* classId;
    const char* name;
    std::string settings; // <PRP> lines of "Attributes"
};

std::string FilterSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

std::string FilterGuid(size_t index) { return "0c000000-0000-4000-8000-00000000000" + std::to_string(index); }

// The chain document: the precomp (of the size, in the colour) feeds the
// filters in order, the plane shows the last one.
std::string FilterChainDocument(const std::vector<ChainFilter>& filters, int width, int height, const char* colour)
{
    std::string effects;
    for (size_t i = 0; i < filters.size(); ++i) {
        const int top = 120 + int(i) * 40;
        effects += std::string("<Effect classId=\"") + filters[i].classId + "\" name=\"" + filters[i].name
                   + "\" guid=\"" + FilterGuid(i) + "\" rect=\"0 " + std::to_string(top) + " 130 "
                   + std::to_string(top + 22) + "\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n";
        if (i + 1 < filters.size())
            effects += "<CLS><ChildLink guid=\"" + FilterGuid(i + 1) + "\" subNodeId=\"\"/></CLS>\n";
        effects += "<PropertyManager><GRP name=\"Attributes\">\n" + filters[i].settings
                   + "</GRP></PropertyManager>\n</Effect>\n";
    }
    std::string document = ReadPlayerData("video-filter-chain.script");
    document = Replace(document, "FIRST_FILTER", FilterGuid(0));
    document = Replace(document, "LAST_FILTER", FilterGuid(filters.size() - 1));
    document = Replace(document, "SOURCE_WIDTH", std::to_string(width));
    document = Replace(document, "SOURCE_HEIGHT", std::to_string(height));
    document = Replace(document, "SOURCE_COLOUR", colour);
    return Replace(document, "FILTERS", effects);
}

constexpr const char* kErode = "12A99DAE-E5DD-4d8d-B9FD-F577CA20C99D";
constexpr const char* kDilate = "9E3E52F6-8315-4ef0-B10C-4B5023D64813";
constexpr const char* kBlur = "6E8D83B7-960D-4793-BD65-E59E02F1EFA9";
constexpr const char* kMedian = "7E48B915-6947-4E59-8E3C-83BC2905A762";
constexpr const char* kDownsample = "48C56CF0-E43B-4d62-8529-ED4066823C33";
constexpr const char* kUpsample = "95B5F4A2-B1DF-48d1-BB34-091599DF3F29";
constexpr const char* kFrequency = "7D5E31D7-9C08-4A2C-8DBF-005C3FF1B33D";
constexpr const char* kDXT = "1E589C48-9ECA-4937-B492-47985295E46F";

// The plane in the middle of the (64 x 36) frame.
constexpr int kPlaneX = 32, kPlaneY = 18;
const Rgb kSource = {51, 255, 0}; // (0.2, 1, 0)

class PlayerVideoFiltersPeerGpuTest : public ::testing::Test {
protected:
    // The colour at the plane, {-1...} when the program failed or logged an error.
    Rgb PlayChain(const std::string& name, const std::vector<ChainFilter>& filters, int width = 32, int height = 16)
    {
        const std::string png =
                PlayToFrame(m_folder, name, FilterChainDocument(filters, width, height, "0.2,1,0,1"), 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png.empty() ? Rgb{} : PixelRgb(png, kPlaneX, kPlaneY);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerVideoFiltersPeerGpuTest, SmoothingFiltersKeepAFlatImagesInsideAndErosionEatsItFromTheBorder)
{
    const std::string once = FilterSetting("Iterations (Effect Size)", "1");
    ExpectRgbNear(PlayChain("smoothing", {{kDilate, "Dilate", once},
                                          {kMedian, "Median Filter", once},
                                          {kBlur, "Blur", FilterSetting("Iterations (Effect Size)", "2")}}),
                  kSource, 2, "dilated, median-filtered and blurred flat image");
    // Each erosion takes one ring from the border (beyond it reads black):
    // ten of them leave nothing of a 32 x 16 image.
    ExpectRgbNear(PlayChain("eroded", {{kErode, "Erode", FilterSetting("Iterations (Effect Size)", "10")}}), {0, 0, 0},
                  1, "eroded image");
}

TEST_F(PlayerVideoFiltersPeerGpuTest, FrequencyFilterTurnsAFlatImageBlackAndDXTCompressKeepsItsColour)
{
    ExpectRgbNear(PlayChain("frequency", {{kFrequency, "Frequency Filter", ""}}), {0, 0, 0}, 1, "frequency filtered");
    // 30 x 14 is coded padded to whole blocks; the colour comes back within
    // a 5:6:5 step.
    ExpectRgbNear(PlayChain("dxt", {{kDXT, "DXT Compress", ""}}, 30, 14), kSource, 9, "block compressed");
}

TEST_F(PlayerVideoFiltersPeerGpuTest, BadPyramidSettingsLogAClearRecordAndPlayOn)
{
    // A 4096 x 4 image halved by mode 9 (clamped) then doubled forty times:
    // the doubling stops at the largest texture side.
    const Rgb plane =
            PlayChain("pyramid",
                      {{kDownsample, "Downsample", FilterSetting("Iterations", "1") + FilterSetting("Mode", "9")},
                       {kUpsample, "Upsample", FilterSetting("Iterations", "40")}},
                      4096, 4);
    EXPECT_GE(plane.g, 0) << "a frame was written";
    EXPECT_NE(m_output.find("Downsample mode 9 is not one of 0 to 4"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("Upsample stops after 3 of 40 iterations"), std::string::npos) << m_output;
}

} // namespace
