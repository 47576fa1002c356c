#pragma once
// The aw text layer's strings: awNarrowString (8-bit characters) and
// awWideString (UTF-16 code units in char16_t), both small handles to a text
// record on the FBX heap. The wide string is the working form of paths and
// names; it produces a narrow form on request, in UTF-8 or in the locale's
// multibyte encoding, and keeps the last one produced until the content or
// the requested encoding changes.
//
// Nothing here throws: a position past the end is a caller error (debug
// assertion) and leaves the string unchanged, and a result that would pass
// maxLength() is refused the same way.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

// Encoding of a narrow text converted to or from wide text. Any value other
// than Utf8 selects the locale converters.
enum class awEncoding : int32_t {
    SystemMultiByte = 0,
    Utf8 = 1,
};

class awStringBase {
public:
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    virtual ~awStringBase() = default;
    virtual bool isEmpty() const { return length() == 0; }
    virtual bool empty() const { return isEmpty(); }
    virtual uint32_t length() const = 0;
    virtual uint32_t firstIndex() const { return 0; }
    virtual uint32_t lastIndex() const { return length() == 0 ? 0 : length() - 1; }
    virtual uint32_t capacity() const = 0;
    // Grows the storage to n characters when n is at least the length and
    // differs from the capacity; returns the capacity after the call.
    virtual uint32_t reserve(uint32_t n) = 0;
    virtual uint32_t maxLength() const = 0;

    bool isValidIndex(uint32_t i) const { return i < length(); }
    // pos below the length, and count npos or not above the whole length.
    bool isValidRange(uint32_t pos, uint32_t count) const
    {
        return pos < length() && (count == npos || count <= length());
    }

    // Runs the destructor of a string made by awNarrowString::create and
    // releases it to the FBX heap; null is accepted.
    static void destroy(awStringBase* string);

protected:
    awStringBase() = default;
    awStringBase(const awStringBase&) = default;
    awStringBase& operator=(const awStringBase&) = default;
};

struct awNarrowStringData;
struct awWideStringData;

class awNarrowString : public awStringBase {
public:
    static constexpr uint32_t npos = awStringBase::npos;
    using Predicate = bool (*)(char);

    awNarrowString();
    awNarrowString(const char* text);
    awNarrowString(const char* chars, uint32_t count);
    explicit awNarrowString(char c);
    awNarrowString(uint32_t count, char c);
    awNarrowString(const awNarrowString& other);
    ~awNarrowString() override;

    // A string on the FBX heap; release it with awStringBase::destroy.
    static awNarrowString* create(const char* text);

    uint32_t length() const override;
    uint32_t capacity() const override;
    uint32_t reserve(uint32_t n) override;
    uint32_t maxLength() const override { return 0xFFFFFFFEu; }

    const char* text() const;
    const char* asChar() const { return text(); }
    uint32_t byteSize() const { return length() + 1; }
    // A new FBX-heap copy with its NUL (MemRelease it).
    char* duplicateText() const;
    char charAt(uint32_t i) const;
    char* charPtr(uint32_t i);
    const char* charPtr(uint32_t i) const;
    bool isAscii() const;

    virtual awNarrowString& append(const awNarrowString& other);
    awNarrowString& append(const char* text);
    awNarrowString& append(char c);
    awNarrowString& prepend(const awNarrowString& other);
    awNarrowString& prepend(const char* text);
    awNarrowString& prepend(char c);
    awNarrowString& insert(uint32_t pos, const awNarrowString& other);
    awNarrowString& insert(uint32_t pos, const char* text);
    awNarrowString& insert(uint32_t pos, char c);
    awNarrowString& replace(uint32_t pos, uint32_t count, const awNarrowString& other);
    awNarrowString& replace(uint32_t pos, uint32_t count, const char* text);
    awNarrowString& replace(uint32_t pos, uint32_t count, char c);
    void remove(uint32_t pos, uint32_t count = npos);
    awNarrowString& erase(uint32_t pos, uint32_t count = npos);
    awNarrowString& trimLeading(char c);
    awNarrowString& trimTrailing(char c);
    awNarrowString& trimLeadingSpace();
    awNarrowString& trimTrailingSpace();
    awNarrowString& toUpper();
    awNarrowString& toLower();
    awNarrowString& assign(const awNarrowString& other);
    awNarrowString& assign(const char* text);
    awNarrowString& operator=(const awNarrowString& other);
    awNarrowString& operator=(const char* text) { return assign(text); }
    void swap(awNarrowString& other);
    awNarrowString substring(uint32_t pos, uint32_t count = npos) const;

