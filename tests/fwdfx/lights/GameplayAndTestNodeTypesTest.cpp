// "Gameplay Renderer" and "Lighting Test": their properties with their
// defaults, the widgets they describe, and what update and apply write
// into their run-time nodes.
#include "fwdfx/lights/FwdGameplayRendererNode.h"
#include "fwdfx/lights/FwdLightingTestNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Builds two node types on their own, without a document, and compares their registered defaults,
// editor answers and run-time state with fixed values. For the renderer, an edited property
// travels through the change notification and Update() into the run-time node. The nodes end
// through Release(), which the smart pointers' deleter calls in place of delete.
struct GameplayTypesRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

int32_t GameplayTypesWidget(FXBase::Node& node, const char* name)
{
    PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty("Attributes", name));
    // A non-fatal check, because a fatal ASSERT cannot return from a function that has a value to
    // give back.
    EXPECT_NE(request.m_property, nullptr) << name;
    node.DescribeProperty(request);
    return request.m_widgetKind;
}

TEST(GameplayAndTestNodeTypes, PropertiesWidgetsAndWhatTheyDrive)
{
    std::unique_ptr<FwdGameplayRendererNode, GameplayTypesRelease> renderer(new FwdGameplayRendererNode());
    EXPECT_STREQ(renderer->GetTypeName(), "Gameplay Renderer");
    auto* debug = dynamic_cast<FXBase::PropertyNumber*>(renderer->FindProperty("Attributes", "Debug Rendering"));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetChannelValue(0), 1.0f);
    EXPECT_EQ(GameplayTypesWidget(*renderer, "Debug Rendering"), PropertyRequest::WIDGET_CHECKBOX);
    // Moves the property off its default of 1, so the state expected after Update() differs from
    // the registered one.
    debug->SetChannelValue(0.0f, 0);
    renderer->OnPropertyChanged(debug);
    FXBase::UpdateContext update;
    renderer->Update(update);
    EXPECT_FALSE(renderer->GetRendererNode().m_debugRendering);

    std::unique_ptr<FwdLightingTestNode, GameplayTypesRelease> test(new FwdLightingTestNode());
    EXPECT_STREQ(test->GetTypeName(), "Lighting Test");
    ASSERT_NE(test->FindProperty("Attributes", "Shader"), nullptr);
    auto* gradient = dynamic_cast<FXBase::PropertyNumber*>(test->FindProperty("Attributes", "Gradient Test"));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetNumChannels(), 6);
    // Channels count from 0, so index 5 is the last of the six.
    EXPECT_FLOAT_EQ(gradient->GetChannelValue(5), 0.8f);
    EXPECT_EQ(GameplayTypesWidget(*test, "Gradient Test"), PropertyRequest::WIDGET_GRADIENT);
    // Without a "Shader" resource the run-time node has no shader.
    test->ApplyProperties(nullptr);
    EXPECT_EQ(test->GetLightingTestNode().m_shader, nullptr);
}

} // namespace
