// The "Particle Cache Emitter" node type in a document: the values it
// pushes into the run-time emitter (budget, playback envelopes with their
// keyframes, material), no source without resources, and the editor's
// resource kinds and colour widget.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUCacheEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUParticleCacheEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using CacheRequest = FXBase::PropertyRequest;

namespace {

const char* const kCacheEmitterClass = "3789328F-65CC-4B07-A5F5-8B046D67E57D";

class ParticleCacheEmitterNodeType : public NodeTypeDocumentTest {};

TEST_F(ParticleCacheEmitterNodeType, PushesPlaybackBudgetAndMaterial)
{
    // The properties are split over two groups, and a name has to be written in the group where
    // the node declares it.
    const std::string properties =
            GroupElement("Attributes", NumberPrp("Max Particle Count", "500") + KeyedPrp("Playback Rate", 1.0f, 2.0f) +
                                        NumberPrp("Playback Time Offset", "-0.5")) +
            GroupElement("Material", NumberPrp("Colour", "1,0.5,0.25,1", 4) + NumberPrp("Fade In Time", "0.3"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUParticleCacheEmitterNode>(
            LayerDocument(EffectElement(kCacheEmitterClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Particle Cache Emitter");
    Fwd::ParticleGPUCacheEmitterNode& e = node->GetEmitter();
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &e);
    EXPECT_TRUE(e.IsKindOf(Fwd::ParticleGPUKind::kCacheEmitter));
    // The emitter must answer to the general kind as well as its own, so that code looking for any
    // emitter also finds this one.
    EXPECT_TRUE(e.IsKindOf(Fwd::ParticleGPUKind::kEmitter));
    Frame(50);
    // The budget is written as a whole number but held in an envelope, hence the float comparison.
    EXPECT_FLOAT_EQ(At(e.m_maxParticleCount, 0), 500.0f);
    EXPECT_FLOAT_EQ(At(e.m_playbackRate, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(At(e.m_playbackTimeOffset, 0), -0.5f);
    // Colour is one property with four components, each going to an envelope of its own: the
    // second, 0.5, is green and the third, 0.25, is blue.
    EXPECT_FLOAT_EQ(At(e.m_materialGreen, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(e.m_materialBlue, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(e.m_fadeInTime, 0), 0.3f);
    // Neither resource is named in the document, so both sources must still be null after a frame.
    EXPECT_EQ(e.m_cacheStream, nullptr);
    EXPECT_EQ(e.m_realflow, nullptr);
    // Playback time: rate x time + offset.
    At(e.m_playbackRate, 0.0f);
    // The At call before this line sets the rate back to its first key, since the earlier check
    // left it at the second. The result is 1 x 2 - 0.5 = 1.5; at a rate of 2 it would be 3.5.
    EXPECT_FLOAT_EQ(e.GetPlaybackTime(2.0f), 1.5f);
    // The playback envelopes follow the emitter's own.
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = e.GetEnvelopes(envelopes);
    // Keeps count - 2 from going negative in the index below.
    ASSERT_GE(count, 2);
    // Addresses are compared, so the list must hold the emitter's own envelopes and not copies of
    // them.
    EXPECT_EQ(envelopes[count - 2], &e.m_playbackRate);
    EXPECT_EQ(envelopes[count - 1], &e.m_playbackTimeOffset);
}

TEST_F(ParticleCacheEmitterNodeType, EditorAnswersResourceKindsAndColour)
{
    auto* node = LoadNode<FwdFX::FwdParticleGPUParticleCacheEmitterNode>(
            LayerDocument(EffectElement(kCacheEmitterClass, "")));
    ASSERT_NE(node, nullptr);
    const struct {
        const char* group;
        const char* property;
        const char* kind;
    } cases[] = {
        {"Attributes", "Particle Cache", "D963B38A-D37E-49F0-AACF-FC3C047FF29A"},
        {"Attributes", "Realflow Animation", "442AF980-738F-4E3D-8601-B47D850A7BBD"},
        {"Attributes", "Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
    };
    // Each property must allow exactly one resource kind; the one-element vector also fails on
    // extra kinds.
    for (const auto& c : cases)
        EXPECT_EQ(Ask(*node, CacheRequest::REQUEST_RESOURCE_TYPES, c.group, c.property).m_allowedResourceTypes,
                  (std::vector<std::string>{c.kind}))
                << c.property;
    EXPECT_EQ(Ask(*node, CacheRequest::REQUEST_WIDGET_KIND, "Material", "Colour").m_widgetKind,
              CacheRequest::WIDGET_COLOUR);
}

} // namespace
