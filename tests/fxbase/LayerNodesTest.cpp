// Nodes that use another layer: layer instances (mirrors of another layer's
// nodes) and precompositions (private copies of it), and the placeholder
// that node bins keep for node types they do not create.

#include "GraphTestSupport.h"

#include "DocSupport.h"
#include "core/system/Stream.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeBin.h"
#include "fxbase/application/NodeBinDocument.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/effect/DummyEffect.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/GroupNodeInstance.h"
#include "fxbase/effect/LayerInstanceNode.h"
#include "fxbase/effect/LayerPrecompNode.h"
#include "fxbase/property/Property.h"
#include "support/LogCapture.h"

#include <algorithm>

namespace GraphTest {
namespace {

// Sets a property of the Attributes group from text and reports the change to the node, since the
// tests expect it to have reacted by the time this returns. The ASSERT leaves only this helper
// when the property is missing; the calling test runs on.
void SetText(Effect& node, const char* name, const std::string& text)
{
    Property* property = node.FindProperty("Attributes", name);
    ASSERT_NE(property, nullptr) << name;
    property->FromString(text);
    node.OnPropertyChanged(property);
}

// Reduces the entries to their display texts, so a test can compare the whole list, order
// included, in one expectation.
std::vector<std::string> DisplayTexts(const std::vector<PropertyListEntry>& entries)
{
    std::vector<std::string> texts;
    for (const PropertyListEntry& entry : entries) texts.push_back(entry.m_displayText);
    return texts;
}

// Sets up a second layer to mirror and, in the fixture's own layer, the node that mirrors it. The
// node's position of 1000, 1000 and its time range of 200 to 700 are values the tests expect to
// find again in the instances it makes.
class LayerInstanceTest : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        Instance::Register();
        m_source = NewLayer("Source");
        m_node = Add(new LayerInstanceNode(), 1000, 1000);
        m_node->GetTime().GetSegment(0)->SetRange(200, 700);
        m_node->Activate();
    }
    // Finds the instance the mirror made for a given source node, or null if there is none, which
    // the tests read as filtered out. It searches the collected nodes and not just the direct
    // sub-nodes, so instances nested inside a mirrored group are found too.
    Instance* InstanceFor(Node* source)
    {
        std::vector<Node*> all;
        m_node->CollectNodes(all);
        for (Node* node : all)
            if (auto* instance = dynamic_cast<Instance*>(node); instance && instance->GetSourceNode() == source)
                return instance;
        return nullptr;
    }
    void Point(const std::string& layerId) { SetText(*m_node, "Instanced Layer", layerId); }

    Layer* m_source = nullptr;
    LayerInstanceNode* m_node = nullptr;
};

TEST_F(LayerInstanceTest, InstancesOnlyWhatTheFiltersLetThrough)
{
    SceneEffect* plain = Add(new SceneEffect(), 0, 0, nullptr, m_source);
    SceneEffect* other = Add(new SceneEffect(), 0, 50, nullptr, m_source);
    SceneEffect* camera = Add(new SceneEffect(SceneEffect::CAMERA), 0, 100, nullptr, m_source);
    SceneEffect* light = Add(new SceneEffect(SceneEffect::LIGHT), 0, 150, nullptr, m_source);
    SceneEffect* holder = Add(new SceneEffect(), 0, 200, nullptr, m_source);
    // An ordinary node with a root node inside: holder is filtered as a root node because of what
    // it contains.
    Add(new TestRootNode(), 0, 0, holder);
    auto* nested = Add(new LayerInstanceNode(), 0, 250, nullptr, m_source);
    Add(new SceneEffect(), 0, 0, nested);
    // The nodes were added one by one, so the layer's maps are rebuilt before the mirror is
    // pointed at it.
    m_source->RebuildNodeMaps();
    Point(m_source->GetGuid());
    // Only plain and other pass at first. The camera, the light, the holder and the nested layer
    // instance are all held back until a filter lets them in.
    ASSERT_EQ(m_node->GetNumSubNodes(), 2u);
    EXPECT_NE(InstanceFor(plain), nullptr);
    EXPECT_NE(InstanceFor(other), nullptr);
    EXPECT_EQ(InstanceFor(camera), nullptr);

    SetText(*m_node, "Include Cameras", "1");
    // Each SetText makes the node rebuild, so the results can be checked right away. The holder
    // stays out, as its filter is still closed.
    SetText(*m_node, "Include Lights", "1");
    EXPECT_NE(InstanceFor(camera), nullptr);
    EXPECT_NE(InstanceFor(light), nullptr);
    EXPECT_EQ(InstanceFor(holder), nullptr);
    SetText(*m_node, "Include Root Nodes", "1");
    ASSERT_NE(InstanceFor(holder), nullptr);
    EXPECT_EQ(InstanceFor(holder)->GetNumSubNodes(), 1u); // nested as the source is
    // Still absent with all three filters open: no filter here lets a layer instance be mirrored
    // in turn.
    EXPECT_EQ(InstanceFor(nested), nullptr);
}

