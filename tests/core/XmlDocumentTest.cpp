/*
 * Parses literal texts and temporary files into an XmlDocument and checks the resulting tree, the
 * return value and the log records against expected ones. Dump flattens a tree into one line, so a
 * whole structure can be compared as a string. A LogCapture has to be alive before the call whose
 * records a test counts, and Clear restarts that count within a test. Failed parses are followed
 * by a check that the tree is empty, since a document object can be parsed into repeatedly. One
 * test runs the parser on a thread with a small stack to bound its recursion.
 */
#include "core/system/XmlAttribute.h"
#include "core/system/XmlDocument.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Tessarine::Core;
using TessTest::LogCapture;

namespace {

// The tree as one line: name{attr=value,...}[text](children...)
std::string Dump(const XmlNode* node)
{
    std::string out = node->GetName();
    if (node->GetNumAttributes() > 0) {
        out += "{";
        for (int32_t i = 0; i < node->GetNumAttributes(); ++i) {
            const XmlAttribute* a = node->GetAttribute(i);
            // The separator goes in front of each attribute but the first, so x and y come out as
            // {x=1,y=2} with no trailing comma.
            out += (i ? "," : "") + a->GetName() + "=" + a->GetValue();
        }
        out += "}";
    }
    // A null text means the node has none and prints no brackets; an empty string would print [].
    if (node->GetText()) out += "[" + *node->GetText() + "]";
    if (node->GetNumChildren() > 0) {
        out += "(";
        for (int32_t i = 0; i < node->GetNumChildren(); ++i) out += (i ? " " : "") + Dump(node->GetChild(i));
        out += ")";
    }
    return out;
}

TEST(XmlDocumentTest, ParsesElementsAttributesAndText)
{
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        {"<a x=\"1\" y='2'>hello</a>", "a{x=1,y=2}[hello]"},
        {"<?xml version=\"1.0\"?><!-- c --><r><b/><c k=\"&lt;&amp;\">t</c></r>", "r(b c{k=<&}[t])"},
        // Text split by a child: only the last piece stays.
        {"<a>first<b/>second<c/>third</a>", "a[third](b c)"},
        {"<a><![CDATA[<x>&]]></a>", "a[<x>&]"},
        {"<a>  lots   of\n\n space  </a>", "a[lots of space]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log(true);
        XmlDocument document;
        ASSERT_TRUE(document.Parse(c.text, 0));
        // The document is itself a node with an empty name, and the parsed root is its single
        // child.
        EXPECT_EQ(document.GetName(), "");
        ASSERT_EQ(document.GetNumChildren(), 1);
        EXPECT_EQ(Dump(document.GetRoot()), c.tree);
        // Level 2 is the level of failures, such as a missing file, so a good text must log none.
        EXPECT_EQ(log.Count(2), 0u);
    }
}

TEST(XmlDocumentTest, CommentsInsideElementsAreLoggedAndSkipped)
{
    LogCapture log(true);
    XmlDocument document;
    ASSERT_TRUE(document.Parse("<?xml version=\"1.0\"?>\n<!-- before --><r><!-- one --><a/><!-- two --></r>", 0));
    EXPECT_EQ(Dump(document.GetRoot()), "r(a)");
    // Two comments lie inside r and give one record each; the declaration and the comment ahead of
    // the root give none.
    ASSERT_EQ(log.Records().size(), 2u);
    for (const auto& r : log.Records()) {
        EXPECT_EQ(r.level, 0);
        EXPECT_EQ(r.file, "System\\Xml");
        EXPECT_EQ(r.condition, "");
        EXPECT_EQ(r.message, "parsing non valid xml node type");
    }
}

TEST(XmlDocumentTest, RefusedTextsLeaveAnEmptyTree)
{
    // The record gives the line the parser stopped on.
    struct Case {
        const char* text;
        int line;
    } bad[] = {
        {"<a><b></a>", 1}, {"<a x=\"1></a>", 1}, {"<a>", 1}, {"<a><!-- open</a>", 1},
        {"<a>\n<b/>\n\n<c x=\"1></c>\n</a>", 4}, {"<a>\r\n<b>\r\n</c>\r\n</a>", 3},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        LogCapture log(true);
        XmlDocument document;
        // Fills the tree first, so that the empty tree checked below proves the failed parse
        // removed the old content.
        ASSERT_TRUE(document.Parse("<old/>", 0));
        EXPECT_FALSE(document.Parse(c.text, 0));
        EXPECT_EQ(document.GetNumChildren(), 0);
        ASSERT_FALSE(log.Records().empty());
        EXPECT_EQ(log.Records().back().condition, "false");
        const std::string& message = log.Records().back().message;
        // rfind with position 0 can match at the start alone, which makes this a test for a
        // prefix.
        EXPECT_EQ(message.rfind("unable to parse xml document: ", 0), 0u) << message;
        EXPECT_NE(message.find(" at line " + std::to_string(c.line) + ","), std::string::npos) << message;
    }

    LogCapture log(true);
    XmlDocument document;
    // A null pointer is refused by a precondition with its own record, not by the parser's error
    // message.
    EXPECT_FALSE(document.Parse(nullptr, 0));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "data != 0");
    EXPECT_EQ(log.Records()[0].message, "invalid dataptr");
}

