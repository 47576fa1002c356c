// The node types of "FXAA", "Fog Scattering", "FFT Blur / Glow" and
// "Motion Blur": their "Attributes" in order with their defaults, what the
// apply step pushes into the run-time node, the editor answers, and the rule
// that a run-time node of another class gets none of the type's own values.
#include "fwd/postfx/InvertPostProcess.h"
#include "fwdfx/postfx/FwdFFTBlur.h"
#include "fwdfx/postfx/FwdFXAANode.h"
#include "fwdfx/postfx/FwdFogScatteringPostProcess.h"
#include "fwdfx/postfx/FwdObjectMotionBlur.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Deleter for nodes that a test creates with new: it gives up the reference through Release()
// instead of deleting the object directly. unique_ptr does not call it for a null pointer.
struct SsRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Owns a node for the length of a test, so it is released even when a failed ASSERT returns early.
template <class T> using SsHeld = std::unique_ptr<T, SsRelease>;

// "name=default" of every property of "Attributes", in order.
std::vector<std::string> SsAttributes(FXBase::Node& node)
{
    // Finds the group through its "Shader" property, which all four types have. If that property
    // or its parent group is missing, the loop does not run and the empty result fails the
    // comparison in the caller.
    std::vector<std::string> out;
    const FXBase::Property* anchor = node.FindProperty("Attributes", "Shader");
    const FXBase::PropertyGroup* group = anchor ? anchor->GetParentGroup() : nullptr;
    for (int32_t i = 0; group && i < group->GetNumProperties(); ++i) {
        const FXBase::Property* p = group->GetProperty(i);
        // Uses the default text, not the current value. The two can differ: a new FFT blur lists
        // "Blend Mode (RGB)=1" although its current value is 2.
        out.push_back(p->GetName() + "=" + p->GetDefaultText());
    }
    return out;
}

