// A whole hand-written document: a scene with a layer holding a root node,
// a node with keyframed properties and a built-in value modifier linked to
// one of its envelopes. It loads, builds its run-time graph and evaluates
// over time: the properties take the keyframes' values, the run-time
// envelopes follow them, and the modifier drives the envelope it feeds.

#include "GraphTestSupport.h"

#include "DocSupport.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/GroupNode.h"
#include "scenegraph/RenderContext.h"

namespace GraphTest {
namespace {

constexpr const char* kRootClassId = "0D6E2A51-8C3B-4F7E-A2D9-5B1C7E3F9A04";
constexpr const char* kRangeRemapClassId = "B4F7635F-1F16-45F7-A7ED-F58BC675EAE9";

std::string Keys(const char* from, const char* to)
{
    return std::string("<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"") + from +
           "\" interp=\"3\"/><Key time=\"100\" value=\"" + to + "\" interp=\"3\"/></Keyframe>";
}

const std::string kDocument =
    std::string("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n") +
    "<Effect classId=\"" + kRootClassId + "\" name=\"Root Node\" guid=\"ROOT\" rect=\"0 -100 130 -78\">\n"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
    "<CLS><ChildLink guid=\"BOX\"/><ChildLink guid=\"GROUP\"/></CLS>\n"
    "</Effect>\n"
    "<Effect classId=\"" + kSceneEffectClassId + "\" name=\"Box\" guid=\"BOX\" rect=\"0 0 130 22\">\n"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
    "<InputLinks><InputLink guid=\"REMAP\" inputName=\"Position Y\"/></InputLinks>\n"
    "<PropertyManager><GRP name=\"Transform\">"
    "<PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"0\">" + Keys("0", "10") + "</PRP>"
    "<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" value=\"-3\"/>"
    "</GRP></PropertyManager>\n"
    "</Effect>\n"
    "<Effect classId=\"" + kRangeRemapClassId + "\" name=\"Remap\" guid=\"REMAP\" rect=\"300 0 430 22\">\n"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
    "<PropertyManager><GRP name=\"Attributes\">"
    "<PRP name=\"Value\" propertyType=\"1\" numChannels=\"1\" value=\"0\">" + Keys("0", "1") + "</PRP>"
    "</GRP><GRP name=\"Out\"><PRP name=\"Out Upper\" propertyType=\"1\" numChannels=\"1\" value=\"100\"/></GRP>"
    "</PropertyManager>\n"
    "</Effect>\n"
    "<Effect classId=\"" + std::string(XmlFormat::kGroupNodeClassId) + "\" name=\"Cluster\" guid=\"GROUP\" rect=\"0 100 130 122\">\n"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
    "<IntPLink nodeId=\"INNER\"/>\n"
    "<PropertyManager><GRP name=\"Transform\"><PRP name=\"Scale X\" propertyType=\"1\" numChannels=\"1\" value=\"1\">" +
    Keys("1", "3") + "</PRP></GRP></PropertyManager>\n"
    "<Effect classId=\"" + kSceneEffectClassId + "\" name=\"Inner\" guid=\"INNER\" rect=\"0 150 130 172\">\n"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
    "</Effect>\n"
    "</Effect>\n"
    "</Layer></Scene></Tessarine>\n";

class DocumentGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSceneEffect();
        EffectDescriptor root;
        root.m_classId = kRootClassId;
        NodeClassRegistry::GetInstance().RegisterEffect(root, [](const std::string&) {
            auto* node = new TestRootNode();
            node->SetClassId(kRootClassId);
            return node;
        });
        m_document = TessTest::NewDocument();
        Factory* base = new Factory();
        RegisterBasePlugin(base);
        m_document->GetFactoryManager()->AddFactory(base);
        Document::SetCurrentDocument(m_document.get());
        ASSERT_TRUE(TessTest::Parse(*m_document, kDocument));
        m_layer = m_document->GetScene(0)->GetLayer(0);
    }
    void TearDown() override
    {
        m_document.reset();
        Document::SetCurrentDocument(nullptr);
        NodeClassRegistry::GetInstance().Unregister(kRootClassId);
    }
    template <typename T> T* Find(const char* guid) { return dynamic_cast<T*>(m_layer->FindNodeByGuid(guid)); }
    // One frame of the document side at a layer time (hundredths), then
    // the run-time envelopes of the node at that time.
    void Frame(double time, SG::Node* node)
    {
        UpdateContext context;
        context.m_localTime = time;
        context.m_globalTime = time;
        m_layer->Update(context);
        SG::RenderContext render;
        render.m_absoluteTime = float(time * 0.01);
        render.m_time = render.m_absoluteTime;
        // As the run-time scene's frame: the scene-level nodes first.
        SG::Scene& scene = static_cast<TestRootNode*>(m_layer->FindRootNode())->GetScene();
        for (int32_t i = 0; i < int32_t(scene.m_sceneNodes.GetCount()); ++i) scene.m_sceneNodes[i]->Evaluate(nullptr, &render);
        node->EvaluateEnvelopes(&render, float(time * 0.01), false);
    }
    static float Channel(SG::Node* node, int32_t channel) { return node->GetTransformEnvelope(channel)->GetValue(); }

