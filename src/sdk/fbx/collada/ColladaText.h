#pragma once
// Text helpers of the COLLADA reader and writer: the one number parser of the interchange formats (integers,
// doubles, words and fixed-size number lists, locale-free, on std::from_chars), number output as the shortest text
// that reads back to the same double (std::to_chars), vector and matrix texts, percent decoding and encoding of URI
// texts, and the shader-parameter semantic view ("TEXCOORD" plus an index) on binding-table entries.
//
// Every parser takes the text, an output and an optional out pointer that receives the position after what it
// consumed (white space, a sign, the digits read). A null text fails. Nothing here reads or changes the C locale.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/shading/FbxBindingEntryAccessor.h"

#include <string>

namespace Tessarine::fbx {

class FbxAffineMatrix;
class FbxMatrix4x4;

// White space as the parsers skip it: blank, tab, line feed, carriage return, vertical tab and form feed.
inline bool IsColladaSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// White space, an optional '+' or '-', decimal digits. Without a digit: 0 and false. A value outside 32 bits: 0
// and false (the digits are consumed).
bool ParseIntText(const char* text, int& out, const char** end = nullptr);
// White space, optional sign, digits, optional '.' and digits, optional 'e'/'E' with optional sign and digits;
// at least one mantissa digit. A value too large for a double: +infinity and false; one too small: a signed zero
// and true. Without a digit: 0 and false.
bool ParseDoubleText(const char* text, double& out, const char** end = nullptr);
// A value of an XML document's list of doubles (a <float_array>): ParseDoubleText's numbers, and the words XML
// Schema writes for what is no finite number, "INF", "-INF", "+INF" and "NaN", read as what they are (true).
bool ParseXmlDoubleText(const char* text, double& out, const char** end = nullptr);
// White space, then the run of characters up to the next white space; an empty run fails (out untouched).
bool ParseWordText(const char* text, FbxText& out, const char** end = nullptr);
// Fixed-size lists: each value as ParseDoubleText, one after the other; true only when all of them parse.
bool ParseDouble2Text(const char* text, double (&out)[2], const char** end = nullptr);
bool ParseDouble3Text(const char* text, double (&out)[3], const char** end = nullptr);
bool ParseDouble4Text(const char* text, double (&out)[4], const char** end = nullptr);
// x, y, z of the vector (w untouched).
bool ParseVector3Text(const char* text, FbxVec4d& out, const char** end = nullptr);
bool ParseVector4Text(const char* text, FbxVec4d& out, const char** end = nullptr);
// Three values through the value type's element access (out[0], out[1], out[2]).
template <typename T>
bool ParseIndexed3Text(const char* text, T& out, const char** end = nullptr)
{
    double values[3];
    const bool ok = ParseDouble3Text(text, values, end);
    if (ok) {
        out[0] = values[0];
        out[1] = values[1];
        out[2] = values[2];
    }
    return ok;
}

// The shortest text that reads back to the same double ("1", "0.5", "1e-07"); NaN and infinities in the XML
// schema forms "NaN", "INF", "-INF".
FbxText DoubleToText(double value);
// The same, appended.
void AppendDoubleText(std::string& out, double value);
// The four components, each as DoubleToText, joined by one blank.
FbxText Vector4ToText(const FbxVec4d& value);
// Columns 0 to 3 of the affine matrix (rows 0 to 3 each) through Vector4ToText, joined by one blank: the transpose
// of the FBX layout, with the translation last in each group of four.
FbxText MatrixToText(const FbxAffineMatrix& matrix);

// Each "%" and the two hexadecimal digits after it become the byte they give; a "%" not followed by two
// hexadecimal digits makes the whole result empty.
FbxText DecodePercentText(const char* text);
// The reverse for URI texts written into a document: '%', blanks, control bytes, bytes above 0x7E and the
// characters a URI reference cannot hold as they are ('"', '<', '>', '\\', '^', '`', '{', '|', '}', '#' except
// in a leading fragment) become "%XX"; every other byte stays.
FbxText EncodePercentText(const char* text);

// The number readers under the names the interchange readers use: the same parser as the functions above.
struct TextNumbers {
    static bool ReadDouble(double& out, const char* text, const char** end = nullptr)
    {
        return ParseDoubleText(text, out, end);
    }
    static bool ReadInt(int& out, const char* text, const char** end = nullptr) { return ParseIntText(text, out, end); }
    static bool ReadDoubles3(double (&out)[3], const char* text, const char** end = nullptr)
    {
        return ParseDouble3Text(text, out, end);
    }
    static bool ReadDoubles4(double (&out)[4], const char* text, const char** end = nullptr)
    {
        return ParseDouble4Text(text, out, end);
    }
    // x, y, z, then w = 1 on success.
    static bool ReadPoint(FbxVec4d& out, const char* text, const char** end = nullptr);
    // 16 values; value 4i + j goes to row j, column i. Out untouched on failure.
    static bool ReadMatrix(FbxAffineMatrix& out, const char* text, const char** end = nullptr);
    static bool ReadMatrix(FbxMatrix4x4& out, const char* text, const char** end = nullptr);
    static bool ReadToken(FbxText& out, const char* text, const char** end = nullptr)
    {
        return ParseWordText(text, out, end);
    }
};

// The semantic of a shader parameter on one side of a binding entry: "TEXCOORD1" is semantic "TEXCOORD", index 1.
class FbxSemanticEntryView : public FbxBindingEntryAccessor {
public:
    static constexpr const char* kKindName = "FbxSemanticEntry";
    // With create set, a side of another kind is stamped with this kind.
    FbxSemanticEntryView(FbxBindingEntry* entry, bool asSource, bool create);
    ~FbxSemanticEntryView() override = default;
    const char* GetKindName() const override { return kKindName; }

    void SetSemantic(const char* semantic);
    // The side's text; without the index, trailing digits are removed when at least two characters stay before
    // them ("TEXCOORD1" gives "TEXCOORD"; "12" and "T1" stay whole).
    FbxText GetSemantic(bool withIndex) const;
    // The digits after the semantic as a number; 0 without digits.
    int GetIndex() const;
};

} // namespace Tessarine::fbx
