// The segmentation node types in played documents: a flat opaque layer
// through "Refine Mask By Segmentation" (the layer's alpha is the rough
// mask), and through "Aggregate By Segment", "Segmentation" and "Fit To
// Colour Bounds", shown on an image plane.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct SegmentationChainNode {
    const char* classId;
    std::string settings;
};

std::string SegmentationChainGuid(size_t i) { return "0c000000-0000-4000-8000-00000000000" + std::to_string(i); }

// The flat layer through the nodes in order to the plane.
std::string SegmentationChainDocument(const std::vector<SegmentationChainNode>& nodes)
{
    std::string effects;
    for (size_t i = 0; i < nodes.size(); ++i) {
        effects += std::string("<Effect classId=\"") + nodes[i].classId + "\" name=\"Node " + std::to_string(i) +
                   "\" guid=\"" + SegmentationChainGuid(i) +
                   "\" rect=\"0 120 130 142\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n";
        if (i + 1 < nodes.size())
            effects += "<CLS><ChildLink guid=\"" + SegmentationChainGuid(i + 1) + "\" subNodeId=\"\"/></CLS>\n";
        effects += "<PropertyManager><GRP name=\"Attributes\">\n" + nodes[i].settings +
                   "</GRP></PropertyManager>\n</Effect>\n";
    }
    std::string document = ReadPlayerData("video-filter-chain.script");
    document = Replace(document, "FIRST_FILTER", SegmentationChainGuid(0));
    document = Replace(document, "LAST_FILTER", SegmentationChainGuid(nodes.size() - 1));
    document = Replace(document, "SOURCE_WIDTH", "32");
    document = Replace(document, "SOURCE_HEIGHT", "16");
    document = Replace(document, "SOURCE_COLOUR", "0.2,1,0,1");
    return Replace(document, "FILTERS", effects);
}

constexpr const char* kRefineMask = "F9A15F98-9191-4118-909C-AE8E834838AD";
constexpr const char* kSegmentation = "260215BE-32EA-4212-BE51-605E242F9058";
constexpr const char* kFitToColourBounds = "17FD5346-E234-461A-89EA-ED5488361DED";
constexpr const char* kAggregateBySegment = "4251639E-695F-4821-AFFD-0A2AABA9E4D4";

std::string RefineMaskSetting(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

TEST(PlayerSegmentationNodesGpuTest, AnOpaqueLayerRefinesToAWhiteMaskAndAFlatImageKeepsItsColourThroughSegmentation)
{
    NoDisplay noDisplay;
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<SegmentationChainNode> nodes;
        Rgb expected;
    } cases[] = {
            // Out-of-range counts are clamped (1 iteration, 7 levels) and play on.
            {"mask",
             {{kRefineMask, RefineMaskSetting("Num Iterations", "0") + RefineMaskSetting("Num Downsample Levels", "10")}},
             {255, 255, 255}},
            {"velocity",
             {{kRefineMask, RefineMaskSetting("Output Mode", "2") + RefineMaskSetting("Num Iterations", "100")}},
             {0, 0, 0}},
            // A flat image keeps its colour: passed on, segmented into one
            // region (500 iterations run 200) and, without a bounds image,
            // passed on again.
            {"segmentation",
             {{kAggregateBySegment, RefineMaskSetting("Ignore 0-Alpha Pixels", "1")},
              {kSegmentation, RefineMaskSetting("Area", "500")},
              {kFitToColourBounds, ""}},
             {51, 255, 0}},
    };
    for (const Case& c : cases) {
        std::string output;
        const std::string png = PlayToFrame(folder, c.name, SegmentationChainDocument(c.nodes), 3, output);
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.expected, 2, c.name);
    }
}

} // namespace
