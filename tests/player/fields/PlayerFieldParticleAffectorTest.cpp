// The six particle-affector types below fields in one played document: six
// small fields in two rows of three (vortex, turbulence, primitive; field,
// curl noise, points), each with its affector and a renderer showing its
// velocities. The field affector follows a hidden 2D field stirred by a
// vortex, the points affector the corners of a box object. In 2D every
// affector moves its field (the view leaves the still grey (0.5, 0.5, 0));
// in 3D the primitive and field affectors add nothing (their fields stay
// transparent) while the other four fill theirs.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const char* const kBoxObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                            "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                            "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";

struct AffectorCase {
    const char* name;
    bool moves3D;
};
// In the document's order: top row left to right, then the bottom row.
const AffectorCase kAffectorCases[] = {
        {"vortex", true}, {"turbulence", true}, {"primitive", false},
        {"field", false}, {"curl noise", true}, {"points", true},
};

struct CellBox {
    int left, top, right, bottom;
};

class PlayerFieldParticleAffectorGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* depth)
    {
        const std::string document =
                ReplaceAll(ReadPlayerData("fields/field-particle-affectors.script"), "FIELD_DEPTH", depth);
        const std::string png =
                PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"box.obj", kBoxObj}}, 10, m_output);
        EXPECT_FALSE(png.empty()) << name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        m_pngs += png + "\n";
        return ReadPlayedFrame(png);
    }

    // The six fields' squares, inset by a pixel: the fields span x in
    // [-1, 1] (three of width 0.6 with gaps of 0.1) and y in [-0.75, 0.75]
    // (two of height 0.6), all in one plane, found as the extent of what
    // the 2D frame draws.
    static std::vector<CellBox> Cells(const PlayedFrame& frame)
    {
        CellBox all{frame.width, frame.height, -1, -1};
        for (const FramePixel& p : frame.pixels) {
            if (p.colour.r + p.colour.g + p.colour.b == 0) continue;
            all = {std::min(all.left, p.x), std::min(all.top, p.y), std::max(all.right, p.x),
                   std::max(all.bottom, p.y)};
        }
        std::vector<CellBox> cells;
        const float w = float(all.right + 1 - all.left), h = float(all.bottom + 1 - all.top);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                const float x0 = float(all.left) + w * 0.35f * float(column) / 1.0f;
                const float y0 = float(all.top) + h * (row == 0 ? 0.0f : 0.6f);
                cells.push_back({int(x0) + 1, int(y0) + 1, int(x0 + w * 0.3f) - 1, int(y0 + h * 0.4f) - 1});
            }
        return cells;
    }

    // Pixels of the cell for which the test holds.
    template <class Test>
    static int Count(const PlayedFrame& frame, const CellBox& cell, Test test)
    {
        int n = 0;
        for (int y = cell.top; y <= cell.bottom; ++y)
            for (int x = cell.left; x <= cell.right; ++x) n += test(frame.At(x, y)) ? 1 : 0;
        return n;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output, m_pngs;
};

TEST_F(PlayerFieldParticleAffectorGpuTest, EachAffectorMovesA2DFieldAndTheFourVolumeOnesA3DField)
{
    const PlayedFrame flat = Play("flat", "1");
    const PlayedFrame volume = Play("volume", "16");
    ASSERT_GT(flat.width, 0);
    ASSERT_GT(volume.width, 0);
    const std::vector<CellBox> cells = Cells(flat);
    for (size_t i = 0; i < cells.size(); ++i) {
        const AffectorCase& c = kAffectorCases[i];
        const CellBox& cell = cells[i];
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(cell.left) + "," + std::to_string(cell.top) + ".."
                     + std::to_string(cell.right) + "," + std::to_string(cell.bottom) + "\n" + m_pngs);
        const int area = (cell.right + 1 - cell.left) * (cell.bottom + 1 - cell.top);
        ASSERT_GT(area, 16);
        const int moved = Count(flat, cell, [](const Rgb& p) { return !RgbNear(p, Rgb{128, 128, 0}, 6); });
        EXPECT_GT(moved, area / 10) << "2D";
        const int lit = Count(volume, cell, [](const Rgb& p) { return p.r + p.g + p.b > 12; });
        if (c.moves3D) EXPECT_GT(lit, area / 10) << "3D";
        else EXPECT_EQ(lit, 0) << "3D";
    }
}

} // namespace
