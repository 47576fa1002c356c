// The COLLADA text helpers (the one locale-free number parser, number texts, percent texts, the semantic view) and
// the document helpers (finders, references, number lists, sources, transform classes, the writer's shapes).
#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxBindingEntry.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A parsed fragment, freed with the fixture.
struct Doc {
    // A text that is not well-formed leaves both pointers null instead of throwing, so a test that
    // needs the tree has to check root first.
    explicit Doc(const std::string& text)
    {
        // The length is passed explicitly and XML_PARSE_NONET keeps the parser off the network.
        // The name "test.dae" is no file on disk; libxml2 uses it as the document's base name, for
        // instance in its messages.
        document = xmlReadMemory(text.data(), int(text.size()), "test.dae", nullptr, XML_PARSE_NONET);
        root = document ? xmlDocGetRootElement(document) : nullptr;
    }
    ~Doc()
    {
        if (document) xmlFreeDoc(document);
    }
    // The destructor frees the whole tree, so a copied Doc would free the same document twice.
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    xmlDocPtr document = nullptr;
    // Points into the tree of document and is not freed by itself; it and every node found below
    // it are valid until this Doc is destroyed.
    xmlNodePtr root = nullptr;
};

// Dumps one element with its subtree at level 0 and with formatting off. libxml2 then adds no
// indentation or line breaks, so each "\n" in the expected texts of WriterShapes is one the writer
// put into the content.
std::string Serialize(xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    // The content belongs to the buffer, so it is copied into the string before the buffer is
    // freed.
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

} // namespace

TEST(ColladaText, IntegersTable)
{
    struct Row {
        const char* text;
        bool ok;
        int value;
        int consumed;
    };
    // The consumed count starts at the beginning of the text, blanks included: "  -42abc" is two
    // blanks, the sign and two digits, which makes 5. A lone "-" fails with its sign consumed.
    // 2147483648 is one above the largest 32-bit int, so it fails with value 0, yet its ten digits
    // are still passed over, while -2147483648 just fits.
    const Row rows[] = {
            {"  -42abc", true, -42, 5},  {"+7", true, 7, 2},   {"abc", false, 0, 0},   {"-", false, 0, 1},
            {"2000000000", true, 2000000000, 10}, {"2147483648", false, 0, 10}, {"-2147483648", true, INT32_MIN, 11},
            {"99999999999999999999", false, 0, 20},
    };
    for (const Row& row : rows) {
        // 123 is no row's expected value, so the rows expecting 0 show that a failed parse writes
        // 0 and does not leave the caller's number in place.
        int value = 123;
        const char* end = nullptr;
        EXPECT_EQ(ParseIntText(row.text, value, &end), row.ok) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
        EXPECT_EQ(end - row.text, row.consumed) << row.text;
    }
    int value = 5;
    // Null text is refused without being read, and the end pointer may be left out.
    EXPECT_FALSE(ParseIntText(nullptr, value));
}