TEST_F(LayerInstanceTest, RebuildingKeepsTheSameInstancesAndTheirTime)
{
    SceneEffect* plain = Add(new SceneEffect(), 30, 40, nullptr, m_source);
    m_source->RebuildNodeMaps();
    Point(m_source->GetGuid());
    Instance* first = InstanceFor(plain);
    ASSERT_NE(first, nullptr);
    const std::string guid = first->GetGuid();
    ASSERT_EQ(first->GetTime().GetNumSegments(), 1);
    // A new instance takes the time range of the mirroring node, not that of its source.
    EXPECT_EQ(first->GetTime().GetSegment(0)->GetStart(), 200);
    EXPECT_EQ(first->GetTime().GetSegment(0)->GetEnd(), 700);
    // Laid out as the source, 20 right of and 40 below the node's corner.
    EXPECT_EQ(first->GetOwnGraphRect().m_left, 1020);
    // The source lies at 30, 40 in its layer, yet only the margin shows: 1000 + 20 and 1000 + 40.
    // A lone node is itself the corner that the layout is measured from.
    EXPECT_EQ(first->GetOwnGraphRect().m_top, 1040);
    // Moved away from 200 to 700, so a rebuild that set the range again would show.
    first->GetTime().GetSegment(0)->SetRange(0, 50);
    m_node->Rebuild();
    // The second pass checks that an instance reused once can be matched to its source again.
    m_node->Rebuild();
    EXPECT_EQ(InstanceFor(plain), first);
    // Links name nodes by GUID, so a link to the instance keeps its target across rebuilds.
    EXPECT_EQ(first->GetGuid(), guid);
    EXPECT_EQ(first->GetTime().GetSegment(0)->GetEnd(), 50); // a reused instance keeps its segments
    // Still one: the rebuilds reused the instance instead of adding another beside it.
    EXPECT_EQ(m_node->GetNumSubNodes(), 1u);
}

TEST_F(LayerInstanceTest, AnInstancedGroupLimitsTheMirrorToIt)
{
    SceneEffect* loose = Add(new SceneEffect(), 0, 0, nullptr, m_source);
    GroupNode* group = Add(new GroupNode(), 0, 50, nullptr, m_source);
    SceneEffect* inner = Add(new SceneEffect(), 0, 0, group);
    m_source->RebuildNodeMaps();
    Point(m_source->GetGuid());
    // The loose node and the group. The inner node's instance lies under the group's instance, so
    // it is not counted here.
    EXPECT_EQ(m_node->GetNumSubNodes(), 2u);
    EXPECT_EQ(m_node->GetHighlight(), 255);
    SetText(*m_node, "Instanced Group", group->GetGuid());
    // The highlight tells the states apart: 255 while the whole layer is mirrored, 70 once it is
    // limited to a group, and 0 when there is no usable layer, as the next test shows.
    EXPECT_EQ(m_node->GetHighlight(), 70);
    ASSERT_EQ(m_node->GetNumSubNodes(), 1u);
    EXPECT_EQ(InstanceFor(loose), nullptr);
    ASSERT_NE(InstanceFor(group), nullptr);
    // A group is mirrored by a group instance, not by a plain one.
    EXPECT_NE(dynamic_cast<GroupNodeInstance*>(InstanceFor(group)), nullptr);
    EXPECT_NE(InstanceFor(inner), nullptr);

    PropertyRequest groups(PropertyRequest::REQUEST_LIST_ENTRIES, m_node->FindProperty("Attributes", "Instanced Group"));
    ASSERT_TRUE(m_node->DescribeProperty(groups));
    // Of the three nodes in the source layer only the group is offered, after an entry for no
    // choice. The entry shows the name but stores the GUID, which is the text SetText passed
    // above.
    EXPECT_EQ(DisplayTexts(groups.m_listEntries), (std::vector<std::string>{"<None>", "Group"}));
    EXPECT_EQ(groups.m_listEntries[1].m_text, group->GetGuid());
}

