// The particle cache recorder's CPU side: frames written as a ".pcache"
// (byte for byte the layout the playback side reads, blocks compressed only
// when that halves them, the table full at 30,000 frames), and frames baked
// into a particle animation (the kept fraction of every 256 particles, one
// key per frame, colours packed as 8-bit channels).
#include "core/renderer/ExrWriter.h"
#include "core/system/FileStream.h"
#include "fwd/particles/ParticleCacheRecorder.h"
#include "resource/BakedParticleAnimation.h"

#include "support/DataFiles.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <lzf.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace TessTest;
using Tessarine::Core::FloatToHalf;
using Tessarine::Core::FileStreamPosix;
using Tessarine::Fwd::ParticleCacheFrame;
using Tessarine::Fwd::ParticleCacheRecorder;
using Tessarine::Fwd::ParticleCacheStream;
using Tessarine::TessarineResource::BakedParticleAnimation;

namespace {

// Frame f as the shared playable cache describes it.
ParticleCacheFrame PlayableFrame(uint32_t particles, uint32_t f)
{
    ParticleCacheFrame frame;
    for (uint32_t k = 0; k < particles; ++k) {
        float position[4];
        uint32_t colour[2];
        PlayableParticle(f, k, position, colour);
        frame.m_positions.insert(frame.m_positions.end(), position, position + 4);
        // Four velocity floats per particle keep this array as long as the positions. The checks
        // below read back only positions and colours, so these values could change without failing
        // a test.
        frame.m_velocities.insert(frame.m_velocities.end(), {float(k), 0.0f, 0.0f, 2.0f});
        frame.m_colours.insert(frame.m_colours.end(), colour, colour + 2);
    }
    return frame;
}

// Packs two half floats into one word, low in bits 0 to 15 and high in bits 16 to 31. Halves(0, 1)
// gives 0x3C000000, since 1.0 as a half is 0x3C00.
uint32_t Halves(float low, float high)
{
    return uint32_t(FloatToHalf(low)) | uint32_t(FloatToHalf(high)) << 16;
}

// A cache file written in a temporary folder.
class CacheFile {
public:
    CacheFile() { EXPECT_TRUE(m_file.Create(m_folder.Disk("frames.pcache"), true, false)); }
    FileStreamPosix& Stream() { return m_file; }
    // Closes the stream before reading the file back, so call it once all writing, EndFile
    // included, is done; Stream() is no use for writing afterwards.
    std::string Bytes()
    {
        m_file.Close();
        return m_folder.Read("frames.pcache");
    }

private:
    // The folder is declared before the stream, so it exists when the constructor creates the file
    // and is destroyed only after the stream.
    TempFolder m_folder;
    FileStreamPosix m_file;
};

TEST(ParticleCacheRecorderTest, TheWrittenCacheIsTheLayoutPlaybackReads)
{
    // Written in two batches, as the recording loop writes after every
    // capture; both compressible (all alike) and not.
    for (const bool compressible : {true, false}) {
        SCOPED_TRACE(compressible);
        const uint32_t particles = 64, frames = 3;
        ParticleCacheRecorder recorder;
        CacheFile cache;
        FileStreamPosix& file = cache.Stream();
        // A fixed seed gives the same noise on each run, so whether a block compresses does not
        // vary between runs.
        std::mt19937 random(7);
        std::vector<ParticleCacheFrame> recorded;
        for (uint32_t f = 0; f < frames; ++f) {
            ParticleCacheFrame frame = PlayableFrame(particles, f);
            // Only the positions turn to noise. The colours keep their repeating pattern, which is
            // why the colour flag is expected in both rounds and the position flag in only one.
            if (!compressible)
                for (float& v : frame.m_positions) v = std::uniform_real_distribution<float>(-1, 1)(random);
            // The copy is kept for the comparison at the end, because WriteFrames frees the
            // recorder's own frames.
            recorded.push_back(frame);
        }
        recorder.AddFrame(recorded[0]);
        ASSERT_TRUE(recorder.BeginFile(file));
        ASSERT_TRUE(recorder.WriteFrames(file));
        EXPECT_TRUE(recorder.GetFrames().empty()) << "written frames are freed";
        // The second batch has to continue the table and the data after frame 0; the reader below
        // finds all three frames through one table.
        recorder.AddFrame(recorded[1]);
        recorder.AddFrame(recorded[2]);
        ASSERT_TRUE(recorder.WriteFrames(file));
        ASSERT_TRUE(recorder.EndFile(file));
        EXPECT_EQ(recorder.GetWrittenFrameCount(), frames);

        const std::string bytes = cache.Bytes();
        if (compressible) {
            EXPECT_TRUE(bytes == PlayableParticleCache(particles, frames)) << "the shared playable layout";
        }
        Tessarine::Core::MemStream read;
        read.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
        ParticleCacheStream reader;
        ASSERT_TRUE(reader.ReadTable(read));
        ASSERT_EQ(reader.GetParticleCount(), particles);
        ASSERT_EQ(reader.GetFrameCount(), frames);
        for (uint32_t f = 0; f < frames; ++f) {
            const auto& entry = reader.GetFrameTable()[f];
            // Bit 0 of the flags marks compressed positions and bit 1 compressed colours, each set
            // independently of the other.
            EXPECT_EQ(entry.m_flags & 1, compressible ? 1u : 0u) << f;
            EXPECT_EQ(entry.m_flags & 2, 2u) << f << ": colours repeat every four particles";
            std::vector<float> positions(particles * 4);
            // Offsets count from the start of the file. A frame's colour block follows its
            // position block directly, so it starts at the stored position size, compressed or
            // not.
            const char* stored = bytes.data() + entry.m_offset;
            if (entry.m_flags & 1) {
                // lzf_decompress returns the number of bytes it produced, or 0 on failure, so one
                // comparison covers both: 64 particles of 16 bytes must give 1,024.
                ASSERT_EQ(lzf_decompress(stored, unsigned(entry.m_positionSize), positions.data(), particles * 16),
                          particles * 16);
            } else {
                ASSERT_EQ(entry.m_positionSize, particles * 16u);
                std::memcpy(positions.data(), stored, particles * 16);
            }
            // Exact equality holds even for the random floats, because the format stores their
            // bits without rounding.
            EXPECT_EQ(positions, recorded[f].m_positions) << f;
            std::vector<uint32_t> colours(particles * 2);
            ASSERT_EQ(lzf_decompress(stored + entry.m_positionSize, unsigned(entry.m_colourSize), colours.data(),
                                     particles * 8),
                      particles * 8);
            EXPECT_EQ(colours, recorded[f].m_colours) << f;
        }
    }
}

TEST(ParticleCacheRecorderTest, FramesOfAnotherSizeAreDropped)
{
    ParticleCacheRecorder recorder;
    // The first accepted frame fixes the particle count at 8, and the later refusals must leave it
    // there.
    EXPECT_TRUE(recorder.AddFrame(PlayableFrame(8, 0)));
    LogCapture log;
    EXPECT_FALSE(recorder.AddFrame(PlayableFrame(9, 1)));
    ParticleCacheFrame short_ = PlayableFrame(8, 2);
    // The positions still describe 8 particles but 15 colour words remain instead of 16, so the
    // array lengths have to be checked against each other and not just the positions.
    short_.m_colours.pop_back();
    EXPECT_FALSE(recorder.AddFrame(short_));
    EXPECT_FALSE(recorder.AddFrame(ParticleCacheFrame()));
    EXPECT_EQ(recorder.GetFrames().size(), 1u);
    EXPECT_EQ(recorder.GetParticleCount(), 8u);
}

TEST(ParticleCacheRecorderTest, TheTableStopsAtThirtyThousandFramesInsteadOfOverwritingFrameData)
{
    ParticleCacheRecorder recorder;
    CacheFile cache;
    FileStreamPosix& file = cache.Stream();
    recorder.AddFrame(PlayableFrame(1, 0));
    ASSERT_TRUE(recorder.BeginFile(file));
    // The loop runs to kMaxFrames inclusive and one frame was queued before it, so the recorder
    // holds two frames more than the table can take.
    for (uint32_t f = 0; f <= ParticleCacheStream::kMaxFrames; ++f) recorder.AddFrame(PlayableFrame(1, f));
    LogCapture log;
    EXPECT_FALSE(recorder.WriteFrames(file)) << "frames were dropped";
    EXPECT_TRUE(log.Contains("particle cache full"));
    // A full table makes WriteFrames return false but does not spoil the file: EndFile still
    // succeeds and the frames that fitted stay readable.
    ASSERT_TRUE(recorder.EndFile(file));
    EXPECT_EQ(recorder.GetWrittenFrameCount(), ParticleCacheStream::kMaxFrames);
    const std::string bytes = cache.Bytes();
    Tessarine::Core::MemStream read;
    read.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
    ParticleCacheStream reader;
    ASSERT_TRUE(reader.ReadTable(read));
    EXPECT_EQ(reader.GetFrameCount(), ParticleCacheStream::kMaxFrames);
    // The first frame's data is where the table area ends, untouched.
    EXPECT_EQ(reader.GetFrameTable()[0].m_offset, 24u + 960000u);
    // One particle takes 16 bytes of positions and 8 of colour, both stored raw here, so frames
    // lie 24 bytes apart and the last starts at 960,024 + 24 * 29,999 = 1,680,000.
    EXPECT_EQ(reader.GetFrameTable().back().m_offset, 24u + 960000u + 24u * (ParticleCacheStream::kMaxFrames - 1));
}

TEST(ParticleCacheRecorderTest, ColoursPackAsEightBitChannelsBlueLowest)
{
    const struct {
        float r, g, b, a;
        uint32_t packed;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, 0xFFFF0000u},
        {0.0f, 1.0f, 0.0f, 0.0f, 0x0000FF00u},
        {0.0f, 0.0f, 1.0f, 0.0f, 0x000000FFu},
        {0.5f, 0.25f, 2.0f, -1.0f, 0x007F3FFFu}, // clamped to [0, 1], scaled by 255
        {NAN, 0.0f, 0.0f, 1.0f, 0xFF000000u},
    };
    for (const auto& c : cases) {
        // The words pair red with blue and green with alpha, low half first, not the channels in
        // r, g, b, a order.
        const uint32_t halves[2] = {Halves(c.r, c.b), Halves(c.g, c.a)};
        EXPECT_EQ(ParticleCacheRecorder::PackColour(halves), c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
}

TEST(ParticleCacheRecorderTest, TheBakeKeepsAFractionOfEvery256ParticlesWithAKeyPerFrame)
{
    ParticleCacheRecorder recorder;
    const uint32_t particles = 512, frames = 3;
    for (uint32_t f = 0; f < frames; ++f) {
        ParticleCacheFrame frame = PlayableFrame(particles, f);
        for (uint32_t k = 0; k < particles; ++k) {
            // z carries the particle's own index, so each baked track shows which source particle
            // it came from.
            frame.m_positions[k * 4 + 2] = float(k);
            frame.m_colours[k * 2] = Halves(1.0f, 0.0f);
            frame.m_colours[k * 2 + 1] = Halves(0.0f, 1.0f);
        }
        recorder.AddFrame(frame);
    }
    const struct {
        float fraction;
        // The fraction is clamped to 0..1 and the product truncated: 0.01 * 256 = 2.56 keeps 2,
        // and 1.5 keeps all 256.
        uint32_t perBlock; // kept of every 256
    } cases[] = {{0.25f, 64}, {0.0f, 0}, {1.0f, 256}, {1.5f, 256}, {-0.5f, 0}, {0.01f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        BakedParticleAnimation baked;
        recorder.MakeBakedAnimation(c.fraction, baked);
        ASSERT_EQ(baked.m_particles.size(), size_t(2 * c.perBlock));
        EXPECT_EQ(baked.m_frameRate, 30);
        ASSERT_EQ(baked.m_keys.size(), baked.m_particles.size() * frames);
        for (size_t t = 0; t < baked.m_particles.size(); ++t) {
            // The kept particles are the first perBlock of each block of 256. With 64 kept, track
            // 63 is particle 63, track 64 is particle 256 and track 127 is particle 319.
            const uint32_t particle = uint32_t(t < c.perBlock ? t : 256 + (t - c.perBlock));
            // Keys lie track by track, not frame by frame: with three frames, track 2 owns keys 6
            // to 8. m_keyFrames runs parallel to m_keys and holds each key's frame number.
            ASSERT_EQ(baked.m_particles[t].m_firstKey, int32_t(t * frames));
            ASSERT_EQ(baked.m_particles[t].m_numKeys, int32_t(frames));
            for (uint32_t f = 0; f < frames; ++f) {
                const auto& key = baked.m_keys[t * frames + f];
                ASSERT_EQ(key.m_position[0], float(f));
                ASSERT_EQ(key.m_position[2], float(particle)) << t;
                ASSERT_EQ(key.m_colour, 0xFFFF0000u);
                ASSERT_EQ(baked.m_keyFrames[t * frames + f], int16_t(f));
            }
        }
    }
    // Kept frames: the recorder still holds them for another bake.
    EXPECT_EQ(recorder.GetFrames().size(), frames);
}

} // namespace