TEST(ColladaText, DoublesAreLocaleFreeAndExact)
{
    struct Row {
        const char* text;
        bool ok;
        double value;
    };
    // The two out-of-range exponents differ: 1e-5000 underflows to 0 and counts as a number, while
    // 1e5000 is refused although infinity is stored. Words such as "nan" and "inf" are no numbers
    // here. "0x10" succeeds as the 0 before the x, because hexadecimal is not read.
    const Row rows[] = {
            {"1.5e3", true, 1500.0},
            {"-.25", true, -0.25},
            {" +3.", true, 3.0},
            {"0.1", true, 0.1},
            {"1e-7", true, 1e-7},
            {"4.9e-324", true, 4.9e-324},
            {"1e-5000", true, 0.0},
            {"1e5000", false, std::numeric_limits<double>::infinity()},
            {"abc", false, 0.0},
            {"nan", false, 0.0},
            {"inf", false, 0.0},
            {".", false, 0.0},
            {"0x10", true, 0.0},
    };
    for (const Row& row : rows) {
        double value = 9.0;
        EXPECT_EQ(ParseDoubleText(row.text, value), row.ok) << row.text;
        // Compared exactly, not within a tolerance: 0.1 has to be the very double the compiler
        // makes of the same literal.
        EXPECT_EQ(value, row.value) << row.text;
    }
    // The exponent marker without digits is not part of the number.
    const char* end = nullptr;
    double value = 0.0;
    // The 2 is accepted and the end stays on the "e", so a caller reading on from there sees the
    // marker as unread text.
    EXPECT_TRUE(ParseDoubleText("2e", value, &end));
    EXPECT_EQ(value, 2.0);
    EXPECT_STREQ(end, "e");
    // The C locale's decimal comma never reaches the parser or the writer.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by a later setlocale call, so the name is
    // copied before the locale is changed.
    const std::string saved = previous ? previous : "C";
    // setlocale returns null and changes nothing when a locale is not installed. French is tried
    // when German is missing, and with neither present the comma checks are skipped without
    // failing the test.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_TRUE(ParseDoubleText("0.5", value));
        EXPECT_EQ(value, 0.5);
        EXPECT_STREQ(DoubleToText(0.5).GetChars(), "0.5");
    }
    // The locale belongs to the whole process, so leaving the comma in place would reach the tests
    // that run afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Numbers of few digits take a short road past std::from_chars: every one of them, and their neighbours past the
// limits of that road (17 digits, powers of ten beyond 22, mantissas from 2^53), read to the same double, signed
// zeros included.
TEST(ColladaText, DoublesOfFewDigitsReadAsFromChars)
{
    // Picked around the limits: 9007199254740992 is 2^53, and the number after it has no double of
    // its own. 1e22 is the largest power of ten a double holds exactly, 1e23 is already rounded.
    // The long run of leading zeros has many digits but a small value, and the last two entries
    // are the largest double and the smallest normal one.
    std::vector<std::string> texts = {"9007199254740991",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "0.1e23",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "123456789012345678",
                                      "0.30000000000000004",
                                      "-0",
                                      "-0.0e5",
                                      "00000000000000000000000001.5",
                                      "4.35",
                                      "0.03135299",
                                      "4.999902e+0",
                                      "7.0E-1",
                                      "1.7976931348623157e308",
                                      "2.2250738585072014e-308"};
    // A fixed pseudo-random walk over mantissas of 1 to 18 digits, point positions and exponents.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // An xorshift step. From a state of 0 it would return 0 for ever, so the seed must not be
    // zero; with the seed fixed, each run tests the same 20000 texts and a failure can be
    // repeated.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(next() % 18);
        std::string mantissa;
        for (int d = 0; d < digits; ++d) mantissa += char('0' + next() % 10);
        // The point may fall at either end, since the remainder runs from 0 to digits inclusive:
        // "123" becomes ".123" for 0, "1.23" for 1 and "123." for 3.
        const int point = int(next() % (digits + 1));
        std::string text = (next() % 2 ? "-" : "") + mantissa.substr(0, point) + "." + mantissa.substr(point);
        // The remainder of 61 less 30 gives exponents from -30 to 30, which reaches past the 22
        // limit on both sides. About half of the texts get no exponent.
        if (next() % 2) text += "e" + std::to_string(int(next() % 61) - 30);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const bool negative = text[0] == '-';
        // The sign is taken off here and applied to the result below, so the reference for "-0" is
        // the negation of 0.0, a negative zero.
        const char* digits = text.c_str() + (negative ? 1 : 0);
        double expected = 0.0;
        std::from_chars(digits, text.c_str() + text.size(), expected, std::chars_format::general);
        if (negative) expected = -expected;
        double value = 1.0;
        const char* end = nullptr;
        ASSERT_TRUE(ParseDoubleText(text.c_str(), value, &end)) << text;
        EXPECT_EQ(end, text.c_str() + text.size()) << text;
        // The bytes are compared because == holds 0.0 and -0.0 equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof(double)), 0) << text << ": " << value << " for " << expected;
    }
}

