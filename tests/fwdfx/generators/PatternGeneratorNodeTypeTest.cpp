// The node types of the pattern generators ("Fractal Noise", "Noise",
// "Gradient", "Grid"): built by class name as a document builds them, their
// attributes with their defaults pushed into the run-time generator, later
// edits following, and the answers about their lists and switches.
#include "fwd/generators/FractalNoiseGeneratorNode.h"
#include "fwd/generators/GradientGeneratorNode.h"
#include "fwd/generators/GridGeneratorNode.h"
#include "fwd/generators/NoiseGeneratorNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/generators/FwdFractalNoiseGeneratorNode.h"
#include "fwdfx/generators/FwdGradientGeneratorNode.h"
#include "fwdfx/generators/FwdGridGeneratorNode.h"
#include "fwdfx/generators/FwdNoiseGeneratorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Builds pattern generator nodes by class name, activates them and checks which values reach their
// run-time generators. Defaults arrive with activation and edits arrive with a change notice,
// either in plain integer fields or in envelopes, which are evaluated before being read. Envelopes
// are addressed by position after those of the base, so the tests fix their order as well as their
// values. Further checks ask the nodes for list entries, widget kinds and enabled states through
// request objects. A holder releases its node at the end of its scope.
template <class T>
using PatternHeld = std::unique_ptr<T, void (*)(FXBase::Node*)>;

// A node of the class, built as a document builds it, and activated.
template <class T>
PatternHeld<T> PatternBuild(const char* className)
{
    // The result is null when the name builds nothing or the node is of another class, and callers
    // assert on that before using it. The lambda captures nothing, so it converts to the plain
    // function pointer that the holder's type names as its deleter.
    PatternHeld<T> node(dynamic_cast<T*>(CreateBuiltNode(className)), [](FXBase::Node* n) {
        if (n) n->Release();
    });
    // Activation pushes the defaults into the generator, so the callers can read them at once.
    if (node) node->Activate();
    return node;
}

// Writes channel 0 and then sends the notice without which the generator would keep its old value.
// The null check covers a missing name as well as a property that is not numeric.
void PatternSet(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// The envelope values the generator sees after evaluation.
std::vector<float> PatternEnvelopeValues(Fwd::BaseGeneratorNode& generator, int32_t first)
{
    // Each envelope is evaluated at time 0 just before it is read, so an edit made since the last
    // call shows up. The result is indexed from the first envelope asked for: with a start of 11,
    // element 2 is envelope 13.
    Scenegraph::EnvelopeList list;
    const int32_t count = generator.GetEnvelopes(list);
    std::vector<float> values;
    for (int32_t i = first; i < count; ++i) {
        list[uint32_t(i)]->Evaluate(0.0f);
        values.push_back(list[uint32_t(i)]->GetValue());
    }
    return values;
}

// Uses the same start and order as the values above, so a name and a value at the same position
// belong together.
std::vector<std::string> PatternEnvelopeNames(Fwd::BaseGeneratorNode& generator, int32_t first)
{
    Scenegraph::EnvelopeList list;
    const int32_t count = generator.GetEnvelopes(list);
    std::vector<std::string> names;
    for (int32_t i = first; i < count; ++i) names.push_back(list[uint32_t(i)]->GetName());
    return names;
}

// The base's envelopes: the node's nine and "Active", "Blend Amount".
constexpr int32_t kPatternBaseEnvelopes = 11;

// Each generator gets a block of its own, so its node is released before the next is built. The
// names are checked before the values because the later checks pick an envelope by its position.
TEST(PatternGeneratorNodeTypes, DocumentsBuildThemWithTheirDefaultsPushed)
{
    {
        auto node = PatternBuild<FwdFractalNoiseGeneratorNode>("FwdFractalNoiseGeneratorNode");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Fractal Noise");
        EXPECT_EQ(node->GetName(), "Fractal Noise");
        Fwd::FractalNoiseGeneratorNode& g = node->GetGeneratorNode();
        // The accessor for the base class and the typed one must lead to the same object;
        // otherwise pushes and checks could concern different generators.
        EXPECT_EQ(node->GetGenerator(), &g);
        EXPECT_EQ(PatternEnvelopeNames(g, kPatternBaseEnvelopes),
                  (std::vector<std::string>{"Amount", "Noise Scale", "Threshold", "Lacunarity", "Gain", "Animation Speed"}));
        // Exact comparison works here because the defaults are expected to arrive as the very same
        // floats, without arithmetic on the way.
        EXPECT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes), (std::vector<float>{1, 1, 0, 2, 0.5f, 0.1f}));
        EXPECT_EQ(g.m_numOctaves, 4);
        PatternSet(*node, "Num Octaves", 40);
        // The property is called "Noise Threshold" and the envelope "Threshold", so the two cannot
        // be matched by name. The check below reads position 2, where "Threshold" stands in the
        // list above.
        PatternSet(*node, "Noise Threshold", 0.6f);
        EXPECT_EQ(g.m_numOctaves, 40); // clamped when drawn
        EXPECT_FLOAT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes)[2], 0.6f);
    }
    {
        auto node = PatternBuild<FwdNoiseGeneratorNode>("FwdNoiseGeneratorNode");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Noise");
        Fwd::NoiseGeneratorNode& g = node->GetGeneratorNode();
        EXPECT_EQ(PatternEnvelopeNames(g, kPatternBaseEnvelopes),
                  (std::vector<std::string>{"Amount", "Noise Scale", "Intensity", "Animation Rate", "Attack", "Decay"}));
        EXPECT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes), (std::vector<float>{0.2f, 1, 1, 1000, 0.1f, 0.8f}));
        EXPECT_EQ(g.m_mode, 0);
        EXPECT_EQ(g.m_rgbNoise, 0u);
        // Edits are passed as floats whatever the field's type, and the generator ends up with the
        // whole number 2 in its mode.
        PatternSet(*node, "Mode", 2);
        PatternSet(*node, "RGB Noise", 1);
        // Drives the envelope named "Noise Scale", which stands at position 1.
        PatternSet(*node, "Scale", 0.5f);
        EXPECT_EQ(g.m_mode, 2);
        EXPECT_EQ(g.m_rgbNoise, 1u);
        EXPECT_FLOAT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes)[1], 0.5f);
    }
    {
        auto node = PatternBuild<FwdGradientGeneratorNode>("FwdGradientGeneratorNode");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Gradient");
        Fwd::GradientGeneratorNode& g = node->GetGeneratorNode();
        EXPECT_EQ(PatternEnvelopeNames(g, kPatternBaseEnvelopes),
                  (std::vector<std::string>{"Inner Range", "Outer Range", "Falloff Power"}));
        EXPECT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes), (std::vector<float>{0, 1, 1}));
        PatternSet(*node, "Mode", 3);
        PatternSet(*node, "Inverted", 1);
        // Negative on purpose: the value must reach the generator without being cut off at 0.
        PatternSet(*node, "Inner Range", -0.5f);
        EXPECT_EQ(g.m_gradientMode, 3);
        EXPECT_EQ(g.m_invert, 1);
        EXPECT_FLOAT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes)[0], -0.5f);
    }
    {
        auto node = PatternBuild<FwdGridGeneratorNode>("FwdGridGeneratorNode");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Grid");
        Fwd::GridGeneratorNode& g = node->GetGeneratorNode();
        EXPECT_EQ(PatternEnvelopeNames(g, kPatternBaseEnvelopes),
                  (std::vector<std::string>{"Line Width", "Contrast", "Hardness"}));
        EXPECT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes), (std::vector<float>{0.1f, 1, 1}));
        // The default is the value of the "3D" entry, not its position: the entries start at 1, so
        // 3 is the third and last.
        EXPECT_EQ(g.m_gridDimension, 3);
        PatternSet(*node, "Dimension", 1);
        // Zero is a value like any other here and must replace the default of 0.1 instead of being
        // ignored.
        PatternSet(*node, "Line Width", 0.0f);
        EXPECT_EQ(g.m_gridDimension, 1);
        EXPECT_FLOAT_EQ(PatternEnvelopeValues(g, kPatternBaseEnvelopes)[0], 0.0f);
    }
}

