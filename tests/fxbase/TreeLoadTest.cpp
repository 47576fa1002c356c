// Documents read from a parsed XML tree (LoadXml, MergeXml and the readers
// of settings, resources, scenes, layers, time bars and node bins), checked
// against hand-written documents and against the streaming loader reading
// the same text.

#include "DocSupport.h"
#include "support/LogCapture.h"

#include "core/system/XmlDocument.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/NodeBin.h"
#include "fxbase/application/NodeBinDocument.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Time.h"
#include "fxbase/application/TimeSegment.h"

#include <gtest/gtest.h>

using namespace Tessarine::FXBase;
using namespace TessTest;
using Tessarine::Core::XmlDocument;

namespace {

// A load context owning the tree parsed from the text (null when the text
// does not parse).
std::unique_ptr<LoadContext> TreeContext(const std::string& text)
{
    // The raw pointer passes to the LoadContext on success, so it is deleted by hand in the
    // failing branch and nowhere else.
    auto* xml = new XmlDocument();
    if (!xml->Parse(text.c_str(), 0)) {
        delete xml;
        return nullptr;
    }
    return std::make_unique<LoadContext>(xml);
}

// Records what a loader reports so a test can compare it after the read. Each finish adds one
// entry to m_loadingScenes, so comparing that vector checks both how often loading finished and
// which scene was held at the time.
class Listener : public ResourceCallback {
public:
    // Without a document the listener still counts finishes, but each one is recorded as "-", as
    // if no loading scene was held.
    explicit Listener(const Document* document = nullptr) : m_document(document) {}
    void OnLoadingFinished() override
    {
        ++m_finished;
        // The loading scene has to be read inside the callback, because the document has let go of
        // it by the time the read returns. Its name is copied as text, so nothing here points at
        // the scene afterwards.
        const Scene* scene = m_document ? m_document->GetLoadingScene() : nullptr;
        m_loadingScenes.push_back(scene ? scene->GetName() : "-");
    }
    void OnLoadingProgress(Resource* resource, float progress) override
    {
        // A report without a resource is kept as id -1, so it still counts as an entry instead of
        // being lost.
        m_progress.emplace_back(resource ? resource->GetId() : -1, progress);
    }
    void OnLoadingScreenImage(Resource*) override {}
    void OnLoadingScreenImage2(Resource*) override {}

    // Not owned. The document has to outlive any callback it makes to this listener.
    const Document* m_document;
    int m_finished = 0;
    std::vector<std::string> m_loadingScenes;
    std::vector<std::pair<int32_t, float>> m_progress;
};

// Writes each segment as start-end@offset:name followed by a space, so a bar from 0 to 100 with
// offset 0 and name S1 gives "0-100@0:S1 ". The trailing space is part of the text and shows up in
// the expected strings.
std::string Describe(const Time& time)
{
    std::string text;
    for (int32_t i = 0; i < time.GetNumSegments(); ++i) {
        const TimeSegment* s = time.GetSegment(i);
        text += std::to_string(s->GetStart()) + "-" + std::to_string(s->GetEnd()) + "@" +
                std::to_string(s->GetLocalOffset()) + ":" + s->GetName() + " ";
    }
    return text;
}

// What the tree and streaming readers both read, as one text per document.
std::string Describe(const Document& document)
{
    std::string text;
    const Settings& s = document.GetSettings();
    // The four flags are written as digits without separators, in the order end behaviour, setup,
    // fade, loop music. m_allowAA and m_progressResources are not in the text, so two documents
    // that differ just there describe the same; tests that care check them directly.
    text += "settings " + s.m_title + " " + std::to_string(s.m_endBehavior) + std::to_string(s.m_showSetup) +
            std::to_string(s.m_fadeLoader) + std::to_string(s.m_loopMusic) + " " +
            std::to_string(s.m_widescreenMode) + " " + std::to_string(s.m_pingPong[0]) + "," +
            std::to_string(s.m_pingPong[1]) + "\n";
    ResourceManager* resources = document.GetResourceManager();
    for (int32_t i = 0; i < resources->GetNumResources(); ++i) {
        Resource* r = resources->GetResource(i);
        // The brackets make an empty extra description visible as "[]".
        text += "resource " + std::to_string(r->GetId()) + " " + r->GetName() + " [" + r->GetExtraDescription() +
                "]\n";
    }
    for (int32_t i = 0; i < document.GetNumScenes(); ++i) {
        Scene* scene = document.GetScene(i);
        text += "scene " + scene->GetName() + " " + std::to_string(scene->GetId()) +
                (scene->GetProgress() ? " progress" : "") + "\n";
        for (int32_t j = 0; j < scene->GetNumLayers(); ++j) {
            Layer* layer = scene->GetLayer(j);
            // The three digits are expanded, visible and solo: "010" is a layer that is collapsed,
            // visible and not solo.
            text += " layer " + layer->GetName() + " " + layer->GetGuid() + " " +
                    std::to_string(layer->GetExpanded()) + std::to_string(layer->GetVisible()) +
                    std::to_string(layer->GetSolo()) + " " + std::to_string(layer->GetColour()) + " | " +
                    Describe(layer->GetTime()) + "\n";
            for (int32_t k = 0; k < layer->GetNumNodes(); ++k) {
                Node* node = layer->GetNode(k);
                // A node gives its name and GUID but not its time, which a test has to check
                // separately.
                text += "  node " + node->GetName() + " " + node->GetGuid() + "\n";
            }
        }
    }
    return text;
}

// Gives each test a new document and its own log capture, so scenes, resources and messages do not
// carry over from one test to the next.
class TreeLoadTest : public ::testing::Test {
protected:
    void SetUp() override { m_document = NewDocument(); }

