// The text a start records of what a compute program had bound at its first
// dispatch: written and read back field for field, and any other text
// refused whole (the program's code is then made by the main context).
#include "platform/gpu/gl/BoundState.h"
#include "platform/gpu/gl/ProgramWorker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::Platform::Gpu;

namespace {

// Makes a binding with exactly as many fields as its kind requires. The values 0, 0x1001, 0x2002
// and so on all differ, so a field that is swapped or shifted in the text shows up when it is
// compared.
BoundBinding Binding(char kind, uint32_t unit, const std::string& name)
{
    BoundBinding b;
    b.kind = kind;
    b.unit = unit;
    b.name = name;
    for (size_t i = 0; i < BoundState::FieldCount(kind); ++i) b.values.push_back(uint32_t(i * 0x1001u));
    return b;
}

TEST(BoundStateTest, BindingsAreWrittenAsOneLineAndReadBackFieldForField)
{
    std::vector<BoundBinding> written = {Binding(BoundBinding::Sampled, 10, "tess_t0_s0"),
                                         Binding(BoundBinding::Image, 8, "tess_img0")};
    written[0].values[BoundBinding::MaxLod] = 0x7f7fffffu; // a float's bits, the largest
    // All 32 bits set, the largest value a field can hold.
    written[1].values[BoundBinding::ImageFormat] = 0xffffffffu;
    const std::string text = BoundState::Encode(written);
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    // The form of a binding: a letter for the kind, the unit in hexadecimal (10 is "a"), a dot,
    // the name, a colon, then the fields in hexadecimal, separated by commas.
    EXPECT_EQ(text.rfind("ta.tess_t0_s0:0,1001,", 0), 0u) << text;
    std::vector<BoundBinding> read;
    ASSERT_TRUE(BoundState::Decode(text, read)) << text;
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].kind, written[i].kind);
        EXPECT_EQ(read[i].unit, written[i].unit);
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].values, written[i].values);
    }
    // An empty text is valid and means no bindings. It also has to clear the two bindings that the
    // list still holds from the call above.
    EXPECT_TRUE(BoundState::Decode("", read));
    EXPECT_TRUE(read.empty());
}

TEST(BoundStateTest, ATextOfAnyOtherFormIsRefusedWhole)
{
    const std::string sampled = BoundState::Encode({Binding(BoundBinding::Sampled, 3, "tex")});
    const std::string image = BoundState::Encode({Binding(BoundBinding::Image, 9, "img")});
    // Starts at the colon, so the cases can put a damaged head before good fields. The first field
    // is 0, a single digit: substr(1) drops just the colon, and substr(2) drops the colon and that
    // field, which lets "g" or "100000000" take its place.
    const std::string sampledFields = sampled.substr(sampled.find(':'));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
            {"a kind not known", "x3.tex" + sampledFields},
            {"an image's count of fields for a texture", "t3.tex" + image.substr(image.find(':'))},
            {"a field short", sampled.substr(0, sampled.rfind(','))},
            {"a field more", sampled + ",1"},
            {"a field empty", sampled + ","},
            {"no unit", "t.tex" + sampledFields},
            {"no name", "t3." + sampledFields},
            {"a name of other characters", "t3.te-x" + sampledFields},
            {"no colon", "t3.tex" + sampledFields.substr(1)},
            {"a field not hexadecimal", "t3.tex:g" + sampledFields.substr(2)},
            {"a field beyond 32 bits", "t3.tex:100000000" + sampledFields.substr(2)},
            {"a second binding after two spaces", sampled + "  " + image},
            {"a space at the end", sampled + " "},
            {"a binding cut short after a good one", sampled + " " + image.substr(0, 8)},
    };
    // Each case departs from a good text in one respect. The last one cuts the image's binding
    // after its first field, so a good binding ahead of a damaged one doesn't save the text.
    for (const auto& c : cases) {
        std::vector<BoundBinding> read;
        EXPECT_FALSE(BoundState::Decode(c.text, read)) << c.what << ": " << c.text;
    }
    std::vector<BoundBinding> read;
    // The undamaged pieces, joined by one space, are accepted, so the refusals above come from the
    // damage and not from the pieces themselves.
    EXPECT_TRUE(BoundState::Decode(sampled + " " + image, read));
    EXPECT_EQ(read.size(), 2u);
}

TEST(BoundStateTest, AFirstDrawsLineIsReadWithItsStateAndEachProgramsBindings)
{
    const std::string vertex = BoundState::Encode({Binding(BoundBinding::Sampled, 0x40, "tess_t0")});
    const std::string pixel = BoundState::Encode(
            {Binding(BoundBinding::Sampled, 0x80, "tess_t0"), Binding(BoundBinding::Sampled, 0x81, "tess_t1_s0")});
    std::string state;
    // Single digits 0 to 9, repeated and joined by commas, with none at the end. Field 9 is
    // therefore 9, which is checked below.
    for (size_t i = 0; i < BoundState::kDrawFields; ++i) state += (i ? "," : "") + std::to_string(i % 10);
    // The head of a line: the token, the vertex program's hash, a dot, the pixel program's hash
    // and a colon. Both hashes are written with 16 hexadecimal digits, leading zeros included.
    const std::string head = std::string(ProgramWorker::kDrawToken) + "00000000000000ab.fedcba9876543210:";
    ProgramWorker::DrawJob job;
    // After the head come the state, a space, the vertex program's bindings, a slash between
    // spaces, and the pixel program's bindings.
    ASSERT_TRUE(ProgramWorker::ReadDraw(head + state + " " + vertex + " / " + pixel, job));
    EXPECT_EQ(job.vertex, 0xabu);
    EXPECT_EQ(job.pixel, 0xfedcba9876543210ull);
    ASSERT_EQ(job.state.size(), BoundState::kDrawFields);
    EXPECT_EQ(job.state[9], 9u);
    ASSERT_EQ(job.vertexBound.size(), 1u);
    EXPECT_EQ(job.vertexBound[0].unit, 0x40u);
    ASSERT_EQ(job.pixelBound.size(), 2u);
    EXPECT_EQ(job.pixelBound[1].name, "tess_t1_s0");
    // Programs that bind nothing.
    ASSERT_TRUE(ProgramWorker::ReadDraw(head + state + " /", job));
    // The job is the one filled above, so reading a line without bindings has to empty both lists.
    EXPECT_TRUE(job.vertexBound.empty());
    EXPECT_TRUE(job.pixelBound.empty());

    // The slash is required even when nothing is bound, and a hash of two digits is refused, not
    // padded. Damage in either program's bindings refuses the whole line, as " t40." does with
    // neither name nor fields.
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"a field of the state short", head + state.substr(0, state.rfind(',')) + " /"},
        {"a field of the state more", head + state + ",1 /"},
        {"no pixel program's part", head + state + " " + vertex},
        {"a hash short", std::string(ProgramWorker::kDrawToken) + "ab.fedcba9876543210:" + state + " /"},
        {"no colon", head.substr(0, head.size() - 1) + "," + state + " /"},
        {"the vertex program's bindings damaged", head + state + " t40. / " + pixel},
        {"the pixel program's bindings damaged", head + state + " " + vertex + " / " + pixel + " x"},
    };
    // Only the refusal is checked here; what the shared job holds after one is left open.
    for (const auto& c : cases) EXPECT_FALSE(ProgramWorker::ReadDraw(c.line, job)) << c.what << ": " << c.line;
}

} // namespace
