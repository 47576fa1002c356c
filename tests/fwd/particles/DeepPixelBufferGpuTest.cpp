// The deep pixel buffer's effect on a 5 x 3 image of fragment counts: the
// cell counts (truncated, capped by the most samples), the histopyramid
// levels (2 x 2 sums, edges counting 0) and the offsets walked down from
// the coarsest level, against a CPU reference; the offsets must lay the
// pixels' lists end to end. The sort pass then orders every pixel's list
// by the absolute depth key, keeping each list's samples. The record's
// shared effect and its frame slots come and go with it.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/DeepPixelBuffer.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
namespace Gpu = Tessarine::Platform::Gpu;

struct DeepLevel {
    uint32_t w, h;
    std::vector<float> v;
    // Reads outside the image give 0, so the reference can add up a whole 2 x 2 block at an odd
    // edge without a special case.
    float At(int x, int y) const
    {
        return x < 0 || y < 0 || uint32_t(x) >= w || uint32_t(y) >= h ? 0.0f : v[size_t(y) * w + size_t(x)];
    }
};

class DeepPixelBufferGpuTest : public FwdGpuFixture {
protected:
    // The targets and textures are released before the base class tears down, so none made here
    // outlives it.
    void TearDown() override
    {
        m_owned.clear();
        m_textures.clear();
        FwdGpuFixture::TearDown();
    }

