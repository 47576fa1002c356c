/*
 * Holds JSON as a tree: a Value owns at most one heap payload, and arrays and objects own their
 * child Values by pointer. Text becomes a tree through Parser, a recursive descent over a string
 * with m_at as its place; the stream versions first load the remaining bytes and afterwards
 * reposition the stream. The writers walk the tree and append to one string, as indented JSON or
 * one of four XML forms, while writeCompact writes to a stream directly. The free functions at the
 * end join both halves: read a top object or array, then write it.
 */
#include "fxbase/application/jsonxx/jsonxx.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

namespace jsonxx {

// Does not return. The message is flushed first because abort gives no promise to flush open
// streams.
void assertionFailed(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "[JSONXX] expression '%s' failed at %s:%d -> ", expression, file, line);
    std::fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------- values

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // Copy first: the other value may live inside this one's payload.
        Value copy(other);
        // After the reset this value owns nothing, so the swap takes over the copy's payload and
        // leaves the copy with the emptied state.
        reset();
        swap(copy);
    }
    return *this;
}

void Value::swap(Value& other) noexcept
{
    // The payload is one trivially copyable slot whatever the kind.
    std::swap(m_kind, other.m_kind);
    // The slot is as wide as the larger of a Number and a pointer, so either sort of payload moves
    // whole. Ownership of a string, array or object travels with its pointer; nothing is
    // allocated, as noexcept requires.
    char slot[sizeof(Number) > sizeof(void*) ? sizeof(Number) : sizeof(void*)];
    std::memcpy(slot, &m_number, sizeof(slot));
    std::memcpy(&m_number, &other.m_number, sizeof(slot));
    std::memcpy(&other.m_number, slot, sizeof(slot));
}

// Duplicates the payload, containers included, so the two values share no memory. The old payload
// is overwritten without being freed, so the caller must make sure there is none.
void Value::import(const Value& other)
{
    switch (other.m_kind) {
    case NumberKind: m_number = other.m_number; break;
    case StringKind: m_string = other.m_string ? new String(*other.m_string) : nullptr; break;
    case BooleanKind: m_boolean = other.m_boolean; break;
    case NullKind:
    case InvalidKind: break;
    case ArrayKind: m_array = other.m_array ? new Array(*other.m_array) : nullptr; break;
    case ObjectKind: m_object = other.m_object ? new Object(*other.m_object) : nullptr; break;
    default: JSONXX_ASSERT(!"not implemented");
    }
    // Set last: if one of the allocations above throws, the value does not claim a payload it did
    // not get.
    m_kind = other.m_kind;
}

Value& Value::operator=(Null)
{
    reset();
    m_kind = NullKind;
    return *this;
}

Value& Value::operator=(bool b)
{
    reset();
    m_kind = BooleanKind;
    m_boolean = b;
    return *this;
}

Value& Value::operator=(Number n)
{
    reset();
    m_kind = NumberKind;
    m_number = n;
    return *this;
}

Value& Value::operator=(const String& s)
{
    // The string may be this value's own, as in assigning a value its own get<String>(), so it is
    // copied before reset deletes it.
    String* copy = new String(s);
    reset();
    m_kind = StringKind;
    m_string = copy;
    return *this;
}

Value& Value::operator=(const Array& a)
{
    // The array may be nested somewhere inside this value; copying it first keeps it readable
    // until reset has taken the surrounding tree apart.
    Array* copy = new Array(a);
    reset();
    m_kind = ArrayKind;
    m_array = copy;
    return *this;
}

Value& Value::operator=(const Object& o)
{
    // Same order as for arrays: the source object may belong to the tree that reset is about to
    // delete.
    Object* copy = new Object(o);
    reset();
    m_kind = ObjectKind;
    m_object = copy;
    return *this;
}

// Tells whether a payload is missing, not whether it has length zero: a value holding the string
// "" answers false, and so do null, numbers and booleans.
bool Value::empty() const
{
    switch (m_kind) {
    case InvalidKind: return true;
    case StringKind: return m_string == nullptr;
    case ArrayKind: return m_array == nullptr;
    case ObjectKind: return m_object == nullptr;
    default: return false;
    }
}

// Deletes the payload for the three kinds that own heap memory, then drops the kind and overwrites
// the slot, so a second reset finds nothing to delete.
void Value::reset()
{
    switch (m_kind) {
    case StringKind: delete m_string; break;
    case ArrayKind: delete m_array; break;
    case ObjectKind: delete m_object; break;
    default: break;
    }
    m_kind = InvalidKind;
    m_number = 0;
}

// ---------------------------------------------------------------- arrays

Array& Array::operator=(const Array& other)
{
    if (this != &other) {
        clear();
        append(other);
    }
    return *this;
}

