// The "Weightmap" list of a deformer: "<None>", then the weight maps of the
// current layer of the object that links the deformer as an input, found
// among the layer's nodes and their sub-nodes.
#include "fwd/FwdTestSupport.h"

#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

// A minimal concrete deformer. It has no run-time node to offer, and the tests here only ask it
// for the entries of its "Weightmap" property.
class TestDeformer : public FwdFX::FwdBaseObjectDeformerNode {
public:
    TestDeformer() : FwdBaseObjectDeformerNode("Sine Deformer", true) {}
    FXBase::RuntimeNode* GetSceneNode() override { return nullptr; }
};

// An object node type as the document holds one: its run-time object node.
class TestObject : public FXBase::Effect {
public:
    // The run-time node is a plain member, so the destructor unbinds it again. Members are
    // destroyed before the base class destructor runs, and without the unbinding the base would
    // still refer to a dead node at that point.
    TestObject() { BindSceneNode(&m_node); }
    ~TestObject() override { BindSceneNode(nullptr); }
    Fwd::ObjectNode m_node;
};

struct ReleaseWeightMapNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using WeightMapHeld = std::unique_ptr<T, ReleaseWeightMapNode>;

class DeformerWeightMapGpuTest : public TessTest::DrawGpuFixture {
protected:
    // Builds an object with one layer and the weight maps "a" and "b", then puts the object node
    // and the deformer into the same document layer. GUIDs are assigned here because the tests
    // link the two by GUID.
    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_handler = new Fwd::ObjectLoaderHandler();
        TessarineResource::Object* object = m_handler->CreateObject();
        auto* layer = m_handler->CreateObjectLayer(object);
        layer->m_weightMaps = std::make_unique<TessarineResource::WeightMapTable>();
        layer->m_weightMaps->m_names = {"a", "b"};
        object->AddLayer(layer);
        m_object->m_node.SetObject(m_handler, m_handler->AddObject(object, "weighted"));
        object->Release(); // the handler's entry holds it now
        m_layer = new FXBase::Layer();
        m_layer->AddNode(m_object.get());
        m_layer->AddNode(m_deformer.get());
        m_object->AssignNewGuid();
        m_deformer->AssignNewGuid();
    }
    // The layer goes first, then the nodes, then the handler that the object node was set up with,
    // and the GPU fixture last. The nodes are reset explicitly because the members' own
    // destructors would run only after this function, when the handler has already been released.
    void TearDown() override
    {
        m_layer->Release();
        m_deformer.reset();
        m_object.reset();
        m_handler->Release();
        DrawGpuFixture::TearDown();
    }
    // Returns each entry as its value and its text, for example "1 a", so one comparison covers
    // both. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> List()
    {
        FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                        m_deformer->FindProperty("Attributes", "Weightmap"));
        EXPECT_TRUE(m_deformer->DescribeProperty(request));
        std::vector<std::string> texts;
        for (const FXBase::PropertyListEntry& entry : request.m_listEntries)
            texts.push_back(std::to_string(entry.m_value) + " " + entry.m_displayText);
        return texts;
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    WeightMapHeld<TestObject> m_object{new TestObject()};
    WeightMapHeld<TestDeformer> m_deformer{new TestDeformer()};
    FXBase::Layer* m_layer = nullptr;
};

TEST_F(DeformerWeightMapGpuTest, ListsTheLinkingObjectsWeightMaps)
{
    EXPECT_EQ(List(), (std::vector<std::string>{"0 <None>"})) << "not linked into any object";
    // A link from another GUID of the same length does not count.
    std::string other = m_deformer->GetGuid();
    // Changes the last character only: '0' becomes '1' and anything else becomes '0'. The result
    // therefore always differs from the real GUID while keeping its length.
    other.back() = other.back() == '0' ? '1' : '0';
    m_object->AppendInputLink(other, "", "", "Deformers");
    EXPECT_EQ(List(), (std::vector<std::string>{"0 <None>"})) << "linked from another node";
    m_object->AppendInputLink(m_deformer->GetGuid(), "", "", "Deformers");
    // The wrong link from before is still present and must not get in the way. Value 0 means none,
    // so map i is listed as i + 1.
    EXPECT_EQ(List(), (std::vector<std::string>{"0 <None>", "1 a", "2 b"}));
    // The link stays and only the object is taken away, so the list must shrink again without an
    // object to read layers from.
    m_object->m_node.SetObject(m_handler, nullptr);
    EXPECT_EQ(List(), (std::vector<std::string>{"0 <None>"})) << "an object node without an object";
}

} // namespace
