// Point caches: MDD files written by Blender's MDD exporter and by hand,
// the optimised form and its half-precision truncation (checked against the
// processor's own round-toward-zero conversion), frame removal, and chunk
// animations of rigid pieces.

#include "RecordingHandler.h"

#include "core/system/Ref.h"
#include "resource/MDDFile.h"

#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/MddBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace {

using namespace TessTest;

// Writes point caches into a temporary folder, loads them through MDDFile and compares frames,
// times and positions with values known in advance. The plain form, the half-float form and the
// chunk animation are taken in turn, with damaged files beside the good ones. References come from
// outside the loader where possible: Blender's own vertex positions and the processor's half
// conversion. A load that fails has to leave the object empty as well as return false.
void Little(std::string& out, uint32_t value)
{
    AppendLittleEndian(out, value);
}

// Comparing bits instead of values tells 0 from -0, which == treats as equal.
uint32_t Bits(float value)
{
    return FloatBits(value);
}

TEST(MDDFileTest, BlenderExportReadsBack)
{
    // The script animates the default cube over frames 1 to 4, exports it, and writes the world
    // position of the same vertices as text, in the same frame and vertex order as the cache.
    TempFolder folder;
    folder.Write("export.py", R"(import bpy, sys
argv = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.preferences.addon_enable(module="io_shape_mdd")
scene = bpy.context.scene
obj = bpy.data.objects["Cube"]
bpy.context.view_layer.objects.active = obj
obj.select_set(True)
scene.frame_set(1); obj.location = (0, 0, 0); obj.keyframe_insert("location")
obj.rotation_euler = (0, 0, 0); obj.keyframe_insert("rotation_euler")
scene.frame_set(4); obj.location = (2, 4, -6); obj.keyframe_insert("location")
obj.rotation_euler = (0.5, 0, 1); obj.keyframe_insert("rotation_euler")
bpy.ops.export_shape.mdd(filepath=argv[0], frame_start=1, frame_end=4, fps=25)
with open(argv[1], "w") as f:
    for frame in range(1, 5):
        scene.frame_set(frame)
        for v in obj.data.vertices:
            p = obj.matrix_world @ v.co
            f.write("%.6f %.6f %.6f\n" % (p.x, p.y, p.z))
)");
    // Needs blender on the path. Its output is thrown away, so a failure shows up here only as a
    // non-zero result.
    ASSERT_EQ(RunCommand("blender -b --factory-startup --python '" + folder.Disk("export.py") + "' -- '"
                         + folder.Disk("cube.mdd") + "' '" + folder.Disk("cube.txt") + "' > /dev/null 2>&1"),
              0);
    Tessarine::Core::Ref<MDDFile> cache(new MDDFile());
    ASSERT_TRUE(cache->Load(folder.Disk("cube.mdd")));
    ASSERT_EQ(cache->m_numFrames, 4);
    ASSERT_EQ(cache->m_numPoints, 8);
    // Times count from the first exported frame: frame 4 is three steps after frame 1, at 25
    // frames a second, so 0.12 seconds.
    EXPECT_FLOAT_EQ(cache->m_frames[3].m_time, 3.0f / 25.0f);
    std::istringstream expected(folder.Read("cube.txt"));
    for (int32_t f = 0; f < 4; ++f)
        for (int32_t p = 0; p < 8; ++p)
            for (int k = 0; k < 3; ++k) {
                float value = 0;
                expected >> value;
                // The text carries six decimals, so its rounding stays well inside the tolerance
                // of 1e-5.
                EXPECT_NEAR(cache->GetPositions(f)[p * 3 + k], value, 1e-5f) << f << " " << p;
            }
}

