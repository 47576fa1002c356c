/*
 * Reads XML in one forward pass over a buffer that it cuts up in place: names, values and text
 * reach the FastXmlInterface callbacks as pointers into that buffer, with no entity decoded. Parse
 * walks from tag to tag and gathers attributes, and ProcessClose reports an element together with
 * the text that follows its start tag. m_openElements tracks what is still open, so that End can
 * tell a finished document from a truncated one. Helpers stop Parse by returning false or null,
 * and GetError then hands out the message stored by Fail.
 */
#include "core/system/MyFastXml.h"

#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const g_aborted = "User aborted the parsing process";
const char* const g_unclosed = "The text ended before every element was closed";
const char* const g_cutTag = "The text ended inside a tag";

// Advances to the next '>' and past it; stops at the terminating NUL when
// there is none, clearing complete.
char* SkipPastTagEnd(char* scan, bool& complete)
{
    char* end = std::strchr(scan, '>');
    complete = end != nullptr;
    return end ? end + 1 : scan + std::strlen(scan);
}

} // namespace

MyFastXml::MyFastXml()
{
    // The three end-of-element marks end the attribute list in Parse. NUL is not white space, so
    // SkipWhitespace cannot run past the end of the text.
    std::memset(m_types, CT_DATA, sizeof(m_types));
    m_types[0] = CT_EOF;
    m_types[32] = CT_SOFT;           // space
    m_types[9] = CT_SOFT;            // tab
    m_types[10] = CT_END_OF_LINE;    // line feed
    m_types[13] = CT_END_OF_LINE;    // carriage return
    m_types[47] = CT_END_OF_ELEMENT; // '/'
    m_types[62] = CT_END_OF_ELEMENT; // '>'
    m_types[63] = CT_END_OF_ELEMENT; // '?'
    // Bytes of 128 and above stay class 0: they are looked up unsigned.
}

MyFastXml::~MyFastXml()
{
    m_text = nullptr;
}

const char* MyFastXml::GetError(int32_t* lineno)
{
    const char* error = m_error;
    // This is the line the parser had reached, which for an unclosed element is where the text
    // ends; the message itself carries the opening line. The error is handed out once: a second
    // call returns null until another failure.
    if (lineno) *lineno = m_lineNo;
    m_error = nullptr;
    return error;
}

bool MyFastXml::Fail(const char* message)
{
    m_error = message;
    return false;
}

bool MyFastXml::End(bool insideTag)
{
    if (insideTag) return Fail(g_cutTag);
    if (m_openElements.empty()) return true;
    // Suppose a is opened, b is opened inside it, and only a closing tag for a follows. That tag
    // pops b and leaves a on the stack, so the recorded mismatch is used to name b.
    const OpenElement& open = m_firstMismatched.name ? m_firstMismatched : m_openElements.back();
    // The message is built in a member because Fail keeps only the pointer.
    m_errorText.assign(g_unclosed);
    m_errorText.append(": <").append(open.name).append("> opened at line ");
    m_errorText.append(std::to_string(open.line)).append(" is not closed");
    return Fail(m_errorText.c_str());
}

void MyFastXml::CloseElement(const char* closingName)
{
    if (m_openElements.empty()) return;
    const OpenElement& top = m_openElements.back();
    const size_t length = std::strlen(top.name);
    const char after = std::strncmp(closingName, top.name, length) == 0 ? closingName[length] : '\0';
    // The closing name must also end where the open one does: against an open a, a closing ab
    // agrees on the first letter but the b after it makes them differ. The element is popped
    // either way, so one closing tag always ends one element.
    const bool same = after == '>' || after == ' ' || after == '\t' || after == '\r' || after == '\n';
    if (!same && !m_firstMismatched.name) m_firstMismatched = top;
    m_openElements.pop_back();
}

// A line ends at a line feed, a carriage return and line feed pair, or a
// carriage return alone.
static bool EndsLine(const char* p)
{
    // p[1] is at worst the terminating NUL, so a carriage return at the very end still counts as a
    // line.
    return *p == '\n' || (*p == '\r' && p[1] != '\n');
}

void MyFastXml::CountLines(const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p)
        if (EndsLine(p)) ++m_lineNo;
}

char* MyFastXml::SkipWhitespace(char* scan)
{
    for (;;) {
        const CharType type = Type(*scan);
        if (type == CT_SOFT) {
            ++scan;
        } else if (type == CT_END_OF_LINE) {
            if (EndsLine(scan)) ++m_lineNo;
            ++scan;
        } else {
            return scan;
        }
    }
}

bool MyFastXml::OpenAndClose(const char* element, int32_t argc, const char** argv, FastXmlInterface* iface)
{
    if (iface->OnElementOpen(element, argc, argv, nullptr, m_lineNo) && iface->OnElementClose()) return true;
    return Fail(g_aborted);
}

