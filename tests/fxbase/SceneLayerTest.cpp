/*
 * Runs scenes and layers against recording nodes and checks what an update, a render pass, an
 * event or a time query reaches, and with what time. The fixture puts an empty scene into the
 * current document; tests fill it through two helpers, drive the scene or a layer directly, and
 * read the counters kept by the nodes. Other tests cover structure: moving, removing, cloning,
 * looking up and saving layers and their contents. Reference counts matter as well: a scene takes
 * over a layer's creation reference, while a layer adds its own reference to a node.
 */
#include "FXBaseTestSupport.h"

#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/CuePoint.h"
#include "fxbase/application/DisplayGroup.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LayerVisibleEvent.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/SelectionSet.h"
#include "fxbase/application/SelectionSetProperties.h"
#include "support/LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace FXBaseTest {

// A scene of the current document with layers made on demand.
class SceneTest : public DocumentFixture {
protected:
    // The base fixture runs first because it provides m_document. After Release the document's
    // reference keeps the scene alive, so m_scene is borrowed and must not be released again.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        m_scene = new Scene();
        m_document->AddScene(m_scene);
        m_scene->Release();
    }
    // Hands the creation reference to the scene and returns a borrowed pointer, so a caller
    // releases the layer only after RemoveLayer has given that reference back.
    Layer* AddLayer(const std::string& guid, int32_t start, int32_t end, int32_t offset = 0)
    {
        Layer* layer = new Layer();
        layer->SetName(guid);
        AddSegment(layer->GetTime(), start, end, offset);
        m_scene->AddLayer(layer);
        // Set after the layer has joined, so FindLayerByGuid works only if the scene follows GUID
        // changes of layers it already holds.
        layer->SetGuid(guid);
        return layer;
    }
    // The layer takes a reference of its own, unlike a scene with its layers, so the creation
    // reference is dropped here. The returned pointer is valid as long as the layer keeps the
    // node.
    TestNode* AddNode(Layer* layer, const std::string& name, int32_t start, int32_t end)
    {
        TestNode* node = MakeNode(name, start, end);
        node->AssignNewGuid();
        layer->AddNode(node);
        node->Release();
        return node;
    }
    // All four times start equal, so a difference seen by a node comes from the mapping on the way
    // down.
    static UpdateContext At(double time)
    {
        UpdateContext context;
        context.m_localTime = context.m_globalTime = context.m_localTime2 = context.m_globalTime2 = time;
        return context;
    }
    Scene* m_scene = nullptr;
};

TEST_F(SceneTest, SoloAndVisibilityDecideWhichLayersPlay)
{
    Layer* a = AddLayer("a", 0, 1000);
    Layer* b = AddLayer("b", 0, 1000);
    Layer* c = AddLayer("c", 0, 1000);
    TestNode* na = AddNode(a, "na", 0, 1000);
    TestNode* nb = AddNode(b, "nb", 0, 1000);
    TestNode* nc = AddNode(c, "nc", 0, 1000);
    // One solo layer silences the others although they are visible: only b is updated and
    // rendered.
    b->SetSolo(true);
    UpdateContext context = At(100.0);
    m_scene->Update(context);
    EXPECT_EQ(na->m_updates, 0);
    EXPECT_EQ(nb->m_updates, 1);
    EXPECT_FALSE(na->GetUpdatedThisFrame());
    EXPECT_FALSE(nc->GetUpdatedThisFrame());
    FrameRenderInfo info;
    info.m_globalTime = 100.0;
    m_scene->Render(info);
    EXPECT_EQ(na->m_renders + nc->m_renders, 0);
    EXPECT_EQ(nb->m_renders, 1);

    // With a solo layer a keyboard event reaches only it; a stop event all.
    KeyboardEvent key;
    key.SetTime(100.0);
    m_scene->SendEvent(key);
    EXPECT_EQ(na->CountEvents(EVENT_KEYBOARD) + nc->CountEvents(EVENT_KEYBOARD), 0);
    EXPECT_EQ(nb->CountEvents(EVENT_KEYBOARD), 1);
    StopEvent stop;
    m_scene->SendEvent(stop);
    EXPECT_EQ(na->CountEvents(EVENT_STOP), 1);

    b->SetSolo(false);
    a->SetVisible(false);
    // The flag is raised by hand because na was never updated and would be false anyway; only so
    // can the check below show that the scene clears it.
    na->SetUpdatedThisFrame(true);
    m_scene->Update(context);
    EXPECT_EQ(na->m_updates, 0);
    EXPECT_FALSE(na->GetUpdatedThisFrame()); // hidden: cleared by the scene
    // This is nc's first update, so the count also shows that the solo pass above skipped it.
    EXPECT_EQ(nc->m_updates, 1);
}

