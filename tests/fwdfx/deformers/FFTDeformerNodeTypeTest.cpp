// The "FFT Deformer" node type in a document: its defaults and settings
// reach the embedded run-time deformer (the spectrum's envelopes, the
// channel, "Radial", the amounts; "Band EQ" and "Displacment Direction"
// only stored), "Frequency Band" rewrites "Band EQ" without changing the
// push, a time event before 0.2 s (and leaving the range, and a reset)
// clears the lookup's history, and its editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/deformers/FwdFFTDeformerNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

const char* const kFFTDeformerClass = "874CD171-B17D-4020-9F48-731D7255E286";

class FFTDeformerNodeType : public NodeTypeDocumentTest {
protected:
    // Calls Open before each load, so one test can load several documents in turn. The argument is
    // the complete content of the effect element, groups included; an empty string leaves every
    // property at its default. Frame 0 is run before the node is returned, and null comes back
    // when loading gave no node.
    FwdFX::FwdFFTDeformerNode* Load(const std::string& properties)
    {
        Open();
        auto* node = LoadNode<FwdFX::FwdFFTDeformerNode>(LayerDocument(EffectElement(kFFTDeformerClass, properties)));
        if (node) Frame(0);
        return node;
    }
};

TEST_F(FFTDeformerNodeType, DefaultsAndSettingsReachTheRunTimeDeformer)
{
    FwdFX::FwdFFTDeformerNode* node = Load("");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "FFT Deformer");
    Fwd::FFTDeformerNode& d = *node->GetDeformerNode();
    EXPECT_TRUE(d.IsKindOf(Fwd::BaseObjectDeformerNode::kTypeId));
    EXPECT_TRUE(d.NeedsNormals());
    // The document set nothing, so these values are the node type's defaults after they have
    // travelled through to the run-time envelopes.
    EXPECT_FLOAT_EQ(At(d.m_displacementAmount, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(d.m_maxDisplacement, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(d.m_spectrum.m_attack, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(d.m_spectrum.m_decay, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(d.m_spectrum.m_maxClamp, 0), 5.0f);
    EXPECT_FLOAT_EQ(At(d.m_spectrum.m_lookupScale, 0), 1.0f);
    EXPECT_EQ(d.m_radial, 0);
    EXPECT_EQ(d.m_channel, 0);
    auto* eq = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Band EQ"));
    ASSERT_NE(eq, nullptr);
    // By default only the first two channels are checked: full weight in channel 0 and none in
    // channel 1.
    EXPECT_EQ(eq->GetChannelValue(0), 1.0f);
    EXPECT_EQ(eq->GetChannelValue(1), 0.0f);
    // "Sound" first, then the base's "Falloff Node".
    Scenegraph::NodeInputList inputs;
    d.GetNodeInputs(inputs);
    // The count is asserted before indexing. The deformer's own input must come ahead of the
    // inherited one.
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs[0]->GetName(), "Sound");
    EXPECT_STREQ(inputs[1]->GetName(), "Falloff Node");

    const std::string properties = GroupElement(
        "Attributes", NumberPrp("Radial", "1") + NumberPrp("Channel", "2") + NumberPrp("Displacement Amount", "0.4") +
                          NumberPrp("Max Displacement", "0.25") + NumberPrp("Smoothness", "3") +
                          NumberPrp("Change Threshold", "0.1") + KeyedPrp("FFT Sample Scale", 1, 3) +
                          NumberPrp("Displacment Direction", "2"));
    // Replaces the first document. The pointers taken from it, node, d and eq, are not read after
    // this; the new run-time deformer is fetched as set.
    node = Load(properties);
    ASSERT_NE(node, nullptr);
    Fwd::FFTDeformerNode& set = *node->GetDeformerNode();
    EXPECT_EQ(set.m_radial, 1);
    EXPECT_EQ(set.m_channel, 2);
    EXPECT_FLOAT_EQ(At(set.m_displacementAmount, 0), 0.4f);
    EXPECT_FLOAT_EQ(At(set.m_maxDisplacement, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(set.m_spectrum.m_smoothness, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(set.m_spectrum.m_changeThreshold, 0), 0.1f);
    // The scale is keyed from 1 at time 0 to 3 at time 1, so halfway between them it is 1 + 0.5 *
    // (3 - 1) = 2.
    EXPECT_FLOAT_EQ(At(set.m_spectrum.m_lookupScale, 0.5f), 2.0f);
}

TEST_F(FFTDeformerNodeType, BandPresetsHistoryEventsAndEditorAnswers)
{
    FwdFX::FwdFFTDeformerNode* node = Load("");
    ASSERT_NE(node, nullptr);
    auto* band = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Frequency Band"));
    auto* eq = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Band EQ"));
    ASSERT_NE(band, nullptr);
    ASSERT_NE(eq, nullptr);
    band->SetChannelValue(16.0f, 0);
    // The handler that fills in "Band EQ" is called by hand after the value is written. Band value
    // 16 must then give full weight to channels 0 to 2, 0.5 and 0.2 to the next two, and 0 to the
    // other eleven.
    node->OnPropertyChanged(band);
    std::vector<float> weights;
    for (int32_t i = 0; i < 16; ++i) weights.push_back(eq->GetChannelValue(i));
    EXPECT_EQ(weights, (std::vector<float>{1, 1, 1, 0.5f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    Fwd::FFTDeformerNode& d = *node->GetDeformerNode();
    Scenegraph::EnvelopeList envelopes;
    d.GetEnvelopes(envelopes);
    // The spectrum is stepped directly below rather than by a frame, so its envelopes are brought
    // to time 0 here first.
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
    const std::vector<float> ones(Fwd::SpectrumLookup::kValues, 1.0f);
    FXBase::TimeEvent late, early;
    // Event times count in hundredths of a second: 30 is 0.3 s and 15 is 0.15 s, one on each side
    // of the 0.2 s limit.
    late.SetTime(30);
    early.SetTime(15);
    d.m_spectrum.Step(0.1f, ones.data());
    // Asserted so that the checks for zero below mean something; an output that never rose would
    // pass them too.
    ASSERT_GT(d.m_spectrum.GetOutput()[5], 0.0f);
    // The late event has to come first. After the early one the history is empty, and nothing
    // would be left to show that 0.3 s keeps it.
    node->OnEvent(late);
    EXPECT_GT(d.m_spectrum.GetOutput()[5], 0.0f) << "0.3 s keeps the history";
    node->OnEvent(early);
    EXPECT_EQ(d.m_spectrum.GetOutput()[5], 0.0f) << "0.15 s clears it";
    // The early event emptied the output, so it is filled again to give the reset something to
    // clear.
    d.m_spectrum.Step(0.1f, ones.data());
    FXBase::ResetStateEvent reset;
    node->OnEvent(reset);
    EXPECT_EQ(d.m_spectrum.GetOutput()[5], 0.0f);

    std::vector<std::string> texts;
    for (const FXBase::PropertyListEntry& e :
         Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Displacment Direction").m_listEntries)
        texts.push_back(e.m_displayText);
    // The order matters as well as the texts, since the comparison covers the whole list.
    EXPECT_EQ(texts, (std::vector<std::string>{"Normal", "Spherical", "Planar"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Radial").m_widgetKind, Request::WIDGET_CHECKBOX);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Band EQ").m_widgetKind, Request::WIDGET_EQUALISER);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Frequency Band").m_widgetKind,
              Request::WIDGET_DROPDOWN);
}

} // namespace
