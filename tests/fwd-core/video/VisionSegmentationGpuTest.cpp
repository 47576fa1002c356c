// Segmentation of foreground masks on the GPU: the segments of a mask of
// several blobs against OpenCV's 8-connected components after the border
// and size rules, an empty mask, matching against a previous index image,
// and masks past the label and segment capacities.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/SegmentationResult.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// Paints small masks in CPU memory, uploads them as textures, runs the segmentation on the GPU and
// reads the results back as 32-bit words to check them. Each GenerateSegments call fills m_result
// with an index image, a count buffer and a bounds buffer, and MatchSegments and the body
// generation then work from that same result. Word 0 of the count buffer is the number of
// segments, words 1 and 2 are the label and segment overflow flags. A pixel of the index image
// holds either a segment number below that count or kNone.
constexpr uint32_t kNone = Fwd::SegmentationResult::kNone;

struct SegmentationRect {
    int x0, y0, x1, y1; // inclusive
};

// A square RGBA mask (red 255 on the rectangles).
std::vector<uint8_t> SegmentationMask(uint32_t size, const std::vector<SegmentationRect>& rects)
{
    std::vector<uint8_t> rgba(size * size * 4, 0);
    for (uint32_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // Nothing is clipped here, so the rectangles must lie inside the mask; an x past the right
    // edge would land on the next row.
    for (const SegmentationRect& r : rects)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) rgba[(size_t(y) * size + size_t(x)) * 4] = 255;
    return rgba;
}

class VisionSegmentationGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        // Released before the base class tears down, because as a member the result would
        // otherwise live until the fixture is destroyed, which comes after TearDown.
        m_result.Release();
        FwdGpuFixture::TearDown();
    }

    std::vector<uint32_t> Words(D3D11::StructuredBuffer* buffer)
    {
        // A null buffer gives an empty vector, so a caller that indexes the words needs the buffer
        // to exist.
        return buffer ? TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), Context(), buffer->GetBuffer())
                      : std::vector<uint32_t>{};
    }
    std::vector<uint32_t> Indices(D3D11::RenderTarget* target)
    {
        std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    // (minX, minY, maxX, maxY) of segment s.
    std::vector<uint32_t> Box(const std::vector<uint32_t>& bounds, uint32_t s)
    {
        // The minima are stored as bitwise complements, which reverses their order: a maximum
        // taken over the stored words is a minimum over the coordinates. A stored 0xFFFFFFEB reads
        // back as 20.
        return {~bounds[s * 4], ~bounds[s * 4 + 1], bounds[s * 4 + 2], bounds[s * 4 + 3]};
    }

    Fwd::VisionProcessingUtils m_utils;
    Fwd::SegmentationResult m_result;
    TempFolder m_folder;
};