    // Declared before the document so that it is destroyed after it: anything logged while the
    // document is torn down still finds the capture in place.
    LogCapture m_log{true};
    std::unique_ptr<Document> m_document;
};

} // namespace

TEST_F(TreeLoadTest, HandWrittenDocumentReadsWhole)
{
    Listener listener;
    // The callback is set before the load because the progress reports and the finish arrive while
    // LoadXml runs.
    m_document->SetResourceCallback(&listener);
    auto context = TreeContext(ReadFile(DataPath("tree.script")));
    ASSERT_TRUE(context);
    ASSERT_TRUE(m_document->LoadXml(context.get()));

    const Settings& s = m_document->GetSettings();
    EXPECT_EQ(s.m_title, "Tree & Branch");
    EXPECT_EQ(s.m_endBehavior, 0);
    EXPECT_FALSE(s.m_showSetup);
    EXPECT_FALSE(s.m_fadeLoader);
    // The vector is compared in order: 5 stays ahead of 1, so the list is not sorted by id.
    EXPECT_EQ(s.m_progressResources, (std::vector<int32_t>{5, 1}));
    EXPECT_EQ(s.m_pingPong[0], 40);
    EXPECT_EQ(s.m_pingPong[1], 80);
    EXPECT_TRUE(s.m_loopMusic);
    EXPECT_EQ(s.m_widescreenMode, 3);
    EXPECT_TRUE(s.m_allowAA); // not one of the elements this reader takes

    // The progress scene was found and read first, then again as a scene.
    EXPECT_TRUE(m_log.Contains("FXBase.LoadDocument: found progress scene"));
    EXPECT_EQ(listener.m_finished, 1);
    // In the first line "0001" means end behaviour 0, no setup, no fade and looping music; 3 is
    // the widescreen mode and "40,80" the ping-pong pair. The progress scene appears once although
    // it is read twice, so the second reading must not leave a duplicate.
    EXPECT_EQ(Describe(*m_document),
              "settings Tree & Branch 0001 3 40,80\n"
              "resource 1 images\\logo.png [logo]\n"
              "resource 5 loading.png []\n"
              "resource 9 say \"cheese\".png []\n"
              "scene Loading 40 progress\n"
              " layer Spinner 11111111-aaaa-11ee-8000-0242ac120002 010 8881538 | 0-100@0:S1 \n"
              "scene Main 41\n"
              " layer Back 11111111-bbbb-11ee-8000-0242ac120002 111 255 | 0-1000@0:Intro 1500-3000@200:Outro \n"
              "  node Box 11111111-cccc-11ee-8000-0242ac120002\n"
              "  node Lamp 11111111-eeee-11ee-8000-0242ac120002\n"
              " layer Front 11111111-ffff-11ee-8000-0242ac120002 000 8881538 | 0-2000@0:S1 \n");
    // The node of no known class is passed over with a warning.
    EXPECT_TRUE(m_log.Contains("unable to create effect"));
    // Index 1 is "Main", after the progress scene. The node's own time is checked here because the
    // description of the document leaves it out.
    Node* box = m_document->GetScene(1)->GetLayer(0)->GetNode(0);
    EXPECT_EQ(Describe(box->GetTime()), "100-900@0:S1 ");
    // The progress scene's resources (5 and 1) came first, unreported; the
    // main pass reported the one left.
    ASSERT_EQ(listener.m_progress.size(), 1u);
    EXPECT_EQ(listener.m_progress[0].first, 9);
    // The single report carries 0, so the value does not count the resource being reported as
    // done.
    EXPECT_FLOAT_EQ(listener.m_progress[0].second, 0.0f);
    // The listener is a local and goes away before the fixture's document, so the document must
    // stop pointing at it first.
    m_document->SetResourceCallback(nullptr);
}