// Joins value and text, as in "2 Radial"-style pairs of number and label, so one comparison covers
// both and their order. A request that the node does not answer gives an empty list, which fails
// that comparison.
std::vector<std::string> PatternListTexts(FXBase::Node& node, const char* name)
{
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", name));
    std::vector<std::string> texts;
    if (!node.DescribeProperty(request)) return texts;
    for (const auto& entry : request.m_listEntries) texts.push_back(std::to_string(entry.m_value) + " " + entry.m_displayText);
    return texts;
}

// The return value is not looked at; an unanswered request shows up through a widget kind that
// does not match.
int32_t PatternWidget(FXBase::Node& node, const char* name)
{
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty("Attributes", name));
    node.DescribeProperty(request);
    return request.m_widgetKind;
}

TEST(PatternGeneratorNodeTypes, ListsSwitchesAndTheFadesOfTheTimeFilteredMode)
{
    using Request = FXBase::PropertyRequest;
    auto gradient = PatternBuild<FwdGradientGeneratorNode>("FwdGradientGeneratorNode");
    auto noise = PatternBuild<FwdNoiseGeneratorNode>("FwdNoiseGeneratorNode");
    auto grid = PatternBuild<FwdGridGeneratorNode>("FwdGridGeneratorNode");
    // Asserted before the nodes are dereferenced below.
    ASSERT_TRUE(gradient && noise && grid);
    EXPECT_EQ(PatternListTexts(*gradient, "Mode"),
              (std::vector<std::string>{"0 Linear", "1 Radial", "2 Linear Clamped", "3 Angular"}));
    EXPECT_EQ(PatternWidget(*gradient, "Inverted"), Request::WIDGET_CHECKBOX);
    EXPECT_EQ(PatternListTexts(*noise, "Mode"), (std::vector<std::string>{"0 Points", "1 Lines", "2 Time Filtered Points"}));
    EXPECT_EQ(PatternWidget(*noise, "RGB Noise"), Request::WIDGET_CHECKBOX);
    // These values start at 1, unlike those of the other lists, so an entry's position must not be
    // used as the dimension.
    EXPECT_EQ(PatternListTexts(*grid, "Dimension"), (std::vector<std::string>{"1 1D", "2 2D", "3 3D"}));

    // "Attack" and "Decay" are offered only with time-filtered points.
    for (int mode : {0, 1, 2}) {
        // The mode is changed through a notice on the same node, so the enabled answers have to
        // follow the current mode and not the one at activation. Modes 0 and 1 must both disable
        // the fades.
        PatternSet(*noise, "Mode", float(mode));
        for (const char* name : {"Attack", "Decay"}) {
            Request request(Request::REQUEST_ENABLED, noise->FindProperty("Attributes", name));
            ASSERT_TRUE(noise->DescribeProperty(request)) << name;
            EXPECT_EQ(request.m_enabled, mode == 2) << name << " in mode " << mode;
        }
        Request other(Request::REQUEST_ENABLED, noise->FindProperty("Attributes", "Amount"));
        // Set beforehand because the node may leave this request unanswered. The check then fails
        // only if the node actively disables "Amount", whichever mode is set.
        other.m_enabled = true;
        noise->DescribeProperty(other);
        EXPECT_TRUE(other.m_enabled) << "Amount in mode " << mode;
    }
}

} // namespace
