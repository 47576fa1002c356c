// The shader preprocessor: macros, conditionals, includes through the
// caller's handler, messages, and output fit for a cache key.
#include "platform/gpu/effects/EffectCompiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace Tessarine::Platform::Gpu;

namespace {

// Headers held in memory, as the engine serves its embedded ones.
class MemoryInclude final : public EffectInclude {
public:
    // Open hands out pointers into these strings, so an entry must stay unchanged while a header
    // is open. The key is compared exactly, with no path or case handling.
    std::map<std::string, std::string> files;
    // Headers opened and not yet closed. It must be back at zero after a run, whether the run
    // succeeded or stopped on an error.
    int open = 0;
    // The include type and the parent data are ignored, so "Common.h" and <Common.h> reach the
    // same entry. The text is lent from the map, not copied.
    int32_t Open(IncludeType, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        auto found = files.find(name);
        // A negative result reports the failure before the counter moves, so a header that was not
        // found needs no matching Close.
        if (found == files.end()) return -1;
        *data = found->second.data();
        *bytes = uint32_t(found->second.size());
        ++open;
        return 0;
    }
    int32_t Close(const void*) override
    {
        --open;
        return 0;
    }
};

// Spacing between tokens may vary without failing a test. Spaces inside string literals go too,
// which is why "hi there" is expected as "hithere"; tabs would stay.
std::string Squash(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

struct Case {
    const char* name;
    const char* source;
    const char* expected; // without spaces and line breaks
};

class EffectPreprocessorTest : public ::testing::TestWithParam<Case> {};

TEST_P(EffectPreprocessorTest, ExpandsAsTheCPreprocessorDoes)
{
    const Case& c = GetParam();
    // The pair of nulls ends the list. EMPTY is defined with no text, so "FROM_CALLER EMPTY;"
    // leaves just "7;".
    ShaderMacro macros[] = {{"FROM_CALLER", "7"}, {"EMPTY", ""}, {nullptr, nullptr}};
    std::string text, errors;
    // No include handler is needed: the one #include in the table stands in an inactive #if 0
    // group, and reaching for it would fail the case.
    ASSERT_EQ(PreprocessShaderFromMemory(c.source, std::strlen(c.source), "test.fx", macros, nullptr, &text, &errors),
              S_OK)
        << errors;
    EXPECT_EQ(Squash(text), c.expected) << text;
}

// The last argument turns the case name into the test's name, so a name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EffectPreprocessorTest,
    ::testing::Values(
        Case{"ObjectMacro", "#define N 4\nfloat a[N];", "floata[4];"},
        Case{"CallerMacros", "int x = FROM_CALLER EMPTY;", "intx=7;"},
        Case{"FunctionMacro", "#define MUL(a, b) ((a) * (b))\nx = MUL(1 + 2, 3);", "x=((1+2)*(3));"},
        Case{"NestedAndRescanned", "#define A B\n#define B(x) x + 1\ny = A(2);", "y=2+1;"},
        Case{"SelfReferenceStops", "#define X X + 1\nz = X;", "z=X+1;"},
        Case{"StringifyAndPaste", "#define S(x) #x\n#define P(a, b) a##b\ns = S(hi there); P(tex, 0) = 1;",
             "s=\"hithere\";tex0=1;"},
        Case{"VariadicArguments", "#define F(...) f(__VA_ARGS__)\nF(1, 2, 3);", "f(1,2,3);"},
        Case{"CallOverLines", "#define ADD(a, b) a + b\nv = ADD(1,\n 2);", "v=1+2;"},
        Case{"Conditionals",
             "#define LEVEL 2\n#if LEVEL > 1 && defined(LEVEL)\nyes\n#elif 1\nno\n#else\nno\n#endif\n"
             "#ifndef MISSING\nok\n#endif\n#if (3 << 2) == 12 ? 1 : 0\nshift\n#endif",
             "yesokshift"},
        Case{"SkipsInactiveDirectives", "#if 0\n#error never\n#include \"nothing.h\"\n#endif\nkept", "kept"},
        Case{"CommentsAndContinuations", "a /* gone\n still */ b // gone\n#define LONG 1 + \\\n 2\nc = LONG;",
             "abc=1+2;"},
        Case{"PragmaKeptLineDropped", "#pragma pack_matrix(row_major)\n#line 40 \"x.fx\"\nfloat4x4 m;",
             "#pragmapack_matrix(row_major)float4x4m;"}),
    [](const ::testing::TestParamInfo<Case>& c) { return c.param.name; });

TEST(EffectPreprocessorIncludeTest, IncludesComeFromTheHandlerOnceEach)
{
    MemoryInclude include;
    include.files["Common.h"] = "#pragma once\n#define SCALE 2\nfloat Scale() { return SCALE; }\n";
    include.files["Uses.h"] = "#include \"Common.h\"\nfloat Twice() { return Scale() * SCALE; }\n";
    const char* source = "#include \"Uses.h\"\n#include <Common.h>\nfloat4 main() : SV_Target { return Twice(); }";
    std::string text, errors;
    ASSERT_EQ(PreprocessShaderFromMemory(source, std::strlen(source), "main.fx", nullptr, &include, &text, &errors), S_OK)
        << errors;
    EXPECT_EQ(include.open, 0) << "every header is closed";
    EXPECT_EQ(Squash(text), "floatScale(){return2;}floatTwice(){returnScale()*2;}float4main():SV_Target{returnTwice();}");
    // A #line would carry the file name into the output, and the run below under another name
    // could no longer give equal text.
    EXPECT_EQ(text.find("#line"), std::string::npos);
    // The same input gives the same text, byte for byte.
    std::string again;
    PreprocessShaderFromMemory(source, std::strlen(source), "other.fx", nullptr, &include, &again, &errors);
    EXPECT_EQ(text, again);
}

TEST(EffectPreprocessorIncludeTest, FailuresGiveMessagesWithFileAndLine)
{
    MemoryInclude include;
    include.files["Loop.h"] = "#include \"Loop.h\"\n";
    struct Failure {
        const char* source;
        const char* message;
    } failures[] = {
        {"float a;\n#include \"Missing.h\"\n", "test.fx(2): error: cannot open include file: Missing.h"},
        {"#error stop here\n", "test.fx(1): error: #error stop here"},
        {"#if 1\nfloat a;\n", "#if without #endif"},
        {"#endif\n", "#endif without #if"},
        {"#if 1 / 0\n#endif\n", "division by zero"},
        {"#define F(a, b) a\nF(1);\n", "takes 2 arguments"},
        {"#include \"Loop.h\"\n", "nested too deeply"},
        {"#frobnicate\n", "unknown preprocessor directive"},
    };
    for (const Failure& f : failures) {
        // The old content proves that a failed run empties the output rather than leaving it
        // alone.
        std::string text = "unchanged", errors;
        EXPECT_EQ(PreprocessShaderFromMemory(f.source, std::strlen(f.source), "test.fx", nullptr, &include, &text, &errors),
                  E_FAIL)
            << f.source;
        // The message is searched for as a part of the errors, so just the rows that spell out
        // "test.fx(n)" check the position.
        EXPECT_NE(errors.find(f.message), std::string::npos) << f.source << " gave: " << errors;
        EXPECT_TRUE(text.empty());
    }
    // One handler serves the whole table, so a header left open by any row shows here, the nested
    // ones of Loop.h included.
    EXPECT_EQ(include.open, 0);
}

TEST(EffectPreprocessorIncludeTest, WithoutAHandlerIncludesFail)
{
    const char* source = "#include \"Any.h\"\n";
    std::string text, errors;
    // A null handler must turn into an ordinary error that names the header, not into a call
    // through null.
    EXPECT_EQ(PreprocessShaderFromMemory(source, std::strlen(source), "x.fx", nullptr, nullptr, &text, &errors), E_FAIL);
    EXPECT_NE(errors.find("Any.h"), std::string::npos);
}

} // namespace
