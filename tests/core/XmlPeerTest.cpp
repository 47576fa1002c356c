// The one-pass reader and the tree model against libxml2's xmllint: the same
// documents must give the same elements, attributes and texts as xmllint's
// canonical form (attributes sorted, texts escaped, comments and the
// declaration dropped), compared with white space in texts collapsed.

#include "core/system/FastXml.h"
#include "core/system/XmlAttribute.h"
#include "core/system/XmlDocument.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::Core;

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Follows the canonical form's rules, which differ by place: a>b" becomes a>b&quot; in an
// attribute and a&gt;b" in a text. Both readers return decoded strings, so they must be escaped
// again before they can equal xmllint's output.
std::string Escape(const std::string& s, bool attribute)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += attribute ? ">" : "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#x9;" : "\t"; break;
        case '\n': out += attribute ? "&#xA;" : "\n"; break;
        // Collapse does not see &#xD; as white space. A reader that left the CR of a CR LF in a
        // text would therefore fail the comparison, as xmllint turns the pair into a single line
        // feed.
        case '\r': out += "&#xD;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes the attributes by value because it sorts them: b="2" a="1" comes out as a="1" b="2", the
// order xmllint writes.
std::string StartTag(const std::string& name, Attributes attributes)
{
    std::sort(attributes.begin(), attributes.end());
    std::string out = "<" + name;
    for (const auto& [key, value] : attributes) out += " " + key + "=\"" + Escape(value, true) + "\"";
    return out + ">";
}

// Texts trimmed with inner white space collapsed to one space, white-space-only
// texts and comments dropped. Attribute values hold no '>' here, so the
// first '>' ends a tag.
std::string Collapse(const std::string& canonical)
{
    std::string out;
    size_t i = 0;
    while (i < canonical.size()) {
        // Comments are tested before tags, since a '>' inside a comment would otherwise end it too
        // early.
        if (canonical.compare(i, 4, "<!--") == 0) {
            i = canonical.find("-->", i) + 3;
        } else if (canonical[i] == '<') {
            const size_t end = canonical.find('>', i);
            out += canonical.substr(i, end - i + 1);
            i = end + 1;
        } else {
            // When no tag follows, find returns npos and min cuts it to the end of the string.
            const size_t end = std::min(canonical.find('<', i), canonical.size());
            std::string text;
            bool pending = false;
            for (size_t j = i; j < end; ++j) {
                const char c = canonical[j];
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    // A space is owed only once the text has a character, and is paid when the
                    // next one comes. Leading and trailing runs thus vanish: "  a \t b " gives "a
                    // b".
                    pending = !text.empty();
                } else {
                    if (pending) text += ' ';
                    pending = false;
                    text += c;
                }
            }
            out += text;
            i = end;
        }
    }
    return out;
}

// Turns the reader's open and close events back into canonical text. The close event carries no
// name, so the names of open elements are kept on a stack.
class Rebuilder : public FastXmlInterface {
public:
    bool OnElementOpen(const char* element, int32_t argc, const char** argv, const char* text, int32_t) override
    {
        Attributes attributes;
        // Names and values alternate in argv and argc counts both: an argc of 4 means two
        // attributes, at 0 and 2.
        for (int32_t i = 0; i + 1 < argc; i += 2) attributes.emplace_back(argv[i], argv[i + 1]);
        out += StartTag(element, attributes);
        if (text) out += Escape(text, false);
        stack.push_back(element);
        return true;
    }
    bool OnElementClose() override
    {
        if (stack.empty()) return true; // the declaration
        out += "</" + stack.back() + ">";
        stack.pop_back();
        return true;
    }
    std::string out;
    std::vector<std::string> stack;
};

std::string FromFastXml(const std::string& text, bool* ok)
{
    // The parser gets its own writable, terminated copy; the length passed to it leaves the
    // terminator out.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    Rebuilder rebuilder;
    // Each reader created is released below. Success also needs an empty stack, because a name
    // left there is an element whose close event never came.
    FastXml* parser = CreateFastXml();
    *ok = parser->Parse(buffer.data(), int32_t(text.size()), &rebuilder) && rebuilder.stack.empty();
    ReleaseFastXml(parser);
    return rebuilder.out;
}