TEST_F(TreeLoadTest, TreeAndStreamingReadersAgree)
{
    // The hand-written document, and the project read by the streaming
    // loader, saved and read back through both readers.
    const std::string hand = ReadFile(DataPath("tree.script"));
    auto streamed = NewDocument();
    ASSERT_TRUE(Parse(*streamed, hand));
    auto context = TreeContext(hand);
    ASSERT_TRUE(m_document->LoadXml(context.get()));
    // Agreement covers what the description holds: settings, resources, scenes, layers with their
    // times, and the names and GUIDs of nodes.
    EXPECT_EQ(Describe(*m_document), Describe(*streamed));

    auto project = NewDocument();
    ASSERT_TRUE(Parse(*project, ReadFile(DataPath("project.script"))));
    // One saved text feeds both readers below, so a difference between them comes from reading and
    // not from saving twice.
    const std::string saved = SaveToText(*project);
    ASSERT_FALSE(saved.empty());
    auto viaTree = NewDocument();
    auto savedContext = TreeContext(saved);
    ASSERT_TRUE(savedContext);
    ASSERT_TRUE(viaTree->LoadXml(savedContext.get()));
    auto viaStream = NewDocument();
    ASSERT_TRUE(Parse(*viaStream, saved));
    const std::string described = Describe(*viaTree);
    EXPECT_EQ(described, Describe(*viaStream));
    // Equal descriptions alone would also come from two readers that both dropped the scenes.
    // Finding a known layer shows that the compared text has real content.
    EXPECT_NE(described.find("layer Foreground"), std::string::npos);

    // A string value holding quotes (stored as 0xA2) and text in UTF-8 reads
    // the same way through both.
    Resource* streamedSky = viaStream->GetResourceManager()->GetResourceById(3);
    Resource* treeSky = viaTree->GetResourceManager()->GetResourceById(3);
    ASSERT_TRUE(streamedSky && treeSky);
    EXPECT_EQ(treeSky->GetName(), streamedSky->GetName());
}

TEST_F(TreeLoadTest, StreamingReaderFinishesLoadingWithItsProgressScene)
{
    // The streaming reader ends a whole read as the tree reader does: the
    // callback hears it once, with the "progress" scene held only while it
    // runs. A quiet read finishes without it; a settings read and a failed
    // read do not finish loading at all.
    const std::string hand = ReadFile(DataPath("tree.script"));
    // One read and what the callback should have heard. A null text stands for the hand-written
    // document, and the expected list has one entry per finish.
    struct Case {
        int32_t mode;
        bool quiet;
        const char* text;
        bool read;   // a settings read stops the parse early
        std::vector<std::string> expected;
    };
    // {"Loading"} is one finish with that scene held, {"-"} one finish with none, and {} no finish
    // at all. The last case leaves its elements unclosed, so the parse fails after a scene has
    // already been opened.
    const Case cases[] = {
        {DocXmlInterface::MODE_FULL, false, nullptr, true, {"Loading"}},
        {DocXmlInterface::MODE_FULL_WITHOUT_SETTINGS, false, nullptr, true, {"Loading"}},
        {DocXmlInterface::MODE_FULL, true, nullptr, true, {"-"}},
        {DocXmlInterface::MODE_SETTINGS_ONLY, false, nullptr, false, {}},
        {DocXmlInterface::MODE_FULL, false, "<Tessarine><Scene name=\"a\">", false, {}},
    };
    for (const Case& c : cases) {
        auto document = NewDocument();
        // This listener gets the document, since the case depends on which scene is held during
        // the callback.
        Listener listener(document.get());
        document->SetResourceCallback(&listener);
        // No tree is needed: the streaming reader takes its text from the arguments, and the
        // context carries just the options, such as quiet.
        LoadContext context(nullptr);
        context.SetQuiet(c.quiet);
        const std::string text = c.text ? c.text : hand;
        // The result is kept and compared with the case because false is expected for the settings
        // read as well as for the broken text.
        const bool read = ParseDocumentXml(&context, document.get(), text.data(), text.size(), c.mode);
        EXPECT_EQ(read, c.read) << c.mode;
        EXPECT_EQ(listener.m_loadingScenes, c.expected) << c.mode << " quiet " << c.quiet;
        // Holds for every case, including the failed read: no loading scene may remain set once
        // the reader has returned.
        EXPECT_EQ(document->GetLoadingScene(), nullptr);
        document->SetResourceCallback(nullptr);
    }
}

