// What the loader makes of a document whose parts name each other wrongly:
// loops of input links and self-links dropped, links, GUIDs and resource
// ids that lead nowhere reported, unknown elements skipped, keys whose time
// is no number dropped. Each finding gives one warning record and the rest
// of the document stays.

#include "DocSupport.h"
#include "support/LogCapture.h"

#include "core/math/Keyframe.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/CheckDocumentReferences.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/TimeSegment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

const char* const kCheckSource = "Application\\CheckDocumentReferences";
const char* const kLoaderSource = "Application\\DocXmlInterface";

// The GUID of test node n.
std::string RefGuid(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "0a1b2c3d-0000-4000-8000-%012d", n);
    return text;
}

// A layer of test nodes named A, B, C... (GUIDs 1, 2, 3...), each with the
// given inner text (links, sub-node records, properties).
std::string RefDocument(const std::vector<std::string>& inner, const std::string& resources = "")
{
    std::string text = "<Tessarine version=\"1\">" + resources + "<Scene name=\"s\"><Layer name=\"L\">";
    for (size_t i = 0; i < inner.size(); ++i)
        text += "<Effect classId=\"" + std::string(kTestEffectClassId) + "\" name=\"" + char('A' + i) + "\" guid=\"" +
                RefGuid(int(i) + 1) + "\">" + inner[i] + "</Effect>";
    return text + "</Layer></Scene></Tessarine>";
}

// An input link from node n (1 = A) into the input.
std::string From(int n, const std::string& input, const std::string& childId = "")
{
    return "<InputLink guid=\"" + RefGuid(n) + "\" childId=\"" + childId + "\" inputName=\"" + input + "\"/>";
}

std::vector<std::string> RecordsFrom(const LogCapture& log, const char* source)
{
    std::vector<std::string> messages;
    for (const LogRecord& r : log.Records())
        if (r.file == source) {
            EXPECT_EQ(r.level, 1) << r.message;
            messages.push_back(r.message);
        }
    return messages;
}

size_t CountContaining(const std::vector<std::string>& messages, const std::string& text)
{
    size_t n = 0;
    for (const std::string& m : messages) n += m.find(text) != std::string::npos;
    return n;
}

// The node's input links as "source letter > input", in order.
std::vector<std::string> LinksOf(Node* node)
{
    std::vector<std::string> links;
    for (int32_t i = 0; i < node->GetNumInputLinks(); ++i) {
        const InputLink& link = node->GetInputLink(i);
        const int n = std::atoi(link.m_guid.substr(24).c_str());
        links.push_back(std::string(1, char('A' + n - 1)) + ">" + link.m_inputName);
    }
    return links;
}

} // namespace

