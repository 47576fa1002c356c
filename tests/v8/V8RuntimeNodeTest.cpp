// Script objects over nodes with run-time nodes: the text of a text node
// and the entries of a feed node cross as whole letters (UTF-8 in scripts,
// UTF-16 in the nodes), and the events scripts send reach the nodes.
#include "V8TestSupport.h"
#include "support/TempFolder.h"

#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "scenegraph/feeds/RSSFeedNode.h"
#include "scenegraph/text/TextNode.h"
#include "v8/V8Context.h"
#include "v8/V8Script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

// The test node type over a run-time node, recording the kinds of the
// events it receives.
template <class SceneNode> class RuntimeEffect : public TestEffect {
public:
    // The base gets a pointer to a member of this class. The constructor's body can hand it over
    // because m_sceneNode is already constructed by then.
    RuntimeEffect() : TestEffect(kTestEffectClassId) { BindSceneNode(&m_sceneNode); }
    // The pointer is taken back before m_sceneNode is destroyed, so the base class's destructor,
    // which runs later, no longer holds it.
    ~RuntimeEffect() override { BindSceneNode(nullptr); }
    void OnEvent(FXBase::Event& event) override
    {
        // The kind is noted before the base handles the event, so m_events keeps the order of
        // arrival even if handling one event sends another.
        m_events.push_back(event.GetType());
        TestEffect::OnEvent(event);
    }

    SceneNode m_sceneNode;
    std::vector<int> m_events;
};

using TextEffect = RuntimeEffect<Scenegraph::TextNode>;
using FeedEffect = RuntimeEffect<Scenegraph::RSSFeedNode>;

class V8RuntimeNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // NewScriptDocument also makes the document current, which has to happen before the
        // context below is created.
        m_document = NewScriptDocument({"Main"});
        m_layer = m_document->GetScene(0)->GetLayer(0);
        m_text = Add(new TextEffect(), "Title", "6b1f0c2a-0000-4000-8000-000000000001");
        m_feed = Add(new FeedEffect(), "Feed", "6b1f0c2a-0000-4000-8000-000000000002");
        m_layer->RebuildNodeMaps();
        // Top-level code sees the document current when its context was made.
        m_context = std::make_unique<V8::V8Context>();
    }
    void TearDown() override
    {
        // The context goes while its document is still current and alive. The document itself is
        // freed later, with the fixture's members.
        m_context.reset();
        FXBase::Document::SetCurrentDocument(nullptr);
    }

    template <class T> T* Add(T* node, const char* name, const char* guid)
    {
        node->SetName(name);
        node->SetGuid(guid);
        m_layer->AddNode(node);
        // This gives up the creator's reference. The layer's own reference keeps the node alive,
        // so the returned pointer is good for as long as the node stays in the layer.
        node->Release();
        return node;
    }

    // The script's log texts (without "Javascript: ") after compiling the
    // source and calling its Update once with the record.
    std::vector<std::string> Run(const std::string& source, FXBase::UpdateContext* record = nullptr)
    {
        m_log.Clear();
        std::unique_ptr<V8::V8BaseScript> script(m_context->CompileScript(source.c_str()));
        EXPECT_NE(script, nullptr) << source;
        // Without a record only the top-level code runs. With one, Update runs for the text node,
        // so whatever the feed node receives has come through the document and not from being the
        // script's own node.
        if (script && record) script->Update(m_text, record);
        return TakeScriptLines(m_log);
    }

    LogCapture m_log{true};
    std::unique_ptr<FXBase::Document> m_document;
    FXBase::Layer* m_layer = nullptr;
    TextEffect* m_text = nullptr;
    FeedEffect* m_feed = nullptr;
    std::unique_ptr<V8::V8Context> m_context;
};

