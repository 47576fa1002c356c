// The player's warm-up renders every scene several times before the first
// frame; its repeats rasterize nothing, and each of their draws that leaves
// nothing behind but pixels runs one primitive only. Played documents whose
// first frames hang on what came before them (a model through the "3D
// Object" road, temporal anti-aliasing's history, particles stepped from
// frame to frame, cloned instances under light beams, a frame store, a
// datamosh holding earlier frames, a cloner whose repeats make one clone, a
// chain of clones turning about the first one's place)
// give frames byte for byte the same as with the warm-up's draws run whole
// (TESSARINE_WARMUP_WHOLE_DRAWS=1): frame 0 and a later one from one run
// each. A layer of objects and lights alone, which draws everything afresh
// each frame, is left out of the warm-up's first rasterized render too (the
// whole warm-up still rasterizes it), and its frames are the same as well;
// so is a layer of a cloner, its 3D box and a plain effector, one seen
// through a "Camera" node, one of imported scenes (an FBX and a COLLADA
// file's cameras, lights and meshes), and a mix of a camera, a shadowing
// point or area light, a skinned FBX scene and textured objects, drawn
// deferred. Headless, the black frames the whole warm-up presents before the
// main loop are left out, with the same frames after.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// A file of the project read from tests/data.
struct DataFile {
    const char* name; // in the project
    const char* path; // under tests/data
};

struct WarmUpCase {
    const char* name;
    const char* document; // under tests/data/player
    const char* token;    // a word of the document replaced by value, or null
    const char* value;
    const char* model; // a file the document names as "box.obj", or null
    const char* token2 = nullptr; // a second word replaced, or null
    const char* value2 = nullptr;
    const char* modelName = "box.obj"; // the name the document gives the model
    // The warm-up's log of its first render, trimmed (empty: not checked).
    const char* firstRender = "";
    std::vector<DataFile> data = {};
};

// The skinned box's scene, its texture and its posed OBJ twins, as
// objects/fbx-box.script names them.
const std::vector<DataFile> kBoxSceneFiles = {{"scenes/box.fbx", "fbx/skinned_box_74.fbx"},
                                              {"scenes/box_texture.png", "fbx/box_texture.png"},
                                              {"scenes/skinned_box_frame00.obj", "fbx/skinned_box_frame00.obj"},
                                              {"scenes/skinned_box_frame00.mtl", "fbx/skinned_box_frame00.mtl"},
                                              {"scenes/skinned_box_frame15.obj", "fbx/skinned_box_frame15.obj"},
                                              {"scenes/skinned_box_frame15.mtl", "fbx/skinned_box_frame15.mtl"}};
const char* const kNoneRasterized = "Warm-up rasterized 0 of 1 visible layers in the first render.";

// The cloner's effector links, "Effectors" inputs of the nodes whose guids
// end in these digits.
#define WARMUP_EFFECTOR_LINK(tail)                                                                                     \
    "\t\t\t\t\t<InputLink guid=\"6e2f3a4b-7c8d-4e9f-a0b1-c2d3e4f5a6" tail                                              \
    "\" nodeInputName=\"Out\" inputName=\"Effectors\"/>\n"

const WarmUpCase kCases[] = {
        // A deformer and a spline keep the layer in the first render.
        {"object", "spline-object-directional.script", nullptr, nullptr, "/usr/share/assimp/models/OBJ/box.obj",
         nullptr, nullptr, "box.obj", "Warm-up rasterized 1 of 1 visible layers in the first render."},
        {"taa", "moving-stripes-taa.script", nullptr, nullptr, nullptr},
        {"particles", "particle-step-order.script", nullptr, nullptr, nullptr},
        {"beams", "light-beam-cloner.script", "BEAM_BOUNDS", "1", nullptr},
        {"frame_store", "frame-delay-frame.script", "FRAME_INDEX", "2", nullptr},
        {"datamosh", "datamosh-moving-box.script", "MOSH_ACTIVE", "1", nullptr},
        {"cloner_ramp_ripple", "cloner-effectors.script", "@LINKS@",
         WARMUP_EFFECTOR_LINK("13") WARMUP_EFFECTOR_LINK("14"), nullptr, "@REPEAT@", "5"},
        {"object_lit", "object-lit.script", "@SUN@", "1", "/usr/share/assimp/models/OBJ/box.obj", "@LIT@", "1",
         "quad.obj", "Warm-up rasterized 0 of 1 visible layers in the first render."},
        // A cloner of 3D boxes beside a plain effector draws afresh each
        // frame: the first render makes one clone and rasterizes nothing.
        {"cloner_chain", "cloner-coincident.script", "@NUMCLONES@", "40", nullptr, "@TURN@", "9", "box.obj",
         "Warm-up rasterized 0 of 1 visible layers in the first render."},
        // A "Camera" node, a point light and a textured box draw afresh.
        {"camera", "docs-examples/textured-model.script", nullptr, nullptr, nullptr, nullptr, nullptr, "", kNoneRasterized,
         {{"models/box.obj", "fbx/skinned_box_frame00.obj"}, {"models/box_texture.png", "fbx/box_texture.png"}}},
        // "Imported 3D Scene" nodes: the FBX and COLLADA files' groups,
        // meshes, camera and sun.
        {"imported_scenes", "objects/fbx-camera-light.script", nullptr, nullptr, nullptr, nullptr, nullptr, "",
         kNoneRasterized,
         {{"scenes/eye.fbx", "fbx/blender_camera_light_74.fbx"}, {"scenes/eye.dae", "collada/blender_camera_light.dae"}}},
        // A camera, a shadowing point light, the skinned FBX scene (its
        // bones, skin passes and texture) and two textured objects, drawn
        // deferred.
        {"camera_light_skinned_scene", "objects/fbx-box.script",
         "<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>",
         "<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>", nullptr,
         "<PRP name=\"Attenuation Distance\" propertyType=\"1\" numChannels=\"1\" value=\"30\"/>",
         "<PRP name=\"Attenuation Distance\" propertyType=\"1\" numChannels=\"1\" value=\"30\"/>"
         "<PRP name=\"Casts Shadows\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
         "<PRP name=\"Shadow Map Size\" propertyType=\"1\" numChannels=\"1\" value=\"512\"/>",
         "", kNoneRasterized, kBoxSceneFiles},
        // The same lit by a shadowing area light whose surface shows.
        {"area_light_skinned_scene", "objects/fbx-box.script",
         "<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>",
         "<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>", nullptr,
         "<PRP name=\"Light Type\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>",
         "<PRP name=\"Light Type\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>"
         "<PRP name=\"Visible Surface\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
         "<PRP name=\"Casts Shadows\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
         "<PRP name=\"Shadow Map Size\" propertyType=\"1\" numChannels=\"1\" value=\"512\"/>",
         "", kNoneRasterized, kBoxSceneFiles},
};

