#pragma once

#include <cstdint>

namespace Tessarine::c4dfile {

// Encodings of 8-bit text a GeString converts to and from.
enum StringEncoding : std::int32_t {
    EncodingCodePage = 0,      // Windows-1252 table, two-byte codes honoured, \uXXXX decodes
    EncodingSingleByte = 1,    // one byte per character
    EncodingSevenBit = 2,      // above 127 becomes "_"
    EncodingEscaped = 3,       // above 127 as \uXXXX
    EncodingUtf8 = 4,          // one to three bytes per character
    EncodingEntityEscaped = 5, // above 127 as &#xXXXX;
};

// The library's string: a counted array of UTF-16 code units (no surrogate
// handling), not terminated; buffers grow in steps of 16 characters and
// are never shrunk.
class GeString {
public:
    GeString() = default;
    GeString(const GeString& source);
    GeString(GeString&& source) noexcept;
    // Decodes 0-terminated 8-bit text.
    GeString(const char* text, std::int32_t encoding);
    // Takes UTF-16 characters (count -1: up to a 0 character).
    GeString(const char16_t* chars, std::int32_t count);
    ~GeString();

    GeString& operator=(const GeString& source)
    {
        Assign(source);
        return *this;
    }
    GeString& operator=(GeString&& source) noexcept;

    void Assign(const GeString& source);
    std::int32_t SetCString(const char* text, std::int32_t length, std::int32_t encoding);
    void SetUtf16(const char16_t* chars, std::int32_t count);
    void SetLength(std::int32_t n, char16_t fill);
    void Reserve(std::int32_t n);

    std::int32_t GetLength() const { return length; }
    std::int32_t GetCapacity() const { return capacity; }
    const char16_t* GetChars() const { return chars; }
    // The character at a position; 0 outside the string.
    char16_t GetChar(std::int32_t position) const
    {
        return (position >= 0 && position < length && chars) ? chars[position] : char16_t(0);
    }
    void SetChar(std::int32_t position, char16_t c)
    {
        if (position >= 0 && position < length && chars) chars[position] = c;
    }

    bool HasContent() const { return chars != nullptr && length != 0; }
    std::int32_t GetCString(char* buffer, std::int32_t size, std::int32_t encoding) const;
    std::int32_t GetCStringLength(std::int32_t encoding) const;
    // A 0-terminated copy from the value allocator (released with
    // detail::ValueFree); null for an empty result.
    char* GetCStringCopy(std::int32_t encoding) const;

    void Insert(std::int32_t position, const GeString& source, std::int32_t start = -1, std::int32_t end = -1);
    void Append(const GeString& source) { Insert(length, source, -1, -1); }
    static GeString Concat(const GeString& first, const GeString& second);
    void Delete(std::int32_t position, std::int32_t count);
    GeString SubString(std::int32_t position, std::int32_t count) const;
    GeString TrimTrailingSpaces() const;
    bool FindFirst(const GeString& needle, std::int32_t* position, std::int32_t start) const;

    std::int32_t Compare(const GeString& other) const;
    std::int32_t CompareNoCase(const GeString& other) const;
    bool Differs(const GeString& other) const { return Compare(other) != 0; }
    bool DiffersNoCase(const GeString& other) const { return CompareNoCase(other) != 0; }

    static GeString FromInt(std::int32_t value);
    static GeString FromFloat(double value, std::int32_t digits, std::int32_t precision, bool exponent, char16_t fill);

private:
    bool SizeForOverwrite(std::int32_t n);
    void Release();

    std::int32_t capacity = 0;
    std::int32_t length = 0;
    char16_t* chars = nullptr;
};

// The process-wide code-page tables (Windows-1252), filled once before any
// conversion: a byte or two-byte code to a character and back; 0 = none.
char16_t CodePageToChar(std::uint16_t code);
std::uint16_t CharToCodePage(char16_t c);

} // namespace Tessarine::c4dfile
