// The image post effects' envelopes as their nodes list them ("Active" and
// "Blend Amount" first, then their own in a fixed order) with their
// defaults, and the node inputs that come before the base's.
#include "fwd/postfx/EdgeDetectPostProcessingNode.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tessarine;

// One envelope a node is expected to add: its name, and the value it has on a newly made node.
struct EnvelopeExpectation {
    const char* name;
    float value;
};

// The table gives each node's own envelopes in list order. Inserting, renaming or reordering an
// envelope in a node therefore needs the same change here.
TEST(ImagePostProcessEnvelopes, EachNodeListsTheBaseEnvelopesThenItsOwnWithTheirDefaults)
{
    struct Case {
        const char* node;
        // A factory, so that a node is built only when its case runs and no case sees another's
        // state.
        std::function<std::unique_ptr<Fwd::BasePostProcessNode>()> make;
        // Leaves out the two base envelopes. An empty list, as for the median, means that the node
        // adds none.
        std::vector<EnvelopeExpectation> own;
    } cases[] = {
            {"blur", [] { return std::make_unique<Fwd::BlurPostProcessNode>(); }, {{"Iterations (Effect Size)", 1}}},
            {"bit crush", [] { return std::make_unique<Fwd::BitCrushPostProcessNode>(); }, {{"Level Count", 8}}},
            {"dilate", [] { return std::make_unique<Fwd::DilatePostProcessNode>(); }, {{"Iterations (Effect Size)", 1}}},
            {"crop", [] { return std::make_unique<Fwd::CropPostProcessNode>(); },
             {{"Crop Left", 0}, {"Crop Right", 1}, {"Crop Top", 0}, {"Crop Bottom", 1}}},
            {"normal map", [] { return std::make_unique<Fwd::GenerateNormalMapPostProcessNode>(); }, {{"Depth Scale", 0}}},
            {"median", [] { return std::make_unique<Fwd::MedianFilterPostProcessNode>(); }, {}},
            {"range remap", [] { return std::make_unique<Fwd::RangeRemapPostEffectNode>(); },
             {{"In Min", 0}, {"In Max", 1}, {"Out Min", 0}, {"Out Max", 1}}},
            {"threshold", [] { return std::make_unique<Fwd::ThresholdPostProcessNode>(); },
             {{"Threshold", 0.5f}, {"Falloff Range", 0}, {"Falloff Power", 2}}},
            {"histogram", [] { return std::make_unique<Fwd::HistogramNormalisePostProcessNode>(); },
             {{"Min Level", 0}, {"Max Level", 1}}},
            {"compress uv", [] { return std::make_unique<Fwd::CompressUVAnimationPostProcessNode>(); }, {{"Quantisation", 0}}},
            {"edge-aware", [] { return std::make_unique<Fwd::SegmentedSmoothPostProcessingNode>(); }, {{"Sharpness", 10}}},
            {"recolour", [] { return std::make_unique<Fwd::RecolourPostProcessingNode>(); },
             {{"Input Scale", 1}, {"Input Offset", 0}}},
            {"transform", [] { return std::make_unique<Fwd::TransformPostEffectNode>(); },
             {{"Position X", 0}, {"Position Y", 0}, {"Rotation", 0}, {"Scale X", 1}, {"Scale Y", 1}}},
            {"edge detect", [] { return std::make_unique<Fwd::EdgeDetectPostProcessingNode>(); },
             {{"Threshold", 0.05f}, {"Scale", 10}, {"Colour R", 1}, {"Colour G", 1}, {"Colour B", 1}, {"Colour A", 1},
              {"Colour", 0}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Fwd::BasePostProcessNode> node = c.make();
        Scenegraph::EnvelopeList list;
        const int32_t count = node->GetEnvelopes(list);
        // The returned count and the list's length are both checked before any indexing. The
        // transform, with five of its own, must give 7, and the median 2.
        ASSERT_EQ(count, int32_t(c.own.size()) + 2) << c.node;
        ASSERT_EQ(int32_t(list.GetCount()), count) << c.node;
        EXPECT_STREQ(list[0]->GetName(), "Active") << c.node;
        EXPECT_STREQ(list[1]->GetName(), "Blend Amount") << c.node;
        for (size_t i = 0; i < c.own.size(); ++i) {
            // The node's own envelopes start at index 2, behind "Active" and "Blend Amount".
            Scenegraph::Envelope* e = list[uint32_t(i + 2)];
            EXPECT_STREQ(e->GetName(), c.own[i].name) << c.node;
            // "Colour" is checked by name only, and the 0 in its row is not compared. "Colour R"
            // to "Colour A" are different strings and still have their values checked. The
            // std::string makes this a comparison of text and not of pointers.
            if (std::string(c.own[i].name) != "Colour") {
                EXPECT_FLOAT_EQ(e->GetValue(), c.own[i].value) << c.own[i].name;
            }
        }
    }
}

TEST(ImagePostProcessEnvelopes, ImageInputsComeBeforeTheBaseInputs)
{
    Fwd::RecolourPostProcessingNode recolour;
    Fwd::SegmentedSmoothPostProcessingNode smooth;
    // The pair type is spelled out because the two nodes have different classes, and the braced
    // list needs elements of one type.
    for (const auto& [node, name] : {std::pair<Fwd::BaseImagePostProcessNode*, const char*>{&recolour, "Source Image"},
                                     std::pair<Fwd::BaseImagePostProcessNode*, const char*>{&smooth, "Colour Image"}}) {
        Scenegraph::NodeInputList base, inputs;
        // The qualified name calls the base's own version even where the node overrides it, which
        // gives the count without the image input. Separate lists keep the two calls from adding
        // to each other.
        const int32_t baseCount = node->BaseImagePostProcessNode::GetNodeInputs(base);
        EXPECT_EQ(node->GetNodeInputs(inputs), baseCount + 1) << name;
        // Fatal, because the next line reads element 0.
        ASSERT_GT(inputs.GetCount(), 0u);
        EXPECT_STREQ(inputs[0]->GetName(), name);
    }
    // With nothing linked to "Source Image" the node must report no image inputs.
    Scenegraph::NodeList images;
    EXPECT_EQ(recolour.GetImageInputs(images), 0) << "no link";
}

} // namespace
