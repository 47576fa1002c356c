// "Clone To Image" in played documents. A 4 x 4 grid over a 4 x 4
// checkerboard with a threshold of 0.5 clones an orange box onto the white
// cells (cells are sampled at their lower-left corner, row 0 at the bottom
// of the image): the frame must match a document that places the same boxes
// one by one at the predicted cell positions. A second document holds the
// bad inputs (a count of 1e9, NaN, a negative count, no children): the
// player logs, draws what is valid and writes its frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kCloneImageGuid = "c1a90000-0000-4000-8000-0000000000";

std::string CloneImageBox(int n, float x, float y)
{
    std::string box = ReadPlayerData("cloners/clone-box.fragment");
    box = ReplaceAll(box, "@GUID@", kCloneImageGuid + std::to_string(10 + n));
    box = ReplaceAll(box, "@X@", std::to_string(x));
    return ReplaceAll(box, "@Y@", std::to_string(y));
}

// A cloner over the checkerboard with its one child box (or none).
std::string CloneImageCloner(const std::string& numX, const std::string& numY, bool child, int n = 0)
{
    std::string cloner = ReadPlayerData("cloners/clone-to-image-cloner.fragment");
    cloner = ReplaceAll(cloner, "@NUMX@", numX);
    cloner = ReplaceAll(cloner, "@NUMY@", numY);
    cloner = ReplaceAll(cloner, "c1a90000-0000-4000-8000-000000000004", kCloneImageGuid + std::to_string(50 + n));
    cloner = Replace(cloner, "@CHILD@",
                     child ? "\t\t\t\t<ChildLink guid=\"" + std::string(kCloneImageGuid) + std::to_string(10 + n) + "\"/>"
                           : "");
    return Replace(cloner, "@BOX@", child ? CloneImageBox(n, 0, 0) : "");
}

// The scene with the nodes under the root's fourth link and beyond.
std::string CloneImageDocument(const std::vector<int>& rootLinks, const std::string& content)
{
    std::string links;
    for (int n : rootLinks) links += "\t\t\t\t<ChildLink guid=\"" + std::string(kCloneImageGuid) + std::to_string(n) + "\"/>\n";
    std::string document = ReadPlayerData("cloners/clone-to-image.script");
    document = Replace(document, "\t\t\t\t<ChildLink guid=\"c1a90000-0000-4000-8000-000000000004\"/>\n", links);
    return Replace(document, "@CONTENT@", content);
}

// The white cells of the 4 x 4 checkerboard (white where row + column is
// odd, row 0 at the top) that a 4 x 4 grid samples at (x / 4, 1 - y / 4).
std::vector<std::pair<int, int>> CloneImageLitCells()
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int row = std::min(4 - y, 3), column = x;
            if ((row + column) % 2 == 1) cells.emplace_back(x, y);
        }
    return cells;
}

class PlayerCloneToImagePeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& document, std::string& output)
    {
        const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", document},
            {"images/checker.png", ReadPlayerData("cloners/checker.png")},
        };
        const std::string png = PlayFilesToFrame(m_folder, name, files, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

bool CloneImageCovered(const Rgb& c) { return !RgbNear(c, Rgb{51, 102, 204}, 3); }

TEST_F(PlayerCloneToImagePeerGpuTest, ACheckerboardClonesBoxesOntoItsWhiteCells)
{
    std::string output;
    const PlayedFrame cloned = Play("checker", CloneImageDocument({50}, CloneImageCloner("4", "4", true)), output);
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;

    const std::vector<std::pair<int, int>> lit = CloneImageLitCells();
    ASSERT_EQ(lit.size(), 8u);
    std::string boxes, links;
    std::vector<int> rootLinks;
    for (size_t i = 0; i < lit.size(); ++i) {
        boxes += CloneImageBox(int(i), -1.0f + 0.5f * float(lit[i].first), -1.0f + 0.5f * float(lit[i].second));
        rootLinks.push_back(10 + int(i));
    }
    std::string referenceOutput;
    const PlayedFrame reference = Play("reference", CloneImageDocument(rootLinks, boxes), referenceOutput);
    ASSERT_EQ(cloned.pixels.size(), reference.pixels.size());
    ASSERT_EQ(cloned.width, 64);

    int coveredReference = 0, mismatched = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool a = CloneImageCovered(cloned.At(x, y)), b = CloneImageCovered(reference.At(x, y));
            coveredReference += b ? 1 : 0;
            mismatched += a != b ? 1 : 0;
        }
    EXPECT_GT(coveredReference, 8 * 12) << "eight boxes drawn by the reference";
    EXPECT_LE(mismatched, 8) << "the clones stand where the reference boxes stand";
}

TEST_F(PlayerCloneToImagePeerGpuTest, BadCountsAndAChildlessClonerStillWriteTheFrame)
{
    // 1e9 columns are cut to 512 on one row at the bottom of the image: the
    // lowest row is the checker's (sampled at its bottom row).
    const std::string content = CloneImageCloner("1e9", "1", true, 0) + CloneImageCloner("nan", "4", true, 1) +
                                CloneImageCloner("-5", "4", true, 2) + CloneImageCloner("4", "4", false, 3);
    std::string output;
    const PlayedFrame frame = Play("bad-inputs", CloneImageDocument({50, 51, 52, 53}, content), output);
    ASSERT_EQ(frame.width, 64) << output;
    EXPECT_NE(output.find("has no children to clone"), std::string::npos) << output;
    int covered = 0, coveredTop = 0;
    for (const FramePixel& p : frame.pixels) {
        if (!CloneImageCovered(p.colour)) continue;
        ++covered;
        if (p.y < 24) ++coveredTop;
    }
    EXPECT_GT(covered, 40) << "the row of clones at y = -1";
    EXPECT_EQ(coveredTop, 0) << "nothing above the bottom row: NaN and negative counts draw nothing";
}

} // namespace
