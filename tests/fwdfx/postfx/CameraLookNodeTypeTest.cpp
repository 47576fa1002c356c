// The node types of "Colour Correction", "3D Object Outline", "Film
// Grading", "Noise", "RGB Distortion" and "Distortion": every float
// property reaches its run-time envelope and every switch its field (one
// table over the types), the answers about their widgets and choices, the
// slider hints, and the rule that a run-time node of another class gets
// none of the type's own values.
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwdfx/postfx/FwdColourCorrectionPostProcess.h"
#include "fwdfx/postfx/FwdDistortion.h"
#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"
#include "fwdfx/postfx/FwdNoisePostProcess.h"
#include "fwdfx/postfx/FwdOutlinePostProcess.h"
#include "fwdfx/postfx/FwdRGBDistortion.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Nodes are given up through Release() and not by delete, so a plain unique_ptr would end them the
// wrong way.
struct LookRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Owns a node for the length of a scope, so it is released even when a failed ASSERT leaves the
// test early.
template <class T>
using LookHeld = std::unique_ptr<T, LookRelease>;

// Returns null both when the property doesn't exist and when it isn't a number. The table test
// asserts on that; the second test uses the result directly.
FXBase::PropertyNumber* LookNumber(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// GetValue takes no time, so Evaluate has to come first to set the moment being read, here time 0.
float LookValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

// One float property: its default, and the envelope it drives.
struct LookFloat {
    const char* group;
    const char* name;
    // Expected in the property and in the envelope, and then the base of the changed value the
    // test writes.
    float defaultValue;
    // 0 for the single-valued properties. "Colour" has several: its channels 2 and 3 drive
    // m_colourB and m_colourA.
    int channel;
    // Takes the base class, so that rows for different run-time classes fit into one table.
    std::function<Scenegraph::Envelope&(Fwd::BasePostProcessNode&)> envelope;
};

// Turns a pointer to an envelope member into a function on the base node. Runtime is named by the
// caller and F is deduced. The static_cast is unchecked, so the result may only be called with a
// node that really is a Runtime.
template <class Runtime, class F>
std::function<Scenegraph::Envelope&(Fwd::BasePostProcessNode&)> LookEnv(F f)
{
    // The return type is spelled out because a lambda would otherwise deduce a plain Envelope and
    // lose the reference to the node's own member.
    return [f](Fwd::BasePostProcessNode& n) -> Scenegraph::Envelope& { return static_cast<Runtime&>(n).*f; };
}

struct LookType {
    const char* typeName;
    // Returns a newly created node that the caller must release; the test hands it straight to
    // LookHeld.
    std::function<FXBase::Node*()> make;
    // Gives the node's own post process, through the concrete class that LookOf knows.
    std::function<Fwd::BasePostProcessNode&(FXBase::Node&)> runtime;
    std::vector<LookFloat> floats;
};

// Builds the table entry for T, which needs a default constructor and GetPostProcess. The lambdas
// keep T's identity, so the test can loop over the types without naming them.
template <class T>
LookType LookOf(const char* typeName, std::vector<LookFloat> floats)
{
    return {typeName, [] { return new T(); },
            [](FXBase::Node& n) -> Fwd::BasePostProcessNode& { return static_cast<T&>(n).GetPostProcess(); },
            std::move(floats)};
}

// Holds a selection of properties from each type, with no node created until make is called. Group
// and property names are lookup keys and must match the type's own spelling letter for letter.
std::vector<LookType> LookTypes()
{
    using CC = Fwd::ColourCorrectionNode;
    using FG = Fwd::FilmGradingPostProcess;
    using NZ = Fwd::NoisePostProcess;
    using RD = Fwd::RGBDistortPostProcess;
    using DS = Fwd::DistortPostProcess;
    using OL = Fwd::OutlinePostProcessNode;
    return {
            LookOf<FwdColourCorrectionPostProcess>(
                    "Colour Correction", {{"Levels", "In White", 1, 0, LookEnv<CC>(&CC::m_inWhite)},
                                          {"Levels", "Gamma", 1, 0, LookEnv<CC>(&CC::m_gamma)},
                                          {"Levels", "Hue", 0, 0, LookEnv<CC>(&CC::m_hue)},
                                          {"Levels", "Saturation", 1, 0, LookEnv<CC>(&CC::m_saturation)},
                                          {"Colours", "Green", 1, 0, LookEnv<CC>(&CC::m_greenAll)},
                                          {"Colours - Hilights", "Blue Hi", 1, 0, LookEnv<CC>(&CC::m_blueHi)},
                                          {"Colours - Midtones", "Red Mid", 0.5f, 0, LookEnv<CC>(&CC::m_redMid)},
                                          {"Colours - Shadows", "Green Low", 0, 0, LookEnv<CC>(&CC::m_greenLow)},
                                          {"Attributes", "Active", 1, 0, LookEnv<CC>(&CC::m_active)}}),
            LookOf<FwdFilmGradingPostProcess>(
                    "Film Grading", {{"Attributes", "Blur Amount", 0.6f, 0, LookEnv<FG>(&FG::m_blurAmount)},
                                     {"Attributes", "Vignette Width", 0, 0, LookEnv<FG>(&FG::m_vignetteWidth)},
                                     {"Attributes", "Centre Y", 0, 0, LookEnv<FG>(&FG::m_centreY)}}),
            LookOf<FwdNoisePostProcess>("Noise Post Process",
                                        {{"Attributes", "Amount", 0.2f, 0, LookEnv<NZ>(&NZ::m_amount)},
                                         {"Attributes", "Animation Rate", 1000, 0, LookEnv<NZ>(&NZ::m_animationRate)},
                                         {"Attributes", "Decay", 0.8f, 0, LookEnv<NZ>(&NZ::m_decay)},
                                         {"Attributes", "Active", 1, 0, LookEnv<NZ>(&NZ::m_active)}}),
            LookOf<FwdRGBDistortion>("RGB Distortion",
                                     {{"Attributes", "Red Distortion", 1.1f, 0, LookEnv<RD>(&RD::m_redDistortion)},
                                      {"Attributes", "Disort Y Scale", 100, 0, LookEnv<RD>(&RD::m_distortYScale)},
                                      {"Attributes", "Speed", 1, 0, LookEnv<RD>(&RD::m_speed)}}),
            LookOf<FwdDistortion>("Distortion",
                                  {{"Attributes", "Pixel Noise X", 0.1f, 0, LookEnv<DS>(&DS::m_pixelNoiseX)},
                                   {"Attributes", "Distortion Amount", 1, 0, LookEnv<DS>(&DS::m_distortion)},
                                   {"Attributes", "Frame Glitch Amount", 1, 0, LookEnv<DS>(&DS::m_frameGlitchAmount)}}),
            LookOf<FwdOutlinePostProcess>(
                    "Outline", {{"Attributes", "Line Width", 1, 0, LookEnv<OL>(&OL::m_lineWidth)},
                                {"Attributes", "Normal Threshold", 0.2f, 0, LookEnv<OL>(&OL::m_normalThreshold)},
                                {"Attributes", "Depth Weight", 1, 0, LookEnv<OL>(&OL::m_depthAmount)},
                                {"Attributes", "Colour", 1, 2, LookEnv<OL>(&OL::m_colourB)},
                                {"Attributes", "Colour", 1, 3, LookEnv<OL>(&OL::m_colourA)}}),
    };
}

// Follows each value along its path: default in the property, default in the envelope, then a
// changed value in the envelope. Afterwards the same node is applied to a run-time node of the
// plain base class.
TEST(CameraLookNodeTypes, FloatPropertiesReachTheirEnvelopesAndOtherClassesGetNone)
{
    for (const LookType& type : LookTypes()) {
        LookHeld<FXBase::Node> node(type.make());
        // The base class gives access to GetTypeName, Activate and ApplyProperties for whichever
        // type the row made.
        auto* modifier = dynamic_cast<FwdBaseModifier*>(node.get());
        ASSERT_NE(modifier, nullptr) << type.typeName;
        EXPECT_STREQ(modifier->GetTypeName(), type.typeName);
        // Comes before the envelopes are read, which must then already hold the defaults.
        modifier->Activate();
        Fwd::BasePostProcessNode& runtime = type.runtime(*node);
        for (const LookFloat& f : type.floats) {
            FXBase::PropertyNumber* number = LookNumber(*node, f.group, f.name);
            ASSERT_NE(number, nullptr) << type.typeName << ": " << f.name;
            // Checked on the property first, so a wrong default there can be told from one lost on
            // the way to the envelope.
            EXPECT_FLOAT_EQ(number->GetChannelValue(f.channel), f.defaultValue) << type.typeName << ": " << f.name;
            EXPECT_FLOAT_EQ(LookValue(f.envelope(runtime)), f.defaultValue) << type.typeName << ": " << f.name;
            // 0.375 is 3/8, exact in binary, and moves every value off its default: 1000 becomes
            // 1000.375, and 0 becomes 0.375.
            number->SetChannelValue(f.defaultValue + 0.375f, f.channel);
            // Setting the channel is followed by an explicit notice to the node, and the envelope
            // must show the new value right after it, with no Update in between.
            node->OnPropertyChanged(number);
            EXPECT_FLOAT_EQ(LookValue(f.envelope(runtime)), f.defaultValue + 0.375f) << type.typeName << ": " << f.name;
        }
        // A run-time node of another class: the type's own values stay out.
        Fwd::BasePostProcessNode foreign;
        // Declared after the foreign node it points to, so it is destroyed before that node.
        FXBase::RuntimeNodeBinding binding;
        binding.SetNode(&foreign);
        modifier->ApplyProperties(&binding);
        // By now "Active" of Colour Correction and Noise has been raised to 1.375, so a 1 here
        // shows that the type's value was not written to the foreign node.
        EXPECT_FLOAT_EQ(LookValue(foreign.m_active), 1.0f) << type.typeName;
        EXPECT_EQ(foreign.GetShader(), nullptr) << type.typeName;
        // Telling for Outline, whose own run-time node has this switch on by default.
        EXPECT_FALSE(foreign.m_solidGeometryOnly) << type.typeName;
    }
}

// Takes four of the types in turn, each in its own block so that its node is released before the
// next one is made.
TEST(CameraLookNodeTypes, SwitchesSliderHintsAndAnswers)
{
    using R = FXBase::PropertyRequest;
    // Sends one question about a property of "Attributes" and returns the filled-in request by
    // value, so a caller can read the answer straight from the call. A node that declines to
    // answer fails the test under the property's name.
    auto ask = [](FXBase::Node& node, int32_t code, const char* name) {
        R request(code, node.FindProperty("Attributes", name));
        EXPECT_TRUE(node.DescribeProperty(request)) << name;
        return request;
    };
    // Colour Correction: slider maxima, the solid-geometry switch copied every frame.
    {
        LookHeld<FwdColourCorrectionPostProcess> node(new FwdColourCorrectionPostProcess());
        node->Activate();
        // The slider's upper end, a property of the number itself and not an answer to a request.
        EXPECT_FLOAT_EQ(LookNumber(*node, "Levels", "Hue")->GetMaxValue(), 6.0f);
        EXPECT_FLOAT_EQ(LookNumber(*node, "Levels", "Contrast")->GetMaxValue(), 2.0f);
        EXPECT_EQ(ask(*node, R::REQUEST_WIDGET_KIND, "Apply To Solid Geometry Only").m_widgetKind, R::WIDGET_CHECKBOX);
        // A checkbox property answers the list question too, with two entries.
        EXPECT_EQ(ask(*node, R::REQUEST_LIST_ENTRIES, "Apply To Solid Geometry Only").m_listEntries.size(), 2u);
        EXPECT_EQ(ask(*node, R::REQUEST_RESOURCE_TYPES, "Shader").m_allowedResourceTypes,
                  std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"});
        // Set without OnPropertyChanged on purpose: the value can then reach the run-time node
        // only through the Update below.
        LookNumber(*node, "Attributes", "Apply To Solid Geometry Only")->SetChannelValue(1, 0);
        FXBase::UpdateContext context;
        node->Update(context);
        EXPECT_TRUE(node->GetPostProcess().m_solidGeometryOnly);
    }
    // Film Grading: the normalised-steps switch.
    {
        LookHeld<FwdFilmGradingPostProcess> node(new FwdFilmGradingPostProcess());
        node->Activate();
        // On by default, so the 0 expected after the change can't be a value that was there all
        // along.
        EXPECT_EQ(node->GetPostProcess().m_normaliseSteps, 1);
        FXBase::PropertyNumber* steps = LookNumber(*node, "Attributes", "Normalise Blur Steps");
        // The first argument is the value, the second the channel.
        steps->SetChannelValue(0, 0);
        node->OnPropertyChanged(steps);
        EXPECT_EQ(node->GetPostProcess().m_normaliseSteps, 0);
        EXPECT_EQ(ask(*node, R::REQUEST_WIDGET_KIND, "Normalise Blur Steps").m_widgetKind, R::WIDGET_CHECKBOX);
    }
    // Noise: mode, white dots and cross-fade copied; attack and decay enabled in mode 2 only.
    {
        LookHeld<FwdNoisePostProcess> node(new FwdNoisePostProcess());
        node->Activate();
        EXPECT_EQ(ask(*node, R::REQUEST_LIST_ENTRIES, "Mode").m_listEntries.back().m_displayText,
                  "Time Filtered Points");
        EXPECT_EQ(ask(*node, R::REQUEST_WIDGET_KIND, "Mode").m_widgetKind, R::WIDGET_DROPDOWN);
        // Asked before the mode is changed: under the default mode the property must be disabled.
        EXPECT_FALSE(ask(*node, R::REQUEST_ENABLED, "Attack").m_enabled);
        // The names differ from the fields they fill: "RGB Noise" sets m_whiteDots and
        // "Interpolation" sets m_crossFade.
        for (const char* name : {"Mode", "RGB Noise", "Interpolation"}) {
            FXBase::PropertyNumber* number = LookNumber(*node, "Attributes", name);
            // "Mode" gets 2 and the two switches get 1. The std::string makes this a comparison of
            // text; two char pointers would compare addresses.
            number->SetChannelValue(std::string(name) == "Mode" ? 2.0f : 1.0f, 0);
            node->OnPropertyChanged(number);
        }
        EXPECT_EQ(node->GetPostProcess().m_mode, 2);
        EXPECT_EQ(node->GetPostProcess().m_whiteDots, 1);
        EXPECT_EQ(node->GetPostProcess().m_crossFade, 1);
        // Mode 2 is now set, which enables the property without the node being activated again.
        EXPECT_TRUE(ask(*node, R::REQUEST_ENABLED, "Decay").m_enabled);
    }
    // Outline: named "Outline", solid geometry by default, a colour widget, depth threshold hint.
    {
        LookHeld<FwdOutlinePostProcess> node(new FwdOutlinePostProcess());
        node->Activate();
        EXPECT_EQ(node->GetName(), "Outline");
        // Nothing has been set yet, so this is the type's own default.
        EXPECT_TRUE(node->GetPostProcess().m_solidGeometryOnly);
        // Unlike Colour Correction and Noise, this type must not offer "Active".
        EXPECT_EQ(node->FindProperty("Attributes", "Active"), nullptr);
        EXPECT_FLOAT_EQ(LookNumber(*node, "Attributes", "Depth Threshold")->GetMaxValue(), 5.0f);
        // One widget edits the whole property, although its channels drive separate envelopes.
        EXPECT_EQ(ask(*node, R::REQUEST_WIDGET_KIND, "Colour").m_widgetKind, R::WIDGET_COLOUR);
        EXPECT_EQ(ask(*node, R::REQUEST_WIDGET_KIND, "Apply To Solid Geometry Only").m_widgetKind, R::WIDGET_CHECKBOX);
    }
}

} // namespace
