// The "SDF Emitter", "Field Emitter" and "Video Feature Emitter" node types
// in a document: the values each pushes into its run-time emitter (the
// envelopes, the respawn flag, the volume sides with 64 for one out of
// range, the feature switches and the emission area), and the editor's
// answers (colour widget, check boxes with their entries, shader and
// image resource kinds).
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUFieldEmitterNode.h"
#include "fwd/particles/ParticleGPUSDFEmitterNode.h"
#include "fwd/particles/ParticleGPUVideoFeatureEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUFieldEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUSDFEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUVideoFeatureEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using SourceRequest = FXBase::PropertyRequest;

namespace {

// The tests load each emitter type by its class id, run a frame and compare the run-time emitter's
// envelopes, flags and inputs with the document's values, or with defaults where the document has
// none. The editor test needs no frame: it asks nodes without stored properties about their
// widgets, resource kinds and list entries. Where a test goes on to another document, Open() comes
// first and the earlier node is not used again. The ids are named constants because the editor
// test also compares them as pointers.
const char* const kSourceSDFClass = "10611093-EA15-4690-974C-D09EE7F29E74";
const char* const kSourceFieldClass = "C6C4189B-DCD8-48BF-AC57-0DFA9688C451";
const char* const kSourceFeatureClass = "1C348667-72E9-43d8-8F53-FA0486861D22";
// A resource kind and not a node class: the one kind that all three emitters accept for "Shader".
const char* const kSourceShaderKind = "758CADC4-212C-43dc-BC58-25A46F00C252";

// Adds nothing to the base fixture and only gives these tests a suite name of their own.
class ParticleSourceEmitterNodeTypes : public NodeTypeDocumentTest {};

TEST_F(ParticleSourceEmitterNodeTypes, SDFEmitterPushesEnvelopesRespawnAndVolumeSides)
{
    // Width is a usable side, while height is too large and depth too small, so both ends of the
    // range are tried in one document. "Max Particle Count" is left out to show its default.
    const std::string properties =
            GroupElement("Attributes", NumberPrp("Life", "7") + KeyedPrp("Randomness", 0.0f, 0.5f)
                                               + NumberPrp("Respawn Enabled", "0") + NumberPrp("Particle Radius", "0.2")
                                               + NumberPrp("SDF Width", "32") + NumberPrp("SDF Height", "100000")
                                               + NumberPrp("SDF Depth", "7"))
            + GroupElement("Material", NumberPrp("Colour", "1,0.5,0.25,1", 4) + NumberPrp("Density", "3"));
    auto* node =
            LoadNode<FwdFX::FwdParticleGPUSDFEmitterNode>(LayerDocument(EffectElement(kSourceSDFClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "SDF Emitter");
    Fwd::ParticleGPUSDFEmitterNode& e = node->GetEmitterNode();
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &e);
    Frame(50);
    EXPECT_FLOAT_EQ(At(e.m_life, 0), 7.0f);
    // The second key's value, read at 1, shows that the keyframes arrived and not just the first
    // value.
    EXPECT_FLOAT_EQ(At(e.m_randomness, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(At(e.m_particleRadius, 0), 0.2f);
    // No property in the document sets this, so 30000 is the default.
    EXPECT_FLOAT_EQ(At(e.m_maxParticleCount, 0), 30000.0f);
    // The four-channel "Colour" is spread over separate envelopes: its second number, 0.5, is the
    // green one.
    EXPECT_FLOAT_EQ(At(e.m_materialGreen, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(e.m_density, 0), 3.0f);
    EXPECT_EQ(e.m_respawn, 0u);
    // Each side is judged by itself: 32 is kept although the other two are replaced by 64.
    EXPECT_EQ(e.m_volumeWidth, 32);
    EXPECT_EQ(e.m_volumeHeight, 64) << "100000 is out of range";
    EXPECT_EQ(e.m_volumeDepth, 64) << "7 is out of range";
    Scenegraph::NodeInputList inputs;
    e.GetNodeInputs(inputs);
    // Inputs are compared by address, so the first one must be the emitter's own member and not a
    // copy.
    EXPECT_EQ(inputs[0], &e.m_objectNode);
}

TEST_F(ParticleSourceEmitterNodeTypes, FieldAndFeatureEmittersPushTheirSettings)
{
    auto* field = LoadNode<FwdFX::FwdParticleGPUFieldEmitterNode>(LayerDocument(EffectElement(
            kSourceFieldClass,
            GroupElement("Attributes", NumberPrp("Emission Rate", "4") + NumberPrp("Respawn Enabled", "0")))));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetTypeName(), "Field Emitter");
    Fwd::ParticleGPUFieldEmitterNode& f = field->GetEmitterNode();
    Frame(0);
    EXPECT_FLOAT_EQ(At(f.m_emissionRate, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(f.m_minDensityThreshold, 0), 0.25f) << "no property: the run-time default";
    EXPECT_FLOAT_EQ(At(f.m_velocityAmount, 0), 1.0f);
    EXPECT_EQ(f.m_respawn, 0u);
    Scenegraph::EnvelopeList envelopes;
    // The list starts empty, so the returned count also gives its end. Indexing back from it
    // checks that these two envelopes come last, in this order, however many precede them.
    const int32_t count = f.GetEnvelopes(envelopes);
    EXPECT_EQ(envelopes[count - 2], &f.m_velocityAmount);
    EXPECT_EQ(envelopes[count - 1], &f.m_minDensityThreshold);

    // A new document for the second emitter. The field emitter and its reference are not used past
    // here.
    Open();
    auto* feature = LoadNode<FwdFX::FwdParticleGPUVideoFeatureEmitterNode>(LayerDocument(
            EffectElement(kSourceFeatureClass,
                          GroupElement("Attributes", NumberPrp("Feature Threshold", "0.02") + NumberPrp("Avi FPS", "30")
                                                             + NumberPrp("Track Edge Features Only", "1")
                                                             + NumberPrp("Limit Emissions Per Point", "0")
                                                             + NumberPrp("Emission Area Max", "0.5,0.75", 2)))));
    ASSERT_NE(feature, nullptr);
    EXPECT_STREQ(feature->GetTypeName(), "Video Feature Emitter");
    Fwd::ParticleGPUVideoFeatureEmitterNode& v = feature->GetEmitterNode();
    Frame(0);
    EXPECT_FLOAT_EQ(At(v.m_threshold, 0), 0.02f);
    EXPECT_FLOAT_EQ(At(v.m_aviFps, 0), 30.0f);
    // "Attributes" holds no minimum distance in this document, so 5 is the default.
    EXPECT_FLOAT_EQ(At(v.m_minimumDistance, 0), 5.0f);
    // The two switches are given opposite values, so one pushed into the other's place would fail.
    EXPECT_EQ(v.m_trackEdgeFeaturesOnly, 1u);
    EXPECT_EQ(v.m_limitEmissionsPerPoint, 0u);
    // The two numbers of "Emission Area Max" differ for the same reason: 0.5 is the first element
    // and 0.75 the second.
    EXPECT_FLOAT_EQ(v.m_emissionAreaMax[0], 0.5f);
    EXPECT_FLOAT_EQ(v.m_emissionAreaMax[1], 0.75f);
    Scenegraph::NodeInputList inputs;
    v.GetNodeInputs(inputs);
    // The order of the inputs is part of what is tested: video, optical flow, video feature, then
    // depth video.
    EXPECT_EQ(inputs[0], &v.m_videoNode);
    EXPECT_EQ(inputs[1], &v.m_opticalFlowNode);
    EXPECT_EQ(inputs[2], &v.m_videoFeatureNode);
    EXPECT_EQ(inputs[3], &v.m_depthVideoNode);
}

TEST_F(ParticleSourceEmitterNodeTypes, EditorAnswers)
{
    for (const char* classId : {kSourceSDFClass, kSourceFieldClass, kSourceFeatureClass}) {
        // Adds the class id to each failure in this pass, since the expectations themselves do not
        // say which type they are about.
        SCOPED_TRACE(classId);
        Open();
        // The element has no properties and the base type is enough, because the answers depend on
        // the node type and not on stored values.
        auto* node = LoadNode<FXBase::Node>(LayerDocument(EffectElement(classId, "")));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Ask(*node, SourceRequest::REQUEST_WIDGET_KIND, "Material", "Colour").m_widgetKind,
                  SourceRequest::WIDGET_COLOUR);
        EXPECT_EQ(Ask(*node, SourceRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
                  (std::vector<std::string>{kSourceShaderKind}));
        // Compares pointers, not text. This works because the loop copies the constants' own
        // pointers into classId; an equal id written out as another literal could fail to match.
        // The video feature emitter is asked about a check box of its own instead of "Respawn
        // Enabled".
        const char* checkbox = classId == kSourceFeatureClass ? "Track Edge Features Only" : "Respawn Enabled";
        EXPECT_EQ(Ask(*node, SourceRequest::REQUEST_WIDGET_KIND, "Attributes", checkbox).m_widgetKind,
                  SourceRequest::WIDGET_CHECKBOX);
    }
    // The remaining questions concern the video feature emitter alone, so they get a fresh
    // document outside the loop.
    Open();
    auto* feature = LoadNode<FXBase::Node>(LayerDocument(EffectElement(kSourceFeatureClass, "")));
    ASSERT_NE(feature, nullptr);
    // Only the number of accepted image kinds is checked, not which ones they are.
    EXPECT_EQ(Ask(*feature, SourceRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Image").m_allowedResourceTypes.size(),
              4u);
    EXPECT_EQ(Ask(*feature, SourceRequest::REQUEST_LIST_ENTRIES, "Attributes", "Use Thickness").m_listEntries.size(),
              2u);
}

} // namespace