TEST_F(VisionSegmentationGpuTest, SegmentsMatchOpenCVComponentsAfterTheBorderAndSizeRules)
{
    // The size is repeated as "96 96" in the script's command line below, so the two must change
    // together.
    constexpr uint32_t size = 96;
    std::vector<SegmentationRect> rects = {
            {14, 14, 33, 25},                    // a bar
            {16, 50, 25, 59}, {26, 60, 35, 69}, // two squares joined at a corner (8-connected)
            {50, 50, 58, 62},                    // 9 pixels wide: dropped
            {64, 50, 73, 62},                    // 10 pixels wide: kept
            {0, 75, 20, 95},                     // cut by the left and bottom border window
            {40, 14, 44, 18},                    // too small
    };
    // A disc and a ring-shaped (concave) blob.
    std::vector<uint8_t> mask = SegmentationMask(size, rects);
    for (int y = 0; y < int(size); ++y)
        for (int x = 0; x < int(size); ++x) {
            // The disc spans 19 pixels, x 53 to 71. The ring keeps distances 5 to 9 from (40, 80),
            // so its hole stays background although it lies inside the ring's box.
            const float d = std::hypot(float(x - 62), float(y - 28)), r = std::hypot(float(x - 40), float(y - 80));
            if (d <= 9.0f || (r >= 5.0f && r <= 9.0f)) mask[(size_t(y) * size + size_t(x)) * 4] = 255;
        }
    std::vector<uint8_t> red(size * size);
    for (size_t i = 0; i < red.size(); ++i) red[i] = mask[i * 4];
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script runs and needs the file.
    std::ofstream(m_folder.Disk("mask.u8"), std::ios::binary)
            .write(reinterpret_cast<const char*>(red.data()), std::streamsize(red.size()));
    // Standard error is merged into the output so that a failing script's message shows up in the
    // assertion on boxes.txt.
    const std::string output =
            ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/segmentation_peer.py "
                        + ShellQuote(m_folder.Disk()) + " 96 96 2>&1");
    ASSERT_TRUE(m_folder.Exists("boxes.txt")) << output;
    std::ifstream labelsIn(m_folder.Disk("labels.i32"), std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(labelsIn)), std::istreambuf_iterator<char>());
    // Checked before the memcpy below, which copies raw.size() bytes into a vector of exactly 96 *
    // 96 * 4 = 36,864 bytes.
    ASSERT_EQ(raw.size(), size_t(size * size * 4));
    std::vector<int32_t> theirs(size * size);
    std::memcpy(theirs.data(), raw.data(), raw.size());
    std::vector<std::vector<uint32_t>> theirBoxes;
    std::ifstream boxesIn(m_folder.Disk("boxes.txt"));
    for (std::string line; std::getline(boxesIn, line);) {
        std::istringstream in(line);
        std::vector<uint32_t> box(4);
        in >> box[0] >> box[1] >> box[2] >> box[3];
        theirBoxes.push_back(box);
    }
    // Seven rectangles give four components: two are dropped for their size and two join into one.
    // The disc and the ring make six.
    ASSERT_EQ(theirBoxes.size(), 6u) << "bar, joined squares, 10-wide, cut, disc, ring";

    Tessarine::Core::Ref<D3D11::Texture> texture = MakeTexture(size, size, mask);
    m_result = m_utils.GenerateSegments(texture, m_context.get());
    ASSERT_TRUE(m_result.m_segmentIndex && m_result.m_bounds && m_result.m_count);
    const std::vector<uint32_t> count = Words(m_result.m_count), bounds = Words(m_result.m_bounds);
    const std::vector<uint32_t> ours = Indices(m_result.m_segmentIndex);
    ASSERT_EQ(count[0], theirBoxes.size());
    EXPECT_EQ(count[1], 0u) << "no label overflow";
    EXPECT_EQ(count[2], 0u) << "no segment overflow";

    // The same partition: one of our segments per component, box for box.
    std::map<uint32_t, int32_t> ourToTheirs;
    size_t mismatched = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // A pixel that is foreground on one side only is a mismatch and never enters the map.
        if ((ours[i] == kNone) != (theirs[i] == 0)) {
            ++mismatched;
            continue;
        }
        if (ours[i] == kNone) continue;
        // emplace keeps the first component met for a segment, so a later pixel of that segment in
        // another component counts as a mismatch.
        auto [at, inserted] = ourToTheirs.emplace(ours[i], theirs[i]);
        if (!inserted && at->second != theirs[i]) ++mismatched;
    }
    EXPECT_EQ(mismatched, 0u);
    // With no mismatch each labelled pixel has a segment and each segment has one component, so
    // equal counts also rule out a component split in two.
    ASSERT_EQ(ourToTheirs.size(), theirBoxes.size());
    for (const auto& [segment, component] : ourToTheirs) {
        ASSERT_LT(segment, count[0]);
        // Component n is taken to be line n of boxes.txt, counted from 1. Background 0 was left
        // out above, so the index does not wrap.
        EXPECT_EQ(Box(bounds, segment), theirBoxes[size_t(component - 1)]) << "segment " << segment;
    }
}

