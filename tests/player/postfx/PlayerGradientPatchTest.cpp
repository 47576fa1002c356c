// "Gradient Patch" played from a document: a stored grid of 6 x 5 control
// colours (and one of 4 x 4) drawn behind a box, against a CPU model of the
// quintic-smoothstep interpolation of the grid; the box stays in front.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using PatchColour = std::array<double, 3>;

// A colour for each control point, different everywhere.
PatchColour PatchPointColour(int column, int row, int columns, int rows)
{
    return {double(column) / double(columns - 1), double(row) / double(rows - 1),
            double((column * 3 + row * 5) % 7) / 6.0};
}

std::string PatchColours(int columns, int rows)
{
    std::string text;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const PatchColour p = PatchPointColour(c, r, columns, rows);
            text += "<PRP name=\"Colour " + std::to_string(c) + " : " + std::to_string(r) +
                    "\" propertyType=\"1\" numChannels=\"4\" value=\"" + std::to_string(p[0]) + "," +
                    std::to_string(p[1]) + "," + std::to_string(p[2]) + ",1\"/>\n";
        }
    return text;
}

// The patch's colour at the pixel centre of (x, y) in a w x h frame.
Rgb PatchExpected(int x, int y, int w, int h, int columns, int rows)
{
    const double tx = (x + 0.5) / w * 2.0 - 1.0, ty = (y + 0.5) / h * 2.0 - 1.0;
    const double px = (tx * 0.4999 + 0.5) * (columns - 1), py = (ty * 0.4999 + 0.5) * (rows - 1);
    const int cx = int(px), cy = int(py);
    auto smooth = [](double f) { return f * f * f * (f * (6 * f - 15) + 10); };
    const double sx = smooth(px - cx), sy = smooth(py - cy);
    auto at = [&](int c, int r) { return PatchPointColour(c, r, columns, rows); };
    int out[3];
    for (int k = 0; k < 3; ++k) {
        const double top = at(cx, cy)[k] + sx * (at(cx + 1, cy)[k] - at(cx, cy)[k]);
        const double bottom = at(cx, cy + 1)[k] + sx * (at(cx + 1, cy + 1)[k] - at(cx, cy + 1)[k]);
        out[k] = int(std::lround((top + sy * (bottom - top)) * 255.0));
    }
    return {out[0], out[1], out[2]};
}

class PlayerGradientPatchPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerGradientPatchPeerGpuTest, StoredGridsDrawTheirInterpolatedColoursBehindTheScene)
{
    struct Grid {
        int columns, rows;
    };
    for (const Grid& g : {Grid{6, 5}, Grid{4, 4}}) {
        const std::string name = std::to_string(g.columns) + "x" + std::to_string(g.rows);
        SCOPED_TRACE(name);
        std::string document = Replace(ReadPlayerData("gradient-patch-box.script"), "PATCH_COLUMNS",
                                       std::to_string(g.columns));
        document = Replace(document, "PATCH_ROWS", std::to_string(g.rows));
        document = Replace(document, "PATCH_COLOURS", PatchColours(g.columns, g.rows));
        std::string output;
        const PlayedFrame frame = ReadPlayedFrame(PlayToFrame(m_folder, "patch-" + name, document, 3, output));
        ASSERT_GT(frame.width, 16) << output;
        EXPECT_EQ(WithoutDriverNotes(output).find("arning"), std::string::npos) << output;
        const int w = frame.width, h = frame.height;
        // The box stays in front in the middle.
        ExpectRgbNear(frame.At(w / 2, h / 2), {255, 128, 0}, 2, "the box");
        // Corners, edges and the cells between, away from the box.
        const int xs[] = {0, 3, w / 8, w - 7, w - 1};
        const int ys[] = {0, 2, h / 7, h - 5, h - 1};
        for (int x : xs)
            for (int y : ys)
                ExpectRgbNear(frame.At(x, y), PatchExpected(x, y, w, h, g.columns, g.rows), 2,
                              "(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
}

TEST_F(PlayerGradientPatchPeerGpuTest, AQuadPatchCoversOnlyItsPlaceInTheScene)
{
    std::string document = Replace(ReadPlayerData("gradient-patch-box.script"), "PATCH_COLUMNS", "4");
    document = Replace(document, "PATCH_ROWS", "4");
    document = Replace(document, "PATCH_COLOURS", PatchColours(4, 4));
    document = Replace(document, "\"Apply Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"",
                       "\"Apply Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"");
    ASSERT_NE(document.find("value=\"1\"/>\n\t\t\t\t\t\t<PRP name=\"Num Control Points X\""), std::string::npos);
    std::string output;
    const PlayedFrame frame = ReadPlayedFrame(PlayToFrame(m_folder, "patch-quad", document, 3, output));
    ASSERT_GT(frame.width, 16) << output;
    // The corners keep the cleared background; the quad around the box
    // shows patch colours.
    const Rgb background{51, 102, 204}, box{255, 128, 0};
    ExpectRgbNear(frame.At(0, 0), background, 1, "top left");
    ExpectRgbNear(frame.At(frame.width - 1, frame.height - 1), background, 1, "bottom right");
    int patched = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (!RgbNear(frame.At(x, y), background, 2) && !RgbNear(frame.At(x, y), box, 2)) ++patched;
    EXPECT_GT(patched, frame.width * frame.height / 50);
}

} // namespace