    // The fixture holds the reference, so the returned pointer is borrowed and stays good until
    // TearDown.
    D3D11::RenderTarget* Target(uint32_t w, uint32_t h)
    {
        auto* target = new D3D11::RenderTarget();
        // EXPECT and not ASSERT: gtest's ASSERT macros only work in functions that return void.
        EXPECT_TRUE(target->Create(w, h, Gpu::FORMAT_R32_FLOAT, 1));
        m_owned.emplace_back(target);
        return target;
    }
    D3D11::Texture* Texture(const DeepLevel& level)
    {
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->Create(level.w, level.h, 1, Gpu::FORMAT_R32_FLOAT, false, level.v.data(), level.w * 4,
                                    Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
        m_textures.emplace_back(texture);
        return texture;
    }
    // Runs one technique into a fresh target of w x h and returns its texels, which the test then
    // feeds to the next pass as a texture. If the readback has another size, the result stays all
    // zero and nothing is copied past either end.
    DeepLevel Draw(Fwd::BaseShader& effect, const char* technique, uint32_t w, uint32_t h)
    {
        D3D11::RenderTarget* target = Target(w, h);
        Bind(target);
        EXPECT_TRUE(effect.DrawFullScreen(technique)) << technique;
        // Unbinds the target and the inputs, so the target can be read back and the next pass
        // starts with nothing bound.
        Context()->ClearState();
        DeepLevel out{w, h, std::vector<float>(size_t(w) * h)};
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        EXPECT_EQ(bytes.size(), out.v.size() * 4);
        if (bytes.size() == out.v.size() * 4) std::memcpy(out.v.data(), bytes.data(), bytes.size());
        return out;
    }
    void SetTexture(Fwd::BaseShader& effect, const char* semantic, const DeepLevel& level)
    {
        ASSERT_NE(effect.GetVariableBySemantic(semantic), nullptr) << semantic;
        effect.GetVariableBySemantic(semantic)->SetTexture(Texture(level));
    }

    std::vector<Core::Ref<D3D11::RenderTarget>> m_owned;
    std::vector<Core::Ref<D3D11::Texture>> m_textures;
};

TEST_F(DeepPixelBufferGpuTest, CountsPyramidOffsetsAndSortedLists)
{
    Fwd::DeepPixelBuffer record;
    ASSERT_NE(record.GetEffect(), nullptr);
    EXPECT_NE(record.GetFullScreenTriangle(), nullptr);
    EXPECT_EQ(record.m_settings[0], 16);
    EXPECT_EQ(record.m_settings[1], 4);
    EXPECT_EQ(record.m_settings[2], 1024);
    Fwd::BaseShader& effect = *record.GetEffect();
    // Low enough that the raw counts 7, 9 and 64 are all cut to 6.
    constexpr uint32_t kMax = 6;

    // Raw counts, some just below a whole number, some past the cap.
    const DeepLevel raw{5, 3, {0, 2.9995f, 1, 4, 0, 7, 1, 0, 3, 2, 5, 0.5f, 9, 1, 64}};
    Fwd::ObjectCompute::BindUInt(&effect, "MAXSAMPLECOUNT", kMax);
    SetTexture(effect, "PIXELCOUNTBUFFER", raw);
    const DeepLevel counts = Draw(effect, "GenerateCellCounts", 5, 3);
    // The reference adds 0.001 before it truncates: 2.9995 becomes 3 and not 2, while 0.5 still
    // becomes 0.
    for (size_t i = 0; i < raw.v.size(); ++i)
        EXPECT_EQ(counts.v[i], float(std::min<uint32_t>(uint32_t(raw.v[i] + 0.001f), kMax))) << "pixel " << i;

    // The pyramid: 5 x 3, 3 x 2, 2 x 1, 1 x 1.
    std::vector<DeepLevel> levels{counts};
    while (levels.back().w > 1 || levels.back().h > 1) {
        // A reference into the vector: the push_back at the end of the loop may move the levels,
        // so fine must not be used after it.
        const DeepLevel& fine = levels.back();
        const uint32_t w = (fine.w + 1) / 2, h = (fine.h + 1) / 2;
        SetTexture(effect, "CELLCOUNTBUFFER", fine);
        const DeepLevel coarse = Draw(effect, "HistopyramidCountDown", w, h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const int fx = int(x) * 2, fy = int(y) * 2;
                // Cell (2,1) of the 3 x 2 level covers only pixel (4,2), capped to 6; the three
                // reads outside add 0, so it holds 6.
                const float sum = fine.At(fx, fy) + fine.At(fx + 1, fy) + fine.At(fx, fy + 1) + fine.At(fx + 1, fy + 1);
                EXPECT_EQ(coarse.At(int(x), int(y)), sum) << "level " << levels.size() << " cell " << x << "," << y;
            }
        levels.push_back(coarse);
    }
    ASSERT_EQ(levels.size(), 4u);
    float total = 0;
    for (float c : counts.v) total += c;
    // The counts add up to 38. Sums this small are exact in a float, so the comparisons can ask
    // for equality.
    EXPECT_EQ(levels.back().v[0], total);

    // Offsets from the top down.
    SetTexture(effect, "CELLCOUNTBUFFER", levels.back());
    DeepLevel offsets = Draw(effect, "HistopyramidCountUp0", 1, 1);
    EXPECT_EQ(offsets.v[0], 0.0f);
    // Starts one level below the coarsest, whose offset is already made, and ends with level 0,
    // the image itself.
    for (size_t l = levels.size() - 1; l-- > 0;) {
        const DeepLevel& fine = levels[l];
        SetTexture(effect, "CELLCOUNTBUFFER", fine);
        SetTexture(effect, "PREVCELLCOUNTBUFFER", offsets);
        const DeepLevel next = Draw(effect, "HistopyramidCountUp", fine.w, fine.h);
        for (uint32_t y = 0; y < fine.h; ++y)
            for (uint32_t x = 0; x < fine.w; ++x) {
                const int px = int(x) / 2 * 2, py = int(y) / 2 * 2;
                // Place of the cell in its 2 x 2 block, 0 to 3, along the row first. Its offset is
                // the parent's plus the counts of the cells before it. Pixel (3,1) is the last of
                // its block: parent offset 10, then 1 + 4 + 0, gives 15.
                const int index = int(x) - px + 2 * (int(y) - py);
                const std::array<std::array<int, 2>, 3> before{{{0, 0}, {1, 0}, {0, 1}}};
                float expected = offsets.At(int(x) / 2, int(y) / 2);
                for (int s = 0; s < index; ++s) expected += fine.At(px + before[s][0], py + before[s][1]);
                EXPECT_EQ(next.At(int(x), int(y)), expected) << "level " << l << " cell " << x << "," << y;
            }
        offsets = next;
    }
    // The lists lie end to end: sorted by offset, each starts where the one
    // before it ends.
    std::vector<std::pair<float, float>> spans;
    for (size_t i = 0; i < counts.v.size(); ++i) spans.emplace_back(offsets.v[i], counts.v[i]);
    // Equal offsets are ordered by length, so an empty list comes before the one that starts at
    // the same place. Pixels (0,0) and (1,0) both start at 0, with lengths 0 and 3; the other way
    // round, the next start would not match the running end.
    std::sort(spans.begin(), spans.end());
    float end = 0;
    for (const auto& [start, length] : spans) {
        EXPECT_EQ(start, end);
        end = start + length;
    }
    EXPECT_EQ(end, total);

    // Samples: keys of mixed signs, the second word naming the sample.
    const uint32_t n = uint32_t(total);
    std::vector<std::array<uint32_t, 2>> samples(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Keys run from -5.5 to 5.5 in halves and repeat after 23 samples, so the 38 samples
        // include equal keys and keys that differ only in sign.
        const float key = (float((i * 37) % 23) - 11.0f) * 0.5f;
        std::memcpy(&samples[i][0], &key, 4);
        samples[i][1] = i;
    }
    Core::Ref<D3D11::StructuredBuffer> buffer(Fwd::ObjectCompute::Make(n, 8, samples.data(), true));
    ASSERT_NE(buffer.Get(), nullptr);
    SetTexture(effect, "CELLCOUNTBUFFER", counts);
    SetTexture(effect, "CELLOFFSETBUFFER", offsets);
    ASSERT_NE(effect.GetVariableBySemantic("SAMPLEBUFFERSIZE"), nullptr);
    effect.GetVariableBySemantic("SAMPLEBUFFERSIZE")->SetUInt2(5, 3);
    Fwd::ObjectCompute::Bind(&effect, "RWSAMPLEBUFFER8", buffer);
    ASSERT_TRUE(effect.SetTechnique(effect.GetTechnique("SortFragments8")));
    effect.DispatchAllPasses(*m_context, 1, 1, 1);
    // Takes the buffer off the shader's writable slot before it is read back.
    Fwd::ObjectCompute::Bind(&effect, "RWSAMPLEBUFFER8", nullptr);
    const auto sorted = ReadStructuredBuffer<std::array<uint32_t, 2>>(buffer);
    ASSERT_EQ(sorted.size(), size_t(n));
    for (size_t p = 0; p < counts.v.size(); ++p) {
        const uint32_t start = uint32_t(offsets.v[p]), length = uint32_t(counts.v[p]);
        // The sample numbers in this pixel's range before and after the pass. They are sorted
        // before the comparison, since samples of equal depth may come out in either order; a
        // number from a neighbour's range would still show up.
        std::vector<uint32_t> before, after;
        for (uint32_t k = 0; k < length; ++k) {
            before.push_back(samples[start + k][1]);
            after.push_back(sorted[start + k][1]);
            if (k == 0) continue;
            float a, b;
            std::memcpy(&a, &sorted[start + k - 1][0], 4);
            std::memcpy(&b, &sorted[start + k][0], 4);
            // By magnitude: 1.5 comes before -5.5.
            EXPECT_LE(std::fabs(a), std::fabs(b)) << "pixel " << p << " entry " << k;
        }
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after) << "pixel " << p << " keeps its own samples";
    }
}

TEST_F(DeepPixelBufferGpuTest, FrameSlotsGoBackToTheCache)
{
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    ASSERT_NE(cache, nullptr);
    // The cache may already have lent something, so the checks compare with this count and not
    // with 0.
    const int lentBefore = CountLent(*cache);
    {
        Fwd::DeepPixelBuffer record;
        record.m_samples = cache->GetStructuredBuffer(64, 8, false, false);
        record.m_sortedSamples = cache->GetStructuredBuffer(64, 8, false, false);
        record.m_pixelCounts = cache->GetRenderTarget(8, 8, Gpu::FORMAT_R32_FLOAT, 1);
        EXPECT_GT(CountLent(*cache), lentBefore);
        record.ReleaseFrameResources();
        EXPECT_EQ(record.m_samples, nullptr);
        EXPECT_EQ(record.m_pixelCounts, nullptr);
        EXPECT_EQ(CountLent(*cache), lentBefore);
        // Borrowed after the release and left in place, so that the destructor has something to
        // give back.
        record.m_cellCounts = cache->GetRenderTarget(4, 4, Gpu::FORMAT_R32_FLOAT, 1);
    }
    // The destructor gives back what the last frame left.
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

} // namespace
