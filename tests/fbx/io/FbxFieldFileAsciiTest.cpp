/*
 * Checks the text form of FBX fields in both directions: text parsed into sink calls or records,
 * and values written or printed as text. The parser tests hand a text to AsciiParse, which drives
 * a recording sink whose one-line rendering is compared with a table entry; for refused texts the
 * status message is compared instead. The writer tests read their own output back, since a layout
 * that looks right could still lose a bit, a sign or a type. The later tests go through the record
 * model and the field file, where begin and end calls have to nest as the fields do.
 */
#include "sdk/fbx/io/FbxFieldFileAscii.h"

#include "sdk/fbx/io/FbxFieldFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Renders what the parser reports as one line: Name(values){...} with values typed as i:42, d:0.5, t:"x",
// w:T, ia[1,2], da[0.5,1].
class AsciiRecorder : public FbxAsciiFieldSink {
public:
    // The rendering that the tests compare. It grows over the whole parse and is not reset, so
    // each parse needs a recorder of its own.
    std::string out;
    // The latest double array, or the latest single double as a list of one.
    std::vector<double> lastDoubles;
    // Filled by integer arrays only. A plain list of integers reaches AddInteger value by value
    // and leaves this as it was.
    std::vector<int64_t> lastIntegers;
    // Quoted texts in the order they came, with their escapes already resolved by the parser. Bare
    // letters are not among them.
    std::vector<std::string> texts;

    // Setting mFirst after the parenthesis keeps the first value tight against it, while a sibling
    // field before this one still gets its space from Sep.
    bool BeginField(const char* name, size_t length) override
    {
        Sep();
        out.append(name, length);
        out += "(";
        mFirst = true;
        return true;
    }
    // A field with a block had its parenthesis closed by BeginBlock, so only a field without one
    // gets it here. For "B: 1 {C: "x"}" the calls give B(i:1 then ){ then C(t:"x") then }, and B's
    // own EndField adds nothing. The flag is cleared here so that the parent's next plain field
    // closes normally.
    bool EndField() override
    {
        if (!mInBlockTail) out += ")";
        mInBlockTail = false;
        mFirst = false;
        return true;
    }
    bool BeginBlock() override
    {
        // Ends the value list before the children start; EndField relies on this having been done.
        out += "){";
        mFirst = true;
        return true;
    }
    bool EndBlock() override
    {
        out += "}";
        mInBlockTail = true;
        return true;
    }
    // The token's own characters are ignored; the i: and d: prefixes show which type the parser
    // chose, so 232 and 232.0 would not render alike.
    bool AddInteger(int64_t value, const char*, size_t) override { return Value("i:" + std::to_string(value)); }
    bool AddDouble(double value, const char*, size_t) override
    {
        lastDoubles.assign(1, value);
        char buffer[40];
        // Seventeen significant digits tell any two doubles apart, so a value off by one bit
        // changes the rendering. That is also why 9223372036854775808 is expected as
        // 9.2233720368547758e+18.
        std::snprintf(buffer, sizeof(buffer), "d:%.17g", value);
        return Value(buffer);
    }
    bool AddText(const char* chars, size_t length) override
    {
        texts.emplace_back(chars, length);
        return Value("t:\"" + std::string(chars, length) + "\"");
    }
    bool AddLetters(const char* chars, size_t length) override { return Value("w:" + std::string(chars, length)); }
    bool AddIntegerArray(const int64_t* values, size_t count) override
    {
        lastIntegers.assign(values, values + count);
        std::string s = "ia[";
        for (size_t i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(values[i]);
        return Value(s + "]");
    }
    bool AddDoubleArray(const double* values, size_t count) override
    {
        lastDoubles.assign(values, values + count);
        std::string s = "da[";
        char buffer[40];
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(buffer, sizeof(buffer), "%s%.17g", i ? "," : "", values[i]);
            s += buffer;
        }
        return Value(s + "]");
    }

private:
    void Sep()
    {
        // No space goes in at the very start or just after an opening brace, which is how an empty
        // block renders as A(){} and a first child as A(){B(i:1)}.
        if (!mFirst && !out.empty() && out.back() != '{') out += " ";
        mFirst = false;
    }
    // Returns true like the sink's other calls, so the recorder itself never asks for a stop and a
    // refusal seen in these tests comes from the parser.
    bool Value(const std::string& v)
    {
        if (!mFirst) out += " ";
        mFirst = false;
        out += v;
        return true;
    }
    bool mFirst = true;
    // True from a block's closing brace until the EndField of the field that owns the block.
    bool mInBlockTail = false;
};

// One table row. The expected column is the recorder's rendering for accepted texts, and for
// refused ones the message that follows the file's name. The text is a C string, so a row cannot
// hold a NUL byte.
struct AsciiParseCase {
    const char* label;
    const char* text;
    const char* expected;
};

