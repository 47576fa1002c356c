/*
 * Checks XML reading, walking and writing, and beside them folder listing, wide-string tokens and
 * module loading. A document is represented by its root element, and XmlDocHolder frees the whole
 * document through that node when a test leaves its scope. The reading tests parse strings or
 * temporary files and then query attributes and children, while the writer test saves a file and
 * inspects it through the same reader. Failures are expected as null pointers or false, and
 * several tests also check that a failed step leaves nothing behind.
 */
#include "sdk/fbx/core/FbxDynamicLibrary.h"
#include "sdk/fbx/core/FbxFolder.h"
#include "sdk/fbx/core/FbxXml.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tessarine::fbx {
namespace {

// Owns the document of a root element.
struct XmlDocHolder {
    // May be null after a failed read; FbxXmlFreeDocumentOf accepts that, so a test can create the
    // holder first and check root afterwards.
    xmlNodePtr root;
    explicit XmlDocHolder(xmlNodePtr node) : root(node) {}
    ~XmlDocHolder() { FbxXmlFreeDocumentOf(root); }
    // Copying is ruled out because two holders of one root would free the same document twice.
    XmlDocHolder(const XmlDocHolder&) = delete;
    XmlDocHolder& operator=(const XmlDocHolder&) = delete;
};

// Serialises the whole document that the node belongs to, including its DOCTYPE with the entity
// declarations, and not just the element passed in.
std::string XmlDump(xmlNodePtr root)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(root->doc, &bytes, &size);
    // The bytes are copied by explicit length before libxml2's buffer goes back through xmlFree.
    std::string text(reinterpret_cast<const char*>(bytes), size_t(size));
    xmlFree(bytes);
    return text;
}

// One element carries all the cases. The fallback passed to each getter differs from the value a
// good parse would give, so it is visible which of the two was returned.
TEST(FbxXmlRead, AttributeGettersAsATable)
{
    XmlDocHolder doc(FbxXmlReadMemory(
            "<a xmlns:x='urn:x' b1='YES' b2='Disabled' b3='1' b4='oN' i1='12abc' i2='abc' i3=' -7' i4='99999999999'"
            " f1='2.5x' f2='x' t='a &amp; b' x:n='ns' xml:lang='fr'/>",
            0, nullptr));
    ASSERT_NE(doc.root, nullptr);
    struct XmlBoolRow {
        const char* name;
        bool fallback;
        bool expected;
    };
    // The words are matched in any letter case. '1' is not one of the accepted words, so b3
    // appears twice and returns whichever fallback it is given.
    for (const XmlBoolRow& row :
         {XmlBoolRow{"b1", false, true}, XmlBoolRow{"b2", true, false}, XmlBoolRow{"b3", true, true},
          XmlBoolRow{"b3", false, false}, XmlBoolRow{"b4", false, true}, XmlBoolRow{"missing", true, true}}) {
        EXPECT_EQ(FbxXmlGetAttributeBool(doc.root, row.name, row.fallback), row.expected) << row.name;
    }
    struct XmlIntRow {
        const char* name;
        int expected;
    };
    // Leading white space is skipped and digits are read up to the first other character, so
    // "12abc" gives 12. "abc" has no digits, and 99999999999 exceeds the largest int, 2147483647;
    // both give the fallback 5.
    for (const XmlIntRow& row :
         {XmlIntRow{"i1", 12}, XmlIntRow{"i2", 5}, XmlIntRow{"i3", -7}, XmlIntRow{"i4", 5}, XmlIntRow{"missing", 5}}) {
        EXPECT_EQ(FbxXmlGetAttributeInt(doc.root, row.name, 5), row.expected) << row.name;
    }
    // Floats follow the same rule: "2.5x" gives 2.5, and "x" has no number to read.
    EXPECT_FLOAT_EQ(FbxXmlGetAttributeFloat(doc.root, "f1", 1.f), 2.5f);
    EXPECT_FLOAT_EQ(FbxXmlGetAttributeFloat(doc.root, "f2", 1.f), 1.f);

    FbxText text;
    FbxXmlGetAttributeText(text, doc.root, "t", "d");
    EXPECT_STREQ(text.GetChars(), "a & b");
    FbxXmlGetAttributeText(text, doc.root, "missing", "d");
    EXPECT_STREQ(text.GetChars(), "d");
    // A null fallback for a missing attribute empties the text, replacing the "d" left by the call
    // before.
    FbxXmlGetAttributeText(text, doc.root, "missing", nullptr);
    EXPECT_STREQ(text.GetChars(), "");
    // Prefixed names name the namespace; plain names match any namespace.
    FbxXmlGetAttributeText(text, doc.root, "xml:lang", nullptr);
    EXPECT_STREQ(text.GetChars(), "fr");
    EXPECT_TRUE(FbxXmlHasAttribute(doc.root, "lang"));
    EXPECT_TRUE(FbxXmlHasAttribute(doc.root, "x:n"));
    // No prefix y is declared in the document. In the next line the prefix is known, but n belongs
    // to urn:x and not to the xml namespace.
    EXPECT_FALSE(FbxXmlHasAttribute(doc.root, "y:n"));
    EXPECT_FALSE(FbxXmlHasAttribute(doc.root, "xml:n"));

    // Setting an existing attribute replaces it: i2 held "abc" and gave the fallback before.
    EXPECT_TRUE(FbxXmlSetAttribute(doc.root, "i2", "42"));
    EXPECT_EQ(FbxXmlGetAttributeInt(doc.root, "i2", 0), 42);
    // Values that XML cannot hold are refused: first a control character, then the byte 0xFF,
    // which never occurs in UTF-8.
    EXPECT_FALSE(FbxXmlSetAttribute(doc.root, "bad", "\x01"));
    EXPECT_FALSE(FbxXmlSetAttribute(doc.root, "bad", "\xff"));
}