TEST_F(TreeLoadTest, QuotesAndUtf8InStringValuesSurvive)
{
    // A saved string value: its quotes are the byte 0xA2; "¢" (C2 A2) is
    // UTF-8 and stays.
    const std::string text = "<Tessarine><ResourceManager><Resource id=\"2\" classId=\"" +
                             std::string(kTestImporterClassId) +
                             "\"><PropertyManager><GRP name=\"\" expand=\"0\"><PRP name=\"Filename\" value=\"a\xA2"
                             "b\xA2 \xC2\xA2\"/></GRP></PropertyManager></Resource></ResourceManager></Tessarine>";
    auto context = TreeContext(text);
    ASSERT_TRUE(context);
    ASSERT_TRUE(m_document->LoadXml(context.get()));
    Resource* resource = m_document->GetResourceManager()->GetResourceById(2);
    ASSERT_NE(resource, nullptr);
    // The two bare bytes became quotes and the pair C2 A2 was left whole. The name comes from the
    // Filename property, so it shows the value after conversion.
    EXPECT_EQ(resource->GetName(), "a\"b\" \xC2\xA2");
}

TEST_F(TreeLoadTest, RefusedDocumentsAndQuietLoads)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<Other><Scene name=\"x\"/></Other>", "not a valid Tessarine document"},
    };
    for (const Case& c : cases) {
        m_log.Clear();
        auto context = TreeContext(c.text);
        ASSERT_TRUE(context);
        // The text is well-formed XML, so the refusal comes from the name of the root element and
        // not from the parser.
        EXPECT_FALSE(m_document->LoadXml(context.get())) << c.text;
        EXPECT_TRUE(m_log.Contains(c.message)) << c.text;
        // The same context is offered to both entry points, as merging has to refuse a foreign
        // root too.
        EXPECT_FALSE(m_document->MergeXml(context.get())) << c.text;
    }
    m_log.Clear();
    EXPECT_FALSE(m_document->LoadXml(nullptr));
    EXPECT_TRUE(m_log.Contains("invalid loadContext"));
    // The checks run from the outside in: no context at all, then a context without a tree, then a
    // tree without a root. Each has its own message, which tells the three refusals apart.
    LoadContext streaming(nullptr);
    EXPECT_FALSE(m_document->LoadXml(&streaming));
    EXPECT_TRUE(m_log.Contains("invalid xmlDocument"));
    // A document that was never parsed has no root node. The context owns it, so the test does not
    // delete it.
    LoadContext empty(new XmlDocument());
    EXPECT_FALSE(m_document->MergeXml(&empty));
    EXPECT_TRUE(m_log.Contains("unable to get root node"));
    // None of the refused reads may leave a partial scene behind.
    EXPECT_EQ(m_document->GetNumScenes(), 0);

    // A quiet load makes no progress pass; loading still finishes.
    Listener listener;
    m_document->SetResourceCallback(&listener);
    m_log.Clear();
    auto context = TreeContext(ReadFile(DataPath("tree.script")));
    // Has to be set before LoadXml, which decides during the read whether to look for the progress
    // scene.
    context->SetQuiet(true);
    ASSERT_TRUE(m_document->LoadXml(context.get()));
    EXPECT_FALSE(m_log.Contains("found progress scene"));
    EXPECT_EQ(listener.m_finished, 1);
    // Resource 9 is reported in a normal load of this document. Its absence shows that quiet
    // silences the main pass as well as skipping the progress pass.
    EXPECT_TRUE(listener.m_progress.empty());
    EXPECT_EQ(m_document->GetNumScenes(), 2);
    m_document->SetResourceCallback(nullptr);

    // A scene without name stops its reading; the document read goes on.
    m_log.Clear();
    auto broken = TreeContext("<Tessarine><Scene id=\"3\"/><Scene name=\"Ok\"/></Tessarine>");
    auto other = NewDocument();
    EXPECT_TRUE(other->LoadXml(broken.get()));
    EXPECT_TRUE(m_log.Contains("unable to find name attribute"));
    // The nameless scene still takes index 0; its failed reading does not remove it. "Ok" is
    // therefore at index 1, and code walking the scenes has to expect an entry whose reading
    // stopped early.
    ASSERT_EQ(other->GetNumScenes(), 2);
    EXPECT_EQ(other->GetScene(1)->GetName(), "Ok");
}

