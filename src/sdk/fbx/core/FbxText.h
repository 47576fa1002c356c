#pragma once
// FbxText: the byte string of the FBX library (names, paths, messages). One
// pointer to a NUL-terminated buffer on the FBX heap; the empty text points to
// one shared static byte and costs no allocation. Lengths are measured, not
// stored, and every change of length resizes the buffer to exactly length + 1.
// Lengths and indexes are 32-bit; an operation whose result would not fit
// fails and leaves the text unchanged.
//
// Beside it: the conversions between UTF-8, UTF-16 and the process locale's
// narrow code set ("ANSI"), FbxScopedBuffer for their results, and
// PrintToBuffer, the library's bounded formatted printing.

#include "sdk/fbx/core/FbxMemory.h"

#include <compare>
#include <cstddef>

namespace Tessarine::fbx {

class FbxText {
public:
    // Pad modes and trim modes.
    static constexpr int kPadRight = 0;
    static constexpr int kPadLeft = 1;
    static constexpr int kPadBoth = 2;
    static constexpr int kTrimRight = 0;
    static constexpr int kTrimLeft = 1;
    static constexpr int kTrimBoth = 2;

    FbxText() noexcept;
    FbxText(const FbxText& other);
    FbxText(FbxText&& other) noexcept;
    FbxText(const char* chars);            // null gives the empty text
    FbxText(const char* chars, int count); // exactly count bytes
    FbxText(char c, int count);            // count copies of c
    explicit FbxText(int value);           // "%d"
    explicit FbxText(float value);         // "%f"
    explicit FbxText(double value);        // "%f"
    // The two byte ranges joined.
    FbxText(int count1, const char* chars1, int count2, const char* chars2);
    ~FbxText();

    // Access. Callers may write inside the current length through GetBuffer.
    const char* GetChars() const { return mBuffer; }
    const char* GetCString() const { return mBuffer; }
    char* GetBuffer() { return mBuffer; }
    int GetLength() const;
    int GetSize() const { return GetLength(); }
    bool IsEmpty() const;
    const char* GetCharsFrom(int index) const;
    char CharAt(int index) const;
    void Swap(FbxText& other) noexcept;

    // Assignment (alias-safe: the source may lie inside this text).
    FbxText& operator=(const FbxText& other);
    FbxText& operator=(FbxText&& other) noexcept;
    FbxText& operator=(const char* chars) { return AssignChars(chars); }
    FbxText& AssignChars(const char* chars);
    FbxText& AssignCharsN(const char* chars, int maximum);
    FbxText& AssignChar(char c);
    FbxText& AssignInt(int value);
    FbxText& AssignFloat(float value);
    FbxText& AssignDouble(double value);
    FbxText& Clear();
    // Core setter: exactly length bytes from source; false when the buffer
    // cannot be resized (the text is then unchanged).
    bool SetChars(int length, const char* source);
    // Installs a fresh buffer of length + 1 bytes (NUL at length, contents
    // before it undefined) and hands the old owned buffer (null for the
    // shared empty one) to the caller, who releases it with MemRelease.
    // Length 0 empties the text; a negative length frees and answers false.
    bool ReplaceBuffer(int length, char** oldBuffer);
    bool AllocateLength(int length);
    char* DetachBuffer();
    void ForgetBuffer();
    void ReleaseBuffer();
    void ReleaseBufferOnce();

    // Appending (alias-safe). A failed resize leaves the text unchanged.
    FbxText& operator+=(const FbxText& other);
    FbxText& operator+=(const char* chars) { return AppendChars(chars); }
    FbxText& operator+=(char c) { return AppendChar(c); }
    FbxText& AppendChars(const char* chars);
    FbxText& AppendCharsN(int count, const char* chars);
    FbxText& AppendCharsMax(const char* chars, int maximum); // null or maximum 0 empties the text
    FbxText& AppendChar(char c);
    FbxText& AppendInt(int value);
    FbxText& AppendFloat(float value);
    FbxText& AppendDouble(double value);

    // -1, 0 or 1 in unsigned byte order; null counts as empty.
    int Compare(const char* chars) const;
    // Lower-casing comparison in the "C" locale.
    int CompareNoCase(const char* chars) const;

    // Pieces, case and search. Indexes count bytes from 0.
    FbxText Mid(int start, int count) const;
    FbxText MidToEnd(int start) const;
    FbxText Left(int count) const;
    FbxText Right(int count) const;
    bool CopyRange(FbxText& target, int count, int start) const;
    FbxText ToUpper() const;
    FbxText ToLower() const;
    FbxText Pad(int mode, int length, char c = ' ') const;
    FbxText Trim(int mode, char c = 0) const; // c = 0 strips white space
    int FindChar(char c, int start = 0) const;
    int Find(const char* pattern, int start = 0) const;
    int FindOneOf(const char* set, int start = 0) const;
    int ReverseFindChar(char c) const;
    bool ReplaceFirstFrom(const char* pattern, const char* replacement, int start = 0);
    bool ReplaceFirstAt(const char* pattern, const char* replacement, int& start);
    bool ReplaceAll(const char* pattern, const char* replacement); // false for an empty pattern
    bool ReplaceChar(char from, char to);
    int CountTokens(const char* set) const;
    FbxText TokenAt(int index, const char* set) const;
    static bool CharInSet(char c, const char* set);

private:
    bool IsShared() const;
    bool Resize(size_t length);
    FbxText& AppendRange(const char* chars, size_t count);