// Collects element names in the order visited. An empty skip refuses nothing, since an element
// name is never empty.
struct XmlWalkLog {
    std::vector<std::string> names;
    std::string skip;
};

// The return value tells the walk whether to go into the node's children, so the refused element
// is itself still recorded. The user pointer must be an XmlWalkLog.
bool XmlWalkRecord(xmlNodePtr node, void* user)
{
    auto* log = static_cast<XmlWalkLog*>(user);
    // Text, comments and entity references pass without being recorded.
    if (node->type != XML_ELEMENT_NODE) return true;
    log->names.emplace_back(reinterpret_cast<const char*>(node->name));
    return log->names.back() != log->skip;
}

TEST(FbxXmlRead, WalkSkipsOnlyTheRefusedChildren)
{
    XmlDocHolder doc(FbxXmlReadMemory("<r><a><a1/><a2/></a><b><b1><b11/></b1></b><c/></r><!-- after -->", 0, nullptr));
    ASSERT_NE(doc.root, nullptr);
    XmlWalkLog log;
    log.skip = "b";
    // Refusing b drops b1 and b11, but the walk goes on to c and still returns true.
    EXPECT_TRUE(FbxXmlWalk(doc.root, XmlWalkRecord, &log));
    EXPECT_EQ(log.names, (std::vector<std::string>{"r", "a", "a1", "a2", "b", "c"}));
    // Walking from an inner node stays below it.
    log = {};
    log.skip = "c";
    // Here the start node itself is refused, and then the walk returns false.
    EXPECT_FALSE(FbxXmlWalk(FbxXmlFindChild(doc.root, "c"), XmlWalkRecord, &log));
    EXPECT_EQ(log.names, (std::vector<std::string>{"c"}));
    log = {};
    // Starting at a, the walk ends with a2 and does not move on to the siblings b and c.
    FbxXmlWalk(FbxXmlFindChild(doc.root, "a"), XmlWalkRecord, &log);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a", "a1", "a2"}));

    EXPECT_EQ(FbxXmlFindChild(doc.root, "b1"), nullptr); // children only
    // The node itself is tried first, then its direct children.
    EXPECT_EQ(FbxXmlFindSelfOrChild(doc.root, "r"), doc.root);
    EXPECT_TRUE(FbxXmlNameIs(FbxXmlFindSelfOrChild(doc.root, "b"), "b"));
    EXPECT_FALSE(FbxXmlWalk(nullptr, XmlWalkRecord, &log));
}