TEST_F(TreeLoadTest, MergeMovesLayersAndShiftsResources)
{
    ASSERT_TRUE(Parse(*m_document, ReadFile(DataPath("tree.script"))));
    // The highest id in use is the base for the merge: incoming ids are moved up by it so that
    // they cannot collide with those already held.
    const int32_t maxId = m_document->GetResourceManager()->GetMaxResourceId();
    ASSERT_EQ(maxId, 9);
    // Tries both ways of choosing a target: a scene name that differs from an existing one in case
    // alone, and one that matches nothing. The unmatched scene has two layers, so moving more than
    // one layer out of a scene is covered too.
    const std::string text = std::string("<Tessarine><ResourceManager><Resource id=\"2\" classId=\"") +
                             kTestImporterClassId +
                             "\"/></ResourceManager>"
                             "<Scene name=\"MAIN\"><Layer name=\"Extra\" expanded=\"0\" visible=\"1\"/></Scene>"
                             "<Scene name=\"Elsewhere\"><Layer name=\"Stray\" expanded=\"0\" visible=\"1\"/>"
                             "<Layer name=\"Stray 2\" expanded=\"0\" visible=\"1\"/></Scene></Tessarine>";
    auto context = TreeContext(text);
    ASSERT_TRUE(m_document->MergeXml(context.get()));
    // Id 2 in the merged text plus the base 9 gives 11.
    EXPECT_NE(m_document->GetResourceManager()->GetResourceById(11), nullptr);
    // Still two: a merged scene hands over its layers and is not added itself.
    ASSERT_EQ(m_document->GetNumScenes(), 2);
    // "MAIN" finds "Main" whatever the case; the other goes to the first scene.
    Scene* loading = m_document->GetScene(0);
    Scene* main = m_document->GetScene(1);
    // "Main" had Back and Front, so the merged layer comes third, behind the existing ones.
    ASSERT_EQ(main->GetNumLayers(), 3);
    EXPECT_EQ(main->GetLayer(2)->GetName(), "Extra");
    // Moving a layer must also change its owner; a layer still pointing at the scene it was read
    // into would refer to one outside the document.
    EXPECT_EQ(main->GetLayer(2)->GetScene(), main);
    ASSERT_EQ(loading->GetNumLayers(), 3);
    // "Spinner" keeps index 0 and the two strays follow in the order they were written, so
    // emptying the source scene neither skips nor reverses them.
    EXPECT_EQ(loading->GetLayer(1)->GetName(), "Stray");
    EXPECT_EQ(loading->GetLayer(2)->GetName(), "Stray 2");
    // The merged text gives no "guid", so the layer has to be given one.
    EXPECT_FALSE(main->GetLayer(2)->GetGuid().empty());

    // Into a document without scenes nothing is merged.
    auto bare = NewDocument();
    m_log.Clear();
    auto again = TreeContext(text);
    // Having no target scene counts as success: the layers are left out and the result stays true,
    // so a caller cannot tell this from the return value.
    EXPECT_TRUE(bare->MergeXml(again.get()));
    // Searches the records by their failed condition instead of by message text.
    EXPECT_TRUE(std::any_of(m_log.Records().begin(), m_log.Records().end(),
                            [](const LogRecord& r) { return r.condition == "targetScene"; }));
    EXPECT_EQ(bare->GetNumScenes(), 0);
}