// Makes the array hold exactly one element. A value that is itself an array is nested as that
// element, not spread out.
Array& Array::operator=(const Value& value)
{
    Value copy(value); // the value may be one of this array's elements
    clear();
    append(copy);
    return *this;
}

void Array::append(const Value& value)
{
    // Elements sit on the heap one by one, so growth of m_values moves pointers only, and a
    // reference to an existing element stays valid, even when that element is the argument. clear
    // deletes them.
    m_values.push_back(new Value(value));
}

void Array::append(const Array& other)
{
    // Pushing into the vector being walked would invalidate the loop's iterators, so a self-append
    // goes through a copy: [1, 2] becomes [1, 2, 1, 2].
    if (this == &other) {
        const Array copy(other);
        append(copy);
        return;
    }
    m_values.reserve(m_values.size() + other.m_values.size());
    for (const Value* value : other.m_values) append(*value);
}

void Array::clear()
{
    for (Value* value : m_values) delete value;
    m_values.clear();
}

// ---------------------------------------------------------------- objects

Object& Object::operator=(const Object& other)
{
    // Done outside the self-assignment test, so a key still waiting for its value is dropped
    // either way.
    m_pendingKey.clear();
    if (this != &other) {
        clear();
        merge(other);
    }
    return *this;
}

void Object::set(const std::string& key, const Value& value)
{
    // The copy is made before the old member is deleted, since the argument may be that very
    // member. A new key gets a null slot, for which delete does nothing; an existing key has its
    // value replaced.
    Value* copy = new Value(value);
    Value*& slot = m_members[key];
    delete slot;
    slot = copy;
    m_pendingKey.clear();
}

// Members of the other object win: {"a": 1, "b": 2} merged with {"b": 3} gives {"a": 1, "b": 3}. A
// pending key is dropped even when there is nothing to merge.
void Object::merge(const Object& other)
{
    if (this != &other)
        for (const auto& [key, value] : other.m_members) set(key, *value);
    m_pendingKey.clear();
}

// Takes keys and values in turn, so two calls add one member: the first must be a string and is
// parked in m_pendingKey, the second is stored under it.
Object& Object::operator<<(const Value& value)
{
    if (m_pendingKey.empty()) {
        JSONXX_ASSERT(value.is<String>());
        m_pendingKey = value.get<String>();
    } else {
        // Moving from m_pendingKey leaves its content unspecified; the clear at the end of set
        // makes it empty again, which is what marks the next call as a key.
        const std::string key = std::move(m_pendingKey);
        set(key, value);
    }
    return *this;
}

// Leaves m_pendingKey alone, which is why operator= and parseObject clear it themselves.
void Object::clear()
{
    for (auto& member : m_members) delete member.second;
    m_members.clear();
}

// ---------------------------------------------------------------- reader

// The reader works on the text in memory; Rewind puts back what a failed
// attempt consumed.
class Parser {
public:
    // Keeps a view, not a copy, so the text must outlive the parser.
    explicit Parser(std::string_view text) : m_text(text) {}

    // Bytes used so far, also after a failed parse; parseStream repositions its stream by this.
    size_t consumed() const { return m_at; }

    // In all three, depth counts the containers already open around the item, and kMaxDepth bounds
    // the recursion. A target is emptied first, so earlier content is lost even when parsing
    // fails.
    bool parseValue(Value& value, int depth);
    bool parseArray(Array& array, int depth);
    bool parseObject(Object& object, int depth);

    // The first byte after bytes up to 32 ("{", "[" or anything else).
    int firstNonBlank()
    {
        while (m_at < m_text.size() && static_cast<unsigned char>(m_text[m_at]) <= 32) ++m_at;
        return m_at < m_text.size() ? m_text[m_at] : -1;
    }

private:
    // Narrower than firstNonBlank, which also passes other control bytes: a byte of value 1 is
    // skipped there but stops skipBlanks.
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at])) ++m_at;
    }
    // The cast keeps bytes from 0x80 up positive, so -1 can only mean the end of the text.
    int peek() const { return m_at < m_text.size() ? static_cast<unsigned char>(m_text[m_at]) : -1; }
    bool skipComment();
    bool match(std::string_view token);
    bool parseString(std::string& out);
    bool parseNumber(Number& out);
    void appendEscapedCodePoint(std::string& out);

    std::string_view m_text;
    size_t m_at = 0;
};

// Handles one comment running from two slashes to the end of its line. It expects to stand on the
// first slash and also skips the blanks that follow, so the caller lands on the next token or the
// next comment.
bool Parser::skipComment()
{
    if (m_at + 1 >= m_text.size() || m_text[m_at] != '/' || m_text[m_at + 1] != '/')
        return false;
    m_at += 2;
    while (m_at < m_text.size() && m_text[m_at] != '\r' && m_text[m_at] != '\n') ++m_at;
    skipBlanks();
    return true;
}

