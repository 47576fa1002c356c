// "Flat Colour" and what the generator node-type base hands to its run-time
// generator: the pushed values with the changed mark, the bound envelopes,
// the description, the thumbnail request, and the restart of the running
// time when the node leaves its range or its state is reset.
#include "fwd/generators/ClearGeneratorNode.h"
#include "fwd/render/RenderContext.h"
#include "fwdfx/generators/FwdClearGeneratorNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using Held = std::unique_ptr<FwdClearGeneratorNode, ReleaseNode>;

FXBase::PropertyNumber* Number(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

void Set(FXBase::Node& node, const char* group, const char* name, float value, int32_t channel = 0)
{
    FXBase::PropertyNumber* number = Number(node, group, name);
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, channel);
    node.OnPropertyChanged(number);
}

TEST(FlatColourNode, PushesItsValuesIntoTheGenerator)
{
    Held node(new FwdClearGeneratorNode());
    EXPECT_EQ(node->GetName(), "Flat Colour");
    EXPECT_STREQ(node->GetTypeName(), "Flat Colour");
    EXPECT_EQ(node->GetDescription(), " 256 x 256");
    ASSERT_TRUE(node->Activate());
    Fwd::ClearGeneratorNode& generator = node->GetGeneratorNode();
    EXPECT_EQ(node->GetGenerator(), &generator);
    EXPECT_TRUE(generator.m_parametersChanged);
    EXPECT_EQ(generator.m_blendMode, 1);
    EXPECT_EQ(generator.m_width, 256);

    generator.m_parametersChanged = false;
    Set(*node, "Rendering", "Colour", 0.25f, 1);
    Set(*node, "Attributes", "Width", 0);
    Set(*node, "Rendering", "Blend Mode", 4);
    Set(*node, "Attributes", "Static Image (Process Only Once)", 1);
    Set(*node, "Attributes", "Update Time Mode", 1);
    Set(*node, "Attributes", "Preview Alpha In Viewport", 1);
    EXPECT_TRUE(generator.m_parametersChanged);
    EXPECT_EQ(generator.m_baseColour[1], 0.25f);
    EXPECT_EQ(generator.m_width, 0); // clamped when the output is made
    EXPECT_EQ(generator.m_blendMode, 4);
    EXPECT_EQ(generator.m_staticImage, 1);
    EXPECT_EQ(generator.m_timeMode, 1);
    EXPECT_TRUE(generator.m_previewAlphaInViewport);
    EXPECT_FALSE(generator.m_previewInViewport);
    EXPECT_EQ(generator.m_currentShader, nullptr); // no "Shader" resource
    EXPECT_EQ(node->GetDescription(), " 0 x 256");

    // "Blend Amount" and "Active" drive the run-time envelopes.
    Set(*node, "Rendering", "Blend Amount", 0.75f);
    Set(*node, "Attributes", "Active", 0.0f);
    generator.m_blendAmount.Evaluate(0.0f);
    generator.m_active.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(generator.m_blendAmount.GetValue(), 0.75f);
    EXPECT_FLOAT_EQ(generator.m_active.GetValue(), 0.0f);

    // A frame whose values equal the pushed ones sets no changed mark (the
    // static image stays); one with another value does.
    generator.m_parametersChanged = false;
    FXBase::UpdateContext update;
    node->Update(update);
    EXPECT_FALSE(generator.m_parametersChanged);
    Number(*node, "Attributes", "Height")->SetChannelValue(32, 0);
    node->Update(update);
    EXPECT_TRUE(generator.m_parametersChanged);
    EXPECT_EQ(generator.m_height, 32);
}

TEST(FlatColourNode, LeavingTheRangeRestartsTheRunningTimeAndTheThumbnailAsksForTheImage)
{
    Held node(new FwdClearGeneratorNode());
    ASSERT_TRUE(node->Activate());
    Fwd::ClearGeneratorNode& generator = node->GetGeneratorNode();
    // Without a device nothing is drawn, but an emit advances the time.
    Fwd::RenderContext context;
    context.m_deltaTime = 0.5f;
    generator.Emit2D(&context, nullptr);
    EXPECT_DOUBLE_EQ(generator.GetGenerationTime(), 0.5);
    FXBase::TimeEvent time;
    node->OnEvent(time);
    EXPECT_DOUBLE_EQ(generator.GetGenerationTime(), 0.5);
    for (int type : {FXBase::EVENT_OUTOFRANGE, FXBase::EVENT_RESETSTATE}) {
        generator.Emit2D(&context, nullptr);
        std::unique_ptr<FXBase::Event> event;
        if (type == FXBase::EVENT_OUTOFRANGE) event = std::make_unique<FXBase::OutOfRangeEvent>();
        else event = std::make_unique<FXBase::ResetStateEvent>();
        node->OnEvent(*event);
        EXPECT_EQ(generator.GetGenerationTime(), 0.0) << type;
        EXPECT_EQ(generator.GetOutputTexture(), nullptr) << type;
    }

    EXPECT_FALSE(generator.m_outputRequested);
    EXPECT_TRUE(node->RequestThumbnail());
    EXPECT_TRUE(generator.m_outputRequested);
    generator.m_enabled = 0;
    EXPECT_FALSE(node->RequestThumbnail());
    const int32_t rect[4] = {0, 0, 16, 16};
    EXPECT_FALSE(node->DrawThumbnail(rect)); // no image yet
    // Without a save dialog (the player's case) the export writes nothing.
    node->RunAction("Export Image Sequence", nullptr);
}

} // namespace