TEST_F(TreeLoadTest, SettingsElementsAndTheirFailures)
{
    // The children are placed inside a Settings element. A null message means that the case makes
    // no demand on the log.
    struct Case {
        const char* children;
        bool ok;
        const char* message;
    };
    // Between them the cases cover a missing value on different elements, a failure with valid
    // elements on both sides of it, and an unknown element, which is passed over without failing
    // the read.
    const Case cases[] = {
        {"<Title value=\"A\"/><PingPong value=\"5\"/>", true, nullptr},
        {"<Title enabled=\"B\"/>", false, "invalid title node"},
        {"<EndBehavior other=\"1\"/>", false, "invalid attribute"},
        {"<ProgRes/>", false, "invalid attribute"},
        {"<Title value=\"C\"/><PingPong/><LoopMusic value=\"1\"/>", false, "invalid attribute"},
        {"<title value=\"lower case is another element\"/>", true, nullptr},
    };
    for (const Case& c : cases) {
        m_log.Clear();
        // New for each case, so a value that was not read shows its default and not what an
        // earlier case left.
        Settings settings;
        auto context = TreeContext(std::string("<Settings>") + c.children + "</Settings>");
        ASSERT_TRUE(context);
        // Load starts from the context's current node, which must already be the element to read.
        // Called directly like this, nothing else sets it.
        context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
        EXPECT_EQ(settings.Load(context.get()), c.ok) << c.children;
        if (c.message) {
            EXPECT_TRUE(m_log.Contains(c.message)) << c.children;
        }
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with the prefix.
        if (std::string(c.children).rfind("<Title value=\"C\"", 0) == 0) {
            EXPECT_EQ(settings.m_title, "C"); // read before the failure stays
            // LoopMusic stands after the failing PingPong and is never reached: the first bad
            // element ends the read, and what was set before it is not rolled back.
            EXPECT_FALSE(settings.m_loopMusic);
        }
        if (std::string(c.children).rfind("<Title value=\"A\"", 0) == 0) {
            EXPECT_EQ(settings.m_pingPong[0], 5);
            // 500 is the default for the second entry. A value of "5" sets the first and does not
            // clear the other.
            EXPECT_EQ(settings.m_pingPong[1], 500); // one entry leaves the second
        }
        if (std::string(c.children).rfind("<title", 0) == 0) {
            // Element names are compared with case, so "title" is not "Title" and the default
            // stays.
            EXPECT_EQ(settings.m_title, "Untitled Project");
        }
    }
    Settings settings;
    EXPECT_FALSE(settings.Load(nullptr));
    // A context with neither tree nor current node must be refused before anything is read from
    // it.
    LoadContext noNode(nullptr);
    EXPECT_FALSE(settings.Load(&noNode));
    EXPECT_TRUE(m_log.Contains("invalid xmlNode"));
}

TEST_F(TreeLoadTest, TimeBarsAndSegments)
{
    auto context = TreeContext("<Time><Segment start=\"20\" end=\"10\" localOffset=\"7\" name=\"Back\"/>"
                               "<Other/><Segment start=\"100\" end=\"300\"/></Time>");
    Time time;
    // Puts a default segment in the bar first, so the test shows whether Load appends or replaces.
    time.AddSegment(new TimeSegment());
    context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
    ASSERT_TRUE(time.Load(context.get()));
    // Segments already there stay; no range rule applies on this path.
    EXPECT_EQ(Describe(time), "0-500@0:S1 20-10@7:Back 100-300@0:S3 ");

    m_log.Clear();
    // The first segment has no "end", which is required; the second is complete.
    auto broken = TreeContext("<Time><Segment start=\"5\"/><Segment start=\"1\" end=\"9\"/></Time>");
    broken->SetCurrentNode(broken->GetXmlDocument()->GetRoot());
    Time partial;
    EXPECT_FALSE(partial.Load(broken.get()));
    EXPECT_TRUE(m_log.Contains("invalid timeSegment"));
    EXPECT_TRUE(m_log.Contains("unable to load segment"));
    // The bad segment is not kept, and the valid one after it is not read either, since the
    // failure ends the whole bar.
    EXPECT_EQ(partial.GetNumSegments(), 0);

    TimeSegment segment;
    EXPECT_FALSE(segment.Load(nullptr));
    LoadContext noNode(nullptr);
    EXPECT_FALSE(segment.Load(&noNode));
    EXPECT_FALSE(time.Load(&noNode));
    EXPECT_TRUE(m_log.Contains("invalid xmlNode"));
}

TEST_F(TreeLoadTest, LayerElementRequirements)
{
    // Load is run on a bare layer element, with no scene around it.
    struct Case {
        const char* element;
        bool ok;
        const char* message;
    };
    // Name, expanded and visible are enough for a layer, and the first case fails for lack of
    // "visible". A bad child has one of two effects: a time that cannot be read fails the layer,
    // while an unreadable instance is logged and the layer still loads.
    const Case cases[] = {
        {"<Layer name=\"L\" expanded=\"1\"/>", false, "invalid layer node"},
        {"<Layer name=\"L\" expanded=\"1\" visible=\"0\"><Time><Segment end=\"4\"/></Time></Layer>", false,
         "unable to load time"},
        {"<Layer name=\"L\" expanded=\"1\" visible=\"0\"><Instance/></Layer>", true, "unable to load instance"},
        {"<Layer name=\"L\" expanded=\"1\" visible=\"0\"/>", true, nullptr},
    };
    for (const Case& c : cases) {
        m_log.Clear();
        auto context = TreeContext(c.element);
        context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
        Layer* layer = new Layer();
        EXPECT_EQ(layer->Load(context.get()), c.ok) << c.element;
        if (c.message) {
            EXPECT_TRUE(m_log.Contains(c.message)) << c.element;
        }
        if (c.ok) {
            // 36 is the length of a GUID in text form: 32 hex digits and four hyphens.
            EXPECT_EQ(layer->GetGuid().size(), 36u); // a new GUID without "guid"
        }
        // Released after failed loads as well, since Load does not take the layer away from its
        // caller.
        layer->Release();
    }
}