TEST_F(SceneTest, LayerTimeIsMappedForUpdatesAndOffsetForEvents)
{
    Layer* layer = AddLayer("l", 0, 100);
    // Leaves a gap from 100 to 200 and gives the second segment an offset of 50. Time 250 is 50
    // into that segment, and 50 + 50 gives the 100 that the node sees.
    AddSegment(layer->GetTime(), 200, 300, 50);
    TestNode* node = AddNode(layer, "n", 0, 1000);

    UpdateContext context = At(250.0);
    m_scene->Update(context);
    ASSERT_EQ(node->m_updates, 1);
    EXPECT_EQ(node->m_updateTimes[0], 100.0);
    // The caller's context still holds the scene time; a mapped time left in it would shift
    // whatever is updated with it next.
    EXPECT_EQ(context.m_localTime, 250.0);

    KeyboardEvent key;
    key.SetTime(250.0);
    m_scene->SendEvent(key);
    ASSERT_EQ(node->CountEvents(EVENT_KEYBOARD), 1);
    // The event arrives with 250, not with the 100 that the update got, so a node cannot compare
    // the two kinds of time directly.
    EXPECT_EQ(node->m_events.back().time, 250.0);

    // 150 falls into the gap: neither the update nor the keyboard event gets through, and both
    // counts stay at 1.
    context = At(150.0);
    m_scene->Update(context);
    EXPECT_EQ(node->m_updates, 1);
    key.SetTime(150.0);
    m_scene->SendEvent(key);
    EXPECT_EQ(node->CountEvents(EVENT_KEYBOARD), 1);
    // A time event passes even in the gap, and the sender's event object keeps its time
    // afterwards.
    TimeEvent time;
    time.SetTime(150.0);
    m_scene->SendEvent(time);
    ASSERT_EQ(node->CountEvents(EVENT_TIME), 1);
    EXPECT_EQ(node->m_events.back().time, 150.0);
    EXPECT_EQ(time.m_time, 150.0);
}

// Being updated and being marked are separate. The visible node is updated at 200 and at 201,
// hence the count of 2, but it is marked only at 200, the end of its bar. A hidden node gets
// neither.
TEST_F(SceneTest, LayerMarksNodesInRangeWithTheEndIncluded)
{
    Layer* layer = AddLayer("l", 0, 1000);
    TestNode* node = AddNode(layer, "n", 100, 200);
    TestNode* off = AddNode(layer, "off", 0, 1000);
    off->SetVisible(false);
    UpdateContext context = At(200.0);
    layer->Update(context);
    EXPECT_TRUE(node->GetUpdatedThisFrame());
    context = At(201.0);
    layer->Update(context);
    EXPECT_FALSE(node->GetUpdatedThisFrame());
    EXPECT_EQ(node->m_updates, 2);
    EXPECT_EQ(off->m_updates, 0);
    EXPECT_FALSE(off->GetUpdatedThisFrame());
    EXPECT_EQ(layer->GetLastUpdateTime(), 201.0);

    // A hidden layer leaves its nodes alone, so the mark set by hand survives. The scene is what
    // clears it, so code that updates a layer directly cannot count on that.
    layer->SetVisible(false);
    node->SetUpdatedThisFrame(true);
    layer->Update(context);
    EXPECT_EQ(node->m_updates, 2);
    EXPECT_TRUE(node->GetUpdatedThisFrame());
}

