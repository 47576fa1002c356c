// FbxErrorState: codes with their standard messages and formatted messages.

#include "sdk/fbx/core/FbxErrorState.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::fbx;

namespace {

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
        state.SetCode(4);
        state.SetCode(code);
        EXPECT_EQ(state.GetCode(), 0) << code;
        EXPECT_STREQ(state.GetMessage(), "") << code;
    }
    const FbxErrorState bare(FbxErrorState::InvalidFile);
    EXPECT_EQ(bare.GetCode(), 7);
    EXPECT_STREQ(bare.GetMessage(), "");
}

TEST(FbxErrorState, FormattedMessages)
{
    FbxErrorState state;
    const std::string emptyFormat;
    state.SetError(FbxErrorState::InvalidFile, emptyFormat.c_str());
    EXPECT_STREQ(state.GetMessage(), "Invalid file");
    state.SetError(FbxErrorState::InvalidParameter, nullptr);
    EXPECT_STREQ(state.GetMessage(), "Invalid parameter");
    state.SetError(FbxErrorState::IndexOutOfRange, "index %d of %s", 12, "list");
    EXPECT_EQ(state.GetCode(), 4);
    EXPECT_STREQ(state.GetMessage(), "index 12 of list");

    const std::string longText(5000, 'x');
    state.SetError(FbxErrorState::UnknownError, "%s", longText.c_str());
    EXPECT_EQ(std::string(state.GetMessage()), longText.substr(0, 4096));

    FbxErrorState copy(state);
    state.Clear();
    EXPECT_EQ(state.GetCode(), 0);
    EXPECT_EQ(copy.GetCode(), 1);
    EXPECT_EQ(std::string(copy.GetMessage()).size(), 4096u);
    state = copy;
    EXPECT_EQ(std::string(state.GetMessage()).size(), 4096u);
}

} // namespace
