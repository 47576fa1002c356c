// The morph node's weight envelopes: built from the morphs of the layer its
// parent shows, kept across a change of layer for the names that stay, none
// without a layer, found by exact name, and shared by a copy.
#include "RecordingHandler.h"

#include "resource/BaseMorph.h"
#include "resource/MorphNode.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::TessarineResource;
using TessTest::RecordingHandler;

namespace {

struct NamedMorph : BaseMorph {
    explicit NamedMorph(const char* name) { m_name = name; }
    void Upload() override {}
};

// A morph node whose parent "shows" whichever layer the test picks.
class PickedLayerMorphNode : public MorphNode {
public:
    ObjectLayer* m_shown = nullptr;

protected:
    ObjectLayer* GetParentLayer(Scenegraph::BaseNode*) override { return m_shown; }
};

class MorphLayers : public ::testing::Test {
protected:
    MorphLayers() : m_handler(new RecordingHandler()), m_object(m_handler->CreateObject()) {}
    ~MorphLayers() override
    {
        m_object->Release();
        m_handler->Release();
    }
    ObjectLayer* Layer(std::vector<const char*> morphs)
    {
        ObjectLayer* layer = m_handler->CreateObjectLayer(m_object);
        m_object->AddLayer(layer);
        for (const char* name : morphs) layer->m_morphs.push_back(std::make_unique<NamedMorph>(name));
        return layer;
    }
    static std::vector<std::string> Names(const MorphNode& node)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < node.GetNumTargets(); ++i) names.push_back(node.GetTarget(i)->m_name);
        return names;
    }

    RecordingHandler* m_handler;
    Object* m_object;
    Scenegraph::Node m_parent;
};

TEST_F(MorphLayers, TargetsFollowTheShownLayer)
{
    PickedLayerMorphNode node;
    node.m_shown = Layer({"Smile", "Blink", "Smile"});
    node.Initialise(&m_parent);
    EXPECT_EQ(Names(node), (std::vector<std::string>{"Smile", "Blink"})) << "one target per name";
    Scenegraph::Envelope* smile = node.FindMorphEnvelope("Smile");
    ASSERT_NE(smile, nullptr);
    EXPECT_STREQ(smile->GetName(), "Smile Weight");
    EXPECT_EQ(smile->GetValue(), 0.0f);
    EXPECT_EQ(node.FindMorphEnvelope("smile"), nullptr) << "names match exactly";
    smile->CreateKeyframes();

    Scenegraph::EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    EXPECT_EQ(envelopes[uint32_t(count - 2)], smile);

    // The same layer again changes nothing.
    node.SyncMorphTargets(&m_parent);
    EXPECT_EQ(node.FindMorphEnvelope("Smile"), smile);

    // Another layer: "Smile" stays with its track, "Blink" goes, "Frown" comes.
    node.m_shown = Layer({"Frown", "Smile"});
    node.SyncMorphTargets(&m_parent);
    EXPECT_EQ(Names(node), (std::vector<std::string>{"Frown", "Smile"}));
    EXPECT_EQ(node.FindMorphEnvelope("Smile"), smile);
    EXPECT_NE(smile->GetTrack(), nullptr);
    EXPECT_EQ(node.FindMorphEnvelope("Blink"), nullptr);
    EXPECT_EQ(node.GetTargetLayer(), node.m_shown);
}

TEST_F(MorphLayers, WithoutAShownLayerThereAreNoTargets)
{
    MorphNode plain; // its parent is no object node
    plain.Initialise(&m_parent);
    EXPECT_EQ(plain.GetNumTargets(), 0);

    PickedLayerMorphNode node;
    node.m_shown = Layer({"Smile"});
    node.Initialise(&m_parent);
    node.m_shown = nullptr;
    node.SyncMorphTargets(&m_parent);
    EXPECT_EQ(node.GetNumTargets(), 0);
}

TEST_F(MorphLayers, AddAndCopyKeepOneTargetPerName)
{
    MorphNode source;
    source.AddMorphTarget("A");
    source.AddMorphTarget("A");
    source.AddMorphTarget("B");
    EXPECT_EQ(source.GetNumTargets(), 2);
    source.FindMorphEnvelope("B")->CreateKeyframes();

    MorphNode copy;
    copy.AddMorphTarget("B");
    source.CopyTo(&copy);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(copy.FindMorphEnvelope("B")->GetTrack(), source.FindMorphEnvelope("B")->GetTrack());
}

} // namespace
