// What the video-processing node-type base hands to its run-time node: the
// previews and the thumbnail switch, the changed mark when the node's time
// data changes, the description of the output, the kinds of input it
// accepts, and the one-preview-per-layer rule across the layer's video
// nodes, the layer precomp among them.
#include "fwd/video/LayerPrecompSourceNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fwdfx/layers/FwdLayerPrecompNode.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fxbase/application/Layer.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Node.h"
#include "scenegraph/modifiers/BaseModifierNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// A video node type as the system's ones are built: the base with the
// video flag and an embedded run-time video node.
class TestVideoNode : public FwdBaseVideoProcessingNode {
public:
    // The binding is made in the constructor body because m_node is a member and is only
    // constructed after the base constructor has returned.
    TestVideoNode() : FwdBaseVideoProcessingNode("Video Luminance", true, true, true) { BindSceneNode(&m_node); }
    // Members die before the base destructor runs, so the pointer is taken back here while m_node
    // still exists; otherwise the base would be left bound to a destroyed node.
    ~TestVideoNode() override { BindSceneNode(nullptr); }
    Fwd::VideoProcessingBaseNode m_node;
};

// Lets a unique_ptr give a node up through Release() instead of delete.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

// Writes channel 0 and then reports the change by hand, because the checks that follow depend on
// the node's reaction to it. A failed ASSERT_NE leaves only this helper, so the calling test goes
// on with the value unset.
void Set(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// A missing or non-numeric property reads as -1, which no test here expects, so a misspelt name
// fails the comparison instead of passing as "off".
float Value(FXBase::Node& node, const char* name)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    return number ? number->GetChannelValue(0) : -1.0f;
}

TEST(VideoNodeBase, PushesPreviewsAndDescribesItsOutput)
{
    Held<TestVideoNode> node(new TestVideoNode());
    node->Activate();
    EXPECT_EQ(node->m_node.m_previewInViewport, 0);
    // Alpha goes on first so that the plain preview, set next, has something to clear: a node
    // shows one of the two at a time.
    Set(*node, "Preview Alpha In Viewport", 1);
    EXPECT_EQ(node->m_node.m_previewAlphaInViewport, 1);
    Set(*node, "Preview In Viewport", 1);
    EXPECT_EQ(node->m_node.m_previewInViewport, 1);
    EXPECT_EQ(node->m_node.m_previewAlphaInViewport, 0);

    // With no output size there is no text at all; once both sides are set, the text starts with a
    // space.
    EXPECT_EQ(node->GetDescription(), "");
    node->m_node.m_outputWidth = 1920;
    node->m_node.m_outputHeight = 1080;
    EXPECT_EQ(node->GetDescription(), " 1920 x 1080");

    EXPECT_TRUE(node->RequestThumbnail());
    EXPECT_EQ(node->m_node.m_thumbnailRequest, 1);
    // A disabled node turns the request down. Only the return value tells, since
    // m_thumbnailRequest still holds the 1 from the request before.
    node->m_node.m_enabled = 0;
    EXPECT_FALSE(node->RequestThumbnail());
}

TEST(VideoNodeBase, AChangedActiveFlagMarksTheChainForProcessing)
{
    Held<TestVideoNode> node(new TestVideoNode());
    node->Activate();
    FXBase::UpdateContext context;
    // The first update absorbs whatever counts as changed on a new node. The mark is then cleared
    // by hand, so the next two updates show that only the visibility change sets it again.
    node->Update(context);
    node->m_node.m_needsProcessing = 0;
    node->Update(context);
    EXPECT_EQ(node->m_node.m_needsProcessing, 0) << "nothing changed";
    node->SetVisible(false);
    node->Update(context);
    EXPECT_EQ(node->m_node.m_needsProcessing, 1);
}