// Entities must stay as references in the tree, whatever options the caller passes. The document
// declares a plain entity, one that points at a file on disk, and one that nests the first eight
// times.
TEST(FbxXmlRead, EntitiesAreNeverExpandedNorFetched)
{
    TessTest::TempFolder folder;
    folder.Write("secret.txt", "TOPSECRET");
    const std::string document = "<?xml version='1.0'?>\n"
                                 "<!DOCTYPE r [\n"
                                 "<!ENTITY inner 'EXPANDED'>\n"
                                 "<!ENTITY outside SYSTEM 'file://"
                                 + folder.Disk("secret.txt")
                                 + "'>\n"
                                   "<!ENTITY a '&inner;&inner;&inner;&inner;&inner;&inner;&inner;&inner;'>\n"
                                   "]>\n"
                                   "<r at='x&inner;y'><t>&inner;</t><u>&outside;</u><v>&a;</v></r>\n";
    folder.Write("doc.xml", document);
    // The caller asks for substitution, DTD loading and XInclude: refused.
    const int unsafe = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_XINCLUDE;
    // The first pass reads from disk and the second from memory; both ways in must treat the
    // options alike.
    for (int pass = 0; pass < 2; ++pass) {
        XmlDocHolder doc(pass == 0 ? FbxXmlReadFile(folder.Disk("doc.xml").c_str(), unsafe, nullptr)
                                   : FbxXmlReadMemory(document.c_str(), unsafe, nullptr));
        ASSERT_NE(doc.root, nullptr);
        const std::string dump = XmlDump(doc.root);
        EXPECT_EQ(dump.find("TOPSECRET"), std::string::npos);
        // The dump contains the entity declarations, and so the word EXPANDED itself. Searching
        // with the tag in front finds only text that was substituted into the element.
        EXPECT_EQ(dump.find("<t>EXPANDED"), std::string::npos);
        xmlNodePtr t = FbxXmlFindChild(doc.root, "t");
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->children, nullptr);
        // The child of t is the reference node, which shows that the parser kept it instead of
        // putting text there.
        EXPECT_EQ(t->children->type, XML_ENTITY_REF_NODE);
        // The attribute keeps its text and leaves the reference out.
        FbxText text;
        FbxXmlGetAttributeText(text, doc.root, "at", nullptr);
        EXPECT_STREQ(text.GetChars(), "xy");
        // A walk does not go into the entities either.
        XmlWalkLog log;
        FbxXmlWalk(doc.root, XmlWalkRecord, &log);
        EXPECT_EQ(log.names, (std::vector<std::string>{"r", "t", "u", "v"}));
    }
    // Many references to nested entities in one attribute: refused by the
    // parser's amplification limit rather than expanded.
    std::string laughs = document;
    // A replaced length of 0 makes this an insertion in front of "]>", so the new declarations
    // join the DOCTYPE. Fully expanded, a holds 8 x 8 = 64 bytes, b 16 x 64 = 1024 and c 16384.
    laughs.replace(laughs.find("]>"), 0,
                   "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>\n"
                   "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>\n");
    // Nine is the length of "x&inner;y", the whole attribute value. Its eight references to c
    // would come to 131072 bytes of text.
    laughs.replace(laughs.find("x&inner;y"), 9, "&c;&c;&c;&c;&c;&c;&c;&c;");
    // XML_PARSE_NOERROR only silences the parser's messages; the refusal itself is the null
    // result.
    EXPECT_EQ(FbxXmlReadMemory(laughs.c_str(), unsafe | XML_PARSE_NOERROR, nullptr), nullptr);
    EXPECT_NE(FbxXmlSafeOptions(XML_PARSE_NOENT) & XML_PARSE_NONET, 0);
    // Entity substitution is removed, and so is XML_PARSE_HUGE, which would relax the parser's
    // built-in limits. The ban on network access is added, and a harmless option such as
    // XML_PARSE_NOBLANKS passes through.
    EXPECT_EQ(FbxXmlSafeOptions(XML_PARSE_NOENT | XML_PARSE_HUGE | XML_PARSE_NOBLANKS),
              XML_PARSE_NONET | XML_PARSE_NOBLANKS);
}