// A link that closes a loop of input links would make evaluation recurse
// without end: the one found closing it (the last in document order) is
// dropped with a record naming the two nodes; links that only join again
// (a diamond) are no loop and stay.
TEST(DocumentReferencesTest, LoopsOfInputLinksLoseTheirClosingLink)
{
    struct Case {
        const char* name;
        std::vector<std::string> inner;
        std::vector<std::vector<std::string>> kept; // per node
        std::vector<std::string> records;
    } cases[] = {
        {"two nodes feeding each other",
         {From(2, "Opacity"), From(1, "Opacity")},
         {{"B>Opacity"}, {}},
         {"input link into 'Opacity' of 'B' from 'A' dropped: it closes a loop of input links"}},
        {"a loop of three",
         {From(2, "Opacity"), From(3, "Count"), From(1, "Text")},
         {{"B>Opacity"}, {"C>Count"}, {}},
         {"input link into 'Text' of 'C' from 'A' dropped"}},
        {"a node fed by itself",
         {From(1, "Opacity") + From(2, "Count"), ""},
         {{"B>Count"}, {}},
         {"input link into 'Opacity' of 'A' comes from the node itself: dropped"}},
        {"a diamond is no loop",
         {From(2, "Opacity") + From(3, "Count"), From(4, "Opacity"), From(4, "Opacity"), ""},
         {{"B>Opacity", "C>Count"}, {"D>Opacity"}, {"D>Opacity"}, {}},
         {}},
        {"two loops, one link each",
         {From(2, "Opacity"), From(1, "Opacity"), From(4, "Count"), From(3, "Count")},
         {{"B>Opacity"}, {}, {"D>Count"}, {}},
         {"of 'B' from 'A' dropped", "of 'D' from 'C' dropped"}},
        {"a loop below a chain",
         {From(2, "Opacity"), From(3, "Opacity"), From(2, "Count")},
         {{"B>Opacity"}, {"C>Opacity"}, {}},
         {"of 'C' from 'B' dropped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        auto document = NewDocument();
        ASSERT_TRUE(Parse(*document, RefDocument(c.inner)));
        Layer* layer = document->GetScene(0)->GetLayer(0);
        ASSERT_EQ(layer->GetNumNodes(), int32_t(c.kept.size()));
        for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(LinksOf(layer->GetNode(int32_t(i))), c.kept[i]) << i;
        const std::vector<std::string> records = RecordsFrom(log, kCheckSource);
        EXPECT_EQ(records.size(), c.records.size());
        for (const std::string& expected : c.records) EXPECT_EQ(CountContaining(records, expected), 1u) << expected;
    }
}

// The tree reader keeps the same rules: the loop loses its closing link and
// the link to no node is reported.
TEST(DocumentReferencesTest, TheTreeReaderChecksTheSameWay)
{
    // The tree reader wants the links in their list and a layer's flags given.
    std::string text = RefDocument(
        {"<InputLinks>" + From(2, "Opacity") + "<InputLink guid=\"" + RefGuid(9) + "\" inputName=\"Text\"/></InputLinks>",
         "<InputLinks>" + From(1, "Opacity") + "</InputLinks>"});
    const std::string layer = "<Layer name=\"L\">";
    text.replace(text.find(layer), layer.size(), "<Layer name=\"L\" expanded=\"1\" visible=\"1\">");
    auto* xml = new Tessarine::Core::XmlDocument();
    ASSERT_TRUE(xml->Parse(text.c_str(), 0));
    LoadContext context(xml);
    LogCapture log(true);
    auto document = NewDocument();
    ASSERT_TRUE(document->LoadXml(&context));
    ASSERT_EQ(document->GetNumScenes(), 1);
    ASSERT_EQ(document->GetScene(0)->GetNumLayers(), 1);
    Layer* loaded = document->GetScene(0)->GetLayer(0);
    ASSERT_EQ(loaded->GetNumNodes(), 2);
    EXPECT_EQ(LinksOf(loaded->GetNode(0)), (std::vector<std::string>{"B>Opacity", "I>Text"}));
    EXPECT_TRUE(LinksOf(loaded->GetNode(1)).empty());
    const std::vector<std::string> records = RecordsFrom(log, kCheckSource);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(CountContaining(records, "input link into 'Opacity' of 'B' from 'A' dropped"), 1u);
    EXPECT_EQ(CountContaining(records, "input link into 'Text' of 'A' names no node of the layer"), 1u);
}

// Sub-node records are endpoints of their own: a record fed by its own
// node, and another node fed by that record, make no loop; a record fed by
// itself is one.
TEST(DocumentReferencesTest, SubNodeRecordsAreEndpointsOfTheirOwn)
{
    const std::string records = "<CN uid=\"r1\" name=\"One\">" + From(1, "Opacity") + "</CN>" +
                                "<CN uid=\"r2\" name=\"Two\">" + From(1, "Count", "r2") + "</CN>";
    LogCapture log(true);
    auto document = NewDocument();
    ASSERT_TRUE(Parse(*document, RefDocument({records, From(1, "Text", "r1")})));
    Layer* layer = document->GetScene(0)->GetLayer(0);
    Node* node = layer->GetNode(0);
    ASSERT_EQ(node->GetNumChildNodes(), 2);
    EXPECT_EQ(node->GetChildNode(0)->m_inputLinks.size(), 1u);
    EXPECT_EQ(node->GetChildNode(1)->m_inputLinks.size(), 0u);
    EXPECT_EQ(layer->GetNode(1)->GetNumInputLinks(), 1);
    const std::vector<std::string> messages = RecordsFrom(log, kCheckSource);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("input link into 'Count' of 'A' (sub-node 'Two') comes from the node itself"),
              std::string::npos)
        << messages[0];
}

// Names that lead nowhere stay in the document (a later edit may mend
// them) but each is reported once, naming the layer, node and name.
TEST(DocumentReferencesTest, NamesThatLeadNowhereAreReportedOnce)
{
    const std::string resources =
        "<ResourceManager><Resource id=\"1\" classId=\"" + std::string(kTestImporterClassId) +
        "\"><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"a.png\"/></GRP></PropertyManager>"
        "</Resource></ResourceManager>";
    const std::string image = "<PropertyManager><GRP name=\"Attributes\"><PRP name=\"Image\" propertyType=\"2\" "
                              "value=\"%\"/></GRP></PropertyManager>";
    auto imageOf = [&](const char* id) {
        std::string text = image;
        return text.replace(text.find('%'), 1, id);
    };
    const std::string missing = "0a1b2c3d-0000-4000-8000-000000000099";
    const std::vector<std::string> inner = {
        // A: every kind of name at fault, and good ones beside them.
        "<CN uid=\"r1\" name=\"One\"/>" + From(2, "Opacity") + From(2, "Count", "r1") + From(2, "Count", "r7") +
            "<InputLink guid=\"" + missing + "\" inputName=\"Text\"/>" +
            "<InputLink guid=\"{not a guid}\" inputName=\"Text\"/>" + "<ChildLink guid=\"" + missing + "\"/>" +
            "<ChildLink guid=\"" + RefGuid(2) + "\"/>" + imageOf("77"),
        "<CN uid=\"r1\" name=\"One\"/>" + imageOf("1"),
    };
    std::string text = RefDocument(inner, resources);
    // C shares B's GUID.
    text.insert(text.find("</Layer>"), "<Effect classId=\"" + std::string(kTestEffectClassId) +
                                           "\" name=\"C\" guid=\"" + RefGuid(2) + "\"></Effect>");
    LogCapture log(true);
    auto document = NewDocument();
    ASSERT_TRUE(Parse(*document, text));
    const std::vector<std::string> records = RecordsFrom(log, kCheckSource);
    const std::vector<std::string> expected = {
        "layer 'L': input link into 'Count' of 'A' names no sub-node 'r7' of 'B'",
        "layer 'L': input link into 'Text' of 'A' names no node of the layer: '" + missing + "'",
        "layer 'L': input link into 'Text' of 'A' names no GUID: '{not a guid}'",
        "layer 'L': child link of 'A' names no node of the layer: '" + missing + "'",
        "layer 'L': property 'Image' of 'A' names resource 77, which the document does not hold",
        "layer 'L': nodes 'B' and 'C' share the GUID '" + RefGuid(2) + "'; links to it reach 'B' only",
    };
    EXPECT_EQ(records.size(), expected.size());
    for (const std::string& e : expected) EXPECT_EQ(CountContaining(records, e), 1u) << e;
    // Nothing was dropped.
    Node* a = document->GetScene(0)->GetLayer(0)->GetNode(0);
    EXPECT_EQ(a->GetNumInputLinks(), 5);
    EXPECT_EQ(a->GetNumChildLinks(), 2);
    // Checked again, the same names give the same records.
    log.Clear();
    EXPECT_EQ(CheckDocumentReferences(document.get()), int32_t(expected.size()));
}

// An element the format does not know is skipped with its content and
// reported; inside a time, a time left without any segment gets the span of
// a segment without times, so that its layer or node still plays.
TEST(DocumentReferencesTest, UnknownElementsAreSkippedWithTheirContent)
{
    const std::string node = "<Effect classId=\"" + std::string(kTestEffectClassId) + "\" name=\"N\">";
    struct Case {
        const char* name;
        std::string layerInner;
        std::pair<int32_t, int32_t> layerSpan; // the layer's first segment
        std::pair<int32_t, int32_t> nodeSpan;  // the node's; {0, 0}: no segment
        const char* record;
    } cases[] = {
        {"a damaged segment of a layer",
         "<Time><Segmgnt start=\"0\" end=\"500\"/></Time>" + node + "<Segment start=\"0\" end=\"300\"/></Effect>",
         {0, 10000}, {0, 300},
         "unknown element <Segmgnt> at line 1 inside <Time> of layer 'L' skipped; with no segment left it plays "
         "from 0 to 100 s"},
        {"a damaged element beside a segment",
         "<Time><Segment start=\"0\" end=\"500\"/><Segmnt/></Time>" + node + "</Effect>",
         {0, 500}, {0, 0},
         "unknown element <Segmnt> at line 1 inside <Time> of layer 'L' skipped"},
        {"a damaged segment of a node",
         "<Time><Segment start=\"0\" end=\"500\"/></Time>" + node + "<Time><Sgment start=\"1\" end=\"2\"/></Time></Effect>",
         {0, 500}, {0, 10000},
         "unknown element <Sgment> at line 1 inside <Time> of node 'N' skipped; with no segment left"},
        {"an unknown element around a segment",
         "<Time><Segment start=\"0\" end=\"500\"/></Time><Wrapper><Segment start=\"7\" end=\"9\"/></Wrapper>" + node +
             "</Effect>",
         {0, 500}, {0, 0},
         "unknown element <Wrapper> at line 1 inside <Layer> of layer 'L' skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        auto document = NewDocument();
        ASSERT_TRUE(Parse(*document, "<Tessarine><Scene name=\"s\"><Layer name=\"L\">" + c.layerInner +
                                         "</Layer></Scene></Tessarine>"));
        Layer* layer = document->GetScene(0)->GetLayer(0);
        ASSERT_EQ(layer->GetTime().GetNumSegments(), 1);
        EXPECT_EQ(layer->GetTime().GetSegment(0)->GetStart(), c.layerSpan.first);
        EXPECT_EQ(layer->GetTime().GetSegment(0)->GetEnd(), c.layerSpan.second);
        ASSERT_EQ(layer->GetNumNodes(), 1);
        const Time& nodeTime = layer->GetNode(0)->GetTime();
        if (c.nodeSpan.second == 0) {
            EXPECT_EQ(nodeTime.GetNumSegments(), 0);
        } else {
            ASSERT_EQ(nodeTime.GetNumSegments(), 1);
            EXPECT_EQ(nodeTime.GetSegment(0)->GetStart(), c.nodeSpan.first);
            EXPECT_EQ(nodeTime.GetSegment(0)->GetEnd(), c.nodeSpan.second);
        }
        const std::vector<std::string> records = RecordsFrom(log, kLoaderSource);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].find(c.record), std::string::npos) << records[0];
    }
}

