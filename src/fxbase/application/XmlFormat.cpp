/*
 * Converts between the text of the project document and the values the program uses. On reading, a
 * tag name is folded to lower case and found in a hash table, attributes are picked from a name
 * and value array, and number readers clamp out-of-range integers instead of failing. A stored
 * string value is decoded in two steps on the caller's buffer, first DecodeEntitiesInPlace and
 * then DecodeStringValueInPlace; EncodeStringValue does both directions' counterpart in one pass.
 * The only lasting state is the name table, built on first use.
 */
#include "fxbase/application/XmlFormat.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace Tessarine::FXBase::XmlFormat {

namespace {

// Indexed by the Element value, so the order must match the enum exactly. An enumerator added
// without a name here would leave a null entry at the end, from which ElementTable would then try
// to build a string.
const char* const kElementNames[size_t(Element::Count)] = {
    "",
    "Tessarine", "Settings", "AuthorData", "Author", "ExportVideoProfile", "XRefDocuments",
    "XRefDocument", "RenderTargetCache", "RenderTargetCacheEntry", "DepthTextureCacheEntry",
    "DepthStencilCacheEntry", "OutputFeedManager", "OutputDisplay", "OutputFeed", "SrcRect",
    "DestRect",
    "ResourceManager", "Resource", "SubResource", "Folder", "FolderResource",
    "Scene", "Layer", "Time", "Segment", "DisplayGroup", "SelectionSet", "SelectedNode",
    "SelectedProperty", "SelectionSetProperties", "SelectionSetProperty", "CuePoint",
    "ScratchRender",
    "Effect", "Instance", "CN", "ChildNode", "CL", "ChildLink", "IL", "InputLink", "CNS", "CLS",
    "ILS", "InputLinks", "ChildLinks", "IntPLink", "GroupConnector", "GCLink",
    "PMAN", "PropertyManager", "GRP", "PropertyGroup", "PRP", "Property", "Keyframe", "Key",
    "ExposedParameterSettings", "UserMinMax", "RecordPropertyValues", "PropertyModifierManager",
    "PropertyModifier",
    "RenderQueue", "LayerRenderQueueItem", "NodeRenderQueueItem", "DocumentRenderQueueItem",
    "TranscodeRenderQueueItem", "NodeBinDocument", "NodeBin",
};

// Must be no less than the length of the longest name above, or LookupElement would refuse a known
// element.
constexpr size_t kLongestName = 32;

char FoldAscii(char c)
{
    // Only A to Z are folded, whatever the locale, so table keys and looked-up names always fold
    // alike.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

const std::unordered_map<std::string, Element>& ElementTable()
{
    // The language guarantees a single initialisation even when threads race for the first call;
    // afterwards the table is only read.
    static const std::unordered_map<std::string, Element> table = [] {
        std::unordered_map<std::string, Element> t;
        // Starting at 1 keeps the empty name of None out of the table, so an empty tag is simply
        // not found.
        for (size_t i = 1; i < size_t(Element::Count); ++i) {
            std::string key(kElementNames[i]);
            for (char& c : key) c = FoldAscii(c);
            t.emplace(std::move(key), Element(i));
        }
        return t;
    }();
    return table;
}

// Length of the valid UTF-8 sequence starting at p (2 to 4), or 0.
size_t Utf8SequenceLength(const unsigned char* p)
{
    const unsigned char c = p[0];
    size_t n;
    uint32_t min;
    uint32_t cp;
    // C2 A2 gives 0x02 << 6 | 0x22, which is 0xA2, with length 2. The lead bytes C0 and C1 are
    // left out because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0; // also stops at the NUL
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The minimum rejects overlong forms: E0 82 A2 also decodes to 0xA2, which is below the 0x800
    // required of three bytes. Surrogates and values past the Unicode range are rejected as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Writes the UTF-8 form of a code point; answers its length (0 when invalid).
size_t EncodeUtf8(uint32_t cp, char* out)
{
    // Zero is refused because a NUL written into the text would end it early. The caller's buffer
    // must hold four bytes.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp < 0x80) { out[0] = char(cp); return 1; }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// Decodes one reference starting at '&'; answers the bytes consumed (0 when
// it is not a reference we know) and writes the replacement.
size_t DecodeReference(const char* p, char* out, size_t& outLength)
{
    struct Named { const char* text; size_t length; char value; };
    static const Named named[] = {
        {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
    };
    for (const Named& n : named) {
        // The comparison is case-sensitive and stops at the terminator, so a reference cut off by
        // the end of the text is not read past.
        if (std::strncmp(p, n.text, n.length) == 0) {
            out[0] = n.value;
            outLength = 1;
            return n.length;
        }
    }
    if (p[1] != '#') return 0;
    const bool hex = p[2] == 'x' || p[2] == 'X';
    const char* digits = p + (hex ? 3 : 2);
    uint32_t cp = 0;
    size_t count = 0;
    // Eight digits are the most that surely fit in 32 bits, in hex up to FFFFFFFF. A ninth digit
    // then fails the semicolon test below.
    for (; count < 8; ++count) {
        const char c = digits[count];
        uint32_t d;
        if (c >= '0' && c <= '9') d = uint32_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
        else break;
        cp = cp * (hex ? 16u : 10u) + d;
    }
    if (count == 0 || digits[count] != ';') return 0;
    outLength = EncodeUtf8(cp, out);
    if (outLength == 0) return 0;
    // For "&#x41;" the digits start at 3 and count is 2, so 6 bytes are consumed.
    return size_t(digits + count + 1 - p);
}

} // namespace

Element LookupElement(const char* name)
{
    if (!name) return Element::None;
    char folded[kLongestName + 1];
    size_t n = 0;
    for (; name[n]; ++n) {
        // Tested before the write, so the fixed buffer cannot overflow; a name of exactly
        // kLongestName characters still passes.
        if (n >= kLongestName) return Element::None;
        folded[n] = FoldAscii(name[n]);
    }
    const auto& table = ElementTable();
    const auto it = table.find(std::string(folded, n));
    return it == table.end() ? Element::None : it->second;
}

const char* GetElementName(Element element)
{
    const size_t i = size_t(element);
    return i < size_t(Element::Count) ? kElementNames[i] : "";
}

bool IsShortAlias(Element element)
{
    switch (element) {
    case Element::PRP: case Element::GRP: case Element::PMAN:
    case Element::IL: case Element::CL: case Element::CN:
        return true;
    default:
        return false;
    }
}

const char* FindAttribute(int32_t argc, const char* const* argv, const char* name)
{
    if (!argv || !name) return nullptr;
    // Steps over pairs; a last name without a value is ignored.
    for (int32_t i = 0; i + 1 < argc; i += 2) {
        if (argv[i] && strcasecmp(argv[i], name) == 0) return argv[i + 1];
    }
    return nullptr;
}

int32_t ReadInt(const char* text, int32_t fallback)
{
    if (!text) return fallback;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    // strtoll itself saturates at the long long limits, so even a number with far too many digits
    // ends up clamped here.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

bool ReadBool(const char* text, bool fallback)
{
    // Any non-zero number is true. A word such as "true" holds no number and therefore reads as
    // false.
    return text ? ReadInt(text) != 0 : fallback;
}

double ReadReal(const char* text, double fallback)
{
    if (!text) return fallback;
    return std::strtod(text, nullptr);
}

int32_t ReadRealList(const char* text, float* out, int32_t maxCount)
{
    if (!text || !out) return 0;
    int32_t count = 0;
    const char* p = text;
    while (count < maxCount) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // An empty entry ends the list: "1.5, 2,,3" gives two values, and the rest of out is left
        // untouched.
        if (end == p) break;
        out[count++] = float(v);
        while (*end == ' ' || *end == '\t') ++end;
        if (*end != ',') break;
        p = end + 1;
    }
    return count;
}

int32_t ReadIntList(const char* text, int32_t* out, int32_t maxCount)
{
    if (!text || !out) return 0;
    int32_t count = 0;
    const char* p = text;
    while (count < maxCount) {
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p) break;
        out[count++] = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
        while (*end == ' ' || *end == '\t') ++end;
        // Anything but a comma ends the list, so "1.5,2" gives the single value 1.
        if (*end != ',') break;
        p = end + 1;
    }
    return count;
}

bool ReadRect(const char* text, int32_t out[4])
{
    if (!text) return false;
    // The numbers are collected here first, so a failure part of the way leaves out unchanged.
    int32_t values[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        // strtoll skips white space but not commas, so "0,0,10,10" fails at the second number.
        if (end == p) return false;
        values[i] = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
        p = end;
    }
    for (int i = 0; i < 4; ++i) out[i] = values[i];
    return true;
}

void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
}

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

void DecodeEntitiesInPlace(char* text)
{
    if (!text) return;
    char* read = std::strchr(text, '&');
    if (!read) return;
    // Everything before the first ampersand is already in place. From here write never gets ahead
    // of read, and the output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
    char* write = read;
    while (*read) {
        if (*read == '&') {
            char replacement[4];
            size_t length = 0;
            const size_t consumed = DecodeReference(read, replacement, length);
            if (consumed > 0) {
                // A reference is never shorter than what it stands for.
                std::memcpy(write, replacement, length);
                write += length;
                read += consumed;
                continue;
            }
        }
        *write++ = *read++;
    }
    *write = '\0';
}

std::string EncodeStringValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // This is a lone byte, not the two-byte UTF-8 form C2 A2, and that difference is what the
        // decoder relies on. The result is already escaped; passing it through Escape would escape
        // its ampersands twice.
        case '"': out += char(0xA2); break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void DecodeStringValueInPlace(char* text)
{
    if (!text) return;
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
    while (*p) {
        if (*p < 0x80) { ++p; continue; }
        const size_t n = Utf8SequenceLength(p);
        // A valid sequence is skipped whole, so the A2 in C2 A2 survives while a lone A2 becomes a
        // quote. "&#xA2;" has by then been decoded to C2 A2 and is kept as well.
        if (n > 0) { p += n; continue; }
        if (*p == 0xA2) *p = '"';
        ++p;
    }
}

} // namespace Tessarine::FXBase::XmlFormat