TEST(ColladaText, ListsWordsAndShortestTexts)
{
    // The sevens show that a list with too few numbers leaves the array as it was: the 1 of "1 2"
    // must not show up in three[0].
    double three[3] = {7, 7, 7};
    EXPECT_FALSE(ParseDouble3Text("1 2", three));
    EXPECT_EQ(three[0], 7.0);
    EXPECT_TRUE(ParseDouble3Text(" 1 2\n3 ", three));
    EXPECT_EQ(three[2], 3.0);
    FbxVec4d point;
    EXPECT_TRUE(TextNumbers::ReadPoint(point, "1 2 3"));
    // Three numbers make a point, and the fourth component is filled with 1.
    EXPECT_EQ(point.w, 1.0);
    FbxText word;
    const char* end = nullptr;
    EXPECT_TRUE(ParseWordText("  Y_UP  rest", word, &end));
    EXPECT_STREQ(word.GetChars(), "Y_UP");
    // The end stops right after the word and keeps the blanks that follow, so the next read has to
    // skip them itself.
    EXPECT_STREQ(end, "  rest");
    EXPECT_FALSE(ParseWordText(" \n ", word));

    // Shortest round-trip texts: values below 5e-7 survive, 1.0 is "1".
    for (double v : {1.0, 0.1, 1e-7, 4e-7, -2.5, 123456789.125, 1e300, 5e-324}) {
        // Each value goes to text and back and must come out as the same double, down to 5e-324,
        // which reads as the smallest denormal.
        const FbxText text = DoubleToText(v);
        double back = 0.0;
        ASSERT_TRUE(ParseDoubleText(text.GetChars(), back)) << text.GetChars();
        EXPECT_EQ(back, v) << text.GetChars();
    }
    EXPECT_STREQ(DoubleToText(1.0).GetChars(), "1");
    // The writer drops the sign of a negative zero, although the parser keeps it when reading
    // "-0".
    EXPECT_STREQ(DoubleToText(-0.0).GetChars(), "0");

    // The matrix text is the transpose of the row-vector layout: translation last in each group of four.
    FbxAffineMatrix m;
    m.SetIdentity();
    m.SetTranslation(FbxVec4d(5, 6, 7));
    EXPECT_STREQ(MatrixToText(m).GetChars(), "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1");
    FbxAffineMatrix back;
    ASSERT_TRUE(TextNumbers::ReadMatrix(back, MatrixToText(m).GetChars()));
    // Reading undoes the transpose: the 5 written as the fourth number returns to row 3, column 0,
    // where the row-vector layout holds the x translation.
    EXPECT_EQ(back.ElementAt(3, 0), 5.0);
    EXPECT_EQ(back.ElementAt(3, 2), 7.0);
}

TEST(ColladaText, PercentTexts)
{
    struct Row {
        const char* text;
        const char* decoded;
    };
    // One broken escape empties the whole result, it does not keep the readable part: "end%4" has
    // one digit too few and "bad%zz" has no hexadecimal digits, and both give "".
    const Row rows[] = {{"my%20file.png", "my file.png"}, {"a%41", "aA"}, {"end%4", ""}, {"bad%zz", ""},
                        {"plain", "plain"},               {"%", ""}};
    for (const Row& row : rows) EXPECT_STREQ(DecodePercentText(row.text).GetChars(), row.decoded) << row.text;
    // A name holding "%41" comes back as it was.
    for (const char* name : {"tex%41.png", "my file #2.png", "ü.png", "a\"b<c>.png"}) {
        // The percent sign has to be escaped as well. Left alone, "tex%41.png" would decode to
        // "texA.png".
        const FbxText encoded = EncodePercentText(name);
        EXPECT_EQ(std::strchr(encoded.GetChars(), ' '), nullptr);
        EXPECT_STREQ(DecodePercentText(encoded.GetChars()).GetChars(), name);
    }
    // The slash stays as it is, so an encoded path keeps its folders.
    EXPECT_STREQ(EncodePercentText("textures/a b.png").GetChars(), "textures/a%20b.png");
}

