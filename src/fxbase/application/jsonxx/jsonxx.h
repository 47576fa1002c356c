#pragma once
// jsonxx: the engine's small JSON library. A lenient reader (single-quoted
// strings, line comments, trailing commas and empty elements; whatever follows
// the first complete value is ignored) builds a tree of values; objects keep
// their members in byte order of their keys. A tree is written back as
// indented JSON, compact JSON or one of four XML forms.
//
// Values own what they hold: copying a value, array or object copies it
// deeply, and no value is shared between two containers. A tree is used by
// one thread at a time.
//
// Nesting deeper than kMaxDepth fails the parse, so a downloaded text cannot
// exhaust the stack. "\uXXXX" escapes give the code point in UTF-8 (a
// surrogate pair joined; a lone surrogate gives U+FFFD).

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace jsonxx {

class Value;
class Array;
class Object;

using Number = double;
using String = std::string;
using Boolean = bool;
struct Null {};

// Output formats.
enum Format : unsigned {
    JSON = 0, // indented JSON text
    JSONx = 1,
    JXML = 2,
    JXMLex = 3,
    TaggedXML = 4,
};

// Containers nested deeper than this fail the parse.
constexpr int kMaxDepth = 256;

// A programming error (not bad input): writes the expression and where it
// failed to the standard error stream and stops the process.
[[noreturn]] void assertionFailed(const char* expression, const char* file, int line);

#define JSONXX_ASSERT(expression) \
    ((expression) ? void(0) : ::jsonxx::assertionFailed(#expression, __FILE__, __LINE__))

class Value {
public:
    // The kinds, in this numbering.
    enum Kind : int32_t {
        NumberKind = 0,
        StringKind = 1,
        BooleanKind = 2,
        NullKind = 3,
        ArrayKind = 4,
        ObjectKind = 5,
        InvalidKind = 6,
    };

    Value() = default;
    ~Value() { reset(); }
    Value(const Value& other) { import(other); }
    Value& operator=(const Value& other);
    // Moving takes the payload over; the other value becomes invalid.
    Value(Value&& other) noexcept { swap(other); }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            reset();
            swap(other);
        }
        return *this;
    }
    void swap(Value& other) noexcept;

    Value(Null) : m_kind(NullKind) {}
    Value(bool b) : m_kind(BooleanKind) { m_boolean = b; }
    template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
    Value(T n) : m_kind(NumberKind)
    {
        m_number = Number(n);
    }
    Value(const char* s) { *this = String(s ? s : ""); }
    Value(const String& s) { *this = s; }
    Value(const Array& a) { *this = a; }
    Value(const Object& o) { *this = o; }

    Value& operator=(Null);
    Value& operator=(bool b);
    Value& operator=(Number n);
    Value& operator=(const String& s);
    Value& operator=(const char* s) { return *this = String(s ? s : ""); }
    Value& operator=(const Array& a);
    Value& operator=(const Object& o);

    Kind kind() const { return m_kind; }
    template <typename T>
    bool is() const;
    template <typename T>
    T& get();
    template <typename T>
    const T& get() const;

    // Invalid, or a string, array or object without its payload.
    bool empty() const;
    // Frees the payload; the value becomes invalid.
    void reset();

    // Reads one value; true on success. On failure the value is invalid.
    bool parse(std::istream& input);
    bool parse(const std::string& input);

private:
    friend class Parser;
    void import(const Value& other);

    Kind m_kind = InvalidKind;
    union {
        Number m_number = 0;
        Boolean m_boolean;
        String* m_string;
        Array* m_array;
        Object* m_object;
    };
};

class Array {
public:
    using container = std::vector<Value*>;

    Array() = default;
    explicit Array(const Value& value) { append(value); }
    Array(const Array& other) { append(other); }
    Array(Array&& other) noexcept { m_values.swap(other.m_values); }
    ~Array() { clear(); }
    Array& operator=(const Array& other);
    Array& operator=(const Value& value);

    size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    const container& values() const { return m_values; }
    template <typename T>
    bool has(size_t i) const
    {
        return i < m_values.size() && m_values[i]->is<T>();
    }
    template <typename T>
    const T& get(size_t i) const
    {
        JSONXX_ASSERT(has<T>(i));
        return m_values[i]->get<T>();
    }

    void append(const Value& value);
    // Appends copies of every element of the other array (twice over when
    // it is this array).
    void append(const Array& other);
    Array& operator<<(const Value& value)
    {
        append(value);
        return *this;
    }
    Array& operator<<(const Array& other)
    {
        append(other);
        return *this;
    }
    void clear();

    bool parse(std::istream& input);
    bool parse(const std::string& input);

    std::string toJson() const;
    // Format 1 to 4; an empty header or empty root attributes select the
    // format's defaults.
    std::string toXml(unsigned format = JSONx, const std::string& header = std::string(),
                      const std::string& attributes = std::string()) const;

private:
    friend class Parser;
    container m_values;
};

class Object {
public:
    // Byte order of the keys (std::string compares its bytes unsigned).
    using container = std::map<std::string, Value*>;

    Object() = default;
    Object(const Object& other) { merge(other); }
    Object(Object&& other) noexcept { m_members.swap(other.m_members); }
    Object(const std::string& key, const Value& value) { set(key, value); }
    ~Object() { clear(); }
    Object& operator=(const Object& other);

    size_t size() const { return m_members.size(); }
    bool empty() const { return m_members.empty(); }
    const container& kv_map() const { return m_members; }
    template <typename T>
    bool has(const std::string& key) const
    {
        const auto it = m_members.find(key);
        return it != m_members.end() && it->second->is<T>();
    }
    template <typename T>
    const T& get(const std::string& key) const
    {
        JSONXX_ASSERT(has<T>(key));
        return m_members.find(key)->second->get<T>();
    }

    // Stores a copy of the value under the key, replacing what the key held.
    void set(const std::string& key, const Value& value);
    void merge(const Object& other);
    // Streamed insertion: a string while no key is pending becomes the
    // pending key; anything else is stored under the pending key.
    Object& operator<<(const Value& value);
    Object& operator<<(const Object& other) { return *this << Value(other); }
    void clear();

    bool parse(std::istream& input);
    bool parse(const std::string& input);

    std::string toJson() const;
    std::string toXml(unsigned format = JSONx, const std::string& header = std::string(),
                      const std::string& attributes = std::string()) const;
    // Format 0 gives toJson, 1 to 4 toXml with the defaults.
    std::string toText(unsigned format) const;

private:
    friend class Parser;
    container m_members;
    std::string m_pendingKey;
};

template <>
inline bool Value::is<Number>() const { return m_kind == NumberKind; }
template <>
inline bool Value::is<String>() const { return m_kind == StringKind; }
template <>
inline bool Value::is<Boolean>() const { return m_kind == BooleanKind; }
template <>
inline bool Value::is<Null>() const { return m_kind == NullKind; }
template <>
inline bool Value::is<Array>() const { return m_kind == ArrayKind; }
template <>
inline bool Value::is<Object>() const { return m_kind == ObjectKind; }

template <>
inline Number& Value::get<Number>() { JSONXX_ASSERT(is<Number>()); return m_number; }
template <>
inline String& Value::get<String>() { JSONXX_ASSERT(is<String>()); return *m_string; }
template <>
inline Boolean& Value::get<Boolean>() { JSONXX_ASSERT(is<Boolean>()); return m_boolean; }
template <>
inline Array& Value::get<Array>() { JSONXX_ASSERT(is<Array>()); return *m_array; }
template <>
inline Object& Value::get<Object>() { JSONXX_ASSERT(is<Object>()); return *m_object; }
template <typename T>
const T& Value::get() const
{
    return const_cast<Value*>(this)->get<T>();
}

// The value of a text that starts (after bytes up to 32) with "{" or "[".
bool isValidJson(std::istream& input);
bool isValidJson(const std::string& input);
// Its indented JSON text, or an empty text when it does not parse.
std::string reformatJson(std::istream& input);
std::string reformatJson(const std::string& input);
// Its XML text in format 1 to 4, or the format's bare header when it does not
// parse.
std::string jsonToXml(std::istream& input, unsigned format = JSONx);
std::string jsonToXml(const std::string& input, unsigned format = JSONx);
// One line of JSON with the stream's own number formatting.
std::ostream& writeCompact(std::ostream& output, const Value& value);

} // namespace jsonxx
