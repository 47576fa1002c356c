// The layer precomp node type: the time at which it renders its source
// layer (time mode, speed, offset, loop), the size of its off-screen image
// and what its catalogue row creates.
#include "fwd/video/LayerPrecompSourceNode.h"
#include "fwdfx/layers/FwdLayerPrecompNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Input = FwdLayerPrecompNode::TimeInput;

namespace {

constexpr int32_t kPrecompRow = 52;

TEST(LayerPrecomp, MapsTheSourceLayersTimeByModeSpeedOffsetAndLoop)
{
    // Fills one set of inputs and lets a case change just the fields it is about. Unchanged, they
    // give the node relative answer: 300 - 100 = 200 for the first time, while 40 - 100 = -60 for
    // the second is raised to 0. The fields all hold different numbers, so a time read from the
    // wrong one shows in the result.
    auto with = [](auto change) {
        Input in;
        in.m_localTime = 300;
        in.m_localTime2 = 40;
        in.m_nodeStart = 100;
        in.m_sourceTime = 70;
        in.m_sourceTime2 = 80;
        in.m_runningTime = 55;
        in.m_length = 500;
        change(in);
        return in;
    };
    // Layer relative at half speed gives 300 * 0.5 = 150 and 40 * 0.5 = 20. A loop runs from its
    // start to the length, so 600 in a loop from 100 to 500 becomes 100 + (600 - 100) mod 400 =
    // 200, while 40 lies before the start and stays. A start of 900 is lowered to 499, which
    // leaves a loop one unit long and sends 700 to 499. With length 0 the start becomes -1, the
    // loop is still one unit long, and both times land on -1.
    struct Case {
        const char* what;
        Input in;
        double time, time2;
    } cases[] = {
        {"node relative", with([](Input&) {}), 200, 0},
        {"node relative at twice the speed; the second time stays at 0 or above",
         with([](Input& i) { i.m_speed = 2; }), 400, 0},
        {"node relative, second time inside the bar", with([](Input& i) { i.m_localTime2 = 150; }), 200, 50},
        {"layer relative", with([](Input& i) { i.m_mode = 1; i.m_speed = 0.5; }), 150, 20},
        {"global", with([](Input& i) { i.m_mode = 2; i.m_speed = 2; }), 140, 160},
        {"running time, speed not applied again", with([](Input& i) { i.m_mode = 3; i.m_speed = 3; }), 55, 55},
        {"unknown mode", with([](Input& i) { i.m_mode = 9; }), 0, 0},
        {"offset after the mode", with([](Input& i) { i.m_mode = 1; i.m_offset = -25; }), 275, 15},
        {"looping: 600 past a loop from 100 in 500",
         with([](Input& i) { i.m_mode = 1; i.m_localTime = 600; i.m_looping = true; i.m_loopStart = 100; }), 200, 40},
        {"looping start beyond the length is lowered to length - 1",
         with([](Input& i) { i.m_mode = 1; i.m_localTime = 700; i.m_looping = true; i.m_loopStart = 900; }), 499, 40},
        {"looping with a zero-length source stays finite",
         with([](Input& i) { i.m_mode = 1; i.m_looping = true; i.m_length = 0; }), -1, -1},
        {"not looping past the end", with([](Input& i) { i.m_mode = 1; i.m_localTime = 600; }), 600, 40},
    };
    for (const Case& c : cases) {
        const FwdLayerPrecompNode::Times t = FwdLayerPrecompNode::MapTime(c.in);
        EXPECT_DOUBLE_EQ(t.m_time, c.time) << c.what;
        EXPECT_DOUBLE_EQ(t.m_time2, c.time2) << c.what;
    }
}

TEST(LayerPrecomp, ImageSideFromTheSettingOrTheViewport)
{
    // A setting above zero wins over the viewport; zero or a negative one (-5) falls back to the
    // viewport's size. Either choice is then kept within 4 to 16384, so a setting of 2 and a
    // viewport of 1.5 both give 4.
    struct Case {
        int32_t setting;
        float viewport;
        uint32_t side;
    } cases[] = {
        {0, 640, 640}, {300, 640, 300}, {20000, 640, 16384}, {2, 640, 4}, {-5, 480, 480}, {0, 1.5f, 4}, {0, 1e9f, 16384},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FwdLayerPrecompNode::TargetSide(c.setting, c.viewport), c.side) << c.setting << " " << c.viewport;
}

TEST(LayerPrecomp, TheCatalogueRowCreatesItWithItsRuntimeNode)
{
    // A reinterpret_cast adjusts no address, so the row must hand back exactly the FXBase::Node
    // part of the object. The dynamic_cast then checks the class and gives null for a node of
    // another type.
    auto* node = dynamic_cast<FwdLayerPrecompNode*>(reinterpret_cast<FXBase::Node*>(DescribeEffect(5, kPrecompRow)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Layer Precomp");
    EXPECT_EQ(std::string(node->GetTypeName()), "Layer Precomp");
    EXPECT_EQ(node->GetColour(), 0xD5CA97);
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &node->GetSourceNode());
    EXPECT_EQ(node->GetDescription(), ""); // no source layer
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_WIDGET_KIND,
                                    node->FindProperty("Attributes", "Looping"));
    EXPECT_TRUE(node->DescribeProperty(request));
    EXPECT_EQ(request.m_widgetKind, FXBase::PropertyRequest::WIDGET_CHECKBOX);

    // The run-time node is a video source with the three time envelopes
    // after the image size.
    Fwd::LayerPrecompSourceNode& source = node->GetSourceNode();
    EXPECT_TRUE(source.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
    Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(source.GetEnvelopes(envelopes), 5);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) names.push_back(envelopes[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Image Width", "Image Height", "Update Active", "Time Offset",
                                               "Playback Speed"}));
    node->Release();
}

} // namespace