TEST(MDDFileTest, RefusedFiles)
{
    TessTest::LogCapture log(true);
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A negative frame count with 64 bytes behind it, so that the header itself has to be refused
    // and not just a lack of data.
    std::string negativeOptimised;
    Little(negativeOptimised, uint32_t(-2));
    Little(negativeOptimised, 3);
    negativeOptimised += std::string(64, '\0');
    std::string shortOptimised;
    Little(shortOptimised, 2);
    Little(shortOptimised, 3);
    // Two frames of three points need 8 bytes of times and 6 bytes per point and frame, 44 in all;
    // this body has 43. In the same way short.mdd has 17 values where 2 x 3 x 3 = 18 are needed.
    shortOptimised += std::string(8 + 6 * 2 * 3 - 1, '\0');
    const Case cases[] = {
            {"zero_frames.mdd", MddBytes(0, 3, {}, {})},
            {"negative_points.mdd", MddBytes(1, -3, {0}, std::vector<float>(9))},
            {"short.mdd", MddBytes(2, 3, {0, 1}, std::vector<float>(17))},
            // 65536 x 65536 x 3 values wrap to 0 in 32 bits.
            {"wrapping.mdd", MddBytes(65536, 65536, std::vector<float>(4), {})},
            {"header.mdd", "\0\0\0\1"},
            {"negative.mddopt", negativeOptimised},
            {"short.mddopt", shortOptimised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension chooses the reader, so a case's name matters as much as its bytes.
        folder.Write(c.name, c.bytes);
        Tessarine::Core::Ref<MDDFile> cache(new MDDFile());
        EXPECT_FALSE(cache->Load(folder.Disk(c.name)));
        EXPECT_EQ(cache->m_numFrames, 0);
        EXPECT_TRUE(cache->m_positions.empty());
    }
    Tessarine::Core::Ref<MDDFile> cache(new MDDFile());
    EXPECT_FALSE(cache->Load(folder.Disk("missing.mdd")));
}

TEST(MDDFileTest, OptimisedFormRoundTrip)
{
    TempFolder folder;
    // The second frame holds the edge cases for halves: a value just past the largest half, one
    // too small for any half, one that halves cannot hold exactly, one out of range, and a
    // negative zero.
    folder.Write("two.mdd",
                 MddBytes(2, 3, {0.0f, 0.5f},
                          {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 65520.0f, 1e-8f, 0.1f, 0.2f, 65536.0f, 1.5f, 2.5f, -0.0f}));
    Tessarine::Core::Ref<MDDFile> cache(new MDDFile());
    ASSERT_TRUE(cache->Load(folder.Disk("two.mdd")));
    EXPECT_EQ(cache->m_positions.size(), 18u);
    EXPECT_EQ(cache->GetPositions(1)[0], -1.0f);
    EXPECT_EQ(cache->m_path, folder.Disk("two.mdd"));

    // Written as halves by truncation; a capitalised extension still reads
    // the optimised form.
    ASSERT_TRUE(cache->SaveOptimised(folder.Disk("two.MDDOPT")));
    // 8 bytes for the two counts, 8 for two 32-bit times, and 36 for 2 x 3 points of three 16-bit
    // halves.
    EXPECT_EQ(folder.Read("two.MDDOPT").size(), 8u + 8u + 36u);
    Tessarine::Core::Ref<MDDFile> optimised(new MDDFile());
    ASSERT_TRUE(optimised->Load(folder.Disk("two.MDDOPT")));
    EXPECT_EQ(optimised->m_numFrames, 2);
    EXPECT_EQ(optimised->m_frames[1].m_time, 0.5f);
    const float* second = optimised->GetPositions(1);
    // 65520 lies between the largest half, 65504, and 65536. Truncation gives 65504, where
    // rounding to nearest would give infinity. 1e-8 is below the smallest half, about 6e-8, and
    // becomes 0.
    EXPECT_EQ(second[1], 65504.0f);
    EXPECT_EQ(second[2], 0.0f);
    EXPECT_EQ(second[3], 0.0999755859375f); // 0.1 truncated
    EXPECT_TRUE(std::isinf(second[5]));
    EXPECT_TRUE(std::signbit(second[8]));

    EXPECT_FALSE(cache->SaveOptimised(folder.Disk("no/such/folder/x.mddopt")));
}

// The target attribute lets these two functions use F16C instructions while the rest of the file
// is built without them. They may only be called once the processor is known to support F16C, or
// the program stops on an illegal instruction.
__attribute__((target("f16c"))) uint16_t ProcessorHalf(float value)
{
    return uint16_t(_cvtss_sh(value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}

__attribute__((target("f16c"))) float ProcessorFloat(uint16_t half) { return _cvtsh_ss(half); }

// The narrowing agrees with the processor's round-toward-zero conversion
// except for NaNs (whose payload the processor keeps) and for finite values
// past the half range, which the stored form makes infinite where the
// processor keeps the largest finite half; the widening is exact.
TEST(MDDFileTest, HalfConversionMatchesTheProcessor)
{
    // Has to come before the first call of the two processor helpers.
    if (!__builtin_cpu_supports("f16c")) GTEST_SKIP() << "no F16C";
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> any;
    for (int i = 0; i < 200000; ++i) {
        uint32_t bits = any(random);
        // Keeps the sign and the mantissa and puts in an exponent field of 98 to 147, which is
        // 2^-29 to 2^20. Evenly random bits would seldom fall near the half range of 2^-24 to just
        // under 2^16.
        if (i % 3 == 0) bits = (bits & 0x807FFFFFu) | uint32_t(98 + i % 50) << 23; // around the half range
        float value;
        std::memcpy(&value, &bits, 4);
        if (std::isnan(value)) continue;
        const uint32_t exponent = (bits >> 23) & 0xFF;
        // 143 - 127 = 16, so these are the values from 65536 up, including infinity. The mask
        // drops the sign, and what is left must be the half infinity 0x7C00.
        if (exponent >= 143) {
            EXPECT_EQ(FloatToHalfTruncated(value) & 0x7FFF, 0x7C00);
            continue;
        }
        ASSERT_EQ(FloatToHalfTruncated(value), ProcessorHalf(value)) << std::hex << bits;
    }
    // Goes through all 65536 halves. The counter is 32 bits wide because a 16-bit one would wrap
    // to 0 and never end the loop.
    for (uint32_t half = 0; half < 0x10000; ++half) {
        const float ours = HalfToFloat(uint16_t(half)), theirs = ProcessorFloat(uint16_t(half));
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(ours));
            continue;
        }
        ASSERT_EQ(Bits(ours), Bits(theirs)) << std::hex << half;
    }
    // A NaN is stored with just the lowest mantissa bit set, whatever its payload; some bit must
    // be set, since 0x7C00 alone would read back as infinity.
    EXPECT_EQ(FloatToHalfTruncated(std::numeric_limits<float>::quiet_NaN()) & 0x7FFF, 0x7C01);
}

TEST(MDDFileTest, OptimiseDropsFramesInterpolationRestores)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        std::vector<float> xs; // one point moving along x
        int32_t frames;
    };
    // A frame may go when interpolating by time between the kept frames restores it. With times 0,
    // 1, 3, 4 and even steps, the line from 0 to 3 gives 0.75 at time 1 instead of 1, far past the
    // tolerance of 0.02, so all four stay. An inner value of 1.01 where 1 is expected is close
    // enough to drop.
    const Case cases[] = {
            {"constant speed", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 2},
            {"uneven times, constant speed", {0, 1, 3, 4}, {0, 1, 3, 4}, 2},
            {"uneven times, even steps", {0, 1, 3, 4}, {0, 1, 2, 3}, 4},
            {"a stop in the middle", {0, 1, 2, 3, 4}, {0, 1, 2, 2, 2}, 3},
            {"within the tolerance", {0, 1, 2}, {0, 1.01f, 2}, 2},
            {"two frames", {0, 1}, {0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::vector<float> values;
        // The point is (x, 5, -x), so y never moves and z mirrors x, which shows whether whole
        // positions are moved down together when frames are removed.
        for (float x : c.xs) values.insert(values.end(), {x, 5.0f, -x});
        folder.Write("c.mdd", MddBytes(int32_t(c.times.size()), 1, c.times, values));
        Tessarine::Core::Ref<MDDFile> cache(new MDDFile());
        ASSERT_TRUE(cache->Load(folder.Disk("c.mdd")));
        // The result tells whether a frame was removed, so it is true just when the expected count
        // differs from the number written.
        EXPECT_EQ(cache->Optimise(0.02f), c.frames != int32_t(c.times.size()));
        ASSERT_EQ(cache->m_numFrames, c.frames);
        // Time and position are both checked on the last frame, since dropping frames has to close
        // the gaps in both arrays alike.
        EXPECT_EQ(cache->m_frames.back().m_time, c.times.back());
        EXPECT_EQ(cache->GetPositions(c.frames - 1)[0], c.xs.back());
        EXPECT_EQ(cache->GetPositions(c.frames - 1)[2], -c.xs.back());
    }
}

// A layer with the given points and polygons, as the chunk builder needs it. The members depend on
// their order: the handler creates the object, and the layer is constructed from the object.
struct ChunkLayer {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->CreateObject();
    TestLayer layer{object};
    ~ChunkLayer()
    {
        object->Release();
        handler->Release();
    }
    ChunkLayer(const std::vector<float>& points, const std::vector<std::vector<int32_t>>& polygons)
    {
        layer.m_numPoints = int32_t(points.size() / 3);
        layer.m_pointSkin.resize(points.size() / 3);
        for (size_t p = 0; p < layer.m_pointSkin.size(); ++p) {
            // Defaults go in first, as they would otherwise overwrite the position copied in on
            // the next line, whose 12 bytes are three floats.
            layer.m_pointSkin[p].SetDefaults();
            std::memcpy(layer.m_pointSkin[p].m_position, &points[p * 3], 12);
        }
        auto data = std::make_unique<LayerPolygonData>();
        for (const auto& polygon : polygons) {
            // The corner count is taken before this polygon's indices are appended, so it is the
            // place of its first corner: 0 for a first triangle, 3 for the next polygon.
            data->m_polygons.push_back({int32_t(polygon.size()), nullptr, data->GetNumCorners()});
            data->m_pointIndices.insert(data->m_pointIndices.end(), polygon.begin(), polygon.end());
        }
        layer.SetPolygonData(std::move(data));
    }
};

TEST(MDDFileTest, ChunkAnimationOfRigidPieces)
{
    TessTest::LogCapture log(true);
    TempFolder folder;
    // A triangle (points 0-2) that turns a quarter about z and moves, and a
    // loose point 3 used by no polygon.
    const std::vector<float> rest = {0, 0, 0, 2, 0, 0, 0, 1, 0, 7, 7, 7};
    // The quarter turn takes (2, 0, 0) to (0, 2, 0) and the move adds 5 in x, giving (5, 2, 0).
    // Point 2 goes from (0, 1, 0) to (-1, 0, 0) and then to (4, 0, 0).
    const std::vector<float> moved = {5, 0, 0, 5, 2, 0, 4, 0, 0, 7, 8, 7};
    std::vector<float> values(rest);
    values.insert(values.end(), moved.begin(), moved.end());
    folder.Write("piece.mdd", MddBytes(2, 4, {0, 1}, values));
    Tessarine::Core::Ref<MDDFile> cache(new MDDFile());
    ASSERT_TRUE(cache->Load(folder.Disk("piece.mdd")));
    ChunkLayer piece(rest, {{0, 1, 2}});

    Tessarine::Core::Ref<MDDChunkAnimation> animation(new MDDChunkAnimation());
    cache->BuildChunkAnimation(*animation, piece.layer);
    EXPECT_TRUE(log.Contains("Warning: chunk too small!"));
    ASSERT_EQ(animation->m_numChunks, 2);
    // Points joined by a polygon share a chunk, and the loose point gets a chunk of its own.
    EXPECT_EQ(animation->m_chunkOfPoint, (std::vector<int32_t>{0, 0, 0, 1}));
    // Nine floats, three reference points, are stored per chunk and frame, with the frames
    // outermost. Frame 1 therefore starts at 1 x 2 x 9 = 18 and its second chunk at 27, where
    // offset 7 is the y of the third point.
    ASSERT_EQ(animation->m_referencePositions.size(), 2u * 2u * 9u);
    // Frame 1, chunk 0: points 0, 1 (farthest from 0) and 2.
    const float* references = &animation->m_referencePositions[18];
    const float expected[9] = {5, 0, 0, 5, 2, 0, 4, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(references[i], expected[i]);
    // The loose point's chunk repeats its only point.
    EXPECT_EQ(animation->m_referencePositions[27 + 7], 8.0f);

    // Playing back: the local positions in the moved frame give the moved
    // points.
    const Tessarine::Core::Matrix44 frame = ChunkFrame(references, references + 3, references + 6);
    for (int p = 0; p < 3; ++p) {
        // Local positions are stored once per point and not per frame; only the chunk's frame
        // changes over time. The point is multiplied as a row vector, with the translation in row
        // 3 of the matrix.
        const float* local = &animation->m_localPositions[size_t(p) * 3];
        for (int k = 0; k < 3; ++k) {
            const float world =
                    local[0] * frame.m[0][k] + local[1] * frame.m[1][k] + local[2] * frame.m[2][k] + frame.m[3][k];
            EXPECT_NEAR(world, moved[size_t(p) * 3 + size_t(k)], 1e-5f) << p << " " << k;
        }
    }

    ASSERT_TRUE(animation->Save(folder.Disk("piece.mddchk")));
    Tessarine::Core::Ref<MDDChunkAnimation> loaded(new MDDChunkAnimation());
    ASSERT_TRUE(loaded->Load(folder.Disk("piece.mddchk")));
    EXPECT_EQ(loaded->m_localPositions, animation->m_localPositions);
    EXPECT_EQ(loaded->m_referencePositions, animation->m_referencePositions);
    EXPECT_EQ(loaded->m_chunkOfPoint, animation->m_chunkOfPoint);
    EXPECT_EQ(loaded->m_frameTimes, animation->m_frameTimes);

    // A chunk number past the chunk count, or a cut file, is refused.
    std::string bytes = folder.Read("piece.mddchk");
    // The chunk numbers start after a 16-byte header, 12 bytes of local position for each of 4
    // points, and 36 bytes of references for each of 2 chunks in 2 frames: 16 + 48 + 144 = 208.
    const size_t chunkTable = 16 + 12 * 4 + 36 * 2 * 2;
    // Gives the first point chunk number 5 where only 0 and 1 exist. The length 4 must be passed,
    // because the literal contains zero bytes and would otherwise end after the first byte.
    folder.Write("bad.mddchk",
                 bytes.substr(0, chunkTable) + std::string("\x05\0\0\0", 4) + bytes.substr(chunkTable + 4));
    folder.Write("cut.mddchk", bytes.substr(0, bytes.size() - 1));
    for (const char* name : {"bad.mddchk", "cut.mddchk"}) {
        Tessarine::Core::Ref<MDDChunkAnimation> refused(new MDDChunkAnimation());
        EXPECT_FALSE(refused->Load(folder.Disk(name))) << name;
        EXPECT_EQ(refused->m_numPoints, 0) << name;
    }
}

TEST(MDDFileTest, ChunkFrameOfThreePoints)
{
    // The first two points coincide, so there is no direction to build axes from, and the frame
    // keeps identity axes with p0 as its translation.
    const float p0[3] = {1, 2, 3}, p1[3] = {1, 2, 3}, p2[3] = {4, 4, 4};
    Tessarine::Core::Matrix44 frame = ChunkFrame(p0, p1, p2); // no direction: translation only
    EXPECT_EQ(frame.m[0][0], 1.0f);
    EXPECT_EQ(frame.m[3][2], 3.0f);
    const float a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {1, 1, 0};
    frame = ChunkFrame(a, b, c);
    // n = a x b points along +z, m = b x n, l = n x m.
    EXPECT_NEAR(frame.m[2][2], 1.0f, 1e-6f);
    // Here a = (3, 0, 0) and b = (1, 1, 0), so n = (0, 0, 1), m = b x n = (1, -1, 0) and l = n x m
    // = (1, 1, 0), the last two scaled to length 1. Rows 0, 1 and 2 hold l, m and n, so row 0
    // points towards the third point and not the second.
    EXPECT_NEAR(frame.m[1][0], 0.70710677f, 1e-6f);
    EXPECT_NEAR(frame.m[1][1], -0.70710677f, 1e-6f);
    EXPECT_NEAR(frame.m[0][0], 0.70710677f, 1e-6f);
    EXPECT_NEAR(frame.m[0][1], 0.70710677f, 1e-6f);
}

} // namespace