// Blanks before the token stay consumed, and so do comments before its first
// byte; a partial match is put back.
bool Parser::match(std::string_view token)
{
    skipBlanks();
    size_t start = m_at;
    size_t matched = 0;
    while (matched < token.size()) {
        if (m_at < m_text.size() && m_text[m_at] == token[matched]) {
            ++m_at;
            // A comment is skipped even between the bytes of a token. While nothing has matched
            // yet, start moves past it, so a later failure returns to the byte after the comment
            // and the next attempt need not skip it again.
            ++matched;
        } else if (skipComment()) {
            if (matched == 0) start = m_at;
        } else {
            m_at = start;
            return false;
        }
    }
    return true;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading hexadecimal digits of up to four bytes; -1 when there are none.
long readHex(std::string_view digits)
{
    // Starting at -1 tells "no digits" apart from the value 0. For "00e9" the value runs 0, 0, 14,
    // 233; for "4G" it stops at 4.
    long value = -1;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) break;
        value = (value < 0 ? 0 : value * 16) + d;
    }
    return value;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which appendEscapedCodePoint ensures.
// Six bits go into each continuation byte: 0x20AC takes the third branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isFourHex(std::string_view text)
{
    // Near the end of the text substr returns fewer than four bytes, and such a cut escape must
    // not pass as a low surrogate.
    if (text.size() != 4) return false;
    for (char c : text)
        if (hexDigit(c) < 0) return false;
    return true;
}

} // namespace

// After "\u": up to four hexadecimal bytes (consumed even when they are none).
void Parser::appendEscapedCodePoint(std::string& out)
{
    const std::string_view digits = m_text.substr(m_at, 4);
    m_at += digits.size();
    const long value = readHex(digits);
    if (value < 0)
        return;
    uint32_t cp = uint32_t(value);
    // The test for the second escape comes before the substr at m_at + 2, which would throw if
    // that offset lay past the end of the text.
    if (cp >= 0xD800 && cp <= 0xDBFF && m_text.substr(m_at, 2) == "\\u" && isFourHex(m_text.substr(m_at + 2, 4))) {
        const uint32_t low = uint32_t(readHex(m_text.substr(m_at + 2, 4)));
        if (low >= 0xDC00 && low <= 0xDFFF) {
            m_at += 6;
            appendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
            return;
        }
    }
    // A surrogate without its partner has no UTF-8 form, so the replacement character stands in.
    // An escape that follows it has not been consumed and is read on its own.
    if (cp >= 0xD800 && cp <= 0xDFFF)
        cp = 0xFFFD;
    appendUtf8(out, cp);
}

bool Parser::parseString(std::string& out)
{
    char delimiter;
    // match leaves blanks and leading comments consumed even when it fails, so the peek for a
    // single quote looks at the first byte of the token.
    if (match("\"")) {
        delimiter = '"';
    } else if (peek() == '\'') {
        ++m_at;
        delimiter = '\'';
    } else {
        return false;
    }
    out.clear();
    while (m_at < m_text.size()) {
        const char c = m_text[m_at++];
        if (c == delimiter)
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (m_at >= m_text.size())
            break;
        const char e = m_text[m_at++];
        switch (e) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '/':
        case '\\': out += e; break;
        case 'u': appendEscapedCodePoint(out); break;
        default:
            // Only the quote that delimits this string can be escaped: 'a\'b' gives a'b, while
            // "a\'b" keeps its backslash. Unknown escapes keep theirs too, so \q stays as two
            // characters.
            if (e == delimiter) {
                out += e;
            } else {
                out += '\\';
                out += e;
            }
        }
    }
    // The closing quote is missing and the text is used up, so the alternatives parseValue tries
    // next find nothing either.
    return false;
}

