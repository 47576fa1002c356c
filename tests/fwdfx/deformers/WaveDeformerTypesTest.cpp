// The "Displacement Deformer", "Ripple Deformer", "Sine Deformer",
// "Turbulence Deformer", "Distortion Deformer" and "Displacement Map" node
// types: their own properties as registered (names, spelling, groups and
// defaults, after the base's), the values they hand their run-time
// deformer on apply (every envelope, the direction, the shader), and the
// direction drop-downs.
#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"
#include "fwdfx/deformers/FwdDisplacementMapNode.h"
#include "fwdfx/deformers/FwdDistortionDeformerNode.h"
#include "fwdfx/deformers/FwdRippleDeformerNode.h"
#include "fwdfx/deformers/FwdSineDeformerNode.h"
#include "fwdfx/deformers/FwdTurbulenceDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Runs six wave and displacement node types through one table-driven test. A case holds a factory,
// the expected property list and readers for the run-time deformer; the loop creates the node,
// compares its properties with those of a bare base node, sets new values, applies them and reads
// them back. The property list contains current values, so it has to be compared before anything
// is set. Nodes are released through this deleter instead of being deleted.
struct WaveTypesRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

// Every property as "group/name=default", in registration order per group.
std::vector<std::string> WaveTypesProperties(FXBase::Node& node)
{
    // Groups are walked in index order and properties in index order within them, so the result
    // also records the registration order that the cases below compare against.
    std::vector<std::string> out;
    for (int32_t g = 0; g < node.GetNumGroups(); ++g) {
        FXBase::PropertyGroup* group = node.GetGroup(g);
        for (int32_t p = 0; p < group->GetNumProperties(); ++p) {
            FXBase::Property* property = group->GetProperty(p);
            std::string text = group->GetName() + "/" + property->GetName();
            // The number is cut to four characters after being printed with six decimals: 0.05
            // becomes "0.050000" and then "0.05", while 10 becomes "10.000000" and then "10.0".
            // Expected texts must be written in this cut form, and differences past the fourth
            // character are not seen. A property that is not numeric, such as an image, keeps only
            // its group and name.
            if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property))
                text += "=" + std::to_string(number->GetChannelValue(0)).substr(0, 4);
            out.push_back(text);
        }
    }
    return out;
}

// The properties a type adds to those of the deformer base.
std::vector<std::string> WaveTypesOwnProperties(FXBase::Node& node)
{
    // A fresh base node supplies the list to subtract, so a property added to the base later drops
    // out of all the cases without editing them.
    std::unique_ptr<FwdBaseObjectDeformerNode, WaveTypesRelease> base(new FwdBaseObjectDeformerNode("Base", true));
    const std::vector<std::string> shared = WaveTypesProperties(*base);
    std::vector<std::string> out;
    // The match is on the whole text, value included. A type that registers a base property's name
    // with another default therefore still has it listed as its own, whereas an identical entry is
    // left out. The order of the remaining entries is kept.
    for (const std::string& p : WaveTypesProperties(node))
        if (std::find(shared.begin(), shared.end(), p) == shared.end()) out.push_back(p);
    return out;
}

// Describes one node type. The expected properties must stand in registration order, and the
// readers are called with that type's own run-time deformer, because they cast to it without a
// check.
struct WaveTypesCase {
    // Returns a new node that the caller takes over and must release.
    std::function<FwdBaseObjectDeformerNode*()> make;
    const char* typeName;
    std::vector<std::string> properties;
    // A property of the type set to 7 shows up in this run-time value.
    std::vector<std::pair<const char*, std::function<float(Fwd::BaseObjectDeformerNode&)>>> applied;
    const char* directionProperty; // null: none
};

// Builds a reader for one envelope member. The member's type is a parameter of its own, so it may
// be Envelope or a class derived from it. The member pointer is captured by value, so the reader
// can be stored in the table and called later.
template <class T, class Member>
std::function<float(Fwd::BaseObjectDeformerNode&)> WaveTypesEnvelope(Member T::*member)
{
    return [member](Fwd::BaseObjectDeformerNode& d) {
        Scenegraph::Envelope& e = static_cast<T&>(d).*member;
        // GetValue returns the result of the last evaluation, so the envelope is evaluated at time
        // 0 first.
        e.Evaluate(0.0f);
        return e.GetValue();
    };
}

