// Deformers below a "Shape 3D", played by the program. A "Spline Deformer"
// whose two control nodes (null nodes linked to "Spline Nodes") run
// straight through the origin along their own heading turns the box below
// it by that heading: the frame, normals made again from the moved points
// included, is the frame of the same box turned by its own transform to
// the same heading under the directional light (the light test's golden). Moving the control nodes moves
// the box; before the deformer's time bar starts the box stays as built.
// The same deformer below a loaded object (the box of Debian's assimp test
// models) bends it in the object's deformation pipeline, and a "Plain
// Deformer" pushes the object along x by its effector position, scaled by
// "Amount" and "Blend Amount" (keyframed, the push grows from frame to
// frame), in the object's pipeline as below a "Shape 3D" box. A "Folding
// Deformer" folds the faces of an open box (the same box without a face)
// shut at time 0 and lays them out as made later.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

using namespace TessTest;

namespace {

// The mean column of the pixels that are not the background (51, 102, 204).
double CoveredCentre(const std::string& png, int& count)
{
    const auto covered = CoveredPixels(png, Rgb{51, 102, 204}, 2);
    double sum = 0.0;
    for (const auto& [x, y] : covered) sum += x;
    count = int(covered.size());
    return count > 0 ? sum / count : -1.0;
}

// The box centred by the spline, moved right with its control nodes, and
// square to the view before the deformer's time bar starts; each frame
// covers more than the minimum.
void ExpectFollowsControlNodes(const std::string& centred, const std::string& right, const std::string& off,
                               int minimumCovered = 100)
{
    int a = 0, b = 0, c = 0;
    const double centre = CoveredCentre(centred, a), shifted = CoveredCentre(right, b), rest = CoveredCentre(off, c);
    ASSERT_GT(a, minimumCovered);
    ASSERT_GT(b, minimumCovered);
    ASSERT_GT(c, minimumCovered);
    EXPECT_NEAR(centre, 32.0, 2.0);
    EXPECT_GT(shifted - centre, 6.0) << "moved right with the control nodes";
    EXPECT_NEAR(rest, 32.0, 2.0);
    // The plain box shows one face to the camera; the turned box shows two
    // (lit and dark), so more of the frame is covered.
    EXPECT_LT(c, a);
}

class PlayerDeformerPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document,
                     std::vector<std::pair<std::string, std::string>> files = {}, int frame = 3)
    {
        files.insert(files.begin(), {"Tessarine.script", document});
        const std::string png = PlayFilesToFrame(m_folder, name, files, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerDeformerPeerGpuTest, ASplineTurnsTheBoxAsItsTransformWould)
{
    const std::string png = Play("spline-box", ReadPlayerData("spline-box-directional.script"));
    ASSERT_FALSE(png.empty()) << m_output;
    // The box turned by its transform, drawn forward.
    EXPECT_TRUE(PngMatchesGolden("golden/player-light-box-forward", png, {.tolerance = 3, .allowedPixels = 12}))
        << m_output;
    // Lit as the turned faces are: the normals follow the moved points.
    ExpectRgbNear(PixelRgb(png, 40, 18), {228, 114, 0}, 3, "face turned to the sun");
    ExpectRgbNear(PixelRgb(png, 20, 18), {0, 0, 0}, 3, "face turned away");
}

TEST_F(PlayerDeformerPeerGpuTest, TheBoxFollowsItsControlNodes)
{
    const std::string document = ReadPlayerData("spline-box-directional.script");
    const std::string centred = Play("spline-centred", document);
    ASSERT_FALSE(centred.empty()) << m_output;
    // Both control nodes one unit further along x: the box with them.
    const std::string x = "name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"";
    ASSERT_NE(document.find(x + "-0.85090352\""), std::string::npos);
    const std::string moved =
        Replace(Replace(document, x + "-0.85090352\"", x + "0.14909648\""), x + "0.85090352\"", x + "1.85090352\"");
    const std::string right = Play("spline-moved", moved);
    ASSERT_FALSE(right.empty()) << m_output;
    // Outside its time bar the deformer leaves the box as it was built:
    // square to the view.
    const std::string bend = "name=\"Bend\" guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\" rect=\"0 200 130 22\">\n"
                             "\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\"";
    ASSERT_NE(document.find(bend), std::string::npos);
    const std::string off = Play("spline-later", Replace(document, bend, Replace(bend, "start=\"0\"", "start=\"500\"")));
    ASSERT_FALSE(off.empty()) << m_output;

    ExpectFollowsControlNodes(centred, right, off);
}

TEST_F(PlayerDeformerPeerGpuTest, AnObjectFollowsTheControlNodesOfItsDeformer)
{
    const std::string document = ReadPlayerData("spline-object-directional.script");
    const std::vector<std::pair<std::string, std::string>> box = {
        {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}};
    const std::string centred = Play("object-centred", document, box);
    ASSERT_FALSE(centred.empty()) << m_output;
    const std::string x = "name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"";
    const std::string moved =
        Replace(Replace(document, x + "-0.85090352\"", x + "0.14909648\""), x + "0.85090352\"", x + "1.85090352\"");
    const std::string right = Play("object-moved", moved, box);
    ASSERT_FALSE(right.empty()) << m_output;
    const std::string bend = "name=\"Bend\" guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\" rect=\"0 200 130 22\">\n"
                             "\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\"";
    ASSERT_NE(document.find(bend), std::string::npos);
    const std::string off =
        Play("object-later", Replace(document, bend, Replace(bend, "start=\"0\"", "start=\"500\"")), box);
    ASSERT_FALSE(off.empty()) << m_output;
    // The model's box is half the shape's size: a square of 10 x 10 pixels.
    ExpectFollowsControlNodes(centred, right, off, 60);
}

TEST_F(PlayerDeformerPeerGpuTest, APlainDeformerPushesTheObjectByItsAmountAndBlend)
{
    const std::vector<std::pair<std::string, std::string>> box = {
        {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}};
    struct Case {
        const char* name;
        const char* amount;
        const char* blend;
        double share; // of the full push
    } cases[] = {{"plain-still", "0", "1", 0.0}, {"plain-full", "1", "1", 1.0}, {"plain-half", "1", "0.5", 0.5}};
    double centres[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        std::string document = ReadPlayerData("plain-deformer-object.script");
        document = ReplaceAll(ReplaceAll(document, "@AMOUNT@", cases[i].amount), "@BLEND@", cases[i].blend);
        const std::string png = Play(cases[i].name, document, box);
        ASSERT_FALSE(png.empty()) << cases[i].name << "\n" << m_output;
        int count = 0;
        centres[i] = CoveredCentre(png, count);
        ASSERT_GT(count, 50) << cases[i].name;
    }
    EXPECT_NEAR(centres[0], 32.0, 2.0) << "no push: the box where it stands";
    const double full = centres[1] - centres[0];
    EXPECT_GT(full, 6.0) << "pushed right by the effector position";
    EXPECT_NEAR(centres[2] - centres[0], cases[2].share * full, 1.5) << "half the push at half the blend";
}

TEST_F(PlayerDeformerPeerGpuTest, AKeyframedBlendGrowsThePushFrameByFrame)
{
    // "Blend Amount" keyed from 0 at time 0 to 1 at one second, linear:
    // frames step by a thirtieth of a second, so frame 3 pushes a tenth of
    // the full way and frame 27 nine tenths.
    const std::vector<std::pair<std::string, std::string>> box = {
        {"box.obj", ReadFile("/usr/share/assimp/models/OBJ/box.obj")}};
    const std::string document = ReadPlayerData("plain-deformer-object.script");
    const std::string keyed = ReplaceAll(
        Replace(document, "value=\"@BLEND@\"/>",
                "value=\"0\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
                "<Key time=\"100\" value=\"1\" interp=\"3\"/></Keyframe></PRP>"),
        "@AMOUNT@", "1");
    struct Case {
        const char* name;
        std::string document;
        int frame;
    } cases[] = {{"keyed-still", ReplaceAll(ReplaceAll(document, "@AMOUNT@", "0"), "@BLEND@", "1"), 3},
                 {"keyed-full", ReplaceAll(ReplaceAll(document, "@AMOUNT@", "1"), "@BLEND@", "1"), 3},
                 {"keyed-early", keyed, 3},
                 {"keyed-late", keyed, 27}};
    double centres[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const std::string png = Play(cases[i].name, cases[i].document, box, cases[i].frame);
        ASSERT_FALSE(png.empty()) << cases[i].name << "\n" << m_output;
        int count = 0;
        centres[i] = CoveredCentre(png, count);
        ASSERT_GT(count, 50) << cases[i].name;
    }
    const double full = centres[1] - centres[0];
    ASSERT_GT(full, 6.0);
    EXPECT_LT((centres[2] - centres[0]) / full, 0.3) << "a tenth of the push early on";
    EXPECT_GT((centres[3] - centres[0]) / full, 0.7) << "nine tenths of it later";
}

TEST_F(PlayerDeformerPeerGpuTest, APlainDeformerPushesAShapeByItsAmountAndBlend)
{
    struct Case {
        const char* name;
        const char* amount;
        const char* blend;
        double share; // of the full push
    } cases[] = {{"shape-still", "0", "1", 0.0}, {"shape-full", "1", "1", 1.0}, {"shape-half", "1", "0.5", 0.5},
                 {"shape-unblended", "1", "0", 0.0}};
    double centres[4] = {0, 0, 0, 0};
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        std::string document = ReadPlayerData("plain-deformer-shape.script");
        document = ReplaceAll(ReplaceAll(document, "@AMOUNT@", cases[i].amount), "@BLEND@", cases[i].blend);
        const std::string png = Play(cases[i].name, document);
        ASSERT_FALSE(png.empty()) << cases[i].name << "\n" << m_output;
        centres[i] = CoveredCentre(png, counts[i]);
        ASSERT_GT(counts[i], 50) << cases[i].name;
    }
    EXPECT_NEAR(centres[0], 32.0, 2.0) << "no push: the box where it stands";
    const double full = centres[1] - centres[0];
    EXPECT_GT(full, 6.0) << "pushed right by the effector position";
    for (int i = 2; i < 4; ++i)
        EXPECT_NEAR(centres[i] - centres[0], cases[i].share * full, 1.5) << cases[i].name;
    // Moved, not reshaped: the same box covers as many pixels, within the
    // change of perspective.
    EXPECT_NEAR(counts[1], counts[0], counts[0] / 5);
}