    char* mBuffer;
};

// Joining into a new text.
FbxText operator+(const FbxText& a, const FbxText& b);
FbxText operator+(const FbxText& a, const char* b);
FbxText operator+(const char* a, const FbxText& b);
FbxText operator+(const FbxText& a, char b);
FbxText operator+(char a, const FbxText& b);
FbxText operator+(const FbxText& a, int b);
FbxText operator+(int a, const FbxText& b);
FbxText operator+(const FbxText& a, float b);
FbxText operator+(float a, const FbxText& b);
FbxText operator+(const FbxText& a, double b);

// Byte-wise order (unsigned bytes; a proper prefix is less); the key order of
// every text-keyed map. A null string counts as empty.
bool operator==(const FbxText& a, const FbxText& b);
bool operator==(const FbxText& a, const char* b);
std::strong_ordering operator<=>(const FbxText& a, const FbxText& b);
std::strong_ordering operator<=>(const FbxText& a, const char* b);

// The owner of a conversion result: releases it with MemRelease.
template <typename T>
class FbxScopedBuffer {
public:
    FbxScopedBuffer() = default;
    explicit FbxScopedBuffer(T* block) : mBlock(block) {}
    FbxScopedBuffer(const FbxScopedBuffer&) = delete;
    FbxScopedBuffer& operator=(const FbxScopedBuffer&) = delete;
    ~FbxScopedBuffer() { Reset(); }

    T* Get() const { return mBlock; }
    T** Out()
    {
        Reset();
        return &mBlock;
    }
    T* Detach()
    {
        T* block = mBlock;
        mBlock = nullptr;
        return block;
    }
    void Reset()
    {
        if (mBlock) MemRelease(mBlock);
        mBlock = nullptr;
    }

private:
    T* mBlock = nullptr;
};

// The UTF-8 <-> UTF-16 codecs under the conversions below, for callers that
// convert into their own buffers. DecodeUtf8 reads length bytes followed by a
// NUL into out (room for length + 1 units); EncodeUtf8 reads NUL-terminated
// UTF-16 into out (room for 3 x units + 1 bytes). Both stop at the first NUL,
// write it, and return the units written with it; ill-formed input becomes
// U+FFFD.
size_t DecodeUtf8(const unsigned char* in, size_t length, char16_t* out);
size_t EncodeUtf8(const char16_t* in, unsigned char* out);

// Character-set conversions of a whole NUL-terminated input, terminator
// included. Each sets *out to null first, then to a new MemAllocate block the
// caller releases; a null input leaves it null. *reported (optional) receives
// the output buffer's size as below. Each returns the number of output units
// written, terminator included, or 0 on failure or null input. Invalid UTF-8
// or lone surrogates become U+FFFD; characters the locale's code set lacks
// become '?' (and undecodable locale bytes U+FFFD).
//
// UTF-8 -> UTF-16: buffer of n + 1 code units (zero-filled), reports n + 1.
size_t ConvertUtf8ToWide(const char* in, char16_t** out, size_t* reported = nullptr);
// UTF-16 -> UTF-8: buffer of 3 x w + 1 bytes (enough for any input), reports
// the buffer's bytes.
size_t ConvertWideToUtf8(const char16_t* in, char** out, size_t* reported = nullptr);
// UTF-16 -> locale code set: reports the buffer's bytes.
size_t ConvertWideToAnsi(const char16_t* in, char** out, size_t* reported = nullptr);
// Locale code set -> UTF-16: buffer of n + 1 code units, reports n + 1.
size_t ConvertAnsiToWide(const char* in, char16_t** out, size_t* reported = nullptr);
// Locale code set -> UTF-8 and back, through UTF-16; report the output bytes.
size_t ConvertAnsiToUtf8(const char* in, char** out, size_t* reported = nullptr);
size_t ConvertUtf8ToAnsi(const char* in, char** out, size_t* reported = nullptr);

// Lower-casing comparison in the "C" locale of two texts (null counts as
// empty): the difference of the first unequal lower-cased bytes, else 0.
int FbxCompareNoCase(const char* a, const char* b);

// Bounded formatted printing (vsnprintf): always NUL-terminated within
// capacity when capacity > 0; returns vsnprintf's result.
int PrintToBuffer(char* buffer, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

} // namespace Tessarine::fbx