TEST_F(LayerInstanceTest, NoUsableSourceLayerEmptiesTheNode)
{
    Add(new SceneEffect(), 0, 0, nullptr, m_source);
    m_source->RebuildNodeMaps();
    Point(m_source->GetGuid());
    EXPECT_EQ(m_node->GetNumSubNodes(), 1u);
    // Mirroring its own layer would make the node contain itself, so this counts as having no
    // source.
    Point(m_layer->GetGuid()); // its own layer
    // The instance from the earlier layer is removed, not left behind.
    EXPECT_EQ(m_node->GetNumSubNodes(), 0u);
    EXPECT_EQ(m_node->GetHighlight(), 0);

    PropertyRequest layers(PropertyRequest::REQUEST_LIST_ENTRIES, m_node->FindProperty("Attributes", "Instanced Layer"));
    ASSERT_TRUE(m_node->DescribeProperty(layers));
    // The node's own layer is missing from the choices, but its GUID can still arrive as text, as
    // it did above, so the rebuild has to refuse it as well.
    EXPECT_EQ(DisplayTexts(layers.m_listEntries), (std::vector<std::string>{"<None>", "Source"}));
}

// The source layer holds a single node. Both layers have their maps rebuilt before the
// precomposition is activated.
class LayerPrecompTest : public LayerFixture {
protected:
    void SetUp() override
    {
        LayerFixture::SetUp();
        m_source = NewLayer("Source");
        Add(new SceneEffect(), 0, 0, nullptr, m_source);
        m_source->RebuildNodeMaps();
        m_node = Add(new LayerPrecompNode());
        m_layer->RebuildNodeMaps();
        m_node->Activate();
    }
    Layer* m_source = nullptr;
    LayerPrecompNode* m_node = nullptr;
};

TEST_F(LayerPrecompTest, KeepsAVisibleSoloCopyOfTheSourceLayer)
{
    // Activating alone makes no copy; a source layer has to be named first.
    EXPECT_EQ(m_node->GetLayerCopy(), nullptr);
    SetText(*m_node, "Source Layer", m_source->GetGuid());
    Layer* copy = m_node->GetLayerCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_source);
    EXPECT_TRUE(copy->GetSolo());
    EXPECT_TRUE(copy->GetVisible());
    ASSERT_EQ(copy->GetNumNodes(), 1);
    // Nodes in the copy keep the GUIDs of their originals, so a GUID identifies a node only within
    // its own layer here.
    EXPECT_EQ(copy->GetNode(0)->GetGuid(), m_source->GetNode(0)->GetGuid());

    SetText(*m_node, "Playback Speed", "2");
    // A property that does not choose the source leaves the copy alone: the pointer is unchanged,
    // and only the speed follows.
    EXPECT_EQ(m_node->GetLayerCopy(), copy);
    EXPECT_FLOAT_EQ(m_node->m_playbackSpeed, 2.0f);

    LayerChangeEvent elsewhere;
    // A change to some layer other than the source must not renew the copy.
    elsewhere.m_layer = m_layer;
    m_node->OnEvent(elsewhere);
    EXPECT_EQ(m_node->GetLayerCopy(), copy);
    LayerChangeEvent changed;
    changed.m_layer = m_source;
    m_node->OnEvent(changed);
    // Only the presence of a copy is checked. Comparing with the old pointer would prove nothing,
    // because a new copy may be allocated at the same address.
    EXPECT_NE(m_node->GetLayerCopy(), nullptr);

    // Given a value other than zero first, so the reset has something to clear.
    m_node->m_accumulatedTime = 5.0;
    ResetStateEvent reset;
    m_node->OnEvent(reset);
    EXPECT_EQ(m_node->m_accumulatedTime, 0.0);
}

TEST_F(LayerPrecompTest, ChangingTheSourceTellsNodesThatUseThisLayer)
{
    // A precomposition in the source layer shows this node's layer.
    auto* watcher = Add(new LayerPrecompNode(), 0, 100, nullptr, m_source);
    m_source->RebuildNodeMaps();
    watcher->Activate();
    // Allowed for now: this node has no source yet, so showing its layer closes no cycle.
    SetText(*watcher, "Source Layer", m_layer->GetGuid());
    Layer* before = watcher->GetLayerCopy();
    ASSERT_NE(before, nullptr);
    // This node now precomposes the source layer: a cycle, refused.
    TessTest::LogCapture log;
    SetText(*m_node, "Source Layer", m_source->GetGuid());
    EXPECT_EQ(m_node->GetLayerCopy(), nullptr);
    EXPECT_TRUE(log.Contains("precomposes this node's own layer"));
    // The layer change reached the watcher, which renewed its copy: now the
    // two layers precompose each other, so it refuses too.
    EXPECT_EQ(watcher->GetLayerCopy(), nullptr);

    PropertyRequest layers(PropertyRequest::REQUEST_LIST_ENTRIES, m_node->FindProperty("Attributes", "Source Layer"));
    ASSERT_TRUE(m_node->DescribeProperty(layers));
    // Only the node's own layer is left out of the choices. Source is still offered although
    // picking it was just refused, so the cycle check happens when the copy is built and not in
    // the list.
    EXPECT_EQ(DisplayTexts(layers.m_listEntries), (std::vector<std::string>{"<None>", "Source"}));
    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES, m_node->FindProperty("Attributes", "Time Mode"));
    ASSERT_TRUE(m_node->DescribeProperty(modes));
    EXPECT_EQ(DisplayTexts(modes.m_listEntries),
              (std::vector<std::string>{"Node Relative", "Layer Relative", "Global", "Use Deltas (Free/Looping)"}));
}

