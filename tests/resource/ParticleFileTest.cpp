// RealFlow ".bin" particle files and Blender ".bphys" point caches: the
// layouts written, read back, and short or hostile files refused.

#include "resource/BlenderPointCache.h"
#include "resource/RealflowFrame.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace TessTest;
using namespace Tessarine::TessarineResource;

// GPU-style arrays: four floats per particle.
struct GpuParticles {
    std::vector<float> positions, velocities;
    // The fourth floats vary so that the derived times can be tested: a position's w is -0.5 for
    // even particles and 0.5 for odd ones, and a velocity's w is 4 + i. Particle 1 is position (1,
    // 2, -1, 0.5) and velocity (0.1, 0.2, 3, 5), the values the offset checks below look for.
    explicit GpuParticles(int n)
    {
        for (int i = 0; i < n; ++i) {
            positions.insert(positions.end(), {float(i), 2.0f * i, -1.0f, i % 2 ? 0.5f : -0.5f});
            velocities.insert(velocities.end(), {0.1f, 0.2f * i, 3.0f, 4.0f + i});
        }
    }
};

// Copies the value out instead of casting the pointer, because records of 110 bytes put floats at
// unaligned offsets such as 470. It checks no bounds, so the callers assert the size of the file
// first.
template <typename T>
T At(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(RealflowFrameTest, WrittenFileHasTheLayoutAndReadsBack)
{
    TempFolder folder;
    GpuParticles gpu(3);
    RealflowFrame frame;
    // The last two arguments are the frame number and the frame rate, looked for at offsets 268
    // and 272.
    frame.Fill(gpu.positions.data(), gpu.velocities.data(), 3, 50, 25);
    frame.m_emitterScale[1] = 2.0f;
    ASSERT_TRUE(frame.WriteRealflowParticles(folder.Engine("f.bin")));

    const std::string bytes = folder.Read("f.bin");
    ASSERT_EQ(bytes.size(), 320u + 36u + 110u * 3u);
    EXPECT_EQ(At<int32_t>(bytes, 0), 0xFABADA);
    // The explicit length of 19 brings the terminating zero into the comparison; without it the
    // string would end at 18 characters.
    EXPECT_EQ(bytes.substr(4, 19), std::string("TessarineParticles\0", 19));
    EXPECT_EQ(At<int16_t>(bytes, 254), 9);
    EXPECT_EQ(At<float>(bytes, 264), 2.0f);
    EXPECT_EQ(At<int32_t>(bytes, 268), 50);
    EXPECT_EQ(At<int32_t>(bytes, 272), 25);
    EXPECT_EQ(At<int32_t>(bytes, 276), 3);
    EXPECT_EQ(At<float>(bytes, 316), 1.0f);
    EXPECT_EQ(At<float>(bytes, 320 + 28), 2.0f); // emitter scale y
    // The header's 320 bytes and the emitter block's 36 come first, then particle 0's 110, so
    // particle 1 starts at 466. Particle 0 would prove less, as its position y and its id are both
    // zero.
    const size_t second = 356 + 110;
    EXPECT_EQ(At<float>(bytes, second + 4), 2.0f);   // position y
    EXPECT_EQ(At<float>(bytes, second + 56), 1.0f);  // normal z
    EXPECT_EQ(At<int32_t>(bytes, second + 60), 1);   // neighbours
    // One frame at 25 frames a second lasts 1 / 25 = 0.04 seconds.
    EXPECT_EQ(At<float>(bytes, second + 78), 0.04f); // age: one frame
    EXPECT_EQ(At<float>(bytes, second + 102), 1.0f); // temperature
    EXPECT_EQ(At<int32_t>(bytes, second + 106), 1);  // id

    RealflowFrame back;
    ASSERT_TRUE(back.Read(folder.Engine("f.bin")));
    ASSERT_EQ(back.m_numParticles, 3);
    for (int i = 0; i < 3; ++i) {
        // Twelve bytes are x, y and z, compared bit for bit; the w of the source arrays takes no
        // part.
        EXPECT_EQ(0, std::memcmp(back.m_particles[i].m_position, frame.m_particles[i].m_position, 12));
        EXPECT_EQ(0, std::memcmp(back.m_particles[i].m_velocity, frame.m_particles[i].m_velocity, 12));
        EXPECT_EQ(back.m_particles[i].m_age, 0.04f);
        EXPECT_EQ(back.m_particles[i].m_id, i);
    }
    EXPECT_EQ(back.m_emitterScale[1], 2.0f);
    EXPECT_EQ(back.m_frameNumber, 50);
    EXPECT_EQ(back.m_frameRate, 25);
}

// A file as RealFlow writes it: version, frame 12 at 24 frames a second and
// the particle count in the header.
std::string BinFile(int16_t version, int32_t count, int32_t records)
{
    // Records start at 320 up to version 6, and at 356 after it, behind a zeroed emitter block.
    std::string bytes(320 + (version > 6 ? 36 : 0), '\0');
    const int32_t magic = 0xFABADA, frameNumber = 12, frameRate = 24;
    std::memcpy(&bytes[0], &magic, 4);
    std::memcpy(&bytes[254], &version, 2);
    std::memcpy(&bytes[268], &frameNumber, 4);
    std::memcpy(&bytes[272], &frameRate, 4);
    // The count in the header is independent of the records appended, so a file can claim more
    // than it holds.
    std::memcpy(&bytes[276], &count, 4);
    // Only x and the id are set, the other bytes staying zero: record 1 has x = 11 and id = 101.
    for (int32_t i = 0; i < records; ++i) {
        std::string record(110, '\0');
        const float x = 10.0f + i;
        const int32_t id = 100 + i;
        std::memcpy(&record[0], &x, 4);
        std::memcpy(&record[106], &id, 4);
        bytes += record;
    }
    return bytes;
}

TEST(RealflowFrameTest, HeadersAndCountsAreChecked)
{
    // The wrong magic is refused without a log entry, while files that fail after the magic must
    // log. The short header keeps its magic but stops at 100 bytes, before the count at 276. The
    // huge count asks for 0x7FFFFFFF * 110 bytes, about 236 GB, a product that does not fit in 32
    // bits.
    struct Case {
        const char* name;
        std::string bytes;
        bool result;
        int32_t particles;
        bool logged;
    } cases[] = {
            {"version 6 has no emitter block", BinFile(6, 2, 2), true, 2, false},
            {"version 9", BinFile(9, 2, 2), true, 2, false},
            {"wrong magic", std::string(400, '\x01'), false, 0, false},
            {"short header", BinFile(9, 0, 0).substr(0, 100), false, 0, true},
            {"fewer records than the count", BinFile(9, 3, 2), false, 0, true},
            {"negative count", BinFile(9, -1, 0), false, 0, true},
            {"huge count", BinFile(9, 0x7FFFFFFF, 1), false, 0, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("p.bin", c.bytes);
        LogCapture log;
        RealflowFrame frame;
        frame.m_frameNumber = 99; // left from an earlier frame
        frame.m_frameRate = 99;
        // The magic is stored low byte first, so 0xDA leads the file. Once it matches, a failed
        // read must leave both numbers at 0, neither the 99 set above nor the 12 and 24 of the
        // file's own header.
        const bool checked = c.bytes.size() >= 4 && c.bytes[0] == '\xDA'; // the magic: a read that starts
        EXPECT_EQ(frame.Read(folder.Engine("p.bin")), c.result);
        // Stops the test before m_particles[1] is indexed on a frame with too few particles.
        ASSERT_EQ(frame.m_numParticles, c.particles);
        if (checked) {
            EXPECT_EQ(frame.m_frameNumber, c.result ? 12 : 0);
            EXPECT_EQ(frame.m_frameRate, c.result ? 24 : 0);
        }
        if (c.particles) {
            EXPECT_EQ(frame.m_particles[1].m_position[0], 11.0f);
            EXPECT_EQ(frame.m_particles[1].m_id, 101);
        }
        EXPECT_EQ(log.Count(1) > 0, c.logged);
    }
}

TEST(RealflowFrameTest, CreateFailuresAreReported)
{
    GpuParticles gpu(2);
    RealflowFrame frame;
    frame.Fill(gpu.positions.data(), gpu.velocities.data(), 2, 1, 30);
    BlenderPointCache cache;
    cache.Fill(gpu.positions.data(), gpu.velocities.data(), 2, 0.0f);
    LogCapture log;
    EXPECT_FALSE(frame.WriteRealflowParticles("/nonexistent-folder/f.bin"));
    EXPECT_FALSE(cache.WriteBlenderPointCache("/nonexistent-folder/f.bphys"));
    // One entry for each failed write, neither silent nor logged twice.
    EXPECT_EQ(log.Count(1), 2u);
}

TEST(BlenderPointCacheTest, WrittenFileHasBlendersHeaderAndRecords)
{
    TempFolder folder;
    GpuParticles gpu(3);
    BlenderPointCache cache;
    cache.Fill(gpu.positions.data(), gpu.velocities.data(), 3, 2.0f);
    ASSERT_TRUE(cache.WriteBlenderPointCache(folder.Engine("c.bphys")));
    const std::string bytes = folder.Read("c.bphys");
    // The header is 8 letters and three 4-byte words, 20 bytes; each point with all seven data
    // kinds takes 72.
    ASSERT_EQ(bytes.size(), 20u + 72u * 3u);
    EXPECT_EQ(bytes.substr(0, 8), "BPHYSICS");
    EXPECT_EQ(At<uint32_t>(bytes, 8), 1u);     // particles
    EXPECT_EQ(At<uint32_t>(bytes, 12), 3u);    // points
    EXPECT_EQ(At<uint32_t>(bytes, 16), 0x7Fu); // every data kind
    const size_t second = 20 + 72;
    EXPECT_EQ(At<uint32_t>(bytes, second), 1u);
    EXPECT_EQ(At<float>(bytes, second + 8), 2.0f);  // location y
    EXPECT_EQ(At<float>(bytes, second + 20), 0.2f); // velocity y
    EXPECT_EQ(At<float>(bytes, second + 40), 1.0f); // rotation's fourth
    EXPECT_EQ(At<float>(bytes, second + 56), 1.0f); // size
    // Times: position w 0.5 > 0 gives (v.w - p.w + t, v.w, p.w + t).
    EXPECT_EQ(At<float>(bytes, second + 60), 5.0f - 0.5f + 2.0f);
    // For point 1 the three times are 5 - 0.5 + 2 = 6.5, then 5, then 0.5 + 2 = 2.5.
    EXPECT_EQ(At<float>(bytes, second + 64), 5.0f);
    EXPECT_EQ(At<float>(bytes, second + 68), 2.5f);
    // Position w not positive: the first time is 0.
    EXPECT_EQ(At<float>(bytes, 20 + 60), 0.0f);
    // The sign of w affects the first time only: the third is still -0.5 + 2 = 1.5.
    EXPECT_EQ(At<float>(bytes, 20 + 68), 1.5f);

    BlenderPointCache back;
    ASSERT_TRUE(back.ReadBlenderPointCache(folder.Engine("c.bphys")));
    ASSERT_EQ(back.m_numPoints, 3u);
    EXPECT_EQ(0, std::memcmp(back.m_points.get(), cache.m_points.get(), 3 * 72));
}

std::string BphysFile(uint32_t type, uint32_t count, uint32_t mask, const std::string& data)
{
    std::string bytes = "BPHYSICS";
    for (uint32_t word : {type, count, mask}) bytes.append(reinterpret_cast<const char*>(&word), 4);
    return bytes + data;
}

TEST(BlenderPointCacheTest, ReadsDataKindSubsetsAndRefusesOthers)
{
    // Index, location and velocity only, as Blender bakes particles.
    std::string points;
    // Each record is packed to 28 bytes, a 4-byte index and six floats. Record 1 has index 8,
    // location x = 2 and velocity z = 7.
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t index = 7 + i;
        const float values[6] = {1.0f + i, 2, 3, 4, 5, 6.0f + i};
        points.append(reinterpret_cast<const char*>(&index), 4);
        points.append(reinterpret_cast<const char*>(values), 24);
    }
    // The short file claims 3 points, 84 bytes, and holds 56. Mask 0x87 sets a bit outside 0x7F.
    // With mask 0 a point takes no bytes, so a check of the data's length alone would accept ten
    // million points.
    struct Case {
        const char* name;
        std::string bytes;
        bool result;
    } cases[] = {
            {"index, location, velocity", BphysFile(1, 2, 0x7, points), true},
            {"short", BphysFile(1, 3, 0x7, points), false},
            {"huge count", BphysFile(1, 0xFFFFFFFF, 0x7F, points), false},
            {"compressed", BphysFile(1 | 0x10000, 2, 0x7, points), false},
            {"cloth", BphysFile(3, 2, 0x7, points), false},
            {"unknown data kind", BphysFile(1, 2, 0x87, points), false},
            {"no data kinds, many points", BphysFile(1, 10000000, 0, points), false},
            {"the one-byte header", std::string("BPHYSICS\x01", 9) + points, false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("c.bphys", c.bytes);
        LogCapture log;
        BlenderPointCache cache;
        EXPECT_EQ(cache.ReadBlenderPointCache(folder.Engine("c.bphys")), c.result);
        // A refusal logs exactly one entry, whatever its cause, and a good read logs none.
        EXPECT_EQ(log.Count(1), c.result ? 0u : 1u);
        if (!c.result) {
            EXPECT_EQ(cache.m_numPoints, 0u);
            continue;
        }
        ASSERT_EQ(cache.m_numPoints, 2u);
        const BlenderPointRecord& second = cache.m_points[1];
        EXPECT_EQ(second.m_index, 8u);
        EXPECT_EQ(second.m_location[0], 2.0f);
        EXPECT_EQ(second.m_velocity[2], 7.0f);
        EXPECT_EQ(second.m_rotation[3], 1.0f); // not in the file: the constants
        EXPECT_EQ(second.m_size, 1.0f);
    }
}

} // namespace