// Changes a property as an edit would: it writes the first channel, then tells the node. The
// second step is what the tests depend on, since they read the run-time node straight after this
// call without applying anything themselves.
void SsSet(FXBase::Node& node, const char* name, float value)
{
    // The cast gives null both for an unknown name and for a property that is not a number. The
    // ASSERT then returns from this helper only; the calling test is marked as failed but goes on.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// Evaluates the envelope at time 0 before reading it, because GetValue() takes no time and returns
// what the last evaluation left.
float SsValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(ScreenSpaceNodeTypes, EachTypeRegistersItsAttributesInOrderWithTheirDefaults)
{
    // The nodes are not activated for the list checks; their properties must exist as soon as the
    // constructor has run.
    SsHeld<FwdFXAANode> fxaa(new FwdFXAANode());
    SsHeld<FwdFogScatteringPostProcess> fog(new FwdFogScatteringPostProcess());
    SsHeld<FwdFFTBlur> fft(new FwdFFTBlur());
    SsHeld<FwdObjectMotionBlur> motion(new FwdObjectMotionBlur());
    // The lists are compared as text and in order, so an added, moved or removed property fails,
    // and so does a default written "1" where "1.0" is expected.
    EXPECT_EQ(SsAttributes(*fxaa), (std::vector<std::string>{"Shader=0", "Active=1"}));
    // Fog has a "Blend Amount" but no blend modes, and its default is 0.2 where the FFT and motion
    // blurs start at 1.
    EXPECT_EQ(SsAttributes(*fog),
              (std::vector<std::string>{"Shader=0", "Fog Colour=0.6,0.6,0.6,1", "Sun Colour=1,0.8,0.5,1",
                                        "Fog Density=0.2", "Blend Amount=0.2", "Sun Intensity=1", "Sun Falloff=0.5",
                                        "Fog Height Offset=0", "Max Distance=300", "Max Fog Intensity=10",
                                        "Sun Heading=0", "Sun Pitch=0"}));
    EXPECT_EQ(SsAttributes(*fft),
              (std::vector<std::string>{"Blend Amount=1", "Blend Mode (RGB)=1", "Blend Mode (Alpha)=1", "Shader=0",
                                        "Blur Shape Texture=0", "Downsample Iterations=2", "Blur Size=1.0",
                                        "Threshold=0.0"}));
    // "Shader" comes last here and first in the FXAA and fog lists; the order is a property of
    // each type.
    EXPECT_EQ(SsAttributes(*motion),
              (std::vector<std::string>{"Blend Amount=1", "Active=1", "Blur Scale=1", "Direction Mode=0",
                                        "Depth Test Enabled=1", "Lock Frame Rate=0", "Locked Frame Rate=30",
                                        "Limit Blur Length=0", "Max Blur Length=0.5", "Line Trace Mode=0",
                                        "Line Step Size=4", "Apply To Opaque Objects Only=0", "Shader=0"}));
    EXPECT_STREQ(fxaa->GetTypeName(), "FXAA");
    EXPECT_STREQ(fog->GetTypeName(), "Fog Scattering");
    EXPECT_STREQ(fft->GetTypeName(), "FFT Blur / Glow");
    // The type name and the name of a new node differ for this type, so one cannot be used in
    // place of the other.
    EXPECT_STREQ(motion->GetTypeName(), "Object Motion Blur");
    EXPECT_EQ(motion->GetName(), "Motion Blur");
    // A new FFT blur glows: its colour blend is "Additive".
    auto* mode = dynamic_cast<FXBase::PropertyNumber*>(fft->FindProperty("Attributes", "Blend Mode (RGB)"));
    ASSERT_NE(mode, nullptr);
    EXPECT_FLOAT_EQ(mode->GetChannelValue(0), 2.0f);
    // Activating the node carries the property values to the run-time side, where the blend mode
    // must arrive as the current 2 and not as the listed default 1.
    fft->Activate();
    EXPECT_EQ(fft->GetPostProcess().m_blendModeColour, 2);
}

TEST(ScreenSpaceNodeTypes, ApplyingPushesEveryValueIntoTheRuntimeNode)
{
    SsHeld<FwdFogScatteringPostProcess> fog(new FwdFogScatteringPostProcess());
    fog->Activate();
    Fwd::FogScatteringPostProcess& f = fog->GetPostProcess();
    // The colours are plain arrays in the run-time node, so they are read directly, without
    // evaluating an envelope.
    EXPECT_FLOAT_EQ(f.m_fogColour[0], 0.6f);
    EXPECT_FLOAT_EQ(f.m_sunColour[1], 0.8f);
    // Pairs each property name with the envelope it must drive. The pointers go into the post
    // process owned by fog, which lives to the end of the test.
    const std::pair<const char*, Scenegraph::Envelope*> fogValues[] = {
        {"Fog Density", &f.m_fogDensity},         {"Blend Amount", &f.m_blendAmount},
        {"Sun Intensity", &f.m_sunIntensity},     {"Sun Falloff", &f.m_sunFalloff},
        {"Fog Height Offset", &f.m_fogHeightOffset}, {"Max Distance", &f.m_maxDistance},
        {"Max Fog Intensity", &f.m_maxFogIntensity}, {"Sun Heading", &f.m_sunHeading},
        {"Sun Pitch", &f.m_sunPitch}};
    // Every property gets its own number: 1.5 for "Fog Density", 2.5 for "Blend Amount", and so on
    // up to 9.5 for "Sun Pitch". A property wired to the wrong envelope therefore leaves the
    // expected one with a different value.
    float value = 1.5f;
    for (const auto& [name, envelope] : fogValues) {
        SsSet(*fog, name, value);
        EXPECT_FLOAT_EQ(SsValue(*envelope), value) << name;
        value += 1.0f;
    }

    SsHeld<FwdFFTBlur> fft(new FwdFFTBlur());
    fft->Activate();
    Fwd::FFTBlurPostProcess& b = fft->GetPostProcess();
    EXPECT_EQ(b.m_downsampleCount, 2);
    EXPECT_FLOAT_EQ(SsValue(b.m_blurSize), 1.0f);
    // Sent as a float like every number property, but it lands in an integer count. The reference
    // b sees the new values because the edit updates the same run-time node.
    SsSet(*fft, "Downsample Iterations", 3);
    SsSet(*fft, "Blur Size", 7.5f);
    SsSet(*fft, "Threshold", 0.25f);
    EXPECT_EQ(b.m_downsampleCount, 3);
    EXPECT_FLOAT_EQ(SsValue(b.m_blurSize), 7.5f);
    EXPECT_FLOAT_EQ(SsValue(b.m_threshold), 0.25f);
    EXPECT_EQ(b.GetShapeTexture(), nullptr);

    SsHeld<FwdObjectMotionBlur> motion(new FwdObjectMotionBlur());
    motion->Activate();
    Fwd::ObjectMotionBlur& m = motion->GetPostProcess();
    EXPECT_EQ(m.m_depthTest, 1);
    EXPECT_FLOAT_EQ(SsValue(m.m_lineStepSize), 4.0f);
    EXPECT_FLOAT_EQ(SsValue(m.m_maxBlurLength), 0.5f);
    // A 5 is given on purpose: the run-time flag must become 1, not a copy of the number.
    SsSet(*motion, "Lock Frame Rate", 5);
    SsSet(*motion, "Depth Test Enabled", 0);
    SsSet(*motion, "Direction Mode", 1);
    SsSet(*motion, "Limit Blur Length", 1);
    SsSet(*motion, "Line Trace Mode", 1);
    SsSet(*motion, "Blur Scale", 2.5f);
    SsSet(*motion, "Locked Frame Rate", 25.0f);
    SsSet(*motion, "Blend Amount", 0.5f);
    EXPECT_EQ(m.m_lockFrameRate, 1) << "any non-zero value locks";
    EXPECT_EQ(m.m_depthTest, 0);
    EXPECT_EQ(m.m_directionMode, 1);
    EXPECT_EQ(m.m_limitBlurLength, 1);
    EXPECT_EQ(m.m_lineTraceMode, 1);
    EXPECT_FLOAT_EQ(SsValue(m.m_blurScale), 2.5f);
    EXPECT_FLOAT_EQ(SsValue(m.m_lockedFrameRate), 25.0f);
    EXPECT_FLOAT_EQ(SsValue(m.m_blendAmount), 0.5f);
    EXPECT_FALSE(m.m_solidGeometryOnly);
    // The flag is false before and after this edit, so the pair of checks pins that the property
    // is not passed on.
    SsSet(*motion, "Apply To Opaque Objects Only", 1);
    EXPECT_FALSE(m.m_solidGeometryOnly) << "kept in the document only";

    SsHeld<FwdFXAANode> fxaa(new FwdFXAANode());
    fxaa->Activate();
    // "Active" is a number and not a flag: 0.05 must arrive unrounded.
    SsSet(*fxaa, "Active", 0.05f);
    EXPECT_FLOAT_EQ(SsValue(fxaa->GetPostProcess().m_active), 0.05f);
    EXPECT_EQ(fxaa->GetPostProcess().GetShader(), nullptr);
}

TEST(ScreenSpaceNodeTypes, EditorAnswersAndARuntimeNodeOfAnotherClassGetsNoneOfTheTypesValues)
{
    SsHeld<FwdObjectMotionBlur> motion(new FwdObjectMotionBlur());
    motion->Activate();
    // Builds a request for one "Attributes" property, has the node fill it in and returns it. The
    // result must be used within the same statement or stored, as a temporary request is destroyed
    // at the end of the full expression. EXPECT is used because ASSERT cannot return from a lambda
    // that yields a value.
    auto ask = [&](FXBase::Node& node, int32_t code, const char* name) {
        auto request = std::make_unique<FXBase::PropertyRequest>(code, node.FindProperty("Attributes", name));
        EXPECT_TRUE(node.DescribeProperty(*request)) << name;
        return request;
    };
    using R = FXBase::PropertyRequest;
    for (const char* name : {"Apply To Opaque Objects Only", "Lock Frame Rate", "Limit Blur Length", "Depth Test Enabled"})
        EXPECT_EQ(ask(*motion, R::REQUEST_WIDGET_KIND, name)->m_widgetKind, R::WIDGET_CHECKBOX) << name;
    for (const char* name : {"Line Trace Mode", "Direction Mode"})
        EXPECT_EQ(ask(*motion, R::REQUEST_WIDGET_KIND, name)->m_widgetKind, R::WIDGET_DROPDOWN) << name;
    const auto modes = ask(*motion, R::REQUEST_LIST_ENTRIES, "Line Trace Mode");
    ASSERT_EQ(modes->m_listEntries.size(), 2u);
    EXPECT_EQ(modes->m_listEntries[1].m_displayText, "Stepped Samples (Faster)");
    // Dependent values are enabled by their switches.
    struct Enabled {
        const char* name;
        const char* control;
    } enabled[] = {{"Locked Frame Rate", "Lock Frame Rate"}, {"Max Blur Length", "Limit Blur Length"},
                   {"Line Step Size", "Line Trace Mode"}};
    // The switches start at 0, so the first question must come before the edit. For example "Max
    // Blur Length" is disabled until "Limit Blur Length" is set to 1.
    for (const Enabled& e : enabled) {
        EXPECT_FALSE(ask(*motion, R::REQUEST_ENABLED, e.name)->m_enabled) << e.name;
        SsSet(*motion, e.control, 1);
        EXPECT_TRUE(ask(*motion, R::REQUEST_ENABLED, e.name)->m_enabled) << e.name;
    }
    SsHeld<FwdFFTBlur> fft(new FwdFFTBlur());
    // Neither this node nor the fog node has been activated yet: the answers come from the
    // properties alone.
    EXPECT_EQ(ask(*fft, R::REQUEST_RESOURCE_TYPES, "Blur Shape Texture")->m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"}));
    EXPECT_EQ(ask(*fft, R::REQUEST_RESOURCE_TYPES, "Shader")->m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
    SsHeld<FwdFogScatteringPostProcess> fog(new FwdFogScatteringPostProcess());
    EXPECT_EQ(ask(*fog, R::REQUEST_WIDGET_KIND, "Sun Colour")->m_widgetKind, R::WIDGET_COLOUR);

    // The type's own values go to the embedded node when the target is foreign.
    fft->Activate();
    SsSet(*fft, "Downsample Iterations", 5);
    // Declared before the binding that points to it, so it is destroyed after the binding. It
    // belongs to the test and not to the FFT node.
    Fwd::InvertPostProcess other;
    FXBase::RuntimeNodeBinding binding;
    binding.SetNode(&other);
    fft->ApplyProperties(&binding);
    // The embedded node must still hold 5 after properties were applied to a target it does not
    // own. The foreign node receives only what all post processes share, here the FFT type's
    // additive colour blend, 2.
    EXPECT_EQ(fft->GetPostProcess().m_downsampleCount, 5);
    EXPECT_EQ(other.m_blendModeColour, 2) << "the common blend still reaches it";
}

} // namespace