TEST_F(V8RuntimeNodeTest, SetTextDecodesUtf8IntoTheTextNode)
{
    const struct {
        const char* text;
        std::u16string stored;
    } cases[] = {
        {"Grüße", u"Grüße"},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"", u""},
    };
    // The Chinese letters take three bytes each and become one unit each. The emoji takes four
    // bytes and becomes a surrogate pair, so with "!" three units are stored. The empty text comes
    // last and clears the node, which the check after the loop relies on.
    for (const auto& c : cases) {
        Run(std::string("Document.GetLayer(0).FindNode('Title').SetText('") + c.text + "')");
        EXPECT_EQ(m_text->m_sceneNode.m_text, c.stored) << c.text;
    }
    // Not a text node: nothing happens.
    Run("Document.GetLayer(0).FindNode('Feed').SetText('x')");
    EXPECT_EQ(m_text->m_sceneNode.m_text, u"");
}

TEST_F(V8RuntimeNodeTest, FeedEntriesComeBackAsTheirLetters)
{
    TempFolder folder;
    folder.Write("feed.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel>"
                             "<item><title>Grüße aus Köln</title><description>Straße</description></item>"
                             "<item><title>\xE4\xB8\xAD</title></item></channel></rss>");
    m_feed->m_sceneNode.SetLocalFile(folder.Engine("feed.xml"));
    ASSERT_NE(m_feed->m_sceneNode.GetList(), nullptr);
    // The brackets make empty texts visible, and typeof is needed because join() would turn
    // undefined into nothing. An index out of range gives "" or 0, while a missing index gives
    // undefined. The feed methods exist only on the object from AsRSSFeedNode, which a text node
    // does not give.
    EXPECT_EQ(Run("var f = Document.GetLayer(0).FindNode('Feed').AsRSSFeedNode();\n"
                  "Log([f.GetName(), f.GetNumEntries(), f.GetEntryTitle(0), f.GetEntryDescription(0),"
                  " f.GetEntryTitle(1), '[' + f.GetEntryTitle(-1) + ']', typeof f.GetEntryTitle(),"
                  " f.GetEntryNumImages(0), '[' + f.GetEntryImageFilename(0, 3) + ']', f.GetEntryCategory(7),"
                  " typeof f.SetText, typeof Document.GetLayer(0).FindNode('Title').AsRSSFeedNode(),"
                  " typeof Document.GetLayer(0).FindNode('Title').GetNumEntries].join('|'))"),
              std::vector<std::string>{"Feed|2|Grüße aus Köln|Straße|\xE4\xB8\xAD|[]|undefined|0|[]|0|undefined|"
                                       "undefined|undefined"});
}

TEST_F(V8RuntimeNodeTest, ScriptsSendTimeResetAndVisibilityEvents)
{
    FXBase::UpdateContext record;
    record.m_globalTime = 300.0;
    EXPECT_EQ(Run("function Update() { Log(UpdateContext.GlobalTime); UpdateContext.GlobalTime = 5; }", &record),
              std::vector<std::string>{"300"});
    // The script's write lands in the caller's record and not in a copy: it logged 300 first and
    // then left 5 here.
    EXPECT_EQ(record.m_globalTime, 5.0);
    // Going back from 300 to 5 sends only the time event. The next step shows that writing 0 adds
    // a reset after it.
    EXPECT_EQ(m_feed->m_events, std::vector<int>{FXBase::EVENT_TIME});

    m_feed->m_events.clear();
    Run("function Update() { UpdateContext.GlobalTime = 0; }", &record);
    EXPECT_EQ(m_feed->m_events, (std::vector<int>{FXBase::EVENT_TIME, FXBase::EVENT_RESETSTATE}));

    m_feed->m_events.clear();
    EXPECT_EQ(Run("var l = Document.GetLayer(0); l.ResetState(); l.SetVisible(false); Log(l.GetVisible());"),
              std::vector<std::string>{"false"});
    EXPECT_FALSE(m_layer->GetVisible());
    // Reading the visibility in the script sends nothing, so just the two changing calls show up,
    // in call order.
    EXPECT_EQ(m_feed->m_events, (std::vector<int>{FXBase::EVENT_RESETSTATE, FXBase::EVENT_LAYERVISIBLE}));

    // Without a record (top-level code) writing the time does nothing.
    m_feed->m_events.clear();
    Run("UpdateContext.GlobalTime = 0;");
    EXPECT_TRUE(m_feed->m_events.empty());
}

} // namespace