    uint32_t find(const awNarrowString& other, uint32_t pos = 0) const;
    uint32_t find(const char* text, uint32_t pos = 0) const;
    uint32_t find(char c, uint32_t pos = 0) const;
    uint32_t rfind(const awNarrowString& other, uint32_t pos = npos) const;
    uint32_t rfind(const char* text, uint32_t pos = npos) const;
    uint32_t rfind(char c, uint32_t pos = npos) const;
    uint32_t findFirstIf(Predicate predicate, uint32_t start = 0) const;
    uint32_t findLastIf(Predicate predicate, uint32_t start = npos) const;

    int compare(const awNarrowString& other) const;
    int compare(const char* text) const;
    int compareNoCase(const awNarrowString& other) const;
    int collate(const awNarrowString& other) const;
    int collateNoCase(const awNarrowString& other) const;

    // printf-style content; the new length, or npos (content unchanged) when
    // formatting failed or produced nothing. The first buffer holds 256
    // characters; an initialSize of 0 also means 256.
    uint32_t format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t format(const awNarrowString& format, ...);
    uint32_t format(uint32_t initialSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
    uint32_t format(uint32_t initialSize, const awNarrowString& format, ...);
    uint32_t vformat(const char* format, va_list arguments);
    uint32_t vformat(uint32_t initialSize, const char* format, va_list arguments);

private:
    awNarrowStringData* fImpl;
};

class awWideString : public awStringBase {
public:
    static constexpr uint32_t npos = awStringBase::npos;
    using Predicate = bool (*)(char16_t);

    awWideString();
    awWideString(const char16_t* text);
    awWideString(const char16_t* chars, uint32_t count);
    explicit awWideString(char16_t c);
    awWideString(uint32_t count, char16_t c);
    // Copies the other string's code units up to its first NUL.
    awWideString(const awWideString& other);
    awWideString(const char* text, awEncoding encoding);
    awWideString(const awNarrowString& text, awEncoding encoding);
    awWideString(char c, awEncoding encoding);
    awWideString(uint32_t count, char c, awEncoding encoding);
    ~awWideString() override;

    uint32_t length() const override;
    uint32_t capacity() const override;
    uint32_t reserve(uint32_t n) override;
    uint32_t maxLength() const override { return 0x7FFFFFFEu; }

    const char16_t* wideText() const;
    const char16_t* asWChar() const { return wideText(); }
    // The narrow form in the encoding, converted only when the content or the
    // encoding changed since the last request. Valid until the next change or
    // the next request in another encoding.
    const char* narrowText(awEncoding encoding) const;
    const char* utf8Text() const { return narrowText(awEncoding::Utf8); }
    const char* systemText() const { return narrowText(awEncoding::SystemMultiByte); }
    uint32_t wideByteSize() const { return 2 * length() + 2; }
    uint32_t narrowByteSize(awEncoding encoding) const;
    uint32_t utf8ByteSize() const { return narrowByteSize(awEncoding::Utf8); }
    // New FBX-heap copies with their NUL (MemRelease them).
    char16_t* duplicateWideText() const;
    char* duplicateNarrowText(awEncoding encoding) const;
    // A narrow string holding utf8Text().
    awNarrowString toNarrowString() const;
    awNarrowString asNarrowString() const { return toNarrowString(); }
    char16_t charAt(uint32_t i) const;
    // Writes through this pointer do not mark the narrow form stale.
    char16_t* charPtr(uint32_t i);
    const char16_t* charPtr(uint32_t i) const;
    bool isAscii() const;

    virtual awWideString& append(const awWideString& other);
    awWideString& append(const char16_t* text);
    awWideString& append(char16_t c);
    awWideString& prepend(const awWideString& other);
    awWideString& prepend(const char16_t* text);
    awWideString& prepend(char16_t c);
    awWideString& insert(uint32_t pos, const awWideString& other);
    awWideString& insert(uint32_t pos, const char16_t* text);
    awWideString& insert(uint32_t pos, char16_t c);
    awWideString& replace(uint32_t pos, uint32_t count, const awWideString& other);
    awWideString& replace(uint32_t pos, uint32_t count, const char16_t* text);
    awWideString& replace(uint32_t pos, uint32_t count, char16_t c);
    // Replaces every occurrence of find, resuming the search after each
    // inserted replacement.
    awWideString& replaceAll(const awWideString& find, const awWideString& replacement);
    void remove(uint32_t pos, uint32_t count = npos);
    awWideString& erase(uint32_t pos, uint32_t count = npos);
    awWideString& trimLeading(char16_t c);
    awWideString& trimTrailing(char16_t c);
    awWideString& trimLeadingSpace();
    awWideString& trimTrailingSpace();
    awWideString& toUpper();
    awWideString& toLower();
    awWideString& assign(const awWideString& other);
    awWideString& assign(const char16_t* text);
    awWideString& assign(const awNarrowString& text, awEncoding encoding);
    awWideString& assign(const char* text, awEncoding encoding);
    awWideString& operator=(const awWideString& other);
    awWideString& operator=(const char16_t* text) { return assign(text); }
    void swap(awWideString& other);
    awWideString substring(uint32_t pos, uint32_t count = npos) const;

