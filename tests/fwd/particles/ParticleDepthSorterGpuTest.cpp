// The depth sorter on the device: particles of known depths come out in
// cell order with the live count as the draw count, particles beyond the
// near and far depths land in the end cells, the prefix scan over 4,096 and
// 262,144 cells against a CPU sum, and the renderer effects' emitter mask
// tests (two words, and the one word of the line effects, modulo 32).
#include "FwdTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Tessarine;

namespace {

template <class T>
void SorterUpload(D3D11::StructuredBuffer* destination, const std::vector<T>& data)
{
    ASSERT_NE(destination, nullptr);
    Core::Ref<D3D11::StructuredBuffer> source(
        Fwd::ObjectCompute::Make(destination->GetElementCount(), destination->GetElementSize(), data.data()));
    Fwd::ObjectCompute::Copy(destination, source);
}

class DepthSorterGpuTest : public TessTest::FwdGpuFixture {
protected:
    void SetUp() override
    {
        TessTest::FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_sorter = std::make_unique<Fwd::ParticleDepthSorter>();
    }
    void TearDown() override
    {
        m_sorter.reset();
        m_buffers.Release();
        TessTest::FwdGpuFixture::TearDown();
    }
    std::unique_ptr<Fwd::ParticleDepthSorter> m_sorter;
    Fwd::ParticleGPUBufferSet m_buffers;
};

TEST_F(DepthSorterGpuTest, ParticlesComeOutInCellOrderAndTheDrawCountIsTheLiveCount)
{
    // The view looks down +z from z = 0 (identity view): view depth is z.
    constexpr uint32_t kCount = 128;
    ASSERT_TRUE(m_buffers.Allocate(kCount));
    std::vector<float> positions(kCount * 4, 0.0f);
    std::vector<float> depths(kCount);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(-5.0f, 60.0f); // some before near (0), some past far (50)
    for (uint32_t i = 0; i < kCount; ++i) {
        depths[i] = depth(random);
        positions[4 * i + 2] = depths[i];
        positions[4 * i + 3] = i % 5 == 0 ? 0.0f : 1.0f; // every fifth dead
    }
    SorterUpload(m_buffers.m_positionLife, positions);
    m_context->m_view.SetIdentity();
    m_context->UpdateViewMatrices();
    m_sorter->Sort(0.0f, m_context.get(), &m_buffers, 50.0f);
    ASSERT_NE(m_sorter->GetDrawArguments(), nullptr);
    const auto words = TessTest::ReadBack<uint32_t>(m_sorter->GetDrawArguments()->GetTwin());
    ASSERT_GE(words.size(), 4u);
    const uint32_t live = kCount - (kCount + 4) / 5;
    EXPECT_EQ(words[0], live);
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);
    const auto indices = TessTest::ReadBack<uint32_t>(m_sorter->GetCellIndexBuffer());
    ASSERT_GE(indices.size(), size_t(kCount) + 4096);
    auto cellOf = [&](uint32_t i) {
        const float c = std::clamp(depths[i] / 50.0f * 4096.0f, 0.0f, 4095.0f);
        return uint32_t(c);
    };
    std::vector<bool> seen(kCount, false);
    uint32_t previousCell = 0;
    for (uint32_t k = 0; k < live; ++k) {
        const uint32_t i = indices[k];
        ASSERT_LT(i, kCount);
        EXPECT_FALSE(seen[i]) << "particle " << i << " twice";
        seen[i] = true;
        EXPECT_NE(i % 5, 0u) << "a dead particle is listed";
        EXPECT_GE(cellOf(i), previousCell) << "at " << k;
        previousCell = cellOf(i);
    }
    // Nearer than near: cell 0 first; farther than far: the last cell last.
    EXPECT_LT(depths[indices[0]], 0.02f);
    EXPECT_GT(depths[indices[live - 1]], 49.9f);
}

TEST_F(DepthSorterGpuTest, TheScanTurnsCountsIntoEndAddresses)
{
    for (uint32_t cells : {4096u, 262144u, 100u}) {
        SCOPED_TRACE(cells);
        std::vector<uint32_t> counts(cells);
        std::mt19937 random(cells);
        for (uint32_t& c : counts) c = random() % 4;
        D3D11::StructuredBuffer* buffer = Fwd::ObjectCompute::Borrow(cells, 4);
        ASSERT_NE(buffer, nullptr);
        SorterUpload(buffer, counts);
        m_sorter->ScanCellCounts(m_context.get(), buffer, cells);
        const auto scanned = TessTest::ReadBack<uint32_t>(buffer);
        ASSERT_GE(scanned.size(), size_t(cells));
        uint32_t sum = 0, wrong = 0;
        for (uint32_t c = 0; c < cells; ++c) {
            sum += counts[c];
            wrong += scanned[c] != sum;
        }
        EXPECT_EQ(wrong, 0u);
        Fwd::ObjectCompute::GiveBack(buffer);
    }
}

TEST_F(DepthSorterGpuTest, EffectsTestTheEmitterMaskByIndex)
{
    Fwd::ShaderInclude include;
    Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    const std::string source = TessTest::ReadTestData("fwd/particle-render-mask.fx");
    ASSERT_TRUE(effect->CreateFromSource("ParticleRenderMaskTest.fx", source.c_str(), source.size(), &include,
                                         nullptr, 0))
        << effect->GetErrors();
    Core::Ref<D3D11::StructuredBuffer> output(Fwd::ObjectCompute::Make(256, 8, nullptr, true));
    ASSERT_NE(output.Get(), nullptr);
    // Emitters 1 and 40 selected.
    const uint64_t mask = (uint64_t(1) << 1) | (uint64_t(1) << 40);
    Fwd::ObjectCompute::BindUInt(effect, "RENDEREDEMITTERMASK0", uint32_t(mask));
    Fwd::ObjectCompute::BindUInt(effect, "RENDEREDEMITTERMASK1", uint32_t(mask >> 32));
    Fwd::ObjectCompute::BindUInt(effect, "RENDEREDEMITTERMASK", uint32_t(mask));
    Fwd::ObjectCompute::Bind(effect, "RWOUTPUTBUFFER", output);
    ASSERT_TRUE(Fwd::ObjectCompute::Run(effect, "MaskTest", 256, m_context.get()));
    const auto result = TessTest::ReadBack<uint32_t>(output);
    ASSERT_EQ(result.size(), 512u);
    struct Case {
        uint32_t emitter;
        uint32_t twoWords, oneWord;
    };
    const Case cases[] = {
        {1, 1, 1},  {2, 0, 0}, {0, 0, 0}, {63, 0, 0},
        {40, 1, 0}, // the one word holds only the low 32 bits: 40 follows 8
        {33, 0, 1}, // and 33 follows 1
        {8, 0, 0},  {65, 0, 1}, // 65: bit 1 of the high word (clear), bit 1 of the one word (set)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(result[2 * c.emitter], c.twoWords) << "emitter " << c.emitter;
        EXPECT_EQ(result[2 * c.emitter + 1], c.oneWord) << "emitter " << c.emitter;
    }
}

} // namespace