    std::unique_ptr<Document> m_document;
    Layer* m_layer = nullptr;
};

TEST_F(DocumentGraphTest, LoadsBuildsItsGraphAndEvaluatesOverTime)
{
    auto* root = Find<TestRootNode>("ROOT");
    auto* box = Find<SceneEffect>("BOX");
    auto* group = Find<GroupNode>("GROUP");
    auto* inner = Find<SceneEffect>("INNER");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(Find<Effect>("REMAP"), nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(m_layer->FindRootNode(), root);

    // The run-time graph: the box and the group below the scene root, the
    // inner node below the group's transform, the modifier feeding the box's
    // "Position Y" envelope, the editor cameras hung in as well.
    SG::BaseNode* sceneRoot = root->GetScene().GetRoot();
    EXPECT_TRUE(sceneRoot->HasChild(box->Runtime()));
    EXPECT_TRUE(sceneRoot->HasChild(group->GetTransformNode()));
    EXPECT_TRUE(group->GetTransformNode()->HasChild(inner->Runtime()));
    EXPECT_TRUE(sceneRoot->HasChild(root->GetOrbitCameraPivot()));
    const Tessarine::Core::NodeInput& positionY = box->Runtime()->GetTransformEnvelope(SG::Node::kPositionY)->Input();
    ASSERT_EQ(positionY.GetNumLinks(), 1u);
    EXPECT_EQ(positionY.GetLink(0).m_node, SceneNodeOf(Find<Effect>("REMAP")->GetSceneNode()));
    // The scene plays through its own camera after loading.
    EXPECT_EQ(root->m_currentCamera, -1);
    EXPECT_EQ(root->GetScene().m_cameraOverride, nullptr);

    struct Sample {
        double time;
        float positionX; // the keyframes 0 -> 10 over one second
        float positionY; // the modifier: its keyframed value 0 -> 1 remapped to 0 -> 100
        float scaleX;    // the group's keyframes 1 -> 3
    };
    const Sample samples[] = {{0, 0, 0, 1}, {25, 2.5f, 25, 1.5f}, {50, 5, 50, 2}, {100, 10, 100, 3}, {400, 10, 100, 3}};
    for (const Sample& s : samples) {
        Frame(s.time, box->Runtime());
        EXPECT_NEAR(box->m_position[0], s.positionX, 1e-4) << s.time;
        EXPECT_NEAR(Channel(box->Runtime(), SG::Node::kPositionX), s.positionX, 1e-4) << s.time;
        EXPECT_NEAR(Channel(box->Runtime(), SG::Node::kPositionY), s.positionY, 1e-3) << s.time;
        EXPECT_NEAR(Channel(box->Runtime(), SG::Node::kPositionZ), -3.0f, 1e-6) << s.time;
        group->GetTransformNode()->GetTransformEnvelope(SG::Node::kScaleX)->Evaluate(float(s.time * 0.01));
        EXPECT_NEAR(Channel(group->GetTransformNode(), SG::Node::kScaleX), s.scaleX, 1e-4) << s.time;
    }
}

TEST_F(DocumentGraphTest, SavesWhatItLoaded)
{
    const std::string saved = TessTest::SaveToText(*m_document);
    auto again = TessTest::NewDocument();
    Factory* base = new Factory();
    RegisterBasePlugin(base);
    again->GetFactoryManager()->AddFactory(base);
    ASSERT_TRUE(TessTest::Parse(*again, saved));
    Document::SetCurrentDocument(again.get());
    EXPECT_EQ(TessTest::SaveToText(*again), saved);
    Document::SetCurrentDocument(m_document.get());
    EXPECT_NE(saved.find("<IntPLink nodeId=\"INNER\" subNodeId=\"\"/>"), std::string::npos);
}

} // namespace
} // namespace GraphTest