// The parser is handed exactly the text's bytes, in a block of that size with nothing after it (no closing
// NUL), so that a read past the end shows under the address checker.
std::unique_ptr<char[]> ExactBytes(const std::string& text)
{
    std::unique_ptr<char[]> bytes(new char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    return bytes;
}

// The bytes are freed on return, so a recorder may keep copies only, as AsciiRecorder does. The
// name case.fbx passed here is the one the expected messages begin with.
bool AsciiParse(const std::string& text, AsciiRecorder& recorder, FbxErrorState& status)
{
    const std::unique_ptr<char[]> bytes = ExactBytes(text);
    return FbxParseAsciiFields(bytes.get(), text.size(), recorder, &status, "case.fbx");
}

TEST(FbxFieldFileAscii, ParsesTheTextForms)
{
    // Some rows fix choices that are easy to break. One value with a fraction makes the whole
    // array a double array, while an empty one arrives as an integer array. A comma at a line's
    // end or at the next line's start continues the list, and two commas across a break add no
    // empty value: "1,0.5,\n,2" gives three. An integer past the 64-bit range becomes a double
    // instead of wrapping. A lone carriage return ends a line, and so also a comment.
    const AsciiParseCase cases[] = {
            {"empty", "", ""},
            {"comment only", "; FBX 7.5.0 project file\n; more\n", ""},
            {"no values", "Objects:  {\n}\n", "Objects(){}"},
            {"integers", "Version: 232\nId: -2035615390896\n", "Version(i:232) Id(i:-2035615390896)"},
            {"doubles", "P: 0.5,-1e-3, 1E2,+2.5", "P(d:0.5 d:-0.001 d:100 d:2.5)"},
            {"special doubles", "P: inf,-inf,-1.#INF,1.#QNAN", "P(d:inf d:-inf d:-inf d:nan)"},
            {"texts", "Model: 12, \"Model::Cube\", \"Mesh\" {\n}", "Model(i:12 t:\"Model::Cube\" t:\"Mesh\"){}"},
            {"text escapes", "T: \"say &quot;hi&quot;; ok, {x}\"", "T(t:\"say \"hi\"; ok, {x}\")"},
            {"text with line break", "T: \"a\nb\"", "T(t:\"a\nb\")"},
            {"bare letters", "Shading: T\nCulling: \"CullingOff\"\nK: 0,1.5,U,s,0,0,n",
             "Shading(w:T) Culling(t:\"CullingOff\") K(i:0 d:1.5 w:U w:s i:0 i:0 w:n)"},
            {"comments between", "A: 1 ; trailing \"quote\n; full line {\nB: 2", "A(i:1) B(i:2)"},
            {"fbx7 int array", "PolygonVertexIndex: *4 {\n\ta: 0,1,2,-4\n} ", "PolygonVertexIndex(ia[0,1,2,-4])"},
            {"fbx7 double array", "Vertices: *3 {\n a: 1,0.5,\n,2\n}", "Vertices(da[1,0.5,2])"},
            {"fbx7 empty array", "Edges: *0 {\n a: \n}\nNext: 1", "Edges(ia[]) Next(i:1)"},
            {"fbx7 empty array without a", "Edges: *0 {\n}", "Edges(ia[])"},
            {"fbx6 plain list over lines", "Vertices: 1,2,3\n,4.5,5\n\t\tPolygonVertexIndex: 0,-2",
             "Vertices(i:1 i:2 i:3 d:4.5 i:5) PolygonVertexIndex(i:0 i:-2)"},
            {"fbx6 list with commas at line ends", "Key: 0,1,\n\t\tL,2\nNext: 3", "Key(i:0 i:1 w:L i:2) Next(i:3)"},
            {"leading comma of raw content", "Content: , \"aGk=\"", "Content(t:\"aGk=\")"},
            {"nested blocks", "A:  {\n\tB: 1 {\n\t\tC: \"x\"\n\t}\n\tD: 2\n}\nE: 3",
             "A(){B(i:1){C(t:\"x\")} D(i:2)} E(i:3)"},
            {"big integers", "L: 9223372036854775807,-9223372036854775808,9223372036854775808",
             "L(i:9223372036854775807 i:-9223372036854775808 d:9.2233720368547758e+18)"},
            {"crlf", "A: 1,\r\n2\r\nB: T ; note\r\nC: 3", "A(i:1 i:2) B(w:T) C(i:3)"},
            {"carriage returns only", "; head\rA: 1 ; note\rB: 2", "A(i:1) B(i:2)"},
            {"byte order mark", "\xEF\xBB\xBF; FBX 7.5.0 project file\nA: 1", "A(i:1)"},
    };
    for (const auto& c : cases) {
        AsciiRecorder recorder;
        FbxErrorState status;
        EXPECT_TRUE(AsciiParse(c.text, recorder, status)) << c.label << ": " << status.GetMessage();
        EXPECT_EQ(recorder.out, c.expected) << c.label;
        // A successful parse has to leave the status clear as well as return true, since callers
        // may look at either.
        EXPECT_EQ(status.GetCode(), 0) << c.label;
    }
}

TEST(FbxFieldFileAscii, RefusesMalformedText)
{
    const AsciiParseCase cases[] = {
            {"value outside a field", "12\n", "line 1 (byte 0): a value outside a field"},
            {"unclosed block", "A:  {\n B: 1\n", "record \"A\" at line 3 (byte 12): the text ends inside a block"},
            {"stray close", "A: 1\n}\n", "line 2 (byte 5): a closing brace without its block"},
            {"stray open", "{ A: 1 }", "line 1 (byte 0): a block without its field name"},
            {"unclosed text", "A: \"abc\n", "record \"A\" at line 1 (byte 3): a text without its closing quote"},
            {"bad number", "A: 1.2.3", "record \"A\" at line 1 (byte 3): a number that cannot be read"},
            {"lone minus", "A: -", "record \"A\" at line 1 (byte 3): a number that cannot be read"},
            {"empty name", ": 1", "line 1 (byte 0): a character no token starts with"},
            {"array count beyond the text", "A: *1000000000 {\n a: 1\n}",
             "record \"A\" at line 1 (byte 3): an array of 1,000,000,000 values runs past the end of the text (10 "
             "characters left)"},
            {"array count beyond 64 bits", "A: *99999999999999999999999 {\n a: 1\n}",
             "record \"A\" at line 1 (byte 3): an array count too large to read"},
            {"array with fewer values", "A: *3 {\n a: 1,2\n}",
             "record \"A\" at line 1 (byte 3): an array of 3 values holds 2"},
            {"array with more values", "A: *1 {\n a: 1,2\n}",
             "record \"A\" at line 1 (byte 3): an array of 1 values holds 2"},
            {"array without brace", "A: *1 a: 1", "record \"A\" at line 1 (byte 6): an array count without its braces"},
            {"array with other name", "A: *1 {\n b: 1\n}",
             "record \"A\" at line 2 (byte 9): an array whose values are not under \"a:\""},
            {"array with a text", "A: *1 {\n a: \"x\"\n}",
             "record \"A\" at line 2 (byte 12): an array value that is not a number"},
            {"array with a letter", "A: *1 {\n a: T\n}",
             "record \"A\" at line 2 (byte 12): an array value that is not a number"},
            {"count without digits", "A: * {\n a: \n}",
             "record \"A\" at line 1 (byte 4): a '*' without an array count"},
            {"array cut short", "A: 1\nB: *4 {\n a: 1,2",
             "record \"B\" at line 2 (byte 8): the text ends inside an array"},
            {"nested field's line", "A: {\n  B: {\n    C: 1.x\n  }\n}\n",
             "record \"A\"/\"B\"/\"C\" at line 3 (byte 19): a number that cannot be read"},
            {"old line ends", "A: 1\rB: {\r  C: \"x\r",
             "record \"B\"/\"C\" at line 3 (byte 15): a text without its closing quote"},
    };
    for (const auto& c : cases) {
        AsciiRecorder recorder;
        FbxErrorState status;
        EXPECT_FALSE(AsciiParse(c.text, recorder, status)) << c.label;
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile) << c.label;
        // The message names the file, the fields down to the refused one, its line and byte, and why.
        EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted case.fbx: ") + c.expected)
                << c.label;
    }
    // A NUL byte in the middle of the text (the table's C texts stop at it).
    AsciiRecorder recorder;
    FbxErrorState status;
    // The explicit length of 9 carries the NUL into the string: four characters, the NUL, then
    // four more. Without it the text would end after "A: 1" and parse.
    EXPECT_FALSE(AsciiParse(std::string("A: 1\0B: 2", 9), recorder, status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
}

// A bad token that is the text's last byte (a star, an opening quote, a colon): refused where it stands, the
// parser reading none of the bytes after the text. Through the record model too, as the readers call it.
TEST(FbxFieldFileAscii, RefusesABadTokenAtTheTextsEnd)
{
    // The reported place depends on the token. A star without digits is reported just after the
    // star, which here equals the text's size, as in "A: *" with byte 4 of 4; an unclosed text is
    // reported at its opening quote. In the row where a colon follows "A: 1" on a new line, the
    // message still names A, because the bad token is met before that field has ended.
    const AsciiParseCase cases[] = {
            {"star last", "A: *", "record \"A\" at line 1 (byte 4): a '*' without an array count"},
            {"star alone", "*", "line 1 (byte 1): a '*' without an array count"},
            {"star after a value", "A: 1,\n\t*", "record \"A\" at line 2 (byte 8): a '*' without an array count"},
            {"quote last", "A: \"", "record \"A\" at line 1 (byte 3): a text without its closing quote"},
            {"quote alone", "\"", "line 1 (byte 0): a text without its closing quote"},
            {"open text last", "A: {\n B: \"x", "record \"A\"/\"B\" at line 2 (byte 9): a text without its closing quote"},
            {"colon last", "A: 1\n:", "record \"A\" at line 2 (byte 5): a character no token starts with"},
            {"colon alone", ":", "line 1 (byte 0): a character no token starts with"},
            {"colon after a name", "A::", "record \"A\" at line 1 (byte 2): a character no token starts with"},
    };
    for (const auto& c : cases) {
        AsciiRecorder recorder;
        FbxErrorState status;
        EXPECT_FALSE(AsciiParse(c.text, recorder, status)) << c.label;
        EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted case.fbx: ") + c.expected)
                << c.label;

        // The same bytes again through the entry that builds records, which has to pass on the
        // parser's message unchanged. The block is sized exactly here too, so this route is under
        // the same check for reads past the end.
        const std::string text = c.text;
        const std::unique_ptr<char[]> bytes = ExactBytes(text);
        FbxFieldSection section;
        FbxErrorState sectionStatus;
        EXPECT_FALSE(FbxParseAsciiFieldFile(bytes.get(), text.size(), section, sectionStatus, "case.fbx")) << c.label;
        EXPECT_EQ(sectionStatus.GetCode(), FbxErrorState::InvalidFile) << c.label;
        EXPECT_EQ(std::string(sectionStatus.GetMessage()), std::string("File is corrupted case.fbx: ") + c.expected)
                << c.label;
    }
}

TEST(FbxFieldFileAscii, NestingStopsAtTheLimit)
{
    // Opens and closes the same number of blocks, so the text is well formed at any depth and only
    // the depth can get it refused.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "N:  {\n";
        for (int i = 0; i < depth; ++i) text += "}\n";
        return text;
    };
    AsciiRecorder ok;
    FbxErrorState status;
    // The limit itself is still accepted; one level more is the first to be refused.
    EXPECT_TRUE(AsciiParse(nested(kFbxAsciiMaxDepth), ok, status));
    AsciiRecorder deep;
    EXPECT_FALSE(AsciiParse(nested(kFbxAsciiMaxDepth + 1), deep, status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    // Ten thousand opened blocks: refused without running out of stack.
    AsciiRecorder deeper;
    FbxErrorState deepStatus;
    EXPECT_FALSE(AsciiParse(nested(10000), deeper, deepStatus));
    EXPECT_EQ(deepStatus.GetCode(), FbxErrorState::InvalidFile);
}

TEST(FbxFieldFileAscii, ReadsThePreambleVersion)
{
    // The three numbers of the preamble become one: 7.5.0 gives 7500 and 6.1.0 gives 6100. A byte
    // order mark before the semicolon and a missing space after it are accepted. The answer is -1
    // when a number is missing, when the words "project file" fall on the next line, or when there
    // is no such comment at all.
    struct AsciiVersionRow {
        const char* text;
        int version;
    } rows[] = {
            {"; FBX 7.5.0 project file\n", 7500},
            {"; FBX 7.4.0 project file", 7400},
            {"; FBX 6.1.0 project file\r\n; more", 6100},
            {"\xEF\xBB\xBF; FBX 7.3.0 project file\n", 7300},
            {";FBX 5.8.0 project file", 5800},
            {"; FBX 7.5 project file", -1},
            {"; Kaydara FBX\n", -1},
            {"FBXHeaderExtension:  {", -1},
            {"", -1},
            {"; FBX 7.5.0\n project file", -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FbxAsciiPreambleVersion(row.text, std::strlen(row.text)), row.version) << row.text;
    }
}

// Values are written between BeginField and BeginBlock, children between BeginBlock and EndBlock,
// and EndField follows even after a block. The expected text fixes the separators too: a quoted
// text after another value gets a comma and a space, a number gets a comma alone, and a field
// without values has two spaces before its brace.
TEST(FbxFieldFileAscii, WritesTheFieldLayout)
{
    FbxAsciiFieldWriter writer;
    writer.WritePreamble(7500);
    // The writer adds only the semicolon, so the space after it in the output is the one that
    // starts this text.
    writer.WriteComment(" Object properties");
    writer.BeginField("Objects");
    writer.BeginBlock();
    writer.BeginField("Model");
    writer.WriteInteger(2035615390896);
    writer.WriteText("Model::Cube");
    writer.WriteText("Mesh");
    writer.BeginBlock();
    writer.BeginField("Shading");
    writer.WriteChar('T');
    writer.EndField();
    writer.BeginField("P");
    writer.WriteText("Lcl Translation");
    writer.WriteText("A");
    writer.WriteDouble(0.5);
    writer.WriteDouble(-1.0);
    // Printed as 0.1, the short text for a float. Widened to a double first, the same value would
    // need many more digits, 0.10000000149011612.
    writer.WriteFloat(0.1f);
    writer.EndField();
    writer.BeginField("Vertices");
    const double vertices[] = {1.0, 0.25, -3.0};
    // The counted form adds a level of its own: the values stand under "a:" one tab deeper than
    // the field, and the closing brace returns to the field's depth.
    writer.WriteDoubleArray(vertices, 3);
    writer.EndField();
    writer.EndBlock();
    writer.EndField();
    writer.EndBlock();
    writer.EndField();
    EXPECT_EQ(writer.Text(), "; FBX 7.5.0 project file\n"
                             "; ----------------------------------------------------\n\n"
                             "; Object properties\n"
                             "Objects:  {\n"
                             "\tModel: 2035615390896, \"Model::Cube\", \"Mesh\" {\n"
                             "\t\tShading: T\n"
                             "\t\tP: \"Lcl Translation\", \"A\",0.5,-1,0.1\n"
                             "\t\tVertices: *3 {\n"
                             "\t\t\ta: 1,0.25,-3\n"
                             "\t\t}\n"
                             "\t}\n"
                             "}\n");
    // Zero shows that the begin and end calls above balance.
    EXPECT_EQ(writer.Depth(), 0);
}

// What a writer produces reads back as the same values, to the bit.
TEST(FbxFieldFileAscii, WrittenValuesReadBack)
{
    // These are the values where a text form tends to lose something: a negative zero, the
    // smallest normal and denormal numbers, the largest finite one and both infinities.
    const double doubles[] = {0.1,
                              -0.0,
                              1.0 / 3.0,
                              6.02214076e23,
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              123456789.125};
    // Includes the largest float, the smallest normal one and the smallest denormal. 16777217 has
    // no float of its own and is already rounded to 16777216 before it is written.
    const float floats[] = {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777217.0f, -2.5f};
    // The lowest 32-bit value is spelled as a subtraction because 2147483648 does not fit an int,
    // so negating it would not be an int expression.
    const int32_t ints[] = {0, -1, 2147483647, -2147483647 - 1};
    const bool bools[] = {true, false, true};
    const char* awkward = "quote \" & text\nnext line; {brace}, comma";
    // Holds a zero, bytes above 127, a quote and a line break, none of which may end or alter the
    // encoded text.
    const uint8_t bytes[] = {0, 1, 2, 0xFF, 0x80, '"', '\n'};

    // Runs once with counted arrays in braces and once with plain lists, and expects the same
    // values from both.
    for (const bool version7 : {true, false}) {
        FbxAsciiFieldWriter writer;
        writer.SetVersion7Form(version7);
        writer.BeginField("D");
        for (double d : doubles) writer.WriteDouble(d);
        // Kept out of the doubles table because those are compared bit for bit, while a NaN only
        // has to come back as some NaN.
        writer.WriteDouble(std::numeric_limits<double>::quiet_NaN());
        writer.EndField();
        writer.BeginField("DA");
        writer.WriteDoubleArray(doubles, 5, 2); // five elements of two values
        writer.EndField();
        writer.BeginField("FA");
        writer.WriteFloatArray(floats, std::size(floats));
        writer.EndField();
        writer.BeginField("IA");
        writer.WriteIntArray(ints, 2, 1, 2 * sizeof(int32_t)); // every other one: 0, 2147483647
        writer.EndField();
        writer.BeginField("BA");
        writer.WriteBoolArray(bools, 3);
        writer.EndField();
        writer.BeginField("T");
        writer.WriteText(awkward);
        writer.WriteChar('n');
        // A comma left bare would read as a separator, so it has to come back as a quoted text,
        // while the 'n' before it comes back as bare letters.
        writer.WriteChar(',');
        // The largest unsigned 32-bit value; written through a signed type it would come back as
        // -1.
        writer.WriteUnsigned(4294967295u);
        writer.EndField();
        writer.BeginField("R");
        writer.WriteBytes(bytes, sizeof(bytes));
        writer.EndField();

        AsciiRecorder recorder;
        FbxErrorState status;
        ASSERT_TRUE(AsciiParse(writer.Text(), recorder, status)) << writer.Text();
        // Check exact bits through a second sink pass per field.
        struct Collect : AsciiRecorder {
            // One flat list per field, in the order the fields were begun, so D is 0 and R is 6.
            // Arrays in braces arrive in one call and plain lists value by value; adding both to
            // the same list lets one set of checks serve the two forms. Integers are widened to
            // double, which is exact for the sizes used here.
            std::vector<std::vector<double>> fields;
            bool BeginField(const char* n, size_t l) override
            {
                // The list has to exist before the field's first value, because the value calls
                // append to the last list.
                fields.emplace_back();
                return AsciiRecorder::BeginField(n, l);
            }
            bool AddInteger(int64_t v, const char* t, size_t l) override
            {
                fields.back().push_back(static_cast<double>(v));
                return AsciiRecorder::AddInteger(v, t, l);
            }
            bool AddDouble(double v, const char* t, size_t l) override
            {
                fields.back().push_back(v);
                return AsciiRecorder::AddDouble(v, t, l);
            }
            bool AddIntegerArray(const int64_t* v, size_t n) override
            {
                for (size_t i = 0; i < n; ++i) fields.back().push_back(static_cast<double>(v[i]));
                return AsciiRecorder::AddIntegerArray(v, n);
            }
            bool AddDoubleArray(const double* v, size_t n) override
            {
                fields.back().insert(fields.back().end(), v, v + n);
                return AsciiRecorder::AddDoubleArray(v, n);
            }
        } collect;
        ASSERT_TRUE(AsciiParse(writer.Text(), collect, status));
        ASSERT_EQ(collect.fields.size(), 7u);
        const auto& d = collect.fields[0];
        ASSERT_EQ(d.size(), std::size(doubles) + 1) << version7;
        for (size_t i = 0; i < std::size(doubles); ++i) {
            // Comparing bytes is stricter than equality: -0.0 equals 0.0 but differs in its sign
            // bit. Had the writer's text been read back as the integer 0, the sign would be gone
            // and this would fail.
            EXPECT_EQ(std::memcmp(&d[i], &doubles[i], sizeof(double)), 0) << i << " " << d[i];
        }
        EXPECT_TRUE(std::isnan(d.back()));
        const auto& da = collect.fields[1];
        // Five elements of two values each cover all ten entries of the table, so an element count
        // taken for a value count would show here.
        ASSERT_EQ(da.size(), 10u);
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(std::memcmp(&da[i], &doubles[i], sizeof(double)), 0) << i;
        const auto& fa = collect.fields[2];
        ASSERT_EQ(fa.size(), std::size(floats));
        // The text is short enough to name the float, not its exact double value. Text 0.1 reads
        // as the double 0.1, which differs from 0.1f until it is narrowed, so the comparison is
        // made as floats.
        for (size_t i = 0; i < fa.size(); ++i) EXPECT_EQ(static_cast<float>(fa[i]), floats[i]) << i;
        EXPECT_EQ(collect.fields[3], (std::vector<double>{0, 2147483647}));
        EXPECT_EQ(collect.fields[4], (std::vector<double>{1, 0, 1}));
        // The awkward text, the comma and the encoded bytes. The bare 'n' is not counted, since
        // letters do not go into this list.
        ASSERT_EQ(collect.texts.size(), 3u);
        EXPECT_EQ(collect.texts[0], awkward);
        EXPECT_EQ(collect.texts[1], ",");
        EXPECT_EQ(collect.fields[5], (std::vector<double>{4294967295.0}));
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(FbxAsciiDecodeBytes(collect.texts[2].data(), collect.texts[2].size(), decoded));
        EXPECT_EQ(decoded, std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));
        EXPECT_NE(collect.out.find("w:n"), std::string::npos);
    }
}

TEST(FbxFieldFileAscii, LongListsBreakLinesAndReadBack)
{
    std::vector<int32_t> values(3000);
    // A fixed scatter of values from -50000 to 50002, so that lengths and signs vary along the
    // list while each run sees the same data. Index 1 gives 7919 - 50000 = -42081.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i * 7919 % 100003) - 50000;
    for (const bool version7 : {true, false}) {
        for (const bool longLines : {false, true}) {
            FbxAsciiFieldWriter writer;
            writer.SetVersion7Form(version7);
            writer.SetLongLines(longLines);
            writer.BeginField("Indices");
            writer.WriteIntArray(values.data(), values.size());
            writer.EndField();
            const std::string& text = writer.Text();
            size_t longest = 0;
            for (size_t start = 0; start < text.size();) {
                size_t eol = text.find('\n', start);
                // A last line without a line break still counts, up to the text's end.
                if (eol == std::string::npos) eol = text.size();
                longest = std::max(longest, eol - start);
                start = eol + 1;
            }
            const size_t limit = longLines ? FbxAsciiFieldWriter::kLongLineLimit : FbxAsciiFieldWriter::kShortLineLimit;
            // The margin leaves room for a value that runs over the limit; the longest here has
            // six characters and a comma.
            EXPECT_LE(longest, limit + 16);
            AsciiRecorder recorder;
            FbxErrorState status;
            ASSERT_TRUE(AsciiParse(text, recorder, status));
            if (version7) {
                ASSERT_EQ(recorder.lastIntegers.size(), values.size());
                for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(recorder.lastIntegers[i], values[i]);
            } else {
                // A plain list arrives as single integers, each rendered with one "i:", and the
                // field's name has no colon, so the colons count the values. The array list cannot
                // be used, as it stays empty in this form.
                EXPECT_EQ(std::count(recorder.out.begin(), recorder.out.end(), ':'),
                          static_cast<std::ptrdiff_t>(values.size()));
            }
        }
    }
}

// Every prefix of a small file either parses or is refused as corrupted; none crashes.
TEST(FbxFieldFileAscii, TruncationAtEveryByte)
{
    const std::string text = "; FBX 7.5.0 project file\n"
                             "FBXHeaderExtension:  {\n"
                             "\tFBXVersion: 7500\n"
                             "\tCreator: \"Tess &quot;x&quot;\"\n"
                             "}\n"
                             "Objects:  {\n"
                             "\tGeometry: 1, \"Geometry::Cube\", \"Mesh\" {\n"
                             "\t\tVertices: *6 {\n\t\t\ta: 1,-1.5,2e3\n,4,5,6\n\t\t}\n"
                             "\t\tShading: T\n"
                             "\t\tContent: , \"aGVsbG8=\"\n"
                             "\t}\n"
                             "}\n";
    AsciiRecorder whole;
    FbxErrorState wholeStatus;
    // The full text has to parse first, or the refusals below could come from a mistake in the
    // text and not from the cut.
    ASSERT_TRUE(AsciiParse(text, whole, wholeStatus));
    int refused = 0;
    for (size_t n = 0; n < text.size(); ++n) {
        // A vector of just the prefix, not a view into the longer text, so that reading past the
        // cut is a read outside the allocation. At zero length its data pointer may be null, and
        // the parser has to accept that.
        std::vector<char> prefix(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n)); // exact size
        AsciiRecorder recorder;
        FbxErrorState status;
        const bool ok = FbxParseAsciiFields(prefix.data(), prefix.size(), recorder, &status, "cut.fbx");
        if (!ok) {
            ++refused;
            EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile) << n;
        }
    }
    // Cuts inside the preamble or right after a closed top-level block can still be valid files,
    // so not every prefix fails. Most of the text lies inside open blocks, which is why more than
    // half have to be refused.
    EXPECT_GT(refused, static_cast<int>(text.size() / 2));
}