// Uses no fixture, so it registers its classes and sets the current document itself, and undoes
// the precomposition class and the current document at the end.
TEST(LayerPrecompLoadTest, LayersThatPrecomposeEachOtherLoadWithoutCopies)
{
    RegisterSceneEffect();
    EffectDescriptor descriptor;
    descriptor.m_classId = "8E6C1D22-7F1B-4C55-9D0A-3B2C1D0E9F8A";
    // The parser creates nodes by class GUID, so the class has to be registered before the text is
    // parsed, under the same GUID the elements below carry.
    NodeClassRegistry::GetInstance().RegisterEffect(descriptor, [](const std::string&) {
        auto* node = new LayerPrecompNode();
        return node;
    });
    auto document = TessTest::NewDocument();
    Document::SetCurrentDocument(document.get());
    // Writes one precomposition element with the given GUID, its Source Layer property set to the
    // given layer.
    auto precomp = [&](const char* guid, const char* source) {
        return std::string("<Effect classId=\"8E6C1D22-7F1B-4C55-9D0A-3B2C1D0E9F8A\" name=\"P\" guid=\"") + guid +
               "\"><PropertyManager><GRP name=\"Attributes\"><PRP name=\"Source Layer\" propertyType=\"0\" "
               "value=\"" + source + "\"/></GRP></PropertyManager></Effect>\n";
    };
    // Layer A shows B and B shows A. When PA is read, layer LB does not exist yet, so the cycle
    // can only be seen once both layers are loaded.
    const std::string text = "<Tessarine version=\"1\"><Scene name=\"S\">\n<Layer name=\"A\" guid=\"LA\">\n" +
                             precomp("PA", "LB") + "</Layer>\n<Layer name=\"B\" guid=\"LB\">\n" + precomp("PB", "LA") +
                             "</Layer></Scene></Tessarine>\n";
    ASSERT_TRUE(TessTest::Parse(*document, text));
    Layer* a = document->GetScene(0)->GetLayer(0);
    Layer* b = document->GetScene(0)->GetLayer(1);
    auto* pa = dynamic_cast<LayerPrecompNode*>(a->FindNodeByGuid("PA"));
    auto* pb = dynamic_cast<LayerPrecompNode*>(b->FindNodeByGuid("PB"));
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    // The saved property value has reached the member, so a missing copy below is due to the cycle
    // and not to an empty source.
    EXPECT_EQ(pb->m_sourceLayer, "LA");
    // Whichever asks now, neither gets a copy: each would contain the other.
    pa->RebuildSourceLayer();
    pb->RebuildSourceLayer();
    EXPECT_EQ(pa->GetLayerCopy(), nullptr);
    EXPECT_EQ(pb->GetLayerCopy(), nullptr);
    // The loop being asked about: in B, PB shows LA, and in A, PA shows LB again.
    EXPECT_TRUE(LayerPrecompNode::PrecomposesLayer(b, "LB"));
    // Cleared while the document still exists, so no pointer to it remains as the current one once
    // the local is destroyed.
    Document::SetCurrentDocument(nullptr);
    // The registry is a single instance that outlives the test, so the class is taken out again
    // for the tests that follow.
    NodeClassRegistry::GetInstance().Unregister(descriptor.m_classId);
}