// A text that ends inside a multi-byte character, in each place TinyXML reads
// one, parsed from an exact-size buffer: TinyXML steps over the whole
// character announced, past the end of the text (found by the fuzz target).
TEST(XmlDocumentTest, TextsEndingInsideAUtf8CharacterStayInBounds)
{
    // The byte \xf0 announces a four-byte character, but the terminator follows at once; the last
    // text has two bytes of a three-byte one.
    const char* texts[] = {"<a>\xf0", "<a x=\"\xf0", "<a \xf0", "<\xf0", "<a>&\xf0", "<!--\xf0",
                           "<?xml version=\"\xf0", "<?xml version=\"1.0\"?><a b=\"\xe2\x82"};
    for (int32_t encoding = 0; encoding < 3; ++encoding) {
        for (const char* text : texts) {
            const size_t size = std::strlen(text) + 1;
            // The heap block ends right at the terminator, so a memory checker such as
            // AddressSanitizer can report a read one byte further. A string literal may have other
            // data behind it that hides the overrun.
            std::unique_ptr<char[]> exact(new char[size]);
            std::memcpy(exact.get(), text, size);
            LogCapture log(true);
            XmlDocument document;
            document.Parse(exact.get(), encoding); // some are whole documents to TinyXML
            // None of the texts holds a finished element, so the tree must be empty whatever Parse
            // returned.
            EXPECT_EQ(document.GetNumChildren(), 0) << text;
        }
    }
}

TEST(XmlDocumentTest, NoElementIsAnEmptySuccess)
{
    LogCapture log(true);
    XmlDocument document;
    ASSERT_TRUE(document.Parse("<a/>", 0));
    EXPECT_FALSE(document.Parse("", 0)); // TinyXML refuses an empty text
    EXPECT_EQ(document.GetNumChildren(), 0);
    // Drops the records of the refused empty text; the count of one below then covers the calls
    // from here on.
    log.Clear();
    EXPECT_TRUE(document.Parse("<?xml version=\"1.0\"?><!-- nothing -->", 0));
    EXPECT_EQ(document.GetNumChildren(), 0);
    // GetRoot on an empty document returns null and logs the one record expected below, while the
    // successful Parse logs nothing.
    EXPECT_EQ(document.GetRoot(), nullptr);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "GetNumChildren() > 0");
    EXPECT_EQ(log.Records()[0].message, "document has no root");
}

TEST(XmlDocumentTest, SecondParseReplacesTheTree)
{
    XmlDocument document;
    ASSERT_TRUE(document.Parse("<a x=\"1\"><b/><c/></a>", 0));
    ASSERT_TRUE(document.Parse("<z/>", 1));
    // Dumping the document instead of its root shows all top-level nodes; its empty name leaves
    // just the parentheses, and a leftover a would appear beside z.
    EXPECT_EQ(Dump(&document), "(z)");
}

// Each nested element costs TinyXML a few hundred bytes of stack: the parse
// must not depend on the caller's stack, here an engine thread's 1 MiB.
TEST(XmlDocumentTest, DeepNestingDoesNotExhaustTheStack)
{
    // Shared with the thread by pointer without a lock: the caller touches it again only after the
    // join.
    struct Job {
        std::string text;
        XmlDocument document;
        bool ok = false;
    } job;
    // At 300 bytes a level, for example, 10000 levels would take about 3 MB, three times the
    // thread's stack.
    const int depth = 10000;
    for (int i = 0; i < depth; ++i) job.text += "<a>";
    job.text += "x";
    for (int i = 0; i < depth; ++i) job.text += "</a>";

    // A failed ASSERT returns from this lambda alone. The checks of job.ok after each call still
    // notice, because ok then keeps its earlier value, which is the wrong one both times.
    auto parseOnSmallStack = [](Job& target) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 1u << 20);
        pthread_t thread;
        // Captures nothing, so that it converts to the plain function pointer pthread_create
        // takes; the job arrives through the void pointer.
        auto run = [](void* p) -> void* {
            auto* running = static_cast<Job*>(p);
            running->ok = running->document.Parse(running->text.c_str(), 0);
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attributes, run, &target), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    };
    parseOnSmallStack(job);
    ASSERT_TRUE(job.ok);
    const XmlNode* node = job.document.GetRoot();
    int levels = 1;
    // Walks down in a loop, since Dump would recurse once for each of the 10000 levels. Counting
    // starts at 1 for the root.
    while (node->GetNumChildren() == 1) {
        node = node->GetChild(0);
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    ASSERT_NE(node->GetText(), nullptr);
    EXPECT_EQ(*node->GetText(), "x");

    LogCapture log(true);
    // Cuts the last </a>, four characters, which leaves the outermost element open. The parser
    // finds this out only after going through all the levels again.
    job.text.resize(job.text.size() - 4);
    parseOnSmallStack(job);
    EXPECT_FALSE(job.ok);
    EXPECT_TRUE(log.Contains("unable to parse xml document"));
}