// Covers how files are found, reading through a parser context supplied by the caller, what is
// printed when a file cannot be read, and releasing the library's global state.
TEST(FbxXmlRead, FilesByEnginePathAndFailures)
{
    TessTest::TempFolder folder;
    folder.Write("Sub/Doc.xml", "<root n='1'/>");
    {
        // The path differs from the stored name in letter case and uses a backslash, yet the file
        // must be found.
        XmlDocHolder doc(FbxXmlReadFile(folder.Engine("sub\\doc.xml").c_str(), 0, nullptr));
        ASSERT_NE(doc.root, nullptr);
        EXPECT_EQ(FbxXmlGetAttributeInt(doc.root, "n", 0), 1);
    }
    // Through a caller's parser context, which keeps the options safe as well.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    ASSERT_NE(context, nullptr);
    {
        XmlDocHolder doc(FbxXmlReadFile(folder.Disk("Sub/Doc.xml").c_str(), XML_PARSE_NOENT, context));
        ASSERT_NE(doc.root, nullptr);
        // The context keeps its own copy of the options, so this shows that XML_PARSE_NOENT was
        // filtered out before it got there.
        EXPECT_EQ(context->replaceEntities, 0);
    }
    {
        // The same context serves a second read, so reading neither frees it nor leaves it
        // unusable. The test frees it afterwards.
        XmlDocHolder doc(FbxXmlReadMemory("<m/>", XML_PARSE_NOENT, context));
        EXPECT_TRUE(FbxXmlNameIs(doc.root, "m"));
    }
    xmlFreeParserCtxt(context);
    folder.Write("bad.xml", "<root><open></root>");
    // The reader reports unreadable files on standard output. Capturing ends before the
    // comparison, which expects exactly one line per failed file, whether it is missing or
    // malformed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(FbxXmlReadFile(folder.Disk("missing.xml").c_str(), XML_PARSE_NOERROR, nullptr), nullptr);
    EXPECT_EQ(FbxXmlReadFile(folder.Disk("bad.xml").c_str(), XML_PARSE_NOERROR, nullptr), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Error: Cannot read file " + folder.Disk("missing.xml") + "\nError: Cannot read file "
                               + folder.Disk("bad.xml") + "\n");
    EXPECT_EQ(FbxXmlReadMemory("", 0, nullptr), nullptr);
    EXPECT_EQ(FbxXmlReadMemory(nullptr, 0, nullptr), nullptr);
    FbxXmlFreeDocumentOf(nullptr);

    // The global state released and taken again by the next read.
    FbxXmlReleaseGlobalState();
    // A second release in a row must do nothing. No document is alive at this point, as the
    // holders above ended with their blocks.
    FbxXmlReleaseGlobalState();
    XmlDocHolder again(FbxXmlReadMemory("<x/>", 0, nullptr));
    EXPECT_NE(again.root, nullptr);
}

// Builds a small tree from plain strings, saves it and reads it back. Callers pass raw text and
// the writer does the escaping.
TEST(FbxXmlWriter, BuildsSavesAndReadsBack)
{
    TessTest::TempFolder folder;
    FbxXmlWriter writer;
    EXPECT_TRUE(writer.BeginElement("root"));
    EXPECT_TRUE(writer.SetAttribute("q", "\"quoted\" & <angled> 'single'"));
    EXPECT_TRUE(writer.EndElement());
    // The root was closed above, but a document can have only one root, so later elements are
    // placed inside it rather than beside it.
    EXPECT_TRUE(writer.BeginElement("child")); // below the root
    EXPECT_TRUE(writer.AddTextElement("leaf", "a < b & c > d, \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"));
    EXPECT_TRUE(writer.AddText("tail"));
    EXPECT_TRUE(writer.EndElement());
    EXPECT_TRUE(writer.AddTextElement("second", "x"));
    ASSERT_TRUE(writer.Save(folder.Engine("out.xml").c_str()));

    // Dropping blank nodes removes the white space that indented saving put between the elements.
    XmlDocHolder doc(FbxXmlReadFile(folder.Disk("out.xml").c_str(), XML_PARSE_NOBLANKS, nullptr));
    ASSERT_NE(doc.root, nullptr);
    EXPECT_TRUE(FbxXmlNameIs(doc.root, "root"));
    FbxText text;
    FbxXmlGetAttributeText(text, doc.root, "q", nullptr);
    EXPECT_STREQ(text.GetChars(), "\"quoted\" & <angled> 'single'");
    xmlNodePtr child = FbxXmlFindChild(doc.root, "child");
    ASSERT_NE(child, nullptr);
    xmlNodePtr leaf = FbxXmlFindChild(child, "leaf");
    ASSERT_NE(leaf, nullptr);
    // libxml2 returns a newly allocated copy, which the test has to free.
    xmlChar* content = xmlNodeGetContent(leaf);
    EXPECT_STREQ(reinterpret_cast<const char*>(content), "a < b & c > d, \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80");
    xmlFree(content);
    EXPECT_NE(FbxXmlFindChild(doc.root, "second"), nullptr);
    const std::string saved = folder.Read("out.xml");
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root", 0), 0u) << saved;
    EXPECT_NE(saved.find("\n  <child>"), std::string::npos) << saved; // indented
}