TEST(FbxFieldFileAscii, DecodesBytes)
{
    std::vector<uint8_t> out;
    // The length counts the padding character: eight characters stand for five bytes.
    EXPECT_TRUE(FbxAsciiDecodeBytes("aGVsbG8=", 8, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
    // The vector still holds "hello" from the call before, so finding it empty shows that decoding
    // replaces the contents instead of appending.
    EXPECT_TRUE(FbxAsciiDecodeBytes("", 0, out));
    EXPECT_TRUE(out.empty());
    // Without its padding the text has seven characters, not a multiple of four, and is refused
    // instead of being completed.
    EXPECT_FALSE(FbxAsciiDecodeBytes("aGVsbG8", 7, out));
    EXPECT_FALSE(FbxAsciiDecodeBytes("aG!sbG8=", 8, out));
    EXPECT_TRUE(out.empty());
}

} // namespace

namespace {

// The version selects the array form: 7500 prints a count and braces, 6100 a plain list. The check
// inside is an EXPECT because an ASSERT returns without a value and cannot be used in a function
// that returns a string.
std::string AsciiPrint(const FbxFieldSection& section, int version = 7500)
{
    FbxFieldAsciiOptions options;
    options.fileVersion = version;
    std::string out;
    FbxErrorState status;
    EXPECT_TRUE(FbxPrintAsciiFieldFile(section, options, out, status)) << status.GetMessage();
    return out;
}

TEST(FbxFieldFileAsciiSection, ParsesIntoTheRecordModel)
{
    const std::string text = "; FBX 7.5.0 project file\n"
                             "Objects:  {\n"
                             "\tModel: 2035615390896, \"Model::Cube\", \"Mesh\" {\n"
                             "\t\tShading: T\n"
                             "\t\tP: \"Size\", \"double\", \"\",0.25\n"
                             "\t\tVertices: *3 {\n\t\t\ta: 1,0.5,2\n\t\t}\n"
                             "\t\tIndices: *2 {\n\t\t\ta: 0,-2\n\t\t}\n"
                             "\t}\n"
                             "\tEmpty:  {\n\t}\n"
                             "}\n";
    FbxFieldSection section;
    FbxErrorState status;
    ASSERT_TRUE(FbxParseAsciiFieldFile(text.data(), text.size(), section, status, "test.fbx")) << status.GetMessage();
    ASSERT_EQ(section.records.size(), 1u);
    const FbxFieldRecord& objects = section.records[0];
    EXPECT_EQ(objects.name, "Objects");
    EXPECT_TRUE(objects.values.empty());
    ASSERT_TRUE(objects.hasBlock);
    ASSERT_EQ(objects.children.size(), 2u);
    const FbxFieldRecord& model = objects.children[0];
    ASSERT_EQ(model.values.size(), 3u);
    // Text does not say how wide a number was, so a whole number becomes 'L' and one with a
    // fraction 'D'. Arrays follow the same rule with 'l' and 'd', whatever type they had before
    // they were printed.
    EXPECT_EQ(model.values[0].type, 'L');
    EXPECT_EQ(model.values[0].scalar.i, 2035615390896);
    EXPECT_EQ(model.values[1].type, 'S');
    EXPECT_EQ(model.values[1].Text(), "Model::Cube");
    EXPECT_EQ(model.values[1].flags & kFieldValueBare, 0);
    ASSERT_EQ(model.children.size(), 4u);
    const FbxFieldValue& shading = model.children[0].values.at(0);
    EXPECT_EQ(shading.type, 'S');
    EXPECT_EQ(shading.Text(), "T");
    // The flag is the only difference between a bare T and a quoted "T" in the record model.
    // Printing needs it to give back the same form.
    EXPECT_NE(shading.flags & kFieldValueBare, 0);
    const FbxFieldRecord& p = model.children[1];
    ASSERT_EQ(p.values.size(), 4u);
    // An empty text still counts as a value; dropping it would move 0.25 from index 3 to index 2.
    EXPECT_EQ(p.values[2].Text(), "");
    EXPECT_EQ(p.values[3].type, 'D');
    EXPECT_EQ(p.values[3].scalar.d, 0.25);
    const FbxFieldValue& vertices = model.children[2].values.at(0);
    EXPECT_EQ(vertices.type, 'd');
    EXPECT_EQ(vertices.count, 3u);
    std::vector<uint8_t> bytes;
    // The array's values are fetched as bytes through this call and then copied into doubles,
    // which avoids reading them through a pointer that may not be aligned for a double.
    ASSERT_TRUE(FbxFieldArrayBytes(vertices, bytes, &status, ""));
    double v[3];
    std::memcpy(v, bytes.data(), sizeof(v));
    EXPECT_EQ(v[1], 0.5);
    const FbxFieldValue& indices = model.children[3].values.at(0);
    EXPECT_EQ(indices.type, 'l');
    EXPECT_EQ(indices.count, 2u);
    const FbxFieldRecord& empty = objects.children[1];
    // An empty pair of braces leaves no children, so this flag is what separates it from a field
    // without a block.
    EXPECT_TRUE(empty.hasBlock);
    EXPECT_TRUE(empty.children.empty());

    // Printing and reading again gives the same records.
    const std::string printed = AsciiPrint(section);
    FbxFieldSection again;
    ASSERT_TRUE(FbxParseAsciiFieldFile(printed.data(), printed.size(), again, status, "test.fbx")) << printed;
    EXPECT_TRUE(FbxFieldRecordsEqual(section.records, again.records)) << printed;
    // Comparing the second printing as well shows that the text form is stable: once printed,
    // reading and printing it again changes nothing.
    EXPECT_EQ(AsciiPrint(again), printed);
}

// Records as the field file's writes build them: every value kind prints in its text form.
TEST(FbxFieldFileAsciiSection, PrintsEveryValueKind)
{
    FbxFieldSection section;
    FbxFieldRecord& comment = section.records.emplace_back();
    comment.name = " Object properties";
    comment.flags = kFieldRecordComment;
    FbxFieldRecord& record = section.records.emplace_back();
    record.name = "V";
    record.AddValue('Y').scalar.i = -2;
    record.AddValue('I').scalar.i = 7;
    record.AddValue('L').scalar.i = -9000000000;
    // A 'C' value prints as a letter when it holds one and as a number when it holds a small code:
    // 'T' gives T and 1 gives 1.
    record.AddValue('C').scalar.i = 'T';
    record.AddValue('C').scalar.i = 1;
    record.AddValue('Z').scalar.i = 'n';
    // A digit stored as a character is printed in quotes. Bare, it would read back as the number 0
    // and not as the character '0'.
    record.AddValue('Z').scalar.i = '0';
    // The scalar keeps a float widened to double, so the 'F' type is what tells the printer to
    // write 0.1 and not the longer digits of the widened value.
    record.AddValue('F').scalar.d = static_cast<double>(0.1f);
    record.AddValue('D').scalar.d = 0.1;
    FbxFieldSection::SetText(section, record.AddValue('S'), "a \"b\"");
    // The last argument marks the text as bare, so it prints as Y without quotes.
    FbxFieldSection::SetText(section, record.AddValue('S'), "Y", true);
    FbxFieldSection::SetRaw(section, record.AddValue('R'), "hello", 5);
    const int32_t ints[] = {1, -2};
    const uint8_t flags[] = {1, 0};
    const float floats[] = {0.5f, 0.1f};
    FbxFieldRecord& arrays = section.records.emplace_back();
    arrays.name = "A";
    arrays.hasBlock = true;
    // The count is in elements, not bytes, and the type letter has to match the elements behind
    // the pointer: 'i' for 32-bit integers, 'f' for floats, 'b' and 'c' for single bytes. The
    // arrays all become children of one block, so each prints as a field of its own.
    auto addArray = [&](const char* name, char type, const void* data, uint32_t count) {
        FbxFieldRecord& child = arrays.children.emplace_back();
        child.name = name;
        FbxFieldSection::SetArray(section, child.AddValue(type), type, data, count);
    };
    addArray("i", 'i', ints, 2);
    addArray("b", 'b', flags, 2);
    addArray("c", 'c', "AB", 2);
    addArray("f", 'f', floats, 2);
    // An empty array may have a null pointer. It still prints its field, with *0 and an empty "a:"
    // in one form and just the name in the other.
    addArray("e", 'd', nullptr, 0);

    EXPECT_EQ(AsciiPrint(section), "; Object properties\n"
                                   "V: -2,7,-9000000000,T,1,n, \"0\",0.1,0.1, \"a &quot;b&quot;\",Y, \"aGVsbG8=\"\n"
                                   "A:  {\n"
                                   "\ti: *2 {\n\t\ta: 1,-2\n\t}\n"
                                   "\tb: *2 {\n\t\ta: 1,0\n\t}\n"
                                   "\tc: *2 {\n\t\ta: 65,66\n\t}\n"
                                   "\tf: *2 {\n\t\ta: 0.5,0.1\n\t}\n"
                                   "\te: *0 {\n\t\ta: \n\t}\n"
                                   "}\n");
    // The same records for an older version: only the arrays change, from a count with braces to a
    // plain list. Scalars, quotes and the comment stay as they were.
    EXPECT_EQ(AsciiPrint(section, 6100),
              "; Object properties\n"
              "V: -2,7,-9000000000,T,1,n, \"0\",0.1,0.1, \"a &quot;b&quot;\",Y, \"aGVsbG8=\"\n"
              "A:  {\n"
              "\ti: 1,-2\n"
              "\tb: 1,0\n"
              "\tc: 65,66\n"
              "\tf: 0.5,0.1\n"
              "\te: \n"
              "}\n");
    // Both forms read back.
    for (const int version : {7500, 6100}) {
        const std::string printed = AsciiPrint(section, version);
        FbxFieldSection again;
        FbxErrorState status;
        ASSERT_TRUE(FbxParseAsciiFieldFile(printed.data(), printed.size(), again, status, "test.fbx")) << printed;
        // Three records were printed but two come back, because the comment is skipped by the
        // parser. The record with the values is therefore at index 0 here, with all twelve of
        // them.
        ASSERT_EQ(again.records.size(), 2u);
        EXPECT_EQ(again.records[0].values.size(), 12u);
    }
}

TEST(FbxFieldFileAsciiSection, FileVersionPrefersTheHeaderField)
{
    // The first row has 7500 in the preamble and 7400 in the header block, and the header wins.
    // Without an FBXVersion field the preamble decides, and FBXHeaderVersion is not taken in its
    // place. A version given as a quoted text does not count either, so with no preamble the
    // answer is -1.
    struct AsciiFileVersionRow {
        const char* text;
        int version;
    } rows[] = {
            {"; FBX 7.5.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n",
             7400},
            {"; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n}\n", 6100},
            {"FBXHeaderExtension:  {\n\tFBXVersion: \"7300\"\n}\n", -1},
            {"Objects:  {\n}\n", -1},
    };
    for (const auto& row : rows) {
        FbxFieldSection section;
        FbxErrorState status;
        const size_t size = std::strlen(row.text);
        ASSERT_TRUE(FbxParseAsciiFieldFile(row.text, size, section, status, "test.fbx")) << row.text;
        EXPECT_EQ(FbxAsciiFileVersion(section, row.text, size), row.version) << row.text;
    }
}

TEST(FbxFieldFileAsciiSection, MalformedTextLeavesNoRecords)
{
    // Field A is complete and valid before the array in C fails, so the empty record list at the
    // end shows that a failed parse hands back no partial result. The star is at byte 15: 5 bytes
    // for the first line, 6 for the second and 4 for " C: ".
    const std::string text = "A: 1\nB:  {\n C: *2 {\n a: 1\n }\n}\n";
    FbxFieldSection section;
    FbxErrorState status;
    EXPECT_FALSE(FbxParseAsciiFieldFile(text.data(), text.size(), section, status, "test.fbx"));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    EXPECT_STREQ(status.GetMessage(),
                 "File is corrupted test.fbx: record \"B\"/\"C\" at line 3 (byte 15): an array of 2 values holds 1");
    EXPECT_TRUE(section.records.empty());
}

} // namespace

namespace {

// The field file writes a text file through its FieldWrite* calls and reads it back through its typed reads.
TEST(FbxFieldFileAsciiSection, FieldFileWritesAndReadsTheTextForm)
{
    // The process id keeps test processes that run at the same time from writing to the same file.
    const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tess_ascii_field_" + std::to_string(::getpid()) + ".fbx");
    const double vertices[] = {0.1, -2.5, 1e-300, 3.0};
    const int32_t indices[] = {0, 1, -3};
    const uint8_t bytes[] = {0, 0xFF, '"', 'x'};
    {
        // The status is declared before the file that holds its address, so it is destroyed after
        // it. The enclosing block ends the writing file before the path is opened for reading.
        FbxErrorState status;
        FbxFieldFile file(1, &status);
        file.SetVersion7Form(true);
        ASSERT_TRUE(file.OpenForWrite(path.c_str(), nullptr, 7500, false, false)) << status.GetMessage();
        ASSERT_TRUE(file.WritePreamble());
        file.BeginBody();
        file.WriteComment(" Object properties");
        file.FieldWriteBegin("Objects");
        file.FieldWriteBlockBegin();
        file.FieldWriteBegin("Geometry");
        file.FieldWriteInt64(2035615390896);
        file.FieldWriteObjectName("Geometry::Cube");
        file.FieldWriteString("say \"mesh\"");
        file.FieldWriteBlockBegin();
        file.FieldWriteBegin("Vertices");
        file.FieldWriteDoubleArray(4, vertices);
        file.FieldWriteEnd();
        file.FieldWriteBegin("PolygonVertexIndex");
        file.FieldWriteIntArray(3, indices);
        file.FieldWriteEnd();
        // Writes a whole field in one call, so no begin or end goes around it.
        file.FieldWriteCharField("Shading", 'T');
        file.FieldWriteCharField("Type", '0');
        file.FieldWriteBegin("Content");
        // The bytes go into the file as encoded text, since a raw zero or quote could not stand in
        // it.
        ASSERT_TRUE(file.FieldWriteRawBytes(bytes, sizeof(bytes)));
        file.FieldWriteEnd();
        file.FieldWriteBegin("P");
        file.FieldWriteFloat(0.1f);
        file.FieldWriteDouble(-0.0);
        file.FieldWriteBool(true);
        file.FieldWriteEnd();
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
        // Checked because the lines below read the file back from disk and need all of it there.
        ASSERT_TRUE(file.CloseFile()) << status.GetMessage();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("; FBX 7.5.0 project file\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("\tGeometry: 2035615390896, \"Geometry::Cube\", \"say &quot;mesh&quot;\" {\n"),
              std::string::npos)
            << text.str();

    FbxErrorState status;
    FbxFieldFile file(1, &status);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr)) << status.GetMessage();
    // Removed as soon as it is open, so that a failed ASSERT further down, which leaves the test
    // at once, does not leave the file behind. The reads that follow do not need the path.
    std::filesystem::remove(path);
    EXPECT_FALSE(file.IsBinary());
    // The reads mirror the writes: each field is begun by name, its values are taken in the order
    // they were written, and its block is entered only after them. Each begin has its end,
    // innermost first.
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Objects"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Geometry"));
    EXPECT_EQ(file.FieldReadInt64(), 2035615390896);
    EXPECT_STREQ(file.FieldReadText(), "Geometry::Cube");
    EXPECT_STREQ(file.FieldReadText(), "say \"mesh\"");
    ASSERT_TRUE(file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Vertices"));
    int count = 0;
    const double* readVertices = file.FieldReadDoubleArray(count);
    // An ASSERT, because the comparison after it reads 32 bytes from the returned pointer whatever
    // the count was.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(readVertices, vertices, sizeof(vertices)), 0);
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("PolygonVertexIndex"));
    const int32_t* readIndices = file.FieldReadIntArray(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(readIndices, indices, sizeof(indices)), 0);
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("Shading"));
    EXPECT_EQ(file.FieldReadCharacter(), 'T');
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("Type"));
    // Written as a character, the digit has to come back as the character '0' and not as a value
    // of zero.
    EXPECT_EQ(file.FieldReadCharacter(), '0');
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("Content"));
    int length = 0;
    const void* readBytes = file.FieldReadBytes(length);
    ASSERT_EQ(length, static_cast<int>(sizeof(bytes)));
    EXPECT_EQ(std::memcmp(readBytes, bytes, sizeof(bytes)), 0);
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("P"));
    EXPECT_EQ(file.FieldReadFloat(), 0.1f);
    const double zero = file.FieldReadDouble();
    // Equality alone would accept a positive zero, so the sign is tested separately.
    EXPECT_TRUE(zero == 0.0 && std::signbit(zero));
    EXPECT_TRUE(file.FieldReadBool());
    file.FieldReadEnd();
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    file.FieldReadBlockEnd();
    file.CloseProject();
    // The typed reads return values and not errors, so the status is what shows that none of them
    // failed along the way.
    EXPECT_EQ(status.GetCode(), 0);
}

} // namespace