// An optional sign, digits with an optional fraction, an optional exponent:
// what a stream reads as a double in the classic locale.
bool Parser::parseNumber(Number& out)
{
    skipBlanks();
    const size_t start = m_at;
    // Scans with a local position and moves m_at only on success, so a failed attempt costs no
    // more than the blanks and parseValue can try the next kind.
    size_t at = m_at;
    const size_t n = m_text.size();
    bool negative = false;
    // The sign is handled here because from_chars does not accept a leading plus; the conversion
    // starts after it at mantissa.
    if (at < n && (m_text[at] == '+' || m_text[at] == '-')) negative = m_text[at++] == '-';
    const size_t mantissa = at;
    size_t digits = 0;
    while (at < n && m_text[at] >= '0' && m_text[at] <= '9') ++at, ++digits;
    if (at < n && m_text[at] == '.') {
        ++at;
        while (at < n && m_text[at] >= '0' && m_text[at] <= '9') ++at, ++digits;
    }
    // Counts digits on both sides of the point: "5." and ".5" pass, "." and "-" do not. It also
    // keeps out words such as "inf", which from_chars would take.
    if (digits == 0)
        return false;
    if (at < n && (m_text[at] == 'e' || m_text[at] == 'E')) {
        size_t e = at + 1;
        if (e < n && (m_text[e] == '+' || m_text[e] == '-')) ++e;
        const size_t exponentDigits = e;
        while (e < n && m_text[e] >= '0' && m_text[e] <= '9') ++e;
        // An exponent mark without digits fails the whole number: "1e" is not read as 1.
        if (e == exponentDigits)
            return false;
        at = e;
    }
    double value = 0;
    const auto result = std::from_chars(m_text.data() + mantissa, m_text.data() + at, value);
    // Also reached when the number does not fit a double, as with 1e999; it then counts as no
    // number instead of becoming infinity.
    if (result.ec != std::errc() || result.ptr != m_text.data() + at) {
        m_at = start;
        return false;
    }
    out = negative ? -value : value;
    m_at = at;
    return true;
}

// Tries string, number, true, false, null, array and object in that order, and the first that fits
// wins. The value is reset at the start, so after a failure it is left as InvalidKind.
bool Parser::parseValue(Value& value, int depth)
{
    value.reset();
    std::string text;
    if (parseString(text)) {
        value = text;
        return true;
    }
    Number number;
    if (parseNumber(number)) {
        value = number;
        return true;
    }
    if (match("true")) {
        value = true;
        return true;
    }
    if (match("false")) {
        value = false;
        return true;
    }
    // A missing value before a comma reads as null, and the comma stays for the caller's loop:
    // [1,,2] becomes 1, null, 2.
    if (match("null") || peek() == ',') {
        value = Null();
        return true;
    }
    // Placed after the scalars, so at the depth limit a number or string can still be read and
    // only a further container is refused.
    if (depth >= kMaxDepth)
        return false;
    skipBlanks();
    if (peek() == '[') {
        // The container is built apart and handed to the value only once it is complete, so a
        // failure leaves no half-read payload behind.
        Array* array = new Array;
        if (parseArray(*array, depth + 1)) {
            value.m_kind = Value::ArrayKind;
            value.m_array = array;
            return true;
        }
        delete array;
    }
    Object* object = new Object;
    if (parseObject(*object, depth + 1)) {
        value.m_kind = Value::ObjectKind;
        value.m_object = object;
        return true;
    }
    delete object;
    return false;
}

bool Parser::parseArray(Array& array, int depth)
{
    array.clear();
    if (depth > kMaxDepth || !match("["))
        return false;
    // An empty array needs its own test, since the loop below starts by reading an element.
    if (match("]"))
        return true;
    do {
        Value* element = new Value;
        if (!parseValue(*element, depth)) {
            delete element;
            // A failed element does not decide the result; the closing bracket does. For "[1,]"
            // the loop stops at the bracket and the array holds 1, while "[1, x]" fails because x
            // is no bracket.
            break;
        }
        array.m_values.push_back(element);
    } while (match(","));
    return match("]");
}

bool Parser::parseObject(Object& object, int depth)
{
    object.clear();
    // clear empties the members only, and a key left by operator<< must not pair up with a value
    // added after parsing.
    object.m_pendingKey.clear();
    if (depth > kMaxDepth || !match("{"))
        return false;
    if (match("}"))
        return true;
    do {
        std::string key;
        if (!parseString(key)) {
            // No key is accepted only right before the closing brace, which allows a trailing
            // comma: {"a": 1,} has one member.
            if (peek() != '}')
                return false;
            break;
        }
        if (!match(":"))
            return false;
        Value* value = new Value;
        if (!parseValue(*value, depth)) {
            delete value;
            // As with arrays, the closing brace decides: {"a":} parses as an object without that
            // member.
            break;
        }
        // A repeated key keeps the last value: for {"a": 1, "a": 2} the slot first holds 1, which
        // is deleted and replaced by 2.
        Value*& slot = object.m_members[key];
        delete slot;
        slot = value;
    } while (match(","));
    return match("}");
}

namespace {

// Parses from the stream's remaining bytes and leaves a seekable stream just
// after what was read.
template <typename Read>
bool parseStream(std::istream& input, Read read)
{
    // Taken before the read to the end. It is -1 when the stream cannot tell its position, and
    // then the stream simply stays where the read left it.
    const std::istream::pos_type start = input.tellg();
    const std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    Parser parser(text);
    const bool ok = read(parser);
    if (start != std::istream::pos_type(-1)) {
        // seekg does nothing on a stream in a failed state, so the flags are cleared first. With
        // {"a": 1} followed by more text, the next read starts right after the brace, whether or
        // not the parse succeeded.
        input.clear();
        input.seekg(start + std::streamoff(parser.consumed()));
    }
    return ok;
}

} // namespace