// Two filters apply to a node, its time bar and its visibility, and the event type decides whether
// they count. A keyboard event at 50 must pass both; a stop event ignores both.
TEST_F(SceneTest, LayerEventsFollowTheTimeBarsAndVisibility)
{
    Layer* layer = AddLayer("l", 0, 1000);
    TestNode* inRange = AddNode(layer, "in", 0, 100);
    TestNode* outside = AddNode(layer, "out", 500, 600);
    TestNode* off = AddNode(layer, "off", 0, 100);
    off->SetVisible(false);

    KeyboardEvent key;
    key.SetTime(50.0);
    layer->SendEvent(key);
    EXPECT_EQ(inRange->CountEvents(EVENT_KEYBOARD), 1);
    EXPECT_EQ(outside->CountEvents(EVENT_KEYBOARD) + off->CountEvents(EVENT_KEYBOARD), 0);
    StopEvent stop;
    stop.SetTime(50.0);
    layer->SendEvent(stop);
    EXPECT_EQ(outside->CountEvents(EVENT_STOP), 1);
    EXPECT_EQ(off->CountEvents(EVENT_STOP), 1);

    // With the layer hidden, an out-of-range event still gets in but respects the time bars: 50
    // lies in 0 to 100, not in 500 to 600. A time event is held back.
    layer->SetVisible(false);
    OutOfRangeEvent out;
    out.SetTime(50.0);
    layer->SendEvent(out);
    EXPECT_EQ(inRange->CountEvents(EVENT_OUTOFRANGE), 1);
    EXPECT_EQ(outside->CountEvents(EVENT_OUTOFRANGE), 0);
    TimeEvent time;
    layer->SendEvent(time);
    EXPECT_EQ(inRange->CountEvents(EVENT_TIME), 0); // hidden layer
    LayerVisibleEvent hidden;
    // 700 lies outside all three bars and one node is hidden, yet the event arrives: this type
    // bypasses the node filters and the layer's own visibility.
    hidden.SetTime(700.0);
    layer->SendEvent(hidden);
    EXPECT_EQ(off->CountEvents(EVENT_LAYERVISIBLE), 1);
    EXPECT_EQ(outside->CountEvents(EVENT_LAYERVISIBLE), 1);
}

// The update overwrites a root node's time bar so that it starts at 0. The expected ends equal the
// last segment's end less the first start plus the last offset: 1500 - 1000 + 0 = 500 and 300 - 0
// + 100 = 400.
TEST_F(SceneTest, RootNodeSpansTheLayer)
{
    struct Case {
        std::vector<std::array<int32_t, 3>> segments;
        int32_t end;
    };
    for (const Case& c : {Case{{{1000, 1500, 0}}, 500}, Case{{{0, 100, 0}, {200, 300, 100}}, 400}}) {
        Layer* layer = new Layer();
        for (const auto& s : c.segments) AddSegment(layer->GetTime(), s[0], s[1], s[2]);
        // This bar matches neither case, so the right span can only come from the update.
        TestNode* root = MakeNode("root", 1000, 1200);
        root->m_isRoot = true;
        layer->AddNode(root);
        // Time 0 lies before the first case's segment, so the fitting does not depend on the layer
        // playing.
        UpdateContext context = At(0.0);
        layer->Update(context);
        EXPECT_EQ(root->GetTime().GetStart(), 0);
        EXPECT_EQ(root->GetTime().GetEnd(), c.end);
        EXPECT_EQ(layer->FindRootNode(), root);
        layer->RebuildNodeMaps();
        EXPECT_EQ(root->m_graphRebuilds, 1);
        // This layer never enters a scene, so the test drops both creation references itself.
        root->Release();
        layer->Release();
    }
}