TEST_F(VisionSegmentationGpuTest, AnEmptyMaskHasNoSegments)
{
    Tessarine::Core::Ref<D3D11::Texture> texture = MakeTexture(32, 32, SegmentationMask(32, {}));
    m_result = m_utils.GenerateSegments(texture, m_context.get());
    ASSERT_TRUE(m_result.m_segmentIndex);
    EXPECT_EQ(Words(m_result.m_count)[0], 0u);
    for (uint32_t index : Indices(m_result.m_segmentIndex)) ASSERT_EQ(index, kNone);
    // Matching and bodies of no segment run no group and leave nothing matched.
    m_utils.MatchSegments(m_result, m_result.m_segmentIndex, m_context.get());
    // The map is written into m_result and has to exist even when there is nothing to match.
    ASSERT_TRUE(m_result.m_segmentToPrevious);
    EXPECT_EQ(Words(m_result.m_segmentToPrevious)[0], kNone);
}

TEST_F(VisionSegmentationGpuTest, ASegmentMatchesThePreviousLabelSeenMostAndFirstOnTies)
{
    constexpr uint32_t size = 96;
    Tessarine::Core::Ref<D3D11::Texture> texture =
            MakeTexture(size, size, SegmentationMask(size, {{20, 20, 39, 39}, {60, 60, 75, 75}}));
    m_result = m_utils.GenerateSegments(texture, m_context.get());
    ASSERT_EQ(Words(m_result.m_count)[0], 2u);

    // The previous index image in 4 x 4 blocks (quarter-size pixels): the
    // first segment's grown box (12..47, quarter 3..11) sees 7 twenty times,
    // then 3 twenty times, then 5 once, row by row.
    std::vector<uint32_t> quarterLabels(24 * 24, kNone);
    auto setRun = [&](int y, int x0, int x1, uint32_t label) {
        for (int x = x0; x <= x1; ++x) quarterLabels[size_t(y) * 24 + size_t(x)] = label;
    };
    // Runs of 9, 9 and 2 cells make twenty. Label 7 comes first but is the larger number, so a tie
    // broken by the lower label would fail.
    setRun(3, 3, 11, 7), setRun(4, 3, 11, 7), setRun(5, 3, 4, 7);
    // Runs of 7, 9 and 4 cells make twenty again, which sets up the tie.
    setRun(5, 5, 11, 3), setRun(6, 3, 11, 3), setRun(7, 3, 6, 3);
    // Label 5 is the last one in the box, so keeping the last label seen would fail too.
    setRun(7, 7, 7, 5);
    std::vector<uint32_t> previous(size * size);
    // Each quarter cell fills a whole 4 x 4 block, so whichever pixel of the block is sampled
    // gives the same label.
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) previous[y * size + x] = quarterLabels[(y / 4) * 24 + x / 4];
    D3D11::RenderTarget* previousIndex =
            m_device->GetRenderTargetCache()->GetRenderTarget(size, size, Tessarine::Platform::Gpu::FORMAT_R32_UINT, 1);
    ASSERT_TRUE(previousIndex);
    // The row pitch is size * 4 = 384 bytes, one 32-bit label per pixel.
    Context()->UpdateSubresource(previousIndex->GetTexture()->GetTexture(), 0, nullptr, previous.data(), size * 4, 0);

    m_utils.MatchSegments(m_result, previousIndex, m_context.get());
    // The target is borrowed from the cache and goes back only after the matching has used it.
    m_device->GetRenderTargetCache()->UnlockRenderTarget(previousIndex);
    const std::vector<uint32_t> bounds = Words(m_result.m_bounds), map = Words(m_result.m_segmentToPrevious);
    // The order in which segments are numbered is not assumed; the box tells which one is the
    // first square.
    const uint32_t first = Box(bounds, 0)[0] == 20 ? 0 : 1;
    EXPECT_EQ(Box(bounds, first), (std::vector<uint32_t>{20, 20, 39, 39}));
    EXPECT_EQ(map[first], 7u);
    EXPECT_EQ(map[1 - first], kNone) << "no previous label near the second segment";
    // Entry 2 lies past the count of two and must still read as unmatched.
    EXPECT_EQ(map[2], kNone);

    // Bodies: one record per segment, matched ones carrying the previous number.
    Fwd::SegmentationResult none;
    D3D11::StructuredBuffer* bodies = m_utils.GenerateGPUStaticBodiesFromSegments(m_result, none, m_context.get());
    ASSERT_TRUE(bodies);
    m_result.m_staticBodies = bodies;
    // A record is 12 words. They are read as integers, so the float in word 1 is recovered bit by
    // bit with memcpy, while word 9 is compared as a number.
    const std::vector<uint32_t> records = Words(bodies);
    for (uint32_t s = 0; s < 2; ++s) {
        EXPECT_EQ(records[s * 12 + 9], s);
        float y;
        std::memcpy(&y, &records[s * 12 + 1], 4);
        EXPECT_FLOAT_EQ(y, 0.3f);
    }
    EXPECT_EQ(records[2 * 12 + 9], 0u) << "no record past the count";
}

