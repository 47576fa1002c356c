#include "core/system/FastXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Writes each callback as one line: "open name n=v ... [text] @line" or "close".
class XmlRecorder : public FastXmlInterface {
public:
    bool OnElementOpen(const char* element, int32_t argc, const char** argv, const char* elementData,
                       int32_t lineno) override
    {
        std::string e = std::string("open ") + element + " #" + std::to_string(argc);
        for (int32_t i = 0; i + 1 < argc; i += 2) e += std::string(" ") + argv[i] + "=" + argv[i + 1];
        e += elementData ? std::string(" [") + elementData + "]" : std::string(" null");
        e += " @" + std::to_string(lineno);
        events.push_back(e);
        return --opensLeft != 0;
    }
    bool OnElementClose() override
    {
        events.push_back("close");
        return --closesLeft != 0;
    }

    std::vector<std::string> events;
    int opensLeft = -1;  // the callback returning false when it reaches 0
    int closesLeft = -1;
};

struct Result {
    bool ok;
    std::string error;
    int32_t line;
    std::vector<std::string> events;
};

Result ParseText(const std::string& text, XmlRecorder recorder = XmlRecorder())
{
    // An exact-size heap copy, so that ASan sees any read past the NUL.
    std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    FastXml* parser = CreateFastXml();
    Result r;
    r.ok = parser->Parse(buffer.get(), int32_t(text.size()), &recorder);
    r.line = -1;
    const char* error = parser->GetError(&r.line);
    r.error = error ? error : "";
    int32_t again = 0;
    EXPECT_EQ(parser->GetError(&again), nullptr) << "the message is cleared once read";
    ReleaseFastXml(parser);
    r.events = recorder.events;
    return r;
}

using Events = std::vector<std::string>;

