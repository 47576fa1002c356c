// The node types of the plasma, curl noise, colour ramp, colour map and
// ocean wave deformers and of the water height field: their properties as
// documents name them (misspelling included) with their defaults, what
// applying them hands the run-time nodes, and the editor's answers.
#include "fwdfx/deformers/FwdColourDeformerNodes.h"
#include "fwdfx/deformers/FwdCurlNoiseDeformerNode.h"
#include "fwdfx/deformers/FwdOceanWaveDeformerNode.h"
#include "fwdfx/deformers/FwdSpikeDeformerNode.h"
#include "fwdfx/deformers/FwdWaterHeightfieldNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Builds the document-side nodes directly with new, without loading a document, and checks how
// their settings reach the run-time nodes they own. Most of the work is in tables: one row names a
// property, its default text, a value to set, and a function that reads the run-time side.
// ExpectSurfaceProperties walks such a table, sets the values, applies once and reads back, while
// ExpectSurfaceDropDown asks the node how the editor should show a choice. The order matters
// throughout, because a value set on a property is looked for in the run-time node only after
// ApplyProperties has run. Nodes are given up through Release instead of delete, which is what
// this deleter is for.
struct SurfaceTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Owns a node for the length of a test, so Release also runs when a failed ASSERT leaves the test
// body early.
template <class T> using SurfaceHeld = std::unique_ptr<T, SurfaceTypeRelease>;

// One row of a property table. The value has to differ from the default: with a default of 10 and
// a value of 3, an apply that does nothing leaves something other than 3 behind and the row fails.
struct SurfaceProperty {
    const char* group;
    const char* name;
    const char* defaultText;
    float value;                                   // set before applying
    std::function<float(FXBase::Node&)> applied;   // what the run-time node got
};

// Works in two passes around a single apply. All values are set first and read back last, so a
// property that overwrites its neighbour's run-time field is noticed too. The ASSERT inside needs
// a void function and ends only this helper, so the calling test carries on after it.
void ExpectSurfaceProperties(FXBase::Node& node, const std::vector<SurfaceProperty>& properties)
{
    for (const SurfaceProperty& p : properties) {
        // The cast gives null both for a name that is not registered and for a property that is
        // not numeric, so the one assertion below covers both cases.
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(p.group, p.name));
        ASSERT_NE(property, nullptr) << p.group << "/" << p.name;
        // The default is compared as text and not as a number, so the way it is written counts:
        // "0.05" has to match character for character.
        EXPECT_EQ(property->GetDefaultText(), p.defaultText) << p.name;
        // Only channel 0 is set here, which is why a property with several channels, such as the
        // water colour, is tested outside the tables.
        property->SetChannelValue(p.value, 0);
    }
    node.ApplyProperties(node.GetSceneNode());
    for (const SurfaceProperty& p : properties) {
        // A row may leave the reader empty. Its name and default are then still checked, but
        // calling an empty std::function would throw, hence the test.
        if (p.applied) {
            EXPECT_FLOAT_EQ(p.applied(node), p.value) << p.name;
        }
    }
}

// Makes two separate requests, one for the kind of widget and one for the entries, both for a
// property in the "Attributes" group. Entries are compared by position, so a reordered list fails
// even when the texts are the same.
void ExpectSurfaceDropDown(FXBase::Node& node, const char* name, const std::vector<std::string>& entries)
{
    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty("Attributes", name));
    ASSERT_TRUE(node.DescribeProperty(widget)) << name;
    EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_DROPDOWN) << name;
    PropertyRequest list(PropertyRequest::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", name));
    ASSERT_TRUE(node.DescribeProperty(list)) << name;
    // Has to be fatal: the loop below indexes the node's list by the expected count and would run
    // past the end of a shorter one.
    ASSERT_EQ(list.m_listEntries.size(), entries.size()) << name;
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(list.m_listEntries[i].m_displayText, entries[i]) << name;
}

// Reads the default value of one envelope in the run-time node. T is spelled out by the caller and
// R follows from the member pointer. The cast to T is not checked at run time, so T must be the
// type the node was created as.
template <class T, class R> float SurfaceDefaultOf(FXBase::Node& node, Scenegraph::Envelope R::*envelope)
{
    return (static_cast<T&>(node).GetDeformerNode()->*envelope).GetDefaultValue();
}

