// Bones of an imported scene played through the real program: an "Imported
// 3D Scene" node shows a LightWave scene whose cube (Debian's
// assimp-testmodels "simple_cube.lwo") is moved by bones that stand 1.5
// units right of where they rest. The cube's bones are those below it, or,
// when the scene says it uses the bones of another item, those below that
// item. Covered pixels (ImageMagick) left and right of the middle show
// whether the bones moved the cube.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace TessTest;

namespace {

const char* const kCube = "/usr/share/assimp/models/LWS/simple_cube.lwo";
constexpr int kSize = 64;

// Two bones below the item "parent": the first stands 1.5 units right of
// its rest position, the second follows it. Their falloff reaches the whole
// cube.
std::string Bones(const std::string& parent)
{
    return "BoneFalloffType 1\n"
           "AddBone 40000000\nBoneName Hip\nParentItem " +
           parent +
           "\nBoneRestLength 1\nBoneMotion\nNumChannels 9\nChannel 0\n"
           "{ Envelope\n  1\n  Key 1.5 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
           "AddBone 40010000\nBoneName Knee\nParentItem 40000000\nBoneRestLength 1\n";
}

std::string Scene(const std::string& items)
{
    return "LWSC\n5\n\nFirstFrame 1\nLastFrame 60\n\n" + items + "\nAddCamera 30000000\nCameraName Camera\n";
}

class PlayerImportedSceneBonesPeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kCube)) GTEST_SKIP() << "assimp-testmodels is not installed";
    }

    struct Coverage {
        int left = -1;
        int right = -1;
    };

    Coverage Play(const std::string& name, const std::string& scene)
    {
        std::string document = ReadPlayerData("imported-scene.script");
        document = Replace(document, "@ATTRIBUTES@", "");
        document = Replace(document, "@CHILDNODES@", "");
        const std::string png = PlayFilesToFrame(m_folder, name,
                                                 {{"Tessarine.script", document},
                                                  {"scenes/scene.lws", scene},
                                                  {"scenes/simple_cube.lwo", ReadFile(kCube)}},
                                                 2, m_output);
        Coverage coverage;
        if (png.empty()) return coverage;
        coverage.left = coverage.right = 0;
        for (const auto& [x, y] : CoveredPixels(png)) (x < kSize / 2 ? coverage.left : coverage.right) += 1;
        return coverage;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerImportedSceneBonesPeerGpuTest, TheCubeFollowsItsOwnBonesOrThoseItUses)
{
    const std::string cube = "LoadObjectLayer 1 10000001 simple_cube.lwo\n";
    const std::string rig = "AddNullObject 10000000 Rig\n";
    const struct {
        const char* name;
        std::string items;
        bool moved;
    } cases[] = {
        // No bones anywhere: the cube stands in the middle.
        {"plain", cube, false},
        // Bones below the cube itself.
        {"own-bones", cube + Bones("10000001"), true},
        // Bones below a null the cube does not name: they are not its own.
        {"other-bones", rig + Bones("10000000") + cube, false},
        // The same null named as the item whose bones the cube uses.
        {"used-bones", rig + Bones("10000000") + cube + "UseBonesFrom 10000000\n", true},
    };
    for (const auto& c : cases) {
        const Coverage coverage = Play(c.name, Scene(c.items));
        ASSERT_GE(coverage.left, 0) << c.name << "\n" << m_output;
        EXPECT_GT(coverage.right, 10) << c.name << "\n" << m_output;
        if (c.moved)
            EXPECT_EQ(coverage.left, 0) << c.name;
        else
            EXPECT_GT(coverage.left, 10) << c.name;
        EXPECT_EQ(m_output.find("goalIdx != -1"), std::string::npos) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("UseBonesFrom node not found"), std::string::npos) << c.name << "\n" << m_output;
    }
}

} // namespace