TEST_F(PlayerDeformerPeerGpuTest, AFoldingDeformerFoldsTheObjectShutAndOpensIt)
{
    // The box without its last face: folds hang on the open edges.
    std::string open = ReadFile("/usr/share/assimp/models/OBJ/box.obj");
    const size_t lastFace = open.rfind("\nf ");
    ASSERT_NE(lastFace, std::string::npos);
    open.erase(lastFace + 1, open.find('\n', lastFace + 1) - lastFace);
    const std::vector<std::pair<std::string, std::string>> box = {{"box.obj", open}};
    const std::string document = ReadPlayerData("folding-object.script");
    const std::string unfold =
        "<Effect classId=\"0B80F2E9-BD08-4743-82EC-0DA6C440D253\" name=\"Unfold\" guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\"";
    ASSERT_NE(document.find(unfold), std::string::npos);
    int counts[3] = {0, 0, 0};
    const std::string frames[3] = {
        Play("fold-none",
             Replace(ReplaceAll(document, "@TIME@", "0"), "<ChildLink guid=\"7e3a1b5c-9f4d-4a83-bc2a-3d4e5f607193\"/>", ""),
             box),
        Play("fold-shut", ReplaceAll(document, "@TIME@", "0"), box),
        Play("fold-open", ReplaceAll(document, "@TIME@", "3"), box)};
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(frames[i].empty()) << i << "\n" << m_output;
        CoveredCentre(frames[i], counts[i]);
    }
    ASSERT_GT(counts[0], 60);
    EXPECT_LT(counts[1], counts[0] * 3 / 4) << "folded shut, the faces cover less";
    EXPECT_NEAR(counts[2], counts[0], 2) << "open again: the box as it was made";
}

} // namespace