TEST(XmlDocumentTest, LoadReadsTheWholeFile)
{
    TessTest::TempFolder temp;
    temp.Write("Doc/Feed.xml", "<?xml version=\"1.0\"?>\r\n<rss v=\"2\"><item>one</item><item>two</item></rss>");
    LogCapture log(true);
    XmlDocument document;
    // An engine path with different case still finds the file on disk.
    const std::string path = temp.Engine("doc/FEED.xml");
    ASSERT_TRUE(document.Load(path, 0));
    EXPECT_EQ(Dump(&document), "(rss{v=2}(item[one] item[two]))");
    // A successful load logs just its starting message, with the path as the caller gave it.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 0);
    EXPECT_EQ(log.Records()[0].file, "System\\Xml");
    EXPECT_EQ(log.Records()[0].message, "parsing xml document: " + path);

    temp.Write("bad.xml", "<rss>\n<item>");
    log.Clear();
    // Loads into the document that still holds the rss tree, so the empty tree below also shows
    // that a failed load clears it.
    EXPECT_FALSE(document.Load(temp.Engine("bad.xml"), 0));
    EXPECT_EQ(document.GetNumChildren(), 0);
    const std::string& message = log.Records().back().message;
    // Load puts the path into the message, where Parse has none between "document" and the colon.
    EXPECT_EQ(message.rfind("unable to parse xml document " + temp.Engine("bad.xml") + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(" at line 2,"), std::string::npos) << message;
}

TEST(XmlDocumentTest, LoadOfAMissingFileLogsAndFails)
{
    TessTest::TempFolder temp;
    LogCapture log(true);
    XmlDocument document;
    const std::string path = temp.Engine("missing.xml");
    EXPECT_FALSE(document.Load(path, 0));
    // The start is announced before the file is opened, so a missing file gives that record first
    // and the failure second.
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].message, "parsing xml document: " + path);
    EXPECT_EQ(log.Records()[1].level, 2);
    EXPECT_EQ(log.Records()[1].condition, "false");
    EXPECT_EQ(log.Records()[1].message, "unable to open xml file: " + path);
}

TEST(XmlNodeTest, OwnsAndFindsItsParts)
{
    LogCapture log(true);
    XmlNode node;
    node.SetName("n");
    EXPECT_FALSE(node.AddChild(nullptr));
    EXPECT_FALSE(node.AddAttribute(nullptr));
    // Attributes, child and text are handed over as raw pointers and never deleted here: the node
    // takes ownership of them.
    for (int i = 0; i < 40; ++i) node.AddAttribute(new XmlAttribute("k" + std::to_string(i), std::to_string(i)));
    node.AddAttribute(new XmlAttribute("Name", "first"));
    node.AddAttribute(new XmlAttribute("NAME", "second"));
    node.AddChild(new XmlNode());
    node.SetText(new std::string("t"));

    // The lookup ignores case and the first match wins, so Name at index 40 hides NAME at index
    // 41.
    ASSERT_NE(node.FindAttribute("name"), nullptr);
    EXPECT_EQ(node.FindAttribute("name")->GetValue(), "first");
    EXPECT_EQ(node.FindAttribute("K39")->GetValue(), "39");
    // A name must match in full, and a miss returns null without a record.
    EXPECT_EQ(node.FindAttribute("nam"), nullptr);
    EXPECT_EQ(node.GetAttribute(41)->GetValue(), "second");

    // With one child, index 1 is just past the end. The negative index is refused with the same
    // condition text.
    EXPECT_EQ(node.GetChild(1), nullptr);
    EXPECT_EQ(node.GetChild(-1), nullptr);
    EXPECT_EQ(node.GetAttribute(42), nullptr);
    // Two null adds and three bad indexes; the successful adds and the lookups add nothing.
    ASSERT_EQ(log.Records().size(), 5u);
    const char* conditions[] = {"child != 0", "attribute != 0", "index < GetNumChildren()",
                                "index < GetNumChildren()", "index < GetNumAttributes()"};
    const char* messages[] = {"invalid child", "invalid attribute", "index out of bounds", "index out of bounds",
                              "index out of bounds"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(log.Records()[i].level, 2);
        EXPECT_EQ(log.Records()[i].condition, conditions[i]);
        EXPECT_EQ(log.Records()[i].message, messages[i]);
    }

    // Removes the attributes and leaves the child, whereas Clear also drops children, text and
    // name.
    node.ClearAttributes();
    EXPECT_EQ(node.GetNumAttributes(), 0);
    EXPECT_EQ(node.GetNumChildren(), 1);
    node.Clear();
    EXPECT_EQ(node.GetNumChildren(), 0);
    EXPECT_EQ(node.GetText(), nullptr);
    EXPECT_EQ(node.GetName(), "");
}

} // namespace