TEST(ColladaText, SemanticView)
{
    struct Row {
        const char* text;
        const char* semantic;
        int index;
    };
    // "TEXCOORD12" splits into a name and the index 12, but "T1" and the bare "12" stay whole with
    // index 0, so ending in digits is not enough for a split.
    const Row rows[] = {{"NORMAL", "NORMAL", 0}, {"TEXCOORD12", "TEXCOORD", 12}, {"T1", "T1", 0}, {"12", "12", 0}};
    for (const Row& row : rows) {
        FbxBindingEntry entry;
        FbxSemanticEntryView view(&entry, true, true);
        EXPECT_TRUE(view.IsOfType());
        view.SetSemantic(row.text);
        // With false the split name comes back, with true the full text as it was set; the entry
        // therefore loses nothing when an index is split off.
        EXPECT_STREQ(view.GetSemantic(false).GetChars(), row.semantic) << row.text;
        EXPECT_STREQ(view.GetSemantic(true).GetChars(), row.text);
        EXPECT_EQ(view.GetIndex(), row.index) << row.text;
    }
    FbxBindingEntry entry;
    FbxSemanticEntryView destination(&entry, false, false);
    EXPECT_FALSE(destination.IsOfType());
    destination.SetSemantic("COLOR");
    // With false as its second argument the view works on the destination side of the entry, so
    // the text lands there.
    EXPECT_STREQ(entry.GetDestination(), "COLOR");
}

TEST(ColladaDom, FindersAndReferences)
{
    // The comment and the loose text between the elements are nodes too, and the finders must step
    // over them. The two inner "a" elements tell searches among the children from searches through
    // the whole subtree.
    Doc doc(R"(<r><!-- c --><a id="1"/>text<b/><a id="2" url="#x" source="noHash" target="n/rotX.ANGLE"/>
               <technique profile="MAYA"/><technique profile="FCOLLADA"/><input semantic="POSITION" source="#pos"/>
               <c><a/><d><a/></d></c></r>)");
    ASSERT_NE(doc.root, nullptr);
    xmlNodePtr first = ColladaDom::FindChildElement(doc.root, "a");
    ASSERT_NE(first, nullptr);
    // The third argument is the element to continue after, so passing the last hit walks through
    // the matches one by one.
    xmlNodePtr second = ColladaDom::FindChildElement(doc.root, "a", first);
    EXPECT_STREQ(ColladaDom::GetAttribute(second, "id").GetChars(), "2");
    // Null ends such a walk. The "a" elements inside "c" are not found, as they are no children of
    // the root.
    EXPECT_EQ(ColladaDom::FindChildElement(doc.root, "a", second), nullptr);
    EXPECT_EQ(ColladaDom::FindChildByAttribute(doc.root, "id", "2"), second);
    EXPECT_EQ(ColladaDom::FindChildByAttribute(doc.root, "profile", "FCOLLADA"),
              ColladaDom::FindTechnique(doc.root, "FCOLLADA"));
    // A child without the attribute matches through the default.
    EXPECT_EQ(ColladaDom::FindChildByAttribute(doc.root, "id", "none", "none"), ColladaDom::FindChildElement(doc.root, "b"));
    EXPECT_STREQ(ColladaDom::GetUrlFragment(second).GetChars(), "x");
    // A reference without "#" gives an empty fragment, not the raw "noHash", whereas the target
    // just below is returned whole.
    EXPECT_STREQ(ColladaDom::GetSourceFragment(second).GetChars(), "");
    EXPECT_STREQ(ColladaDom::GetTargetReference(second).GetChars(), "n/rotX.ANGLE");
    EXPECT_STREQ(ColladaDom::MakeUrl("id").GetChars(), "#id");
    ColladaElementList all;
    ColladaDom::CollectDescendantsNamed(doc.root, "a", all);
    // Two children of the root, one in "c" and one in "d" below it.
    EXPECT_EQ(all.size(), 4u);
    ColladaElementList children;
    ColladaDom::CollectChildrenInSet(doc.root, {"a", "b"}, children);
    EXPECT_EQ(children.size(), 3u);
    // The map's keys are bare ids, so the input's "#pos" has to lose its "#" before the lookup.
    // Any node would do as the value; the test checks that this same pointer comes back.
    ColladaIdMap ids{{FbxText("pos"), first}};
    EXPECT_EQ(ColladaDom::FindInputSource(doc.root, "POSITION", ids), first);
    EXPECT_EQ(ColladaDom::FindInputSource(doc.root, "NORMAL", ids), nullptr);
    int number = 4;
    EXPECT_FALSE(ColladaDom::ReadIntAttribute(first, "count", number));
    EXPECT_TRUE(ColladaDom::ReadIntAttribute(first, "id", number));
    EXPECT_EQ(number, 1);
    // Null elements are tolerated everywhere.
    EXPECT_EQ(ColladaDom::FindChildElement(nullptr, "a"), nullptr);
    EXPECT_STREQ(ColladaDom::GetAttribute(nullptr, "id").GetChars(), "");
    double value = 3.0;
    // A failed read leaves the caller's value alone, so a default can be set before the call.
    EXPECT_FALSE(ColladaDom::ReadElementDouble(nullptr, value));
    EXPECT_EQ(value, 3.0);
}

