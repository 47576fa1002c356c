// FbxErrorState: codes with their standard messages and formatted messages.

#include "sdk/fbx/core/FbxErrorState.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::fbx;

namespace {

// Codes 1 to 8 each have a fixed message; any other tried value resets the state to code 0 with an
// empty message.
TEST(FbxErrorState, CodesAndStandardMessages)
{
    FbxErrorState state;
    EXPECT_EQ(state.GetCode(), 0);
    EXPECT_STREQ(state.GetMessage(), "");
    const char* const expected[] = {"Unknown error",      "Insufficient memory", "Invalid parameter",
                                    "Index out of range", "Invalid password",    "Unsupported file version",
                                    "Invalid file",       "Malformed scene"};
    for (int code = 1; code <= 8; ++code) {
        state.SetCode(code);
        EXPECT_EQ(state.GetCode(), code);
        EXPECT_STREQ(state.GetMessage(), expected[code - 1]);
    }
    for (int code : {9, -1, 0}) {
        // A valid code is set first, so that the reset has something to clear.
        state.SetCode(4);
        state.SetCode(code);
        EXPECT_EQ(state.GetCode(), 0) << code;
        EXPECT_STREQ(state.GetMessage(), "") << code;
    }
    // Constructing from a code stores the code alone; the standard message comes with SetCode.
    const FbxErrorState bare(FbxErrorState::InvalidFile);
    EXPECT_EQ(bare.GetCode(), 7);
    EXPECT_STREQ(bare.GetMessage(), "");
}

TEST(FbxErrorState, FormattedMessages)
{
    FbxErrorState state;
    const std::string emptyFormat;
    // An empty or null format falls back to the standard message of the code instead of leaving
    // the text blank.
    state.SetError(FbxErrorState::InvalidFile, emptyFormat.c_str());
    EXPECT_STREQ(state.GetMessage(), "Invalid file");
    state.SetError(FbxErrorState::InvalidParameter, nullptr);
    EXPECT_STREQ(state.GetMessage(), "Invalid parameter");
    state.SetError(FbxErrorState::IndexOutOfRange, "index %d of %s", 12, "list");
    EXPECT_EQ(state.GetCode(), 4);
    EXPECT_STREQ(state.GetMessage(), "index 12 of list");

    const std::string longText(5000, 'x');
    // A formatted message is cut to 4096 characters: of 5000, the first 4096 remain.
    state.SetError(FbxErrorState::UnknownError, "%s", longText.c_str());
    EXPECT_EQ(std::string(state.GetMessage()), longText.substr(0, 4096));

    // The copy has its own code and text, so clearing the source leaves it whole; the assignment
    // then carries the full text back.
    FbxErrorState copy(state);
    state.Clear();
    EXPECT_EQ(state.GetCode(), 0);
    EXPECT_EQ(copy.GetCode(), 1);
    EXPECT_EQ(std::string(copy.GetMessage()).size(), 4096u);
    state = copy;
    EXPECT_EQ(std::string(state.GetMessage()).size(), 4096u);
}

// A refusal's message is the status's words, the file, the place's parts
// that are known and why; a record that names the file itself shows it
// without the file, and any other file stays in it.
TEST(FbxErrorState, RefusalsCarryTheirPlace)
{
    struct Row {
        FbxPlace place;
        const char* message;
        const char* beside; // the message beside the file "scenes\\a.fbx"
    };
    const Row rows[] = {
            {{"scenes\\a.fbx", "record \"Objects\"", 0, 983},
             "File is corrupted scenes\\a.fbx: record \"Objects\" at byte 983: why",
             "File is corrupted: record \"Objects\" at byte 983: why"},
            {{"A.FBX", "record \"A\"", 3, 12345},
             "File is corrupted A.FBX: record \"A\" at line 3 (byte 12,345): why",
             "File is corrupted: record \"A\" at line 3 (byte 12,345): why"},
            {{"a.fbx", "", 1200, -1}, "File is corrupted a.fbx: line 1,200: why", "File is corrupted: line 1,200: why"},
            {{"a.fbx", "", 0, 302}, "File is corrupted a.fbx: byte 302: why", "File is corrupted: byte 302: why"},
            {{"a.mtl", "", 4, -1}, "File is corrupted a.mtl: line 4: why", "File is corrupted a.mtl: line 4: why"},
            {{}, "File is corrupted: why", "File is corrupted: why"},
    };
    FbxErrorState state;
    for (const Row& row : rows) {
        state.SetRefusal(FbxErrorState::InvalidFile, "File is corrupted", row.place, "why");
        EXPECT_EQ(state.GetCode(), 7);
        EXPECT_STREQ(state.GetMessage(), row.message);
        // The file is left out when its name matches without regard to folder or letter case:
        // "A.FBX" and "a.fbx" both match "scenes\a.fbx", while "a.mtl" does not and stays in the
        // text.
        EXPECT_EQ(state.GetMessageBeside("scenes\\a.fbx"), row.beside);
        EXPECT_EQ(state.GetPlace().line, row.place.line);
    }
    // Another message forgets the place.
    state.SetError(FbxErrorState::UnknownError, "%s", "other");
    // Without a place there is no file to leave out, so the message beside a file equals the plain
    // message.
    EXPECT_TRUE(state.GetPlace().IsEmpty());
    EXPECT_EQ(state.GetMessageBeside("a.fbx"), "other");
}

} // namespace