// Once a step fails the writer stays failed: later calls that would be valid are refused and Save
// creates no file. A fault in the middle therefore cannot end up as a shortened document.
TEST(FbxXmlWriter, FirstFailureSticks)
{
    // The steps are lambdas without captures, which convert to plain function pointers.
    struct XmlWriterFailRow {
        const char* name;
        bool (*step)(FbxXmlWriter&);
    };
    const XmlWriterFailRow rows[] = {
            {"EndElement with nothing open", [](FbxXmlWriter& w) { return w.EndElement(); }},
            {"AddText with nothing open", [](FbxXmlWriter& w) { return w.AddText("x"); }},
            {"SetAttribute with nothing open", [](FbxXmlWriter& w) { return w.SetAttribute("a", "b"); }},
            {"text not UTF-8", [](FbxXmlWriter& w) { return w.AddTextElement("e", "\xc3("); }},
            {"control character", [](FbxXmlWriter& w) { return w.AddTextElement("e", "a\x02"); }},
            {"empty name", [](FbxXmlWriter& w) { return w.BeginElement(""); }},
    };
    TessTest::TempFolder folder;
    for (const XmlWriterFailRow& row : rows) {
        // A failure is permanent, so each row needs a new writer.
        FbxXmlWriter writer;
        // AddTextElement closes the element it adds, so nothing is open when the step runs; the
        // first three rows depend on that.
        ASSERT_TRUE(writer.AddTextElement("root", "r")) << row.name;
        EXPECT_FALSE(row.step(writer)) << row.name;
        EXPECT_FALSE(writer.IsOk()) << row.name;
        // This call would succeed on a healthy writer; it fails only because of the step before.
        EXPECT_FALSE(writer.BeginElement("later")) << row.name;
        EXPECT_FALSE(writer.Save(folder.Disk("fail.xml").c_str())) << row.name;
        EXPECT_FALSE(folder.Exists("fail.xml")) << row.name;
    }
    FbxXmlWriter empty;
    EXPECT_FALSE(empty.Save(folder.Disk("empty.xml").c_str())); // no root
    FbxXmlWriter nowhere;
    nowhere.AddTextElement("root", nullptr);
    EXPECT_FALSE(nowhere.Save(folder.Disk("no/such/folder/x.xml").c_str()));
}

TEST(FbxXmlFolder, ListsEntriesAndExtensions)
{
    TessTest::TempFolder folder;
    folder.Write("plain", "");
    folder.Write("two.dots.XLF", "");
    folder.Write("a.xlf", "");
    folder.MakeFolder("Inner");
    FbxFolder listing;
    EXPECT_FALSE(listing.IsOpen());
    // Open already stands on the first entry. That is why the loop below reads before it calls
    // Next, and why a test with while would miss one entry.
    ASSERT_TRUE(listing.Open(folder.Engine().c_str()));
    // Sorting looks at the name alone, while the defaulted equality compares all three fields.
    struct XmlFolderSeen {
        std::string name;
        std::string extension;
        bool isFolder;
        bool operator<(const XmlFolderSeen& o) const { return name < o.name; }
        bool operator==(const XmlFolderSeen& o) const = default;
    };
    std::vector<XmlFolderSeen> seen;
    do {
        FbxText name;
        listing.GetName(name);
        // The extension is what follows the last dot, with its letter case kept: "two.dots.XLF"
        // gives "XLF" and "plain" gives an empty string.
        seen.push_back({name.GetChars(), listing.GetExtension(), listing.IsFolder()});
    } while (listing.Next());
    EXPECT_FALSE(listing.Next());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<XmlFolderSeen>{{"Inner", "", true},
                                                {"a.xlf", "xlf", false},
                                                {"plain", "", false},
                                                {"two.dots.XLF", "XLF", false}}));
    // A wildcard in the last component filters (letter case ignored).
    ASSERT_TRUE(listing.Open((folder.Disk() + "/*.xlf").c_str()));
    // Starts at 1 because Open has already found the first match; a.xlf and two.dots.XLF make 2.
    int count = 1;
    while (listing.Next()) ++count;
    EXPECT_EQ(count, 2);
    listing.Close();
    EXPECT_FALSE(listing.IsOpen());
    EXPECT_FALSE(listing.Open(folder.Disk("missing").c_str()));
    folder.MakeFolder("empty");
    // An empty folder has no first entry to stand on, so opening it fails just like a missing one.
    EXPECT_FALSE(listing.Open(folder.Disk("empty").c_str()));
    EXPECT_FALSE(listing.Open(nullptr));
}