TEST(ColladaDom, ElementValuesUnitAndTransformClasses)
{
    Doc doc(R"(<r><m>1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16</m><u meter="0.01"/><u/><u meter="-3"/>
               <p>1 2 3</p><q>1 2</q></r>)");
    FbxMatrix4x4 matrix;
    ASSERT_TRUE(ColladaDom::ReadElementMatrix(ColladaDom::FindChildElement(doc.root, "m"), matrix));
    // Values 4i..4i+3 become column i.
    EXPECT_EQ(matrix.ElementAt(0, 1), 5.0);
    // The fourth number has index 3, which is column 0, row 3.
    EXPECT_EQ(matrix.ElementAt(3, 0), 4.0);
    xmlNodePtr unit = ColladaDom::FindChildElement(doc.root, "u");
    // 0.01 metres is 1 centimetre. The second unit has no meter attribute and the third a negative
    // one, and both count as one metre, 100 centimetres.
    EXPECT_DOUBLE_EQ(ColladaDom::ReadUnit(unit).centimetres, 1.0);
    unit = ColladaDom::FindChildElement(doc.root, "u", unit);
    EXPECT_DOUBLE_EQ(ColladaDom::ReadUnit(unit).centimetres, 100.0);
    unit = ColladaDom::FindChildElement(doc.root, "u", unit);
    EXPECT_DOUBLE_EQ(ColladaDom::ReadUnit(unit).centimetres, 100.0);
    FbxVec4d point;
    EXPECT_TRUE(ColladaDom::ReadElementPoint(ColladaDom::FindChildElement(doc.root, "p"), point));
    EXPECT_EQ(point.w, 1.0);
    double three[3] = {9, 9, 9};
    EXPECT_FALSE(ColladaDom::ReadElementDouble3(ColladaDom::FindChildElement(doc.root, "q"), three));
    EXPECT_EQ(three[0], 9.0);

    struct Row {
        const char* node;
        bool ok;
    };
    // The answer is compared with a plain yes or no. An unknown element such as skew does no harm,
    // but a matrix, a second scale, a third plain translate or a translate with an unknown sid
    // turns the node down. In the long row each translate has a sid of its own or none, so their
    // number alone is no reason to refuse.
    const Row rows[] = {
            {"<node><translate/><rotate sid=\"rotateZ\"/><rotate sid=\"rotateY\"/><scale/><skew/></node>", true},
            {"<node><scale/><scale/></node>", false},
            {"<node><matrix/></node>", false},
            {"<node><translate sid=\"somethingElse\"/></node>", false},
            {"<node><translate sid=\"rotatePivot\"/><translate sid=\"rotatePivotInverse\"/>"
             "<rotate sid=\"jointOrientX\"/><rotate sid=\"post-rotationY\"/><translate sid=\"location\"/>"
             "<translate/></node>",
             true},
            {"<node><translate/><translate/><translate/></node>", false},
    };
    for (const Row& row : rows) {
        Doc node(row.node);
        EXPECT_EQ(ColladaDom::CountTransformElements(node.root), row.ok) << row.node;
    }
}