char* MyFastXml::ProcessClose(char c, const char* element, char* scan, int32_t argc, const char** argv,
                              FastXmlInterface* iface)
{
    if (c == '/' || c == '?') {
        if (*scan != '>') {
            Fail("Expected an element close character immediately after the '/' or '?' character.");
            return nullptr;
        }
        return OpenAndClose(element, argc, argv, iface) ? scan + 1 : nullptr;
    }

    // The text: every line break, with the white space and line breaks that
    // follow it, becomes one space; the text is compacted in place.
    scan = SkipWhitespace(scan);
    char* data = scan;
    char* dest = nullptr;
    for (;;) {
        const char ch = *scan;
        if (ch == '<') break;
        if (ch == 0) {
            Fail("Data portion of an element wasn't terminated properly");
            return nullptr;
        }
        // Text before the first line break needs no moving; from here on dest trails scan and
        // characters are copied down. An a, a line break, two spaces and a b become a, one space,
        // b. Spaces that do not follow a line break are kept.
        if (Type(ch) == CT_END_OF_LINE) {
            dest = scan;
            for (;;) {
                const char d = *scan;
                if (d == '<') break;
                if (d == 0) {
                    Fail("Data portion of an element wasn't terminated properly");
                    return nullptr;
                }
                if (Type(d) == CT_END_OF_LINE) {
                    // Skip first: dest may stand on the line break itself.
                    scan = SkipWhitespace(scan);
                    *dest++ = ' ';
                } else {
                    *dest++ = d;
                    ++scan;
                }
            }
            break;
        }
        ++scan;
    }
    // dest never passes scan, so the character after the '<' is intact.
    *(dest ? dest : scan) = 0;
    // The NUL may have replaced the '<' itself, so scan steps past it. The next tag then reaches
    // Parse without its '<', which is why Parse treats that character as optional.
    ++scan;

    if (!iface->OnElementOpen(element, argc, argv, *data ? data : nullptr, m_lineNo)) {
        Fail(g_aborted);
        return nullptr;
    }
    // A closing tag right after the text ends the element here, so it never enters m_openElements
    // and its name is not compared. Otherwise another tag follows and the element stays open.
    if (*scan == '/') {
        bool complete = true;
        char* const start = scan;
        scan = SkipPastTagEnd(scan, complete);
        CountLines(start, scan);
        if (!iface->OnElementClose()) {
            Fail(g_aborted);
            return nullptr;
        }
        // The close has already been reported when a cut-off closing tag turns into an error.
        if (!complete) {
            Fail(g_cutTag);
            return nullptr;
        }
    } else {
        m_openElements.push_back({element, m_tagLine});
    }
    return scan;
}

bool MyFastXml::Parse(char* text, int32_t /*length*/, FastXmlInterface* iface)
{
    m_error = nullptr;
    m_text = text;
    m_lineNo = 1;
    m_openElements.clear();
    m_firstMismatched = {nullptr, 0};

    // The text must be writable and NUL-terminated, as the length is not used. It must begin with
    // '<' at once: leading white space is refused.
    if (!text || *text != '<') return Fail("Expected the start of an element '<' at this location.");
    if (!iface) return false;

    const char* argv[MaxAttributeStrings];
    char* scan = text + 1;
    for (;;) {
        scan = SkipWhitespace(scan);
        if (*scan == 0) return End(false);
        const bool tagStarted = *scan == '<';
        if (tagStarted) ++scan;

        // A closing tag or a declaration: one close, whatever its name. Only
        // a closing tag ends an element that was opened.
        if (*scan == '/' || *scan == '?') {
            const bool closing = *scan == '/';
            bool complete = true;
            char* const start = scan;
            scan = SkipPastTagEnd(scan, complete);
            CountLines(start, scan);
            if (!iface->OnElementClose()) return false;
            if (!complete) return End(true);
            if (closing) CloseElement(start + 1);
            continue;
        }

        const char* element = scan;
        // Kept apart because m_lineNo moves on while attributes and text are read, and the
        // unclosed-element message needs the line of the tag.
        m_tagLine = m_lineNo;
        while (*scan && *scan != ' ' && *scan != '\t' && *scan != '>') ++scan;
        CountLines(element, scan);
        if (*scan == 0) return End(tagStarted || *element != 0);

        if (*scan == '>') {
            *scan = 0;
            // scan is past the '<', so the character before it is in the text.
            const char before = scan[-1];
            // The name scan does not stop at '/', so an empty element without attributes arrives
            // with the slash as the last character of its name. It is cut off before the callbacks
            // see the name.
            if (before == '/' || before == '?') {
                scan[-1] = 0;
                // The '>' that must follow was just cut off: the element is complete.
                if (!OpenAndClose(element, 0, argv, iface)) return false;
                ++scan;
            } else {
                scan = ProcessClose('>', element, scan + 1, 0, argv, iface);
                if (!scan) return false;
            }
            continue;
        }

        *scan++ = 0;
        int32_t argc = 0;
        for (;;) {
            scan = SkipWhitespace(scan);
            const char c = *scan;
            if (Type(c) == CT_END_OF_ELEMENT) {
                scan = ProcessClose(c, element, scan + 1, argc, argv, iface);
                if (!scan) return false;
                break;
            }
            // argc grows by two, so it is even here and both writes below fit: at 2046 they fill
            // entries 2046 and 2047. One tag can thus carry 1024 attributes.
            if (argc >= MaxAttributeStrings) return Fail("encountered too many attributes");

            char* name = scan;
            while (*scan && *scan != ' ' && *scan != '\t' && *scan != '=') ++scan;
            CountLines(name, scan);
            if (*scan == 0) return End(true);
            const char ended = *scan;
            *scan++ = 0;
            // The name ended at a space or tab, so the '=' is still ahead and is searched for,
            // which allows blanks before it.
            if (ended != '=') {
                char* equals = std::strchr(scan, '=');
                if (!equals) return End(true);
                CountLines(scan, equals);
                scan = equals + 1;
            }

            scan = SkipWhitespace(scan);
            // Only a double quote is accepted; a value in single quotes ends the parse.
            if (*scan != '"') return Fail("Expected quote to begin attribute");
            char* value = ++scan;
            char* quote = std::strchr(scan, '"');
            if (!quote) return Fail("Failed to find closing quote for attribute");
            CountLines(value, quote);
            *quote = 0;
            scan = quote + 1;

            argv[argc++] = name;
            argv[argc++] = value;
            // The tag's end has not been seen yet, so text that stops right after an attribute is
            // a cut tag.
            if (*scan == 0) return End(true);
        }
    }
}

} // namespace Tessarine::Core