    uint32_t find(const awWideString& other, uint32_t pos = 0) const;
    uint32_t find(const char16_t* text, uint32_t pos = 0) const;
    uint32_t find(char16_t c, uint32_t pos = 0) const;
    uint32_t rfind(const awWideString& other, uint32_t pos = npos) const;
    uint32_t rfind(const char16_t* text, uint32_t pos = npos) const;
    uint32_t rfind(char16_t c, uint32_t pos = npos) const;
    uint32_t findFirstIf(Predicate predicate, uint32_t start = 0) const;
    uint32_t findLastIf(Predicate predicate, uint32_t start = npos) const;

    int compare(const awWideString& other) const;
    int compareNoCase(const awWideString& other) const;
    int collate(const awWideString& other) const;
    int collateNoCase(const awWideString& other) const;

    // printf-style content with the wide formatter's rules (%s, %c 8-bit;
    // %S, %C 16-bit). A narrow format is converted with SystemMultiByte.
    // The new length, or npos (content unchanged) on failure or empty output.
    // The first buffer holds 256 code units; an initialSize of 0 also means 256.
    uint32_t format(const char* format, ...);
    uint32_t format(const char16_t* format, ...);
    uint32_t format(const awWideString& format, ...);
    uint32_t format(uint32_t initialSize, const char* format, ...);
    uint32_t format(uint32_t initialSize, const char16_t* format, ...);
    uint32_t format(uint32_t initialSize, const awWideString& format, ...);
    uint32_t vformat(const char* format, va_list arguments);
    uint32_t vformat(const char16_t* format, va_list arguments);
    uint32_t vformat(uint32_t initialSize, const char16_t* format, va_list arguments);

private:
    awWideStringData* fImpl;
};

void swap(awNarrowString& a, awNarrowString& b);
void swap(awWideString& a, awWideString& b);

awNarrowString operator+(const awNarrowString& a, const awNarrowString& b);
awWideString operator+(const awWideString& a, const awWideString& b);
awWideString operator+(const awWideString& a, const char16_t* b);
awWideString operator+(const awWideString& a, char16_t b);
inline awNarrowString& operator+=(awNarrowString& a, const awNarrowString& b) { return a.append(b); }
inline awWideString& operator+=(awWideString& a, const awWideString& b) { return a.append(b); }

inline bool operator==(const awNarrowString& a, const awNarrowString& b) { return a.compare(b) == 0; }
inline bool operator!=(const awNarrowString& a, const awNarrowString& b) { return a.compare(b) != 0; }
inline bool operator<(const awNarrowString& a, const awNarrowString& b) { return a.compare(b) < 0; }
inline bool operator<=(const awNarrowString& a, const awNarrowString& b) { return a.compare(b) <= 0; }
inline bool operator>(const awNarrowString& a, const awNarrowString& b) { return a.compare(b) > 0; }
inline bool operator>=(const awNarrowString& a, const awNarrowString& b) { return a.compare(b) >= 0; }
inline bool operator==(const awNarrowString& a, const char* b) { return a.compare(b) == 0; }

inline bool operator==(const awWideString& a, const awWideString& b) { return a.compare(b) == 0; }
inline bool operator!=(const awWideString& a, const awWideString& b) { return a.compare(b) != 0; }
inline bool operator<(const awWideString& a, const awWideString& b) { return a.compare(b) < 0; }
inline bool operator<=(const awWideString& a, const awWideString& b) { return a.compare(b) <= 0; }
inline bool operator>(const awWideString& a, const awWideString& b) { return a.compare(b) > 0; }
inline bool operator>=(const awWideString& a, const awWideString& b) { return a.compare(b) >= 0; }
bool operator==(const awWideString& a, const char16_t* b);

} // namespace Tessarine::fbx
