// The signal effectors' node types in documents: "Sine Effector",
// "Quantise Effector", "Image Effector", "FFT Effector" and "Turbulence
// Effector" push their defaults and their settings into their run-time
// effectors; the "Attributes" group also finds "Effector Transform"
// properties; quantise always replaces; the FFT effector's "Frequency Band"
// rewrites its "EQ Bands", and the start of the time line clears its
// spectrum.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/cloners/FwdFFTMoEffectorNode.h"
#include "fwdfx/cloners/FwdImageMoEffectorNode.h"
#include "fwdfx/cloners/FwdSineMoEffectorNode.h"
#include "fwdfx/cloners/FwdTurbulenceMoEffectorNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/property/PropertyNumber.h"

#include <cmath>
#include <functional>

using namespace TessTest;
using namespace Tessarine;
using Effector = Scenegraph::BaseMoEffectorNode;
using Request = FXBase::PropertyRequest;

namespace {

// Load opens a document, creates one effector type from its class id and updates it at time 0, and
// the tests then inspect the effector behind it. Two tests run tables of cases through Load, one
// for defaults and one for settings. The others ask for the editor's answers and drive the FFT
// effector by hand with property changes and events. Since each Load opens afresh, a node or
// effector from an earlier Load is not used after the next one.
const char* const kSignalSineClass = "77469041-E7EE-4E7F-8AC2-C8755922D40E";
const char* const kSignalQuantiseClass = "AEFFF7F5-5AE2-4ADA-91AA-A029264F8099";
const char* const kSignalImageClass = "3BD93074-CA3B-49F6-B620-BF7380BFDBB6";
const char* const kSignalFFTClass = "36401632-9344-4691-B076-DE9A8E08F705";
const char* const kSignalTurbulenceClass = "17455FB8-CFF8-4791-B4F8-C0E442ABE014";

// Works through the shared base type, so one table can hold effectors of different classes; a test
// casts down where it needs a field of the derived type.
class SignalEffectorNodeTypes : public NodeTypeDocumentTest {
protected:
    // The document's node as the base type, loaded and updated at time 0.
    FwdFX::FwdBaseMoEffectorNode* Load(const char* classId, const std::string& properties)
    {
        // Opening first lets a test call Load repeatedly, as the table loops do.
        Open();
        auto* node = LoadNode<FwdFX::FwdBaseMoEffectorNode>(LayerDocument(EffectElement(classId, properties)));
        // A failed load skips the update and returns null, leaving the caller to assert it.
        if (node) Frame(0);
        return node;
    }
    // Reads one transform channel, such as kPositionY, at time 0.
    static float Value(Effector& e, int32_t channel) { return At(e.m_effectorEnvelopes[size_t(channel)], 0); }
};

TEST_F(SignalEffectorNodeTypes, DefaultsReachTheRunTimeEffectors)
{
    // A row gives the class id, the type name, the number that IsKindOf must accept, the falloff
    // mode, three transform defaults and the apply mode. Quantise stands out: infinite falloff, a
    // quarter turn in radians for the heading, a scale of 0.2, and replace instead of add.
    const struct {
        const char* classId;
        const char* typeName;
        uint32_t prime;
        int32_t falloffMode;
        float positionY, rotationH, scaleX;
        int32_t applyMode;
    } cases[] = {
        {kSignalSineClass, "Sine Effector", 1889, Effector::kFalloffSphere, 1, 0, 0, Effector::kApplyAdd},
        {kSignalQuantiseClass, "Quantise Effector", 1913, Effector::kFalloffInfinite, 1, 1.57079632679f, 0.2f,
         Effector::kApplyReplace},
        {kSignalImageClass, "Image Effector", 1931, Effector::kFalloffSphere, 0, 0, 0, Effector::kApplyAdd},
        {kSignalFFTClass, "FFT Effector", 1949, Effector::kFalloffSphere, 0, 0, 0, Effector::kApplyAdd},
        {kSignalTurbulenceClass, "Turbulence Effector", 2087, Effector::kFalloffSphere, 1, 0, 0, Effector::kApplyAdd},
    };
    for (const auto& c : cases) {
        FwdFX::FwdBaseMoEffectorNode* node = Load(c.classId, "");
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->GetTypeName(), c.typeName);
        EXPECT_EQ(node->GetName(), "Node") << c.typeName; // the document names it
        Effector& e = *node->GetEffectorNode();
        EXPECT_TRUE(e.IsKindOf(c.prime)) << c.typeName;
        // The effector must answer to the base's id as well as to its own number.
        EXPECT_TRUE(e.IsKindOf(Effector::kTypeId)) << c.typeName;
        EXPECT_EQ(e.m_falloffMode, c.falloffMode) << c.typeName;
        EXPECT_EQ(e.m_activeChannels, 7) << c.typeName;
        // The table has one apply mode per type, and it is checked for position and for scale.
        EXPECT_EQ(e.m_applyModePosition, c.applyMode) << c.typeName;
        EXPECT_EQ(e.m_applyModeScale, c.applyMode) << c.typeName;
        EXPECT_FLOAT_EQ(Value(e, Effector::kPositionY), c.positionY) << c.typeName;
        EXPECT_FLOAT_EQ(Value(e, Effector::kRotationH), c.rotationH) << c.typeName;
        EXPECT_FLOAT_EQ(Value(e, Effector::kScaleX), c.scaleX) << c.typeName;
    }
    // The cast relies on the class id: kSignalSineClass yields a sine effector, as the loop above
    // has confirmed through IsKindOf. The reference is used up before the next Load.
    auto& sine = *static_cast<Fwd::SineMoEffectorNode*>(Load(kSignalSineClass, "")->GetEffectorNode());
    // By default the wave acts along the first axis at full strength and not at all along the
    // second.
    EXPECT_FLOAT_EQ(At(sine.m_axisScale[0], 0), 1.0f);
    EXPECT_FLOAT_EQ(At(sine.m_axisScale[1], 0), 0.0f);
    EXPECT_FLOAT_EQ(At(sine.m_animationRate, 0), 1.0f);
    EXPECT_EQ(sine.m_updateTimeMode, 0);
    auto& turbulence = *static_cast<Fwd::TurbulenceMoEffectorNode*>(Load(kSignalTurbulenceClass, "")->GetEffectorNode());
    EXPECT_EQ(turbulence.m_octaves, 3);
    EXPECT_FLOAT_EQ(At(turbulence.m_lacunarity, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(turbulence.m_gain, 0), 0.5f);
    auto& fft = *static_cast<Fwd::FFTMoEffectorNode*>(Load(kSignalFFTClass, "")->GetEffectorNode());
    EXPECT_FLOAT_EQ(At(fft.m_spectrum.m_attack, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(fft.m_spectrum.m_maxClamp, 0), 5.0f);
    EXPECT_FLOAT_EQ(At(fft.m_spectrum.m_maxValue, 0), 1.0f);
    // Every band starts at full weight, so the spectrum is unweighted until a band is chosen or
    // the weights are edited.
    for (float w : fft.m_bandWeights) EXPECT_EQ(w, 1.0f);
    auto& image = *static_cast<Fwd::ImageMoEffectorNode*>(Load(kSignalImageClass, "")->GetEffectorNode());
    EXPECT_FLOAT_EQ(At(image.m_colourBlendAmount, 0), 1.0f);
}

// Each case pairs a document with a check on the resulting effector, so a new setting is covered
// by adding a row or extending one.
TEST_F(SignalEffectorNodeTypes, SettingsReachTheRunTimeEffectors)
{
    const auto attributes = [](const std::string& p) { return GroupElement("Attributes", p); };
    const auto transform = [](const std::string& p) { return GroupElement("Effector Transform", p); };
    // The check takes the base effector so that the cases share one signature. A check that casts
    // must match the classId of its own row, since static_cast does not verify the type.
    struct Case {
        const char* name;
        const char* classId;
        std::string properties;
        std::function<void(Effector&)> check;
    };
    const Case cases[] = {
        {"sine", kSignalSineClass,
         attributes(NumberPrp("Direction", "2") + NumberPrp("Update Time Mode", "1") + KeyedPrp("Sine Axis Scale Y", 0, 4) +
                    NumberPrp("Animation Rate", "3")) +
             transform(NumberPrp("Apply To Rotation", "0") + NumberPrp("Scale Apply Mode", "1")),
         [](Effector& base) {
             auto& e = static_cast<Fwd::SineMoEffectorNode&>(base);
             EXPECT_EQ(e.m_direction, 2);
             EXPECT_EQ(e.m_updateTimeMode, 1);
             // Rotation, worth 2, is switched off: 7 - 2 = 5.
             EXPECT_EQ(e.m_activeChannels, 5);
             EXPECT_EQ(e.m_applyModeScale, Effector::kApplyMultiply);
             // The keys run from 0 to 4, so halfway the value is 2.
             EXPECT_FLOAT_EQ(At(e.m_axisScale[1], 0.5f), 2.0f);
             EXPECT_FLOAT_EQ(At(e.m_animationRate, 0), 3.0f);
         }},
        {"sine, a transform value under \"Attributes\"", kSignalSineClass, attributes(NumberPrp("Position Y", "-2.5")),
         [](Effector& e) { EXPECT_FLOAT_EQ(Value(e, Effector::kPositionY), -2.5f); }},
        {"quantise, uniform scale and apply modes", kSignalQuantiseClass,
         transform(NumberPrp("Scale X", "0.5") + NumberPrp("Scale Y", "3") + NumberPrp("Uniform Scale", "1") +
                   NumberPrp("Apply To Position", "0") + NumberPrp("Position Apply Mode", "0")),
         [](Effector& e) {
             // The document gives 3 for Y, but uniform scale makes X decide: Y and Z both become
             // 0.5.
             EXPECT_FLOAT_EQ(Value(e, Effector::kScaleY), 0.5f);
             EXPECT_FLOAT_EQ(Value(e, Effector::kScaleZ), 0.5f);
             // Position, worth 1, is switched off, which leaves 2 + 4 = 6.
             EXPECT_EQ(e.m_activeChannels, 6);
             // The document asks for mode 0, which is add, and the effector still replaces.
             EXPECT_EQ(e.m_applyModePosition, Effector::kApplyReplace);
         }},
        {"image", kSignalImageClass,
         attributes(NumberPrp("Colour Blend Amount", "-0.5")) + transform(NumberPrp("Apply To Scale", "0")),
         [](Effector& e) {
             // A negative blend is passed on without being clamped to zero, and it still counts as
             // using the clone colours because it is not 0.
             EXPECT_FLOAT_EQ(At(static_cast<Fwd::ImageMoEffectorNode&>(e).m_colourBlendAmount, 0), -0.5f);
             EXPECT_TRUE(e.UsesCloneColours());
             EXPECT_EQ(e.m_activeChannels, 3);
         }},
        {"FFT", kSignalFFTClass,
         attributes(NumberPrp("Direction", "1") + NumberPrp("Channel", "2") + NumberPrp("Frequency Band", "-1") +
                    NumberPrp("FFT Sample Scale", "0.25") + NumberPrp("Spikiness", "2") +
                    NumberPrp("EQ Bands", "0,0,0,1, 0,0,0,0, 0,0,0,0, 0,0,0,0.5", 16)),
         [](Effector& base) {
             auto& e = static_cast<Fwd::FFTMoEffectorNode&>(base);
             EXPECT_EQ(e.m_direction, 1);
             EXPECT_EQ(e.m_channel, 2);
             // Band -1 is loaded together with explicit weights, and the weights survive. Loading
             // therefore does not apply the band's preset, which would have set all sixteen to 0;
             // that happens when a change of the property is reported.
             EXPECT_EQ(e.m_frequencyBand, -1);
             EXPECT_FLOAT_EQ(At(e.m_spectrum.m_lookupScale, 0), 0.25f);
             EXPECT_FLOAT_EQ(At(e.m_spectrum.m_spikiness, 0), 2.0f);
             // The weights are one comma-separated value of 16 channels, with spaces allowed
             // between the groups of four. Indices 3, 15 and 0 sample a full, a half and a zero
             // weight.
             EXPECT_EQ(e.m_bandWeights[3], 1.0f);
             EXPECT_EQ(e.m_bandWeights[15], 0.5f);
             EXPECT_EQ(e.m_bandWeights[0], 0.0f);
         }},
        {"turbulence", kSignalTurbulenceClass,
         attributes(NumberPrp("Num Octaves", "12") + NumberPrp("Noise Scale", "0.3")) +
             transform(NumberPrp("Uniform Random Scale", "1")),
         [](Effector& base) {
             auto& e = static_cast<Fwd::TurbulenceMoEffectorNode&>(base);
             EXPECT_EQ(e.m_octaves, 12); // the kernel takes at most 8
             // The property "Uniform Random Scale" sets m_uniformScale, which is separate from the
             // "Uniform Scale" switch used in the quantise case.
             EXPECT_EQ(e.m_uniformScale, 1);
             EXPECT_FLOAT_EQ(At(e.m_noiseScale, 0), 0.3f);
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, including those raised inside check. A failed
        // load ends the whole test, so later cases do not run.
        SCOPED_TRACE(c.name);
        FwdFX::FwdBaseMoEffectorNode* node = Load(c.classId, c.properties);
        ASSERT_NE(node, nullptr);
        c.check(*node->GetEffectorNode());
    }
}

// Asks the node types what the property editor should show; no run-time effector is read here.
TEST_F(SignalEffectorNodeTypes, EditorAnswers)
{
    // Reduces an answer to its display texts in order; the numbers behind the entries are not
    // compared.
    const auto entries = [](const Request& r) {
        std::vector<std::string> texts;
        for (const FXBase::PropertyListEntry& e : r.m_listEntries) texts.push_back(e.m_displayText);
        return texts;
    };
    FwdFX::FwdBaseMoEffectorNode* sine = Load(kSignalSineClass, "");
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(entries(Ask(*sine, Request::REQUEST_LIST_ENTRIES, "Attributes", "Direction")),
              (std::vector<std::string>{"Linear", "Radial", "Spherical"}));
    EXPECT_EQ(Ask(*sine, Request::REQUEST_WIDGET_KIND, "Effector Transform", "Apply To Scale").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    EXPECT_EQ(entries(Ask(*sine, Request::REQUEST_LIST_ENTRIES, "Attributes", "Update Time Mode")),
              (std::vector<std::string>{"Locked To Timecode", "Running / Loopable"}));

    FwdFX::FwdBaseMoEffectorNode* quantise =
        Load(kSignalQuantiseClass, GroupElement("Effector Transform", NumberPrp("Uniform Scale", "1")));
    ASSERT_NE(quantise, nullptr);
    // With uniform scale on, the separate Z value has no effect, so the editor hides it.
    EXPECT_FALSE(Ask(*quantise, Request::REQUEST_VISIBLE, "Effector Transform", "Scale Z").m_visible);

    FwdFX::FwdBaseMoEffectorNode* fft = Load(kSignalFFTClass, "");
    ASSERT_NE(fft, nullptr);
    EXPECT_EQ(entries(Ask(*fft, Request::REQUEST_LIST_ENTRIES, "Attributes", "Channel")),
              (std::vector<std::string>{"Stereo", "Left", "Right"}));
    const std::vector<std::string> bands = entries(Ask(*fft, Request::REQUEST_LIST_ENTRIES, "Attributes", "Frequency Band"));
    // "Waveform", then 16 single bands, then three ranges: 1 + 16 + 3 = 20. The size is asserted
    // because the following lines read fixed positions.
    ASSERT_EQ(bands.size(), 20u);
    EXPECT_EQ(bands.front(), "Waveform");
    // "Waveform" takes index 0, so band n sits at index n + 1.
    EXPECT_EQ(bands[9], "Band 8");
    EXPECT_EQ(bands.back(), "Treble Bands");
    EXPECT_EQ(Ask(*fft, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Sound").m_allowedResourceTypes,
              (std::vector<std::string>{FXBase::SoundResource::kTypeId}));
    EXPECT_EQ(Ask(*fft, Request::REQUEST_WIDGET_KIND, "Attributes", "EQ Bands").m_widgetKind, Request::WIDGET_EQUALISER);
    // "Waveform" here is a property in its own right, not the entry of that name in the "Frequency
    // Band" list.
    EXPECT_FALSE(Ask(*fft, Request::REQUEST_ANIMATABLE, "Attributes", "Waveform").m_animatable);
    const Request range = Ask(*fft, Request::REQUEST_RANGE, "Attributes", "Frequency Band");
    EXPECT_EQ(range.m_rangeMin, 0.0f);
    EXPECT_EQ(range.m_rangeMax, 28.0f);
}

// Choosing a band rewrites the sixteen "EQ Bands" weights (the bass range:
// 1, 1, 1, 0.5, 0.2, then 0); "Waveform" zeroes them and disables them.
// A time event before 0.2 s, leaving the range and a reset-state event
// clear the spectrum; a later time does not.
TEST_F(SignalEffectorNodeTypes, FFTBandPresetsAndHistoryEvents)
{
    // Casting before the assertion is harmless, since a static_cast of a null pointer gives null.
    auto* node = static_cast<FwdFX::FwdFFTMoEffectorNode*>(Load(kSignalFFTClass, ""));
    ASSERT_NE(node, nullptr);
    auto* band = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Frequency Band"));
    auto* eq = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "EQ Bands"));
    ASSERT_NE(band, nullptr);
    ASSERT_NE(eq, nullptr);
    // Choices 16, 17 and 18 are the bass, middle and treble ranges. They fade through 0.5 and 0.2
    // at their inner edges, so neighbouring ranges meet at 0.2 in bands 4 and 10. A single band
    // such as 5 sets its own weight to 1 and the others to 0.
    const struct {
        int32_t choice;
        std::vector<float> weights;
    } presets[] = {
        {16, {1, 1, 1, 0.5f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {17, {0, 0, 0, 0, 0.2f, 0.5f, 1, 1, 1, 0.5f, 0.2f, 0, 0, 0, 0, 0}},
        {18, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 0.5f, 1, 1, 1, 1}},
        {5, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-1, std::vector<float>(16, 0.0f)},
    };
    for (const auto& p : presets) {
        band->SetChannelValue(float(p.choice), 0);
        // The test reports the change itself. The weights are rewritten in answer to this call, so
        // it must come after the new value is set and before the weights are read.
        node->OnPropertyChanged(band);
        std::vector<float> weights;
        for (int32_t i = 0; i < 16; ++i) weights.push_back(eq->GetChannelValue(i));
        // An exact comparison works because the presets are stored as the same float constants,
        // with no arithmetic in between.
        EXPECT_EQ(weights, p.weights) << p.choice;
        EXPECT_EQ(Ask(*node, Request::REQUEST_ENABLED, "Attributes", "EQ Bands").m_enabled, p.choice != -1) << p.choice;
    }

    Fwd::FFTMoEffectorNode& e = *node->GetEffectorNode();
    // StepFrame receives a bare pointer without a length, so the buffer is sized by kValues.
    const std::vector<float> ones(Fwd::SpectrumLookup::kValues, 1.0f);
    Scenegraph::EnvelopeList envelopes;
    e.m_spectrum.ListEnvelopes(envelopes);
    // The results are thrown away; the calls are made so that the envelopes hold their values at
    // time 0 before StepFrame is called directly, outside a normal frame.
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
    // Refills the spectrum and reports whether anything came through. Clearing first makes each
    // use start from the same state, whatever the event before it did.
    const auto heard = [&] {
        e.m_spectrum.Clear();
        e.m_spectrum.StepFrame(0.1f, ones.data());
        return e.m_spectrum.GetOutput()[0] > 0.0f;
    };
    FXBase::TimeEvent late, early;
    late.SetTime(50);
    // Times count hundredths of a second: 19 is 0.19 s, just inside the 0.2 s limit, and 50 is 0.5
    // s, well past it.
    early.SetTime(19);
    FXBase::OutOfRangeEvent out;
    FXBase::ResetStateEvent reset;
    // The spectrum has to be non-zero beforehand, or the checks after the event would say nothing.
    ASSERT_TRUE(heard());
    node->OnEvent(late);
    EXPECT_GT(e.m_spectrum.GetOutput()[0], 0.0f) << "0.5 s keeps the spectrum";
    // The list type is spelled out because the three pointers have different types, which a bare
    // braced list could not bring together.
    for (FXBase::Event* event : std::initializer_list<FXBase::Event*>{&early, &out, &reset}) {
        // Filled again in each round, since the previous event has just cleared it.
        ASSERT_TRUE(heard());
        node->OnEvent(*event);
        EXPECT_EQ(e.m_spectrum.GetOutput()[0], 0.0f) << event->GetType();
    }
}

} // namespace