TEST(FastXmlTest, WellFormedDocuments)
{
    struct Case {
        const char* text;
        Events events;
    } cases[] = {
        {"<a x=\"1\" y=\"2\">hello</a>", {"open a #4 x=1 y=2 [hello] @1", "close"}},
        {"<a>\r\n<b c=\"d\"/>\r\n</a>", {"open a #0 null @2", "open b #2 c=d null @2", "close", "close"}},
        {"<a>one\r\n   two</a>", {"open a #0 [one two] @2", "close"}},
        {"<a/>", {"open a #0 null @1", "close"}},
        {"<a />", {"open a #0 null @1", "close"}},
        {"<?xml version=\"1.0\"?>\r\n<r/>", {"close", "open r #0 null @2", "close"}},
        // Spaces and tabs inside a line stay; a run of line breaks and blanks is one space.
        {"<a>  x \t y\r\n\r\n\t z \n</a>", {"open a #0 [x \t y z  ] @4", "close"}},
        // Line feeds, carriage returns and CR LF pairs each end one line.
        {"<a>\n<b/>\n<c/>\n</a>", {"open a #0 null @2", "open b #0 null @2", "close", "open c #0 null @3", "close", "close"}},
        {"<a>\r<b/>\r\n<c/>\n</a>", {"open a #0 null @2", "open b #0 null @2", "close", "open c #0 null @3", "close", "close"}},
        // Values are passed unchanged: no entities, '<', '>' and line breaks allowed.
        {"<a v=\"&lt;x>\r\ny\"/>", {"open a #2 v=&lt;x>\r\ny null @2", "close"}},
        // Blanks around '=' and an attribute with no '=' takes the next value.
        {"<a k = \"v\" j \"w\" m=\"n\">t</a>", {"open a #4 k=v j=n [t] @1", "close"}},
        {"<a p=\"1\"?>", {"open a #2 p=1 null @1", "close"}},
        // Text after a child element is read as the start of a tag.
        {"<a><b>x</b>tail<c/></a>",
         {"open a #0 null @1", "open b #0 [x] @1", "close", "open tail<c #0 null @1", "close", "close"}},
        // The name in a closing tag is not checked; "<!" begins an ordinary tag.
        {"<a></zzz>", {"open a #0 null @1", "close"}},
        {"<!x/>", {"open !x #0 null @1", "close"}},
        {"<", {}},
        // Bytes of 128 and above pass through in names and texts.
        {"<\xc3\xa9l\xff>\xe2\x82\xac\xff</\xc3\xa9l\xff>", {"open \xc3\xa9l\xff #0 [\xe2\x82\xac\xff] @1", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result r = ParseText(c.text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.events, c.events);
    }
}

TEST(FastXmlTest, ErrorsStopAtOnceWithTheirMessage)
{
    struct Case {
        const char* text;
        const char* error;
        Events events;
        int32_t line;
    } cases[] = {
        {" <a/>", "Expected the start of an element '<' at this location.", {}, 1},
        {"\xef\xbb\xbf<a/>", "Expected the start of an element '<' at this location.", {}, 1},
        {"", "Expected the start of an element '<' at this location.", {}, 1},
        {"<a x='1'/>", "Expected quote to begin attribute", {}, 1},
        {"<a>\r\n<b x=\"1/>", "Failed to find closing quote for attribute", {"open a #0 null @2"}, 2},
        {"<a x=\"1\"/ >", "Expected an element close character immediately after the '/' or '?' character.", {}, 1},
        {"<a x=\"1\"?", "Expected an element close character immediately after the '/' or '?' character.", {}, 1},
        {"<a>hello", "Data portion of an element wasn't terminated properly", {}, 1},
        {"<a>line\r\nnext\r\n", "Data portion of an element wasn't terminated properly", {}, 3},
        {"<a><b>x</b>tail</a>", "Data portion of an element wasn't terminated properly",
         {"open a #0 null @1", "open b #0 [x] @1", "close"}, 1},
        {"<r><a>   ", "Data portion of an element wasn't terminated properly", {"open r #0 null @1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result r = ParseText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.events, c.events);
        EXPECT_EQ(r.line, c.line);
    }
}

// An error names the line it is on, whatever ends the lines (LF, CR LF or
// CR alone) and whatever the scan jumps over on the way: attribute values,
// element texts, closing tags and declarations spanning lines.
TEST(FastXmlTest, ErrorsGiveTheLineTheyAreOn)
{
    // 111 lines of elements, then a broken attribute on line 112.
    const auto lines = [](const char* end) {
        std::string text = std::string("<r>") + end;
        for (int i = 2; i <= 111; ++i) text += std::string("<a v=\"") + std::to_string(i) + "\"/>" + end;
        return text + "<b v='112'/>" + end + "</r>";
    };
    struct Case {
        const char* what;
        std::string text;
        int32_t line;
    } cases[] = {
        {"line feeds", lines("\n"), 112},
        {"CR LF pairs", lines("\r\n"), 112},
        {"carriage returns", lines("\r"), 112},
        {"a value over three lines", "<r>\n<a v=\"one\ntwo\nthree\"/>\n<b v='x'/>\n</r>", 5},
        {"an element text over lines", "<r>\n<t>one\n\ntwo</t>\n<b v='x'/></r>", 5},
        {"a closing tag and a declaration over lines", "<?xml\nversion=\"1\"?>\n<r>\n<t>x</t\n>\n<b v='x'/></r>", 6},
        {"an unclosed quote", "<r>\n\n<a v=\"1/>\n\n</r>", 3},
        {"text left open", "<r>\n<t>one\ntwo\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = ParseText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error, "");
        EXPECT_EQ(r.line, c.line);
    }
}

// Truncated texts end without reading past the NUL, and a text that ends
// inside a tag or with an element still open is an error: the rest of a
// document cut short must never pass for a whole one.
TEST(FastXmlTest, TruncatedTextsAreErrors)
{
    const char* const cutTag = "The text ended inside a tag";
    const std::string unclosed = "The text ended before every element was closed";
    const std::string unclosedR = unclosed + ": <r> opened at line 1 is not closed";
    const std::string unclosedA = unclosed + ": <a> opened at line 2 is not closed";
    struct Case {
        const char* text;
        const char* error;
        Events events;
    } cases[] = {
        {"<r><abc", cutTag, {"open r #0 null @1"}},
        {"<r><a x", cutTag, {"open r #0 null @1"}},
        {"<r><a x ", cutTag, {"open r #0 null @1"}},
        {"<r><a x=\"1\"", cutTag, {"open r #0 null @1"}},
        {"<r><a x=\"1\" ", cutTag, {"open r #0 null @1"}},
        {"<r></r", cutTag, {"open r #0 null @1", "close"}},
        {"<r>t</r", cutTag, {"open r #0 [t] @1", "close"}},
        {"<?xml", cutTag, {"close"}},
        {"<r/", cutTag, {}},
        {"<abc", cutTag, {}},
        {"<r><", unclosedR.c_str(), {"open r #0 null @1"}},
        {"<r/><", cutTag, {"open r #0 null @1", "close"}},
        {"<r><a/>\r\n", unclosedR.c_str(), {"open r #0 null @1", "open a #0 null @1", "close"}},
        {"<r><a><b/></a>", unclosedR.c_str(),
         {"open r #0 null @1", "open a #0 null @1", "open b #0 null @1", "close", "close"}},
        // A declaration is reported as a close but closes no element.
        {"<r><?x?>", unclosedR.c_str(), {"open r #0 null @1", "close"}},
        // The element left open is named, not the one the text ends in:
        // </r> on line 4 met <a> of line 2 still open.
        {"<r>\n<a>\n<b/>\n</r>\n", unclosedA.c_str(),
         {"open r #0 null @2", "open a #0 null @3", "open b #0 null @3", "close", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result r = ParseText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.events, c.events);
    }
    // Trailing blanks after the root and a declaration alone stay complete.
    for (const char* whole : {"<a/>\r\n  \t", "<?xml version=\"1.0\"?>", "<r></r>\r\n"}) {
        SCOPED_TRACE(whole);
        Result r = ParseText(whole);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.error, "");
    }
}

// A document as the engine writes it, cut anywhere after its declaration:
// each cut is refused, only the whole text passes.
TEST(FastXmlTest, EveryCutOfADocumentIsRefused)
{
    const std::string declaration = "<?xml version=\"1.0\"?>\r\n";
    const std::string document = declaration + "<Document version=\"3\">\r\n"
                                 "  <Scene name=\"Main\">\r\n    <Node classId=\"42\" name=\"A\">\r\n"
                                 "      <PRP name=\"Value\" value=\"1.5\"/>\r\n    </Node>\r\n"
                                 "    <Text>hello</Text>\r\n  </Scene>\r\n</Document>";
    EXPECT_TRUE(ParseText(document).ok);
    for (size_t length = declaration.size() + 1; length < document.size(); ++length) {
        SCOPED_TRACE(length);
        Result r = ParseText(document.substr(0, length));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error, "");
    }
}

TEST(FastXmlTest, CallbacksThatRefuseAbortTheParse)
{
    const std::string text = "<a><b/><c>t</c></a>";
    XmlRecorder openRefuses;
    openRefuses.opensLeft = 2;
    Result r = ParseText(text, openRefuses);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "User aborted the parsing process");
    EXPECT_EQ(r.events, (Events{"open a #0 null @1", "open b #0 null @1"}));

    XmlRecorder emptyCloseRefuses;
    emptyCloseRefuses.closesLeft = 1;
    r = ParseText(text, emptyCloseRefuses);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "User aborted the parsing process");
    EXPECT_EQ(r.events.size(), 3u);

    XmlRecorder textCloseRefuses;
    textCloseRefuses.closesLeft = 2;
    r = ParseText(text, textCloseRefuses);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "User aborted the parsing process");
    EXPECT_EQ(r.events.back(), "close");
    EXPECT_EQ(r.events.size(), 5u);

    // A closing tag refused: false, but no message.
    XmlRecorder closingTagRefuses;
    closingTagRefuses.closesLeft = 3;
    r = ParseText(text, closingTagRefuses);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.events.size(), 6u);
}