TEST(SurfaceDeformerTypes, PlasmaDeformer)
{
    // The node under test is the spike deformer and its type name is "Spike Deformer", although
    // the test is called after plasma.
    SurfaceHeld<FwdSpikeDeformerNode> node(new FwdSpikeDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Spike Deformer");
    using T = FwdSpikeDeformerNode;
    using N = Fwd::SpikeDeformerNode;
    // The three spike counts get 3, 4 and 5, so swapping two axes on the way to the run-time node
    // fails. The direction is a plain field and not an envelope, so its reader converts it to
    // float to fit the table. Its name is looked up exactly as spelled here; a corrected spelling
    // would not find the property.
    ExpectSurfaceProperties(*node, {
        {"Attributes", "Num Spikes X", "10", 3, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_numSpikesX); }},
        {"Attributes", "Num Spikes Y", "10", 4, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_numSpikesY); }},
        {"Attributes", "Num Spikes Z", "10", 5, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_numSpikesZ); }},
        {"Attributes", "Spikiness", "2", 6, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_spikiness); }},
        {"Attributes", "Animation Rate", "0.1", 0.7f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_animationRate); }},
        {"Attributes", "Displacement Amount", "0.05", 0.2f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_displacementAmount); }},
        {"Attributes", "Max Displacement", "10", 2, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_maxDisplacement); }},
        {"Attributes", "Displacment Direction", "0", 2, [](FXBase::Node& n) { return float(static_cast<T&>(n).GetDeformerNode()->m_displacementDirection); }},
    });
    ExpectSurfaceDropDown(*node, "Displacment Direction", {"Normal", "Spherical", "Planar"});
}

TEST(SurfaceDeformerTypes, CurlNoiseDeformer)
{
    SurfaceHeld<FwdCurlNoiseDeformerNode> node(new FwdCurlNoiseDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Curl Noise Deformer");
    using T = FwdCurlNoiseDeformerNode;
    using N = Fwd::CurlNoiseDeformerNode;
    // "Noise Scale" in the document feeds the run-time field m_noiseSize, so the two names differ
    // on purpose in this row.
    ExpectSurfaceProperties(*node, {
        {"Attributes", "Displacement Amount", "0.05", 0.3f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_displacementAmount); }},
        {"Attributes", "Noise Scale", "1", 2.5f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_noiseSize); }},
        {"Attributes", "Simulation Speed", "1", 0.5f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_simulationSpeed); }},
        {"Attributes", "Displacment Direction", "0", 1, [](FXBase::Node& n) { return float(static_cast<T&>(n).GetDeformerNode()->m_displacementDirection); }},
    });
    // The property goes by "Noise Scale" but must also keep "Noise Size" as an alias. Renaming it
    // without the alias would fail here.
    EXPECT_TRUE(node->FindProperty("Attributes", "Noise Scale")->HasAlias("Noise Size"));
    ExpectSurfaceDropDown(*node, "Displacment Direction", {"Normal", "Spherical", "Planar"});
    // Asks the object itself for its kind through the class's prime, which says more than the
    // static type of the returned pointer.
    EXPECT_TRUE(node->GetDeformerNode()->IsKindOf(Fwd::CurlNoiseDeformerNode::kPrime));
}

TEST(SurfaceDeformerTypes, ColourDeformers)
{
    // Two node types share this test. T and N below stand for the ramp only, so the colour map's
    // reader further down spells out its own class.
    SurfaceHeld<FwdColourRampDeformerNode> ramp(new FwdColourRampDeformerNode());
    EXPECT_STREQ(ramp->GetTypeName(), "Colour Ramp Deformer");
    using T = FwdColourRampDeformerNode;
    using N = Fwd::ColourRampDeformerNode;
    // The two choices get values inside their lists: counted from zero, 7 is "Vertex Index" among
    // the nine source channels, and 2 is "Sine", the last of the three modulate functions.
    ExpectSurfaceProperties(*ramp, {
        {"Attributes", "Source Channel", "0", 7, [](FXBase::Node& n) { return float(static_cast<T&>(n).GetDeformerNode()->m_sourceChannel); }},
        {"Attributes", "Source Scale", "1", 3, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_sourceScale); }},
        {"Attributes", "Source Offset", "0", 0.25f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_sourceOffset); }},
        {"Attributes", "Modulate Function", "0", 2, [](FXBase::Node& n) { return float(static_cast<T&>(n).GetDeformerNode()->m_modulateFunction); }},
        {"Attributes", "Noise Scale", "1", 4, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_noiseSize); }},
        {"Attributes", "Lacunarity", "2", 3, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_lacunarity); }},
        {"Attributes", "Gain", "0.5", 0.6f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_gain); }},
        {"Attributes", "Animation Rate", "1", 2, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_animationRate); }},
    });
    ExpectSurfaceDropDown(*ramp, "Source Channel",
                          {"Texture Coordinate U", "Texture Coordinate V", "Position X", "Position Y", "Position Z",
                           "Distance", "Fractal Noise", "Vertex Index", "Weightmap Channel"});
    ExpectSurfaceDropDown(*ramp, "Modulate Function", {"Clamp", "Repeat", "Sine"});

    SurfaceHeld<FwdColourMapDeformerNode> map(new FwdColourMapDeformerNode());
    EXPECT_STREQ(map->GetTypeName(), "Colour Map Deformer");
    ExpectSurfaceProperties(*map, {
        {"Attributes", "Blend Amount", "1", 0.4f, [](FXBase::Node& n) { return static_cast<FwdColourMapDeformerNode&>(n).GetDeformerNode()->m_blendAmount.GetDefaultValue(); }},
    });
    // The envelope's own name is not the property's name: "Blend Amount" in the document drives an
    // envelope that calls itself "Displacement Amount". Code that looks envelopes up by name
    // depends on the latter.
    EXPECT_STREQ(map->GetDeformerNode()->m_blendAmount.GetName(), "Displacement Amount");
}