TEST_F(SceneTest, LayersAreFoundByGuidAndRemovedWithAStopEvent)
{
    Layer* layer = AddLayer("g1", 0, 100);
    TestNode* node = AddNode(layer, "n", 0, 100);
    EXPECT_EQ(m_scene->FindLayerByGuid("g1"), layer);
    // The scene has to follow the new GUID at once. The lookup compares exact text, so "G2" finds
    // nothing.
    layer->SetGuid("g2");
    EXPECT_EQ(m_scene->FindLayerByGuid("g2"), layer);
    EXPECT_EQ(m_scene->FindLayerByGuid("G2"), nullptr);
    // Removal sends the node one stop event, forgets the GUID, clears the layer's scene pointer
    // and gives the reference back to the caller. A second removal finds nothing and returns
    // false.
    EXPECT_TRUE(m_scene->RemoveLayer(layer));
    EXPECT_EQ(node->CountEvents(EVENT_STOP), 1);
    EXPECT_EQ(m_scene->FindLayerByGuid("g2"), nullptr);
    EXPECT_EQ(layer->GetScene(), nullptr);
    EXPECT_FALSE(m_scene->RemoveLayer(layer));

    layer->SetVisible(false);
    m_scene->AddLayer(layer);
    // Keeps the layer and its node readable after DeleteLayer, which drops the scene's reference.
    // Release returning 0 then proves that nothing else held the layer.
    layer->AddRef();
    EXPECT_TRUE(m_scene->DeleteLayer(layer)); // hidden: the stop event reaches no node
    EXPECT_EQ(node->CountEvents(EVENT_STOP), 1);
    EXPECT_EQ(layer->Release(), 0);
    // An empty scene reports the smallest int32_t, not 0, so arithmetic on the end must treat this
    // case separately.
    EXPECT_EQ(m_scene->GetEnd(), INT32_MIN);
}

TEST_F(SceneTest, NodesLeavingALayerLeaveTheDocumentsListsFirst)
{
    // Whoever keeps its own list of the scene's nodes sees the structure
    // version move; the selection lets go of a removed node (and of its
    // sub-nodes) before it can be freed.
    Layer* layer = AddLayer("g", 0, 100);
    // Read after the layer was added, so only the two new nodes can account for the rise.
    uint64_t version = m_document->GetStructureVersion();
    TestNode* kept = AddNode(layer, "kept", 0, 100);
    TestNode* removed = AddNode(layer, "removed", 0, 100);
    EXPECT_GT(m_document->GetStructureVersion(), version);
    m_document->SetSelection(kept);
    m_document->AddToSelection(removed);
    // Read again after the selection calls, which leaves the deletion as the only cause of the
    // next rise.
    version = m_document->GetStructureVersion();

    // Keeps the node valid for the checks after DeleteNode. The Release below must return 0, or
    // some list would still hold a reference.
    removed->AddRef();
    EXPECT_TRUE(layer->DeleteNode(removed));
    EXPECT_GT(m_document->GetStructureVersion(), version);
    ASSERT_EQ(m_document->GetSelection().size(), 1u);
    EXPECT_EQ(m_document->GetSelection()[0].first, kept);
    EXPECT_FALSE(m_document->IsSelected(removed));
    EXPECT_EQ(removed->Release(), 0);

    // A layer that leaves takes its nodes out of the selection as well.
    version = m_document->GetStructureVersion();
    EXPECT_TRUE(m_scene->RemoveLayer(layer));
    EXPECT_GT(m_document->GetStructureVersion(), version);
    EXPECT_TRUE(m_document->GetSelection().empty());
    layer->Release();
}