// Tokens are the stretches between delimiters. Neighbouring delimiters count as one break, and
// those at either end produce no empty tokens.
TEST(FbxXmlFolder, WideTokensAreBounded)
{
    const char16_t* delimiters = u"\\/";
    // The tokens are "a", "bc" and "d"; the doubled slash adds nothing between the last two.
    EXPECT_EQ(FbxWideCountTokens(u"\\\\a\\bc//d\\", delimiters), 3);
    EXPECT_EQ(FbxWideCountTokens(u"", delimiters), 0);
    EXPECT_EQ(FbxWideCountTokens(u"\\/", delimiters), 0);
    // Without delimiters the whole string is a single token.
    EXPECT_EQ(FbxWideCountTokens(u"abc", u""), 1);
    EXPECT_TRUE(FbxWideCharInSet(u'/', delimiters));
    EXPECT_FALSE(FbxWideCharInSet(0, delimiters));
    // The eight extra elements lie beyond the capacity and reveal a write past it.
    char16_t out[kFbxWideTokenCapacity + 8];
    struct XmlTokenRow {
        int index;
        const char16_t* expected;
    };
    // Indexes outside 0 to 2 give an empty string, so out is terminated in each case.
    for (const XmlTokenRow& row : {XmlTokenRow{0, u"a"}, XmlTokenRow{1, u"bc"}, XmlTokenRow{2, u"d"},
                                   XmlTokenRow{3, u""}, XmlTokenRow{-1, u""}}) {
        FbxWideGetToken(out, row.index, u"\\\\a\\bc//d\\", delimiters);
        EXPECT_EQ(std::u16string(out), std::u16string(row.expected)) << row.index;
    }
    // A token longer than the buffer is cut, never written past it.
    std::u16string longText = u"x/" + std::u16string(1000, u'y');
    std::fill(std::begin(out), std::end(out), u'#');
    FbxWideGetToken(out, 1, longText.c_str(), delimiters);
    // One element is kept for the terminating zero, so capacity - 1 characters of the long token
    // remain.
    EXPECT_EQ(std::u16string(out), std::u16string(kFbxWideTokenCapacity - 1, u'y'));
    for (size_t i = kFbxWideTokenCapacity; i < std::size(out); ++i) EXPECT_EQ(out[i], u'#') << i;
}

// Counts its destructions in an integer outside the object, which can still be read once the
// object is gone.
struct XmlOwnedProbe {
    explicit XmlOwnedProbe(int* counter) : destroyed(counter) {}
    int* destroyed;
    virtual ~XmlOwnedProbe() { ++*destroyed; }
};

TEST(FbxXmlModules, LoadFindAndFree)
{
    EXPECT_EQ(FbxLoadModule(""), nullptr);
    EXPECT_EQ(FbxLoadModule(nullptr), nullptr);
    EXPECT_EQ(FbxLoadModule("/no/such/library.so"), nullptr);
    // The math library under its usual name on Linux with glibc, so this test depends on that
    // platform.
    void* module = FbxLoadModule("libm.so.6");
    ASSERT_NE(module, nullptr);
    // The symbol comes back without a type; the cast has to state the function's true signature,
    // or calling it is undefined.
    auto* cosine = reinterpret_cast<double (*)(double)>(FbxGetModuleSymbol(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(FbxGetModuleSymbol(module, "no_such_symbol_here"), nullptr);
    EXPECT_EQ(FbxGetModuleSymbol(module, ""), nullptr);
    EXPECT_EQ(FbxGetModuleSymbol(nullptr, "cos"), nullptr);
    // The cosine pointer must not be called from here on, as its code may be unloaded.
    EXPECT_TRUE(FbxFreeModule(module));
    EXPECT_FALSE(FbxFreeModule(nullptr));

    int destroyed = 0;
    // The object is constructed in memory from MemAllocate, and FbxDestroyOwned takes it over from
    // there; the test does not free it.
    XmlOwnedProbe* slot = ::new (MemAllocate(sizeof(XmlOwnedProbe))) XmlOwnedProbe(&destroyed);
    FbxDestroyOwned(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(destroyed, 1);
    // The first call set slot to null, so this one finds nothing to destroy and the counter stays
    // at 1.
    FbxDestroyOwned(slot);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace Tessarine::fbx