TEST_F(TreeLoadTest, ResourceManagerFiltersMapsAndSkips)
{
    const std::string id = kTestImporterClassId;
    // Three resources, each with a role below: 1 is plain, 2 names an importer class that does not
    // exist, and 3 has an extra description and keeps its properties under PMAN instead of
    // PropertyManager.
    const std::string text = "<ResourceManager>"
                             "<Resource id=\"1\" classId=\"" + id + "\"><PropertyManager><GRP name=\"\">"
                             "<PRP name=\"Filename\" value=\"a.png\"/></GRP></PropertyManager></Resource>"
                             "<Resource id=\"2\" classId=\"00000000-1111-2222-3333-444444444444\"/>"
                             "<Resource id=\"3\" classId=\"" + id + "\" exdesc=\"x\"><PMAN><GRP name=\"\">"
                             "<PRP name=\"Filename\" value=\"b.png\"/></GRP></PMAN></Resource>"
                             "</ResourceManager>";
    // The blocks below share this manager and build on each other: the first leaves resource 3,
    // the second adds 1, and the third relies on both being there. Their order matters.
    ResourceManager* manager = m_document->GetResourceManager();
    // The manager is loaded directly here and not through the document, so the test sets the
    // current document itself.
    Document::SetCurrentDocument(m_document.get());

    // With a target scene only ids on the filter are made.
    {
        auto context = TreeContext(text);
        context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
        Scene* scene = new Scene();
        context->SetTargetScene(scene);
        // Id 1 is readable but not on the list, so a single resource is expected.
        context->SetResourceFilter({3});
        ASSERT_TRUE(manager->Load(context.get()));
        ASSERT_EQ(manager->GetNumResources(), 1);
        EXPECT_EQ(manager->GetResource(0)->GetId(), 3);
        EXPECT_EQ(manager->GetResource(0)->GetExtraDescription(), "x");
        scene->Release();
    }
    // Then all: ids already held are not read again; an unknown importer
    // class is logged and passed over.
    {
        m_log.Clear();
        auto context = TreeContext(text);
        context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
        ASSERT_TRUE(manager->Load(context.get()));
        EXPECT_TRUE(m_log.Contains("unable to create resourceImporter: 00000000-1111-2222-3333-444444444444"));
        // Resource 3 was already held and 1 is new, which makes two; 2 adds nothing because its
        // importer could not be created. The load still succeeds.
        ASSERT_EQ(manager->GetNumResources(), 2);
        EXPECT_EQ(manager->GetResourceById(1)->GetName(), "a.png");
    }
    // Merging with the remap flag and an id base: a resource of the same
    // name and type is not added; its id maps to the one there.
    {
        auto context = TreeContext(text);
        context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
        // The base moves the ids in the text before they are looked up: 1 becomes 11 and 3 becomes
        // 13. Without it they would equal ids already held and be skipped before any match by
        // name.
        context->SetResourceIdBase(10);
        context->SetFlags(LoadContext::FLAG_REMAP_RESOURCES);
        ASSERT_TRUE(manager->Load(context.get()));
        EXPECT_EQ(manager->GetNumResources(), 2);
        // The mapping is keyed by the shifted id, so 11 leads to the held resource 1 and 13 to 3.
        EXPECT_TRUE(context->HasResourceIdMapping(11));
        EXPECT_EQ(context->GetMappedResourceId(13), 3);
        // ResolveResourceId takes the id as the text has it and does both steps: 1 + 10 = 11,
        // which maps back to 1.
        EXPECT_EQ(context->ResolveResourceId(1), 1);
        // 0 is left alone. Adding the base would turn it into 10, an id that belongs to no
        // resource here.
        EXPECT_EQ(context->ResolveResourceId(0), 0);
    }
    // A resource without id stops the read.
    {
        m_log.Clear();
        auto context = TreeContext("<ResourceManager><Resource classId=\"" + id + "\"/></ResourceManager>");
        context->SetCurrentNode(context->GetXmlDocument()->GetRoot());
        EXPECT_FALSE(manager->Load(context.get()));
        EXPECT_TRUE(m_log.Contains("invalid resource"));
    }
}

