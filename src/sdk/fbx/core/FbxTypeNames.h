// The built-in data type of each basic type code, the older type names the
// FBX 6 and 7 writers emit for properties without the animatable flag, and
// the parsers that turn a property value's text form into a typed value.
#pragma once

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxValueType.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxText;

// The built-in data type registered for a basic type code: "Byte" for 1 ...
// "DateTime" for 23, "Enum" for both 17 and -17; the undefined type for any
// other code (and for every code while no manager has registered the types).
const FbxValueType& GetDataTypeForCode(int32_t basicType);

// The name written as the type of a non-animatable property: the row of the
// type itself when it has one, else the first row of the same basic type
// code, else "unknown".
const char* GetLegacyTypeName(const FbxValueType& type);

// Number of rows of the older-name table, and row i: the older name and the
// registered name of the row's data type (null past the end).
int GetLegacyTypeNameCount();
const char* GetLegacyTypeNameAt(int row, const char** registeredName = nullptr);

// Text parsers. Each reads the text as a NUL-terminated string, never fails
// (text that is not a number gives 0) and answers true. Integers read with
// optional leading white space and sign, decimal digits, and saturate at the
// limits of the type they are read in:
//   Int (and the 8- and 16-bit forms, which keep the low bits): 32-bit signed;
//   UInt: 32-bit unsigned, a leading "-" negates modulo 2^32 ("-1" reads as
//   4294967295);
//   LongLong, ULongLong: the full 64 bits (a leading "-" on the unsigned form
//   negates modulo 2^64).
// Bool is true exactly for "true". Double reads a C-locale floating-point
// number; HalfFloat narrows it to float and then to half.
bool ParseTextAsDouble(double& out, const FbxText& text);
bool ParseTextAsBool(bool& out, const FbxText& text);
bool ParseTextAsInt(int32_t& out, const FbxText& text);
bool ParseTextAsChar(int8_t& out, const FbxText& text);
bool ParseTextAsUChar(uint8_t& out, const FbxText& text);
bool ParseTextAsShort(int16_t& out, const FbxText& text);
bool ParseTextAsUShort(uint16_t& out, const FbxText& text);
bool ParseTextAsUInt(uint32_t& out, const FbxText& text);
bool ParseTextAsLongLong(int64_t& out, const FbxText& text);
bool ParseTextAsULongLong(uint64_t& out, const FbxText& text);
bool ParseTextAsHalfFloat(FbxHalfFloat& out, const FbxText& text);

// The same parsers on NUL-terminated characters (null reads as "").
int32_t ParseCharsAsInt(const char* chars);
uint32_t ParseCharsAsUInt(const char* chars);
int64_t ParseCharsAsLongLong(const char* chars);
uint64_t ParseCharsAsULongLong(const char* chars);
double ParseCharsAsDouble(const char* chars);

} // namespace Tessarine::fbx