TEST_F(SceneTest, MovesAndReordersNeverDropALayer)
{
    Layer* a = AddLayer("a", 0, 100);
    Layer* b = AddLayer("b", 0, 100);
    Layer* c = AddLayer("c", 0, 100);
    Layer* unnamed = AddLayer("", 0, 100);
    TessTest::LogCapture log(true);

    Scene other;
    Layer* foreign = new Layer();
    other.AddLayer(foreign);
    // A bad target must be refused before the layer leaves its old place, or the layer would be
    // lost; the count of 4 below checks this.
    EXPECT_FALSE(m_scene->MoveLayer(a, foreign, true));
    EXPECT_FALSE(m_scene->MoveLayer(a, nullptr, true));
    EXPECT_TRUE(log.Contains("invalid params"));
    EXPECT_EQ(m_scene->GetNumLayers(), 4);
    // With true the layer goes in front of its target: a, b, c, unnamed becomes c, a, b, unnamed.
    EXPECT_TRUE(m_scene->MoveLayer(c, a, true));
    EXPECT_EQ(m_scene->GetLayer(0), c);

    // Listed layers come first in list order, unknown GUIDs are skipped, and the rest keep their
    // previous order: c, a, b, unnamed becomes b, a, c, unnamed.
    m_scene->ReorderLayers({"b", "missing", "a"});
    ASSERT_EQ(m_scene->GetNumLayers(), 4);
    EXPECT_EQ(m_scene->GetLayer(0), b);
    EXPECT_EQ(m_scene->GetLayer(1), a);
    EXPECT_EQ(m_scene->GetLayer(2), c);
    EXPECT_EQ(m_scene->GetLayer(3), unnamed);
    m_scene->ReorderLayers({"a", "a"}); // a layer is listed once
    EXPECT_EQ(m_scene->GetNumLayers(), 4);

    EXPECT_FALSE(m_scene->SwapLayers(a, a));
    EXPECT_FALSE(m_scene->SwapLayers(a, foreign));
    // The last reorder put a in front of b, so after the swap b leads.
    EXPECT_TRUE(m_scene->SwapLayers(a, b));
    EXPECT_EQ(m_scene->GetLayer(0), b);

    TestNode* n1 = AddNode(a, "n1", 0, 10);
    TestNode* n2 = AddNode(a, "n2", 0, 10);
    TestNode* stranger = AddNode(b, "s", 0, 10);
    // Nodes obey the same rule: a target in another layer is refused and nothing is lost. With
    // false, as below, the node goes behind its target.
    EXPECT_FALSE(a->MoveNode(n1, stranger, true));
    EXPECT_EQ(a->GetNumNodes(), 2);
    EXPECT_TRUE(a->MoveNode(n1, n2, false));
    EXPECT_EQ(a->GetNode(1), n1);
    EXPECT_EQ(m_scene->GetLayer(9), nullptr);
    EXPECT_TRUE(log.Contains("index out of bounds"));
}

TEST_F(SceneTest, SoundPassPairsPlayingSoundNodes)
{
    // A non-null pointer counts as a sound, so the source can return itself; null means there is
    // nothing to play.
    struct Sounds : SoundSource {
        void* GetPlayableSound(Node* node) override { return node->GetName() == "with sound" ? this : nullptr; }
        void* GetCaptureInput() override { return nullptr; }
    } sounds;
    // The source is static and points to a local object, so it has to be reset before the test
    // ends.
    Scene::SetSoundSource(&sounds);
    Layer* layer = AddLayer("l", 0, 1000);
    TestNode* with = new TestNode(Scene::PLAY_SOUND_CLASS_ID);
    with->SetName("with sound");
    AddSegment(with->GetTime(), 500, 600); // its own segment does not hold the time
    layer->AddNode(with);
    with->Release();
    TestNode* without = new TestNode(Scene::PLAY_SOUND_CLASS_ID);
    AddSegment(without->GetTime(), 0, 100);
    layer->AddNode(without);
    without->Release();

    UpdateContext context = At(50.0);
    m_scene->Update(context);
    EXPECT_EQ(with->m_updates, 2); // the sound pass, then the layer
    // The other node's segment does hold 50, but it has no sound: the sound, not the time bar,
    // decides about pairing.
    ASSERT_EQ(m_scene->GetSoundPairs().size(), 1u);
    EXPECT_EQ(m_scene->GetSoundPairs()[0].second, with);
    Scene::SetSoundSource(nullptr);
}