bool Value::parse(std::istream& input)
{
    return parseStream(input, [this](Parser& parser) { return parser.parseValue(*this, 0); });
}

bool Value::parse(const std::string& input)
{
    Parser parser(input);
    // Text after the value is not looked at: "1 2" gives the number 1 and true.
    return parser.parseValue(*this, 0);
}

bool Array::parse(std::istream& input)
{
    return parseStream(input, [this](Parser& parser) { return parser.parseArray(*this, 0); });
}

bool Array::parse(const std::string& input)
{
    Parser parser(input);
    // Elements read before a failure stay in the array: "[1 2]" answers false but leaves 1 behind,
    // so the result must be checked before the content is used.
    return parser.parseArray(*this, 0);
}

bool Object::parse(std::istream& input)
{
    return parseStream(input, [this](Parser& parser) { return parser.parseObject(*this, 0); });
}

bool Object::parse(const std::string& input)
{
    Parser parser(input);
    // As with arrays, members read before the failure remain when this answers false.
    return parser.parseObject(*this, 0);
}

// ---------------------------------------------------------------- writers

namespace {

using EscapeTable = std::array<std::string, 256>;

// Built once on first use (a function-local static: safe when two threads
// first write at once), read only afterwards.
const EscapeTable& jsonEscapes()
{
    static const EscapeTable table = [] {
        EscapeTable t;
        for (int b = 0; b < 256; ++b) {
            char buffer[8];
            if (b < 32) {
                std::snprintf(buffer, sizeof(buffer), "\\u%04x", b);
                t[size_t(b)] = buffer;
            } else {
                t[size_t(b)] = std::string(1, char(b));
            }
        }
        t['"'] = "\\\"";
        t['\\'] = "\\\\";
        t['/'] = "\\/";
        t['\b'] = "\\b";
        t['\f'] = "\\f";
        t['\n'] = "\\n";
        t['\r'] = "\\r";
        t['\t'] = "\\t";
        return t;
    }();
    return table;
}

const EscapeTable& xmlTextEscapes()
{
    static const EscapeTable table = [] {
        EscapeTable t;
        for (int b = 0; b < 256; ++b) t[size_t(b)] = std::string(1, char(b));
        t['<'] = "&lt;";
        t['>'] = "&gt;";
        t['&'] = "&amp;";
        return t;
    }();
    return table;
}

// Attribute values also escape the quote that delimits them.
const EscapeTable& xmlAttributeEscapes()
{
    static const EscapeTable table = [] {
        EscapeTable t = xmlTextEscapes();
        t['"'] = "&quot;";
        return t;
    }();
    return table;
}

// Bytes outside a-z, A-Z, 0-9 become "_" in element and attribute names.
const std::array<char, 256>& nameBytes()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t;
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) ? char(b) : '_';
        return t;
    }();
    return table;
}

std::string escape(const std::string& text, const EscapeTable& table, size_t reserve)
{
    std::string out;
    out.reserve(reserve);
    // The unsigned loop variable matters: where char is signed, a byte above 127 would index the
    // table with a negative number.
    for (unsigned char c : text) out += table[c];
    return out;
}

// The length of the whole UTF-8 character at text[i] that XML may hold, 0
// when there is none: a byte of no such character, a cut or overlong
// sequence, a surrogate, a code point past U+10FFFF, U+FFFE or U+FFFF, or
// a control byte other than tab, line feed and carriage return.
size_t xmlCharacterLength(const std::string& text, size_t i)
{
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the
    // end of the text is rejected below.
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = byte(i);
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    size_t length = 0;
    unsigned code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // none of them is accepted.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned next = byte(i + k);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 =
        // 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. E0 80 80 decodes to
    // 0, below 0x800, and is refused as overlong.
    const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
        return 0;
    return length;
}

