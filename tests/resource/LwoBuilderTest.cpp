// The LWO writer: chunk framing, index and colour encoding, the particle
// layer read back by the engine's reader, and write failures.

#include "LwoFixture.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace TessTest;

TEST(LwoBuilderTest, ChunkFraming)
{
    LwoChunkWriter w;
    w.BeginChunk(Id("TEST"));
    w.WriteU2(0x0102);
    w.WriteU2(0x0304);
    w.BeginChunk(Id("ODD "));
    w.WriteS0("ab"); // "ab", zero, pad
    // 65279 (0xFEFF) is the largest index that fits two bytes. From 65280 on, an index takes four
    // bytes led by 0xFF, which is how a reader tells the forms apart.
    w.WriteVX(65279);
    w.WriteVX(65280);
    // EndChunk closes the innermost chunk and returns how many are still open.
    EXPECT_EQ(w.EndChunk(), 1u);
    EXPECT_EQ(w.EndChunk(), 0u);
    // The inner size is 4 + 2 + 4 = 10. The outer size is 22: two numbers (4), the inner header
    // (8) and the inner data (10).
    const std::vector<uint8_t> expected = {'T', 'E', 'S', 'T', 0,  0,   0,   22, 1, 2,    3,    4,    'O',  'D',  'D',
                                           ' ', 0,   0,   0,   10, 'a', 'b', 0,  0, 0xFE, 0xFF, 0xFF, 0x00, 0xFF, 0x00};
    EXPECT_EQ(w.GetData(), expected);

    // An odd chunk is padded with a zero that its size does not count.
    LwoChunkWriter three;
    three.BeginChunk(Id("ODD "));
    three.WriteU2(7);
    // Appending an empty writer adds no bytes, so the size stays 2.
    three.AppendBytes(LwoChunkWriter());
    three.EndChunk();
    EXPECT_EQ(three.GetData(), (std::vector<uint8_t>{'O', 'D', 'D', ' ', 0, 0, 0, 2, 0, 7}));

    TessTest::LogCapture log(true);
    LwoChunkWriter empty;
    // With no chunk open, EndChunk returns 0 and logs the failed condition, which the loop looks
    // for.
    EXPECT_EQ(empty.EndChunk(), 0u);
    bool reported = false;
    for (const auto& record : log.Records()) reported = reported || record.condition == "m_chunkStack.size() > 0";
    EXPECT_TRUE(reported);
}

TEST(LwoBuilderTest, ParticleLayerReadsBack)
{
    // Four floats per particle: position, then w. Colours run in parallel with four values each,
    // where 255 stands for 1.0.
    const float positions[] = {1, 2, 3, 1, 9, 9, 9, 0, -4, 5, 6, 0.5f};
    const uint16_t colours[] = {510, 0, 255, 0, 1, 1, 1, 1, 0, 51, 255, 0};
    LwoBuilder builder;
    ASSERT_TRUE(builder.AddParticleLayer(positions, colours, 3, 4));
    builder.Finish();
    auto object = Read(builder.GetOutput(), "particles.lwo");
    ASSERT_TRUE(object);
    ASSERT_EQ(object->m_layers.size(), 1u);
    const LwoLayer& layer = *object->m_layers[0];
    EXPECT_EQ(layer.m_number, 4);
    EXPECT_EQ(layer.m_parent, -1);
    ASSERT_EQ(layer.m_points.size(), 2u); // the particle with w = 0 is not live
    EXPECT_EQ(layer.m_points[1].m_position[0], -4.0f);
    // Lowest corner first, then highest, over the two live points (1, 2, 3) and (-4, 5, 6). The
    // dead particle's 9s must not widen it.
    const float box[6] = {-4, 2, 3, 1, 5, 6};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(layer.m_bounds[k], box[k]);
    // Each live particle gets one polygon.
    ASSERT_EQ(layer.m_polygons.m_polygons.size(), 2u);
    EXPECT_EQ(layer.m_polygons.m_chunks[0].m_type, Id("FACE"));
    ASSERT_EQ(layer.m_vertexMaps.size(), 1u);
    const LwoVertexMap& map = *layer.m_vertexMaps[0];
    EXPECT_EQ(map.m_name, "ParticleColours");
    EXPECT_EQ(map.m_type, Id("RGB "));
    ASSERT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.GetValue(0)[0], 1.0f); // 510 clamped
    EXPECT_EQ(map.GetValue(0)[1], 0.0f);
    // Live particle 1 is source particle 2, so its green is 51 / 255 = 0.2. Reading the dead
    // particle's colour would give 1 / 255.
    EXPECT_FLOAT_EQ(map.GetValue(1)[1], 0.2f);

    LwoBuilder none;
    const float dead[] = {1, 1, 1, 0};
    none.AddParticleLayer(dead, colours, 1, 0);
    none.Finish();
    auto empty = Read(none.GetOutput());
    EXPECT_TRUE(empty->m_layers[0]->m_points.empty());
    // With no live point the bounds keep their inverted start, minimum at the largest float and
    // maximum at the lowest.
    EXPECT_EQ(empty->m_layers[0]->m_bounds[0], 3.4028235e38f);
    EXPECT_EQ(empty->m_layers[0]->m_bounds[5], -3.4028235e38f);
}

TEST(LwoBuilderTest, WriteFailuresAreReported)
{
    TessTest::LogCapture log(true);
    LwoBuilder builder;
    const float positions[] = {1, 2, 3, 1};
    const uint16_t colours[] = {0, 0, 0, 0};
    builder.AddParticleLayer(positions, colours, 1, 0);
    builder.Finish();
    TempFolder folder;
    EXPECT_TRUE(builder.WriteToFile(folder.Disk("out.lwo")));
    EXPECT_EQ(folder.Read("out.lwo").size(), builder.GetOutput().size());
    EXPECT_FALSE(builder.WriteToFile(folder.Disk("missing/out.lwo")));
    // This Linux device opens normally and refuses the data, so the failure only shows while
    // writing or flushing.
    EXPECT_FALSE(builder.WriteToFile("/dev/full")); // the disk is full
}

} // namespace