// The layer asks time queries of the nodes that answer them and plays its
// sound nodes from lists of its own; both follow every change of its nodes.
TEST_F(SceneTest, TimeQueriesAndTheSoundPassFollowEveryChangeOfTheLayersNodes)
{
    // Counts its queries, so the test can tell a node that was not asked from one that was asked
    // and said no.
    struct Answering : TestNode {
        bool AnswersTimeQueries() const override { return true; }
        bool QueryAtTime(double) override
        {
            ++m_queries;
            return m_answer;
        }
        bool m_answer = true;
        int m_queries = 0;
    };
    struct Sounds : SoundSource {
        void* GetPlayableSound(Node*) override { return this; }
        void* GetCaptureInput() override { return nullptr; }
    } sounds;
    Scene::SetSoundSource(&sounds);
    Layer* layer = AddLayer("l", 0, 1000);
    AddNode(layer, "plain", 0, 1000);
    EXPECT_FALSE(layer->QueryAtTime(50.0));
    EXPECT_TRUE(layer->GetSoundNodes().empty());

    // Like AddNode, but takes a ready-made node, so that derived types and sound class ids can be
    // used.
    auto add = [&](TestNode* node, const char* name) {
        node->SetName(name);
        AddSegment(node->GetTime(), 0, 1000);
        layer->AddNode(node);
        node->Release();
        return node;
    };
    auto* answering = static_cast<Answering*>(add(new Answering(), "answering"));
    EXPECT_TRUE(layer->QueryAtTime(50.0));
    EXPECT_EQ(answering->m_queries, 1);
    EXPECT_FALSE(layer->QueryAtTime(2000.0)) << "outside its time bar it is not asked";
    answering->SetVisible(false);
    EXPECT_FALSE(layer->QueryAtTime(50.0));
    // Still 1: neither the query at 2000 nor the one made while the node was hidden got as far as
    // the node.
    EXPECT_EQ(answering->m_queries, 1);
    answering->SetVisible(true);
    answering->m_answer = false;
    EXPECT_FALSE(layer->QueryAtTime(50.0));

    TestNode* first = add(new TestNode(Scene::PLAY_SOUND_CLASS_ID), "first");
    TestNode* second = add(new TestNode(Scene::PLAY_SOUND_CLASS_ID), "second");
    TestNode* capture = add(new TestNode(Scene::CAPTURE_SOUND_CLASS_ID), "capture");
    // Each call runs a full scene update, so it also raises the nodes' update counters. The result
    // keeps the order of the pairs.
    auto played = [&]() {
        UpdateContext context = At(50.0);
        m_scene->Update(context);
        std::vector<Node*> nodes;
        for (const auto& pair : m_scene->GetSoundPairs()) nodes.push_back(pair.second);
        return nodes;
    };
    EXPECT_EQ(played(), (std::vector<Node*>{first, second}));
    EXPECT_EQ(capture->m_updates, 2) << "a capture node without an input is updated but not paired";
    // Pairs follow the order of the nodes in the layer, so moving one reverses them.
    ASSERT_TRUE(layer->MoveNode(second, first, true));
    EXPECT_EQ(played(), (std::vector<Node*>{second, first}));
    ASSERT_TRUE(layer->DeleteNode(first));
    EXPECT_EQ(played(), (std::vector<Node*>{second}));

    // Set to say yes again first, so that a false answer after the deletion can only mean the node
    // was not asked.
    answering->m_answer = true;
    ASSERT_TRUE(layer->DeleteNode(answering));
    EXPECT_FALSE(layer->QueryAtTime(50.0)) << "a removed node is no longer asked";
    Scene::SetSoundSource(nullptr);
}

