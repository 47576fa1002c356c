// An object's corners keep their own normals in a played document: the box
// of Debian's assimp test models (eight shared points, no normals in the
// file, so each face's corners take the face's normal) is turned by 45
// degrees and lit by a "Directional Light" along the view. Each of the two
// faces the camera sees is flat: one colour over the whole face, and the
// two faces differ. Normals shared by the points would shade each face as a
// gradient. ImageMagick reads the pixels along the frame's middle row.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

class PlayerObjectCornerStreamsPeerGpuTest : public ::testing::Test {
protected:
    // The lit document showing the model turned by 45 degrees, three times
    // its size, the sun along the view's axis: both faces lit, one more than
    // the other (the box stands off the axis, so the camera sees them
    // unevenly).
    static std::string TurnedModelDocument(const std::string& model)
    {
        std::string document = ReadPlayerData("object-lit.script");
        document = ReplaceAll(document, "quad.obj", model);
        document = ReplaceAll(document, "@SUN@", "1");
        document = ReplaceAll(document, "@LIT@", "1");
        document = Replace(document, "name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"60\"",
                           "name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"0\"");
        const std::string depth = "<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>";
        EXPECT_NE(document.find(depth), std::string::npos);
        return Replace(document, depth,
                       depth + "<PRP name=\"Rotation Heading\" propertyType=\"1\" numChannels=\"1\" value=\"45\"/>"
                               "<PRP name=\"Scale X\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>"
                               "<PRP name=\"Scale Y\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>"
                               "<PRP name=\"Scale Z\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerObjectCornerStreamsPeerGpuTest, AHardEdgedBoxShowsOneColourPerFace)
{
    const std::string document = TurnedModelDocument("box.obj");
    const std::string png = PlayFilesToFrame(
        m_folder, "box", {{"Tessarine.script", document}, {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}},
        1, m_output);
    ASSERT_FALSE(png.empty()) << m_output;

    // The middle row: the box's covered span, split by the front edge
    // where the colour jumps most.
    const int row = 18;
    std::vector<Rgb> span;
    int first = -1;
    for (int x = 0; x < 64; ++x) {
        const Rgb c = PixelRgb(png, x, row);
        if (RgbNear(c, {255, 0, 255}, 2)) continue;
        if (first < 0) first = x;
        span.push_back(c);
    }
    ASSERT_GT(span.size(), 16u) << "the box covers too little of the row";
    size_t seam = 1;
    auto jump = [&](size_t i) { return std::abs(span[i].r - span[i - 1].r) + std::abs(span[i].g - span[i - 1].g) +
                                       std::abs(span[i].b - span[i - 1].b); };
    for (size_t i = 2; i < span.size(); ++i)
        if (jump(i) > jump(seam)) seam = i;
    ASSERT_GT(seam, 3u);
    ASSERT_LT(seam + 3, span.size());
    const Rgb faces[2] = {span.front(), span.back()};
    for (size_t i = 0; i < span.size(); ++i)
        ExpectRgbNear(span[i], faces[i < seam ? 0 : 1], 3,
                      (i < seam ? "left" : "right") + std::string(" face at column ") + std::to_string(first + int(i)));
    EXPECT_GT(std::abs(faces[0].b - faces[1].b), 20) << "the faces turn differently to the sun: " << faces[0] << " "
                                                      << faces[1];
    EXPECT_GT(faces[0].b + faces[1].b, 100) << "both faces lit: " << faces[0] << " " << faces[1];
}

// A model that nothing deforms draws by shared vertices, its corners
// welded by the bits of all they draw: Debian's assimp box with its UV map
// (LWO2 "boxuv.lwo", its labels' image in the textures folder beside it:
// UV seams and hard edges along every edge), turned and lit as above. The
// same document played with every layer kept on its corner streams
// (TESS_TEST_CORNER_STREAMS, the path of a layer that something deforms)
// gives the same frame byte for byte.
TEST_F(PlayerObjectCornerStreamsPeerGpuTest, AModelDrawnBySharedVerticesShowsTheFrameOfItsCornerStreams)
{
    const std::string models = "/usr/share/assimp/models/LWO/LWO2/";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Tessarine.script", TurnedModelDocument("models\\box.lwo")},
        {"models/box.lwo", ReadFile(models + "boxuv.lwo")},
        {"models/textures/boxuv.png", ReadFile(models + "boxuv.png")}};
    const std::string shared = PlayFilesToFrame(m_folder, "shared", files, 1, m_output);
    ASSERT_FALSE(shared.empty()) << m_output;
    EXPECT_NE(m_output.find(" shared vertices."), std::string::npos) << "drawn by shared vertices\n" << m_output;
    // Four a face: the corners of a face's corner share its vertex, those
    // of one point on two faces (a hard edge and a UV seam) do not.
    EXPECT_NE(m_output.find(" triangle corners by 24 shared vertices."), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("makes its corner streams"), std::string::npos) << m_output;
    std::string corners;
    {
        ScopedEnv cornerStreams("TESS_TEST_CORNER_STREAMS", "1");
        corners = PlayFilesToFrame(m_folder, "corners", files, 1, m_output);
    }
    ASSERT_FALSE(corners.empty()) << m_output;
    EXPECT_EQ(m_output.find(" shared vertices."), std::string::npos) << "drawn by its corner streams\n" << m_output;
    // The box shows its labels: dark squares and light ones.
    const size_t covered = CoveredPixels(shared).size();
    EXPECT_GT(covered, 400u) << "the box covers the frame's middle";
    EXPECT_GT(covered - CoveredPixels(shared, Rgb{0, 0, 0}, 79).size(), covered / 4) << "the labels' dark squares";
    EXPECT_TRUE(ReadFile(shared) == ReadFile(corners)) << "the frames of the shared vertices and the corners differ";
}

} // namespace