std::string FromTree(const XmlNode* node)
{
    Attributes attributes;
    for (int32_t i = 0; i < node->GetNumAttributes(); ++i)
        attributes.emplace_back(node->GetAttribute(i)->GetName(), node->GetAttribute(i)->GetValue());
    std::string out = StartTag(node->GetName(), attributes);
    // The text is written ahead of all children, so the result matches xmllint only for documents
    // whose text stands before the first child.
    if (node->GetText()) out += Escape(*node->GetText(), false);
    for (int32_t i = 0; i < node->GetNumChildren(); ++i) out += FromTree(node->GetChild(i));
    return out + "</" + node->GetName() + ">";
}

class XmlPeerTest : public ::testing::Test {
protected:
    // xmllint's canonical form of the text; false when xmllint refuses it.
    bool Canonical(const std::string& text, std::string& out)
    {
        // Each call overwrites the same file, so one fixture serves many documents in turn.
        m_temp.Write("doc.xml", text);
        // The quotes keep a path with spaces in one piece. Error output is thrown away, as a
        // refusal is read from the exit status.
        const std::string command = "xmllint --c14n '" + m_temp.Disk("doc.xml") + "' 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        out.clear();
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) out.append(chunk, n);
        // The status is available only after the output has been read to its end. It is nonzero
        // too when the shell cannot find xmllint, and out may then hold partial text.
        return ::pclose(pipe) == 0;
    }

    TessTest::TempFolder m_temp;
};

// Documents in the engine's own style: a declaration, CR LF line ends, tab
// indents, double-quoted attributes, text right after a start tag.
class Generator {
public:
    // The state depends on the seed alone, so a failing seed can be run again. The product wraps
    // at 32 bits; seed 0 starts from state 1.
    explicit Generator(uint32_t seed) : m_state(seed * 2654435761u + 1) {}

    std::string Document()
    {
        std::string out;
        // Next(3) yields 0, 1 or 2, so about one document in three goes without a declaration.
        if (Next(3) != 0) out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
        Element(out, 0);
        if (Next(2)) out += "\r\n";
        return out;
    }

private:
    static std::vector<std::string> Alphabet(const char* single, const char* multiByte)
    {
        std::vector<std::string> alphabet;
        for (const char* c = single; *c; ++c) alphabet.emplace_back(1, *c);
        alphabet.emplace_back(multiByte);
        return alphabet;
    }

    // Returns 0 to range - 1; range must not be zero. Each call advances the state, so an added or
    // removed draw changes everything generated after it.
    uint32_t Next(uint32_t range)
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after very few steps, the lowest one simply
        // alternating, so the lowest eight are dropped.
        return (m_state >> 8) % range;
    }

    std::string Name()
    {
        static const char first[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
        static const char rest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789.-";
        // The - 1 leaves out the string's terminator. A name may not begin with a digit, '.' or
        // '-', hence the separate first set; names run from 1 to 8 characters.
        std::string name(1, first[Next(sizeof(first) - 1)]);
        for (uint32_t i = Next(8); i > 0; --i) name += rest[Next(sizeof(rest) - 1)];
        return name;
    }

    // Characters from the alphabet; a multi-byte character is one entry.
    std::string Chars(const std::vector<std::string>& alphabet, uint32_t length)
    {
        std::string s;
        for (uint32_t i = 0; i < length; ++i) s += alphabet[Next(uint32_t(alphabet.size()))];
        return s;
    }

    void Indent(std::string& out, int depth)
    {
        out += "\r\n";
        out.append(size_t(depth), '\t');
    }

    void Element(std::string& out, int depth)
    {
        // Values leave out '<' and '&', which must be escaped, '"', which would end the value,
        // '>', which would mislead Collapse, and the tab, which an XML parser turns into a space.
        static const std::vector<std::string> valueChars = Alphabet("abcXYZ 0123456789.,-_:;()[]{}!?/=+*'#%", "\xc3\xa9");
        // Texts may hold '>' and '"' unescaped, but not '<' or '&'.
        static const std::vector<std::string> textChars = Alphabet("abcXYZ 0123456789.,-_:;()[]{}!?/=+*'\"#%>\t", "\xe2\x82\xac");
        const std::string name = Name();
        out += "<" + name;
        std::vector<std::string> keys;
        for (uint32_t i = Next(5); i > 0; --i) {
            std::string key = Name();
            // XML forbids repeating an attribute name in one tag, so a repeat is skipped and the
            // element gets one attribute fewer.
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(key);
            out += (Next(4) == 0 ? "  " : " ") + key + "=\"" + Chars(valueChars, Next(12)) + "\"";
        }
        // The root has depth 0 and elements at depth 5 get no children, which bounds the recursion
        // to six levels.
        const uint32_t children = depth < 5 ? Next(5) : 0;
        const bool hasText = Next(2) == 0;
        // Half of the empty elements use the short form and the others a start and end tag; the
        // canonical form writes both as a pair.
        if (children == 0 && !hasText && Next(2) == 0) {
            out += Next(2) ? "/>" : " />";
            return;
        }
        out += ">";
        // Text is placed only before the first child: the one-pass reader delivers it with the
        // open event, and the tree keeps a single text per node.
        if (hasText) {
            if (Next(3) == 0) out += Next(2) ? "\r\n\t" : "  ";
            out += Chars(textChars, 1 + Next(20));
            // The line break and indent in mid-text make a white-space run that has to collapse to
            // one space.
            if (Next(3) == 0) out += "\r\n  \t" + Chars(textChars, 1 + Next(10));
        }
        for (uint32_t i = 0; i < children; ++i) {
            Indent(out, depth + 1);
            Element(out, depth + 1);
        }
        if (children) Indent(out, depth);
        out += "</" + name + ">";
    }

    uint32_t m_state;
};