// Unknown elements of the settings are the settings reader's business.
TEST(DocumentReferencesTest, UnknownSettingsGiveNoRecord)
{
    LogCapture log(true);
    auto document = NewDocument();
    ASSERT_TRUE(Parse(*document, "<Tessarine><Settings><SomeFutureSetting value=\"1\"/></Settings></Tessarine>"));
    EXPECT_TRUE(RecordsFrom(log, kLoaderSource).empty());
}

// A key time is an integer: one that is no number ("nan", "inf", damaged
// text) would put the key at 0 unseen, so the key is dropped with a record.
TEST(DocumentReferencesTest, KeysWhoseTimeIsNoNumberAreDropped)
{
    const struct {
        const char* time;
        bool kept;
    } cases[] = {
        {"nan", false}, {"-nan", false}, {"inf", false}, {"", false}, {"x12", false},
        {"12", true},   {" -5", true},   {"+7", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("time '") + c.time + "'");
        LogCapture log(true);
        auto document = NewDocument();
        const std::string keys = "<Keyframe><Key time=\"100\" value=\"1\"/><Key time=\"" + std::string(c.time) +
                                 "\" value=\"5\"/></Keyframe>";
        ASSERT_TRUE(Parse(*document,
                          RefDocument({"<PropertyManager><GRP name=\"Attributes\"><PRP name=\"Opacity\" value=\"1\">" +
                                       keys + "</PRP></GRP></PropertyManager>"})));
        Property* opacity = document->GetScene(0)->GetLayer(0)->GetNode(0)->FindProperty("Attributes", "Opacity");
        ASSERT_NE(opacity, nullptr);
        ASSERT_NE(opacity->GetKeyframe(), nullptr);
        EXPECT_EQ(opacity->GetKeyframe()->GetNumKeys(), c.kept ? 2 : 1);
        const std::vector<std::string> records = RecordsFrom(log, kLoaderSource);
        EXPECT_EQ(records.size(), c.kept ? 0u : 1u);
        if (!c.kept && !records.empty()) {
            EXPECT_NE(records[0].find("key of property 'Opacity' of node 'A' dropped: its time '" +
                                      std::string(c.time) + "' is no number"),
                      std::string::npos)
                << records[0];
        }
    }
}