TEST(FastXmlTest, AtMost1024AttributesPerElement)
{
    auto element = [](int attributes) {
        std::string text = "<a";
        for (int i = 0; i < attributes; ++i) text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return text + "/>";
    };
    Result r = ParseText(element(1024));
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].rfind("open a #2048 k0=0 ", 0), 0u);
    EXPECT_NE(r.events[0].find(" k1023=1023 null"), std::string::npos);

    r = ParseText(element(1025));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "encountered too many attributes");
    EXPECT_TRUE(r.events.empty());
}

TEST(FastXmlTest, StringsPointIntoTheCallersBuffer)
{
    struct Keep : FastXmlInterface {
        bool OnElementOpen(const char* element, int32_t argc, const char** argv, const char* data, int32_t) override
        {
            name = element;
            value = argc == 2 ? argv[1] : nullptr;
            text = data;
            return true;
        }
        bool OnElementClose() override { return true; }
        const char *name = nullptr, *value = nullptr, *text = nullptr;
    } keep;
    char buffer[] = "<e k=\"v\">t</e>";
    FastXml* parser = CreateFastXml();
    ASSERT_TRUE(parser->Parse(buffer, int32_t(sizeof(buffer) - 1), &keep));
    ReleaseFastXml(parser);
    ReleaseFastXml(nullptr);
    EXPECT_EQ(keep.name, buffer + 1);
    EXPECT_EQ(keep.value, buffer + 6);
    EXPECT_EQ(keep.text, buffer + 9);
    EXPECT_STREQ(keep.text, "t");
}

} // namespace