// Type ids are built from prime factors, so a multiple such as kGeneratorPrime * 3 stands for a
// derived type and is accepted like its base. Zero leaves no remainder under any prime, so it
// needs its own refusal.
TEST(VideoNodeBase, AcceptsImageProducingKindsPlainNodesAndModifiers)
{
    struct Case {
        uint32_t typeId;
        bool accepted;
    } cases[] = {
        {Fwd::VideoProcessingBaseNode::kTypeId, true},
        {Fwd::LayerPrecompSourceNode::kTypeId, true},
        {Fwd::VideoProcessingBaseNode::kGeneratorPrime * 3, true},
        {Fwd::VideoProcessingBaseNode::kPostProcessPrime, true},
        {Scenegraph::Node::kTypeId, true},
        {Scenegraph::BaseModifierNode::kTypeId * 7, true},
        {Fwd::ImagePlaneNode::kTypeId, false}, // a node, but not a plain one
        {0, false},
    };
    Held<FwdLayerPrecompNode> precomp(new FwdLayerPrecompNode());
    Held<TestVideoNode> video(new TestVideoNode());
    for (const Case& c : cases) {
        EXPECT_EQ(video->AcceptsInputType(c.typeId), c.accepted) << c.typeId;
        EXPECT_EQ(precomp->AcceptsInputType(c.typeId), c.accepted) << c.typeId;
    }
}

TEST(VideoNodeBase, OnlyOneNodeOfALayerPreviews)
{
    Held<TestVideoNode> a(new TestVideoNode());
    Held<TestVideoNode> b(new TestVideoNode());
    Held<FwdLayerPrecompNode> precomp(new FwdLayerPrecompNode());
    auto* layer = new FXBase::Layer();
    // The casts give the braced list a single element type; the three pointers have different
    // classes and the list could not be deduced without them.
    for (FXBase::Node* node : {static_cast<FXBase::Node*>(a.get()), static_cast<FXBase::Node*>(b.get()),
                               static_cast<FXBase::Node*>(precomp.get())}) {
        layer->AddNode(node);
        node->Activate();
    }
    // Setting the precomp's preview leaves b's alpha preview on, as the next two checks show, so
    // the loop starts with previews on two nodes.
    Set(*b, "Preview Alpha In Viewport", 1);
    Set(*precomp, "Preview In Viewport", 1);
    EXPECT_EQ(b->m_node.m_previewAlphaInViewport, 1);
    EXPECT_EQ(precomp->GetSourceNode().m_previewInViewport, 1);

    // Turning a preview on, or off, clears every other node's previews.
    for (float value : {1.0f, 0.0f}) {
        // b is switched on again in each pass, so that the second one, where a is set to 0, still
        // has a preview to clear.
        Set(*b, "Preview Alpha In Viewport", 1);
        Set(*a, "Preview In Viewport", value);
        EXPECT_EQ(Value(*a, "Preview In Viewport"), value);
        EXPECT_EQ(Value(*b, "Preview Alpha In Viewport"), 0.0f) << value;
        // Both the property and the run-time flag are checked, since a property could be reset
        // without the new value reaching the node that draws.
        EXPECT_EQ(b->m_node.m_previewAlphaInViewport, 0) << value;
        EXPECT_EQ(Value(*precomp, "Preview In Viewport"), 0.0f) << value;
        EXPECT_EQ(precomp->GetSourceNode().m_previewInViewport, 0) << value;
    }
    layer->Release();
}

TEST(VideoNodeBase, AThumbnailKeepsTheOutputsAspect)
{
    // The width fills the square and the height follows: 160 * 1080 / 1920 = 90. The 70 rows left
    // over are split evenly, so the result is {0, 35, 160, 125}.
    const int32_t rect[4] = {0, 0, 160, 160};
    int32_t out[4];
    FitThumbnail(rect, 1920, 1080, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 160);
    EXPECT_EQ(out[3] - out[1], 90);
    EXPECT_EQ(out[1], 35);
}

} // namespace

namespace {

// The generator is neither activated nor put in a layer, so the exclusion between its two previews
// has to work on its properties alone: the one set last wins.
TEST(GeneratorNodeBase, KeepsOnePreviewAndOffersTheSequenceExport)
{
    Held<FwdBaseGeneratorNode> generator(new FwdBaseGeneratorNode("Noise"));
    Set(*generator, "Preview In Viewport", 1);
    Set(*generator, "Preview Alpha In Viewport", 1);
    EXPECT_EQ(Value(*generator, "Preview In Viewport"), 0.0f);
    EXPECT_EQ(Value(*generator, "Preview Alpha In Viewport"), 1.0f);

    std::vector<FXBase::NodeAction> actions;
    generator->ListActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Export Image Sequence");
    EXPECT_EQ(actions[0].m_flag1, 1);
}

} // namespace