class PlayerWarmUpDrawsGpuTest : public ::testing::TestWithParam<WarmUpCase> {
protected:
    using Files = std::vector<std::pair<std::string, std::string>>;

    // Frames 0 and 3 of the document, with the warm-up's draws whole or
    // trimmed; the PNG files' bytes ("" where the program wrote none). The
    // player's log stays in m_log.
    std::pair<std::string, std::string> Play(const WarmUpCase& c, bool whole)
    {
        std::string document = ReadPlayerData(c.document);
        for (const char* token : {c.token, c.token2}) {
            if (!token) continue;
            EXPECT_NE(document.find(token), std::string::npos) << c.document << " has no " << token;
        }
        if (c.token) document = Replace(document, c.token, c.value);
        if (c.token2) document = Replace(document, c.token2, c.value2);
        Files files = {{"Tessarine.script", document}};
        if (c.model) files.push_back({c.modelName, ReadFile(c.model)});
        for (const DataFile& file : c.data) files.push_back({file.name, ReadFile(TestDataDir() + "/" + file.path)});
        const std::string name = std::string(c.name) + (whole ? "-whole" : "-trimmed");
        if (whole) ::setenv("TESSARINE_WARMUP_WHOLE_DRAWS", "1", 1);
        const std::string log = m_folder.Disk(name + ".log");
        const std::string last = PlayFilesToFrame(m_folder, name, files, 3, m_output,
                                                  " +automatedtestingalso 0 +logfile " + ShellQuote(log));
        ::unsetenv("TESSARINE_WARMUP_WHOLE_DRAWS");
        m_log = m_folder.Exists(name + ".log") ? ReadFile(log) : std::string();
        if (last.empty()) return {};
        const std::string first = m_folder.Disk("out-" + name + "/" + name + "-0.png");
        return {ReadFile(first), ReadFile(last)};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
    std::string m_log;
};

TEST_P(PlayerWarmUpDrawsGpuTest, TrimmedWarmUpGivesTheFramesOfTheWholeOne)
{
    const WarmUpCase& c = GetParam();
    const auto whole = Play(c, true);
    ASSERT_FALSE(whole.second.empty()) << m_output;
    ASSERT_FALSE(whole.first.empty()) << m_output;
    const std::string wholeLog = m_log;
    const auto trimmed = Play(c, false);
    ASSERT_FALSE(trimmed.second.empty()) << m_output;
    if (*c.firstRender) {
        EXPECT_NE(m_log.find(c.firstRender), std::string::npos) << m_log;
        // The whole warm-up rasterizes every visible layer's first render.
        EXPECT_NE(wholeLog.find("Warm-up rasterized 1 of 1 visible layers"), std::string::npos) << wholeLog;
    }
    // Headless, no window shows the black frames the whole warm-up presents.
    EXPECT_NE(m_log.find("Warm-up presented 0 black frames."), std::string::npos) << m_log;
    EXPECT_NE(wholeLog.find("Warm-up presented 8 black frames."), std::string::npos) << wholeLog;
    EXPECT_TRUE(whole.first == trimmed.first) << c.document << ": frame 0 differs";
    EXPECT_TRUE(whole.second == trimmed.second) << c.document << ": frame 3 differs";
}

INSTANTIATE_TEST_SUITE_P(Documents, PlayerWarmUpDrawsGpuTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WarmUpCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