TEST_F(VisionSegmentationGpuTest, MasksPastTheLabelAndSegmentCapacitiesAreBoundedAndFlagged)
{
    struct Case {
        const char* name;
        uint32_t size;
        std::vector<SegmentationRect> rects;
        uint32_t labelOverflow, segmentOverflow;
    };
    // 33 x 33 separate 10 x 10 blobs: 1089 segments (108,900 pixels).
    std::vector<SegmentationRect> blobs;
    // Blobs start every 12 pixels and are 10 wide, so two empty pixels part them and not even
    // corners touch. The last one ends at 19 + 32 * 12 = 403, inside the 420 mask.
    for (int by = 0; by < 33; ++by)
        for (int bx = 0; bx < 33; ++bx) blobs.push_back({10 + bx * 12, 10 + by * 12, 19 + bx * 12, 19 + by * 12});
    // Each case is meant to raise one flag only: the blobs have too many segments but few enough
    // pixels, the full square too many pixels in a single blob.
    const Case cases[] = {
            {"1089 blobs", 420, blobs, 0, 1},
            {"160,000 foreground pixels", 400, {{0, 0, 399, 399}}, 1, 0},
    };
    for (const Case& c : cases) {
        Tessarine::Core::Ref<D3D11::Texture> texture = MakeTexture(c.size, c.size, SegmentationMask(c.size, c.rects));
        // The previous case's result is released before a new one is assigned over it.
        m_result.Release();
        m_result = m_utils.GenerateSegments(texture, m_context.get());
        ASSERT_TRUE(m_result.m_segmentIndex) << c.name;
        const std::vector<uint32_t> count = Words(m_result.m_count);
        EXPECT_EQ(count[1], c.labelOverflow) << c.name;
        EXPECT_EQ(count[2], c.segmentOverflow) << c.name;
        // The exact count is known only when the segments overflow, where it stops at the
        // capacity. The other case is held to the range 1 to kMaxSegments.
        if (c.segmentOverflow) {
            EXPECT_EQ(count[0], Fwd::SegmentationResult::kMaxSegments) << c.name;
        }
        EXPECT_GE(count[0], 1u) << c.name;
        EXPECT_LE(count[0], Fwd::SegmentationResult::kMaxSegments) << c.name;
        size_t outOfRange = 0;
        // Even after an overflow a pixel may not name a segment at or past the count. The bad
        // pixels are added up so that a failure is reported once and not per pixel.
        for (uint32_t index : Indices(m_result.m_segmentIndex)) outOfRange += index != kNone && index >= count[0];
        EXPECT_EQ(outOfRange, 0u) << c.name;
    }
}

} // namespace