// Links, selection sets and presets name nodes by GUID. A clone with new GUIDs must translate
// references to nodes of the layer, or the copy would point back at the original; a GUID from
// elsewhere, such as "outside", stays as it is.
TEST_F(SceneTest, CloneWithNewGuidsRemapsLinksAndSelections)
{
    Layer* layer = AddLayer("l", 0, 100);
    TestNode* a = AddNode(layer, "a", 0, 10);
    TestNode* b = AddNode(layer, "b", 0, 10);
    a->AddChildLink(b);
    a->AddChildLink("outside");
    SelectionSet* set = new SelectionSet();
    set->AddNodeId(b->GetGuid());
    set->AddNodeId("outside");
    set->AddPropertyIds(a->GetGuid(), "Attributes", "Value");
    layer->AddSelectionSet(set);
    SelectionSetProperties* preset = new SelectionSetProperties();
    preset->AddEntry(b->GetGuid(), "Attributes", "Value", "1");
    layer->AddPreset(preset);
    layer->AddCuePoint()->SetName("cue");

    Layer* copy = layer->Clone(true);
    ASSERT_EQ(copy->GetNumNodes(), 2);
    Node* ca = copy->GetNode(0);
    Node* cb = copy->GetNode(1);
    EXPECT_NE(copy->GetGuid(), layer->GetGuid());
    EXPECT_EQ(copy->GetScene(), nullptr);
    EXPECT_EQ(ca->GetLayer(), copy);
    EXPECT_EQ(ca->GetChildLink(0).m_guid, cb->GetGuid());
    EXPECT_EQ(ca->GetChildLink(1).m_guid, "outside");
    const SelectionSet* copiedSet = copy->GetSelectionSet(0);
    EXPECT_EQ(copiedSet->m_nodes[0], cb->GetGuid());
    EXPECT_EQ(copiedSet->m_nodes[1], "outside");
    EXPECT_EQ(copiedSet->m_properties[0].m_nodeGuid, ca->GetGuid());
    EXPECT_EQ(copy->GetPreset(0)->m_entries[0].m_nodeGuid, cb->GetGuid());
    EXPECT_EQ(copy->GetCuePoint(0)->GetName(), "cue");
    EXPECT_EQ(set->m_nodes[0], b->GetGuid()); // the original is untouched
    // Only the copy holds its node, so releasing the copy frees the node too.
    EXPECT_EQ(ca->GetRefCount(), 1);
    copy->Release();

    Layer* same = layer->Clone(false);
    EXPECT_EQ(same->GetGuid(), layer->GetGuid());
    EXPECT_EQ(same->GetNode(0)->GetGuid(), a->GetGuid());
    same->Release();

    Scene* sceneCopy = m_scene->Clone(true);
    // The scene id is kept even when new GUIDs are asked for, so it does not tell a scene from its
    // clone.
    EXPECT_EQ(sceneCopy->GetId(), m_scene->GetId());
    EXPECT_EQ(sceneCopy->GetNumLayers(), 1);
    sceneCopy->Release();
}

TEST_F(SceneTest, NodeMapsFindTheFirstNodeOfAKey)
{
    Layer* layer = AddLayer("l", 0, 100);
    TestNode* first = AddNode(layer, "twin", 0, 10);
    TestNode* second = AddNode(layer, "twin", 0, 10);
    TestNode* sub = MakeNode("sub", 0, 10);
    sub->AssignNewGuid();
    second->AddSubNode(sub);
    sub->Release();
    // The sub-node joined through its parent, not through the layer, so the maps are rebuilt
    // before it is looked up.
    layer->RebuildNodeMaps();
    EXPECT_EQ(layer->FindNodeByName("twin"), first);
    EXPECT_EQ(layer->FindNodeByGuid(second->GetGuid()), second);
    EXPECT_EQ(layer->FindNodeByGuid(sub->GetGuid()), sub);
    EXPECT_EQ(layer->GetNodeGuid(sub), sub->GetGuid());
    EXPECT_EQ(layer->GetNodeGuid(nullptr), "");

    std::vector<Node*> nodes;
    m_scene->CollectNodes(nodes);
    EXPECT_EQ(nodes, (std::vector<Node*>{first, second, sub}));
}

