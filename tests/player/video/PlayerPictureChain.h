#pragma once
// A picture read from the disk through a chain of two video nodes whose
// output the output renderer draws over the 64 x 64 frame
// ("video/picture-two-node-chain.script"), played to frame 3.
#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace TessTest {

struct PictureChainNode {
    const char* classId;
    std::string settings; // <PRP> lines of "Attributes"
};

// The written frame ("" when the program failed); the program's output goes
// into output, and no error may be logged.
inline std::string PlayPictureChain(const TempFolder& folder, const std::string& name, const std::string& picture,
                                    const PictureChainNode& first, const PictureChainNode& second, std::string& output)
{
    std::string document = ReplaceAll(ReadPlayerData("video/picture-two-node-chain.script"), "PICTURE_PATH", picture);
    document = Replace(document, "FIRST_CLASS", first.classId);
    document = Replace(document, "SECOND_CLASS", second.classId);
    document = Replace(document, "FIRST_SETTINGS", first.settings);
    document = Replace(document, "SECOND_SETTINGS", second.settings);
    const std::string png = PlayToFrame(folder, name, document, 3, output);
    EXPECT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    return png;
}

} // namespace TessTest
