// The "Particle Event" and "Particle Bounding Box" node types in a
// document: their defaults, what they push into their run-time nodes
// (kinds, causes, envelopes with their keyframes), the nodes' inputs and
// envelopes, and the event's editor lists, whose order differs from the
// values they store.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleBoundingBoxNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwdfx/particles/FwdParticleBoundingBoxNode.h"
#include "fwdfx/particles/FwdParticleGPUEventNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using EventRequest = FXBase::PropertyRequest;

namespace {

// Class ids for the document's effect elements, one for each node type tested in this suite.
const char* const kEventClass = "34D30C4C-B9A9-4762-8A51-22994D2F9D46";
const char* const kBoundsClass = "668A2084-3117-43F3-B66A-063D5B9035DE";

std::string EventAttributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}

// Gives the event tests a lookup for editor answers. The bounding box test shares the fixture but
// does not ask the editor.
class ParticleEventNodeTypes : public NodeTypeDocumentTest {
protected:
    // Returns the filled request by value, so the caller may read whichever answer field fits the
    // code it passed. An unknown name is reported without stopping the test.
    static EventRequest Ask(FXBase::Node& node, int32_t code, const char* name)
    {
        EventRequest request(code, node.FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        node.DescribeProperty(request);
        return request;
    }
};

// Checks an event loaded with no properties: its kind, cause and values, then the names and order
// of its inputs and envelopes.
TEST_F(ParticleEventNodeTypes, ANewEventChangesTheEmitterOnCollision)
{
    auto* node = LoadNode<FwdFX::FwdParticleGPUEventNode>(LayerDocument(EffectElement(kEventClass, "")));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Particle Event");
    Fwd::ParticleGPUEventNode& e = node->GetAffector();
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &e);
    Frame(0);
    EXPECT_EQ(e.m_eventKind, Fwd::ParticleGPUEventNode::kChangeEmitter);
    EXPECT_EQ(e.m_cause, Fwd::ParticleGPUEventNode::kCollision);
    EXPECT_FLOAT_EQ(At(e.m_particleUseAmount, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_timeValue, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_particleLifeValue, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(e.m_numNewParticles, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_triggerValue, 0), 0.0f);
    EXPECT_EQ(e.m_currentShader, nullptr);
    // Divisibility by the type's own prime shows that the node is of this kind without fixing the
    // rest of its id, so factors from base types may change.
    EXPECT_EQ(e.GetTypeId() % Fwd::ParticleGPUEventNode::kPrime, 0u);

    Scenegraph::NodeInputList inputs;
    e.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_EQ(std::string(inputs[0]->GetName()), "Target Emitter");
    EXPECT_EQ(std::string(inputs[1]->GetName()), "Affected Emitters");
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = e.GetEnvelopes(envelopes);
    // The last five envelopes are compared, so at least five must exist or the loop would start at
    // a negative index. With a count of 7 it reads 5 entries, from index 2 to 6; what comes before
    // them is left open.
    ASSERT_GE(count, 5);
    std::vector<std::string> last;
    for (int32_t i = count - 5; i < count; ++i) last.push_back(envelopes[i]->GetName());
    EXPECT_EQ(last, (std::vector<std::string>{"Trigger Value", "Particle Use Amount", "Time Value",
                                              "Particle Life Value", "Num New Particles"}));
}

TEST_F(ParticleEventNodeTypes, PushesKindCauseAndKeyedValues)
{
    // Mixes constant and keyed values, nearly all different, so that a value bound to the wrong
    // envelope is likely to show.
    const std::string properties = EventAttributes(
            NumberPrp("Cause Type", "4") + NumberPrp("Event Type", "2") + NumberPrp("Particle Use Amount", "0.25")
            + KeyedPrp("Time Value", 2.0f, 4.0f) + NumberPrp("Particle Life Value", "0.75")
            + NumberPrp("Num New Particles", "3") + KeyedPrp("Trigger Value", 0.0f, 1.0f));
    auto* node = LoadNode<FwdFX::FwdParticleGPUEventNode>(LayerDocument(EffectElement(kEventClass, properties)));
    ASSERT_NE(node, nullptr);
    Fwd::ParticleGPUEventNode& e = node->GetAffector();
    // The frame is taken at 50, yet the keyed checks pass their own times to At. They must find 2
    // at time 0 and 4 at time 1, so the push has to keep both keyframes.
    Frame(50);
    EXPECT_EQ(e.m_cause, Fwd::ParticleGPUEventNode::kLayerTime);
    EXPECT_EQ(e.m_eventKind, Fwd::ParticleGPUEventNode::kEmitNew);
    EXPECT_FLOAT_EQ(At(e.m_particleUseAmount, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(e.m_timeValue, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(At(e.m_timeValue, 1.0f), 4.0f);
    EXPECT_FLOAT_EQ(At(e.m_particleLifeValue, 0), 0.75f);
    EXPECT_FLOAT_EQ(At(e.m_numNewParticles, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(e.m_triggerValue, 1.0f), 1.0f);
}

// Compares stored value and text together, in display order. Sorting a list by value would fail,
// and so would numbering its entries by place.
TEST_F(ParticleEventNodeTypes, ListsStoreTheirValuesWhateverTheirPlaces)
{
    auto* node = LoadNode<FwdFX::FwdParticleGPUEventNode>(LayerDocument(EffectElement(kEventClass, "")));
    ASSERT_NE(node, nullptr);
    using Entries = std::vector<std::pair<int32_t, std::string>>;
    // Place and value part ways in both lists. "Emit New Particles And Kill" is at place 3 but
    // stores 4, and "Light Hit Triangles" at place 4 stores 3. Among the causes, "Event Node Time"
    // at place 3 stores 5, and no entry stores 3. Code that maps a choice must use the entry's
    // value, not its index.
    const std::pair<const char*, Entries> cases[] = {
            {"Event Type",
             {{0, "<None>"},
              {1, "Change Emitter Material"},
              {2, "Emit New Particles"},
              {4, "Emit New Particles And Kill"},
              {3, "Light Hit Triangles"}}},
            {"Cause Type",
             {{0, "Collision"},
              {1, "Particle Life"},
              {2, "Particle Time"},
              {5, "Event Node Time"},
              {4, "Layer Time"},
              {6, "Velocity"},
              {7, "Trigger Value"}}},
    };
    for (const auto& [property, expected] : cases) {
        EXPECT_EQ(Ask(*node, EventRequest::REQUEST_WIDGET_KIND, property).m_widgetKind, EventRequest::WIDGET_DROPDOWN);
        Entries entries;
        // The request returned by Ask stays alive for the whole loop, because the range refers to
        // one of its data members.
        for (const FXBase::PropertyListEntry& entry :
             Ask(*node, EventRequest::REQUEST_LIST_ENTRIES, property).m_listEntries)
            entries.emplace_back(entry.m_value, entry.m_displayText);
        EXPECT_EQ(entries, expected) << property;
    }
    EXPECT_EQ(Ask(*node, EventRequest::REQUEST_RESOURCE_TYPES, "Shader").m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
}

// Runs the same checks on two documents: one without properties, where the smoothing must be 0,
// and one with keyframes.
TEST_F(ParticleEventNodeTypes, BoundingBoxBindsItsSmoothingAndMeasuresItsLinkedSystem)
{
    // Both elements name their pair type in full, since the element type of a braced list in a
    // range-for cannot be deduced from nested braces. The keyed case goes from 0.25 to 0.75 and is
    // read at time 1, which gives 0.75.
    for (const auto& [properties, expected] :
         {std::pair<std::string, float>{"", 0.0f},
          std::pair<std::string, float>{EventAttributes(KeyedPrp("Smoothing Amount", 0.25f, 0.75f)), 0.75f}}) {
        // Called again for each document before it is loaded. Node pointers from the earlier pass
        // are not used after this.
        Open();
        auto* node =
                LoadNode<FwdFX::FwdParticleBoundingBoxNode>(LayerDocument(EffectElement(kBoundsClass, properties)));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Particle Bounding Box");
        Fwd::ParticleBoundingBoxNode& b = node->GetParticleNode();
        EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &b);
        Frame(50);
        EXPECT_FLOAT_EQ(At(b.m_smoothingAmount, 1.0f), expected);
        Scenegraph::NodeInputList inputs;
        b.GetNodeInputs(inputs);
        ASSERT_GE(inputs.GetCount(), 1u);
        EXPECT_EQ(std::string(inputs[0]->GetName()), "Particle Node");
        Scenegraph::EnvelopeList envelopes;
        // The count is exact here, so adding an envelope to this node means updating the test. The
        // next line compares addresses: the list must point at the node's own envelope and not at
        // a copy.
        EXPECT_EQ(b.GetEnvelopes(envelopes), 1);
        EXPECT_EQ(envelopes[0], &b.m_smoothingAmount);
    }
}

} // namespace
