// On the software rasterizer every vertex stage reads its storage blocks of
// plain elements as buffer textures. Played documents whose vertex stages
// read object streams in their several ways (a lit model through the "3D
// Object" road, welded corners drawn indexed; a skinned, textured FBX box
// written by Blender; a deformed object; a cloner's instances, whose
// transforms are structures and stay storage blocks) give frames byte for
// byte the same as with storage blocks (TESSARINE_VERTEX_STORAGE_TEXELS=0):
// frame 0 and a later one of one run each, and the runs say which way they
// read.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

using TexelFiles = std::vector<std::pair<std::string, std::string>>;

std::string TexelData(const std::string& path) { return ReadFile(TessTest::TestDataDir() + "/" + path); }

struct TexelCase {
    const char* name;
    const char* document; // under tests/data/player
    // Words of the document replaced (token, value; null: none).
    const char* token = nullptr;
    const char* value = nullptr;
    const char* token2 = nullptr;
    const char* value2 = nullptr;
    // Files beside the document (archive name, file under tests/data or an
    // absolute path).
    std::vector<std::pair<const char*, const char*>> files = {};
};

#define TEXEL_EFFECTOR_LINK(tail)                                                                                      \
    "\t\t\t\t\t<InputLink guid=\"6e2f3a4b-7c8d-4e9f-a0b1-c2d3e4f5a6" tail                                              \
    "\" nodeInputName=\"Out\" inputName=\"Effectors\"/>\n"

const TexelCase kTexelCases[] = {
        {"object_lit", "object-lit.script", "@SUN@", "1", "@LIT@", "1", {{"quad.obj", "/usr/share/assimp/models/OBJ/box.obj"}}},
        {"fbx_box",
         "objects/fbx-box.script",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {{"scenes/box.fbx", "fbx/skinned_box_74.fbx"},
          {"scenes/box_texture.png", "fbx/box_texture.png"},
          {"scenes/skinned_box_frame00.obj", "fbx/skinned_box_frame00.obj"},
          {"scenes/skinned_box_frame00.mtl", "fbx/skinned_box_frame00.mtl"},
          {"scenes/skinned_box_frame15.obj", "fbx/skinned_box_frame15.obj"},
          {"scenes/skinned_box_frame15.mtl", "fbx/skinned_box_frame15.mtl"}}},
        {"deformed_object", "spline-object-directional.script", nullptr, nullptr, nullptr, nullptr,
         {{"box.obj", "/usr/share/assimp/models/OBJ/box.obj"}}},
        {"cloner", "cloner-effectors.script", "@LINKS@", TEXEL_EFFECTOR_LINK("13") TEXEL_EFFECTOR_LINK("14"), "@REPEAT@",
         "5"},
};

class PlayerVertexTexelsGpuTest : public ::testing::TestWithParam<TexelCase> {
protected:
    // Frames 0 and 3 of the document (the PNG files' bytes, "" where none
    // was written) with the vertex stages' storage blocks read as texels or
    // not; the player's output stays in m_output.
    std::pair<std::string, std::string> Play(const TexelCase& c, bool texels)
    {
        std::string document = ReadPlayerData(c.document);
        if (c.token) document = Replace(document, c.token, c.value);
        if (c.token2) document = Replace(document, c.token2, c.value2);
        TexelFiles files = {{"Tessarine.script", document}};
        for (const auto& [name, path] : c.files)
            files.push_back({name, path[0] == '/' ? ReadFile(path) : TexelData(path)});
        const std::string name = std::string(c.name) + (texels ? "-texels" : "-blocks");
        ScopedEnv setting("TESSARINE_VERTEX_STORAGE_TEXELS", texels ? "1" : "0");
        const std::string last = PlayFilesToFrame(m_folder, name, files, 3, m_output, " +automatedtestingalso 0");
        if (last.empty()) return {};
        return {ReadFile(m_folder.Disk("out-" + name + "/" + name + "-0.png")), ReadFile(last)};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_P(PlayerVertexTexelsGpuTest, BufferTexturesGiveTheFramesOfStorageBlocks)
{
    const TexelCase& c = GetParam();
    const char* const told = "vertex shaders read their storage blocks of plain elements as buffer textures";
    const auto blocks = Play(c, false);
    ASSERT_FALSE(blocks.first.empty()) << m_output;
    ASSERT_FALSE(blocks.second.empty()) << m_output;
    EXPECT_EQ(m_output.find(told), std::string::npos) << m_output;
    const auto texels = Play(c, true);
    ASSERT_FALSE(texels.second.empty()) << m_output;
    EXPECT_NE(m_output.find(told), std::string::npos) << m_output;
    EXPECT_TRUE(blocks.first == texels.first) << c.document << ": frame 0 differs";
    EXPECT_TRUE(blocks.second == texels.second) << c.document << ": frame 3 differs";
}

INSTANTIATE_TEST_SUITE_P(Documents, PlayerVertexTexelsGpuTest, ::testing::ValuesIn(kTexelCases),
                         [](const ::testing::TestParamInfo<TexelCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