TEST_F(TreeLoadTest, NodeBinDocumentsReadFromTheTree)
{
    Document::SetCurrentDocument(m_document.get());
    // The first bin has two layers, to show which one is kept, and the second has no "guid", to
    // show that one is made. The resource list belongs to the bin document and not to the current
    // document.
    const std::string bins = std::string("<Tessarine><NodeBinDocument>"
                                         "<ResourceManager><Resource id=\"4\" classId=\"") +
                             kTestImporterClassId +
                             "\"/></ResourceManager>"
                             "<NodeBin name=\"Lights\" category=\"Stage\" guid=\"22222222-aaaa-11ee-8000-0242ac120002\">"
                             "<Layer name=\"first\" expanded=\"0\" visible=\"1\"/>"
                             "<Layer name=\"Bin layer\" expanded=\"0\" visible=\"1\">"
                             "<Effect classId=\"" + kTestEffectClassId + "\" name=\"Spot\"/></Layer></NodeBin>"
                             "<NodeBin name=\"No guid\"/>"
                             "</NodeBinDocument></Tessarine>";
    NodeBinDocument document;
    auto context = TreeContext(bins);
    ASSERT_TRUE(document.Load(context.get()));
    ASSERT_EQ(document.GetNumBins(), 2);
    NodeBin* lights = document.GetBin(0);
    EXPECT_EQ(lights->m_name, "Lights");
    EXPECT_EQ(lights->m_category, "Stage");
    EXPECT_EQ(lights->m_guid, "22222222-aaaa-11ee-8000-0242ac120002");
    // Asserted because the checks that follow go through this pointer.
    ASSERT_NE(lights->GetLayer(), nullptr);
    EXPECT_EQ(lights->GetLayer()->GetName(), "Bin layer"); // the later layer wins
    ASSERT_EQ(lights->GetLayer()->GetNumNodes(), 1);
    EXPECT_EQ(lights->GetLayer()->GetNode(0)->GetName(), "Spot");
    // Just the length can be checked, as the GUID is made during the read.
    EXPECT_EQ(document.GetBin(1)->m_guid.size(), 36u);
    EXPECT_NE(document.GetResourceManager()->GetResourceById(4), nullptr);

    // The same document through the streaming reader has the same bins.
    NodeBinDocument streamed;
    ASSERT_TRUE(streamed.Load(bins.c_str(), bins.size()));
    ASSERT_EQ(streamed.GetNumBins(), 2);
    EXPECT_EQ(streamed.GetBin(0)->m_name, "Lights");
    // The GUID is written in the text, so both readers must return the same one. The second bin's
    // GUID is not compared, because each read makes its own.
    EXPECT_EQ(streamed.GetBin(0)->m_guid, lights->m_guid);
    EXPECT_EQ(streamed.GetBin(0)->GetLayer()->GetName(), "Bin layer");

    struct Case {
        const char* text;
        const char* message;
    };
    // Checked in this order: the name of the root, whether it has a child, whether its first child
    // is NodeBinDocument, and whether each bin can be read. In the third case the right element
    // exists but comes second, which is not enough.
    const Case refused[] = {
        {"<Other><NodeBinDocument/></Other>", "not a valid Tessarine document"},
        {"<Tessarine/>", "not a valid Tessarine document"},
        {"<Tessarine><Settings/><NodeBinDocument/></Tessarine>", "not a valid Tessarine Node Bin document"},
        {"<Tessarine><NodeBinDocument><NodeBin guid=\"x\"/></NodeBinDocument></Tessarine>", "unable to load node bin"},
    };
    for (const Case& c : refused) {
        m_log.Clear();
        NodeBinDocument refusedDocument;
        auto refusedContext = TreeContext(c.text);
        EXPECT_FALSE(refusedDocument.Load(refusedContext.get())) << c.text;
        EXPECT_TRUE(m_log.Contains(c.message)) << c.text;
        // For the last case this also means that a bin failing for lack of a name is not left in
        // the list.
        EXPECT_EQ(refusedDocument.GetNumBins(), 0);
    }
}