TEST_F(XmlPeerTest, GeneratedDocumentsAgreeWithXmllint)
{
    for (uint32_t seed = 0; seed < 150; ++seed) {
        const std::string text = Generator(seed).Document();
        SCOPED_TRACE(text);
        std::string canonical;
        // A refusal here means the generator wrote something malformed, so the readers are not
        // tried on it.
        ASSERT_TRUE(Canonical(text, canonical)) << "xmllint refuses the document";
        const std::string expected = Collapse(canonical);

        bool ok = false;
        // FromFastXml sets ok during this call, so ok is checked afterwards.
        EXPECT_EQ(Collapse(FromFastXml(text, &ok)), expected);
        EXPECT_TRUE(ok);

        XmlDocument document;
        ASSERT_TRUE(document.Parse(text.c_str(), 0));
        ASSERT_EQ(document.GetNumChildren(), 1);
        EXPECT_EQ(Collapse(FromTree(document.GetRoot())), expected);
    }
}

// What only the tree model reads: entities, character references, CDATA,
// comments and single quotes.
TEST_F(XmlPeerTest, TreeReadsEntitiesCommentsAndCdataLikeXmllint)
{
    // In the first text the value of a decodes to x & y < z "q" ' and the character references 65
    // and hexadecimal 42 to AB; Escape then restores the canonical spelling.
    const char* documents[] = {
        "<r a=\"x &amp; y &lt; z &quot;q&quot; &apos;\" b='single \"quoted\"'>&lt;tag&gt; &amp; &#65;&#x42;</r>",
        "<?xml version=\"1.0\"?>\n<!-- head -->\n<r>\n  <!-- inside -->\n  <c k=\"1\"/>\n  <!-- end -->\n</r>\n<!-- tail -->",
        "<r><c><![CDATA[a < b && c > d ]]></c><d>text</d></r>",
        "<r>\n\t<a x=\"1\">one  two\n three</a>\n\t<b/>\n</r>",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        std::string canonical;
        ASSERT_TRUE(Canonical(text, canonical));
        TessTest::LogCapture log(true);
        XmlDocument document;
        ASSERT_TRUE(document.Parse(text, 0));
        ASSERT_EQ(document.GetNumChildren(), 1);
        EXPECT_EQ(Collapse(FromTree(document.GetRoot())), Collapse(canonical));
    }
}

// The two parsers compared are xmllint and the tree model; the one-pass reader takes no part here.
TEST_F(XmlPeerTest, BothRefuseMalformedDocuments)
{
    const char* documents[] = {
        "<r><a></b></r>",
        "<r><a x=\"1></a></r>",
        "<r><a>",
        "<r><!-- unterminated </r>",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        std::string canonical;
        EXPECT_FALSE(Canonical(text, canonical));
        TessTest::LogCapture log(true);
        XmlDocument document;
        EXPECT_FALSE(document.Parse(text, 0));
        EXPECT_EQ(document.GetNumChildren(), 0);
    }
}

} // namespace
