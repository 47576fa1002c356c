#pragma once
// The text form of the FBX field file: a parser that hands what it finds to a sink, in file order, and a
// formatter that lays fields, values, blocks and comments out as text.
//
//   ; FBX 7.5.0 project file
//   Objects:  {
//       Model: 2035615390896, "Model::Cube", "Mesh" {
//           Shading: T
//           Vertices: *6 {
//               a: 1,1,1,-1,0.5,2
//           }
//       }
//   }
//
// A field is a name and a colon, its values separated by commas (possibly over several lines, with the comma at
// the end of a line or at the start of the next), and an optional nested block in braces.
// Values are numbers, quoted texts ('"' inside a text is written "&quot;"), bare letters and, in version 7
// files, arrays "*N { a: v,v,... }" whose count must equal the values given. ';' starts a comment up to the
// line end. Raw bytes are quoted base64 texts, decoded by the reader of the value (FbxAsciiDecodeBytes).
//
// Numbers are read with std::from_chars and written with std::to_chars: the process locale plays no part,
// and a double or float written reads back to the same bits.

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFieldRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// Deepest nesting of blocks a text file may have; deeper files are corrupted.
constexpr int kFbxAsciiMaxDepth = 256;

// What the parser finds, in file order. Every call answers false to stop the parse (the parser then reports
// the file corrupted unless the status already holds an error). Texts are passed with their length; they are
// not NUL-terminated and stay valid only during the call.
class FbxAsciiFieldSink {
public:
    virtual ~FbxAsciiFieldSink() = default;

    // A field "name:" of the current block.
    virtual bool BeginField(const char* name, size_t length) = 0;
    // The current field is complete (after its block, when it has one).
    virtual bool EndField() = 0;
    // The current field opens a nested block; its fields follow until EndBlock.
    virtual bool BeginBlock() = 0;
    virtual bool EndBlock() = 0;

    // A number without fraction or exponent that fits 64 bits; `token` is the number as written.
    virtual bool AddInteger(int64_t value, const char* token, size_t length) = 0;
    // Any other number (also "inf" and "nan").
    virtual bool AddDouble(double value, const char* token, size_t length) = 0;
    // A quoted text, "&quot;" turned into '"' (a text holding "&quot;" itself therefore reads back with '"').
    virtual bool AddText(const char* chars, size_t length) = 0;
    // A bare word such as T, Y or n.
    virtual bool AddLetters(const char* chars, size_t length) = 0;
    // A version 7 array "*N { a: ... }": N integers, or N doubles when one of its values is not an integer.
    virtual bool AddIntegerArray(const int64_t* values, size_t count) = 0;
    virtual bool AddDoubleArray(const double* values, size_t count) = 0;

    // After a call answered false for a reason of the sink's own (a bound on what it keeps, not the text's form):
    // sets the status to that refusal at the place where the parse stopped and answers true. False (the default):
    // the parser reports the file corrupted there.
    virtual bool SetRefusal(FbxErrorState& /*status*/, const FbxPlace& /*place*/) const { return false; }
};

// Parses size bytes of text into the sink. False with status 7 "File is corrupted %s" (with fileName) for
// text that breaks the form: unbalanced braces or quotes, a value outside a field, a malformed number, an
// array whose count disagrees with its values, blocks nested deeper than kFbxAsciiMaxDepth, a NUL byte
// outside a text. Memory grows with the bytes read, never with counts the file states.
bool FbxParseAsciiFields(const char* data, size_t size, FbxAsciiFieldSink& sink, FbxErrorState* status,
                         const char* fileName);

// The version of the comment line "; FBX 7.5.0 project file" that opens a text file (7500 here: major * 1000 +
// minor * 100 + revision); -1 when the text does not open with one.
int FbxAsciiPreambleVersion(const char* data, size_t size);

// The file version of a parsed text file: the "FBXVersion" of its "FBXHeaderExtension" block when it has one, else
// the version of its opening comment line; -1 when it has neither.
int FbxAsciiFileVersion(const FbxFieldSection& section, const char* data, size_t size);

// Decodes a base64 text value into bytes; false (out emptied) when it is not valid base64.
bool FbxAsciiDecodeBytes(const char* chars, size_t length, std::vector<uint8_t>& out);

// Lays out the text form. The owner writes Text() out and calls Consume() whenever it likes (the formatter
// only appends). Calls follow the field file's write operations: BeginField, values, optionally
// BeginBlock ... EndBlock, EndField.
class FbxAsciiFieldWriter {
public:
    // Version 7 form: arrays as "*N { a: ... }"; otherwise arrays are plain value lists.
    void SetVersion7Form(bool on) { mVersion7 = on; }
    bool IsVersion7Form() const { return mVersion7; }
    // Longer lines before a value list breaks (the larger limits of long text lines).
    void SetLongLines(bool on) { mLineLimit = on ? kLongLineLimit : kShortLineLimit; }

    // "; FBX 7.5.0 project file", a rule and an empty line.
    void WritePreamble(int version);
    // ";" followed by the text, on a line of its own.
    void WriteComment(const char* text);

    void BeginField(const char* name);
    void EndField();
    void BeginBlock();
    void EndBlock();
    int Depth() const { return mDepth; }
    bool IsFieldOpen() const { return mFieldOpen; }

    void WriteInteger(int64_t value);
    void WriteUnsigned(uint64_t value);
    void WriteDouble(double value);
    void WriteFloat(float value);
    // Quoted; '"' becomes "&quot;".
    void WriteText(const char* chars, size_t length);
    void WriteText(const char* chars);
    // A letter bare, any other character as a one-character quoted text (a digit bare would read as a number).
    void WriteChar(char c);
    // Quoted base64.
    void WriteBytes(const void* bytes, size_t size);
    // A bare word as it stands (the caller keeps it free of delimiters).
    void WriteLetters(const char* chars, size_t length);

    // count elements of perElement values each, elements stride bytes apart (0: packed); bools as 0 and 1.
    void WriteIntArray(const int32_t* values, size_t count, size_t perElement = 1, size_t stride = 0);
    void WriteInt64Array(const int64_t* values, size_t count, size_t perElement = 1, size_t stride = 0);
    void WriteFloatArray(const float* values, size_t count, size_t perElement = 1, size_t stride = 0);
    void WriteDoubleArray(const double* values, size_t count, size_t perElement = 1, size_t stride = 0);
    void WriteBoolArray(const bool* values, size_t count, size_t perElement = 1, size_t stride = 0);

    const std::string& Text() const { return mOut; }
    void Consume() { mOut.clear(); }

    static constexpr size_t kShortLineLimit = 256;
    static constexpr size_t kLongLineLimit = 2048;

private:
    enum class Piece { Number, Text };
    void Separate(Piece piece);
    void BreakLine();
    void Indent();
    void AppendNumber(const char* chars, size_t length);
    template <typename T>
    void WriteArray(const T* values, size_t count, size_t perElement, size_t stride);
    template <typename T>
    void AppendValue(T value);

    std::string mOut;
    size_t mLineLength = 0; // characters written on the current line
    int mDepth = 0;
    int mValueCount = 0; // values of the open field
    bool mFieldOpen = false;
    bool mVersion7 = true;
    size_t mLineLimit = kShortLineLimit;
};

} // namespace Tessarine::fbx