TEST(WaveDeformerTypes, RegisterApplyAndDescribe)
{
    using DD = Fwd::DisplacementDeformerNode;
    using RD = Fwd::RippleDeformerNode;
    using SD = Fwd::SineDeformerNode;
    using TD = Fwd::TurbulenceDeformerNode;
    using XD = Fwd::DistortionDeformerNode;
    using MD = Fwd::DisplacementMapNode;
    // The animation rate is a member of the run-time base class, so one reader without a cast
    // serves all the types that list the property.
    const auto rate = [](Fwd::BaseObjectDeformerNode& d) {
        d.m_animationRate.Evaluate(0.0f);
        return d.m_animationRate.GetValue();
    };
    // A null direction name, as for turbulence and distortion, skips the drop-down checks. The
    // displacement map keeps its properties in a group called "Displacement" and not "Attributes",
    // which is why the loop below searches through the groups.
    const WaveTypesCase cases[] = {
        {[] { return new FwdDisplacementDeformerNode(); },
         "Displacement Deformer",
         {"Attributes/Displacement Amount=0.05", "Attributes/Noise Amount=1.00", "Attributes/Fractal Noise Amount=1.00",
          "Attributes/Fractal Noise Scale=1.00", "Attributes/Fractal Noise Threshold=0.00", "Attributes/Grid Amount=0.00",
          "Attributes/Texture Amount=0.00", "Attributes/Max Displacement=10.0", "Attributes/Animation Rate=0.00",
          "Attributes/Image", "Attributes/Displacment Direction=0.00"},
         {{"Displacement Amount", WaveTypesEnvelope(&DD::m_displacementAmount)},
          {"Noise Amount", WaveTypesEnvelope(&DD::m_noiseAmount)},
          {"Fractal Noise Amount", WaveTypesEnvelope(&DD::m_fractalNoiseAmount)},
          {"Fractal Noise Scale", WaveTypesEnvelope(&DD::m_fractalNoiseScale)},
          {"Fractal Noise Threshold", WaveTypesEnvelope(&DD::m_fractalNoiseThreshold)},
          {"Grid Amount", WaveTypesEnvelope(&DD::m_gridAmount)},
          {"Texture Amount", WaveTypesEnvelope(&DD::m_textureAmount)},
          {"Max Displacement", WaveTypesEnvelope(&DD::m_maxDisplacement)},
          {"Animation Rate", rate},
          {"Displacment Direction", [](Fwd::BaseObjectDeformerNode& d) {
               // The mode is a plain field and not an envelope, so it is converted to float to
               // share the reader signature.
               return float(static_cast<DD&>(d).m_displacementDirectionMode);
           }}},
         "Displacment Direction"},
        {[] { return new FwdRippleDeformerNode(); },
         "Ripple Deformer",
         {"Attributes/Displacement Amount=0.05", "Attributes/Max Displacement=10.0", "Attributes/Ripple Speed=1.00",
          "Attributes/Ripple Peak Sharpness=2.00", "Attributes/Ripple Scale=1.00", "Attributes/Ripple Repeat Rate=5.00",
          "Attributes/Displacment Direction=0.00"},
         {{"Displacement Amount", WaveTypesEnvelope(&RD::m_displacementAmount)},
          {"Max Displacement", WaveTypesEnvelope(&RD::m_maxDisplacement)},
          {"Ripple Speed", WaveTypesEnvelope(&RD::m_rippleSpeed)},
          {"Ripple Peak Sharpness", WaveTypesEnvelope(&RD::m_ripplePeakSharpness)},
          {"Ripple Scale", WaveTypesEnvelope(&RD::m_rippleScale)},
          {"Ripple Repeat Rate", WaveTypesEnvelope(&RD::m_rippleRepeatRate)}},
         "Displacment Direction"},
        {[] { return new FwdSineDeformerNode(); },
         "Sine Deformer",
         {"Attributes/Sine Scale Major Axis=1.00", "Attributes/Sine Scale Minor Axis=1.00",
          "Attributes/Displacement Amount=0.05", "Attributes/Noise Amount=1.00", "Attributes/Max Displacement=10.0",
          "Attributes/Animation Rate=0.00", "Attributes/Displacement Direction=2.00"},
         {{"Sine Scale Major Axis", WaveTypesEnvelope(&SD::m_sineScaleMajorAxis)},
          {"Sine Scale Minor Axis", WaveTypesEnvelope(&SD::m_sineScaleMinorAxis)},
          {"Displacement Amount", WaveTypesEnvelope(&SD::m_displacementAmount)},
          {"Noise Amount", WaveTypesEnvelope(&SD::m_noiseAmount)},
          {"Max Displacement", WaveTypesEnvelope(&SD::m_maxDisplacement)},
          {"Animation Rate", rate}},
         "Displacement Direction"},
        {[] { return new FwdTurbulenceDeformerNode(); },
         "Turbulence Deformer",
         {"Attributes/Displacement Amount=0.05", "Attributes/Noise Scale=1.00", "Attributes/Lacunarity=2.00",
          "Attributes/Gain=0.50", "Attributes/Animation Rate=1.00"},
         {{"Displacement Amount", WaveTypesEnvelope(&TD::m_displacementAmount)},
          {"Noise Scale", WaveTypesEnvelope(&TD::m_noiseScale)},
          {"Lacunarity", WaveTypesEnvelope(&TD::m_lacunarity)},
          {"Gain", WaveTypesEnvelope(&TD::m_gain)},
          {"Animation Rate", rate}},
         nullptr},
        {[] { return new FwdDistortionDeformerNode(); },
         "Distortion Deformer",
         {"Attributes/Displacement Amount=0.05", "Attributes/Noise Scale=1.00", "Attributes/Sine Scale=1.00",
          "Attributes/Distort Y Scale=1.00", "Attributes/Animation Rate=1.00"},
         {{"Displacement Amount", WaveTypesEnvelope(&XD::m_displacementAmount)},
          {"Noise Scale", WaveTypesEnvelope(&XD::m_noiseScale)},
          {"Sine Scale", WaveTypesEnvelope(&XD::m_sineScale)},
          {"Distort Y Scale", WaveTypesEnvelope(&XD::m_distortYScale)},
          {"Animation Rate", rate}},
         nullptr},
        {[] { return new FwdDisplacementMapNode(); },
         "Displacement Map",
         {"Displacement/Image", "Displacement/Displacement Amount=0.05", "Displacement/Max Displacement=10.0",
          "Displacement/Displacment Direction=0.00"},
         {{"Displacement Amount", WaveTypesEnvelope(&MD::m_displacementAmount)},
          {"Max Displacement", WaveTypesEnvelope(&MD::m_maxDisplacement)},
          {"Displacment Direction", [](Fwd::BaseObjectDeformerNode& d) {
               return float(static_cast<MD&>(d).m_displacementDirectionMode);
           }}},
         "Displacment Direction"},
    };
    for (const WaveTypesCase& c : cases) {
        std::unique_ptr<FwdBaseObjectDeformerNode, WaveTypesRelease> node(c.make());
        // Adds the type name to any failure inside this pass, since the same lines run for all the
        // cases. A failed ASSERT still ends the whole test, so later cases are not reached.
        SCOPED_TRACE(c.typeName);
        EXPECT_STREQ(node->GetTypeName(), c.typeName);
        // Must come before the values are set: after the loop below, "Displacement Amount=0.05"
        // would read "Displacement Amount=7.00" and the comparison would fail.
        EXPECT_EQ(WaveTypesOwnProperties(*node), c.properties);
        for (const auto& [name, read] : c.applied) {
            FXBase::Property* property = nullptr;
            // Tries the groups in turn and stops at the first hit. For the displacement map that
            // is "Displacement", for the others "Attributes".
            for (int32_t g = 0; g < node->GetNumGroups() && !property; ++g)
                property = node->FindProperty(node->GetGroup(g)->GetName().c_str(), name);
            auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
            ASSERT_NE(number, nullptr) << name;
            // The direction gets 2, the last of its three choices, and everything else gets 7,
            // which none of the listed defaults equals. The name is a plain character pointer, so
            // it is compared through std::string to compare the text and not the address.
            number->SetChannelValue(name == std::string("Displacment Direction") ? 2.0f : 7.0f, 0);
        }
        // Fetched before the apply and read after it, so the values have to arrive in this same
        // deformer object. A type that replaced it during apply would fail.
        Fwd::BaseObjectDeformerNode* runtime = node->GetDeformerNode();
        ASSERT_NE(runtime, nullptr);
        // Null is passed where a scene node could go, so the settings must reach the deformer
        // without one.
        node->ApplyProperties(nullptr);
        // All readers run after the single apply, so a setting that landed in another one's field
        // shows up under its property name.
        for (const auto& [name, read] : c.applied)
            EXPECT_FLOAT_EQ(read(*runtime), name == std::string("Displacment Direction") ? 2.0f : 7.0f) << name;
        if (c.directionProperty) {
            FXBase::Property* direction = nullptr;
            for (int32_t g = 0; g < node->GetNumGroups() && !direction; ++g)
                direction = node->FindProperty(node->GetGroup(g)->GetName().c_str(), c.directionProperty);
            PropertyRequest list(PropertyRequest::REQUEST_LIST_ENTRIES, direction);
            ASSERT_TRUE(node->DescribeProperty(list));
            // Guards the access to entry 2 below, which is also the entry that the value 2 set
            // above selects.
            ASSERT_EQ(list.m_listEntries.size(), 3u);
            EXPECT_EQ(list.m_listEntries[2].m_displayText, "Planar");
            PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, direction);
            ASSERT_TRUE(node->DescribeProperty(widget));
            EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_DROPDOWN);
        }
    }
}

} // namespace