TEST_F(SceneTest, DisplayGroupsCuePointsAndPresets)
{
    Layer* layer = AddLayer("l", 0, 100);
    TestNode* node = AddNode(layer, "n", 0, 10);
    DisplayGroup* group = new DisplayGroup();
    group->SetKey(7);
    layer->AddDisplayGroup(group);
    node->SetDisplayGroup(group);
    EXPECT_EQ(node->GetDisplayGroup(), group);
    // The node refers to its group by key, so removal resets that key to 0. Ownership returns to
    // the caller, which deletes the group below.
    EXPECT_TRUE(layer->RemoveDisplayGroup(group));
    EXPECT_EQ(node->GetDisplayGroupKey(), 0);
    EXPECT_FALSE(layer->RemoveDisplayGroup(group));
    delete group;

    layer->AddCuePoint()->SetTime(50);
    CuePoint* b = layer->AddCuePoint();
    b->SetTime(10);
    b->SetName("b");
    CuePoint* a = layer->AddCuePoint();
    a->SetTime(10);
    a->SetName("A");
    // Sorts by time, then by name. Both a and b sit at 10 and b was added first, so the name is
    // what puts "A" in front.
    layer->SortCuePoints();
    EXPECT_EQ(layer->GetCuePoint(0), a);
    EXPECT_EQ(layer->GetCuePoint(1), b);
    layer->RemoveCuePoint(b);
    EXPECT_EQ(layer->GetNumCuePoints(), 2);

    // Node, group and property together form the key: the second "p" entry adds nothing, "q" does,
    // which makes two.
    SelectionSetProperties preset;
    preset.AddEntry("n", "g", "p", "1");
    preset.AddEntry("n", "g", "p", "2");
    preset.AddEntry("n", "g", "q", "3");
    EXPECT_EQ(preset.m_entries.size(), 2u);
}

TEST_F(SceneTest, SceneIdsCountUpAndSaveLayerSkipsForeignLayers)
{
    const int32_t next = Scene::GetNextId();
    Scene* scene = new Scene();
    EXPECT_EQ(scene->GetId(), next);
    Layer* foreign = new Layer();
    SaveContext context(new Tessarine::Core::MemStream());
    // True here does not mean that something was written: a layer of no scene is skipped without
    // an error and the stream stays empty.
    EXPECT_TRUE(m_scene->SaveLayer(&context, foreign));
    EXPECT_EQ(context.GetStream()->GetSize(), 0u);
    foreign->Release();
    scene->Release();
}

// Saves a scene and has xmllint check that the text is well-formed XML.
using ScenePeerTest = SceneTest;
TEST_F(ScenePeerTest, SavedSceneIsWellFormedForXmllint)
{
    // The names carry the characters that XML reserves, so missing escapes would break the text.
    m_scene->SetName("Main & \"first\" <scene>");
    Layer* layer = AddLayer("l", 0, 1000);
    layer->SetName("Layer <1>");
    AddNode(layer, "node", 0, 100);
    DisplayGroup* group = new DisplayGroup();
    group->SetName("group & co");
    layer->AddDisplayGroup(group);
    SelectionSet* set = new SelectionSet();
    set->SetName("\"quoted\"");
    set->AddNodeId("guid");
    layer->AddSelectionSet(set);
    layer->AddCuePoint()->SetName("<cue>");

    auto* stream = new Tessarine::Core::MemStream();
    SaveContext context(stream);
    ASSERT_TRUE(m_scene->Save(&context));
    const std::string text = Saved(stream);
    // The search stops before the id's value, which depends on how many scenes were created
    // earlier in the run.
    EXPECT_NE(text.find("<Scene name=\"Main &amp; &quot;first&quot; &lt;scene&gt;\" progress=\"0\" id=\""),
              std::string::npos);
    EXPECT_NE(text.find("\t\t<Layer name=\"Layer &lt;1&gt;\" expanded=\"0\" visible=\"1\" solo=\"0\" guid=\"l\" "
                        "colour=\"8881538\">"),
              std::string::npos);

    const std::string path = ::testing::TempDir() + "fxbase_scene.xml";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // xmllint reads it.
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << text;
    std::remove(path.c_str());
}

} // namespace FXBaseTest
