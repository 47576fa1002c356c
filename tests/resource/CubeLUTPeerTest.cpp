// Look-up tables against Debian's colour tools: ffmpeg's lut3d filter
// applies a ".cube" or ".3dl" file to an image, and the same table as we
// read it, applied the same way, gives the same pixels; OpenColorIO's
// ociobakelut bakes one transform into ".cube" and ".3dl" files whose
// tables we read alike.

#include "resource/CubeLUTFile.h"

#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::CubeLUTFile;

// A smooth, clearly non-identity grade sampled on an n-cube.
std::string GradeCube(int n)
{
    std::string text = "TITLE \"grade\"\nLUT_3D_SIZE " + std::to_string(n) + "\n";
    char line[96];
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const double R = double(r) / (n - 1), G = double(g) / (n - 1), B = double(b) / (n - 1);
                std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", R * R, std::sqrt(G) * 0.9 + 0.05 * B,
                              0.5 * B + 0.5 * R * G);
                text += line;
            }
    return text;
}

const int kImageSize = 16;

std::string TestImage()
{
    std::string ppm = "P6\n" + std::to_string(kImageSize) + " " + std::to_string(kImageSize) + "\n255\n";
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) {
            ppm += char((x * 17) % 256);
            ppm += char((y * 17) % 256);
            ppm += char(((x * 7 + y * 13) * 5) % 256);
        }
    return ppm;
}

// The RGB bytes of a binary PPM written by ffmpeg.
std::vector<uint8_t> Pixels(const std::string& ppm)
{
    const size_t bytes = size_t(kImageSize) * kImageSize * 3;
    if (ppm.size() < bytes) return {};
    return std::vector<uint8_t>(ppm.end() - long(bytes), ppm.end());
}

// The table's colour at a lattice point; blueFastest for ".3dl" order.
const float* At(const CubeLUTFile& lut, int r, int g, int b, bool blueFastest)
{
    const int n = lut.m_size;
    const int index = blueFastest ? b + n * (g + n * r) : r + n * (g + n * b);
    return &lut.m_entries[size_t(index) * 4];
}

// Trilinear look-up of one 8-bit colour, as ffmpeg's filter does it.
void Apply(const CubeLUTFile& lut, const uint8_t in[3], bool blueFastest, float out[3])
{
    const float scale = float(lut.m_size - 1) / 255.0f;
    float p[3];
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const float v = in[k] * scale;
        lo[k] = int(std::floor(v));
        hi[k] = std::min(lo[k] + 1, lut.m_size - 1);
        p[k] = v - float(lo[k]);
    }
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (int corner = 0; corner < 8; ++corner) {
            const int r = corner & 1 ? hi[0] : lo[0], g = corner & 2 ? hi[1] : lo[1], b = corner & 4 ? hi[2] : lo[2];
            const float w =
                    (corner & 1 ? p[0] : 1 - p[0]) * (corner & 2 ? p[1] : 1 - p[1]) * (corner & 4 ? p[2] : 1 - p[2]);
            sum += w * At(lut, r, g, b, blueFastest)[c];
        }
        out[c] = sum;
    }
}

TEST(CubeLUTPeerTest, FfmpegLut3dGivesTheSamePixels)
{
    TempFolder folder;
    folder.Write("grade.cube", GradeCube(9));
    folder.Write("in.ppm", TestImage());
    ASSERT_EQ(RunCommand("ociobakelut --lut " + folder.Disk("grade.cube") + " --format flame "
                         + folder.Disk("grade.3dl")),
              0);
    for (const char* name : {"grade.cube", "grade.3dl"}) {
        SCOPED_TRACE(name);
        const std::string out = folder.Disk(std::string(name) + ".ppm");
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + folder.Disk("in.ppm") + " -vf lut3d=file=" + folder.Disk(name)
                             + ":interp=trilinear -pix_fmt rgb24 " + out),
                  0);
        const std::vector<uint8_t> theirs = Pixels(folder.Read(std::string(name) + ".ppm"));
        const std::vector<uint8_t> source = Pixels(TestImage());
        ASSERT_FALSE(theirs.empty());
        CubeLUTFile* lut = new CubeLUTFile();
        ASSERT_TRUE(lut->Load(folder.Engine(name)));
        const bool blueFastest = std::string(name).find(".3dl") != std::string::npos;
        int worst = 0, changed = 0;
        for (size_t i = 0; i < source.size(); i += 3) {
            float ours[3];
            Apply(*lut, &source[i], blueFastest, ours);
            for (int c = 0; c < 3; ++c) {
                const int mine = int(std::lround(std::clamp(ours[c], 0.0f, 1.0f) * 255.0f));
                worst = std::max(worst, std::abs(mine - int(theirs[i + c])));
                changed += theirs[i + c] != source[i + c];
            }
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(changed, int(source.size()) / 2); // the grade really changed the image
        lut->Release();
    }
}

// One transform baked by OpenColorIO into three files: our readings of the
// ".cube" and of the two ".3dl" flavours agree lattice point by lattice
// point, and the ".cube" baked at our file's size reproduces our table.
TEST(CubeLUTPeerTest, OcioBakedTablesReadAlike)
{
    TempFolder folder;
    folder.Write("grade.cube", GradeCube(5));
    const std::string lut = "ociobakelut --lut " + folder.Disk("grade.cube");
    ASSERT_EQ(RunCommand(lut + " --format flame " + folder.Disk("flame.3dl")), 0);
    ASSERT_EQ(RunCommand(lut + " --format lustre " + folder.Disk("lustre.3dl")), 0);
    ASSERT_EQ(RunCommand(lut + " --format iridas_cube --cubesize 17 " + folder.Disk("baked17.cube")), 0);
    ASSERT_EQ(RunCommand(lut + " --format iridas_cube --cubesize 5 " + folder.Disk("baked5.cube")), 0);

    auto load = [&](const char* name) {
        CubeLUTFile* table = new CubeLUTFile();
        EXPECT_TRUE(table->Load(folder.Engine(name))) << name;
        return table;
    };
    CubeLUTFile* ours = load("grade.cube");
    CubeLUTFile* baked5 = load("baked5.cube");
    ASSERT_EQ(baked5->m_entryCount, ours->m_entryCount);
    for (size_t i = 0; i < ours->m_entries.size(); ++i) EXPECT_NEAR(baked5->m_entries[i], ours->m_entries[i], 1e-5);

    CubeLUTFile* cube17 = load("baked17.cube");
    CubeLUTFile* flame = load("flame.3dl");
    CubeLUTFile* lustre = load("lustre.3dl");
    ASSERT_EQ(cube17->m_size, 17);
    ASSERT_EQ(flame->m_size, 17);
    ASSERT_EQ(lustre->m_size, 33);
    float worst = 0.0f;
    for (int b = 0; b < 17; ++b)
        for (int g = 0; g < 17; ++g)
            for (int r = 0; r < 17; ++r)
                for (int c = 0; c < 3; ++c) {
                    const float expected = At(*cube17, r, g, b, false)[c];
                    worst = std::max(worst, std::abs(At(*flame, r, g, b, true)[c] - expected));
                    worst = std::max(worst, std::abs(At(*lustre, 2 * r, 2 * g, 2 * b, true)[c] - expected));
                }
    // Twelve-bit outputs read over 4096: within two steps.
    EXPECT_LT(worst, 2.0f / 4096.0f);
    for (CubeLUTFile* table : {ours, baked5, cube17, flame, lustre}) table->Release();
}

} // namespace
