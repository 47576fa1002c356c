// "Gradient 2D", "Tilt Shift", "Depth of Field" and "Bokeh DOF" node
// types: each property's default and what activation and later changes
// push into the run-time node (modes, visibility, envelopes, colours); the
// drop-down answers.
#include "fwd/postfx/BokehDepthOfFieldPostProcess.h"
#include "fwd/postfx/DepthOfField.h"
#include "fwd/postfx/Gradient2DNode.h"
#include "fwd/postfx/TiltShiftPostProcess.h"
#include "fwdfx/postfx/FwdBokehDepthOfField.h"
#include "fwdfx/postfx/FwdDepthOfField.h"
#include "fwdfx/postfx/FwdGradient2DNode.h"
#include "fwdfx/postfx/FwdTiltShift.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Builds four editor node types directly, without a document, and follows their number properties
// into the run-time nodes. Small helpers find a property by group and name, change its first
// channel and notify the node, or sample an envelope at time 0. Defaults are read from the
// properties before activation; the push checks call Activate first, take a reference to the
// run-time node and expect later changes to appear through that same reference. The nodes are held
// by unique pointers whose deleter calls Release instead of delete.
struct GradientTiltRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// One deleter serves each node type here, because it takes the base class pointer and the held
// pointer converts to it.
template <class T>
using GradientTiltHeld = std::unique_ptr<T, GradientTiltRelease>;