TEST(ColladaDom, NumberListsAndSources)
{
    // Kept components, lead and trailing fills, the largest-count bound.
    double out[8] = {};
    // The text is taken in groups of three with the first two kept, and each pair goes into a
    // group of four whose rest is filled with 1.0: 1 2 (3) becomes 1 2 1 1, and 4 5 (6) becomes 4
    // 5 1 1. The result 4 counts the values kept, not the eight slots written.
    EXPECT_EQ(ColladaDom::ParseDoubleList("1 2 3 4 5 6", out, 4, 0, 2, 3, 0, 2, 4, 1.0), 4);
    const double expected[8] = {1, 2, 1, 1, 4, 5, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    double small[2] = {};
    // Three numbers against a bound of two give 0, not a cut-off list of two.
    EXPECT_EQ(ColladaDom::ParseDoubleList("1 2 3", small, 2, 0, 1, 1, 0, 1, 1, 0.0), 0);
    // Reading stops at the first word that is no number, and the count tells how many came before
    // it.
    EXPECT_EQ(ColladaDom::ParseDoubleList("1 2 x 4", out, 8, 0, 1, 1, 0, 1, 1, 0.0), 2);
    FbxText names[3];
    EXPECT_EQ(ColladaDom::ParseTextList(" hip  knee\nfoot ", names, 3, 0, 1, 1, 0, 1, 1, ""), 3);
    EXPECT_STREQ(names[2].GetChars(), "foot");

    struct Row {
        const char* source;
        bool consistent;
        int count;
        int stride;
        int offset;
    };
    // Without an accessor the array's own count is used with stride 1; an accessor without a count
    // gives 0. In the fourth row offset 1 plus one entry of 3 just fits the four values.
    // 2000000000 entries of 3 are 6000000000 values, more than a 32-bit int holds, and must still
    // be found inconsistent. The getters report the numbers as written even then, so IsConsistent
    // has to be asked before they are used for sizes.
    const Row rows[] = {
            {"<source><float_array count=\"3\">1 2 3</float_array></source>", true, 3, 1, 0},
            {"<source><float_array count=\"6\">1 2 3 4 5 6</float_array><technique_common><accessor "
             "count=\"2\" stride=\"3\"/></technique_common></source>",
             true, 2, 3, 0},
            {"<source><float_array>1 2 3</float_array><technique_common><accessor/></technique_common></source>",
             true, 0, 1, 0},
            {"<source><float_array>1 2 3 4</float_array><technique_common><accessor count=\"1\" stride=\"3\" "
             "offset=\"1\"/></technique_common></source>",
             true, 1, 3, 1},
            {"<source><float_array>1 2 3</float_array><technique_common><accessor count=\"2000000000\" "
             "stride=\"3\"/></technique_common></source>",
             false, 2000000000, 3, 0},
            {"<source><float_array>1 2 3</float_array><technique_common><accessor count=\"1\" stride=\"0\"/>"
             "</technique_common></source>",
             false, 1, 0, 0},
            {"<source><float_array>1 2 3</float_array><technique_common><accessor count=\"1\" stride=\"3\" "
             "offset=\"-1\"/></technique_common></source>",
             false, 1, 3, -1},
            {"<source><technique_common><accessor count=\"1\"/></technique_common></source>", false, 1, 1, 0},
    };
    for (const Row& row : rows) {
        Doc doc(row.source);
        ColladaSourceReader reader(doc.root);
        EXPECT_EQ(reader.IsConsistent(), row.consistent) << row.source;
        EXPECT_EQ(reader.GetCount(), row.count) << row.source;
        EXPECT_EQ(reader.GetStride(), row.stride) << row.source;
        EXPECT_EQ(reader.GetOffset(), row.offset) << row.source;
    }
    // The offset skips values; a Name source may hold an IDREF_array.
    Doc offset(rows[3].source);
    ColladaSourceReader withOffset(offset.root);
    // Moves to the first value the accessor covers; with offset 1 that is the 2, which the parser
    // then reads from GetPosition.
    ASSERT_TRUE(withOffset.SeekToFirstValue());
    double first = 0.0;
    ASSERT_TRUE(ParseDoubleText(withOffset.GetPosition(), first));
    EXPECT_EQ(first, 2.0);
    Doc idref("<source><IDREF_array count=\"2\">a b</IDREF_array></source>");
    ColladaSourceReader names2(idref.root, ColladaSourceReader::Kind::Name);
    EXPECT_EQ(names2.GetCount(), 2);
    EXPECT_STREQ(names2.GetContent(), "a b");
}

TEST(ColladaDom, WriterShapes)
{
    Doc doc("<r/>");
    const double values[3] = {0.5, 1e-7, 2};
    // A null array is accepted together with a count of 0, and the element is still written.
    xmlNodePtr empty = ColladaDom::AddDoubleFloatArray(doc.root, "e", nullptr, 0);
    EXPECT_EQ(Serialize(empty), "<float_array id=\"e\" count=\"0\">\n</float_array>");
    xmlNodePtr array = ColladaDom::AddDoubleFloatArray(doc.root, "a", values, 3);
    EXPECT_EQ(Serialize(array), "<float_array id=\"a\" count=\"3\">\n\n0.5 1e-07 2</float_array>");
    // A negative offset or set leaves that attribute out. The next input passes a set of 0, which
    // is written, so 0 is a real index and not a mark for "none".
    xmlNodePtr input = ColladaDom::AddInput(doc.root, "VERTEX", "mesh-vertices", -1, -1);
    EXPECT_EQ(Serialize(input), "<input semantic=\"VERTEX\" source=\"#mesh-vertices\"/>");
    input = ColladaDom::AddInput(doc.root, "TEXCOORD", "uv", 2, 0);
    EXPECT_EQ(Serialize(input), "<input semantic=\"TEXCOORD\" offset=\"2\" set=\"0\" source=\"#uv\"/>");
    xmlNodePtr color = ColladaDom::AddColorElement(doc.root, "diffuse", 0.5, 0.25, 1);
    // Three components go in and four come out: the last 1 is the added alpha.
    EXPECT_EQ(Serialize(color), "<diffuse><color sid=\"diffuse\">0.5 0.25 1 1</color></diffuse>");
    xmlNodePtr other = ColladaDom::AddArrayElement(doc.root, "short", "1", "s", 1);
    EXPECT_EQ(Serialize(other), "<array type=\"short\" id=\"s\" count=\"1\">1</array>");
    const FbxText names[2] = {FbxText("hip"), FbxText("knee")};
    // The array's id is the source's id with "-array" added, and the accessor refers to it by that
    // id, so the two texts have to change together.
    xmlNodePtr source = ColladaDom::AddNameSource(doc.root, "joints", names, 2, "name", true);
    EXPECT_EQ(Serialize(source),
              "<source id=\"joints\"><Name_array id=\"joints-array\" count=\"2\">\n hip knee</Name_array>"
              "<technique_common><accessor source=\"#joints-array\" count=\"2\"><param type=\"name\"/></accessor>"
              "</technique_common></source>");
    const FbxVec4d points[2] = {FbxVec4d(1, 2, 3), FbxVec4d(4, 5, 6)};
    source = ColladaDom::AddVector3Source(doc.root, "pos", points, 2);
    // What the writer builds, the reader's source reader reads back.
    ColladaSourceReader reader(source);
    EXPECT_TRUE(reader.IsConsistent());
    EXPECT_EQ(reader.GetCount(), 2);
    EXPECT_EQ(reader.GetStride(), 3);
    double back[6] = {};
    // Groups of three with all three kept: two points give six values. The w of each point is not
    // written, which is why the stride is 3.
    EXPECT_EQ(ColladaDom::ParseDoubleList(reader.GetContent(), back, 6, 0, 3, 3, 0, 3, 3, 0.0), 6);
    EXPECT_EQ(back[5], 6.0);
    FbxMatrix4x4 identity;
    EXPECT_STREQ(ColladaDom::FormatMatrix(identity).GetChars(), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n");
}

TEST(ColladaDom, LayerElementsFromSources)
{
    struct Row {
        const char* source;
        int components;
        int doublesPerEntry;
        bool ok;
        std::vector<double> values;
    };
    const Row rows[] = {
            // UVs of an STP source: S and T kept, the offset applied.
            {"<source><float_array>9 0.5 0.25 7 1 0.75 7</float_array><technique_common><accessor count=\"2\" "
             "stride=\"3\" offset=\"1\"/></technique_common></source>",
             2, 2, true, {0.5, 0.25, 1, 0.75}},
            // Colours read with three components get alpha 1.
            {"<source><float_array>0.1 0.2 0.3 0.4</float_array><technique_common><accessor count=\"1\" "
             "stride=\"4\"/></technique_common></source>",
             3, 4, true, {0.1, 0.2, 0.3, 1}},
            // A count past the values, stride 0, a value that is no number: refused, nothing sized.
            {"<source><float_array>1 2 3</float_array><technique_common><accessor count=\"2000000000\" "
             "stride=\"3\"/></technique_common></source>",
             3, 4, false, {}},
            {"<source><float_array>1 2 3</float_array><technique_common><accessor count=\"1\" stride=\"0\"/>"
             "</technique_common></source>",
             3, 4, false, {}},
            {"<source><float_array>1 x 3</float_array><technique_common><accessor count=\"1\" stride=\"3\"/>"
             "</technique_common></source>",
             3, 4, false, {}},
    };
    for (const Row& row : rows) {
        Doc doc(row.source);
        // The row's doubles per entry choose the kind of channel: 2 for UVs, 4 for colours. The
        // same test picks the matching read function below.
        FbxLayerChannel* element = row.doublesPerEntry == 2
                                           ? static_cast<FbxLayerChannel*>(FbxUVChannel::Create(nullptr, "uv"))
                                           : static_cast<FbxLayerChannel*>(CreateVertexColorChannel(nullptr, "c"));
        ASSERT_NE(element, nullptr);
        // Takes a reference for this row, which the Release at the end of the loop gives back;
        // leaving the loop body early would skip it.
        element->IncRefCount();
        FbxLayerChannelArray* index = row.doublesPerEntry == 2
                                              ? ColladaDom::ReadUVElementFromSource(element, doc.root, row.components)
                                              : ColladaDom::ReadColorElementFromSource(element, doc.root,
                                                                                       row.components);
        // The returned index array doubles as the success flag: null means the source was refused.
        EXPECT_EQ(index != nullptr, row.ok) << row.source;
        FbxLayerChannelArray* direct = element->GetDirectArray();
        if (row.ok) {
            EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
            EXPECT_EQ(element->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
            // One direct entry holds several doubles: two UVs of 2 match four expected values, and
            // one colour of 4 matches four. The check is fatal because the loop below indexes the
            // expected values by the entry count.
            ASSERT_EQ(direct->GetCount() * row.doublesPerEntry, int(row.values.size())) << row.source;
            for (int i = 0; i < direct->GetCount(); ++i) {
                if (row.doublesPerEntry == 2) {
                    const FbxVec2d uv = direct->GetVec2dAt(i);
                    EXPECT_EQ(uv.x, row.values[size_t(2 * i)]);
                    EXPECT_EQ(uv.y, row.values[size_t(2 * i + 1)]);
                } else {
                    const FbxRgbaValue c = direct->GetColorAt(i);
                    EXPECT_EQ(c.red, row.values[size_t(4 * i)]);
                    // For the colour row this is the filled-in 1, not the 0.4 in the source, since
                    // three components were asked for.
                    EXPECT_EQ(c.alpha, row.values[size_t(4 * i + 3)]);
                }
            }
        } else {
            // Stays empty even when the accessor claims 2000000000 entries, and also when the bad
            // word comes after a good value, so no partial data is left behind.
            EXPECT_EQ(direct->GetCount(), 0) << row.source;
        }
        element->Release();
    }
}
