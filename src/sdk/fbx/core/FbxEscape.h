#pragma once
// Reversible escaping of object names for formats that accept only letters
// and digits, and the event type ids.
//
// Byte mode writes a refused byte as "FBXASC" and its value in three decimal
// digits; wide mode writes a refused UTF-16 code unit as "FBXCHR" and five
// upper-case hexadecimal digits.

#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

// A growable array of UTF-16 code units on the FBX heap.
class FbxWideCharArray {
public:
    FbxWideCharArray() = default;
    FbxWideCharArray(const FbxWideCharArray&) = delete;
    FbxWideCharArray& operator=(const FbxWideCharArray&) = delete;
    ~FbxWideCharArray();

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    const char16_t* GetData() const { return mData; }
    char16_t operator[](int index) const { return mData[index]; }

    // Inserts the unit at index (clamped to the count); grows by one or by
    // doubling. Returns the new element's index, -1 for a negative index or
    // when the storage cannot grow.
    int InsertAt(int index, char16_t value, bool growByOne = false);
    int Append(char16_t value) { return InsertAt(mCount, value); }
    // Makes room for at least capacity units; false when it cannot.
    bool Reserve(int capacity);

private:
    int mCount = 0;
    int mCapacity = 0;
    char16_t* mData = nullptr;
};

// Appends count chars, each sign-extended to 16 bits.
void AppendNarrowChars(FbxWideCharArray& array, const char* chars, int count);

// Index of the last occurrence of c in the NUL-terminated string, -1 when
// absent or when the string is null.
int WideReverseFind(char16_t c, const char16_t* chars);

// Escapes every character of the name that is neither an ASCII letter or
// digit nor in the allowed set; with firstMustBeLetter the first character
// must also be a letter (or allowed). Returns true when the name changed.
bool EscapeName(FbxText& name, bool firstMustBeLetter, FbxText allowed, bool byteMode);
bool EscapeNameBytes(FbxText& name, bool firstMustBeLetter, FbxText allowed);

// Decodes the escape sequences of one kind ("FBXASC" when the name has any,
// else "FBXCHR"). Returns true when a marker was found. Decoded characters
// are never read again as part of a marker.
bool UnescapeName(FbxText& name);

// The id of an event type, handed out from 2 in the order of first request;
// the same name always gives the same id. -1 for a null name.
int GetEventTypeId(const char* typeName);

// Base of the event objects.
class FbxEventBase {
public:
    virtual ~FbxEventBase() = default;
    virtual int GetTypeId() const = 0;
    virtual const char* GetEventName() const = 0;
};

} // namespace Tessarine::fbx