// Null can mean two things: the node has no property of that name in that group, or the property
// is there but is not a number. A dynamic_cast of a null pointer simply gives null.
FXBase::PropertyNumber* GradientTiltNumber(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Changes a property in two steps whose order matters: the value is stored first, then the node is
// notified, so that it finds the new value when it reacts. Only channel 0 is written, so the other
// components of a colour would keep their values.
void GradientTiltSet(FXBase::Node& node, const char* group, const char* name, float value)
{
    FXBase::PropertyNumber* number = GradientTiltNumber(node, group, name);
    // A fatal check leaves only this helper, not the test that called it; the test records the
    // failure and carries on with its next line.
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// GetValue takes no time argument, so the envelope is evaluated at 0 first. A value pushed since
// the last evaluation is thereby taken into account.
float GradientTiltValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

// One row of a defaults table. Modes and flags are kept as floats too, because GetChannelValue is
// compared as a float for each kind of number property.
struct GradientTiltDefault {
    const char* group;
    const char* name;
    float value;
};

TEST(GradientTiltNodeType, EveryPropertyHasItsDefault)
{
    GradientTiltHeld<FwdGradient2DNode> gradient(new FwdGradient2DNode());
    GradientTiltHeld<FwdTiltShift> tilt(new FwdTiltShift());
    const GradientTiltDefault gradientDefaults[] = {
            {"Attributes", "Mode", 0},
            {"Attributes", "Apply Mode", 0},
            {"Attributes", "Visible", 1},
            {"Attributes", "Transition Mode", 0},
            {"Attributes", "Transition Time", 10},
            {"Attributes", "Transition Blend Duration", 2},
            {"Attributes", "Alpha", 1},
            {"Attributes", "Inner Range", 0},
            {"Attributes", "Outer Range", 1},
            {"Attributes", "Falloff Power", 1},
            {"Distortion", "Distortion Amount", 0},
            {"Distortion", "Distortion Scale", 5},
    };
    for (const GradientTiltDefault& d : gradientDefaults) {
        FXBase::PropertyNumber* number = GradientTiltNumber(*gradient, d.group, d.name);
        // A missing property ends the whole test here, since the next line would dereference null,
        // while a wrong value is only recorded and the loop goes on to the next row.
        ASSERT_NE(number, nullptr) << d.name;
        EXPECT_FLOAT_EQ(number->GetChannelValue(0), d.value) << d.name;
    }
    // A table row holds a single value, so the colours are checked apart, by one component each:
    // the fourth of Colour 0 and the first of Colour 1.
    EXPECT_FLOAT_EQ(GradientTiltNumber(*gradient, "Attributes", "Colour 0")->GetChannelValue(3), 1.0f);
    EXPECT_FLOAT_EQ(GradientTiltNumber(*gradient, "Attributes", "Colour 1")->GetChannelValue(0), 1.0f);
    EXPECT_NE(gradient->FindProperty("Attributes", "Shader"), nullptr);
    EXPECT_STREQ(gradient->GetTypeName(), "Gradient 2D");

    // Mode starts at 1 here, unlike the gradient's 0; the activation test shows that 1 stands for
    // kSprites.
    const GradientTiltDefault tiltDefaults[] = {
            {"Attributes", "Mode", 1},
            {"Attributes", "Blur Size", 0.05f},
            {"Attributes", "Max Sprite Size", 0.1f},
            {"Attributes", "Colour Difference Threshold", 0.05f},
            {"Attributes", "Apply To Opaque Objects Only", 0},
            {"Attributes", "Blend Amount", 1},
    };
    for (const GradientTiltDefault& d : tiltDefaults) {
        FXBase::PropertyNumber* number = GradientTiltNumber(*tilt, d.group, d.name);
        ASSERT_NE(number, nullptr) << d.name;
        EXPECT_FLOAT_EQ(number->GetChannelValue(0), d.value) << d.name;
    }
    EXPECT_NE(tilt->FindProperty("Attributes", "Shader"), nullptr);
    EXPECT_NE(tilt->FindProperty("Attributes", "Sprite Texture"), nullptr);
    EXPECT_STREQ(tilt->GetTypeName(), "Tilt Shift");
}

TEST(GradientTiltNodeType, ActivationAndChangesReachTheRuntimeNodes)
{
    GradientTiltHeld<FwdGradient2DNode> gradient(new FwdGradient2DNode());
    // Nothing has been set yet, so what the run-time node holds after this call comes from the
    // property defaults.
    gradient->Activate();
    // Taken once and used for the checks after each change, so the changes have to reach this
    // object and not a replacement for it.
    Fwd::Gradient2DNode& g = gradient->GetGradientNode();
    // The run-time default apply mode (object shading) is replaced by the document's.
    EXPECT_EQ(g.m_applyMode, Fwd::Gradient2DNode::kBackground);
    EXPECT_FLOAT_EQ(GradientTiltValue(g.m_outerRange), 1.0f);
    EXPECT_FLOAT_EQ(GradientTiltValue(g.m_transitionTime), 10.0f);
    EXPECT_FLOAT_EQ(GradientTiltValue(g.m_distortionScale), 5.0f);
    // From here each new value differs from its default, for example Visible goes from 1 to 0 and
    // Inner Range from 0 to 0.25, so a change that is not passed on is noticed.
    GradientTiltSet(*gradient, "Attributes", "Mode", 1);
    GradientTiltSet(*gradient, "Attributes", "Apply Mode", 3);
    GradientTiltSet(*gradient, "Attributes", "Visible", 0);
    GradientTiltSet(*gradient, "Attributes", "Transition Mode", 1);
    GradientTiltSet(*gradient, "Attributes", "Inner Range", 0.25f);
    GradientTiltSet(*gradient, "Distortion", "Distortion Amount", 0.5f);
    EXPECT_EQ(g.m_mode, Fwd::Gradient2DNode::kRadial);
    // Apply Mode 3, the last of the four entries in the drop-down test, maps to kApplyNone, just
    // as the default 0 gave kBackground above.
    EXPECT_EQ(g.m_applyMode, Fwd::Gradient2DNode::kApplyNone);
    EXPECT_FALSE(g.m_visible);
    EXPECT_EQ(g.m_transitionMode, Fwd::Gradient2DNode::kTimedFade);
    EXPECT_FLOAT_EQ(GradientTiltValue(g.m_innerRange), 0.25f);
    EXPECT_FLOAT_EQ(GradientTiltValue(g.m_distortionAmount), 0.5f);
    // No change touched Colour 1, so this is still the default from activation.
    EXPECT_FLOAT_EQ(g.m_colour1[0], 1.0f);

    GradientTiltHeld<FwdTiltShift> tilt(new FwdTiltShift());
    tilt->Activate();
    Fwd::TiltShiftPostProcess& t = tilt->GetPostProcess();
    EXPECT_EQ(t.m_mode, Fwd::TiltShiftPostProcess::kSprites);
    EXPECT_FLOAT_EQ(GradientTiltValue(t.m_blurSize), 0.05f);
    EXPECT_FLOAT_EQ(GradientTiltValue(t.m_colourDifferenceThreshold), 0.05f);
    GradientTiltSet(*tilt, "Attributes", "Mode", 0);
    GradientTiltSet(*tilt, "Attributes", "Blur Size", 0.2f);
    GradientTiltSet(*tilt, "Attributes", "Apply To Opaque Objects Only", 1);
    // Mode has moved from its default 1 (kSprites) to 0 (kBlur).
    EXPECT_EQ(t.m_mode, Fwd::TiltShiftPostProcess::kBlur);
    EXPECT_FLOAT_EQ(GradientTiltValue(t.m_blurSize), 0.2f);
    // The property was set to 1 three lines up and the run-time flag must still be false. The
    // depth of field test expects the opposite: there the property of the same name is passed on.
    EXPECT_FALSE(t.m_solidGeometryOnly) << "the flag stays in the document";
}

TEST(GradientTiltNodeType, TheDropDownsListTheirEntries)
{
    GradientTiltHeld<FwdGradient2DNode> gradient(new FwdGradient2DNode());
    GradientTiltHeld<FwdTiltShift> tilt(new FwdTiltShift());
    // The node pointers are borrowed; the two holders above are declared first and outlive the
    // table.
    struct Case {
        FXBase::Node* node;
        const char* name;
        size_t entries;
    } cases[] = {
            {gradient.get(), "Mode", 2},
            {gradient.get(), "Apply Mode", 4},
            {gradient.get(), "Transition Mode", 2},
            {tilt.get(), "Mode", 3},
    };
    for (const Case& c : cases) {
        // A request carries one code and one property, so the widget kind and the entries are
        // asked for separately, and each answer is read from its own field.
        FXBase::PropertyRequest widget(FXBase::PropertyRequest::REQUEST_WIDGET_KIND,
                                       c.node->FindProperty("Attributes", c.name));
        EXPECT_TRUE(c.node->DescribeProperty(widget)) << c.name;
        EXPECT_EQ(widget.m_widgetKind, FXBase::PropertyRequest::WIDGET_DROPDOWN) << c.name;
        FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                     c.node->FindProperty("Attributes", c.name));
        EXPECT_TRUE(c.node->DescribeProperty(list)) << c.name;
        // Only the number of entries is compared, so renaming an entry passes while adding or
        // removing one fails.
        EXPECT_EQ(list.m_listEntries.size(), c.entries) << c.name;
    }
}

TEST(GradientTiltNodeType, TheDepthOfFieldTypesHaveTheirDefaultsAndPushThem)
{
    GradientTiltHeld<FwdDepthOfField> dof(new FwdDepthOfField());
    GradientTiltHeld<FwdBokehDepthOfField> bokeh(new FwdBokehDepthOfField());
    const GradientTiltDefault dofDefaults[] = {
            {"Attributes", "Blend Amount", 1},          {"Attributes", "Max Blur Size", 0.1f},
            {"Attributes", "Sampling Quality", 1},      {"Attributes", "Sample Shape", 0},
            {"Attributes", "Sample Shape Rotation", 0}, {"Attributes", "Apply To Opaque Objects Only", 1},
    };
    for (const GradientTiltDefault& d : dofDefaults) {
        FXBase::PropertyNumber* number = GradientTiltNumber(*dof, d.group, d.name);
        ASSERT_NE(number, nullptr) << d.name;
        EXPECT_FLOAT_EQ(number->GetChannelValue(0), d.value) << d.name;
    }
    // FindProperty gives null for a name that the group does not have, so this pins down that the
    // node offers no "Active" property there.
    EXPECT_EQ(dof->FindProperty("Attributes", "Active"), nullptr);
    EXPECT_STREQ(dof->GetTypeName(), "Depth of Field");
    const GradientTiltDefault bokehDefaults[] = {
            {"Attributes", "Blur Size", 20},
            {"Attributes", "Difference Threshold", 0.05f},
            {"Attributes", "Luminance Threshold", 2},
            {"Attributes", "Max Sprite Luminance", 10},
            {"Attributes", "Apply To Opaque Objects Only", 1},
            {"Attributes", "Apply To Particles Only", 0},
    };
    for (const GradientTiltDefault& d : bokehDefaults) {
        FXBase::PropertyNumber* number = GradientTiltNumber(*bokeh, d.group, d.name);
        ASSERT_NE(number, nullptr) << d.name;
        EXPECT_FLOAT_EQ(number->GetChannelValue(0), d.value) << d.name;
    }
    EXPECT_STREQ(bokeh->GetTypeName(), "Bokeh DOF");

    dof->Activate();
    Fwd::DepthOfField& d = dof->GetPostProcess();
    // The default 1 must arrive as true, and the change to 0 below must clear it, so the flag is
    // followed in both directions.
    EXPECT_TRUE(d.m_solidGeometryOnly);
    GradientTiltSet(*dof, "Attributes", "Sample Shape", 1);
    // A value between two whole numbers shows that the quality travels as a float and is not
    // rounded like a mode.
    GradientTiltSet(*dof, "Attributes", "Sampling Quality", 1.5f);
    GradientTiltSet(*dof, "Attributes", "Apply To Opaque Objects Only", 0);
    EXPECT_EQ(d.m_sampleShape, Fwd::DepthOfField::kHexagon);
    EXPECT_FLOAT_EQ(GradientTiltValue(d.m_samplingQuality), 1.5f);
    // Max Blur Size was not changed, so it must still have the value from activation after the
    // three changes to other properties.
    EXPECT_FLOAT_EQ(GradientTiltValue(d.m_maxBlurSize), 0.1f);
    EXPECT_FALSE(d.m_solidGeometryOnly);

    bokeh->Activate();
    Fwd::BokehDepthOfFieldPostProcess& b = bokeh->GetPostProcess();
    // The envelope keeps the property's own unit, 20; the scaling to a fraction of the image is
    // tested separately through BlurSizeFor below.
    EXPECT_FLOAT_EQ(GradientTiltValue(b.m_blurSize), 20.0f);
    EXPECT_FLOAT_EQ(GradientTiltValue(b.m_luminanceThreshold), 2.0f);
    GradientTiltSet(*bokeh, "Attributes", "Apply To Particles Only", 1);
    EXPECT_EQ(b.m_particlesOnly, 1);
    // The property's default is 1, so a run-time flag that followed it would be true after
    // activation.
    EXPECT_FALSE(b.m_solidGeometryOnly) << "the opaque-only flag stays in the document";
    // Blur sizes are limited to 0..50 (in 1/1024 of the image).
    EXPECT_FLOAT_EQ(Fwd::BokehDepthOfFieldPostProcess::BlurSizeFor(-3), 0.0f);
    // 80 is cut to 50 before the division, giving about 0.049; without the limit it would be about
    // 0.078.
    EXPECT_FLOAT_EQ(Fwd::BokehDepthOfFieldPostProcess::BlurSizeFor(80), 50.0f / 1024.0f);
}

} // namespace
