// The video filter node types in a played document: a layer precomp of a
// flat (0.2, 1, 0) layer feeds every colour, key, threshold, edge, fill
// and lighting filter as its children, and a grid of 2D images over the
// red background shows each filter's output. Each cell's colour is what
// the filter makes of the flat image (not the image itself: a filter that
// passed its input on would show (51, 255, 0)).
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string ColourEdgePrp(const char* name, const std::string& value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels)
           + "\" value=\"" + value + "\"/>";
}

struct ColourEdgeCell {
    const char* name;
    const char* classId;
    std::string attributes;
    Rgb expected;
    int blendMode = 0;           // of the 2D image: 0 solid, 1 blended by alpha
    std::string inputLinks = ""; // of the filter node
};

// Node GUIDs: filters 0c..., images 0d..., the cell's index in the last digits.
std::string ColourEdgeGuid(char kind, size_t index)
{
    char text[40];
    std::snprintf(text, sizeof(text), "0%c000000-0000-4000-8000-0000000000%02zx", kind, index);
    return text;
}

constexpr int kColourEdgeColumns = 4, kColourEdgeRows = 4;

std::string ColourEdgeDocument(const std::vector<ColourEdgeCell>& cells)
{
    std::string filterLinks, imageLinks, filters, images;
    for (size_t i = 0; i < cells.size(); ++i) {
        const ColourEdgeCell& cell = cells[i];
        filterLinks += "<ChildLink guid=\"" + ColourEdgeGuid('c', i) + "\" subNodeId=\"\"/>\n";
        imageLinks += "<ChildLink guid=\"" + ColourEdgeGuid('d', i) + "\" subNodeId=\"\"/>\n";
        filters += std::string("<Effect classId=\"") + cell.classId + "\" name=\"" + cell.name + "\" guid=\""
                   + ColourEdgeGuid('c', i)
                   + "\" rect=\"200 0 330 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time>"
                   + (cell.inputLinks.empty() ? "" : "<InputLinks>" + cell.inputLinks + "</InputLinks>")
                   + "<PropertyManager><GRP name=\"Attributes\">" + cell.attributes
                   + "</GRP></PropertyManager></Effect>\n";
        // Cells of a 4 x 4 grid, centred in the quarters of the screen's -1
        // to 1 across and (up) down.
        const float x = (float(i % kColourEdgeColumns) + 0.5f) / kColourEdgeColumns * 2.0f - 1.0f;
        const float y = 1.0f - (float(i / kColourEdgeColumns) + 0.5f) / kColourEdgeRows * 2.0f;
        images += "<Effect classId=\"2D3D527B-39BB-4C93-83B6-6CBAE649FD8C\" name=\"Cell\" guid=\""
                  + ColourEdgeGuid('d', i)
                  + "\" rect=\"400 0 530 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time><InputLinks><InputLink "
                    "guid=\""
                  + ColourEdgeGuid('c', i)
                  + "\" inputName=\"Video Node\"/></InputLinks><PropertyManager>"
                    "<GRP name=\"Transform\">"
                  + ColourEdgePrp("Position X", std::to_string(x)) + ColourEdgePrp("Position Y", std::to_string(y))
                  + ColourEdgePrp("Scale X", "0.1") + ColourEdgePrp("Scale Y", "0.1")
                  + "</GRP><GRP name=\"Attributes\">" + ColourEdgePrp("Blend Mode", std::to_string(cell.blendMode))
                  + "</GRP></PropertyManager></Effect>\n";
    }
    std::string document = ReadPlayerData("video/colour-edge-filters.script");
    document = Replace(document, "FILTER_LINKS", filterLinks);
    document = Replace(document, "IMAGE_LINKS", imageLinks);
    document = Replace(document, "FILTER_NODES", filters);
    return Replace(document, "IMAGE_NODES", images);
}

class PlayerColourEdgeFiltersPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerColourEdgeFiltersPeerGpuTest, EveryFilterTypeTurnsTheFlatImageIntoItsKnownColour)
{
    const std::string edgeDensity = "<InputLink guid=\"" + ColourEdgeGuid('c', 10) + "\" inputName=\"Edge Image\"/>";
    const std::vector<ColourEdgeCell> cells = {
            {"Luminance", "B233F5A8-7F74-47ac-828D-9748D0588F0A", "", {165, 165, 165}},
            // Mean 0.4 crushed to 8 levels: 0.5, the colour scaled to it.
            {"Bit Crush", "8FB1F4CE-AB1D-4ab8-9F0D-9AE7D54C742A", "", {64, 255, 0}},
            {"Channel Boolean", "84EF84C2-81CE-41AC-8CFD-DC062B7A2D87", "", {51, 255, 0}},
            {"Range Remap", "1A29C868-064B-4D83-9994-B4C9CEFAEF2F", ColourEdgePrp("Out Min", "0.5"), {153, 255, 128}},
            // Mean 0.4 below the threshold of 0.5: the colour over its mean.
            {"Threshold", "CB1AFE56-E71F-45B8-ACA0-D0E22C0DC635", "", {128, 255, 0}},
            {"Replace Colour",
             "D63C4925-4F8A-4CF8-BC96-96FBC4AC321A",
             ColourEdgePrp("Colour", "0.2,1,0,1", 4) + ColourEdgePrp("Replace Colour", "0,0,1,1", 4),
             {0, 0, 255}},
            {"Key Colour Mask",
             "EE074F32-4A3C-48D9-AD55-7845ACA759B4",
             ColourEdgePrp("Key Colour", "1,0,0,1", 4) + ColourEdgePrp("Output Mask Only", "1"),
             {255, 0, 0},
             1},
            {"Histogram Normalise", "A7F049F0-6ECB-43A7-935B-3350F4D7777C", "", {255, 255, 255}},
            {"Recolour",
             "9F12AE89-B6D1-4F96-B586-A53FBFD13A52",
             "<PRP name=\"Colour Image\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>",
             {255, 0, 255}},
            {"Edge Detect", "C2140676-4C11-4878-956B-E40E64CB82F4", ColourEdgePrp("Mode", "2"), {255, 0, 0}, 1},
            {"Calculate Edge Density", "29A07F14-08F9-454B-8CF3-B5E64AB5DAA9", "", {255, 255, 255}},
            // Outputs of alpha 0, blended: the red background shows through.
            {"Extract Detail", "BA9AF62D-E197-4EBB-A937-B1FD9D75DD41", "", {255, 0, 0}, 1},
            // Every pixel on the linked (white) edge image: no seeds, nothing filled.
            {"Flood Fill", "FB1FCB1A-0CA8-4a6c-8253-6B2435DE92AA", "", {255, 0, 0}, 1, edgeDensity},
            // Every ray leaves the 32 x 16 image within its 32 steps: enclosed.
            {"Raycast Fill", "4241A519-E210-45E6-AF71-32D5F10C39B7", "", {255, 255, 255}},
            // Without a light it lights from the origin, below the image's
            // heights: every ray is occluded.
            {"Raycast Lighting", "2278D83B-40FD-43BE-8298-32D24A6A1B9C", "", {0, 0, 0}},
            {"Generate Normal Map", "43876D76-01EB-4AC0-BCB8-23F8F3068541", "", {128, 128, 255}},
    };
    ASSERT_EQ(cells.size(), size_t(kColourEdgeColumns * kColourEdgeRows));
    // Channel Boolean swaps red and blue.
    std::vector<ColourEdgeCell> table = cells;
    table[2].attributes = "</GRP><GRP name=\"Swizzle Channels\">" + ColourEdgePrp("Red Source", "2")
                          + ColourEdgePrp("Blue Source", "0");
    table[2].expected = {0, 255, 51};

    // The palette: a 2 x 1 magenta picture.
    const std::string palettePath = m_folder.Disk("palette.png");
    RunCommand("convert -size 2x1 xc:magenta PNG32:" + ShellQuote(palettePath));
    const std::string png = PlayFilesToFrame(
            m_folder, "filters",
            {{"Tessarine.script", ColourEdgeDocument(table)}, {"images/palette.png", ReadFile(palettePath)}}, 3,
            m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    ASSERT_FALSE(pixels.empty());
    const int width = pixels.back().x + 1, height = pixels.back().y + 1;
    for (size_t i = 0; i < table.size(); ++i) {
        const int x = int((float(i % kColourEdgeColumns) + 0.5f) / kColourEdgeColumns * float(width));
        const int y = int((float(i / kColourEdgeColumns) + 0.5f) / kColourEdgeRows * float(height));
        ASSERT_LT(size_t(y) * width + x, pixels.size());
        const Rgb actual = pixels[size_t(y) * width + x].colour;
        ExpectRgbNear(actual, table[i].expected, 2,
                      std::string(table[i].name) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
}

} // namespace