TEST(DummyEffectTest, NodeBinsKeepUnknownTypesAsPlaceholdersThatSaveBackUnchanged)
{
    TessTest::RegisterTestClasses();
    // The name ends in an underscore because register is a reserved word. The inner lambda
    // captures make by value, as the registry keeps it after this call has returned.
    auto register_ = [](const char* classId, std::function<Node*()> make) {
        EffectDescriptor descriptor;
        descriptor.m_classId = classId;
        NodeClassRegistry::GetInstance().RegisterEffect(descriptor, [make](const std::string&) { return make(); });
    };
    register_(XmlFormat::kDummyEffectClassId, [] { return new DummyEffect(); });
    register_(XmlFormat::kGroupNodeClassId, [] { return new GroupNode(); });
    // The four properties cover the cases of reading: two numbers without a propertyType, one
    // resource with type 2, and one with type 3 that is not kept.
    const std::string text =
        "<Tessarine version=\"1\"><NodeBinDocument><NodeBin name=\"B\" guid=\"BG\" category=\"C\">"
        "<Layer name=\"L\" guid=\"LG\">\n"
        "<Effect classId=\"" + std::string(TessTest::kTestEffectClassId) +
        "\" name=\"Box\" guid=\"G1\" colour=\"255\"><PropertyManager><GRP name=\"Attributes\">"
        "<PRP name=\"Opacity\" numChannels=\"1\" value=\"0.5\"/>"
        "<PRP name=\"Count\" numChannels=\"1\" value=\"3\"/>"
        "<PRP name=\"Image\" propertyType=\"2\" value=\"0\"/>"
        "<PRP name=\"Odd\" propertyType=\"3\" value=\"x\"/>"
        "</GRP></PropertyManager></Effect>\n"
        "<Effect classId=\"" + std::string(XmlFormat::kGroupNodeClassId) + "\" name=\"G\" guid=\"G2\"/>\n"
        "</Layer></NodeBin></NodeBinDocument></Tessarine>\n";
    NodeBinDocument bins;
    ASSERT_TRUE(bins.Load(text.data(), text.size()));
    ASSERT_EQ(bins.GetNumBins(), 1);
    Layer* layer = bins.GetBin(0)->GetLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetNumNodes(), 2);
    // The effect's class was registered by RegisterTestClasses, yet the bin still makes a
    // placeholder for it.
    auto* placeholder = dynamic_cast<DummyEffect*>(layer->GetNode(0));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetStoredClassId(), TessTest::kTestEffectClassId);
    EXPECT_EQ(placeholder->GetColour(), 255);
    EXPECT_EQ(placeholder->GetSceneNode(), nullptr);
    ASSERT_NE(placeholder->FindProperty("Attributes", "Opacity"), nullptr);
    // A property without a propertyType attribute is read as a number.
    EXPECT_EQ(placeholder->FindProperty("Attributes", "Opacity")->GetPropertyType(), Property::KIND_NUMBER);
    EXPECT_EQ(placeholder->FindProperty("Attributes", "Image")->GetPropertyType(), Property::KIND_RESOURCE);
    // Type 3 leaves no property behind, and the node itself still loads.
    EXPECT_EQ(placeholder->FindProperty("Attributes", "Odd"), nullptr);
    // Groups are the exception: the bin creates them as real group nodes.
    EXPECT_NE(dynamic_cast<GroupNode*>(layer->GetNode(1)), nullptr);

    auto* stream = new Tessarine::Core::MemStream();
    SaveContext context(stream);
    ASSERT_TRUE(placeholder->Save(&context));
    const std::string saved(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    // The stored class GUID is written, not the placeholder's own, so the saved element still
    // names the original class.
    EXPECT_NE(saved.find("classId=\"" + std::string(TessTest::kTestEffectClassId) + "\""), std::string::npos);
    EXPECT_NE(saved.find("colour=\"255\""), std::string::npos);
    EXPECT_NE(saved.find("name=\"Box\" guid=\"G1\""), std::string::npos);
    EXPECT_NE(saved.find("name=\"Opacity\""), std::string::npos);
    // Integer channels stay integers, so the element reads back as written.
    EXPECT_NE(saved.find("name=\"Count\" propertyType=\"1\" numChannels=\"1\" value=\"3\""), std::string::npos)
        << saved;

    // Made by its own class GUID, it saves that rather than nothing.
    DummyEffect* own = new DummyEffect();
    // This one was never loaded from an element, so there is no stored class GUID and its own has
    // to serve.
    EXPECT_EQ(own->GetSavedClassId(), XmlFormat::kDummyEffectClassId);
    // Nodes are reference counted, and this one was never added to a layer, so the test gives up
    // its own reference.
    own->Release();
    NodeClassRegistry::GetInstance().Unregister(XmlFormat::kDummyEffectClassId);
    NodeClassRegistry::GetInstance().Unregister(XmlFormat::kGroupNodeClassId);
}

} // namespace
} // namespace GraphTest