TEST(SurfaceDeformerTypes, OceanWaveDeformer)
{
    SurfaceHeld<FwdOceanWaveDeformerNode> node(new FwdOceanWaveDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Ocean Wave Deformer");
    using T = FwdOceanWaveDeformerNode;
    using N = Fwd::OceanWaveDeformerNode;
    // Here the direction is spelled "Displacement Direction", unlike in the spike and curl noise
    // types, and it starts at 2 instead of 0. The row therefore sets 0, since 2 could not be told
    // from an untouched default.
    ExpectSurfaceProperties(*node, {
        {"Attributes", "Displacement Amount", "0.05", 0.5f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_displacementAmount); }},
        {"Attributes", "Choppy Displacement Amount", "0.05", 0.2f, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_choppyDisplacementAmount); }},
        {"Attributes", "Animation Rate", "1", 3, [](FXBase::Node& n) { return SurfaceDefaultOf<T>(n, &N::m_animationRate); }},
        {"Attributes", "Displacement Direction", "2", 0, [](FXBase::Node& n) { return float(static_cast<T&>(n).GetDeformerNode()->m_displacementDirection); }},
    });
    ExpectSurfaceDropDown(*node, "Displacement Direction", {"Normal", "Spherical", "Planar"});
}

TEST(SurfaceDeformerTypes, WaterHeightfield)
{
    SurfaceHeld<FwdWaterHeightfieldNode> node(new FwdWaterHeightfieldNode());
    EXPECT_STREQ(node->GetTypeName(), "Water 2D Heightfield");
    // The run-time node is reached through GetWaterNode and not GetDeformerNode, so
    // SurfaceDefaultOf does not fit. The readers below capture this lambda by reference, which
    // holds because they are called before the test returns.
    auto water = [](FXBase::Node& n) -> Fwd::WaterHeightfieldNode& { return static_cast<FwdWaterHeightfieldNode&>(n).GetWaterNode(); };
    ExpectSurfaceProperties(*node, {
        {"Attributes", "Simulation Speed", "1", 2, [&](FXBase::Node& n) { return water(n).m_simulationSpeed.GetDefaultValue(); }},
        {"Attributes", "Base Speed", "1", 3, [&](FXBase::Node& n) { return water(n).m_baseSpeed.GetDefaultValue(); }},
        {"Attributes", "Base Length", "1", 4, [&](FXBase::Node& n) { return water(n).m_baseLength.GetDefaultValue(); }},
        {"Attributes", "Velocity Dampening", "0", 0.5f, [&](FXBase::Node& n) { return water(n).m_velocityDampening.GetDefaultValue(); }},
        {"Attributes", "Normal Z Scale", "1", 6, [&](FXBase::Node& n) { return water(n).m_zScale.GetDefaultValue(); }},
        {"Attributes", "Normal Displacement", "0.01", 0.05f, [&](FXBase::Node& n) { return water(n).m_normalDisplacement.GetDefaultValue(); }},
    });
    // The colour has four channels, as its default text "1,1,1,1" shows, so it is set channel by
    // channel here.
    auto* colour = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Colour"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetDefaultText(), "1,1,1,1");
    // Channels 0 and 2 change and channel 1 keeps its default. The expected result 0.5, 1, 0.25
    // then shows that channels are neither shifted nor filled from the first one.
    colour->SetChannelValue(0.5f, 0);
    colour->SetChannelValue(0.25f, 2);
    // A second apply is needed, because the one inside ExpectSurfaceProperties ran before the
    // colour was changed.
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_FLOAT_EQ(water(*node).m_colour[0], 0.5f);
    EXPECT_FLOAT_EQ(water(*node).m_colour[1], 1.0f);
    EXPECT_FLOAT_EQ(water(*node).m_colour[2], 0.25f);
    EXPECT_EQ(water(*node).m_colourTexture, nullptr) << "no colour image";
    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, colour);
    ASSERT_TRUE(node->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_COLOUR);
    // The three resource properties must each accept exactly one resource type. Only the number of
    // types is checked, not which type it is.
    for (const char* resource : {"Shader", "Solver Shader", "Colour Image"}) {
        PropertyRequest types(PropertyRequest::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", resource));
        ASSERT_TRUE(node->DescribeProperty(types)) << resource;
        ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u) << resource;
    }
}

} // namespace