// XML text and attribute values: what XML cannot hold becomes U+FFFD, the
// replacement character, one for each byte, so that every reader takes
// the document.
std::string escapeXml(const std::string& text, const EscapeTable& table, size_t reserve)
{
    std::string out;
    out.reserve(reserve);
    for (size_t i = 0; i < text.size();) {
        const size_t length = xmlCharacterLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by a single byte and tries again there, so a three-byte character cut after
            // two bytes yields two replacement characters.
            ++i;
        } else if (length == 1) {
            // Only single bytes go through the table; the bytes of a longer sequence are all 0x80
            // or above and cannot be markup.
            out += table[static_cast<unsigned char>(text[i++])];
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string escapeJson(const std::string& text) { return escape(text, jsonEscapes(), text.size() * 2 + 2); }
// Five is the longest text replacement per byte, as in &amp;amp;, and six for attributes because
// of the quote, so the output does not have to regrow. The JSON figure is only an estimate, as a
// control byte can take six.
std::string escapeXmlText(const std::string& text) { return escapeXml(text, xmlTextEscapes(), text.size() * 5); }
std::string escapeXmlAttribute(const std::string& text)
{
    return escapeXml(text, xmlAttributeEscapes(), text.size() * 6);
}

// An XML name: a name may not be empty or start with a digit.
std::string xmlName(const std::string& key)
{
    std::string out;
    out.reserve(key.size() + 1);
    // The underscore goes in front and the digit stays: "1st" becomes _1st, an empty key becomes
    // _, and "a-b" becomes a_b.
    if (key.empty() || (key[0] >= '0' && key[0] <= '9')) out += '_';
    const auto& table = nameBytes();
    for (unsigned char c : key) out += table[c];
    return out;
}

std::string numberText(Number n)
{
    char buffer[64];
    // Up to 16 significant digits without trailing zeros: 3 gives 3 and 1e20 gives 1e+20. to_chars
    // ignores the locale, so the decimal mark is a point.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), n, std::chars_format::general, 16);
    return std::string(buffer, result.ptr);
}

std::string tabs(int depth) { return std::string(size_t(depth), '\t'); }

// The last element or member ends in a blank, not a comma.
void dropLastComma(std::string& text)
{
    // Relies on each item ending in a comma and a line feed. After an empty container's opening
    // line the byte before the line feed is a bracket or brace, so nothing changes.
    if (text.size() > 2 && text[text.size() - 2] == ',') text[text.size() - 2] = ' ';
}

void openJsonItem(std::string& out, int depth, const std::string* key)
{
    out += tabs(depth);
    if (key) out += '"' + escapeJson(*key) + "\": ";
}

// Declared ahead because the array and object writers call it for their children, and it calls
// them back.
void writeJson(std::string& out, const Value& value, int depth, const std::string* key);

void writeJson(std::string& out, const Array& array, int depth, const std::string* key)
{
    openJsonItem(out, depth, key);
    out += "[\n";
    for (const Value* element : array.values()) writeJson(out, *element, depth + 1, nullptr);
    // Each child has written its own comma, so the last one is blanked before the bracket. The
    // array then ends in a comma too, for its own parent to blank.
    dropLastComma(out);
    out += tabs(depth) + "],\n";
}

void writeJson(std::string& out, const Object& object, int depth, const std::string* key)
{
    openJsonItem(out, depth, key);
    out += "{\n";
    for (const auto& [name, member] : object.kv_map()) writeJson(out, *member, depth + 1, &name);
    dropLastComma(out);
    out += tabs(depth) + "},\n";
}

void writeJson(std::string& out, const Value& value, int depth, const std::string* key)
{
    // Containers leave before openJsonItem because their writers call it themselves; otherwise
    // indent and key would appear twice.
    if (value.is<Array>()) return writeJson(out, value.get<Array>(), depth, key);
    if (value.is<Object>()) return writeJson(out, value.get<Object>(), depth, key);
    openJsonItem(out, depth, key);
    switch (value.kind()) {
    case Value::NumberKind: out += numberText(value.get<Number>()) + ",\n"; break;
    case Value::StringKind: out += '"' + escapeJson(value.get<String>()) + "\",\n"; break;
    case Value::BooleanKind: out += value.get<Boolean>() ? "true,\n" : "false,\n"; break;
    // A value that was never set, InvalidKind, is written as null as well.
    default: out += "null,\n"; break;
    }
}

template <typename Item>
std::string toJsonText(const Item& item)
{
    std::string out;
    writeJson(out, item, 0, nullptr);
    // The top item has no parent to blank its comma, so it is done here; the text ends in a blank
    // and a line feed.
    dropLastComma(out);
    return out;
}

const char* const kDefaultHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- generated by jsonxx 0.22-a -->\n";
const char* const kJsonxAttributes = " xsi:schemaLocation=\"http://www.datapower.com/schemas/json jsonx.xsd\""
                                     " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                                     " xmlns:json=\"http://www.ibm.com/xmlns/prod/2009/jsonx\"";

const char* kindName(Value::Kind kind)
{
    switch (kind) {
    case Value::ArrayKind: return "array";
    case Value::BooleanKind: return "boolean";
    case Value::NumberKind: return "number";
    case Value::ObjectKind: return "object";
    case Value::StringKind: return "string";
    default: return "null";
    }
}

char kindLetter(Value::Kind kind)
{
    switch (kind) {
    case Value::ArrayKind: return 'a';
    case Value::BooleanKind: return 'b';
    case Value::NumberKind: return 'n';
    case Value::ObjectKind: return 'o';
    case Value::StringKind: return 's';
    default: return '0';
    }
}

// The text of a scalar; empty for arrays, objects and null.
std::string scalarText(const Value& value)
{
    switch (value.kind()) {
    case Value::NumberKind: return numberText(value.get<Number>());
    case Value::StringKind: return value.get<String>();
    case Value::BooleanKind: return value.get<Boolean>() ? "true" : "false";
    default: return std::string();
    }
}

std::string attribute(const std::string& name, const std::string& value)
{
    // The leading blank lets attributes be strung together after a tag name. The name is written
    // as it is, so callers pass a fixed one or one made by xmlName.
    return " " + name + "=\"" + escapeXmlAttribute(value) + "\"";
}

// "<" and the tag text, without attributes added by the caller or ">".
std::string startTag(unsigned format, Value::Kind kind, const std::string& text, const std::string* key)
{
    // For the key size with the number 5, JSONx opens json:number with name="size"; JXML opens j
    // with son="n:size"; JXMLex adds size="5" to that; the default opens size with
    // type="json:number" and name="size". Keys are escaped for JSON first and for XML second, so a
    // quote in a key becomes a backslash and &quot;.
    switch (format) {
    case JSONx: return std::string("<json:") + kindName(kind) + (key ? attribute("name", escapeJson(*key)) : "");
    case JXML:
    case JXMLex: {
        std::string tag = "<j" + attribute("son", std::string(1, kindLetter(kind)) + (key ? ":" + escapeJson(*key) : ""));
        if (format == JXMLex && key) {
            // The key's own attribute may not take the place of "son".
            const std::string name = xmlName(*key);
            tag += attribute(name == "son" ? "_son" : name, escapeJson(text));
        }
        return tag;
    }
    default: {
        const std::string type = attribute("type", std::string("json:") + kindName(kind));
        // The tag name can lose characters, as "a b" and "a-b" both become a_b, so the name
        // attribute keeps the key itself. An item without a key is called JsonItem.
        return key ? "<" + xmlName(*key) + type + attribute("name", escapeJson(*key)) : "<JsonItem" + type;
    }
    }
}

// Must be given the same format, kind and key as startTag, or the names of the two tags differ.
std::string endTag(unsigned format, Value::Kind kind, const std::string* key)
{
    switch (format) {
    case JSONx: return std::string("</json:") + kindName(kind) + ">";
    case JXML:
    case JXMLex: return "</j>";
    default: return key ? "</" + xmlName(*key) + ">" : "</JsonItem>";
    }
}

void writeXml(std::string& out, unsigned format, const Value& value, int depth, const std::string* key);

void writeXml(std::string& out, unsigned format, const Array& array, int depth, const std::string* key,
              const std::string& rootAttributes = std::string())
{
    out += tabs(depth) + startTag(format, Value::ArrayKind, std::string(), key) + rootAttributes + ">\n";
    // Children go through the Value overload, which takes no root attributes, so these appear on
    // the outermost tag only.
    for (const Value* element : array.values()) writeXml(out, format, *element, depth + 1, nullptr);
    out += tabs(depth) + endTag(format, Value::ArrayKind, key) + "\n";
}

void writeXml(std::string& out, unsigned format, const Object& object, int depth, const std::string* key,
              const std::string& rootAttributes = std::string())
{
    out += tabs(depth) + startTag(format, Value::ObjectKind, std::string(), key) + rootAttributes + ">\n";
    for (const auto& [name, member] : object.kv_map()) writeXml(out, format, *member, depth + 1, &name);
    out += tabs(depth) + endTag(format, Value::ObjectKind, key) + "\n";
}

void writeXml(std::string& out, unsigned format, const Value& value, int depth, const std::string* key)
{
    if (value.is<Array>()) return writeXml(out, format, value.get<Array>(), depth, key);
    if (value.is<Object>()) return writeXml(out, format, value.get<Object>(), depth, key);
    const std::string text = scalarText(value);
    // startTag leaves the tag open: a number, string or boolean continues with its text and an end
    // tag, while null and unset values close it at once.
    out += tabs(depth) + startTag(format, value.kind(), text, key);
    if (value.is<Number>() || value.is<String>() || value.is<Boolean>())
        out += ">" + escapeXmlText(text) + endTag(format, value.kind(), key) + "\n";
    else
        out += " />\n";
}

void checkXmlFormat(unsigned format)
{
    // startTag and endTag treat a format they do not list as tagged XML, so the entry points check
    // it here first.
    JSONXX_ASSERT(format == jsonxx::JSONx || format == jsonxx::JXML || format == jsonxx::JXMLex ||
                  format == jsonxx::TaggedXML);
}

// Arrays and objects only: root attributes go on their start tag.
template <typename Container>
std::string toXmlText(const Container& top, unsigned format, const std::string& header, const std::string& attributes)
{
    checkXmlFormat(format);
    std::string out = header.empty() ? kDefaultHeader : header;
    // The caller's attributes replace the default ones and go in as they are, so they must start
    // with a blank and be escaped already. Without them, only JSONx gets its namespace
    // declarations.
    writeXml(out, format, top, 0, nullptr, !attributes.empty() ? attributes : format == JSONx ? kJsonxAttributes : "");
    return out;
}

// Reads an object or an array, by the first byte after bytes up to 32.
enum class Top { None, Object, Array };

// Fills at most the one container that the first byte selects. Text that starts with a scalar or a
// comment gives None.
Top parseTop(std::istream& input, Object& object, Array& array)
{
    Top top = Top::None;
    parseStream(input, [&](Parser& parser) {
        const int first = parser.firstNonBlank();
        if (first == '{' && parser.parseObject(object, 0)) top = Top::Object;
        else if (first == '[' && parser.parseArray(array, 0)) top = Top::Array;
        return top != Top::None;
    });
    return top;
}

} // namespace

std::string Array::toJson() const { return toJsonText(*this); }

std::string Array::toXml(unsigned format, const std::string& header, const std::string& attributes) const
{
    return toXmlText(*this, format, header, attributes);
}

std::string Object::toJson() const { return toJsonText(*this); }

std::string Object::toXml(unsigned format, const std::string& header, const std::string& attributes) const
{
    return toXmlText(*this, format, header, attributes);
}

std::string Object::toText(unsigned format) const
{
    return format == JSON ? toJson() : toXml(format);
}

bool isValidJson(std::istream& input)
{
    Object object;
    Array array;
    // Accepts what the parser accepts, including single-quoted strings and trailing commas, and
    // does not look past the closing bracket or brace. A seekable stream is left after the bytes
    // read.
    return parseTop(input, object, array) != Top::None;
}

bool isValidJson(const std::string& input)
{
    std::istringstream stream(input);
    return isValidJson(stream);
}

std::string reformatJson(std::istream& input)
{
    Object object;
    Array array;
    switch (parseTop(input, object, array)) {
    case Top::Object: return toJsonText(object);
    case Top::Array: return toJsonText(array);
    // An empty result means nothing could be read, since even an empty object produces text.
    default: return std::string();
    }
}

std::string reformatJson(const std::string& input)
{
    std::istringstream stream(input);
    return reformatJson(stream);
}

std::string jsonToXml(std::istream& input, unsigned format)
{
    // Checked before anything is read from the stream.
    checkXmlFormat(format);
    Object object;
    Array array;
    switch (parseTop(input, object, array)) {
    case Top::Object: return toXmlText(object, format, std::string(), std::string());
    case Top::Array: return toXmlText(array, format, std::string(), std::string());
    // Unreadable input yields the header alone, without a root element.
    default: return kDefaultHeader;
    }
}

std::string jsonToXml(const std::string& input, unsigned format)
{
    std::istringstream stream(input);
    return jsonToXml(stream, format);
}

std::ostream& writeCompact(std::ostream& output, const Value& value)
{
    switch (value.kind()) {
    // Uses the stream's own number format, unlike numberText: at the default precision of six,
    // 3.14159265 appears as 3.14159.
    case Value::NumberKind: output << value.get<Number>(); break;
    case Value::StringKind: output << '"' << escapeJson(value.get<String>()) << '"'; break;
    case Value::BooleanKind: output << (value.get<Boolean>() ? "true" : "false"); break;
    case Value::NullKind: output << "null"; break;
    case Value::ArrayKind: {
        output << '[';
        // Empty before the first element and ", " afterwards, so nothing has to be taken back at
        // the end: [1, 2, 3].
        const char* separator = "";
        for (const Value* element : value.get<Array>().values()) {
            output << separator;
            writeCompact(output, *element);
            separator = ", ";
        }
        output << ']';
        break;
    }
    case Value::ObjectKind: {
        output << '{';
        const char* separator = "";
        for (const auto& [name, member] : value.get<Object>().kv_map()) {
            output << separator << '"' << escapeJson(name) << "\": ";
            writeCompact(output, *member);
            separator = ", ";
        }
        output << '}';
        break;
    }
    // An unset value writes nothing here, whereas toJson writes null for it.
    default: break;
    }
    return output;
}

} // namespace jsonxx
