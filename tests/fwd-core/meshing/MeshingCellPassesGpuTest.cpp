// The meshing nodes' built-in volume passes run on their own: the
// pyroclastic cell volume against its CPU definition texel by texel, and
// the Voronoi point generator's points inside their cells with the solid
// flag of the random bytes.
#include "meshing/MeshingNoiseReference.h"

#include "GeometryTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/NoiseTextures.h"

#include <cmath>

using namespace TessTest;

namespace {

class MeshingCellPassesGpuTest : public FwdGpuFixture {
protected:
    // The volumes go back to the cache here and not at the end of a test, because a failed ASSERT
    // leaves the test body early while TearDown still runs. It must happen before the base fixture
    // tears down, as the cache is reached through the device.
    void TearDown() override
    {
        for (D3D11::VolumeTexture* v : m_borrowed) Cache().UnlockCacheEntry(Cache().GetVolumeTextureList(), v);
        m_borrowed.clear();
        FwdGpuFixture::TearDown();
    }
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }
    D3D11::VolumeTexture* Borrow(uint32_t side, Gpu::Format format)
    {
        D3D11::VolumeTexture* v = Cache().GetVolumeTexture(side, side, side, format, format, 1, true);
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // A failure is recorded here, and the caller must still check for null before using the
        // volume.
        EXPECT_NE(v, nullptr);
        // Each borrowed volume stays locked until TearDown, so a test that loops over cases holds
        // one volume per case at the same time.
        if (v) m_borrowed.push_back(v);
        return v;
    }
    std::vector<D3D11::VolumeTexture*> m_borrowed;
};

TEST_F(MeshingCellPassesGpuTest, PyroclasticCellsFollowTheirDefinitionAndTile)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("MeshingPyroclasticShader.fx");
    ASSERT_TRUE(effect);
    constexpr int kSide = 64;
    // Blob sizes 0.03 (16 cells, capped), 0.125 (4 cells), 0.9 (one cell);
    // times and rates move the blobs.
    const struct {
        float blobSize, time, rate;
    } cases[] = {{0.03f, 0.0f, 2.0f}, {0.125f, 0.75f, 2.0f}, {0.9f, 1.5f, -1.0f}};
    for (const auto& c : cases) {
        D3D11::VolumeTexture* volume = Borrow(kSide, Gpu::FORMAT_R16_FLOAT);
        ASSERT_NE(volume, nullptr);
        // The time reaches the effect through the context given to the dispatch, not through a
        // variable set here. It must be set before DispatchAllPasses and must equal the time given
        // to the reference.
        m_context->m_time = c.time;
        effect->GetVariableBySemantic("RWPYROCLASTICCELLBUFFER")
                ->SetUnorderedAccessView(volume->GetUnorderedAccessView());
        effect->GetVariableBySemantic("GRIDDIMENSION")->SetUInt(kSide);
        const float size[3] = {kSide, kSide, kSide}, inverse[3] = {1.0f / kSide, 1.0f / kSide, 1.0f / kSide};
        effect->GetVariableBySemantic("GRIDSIZE")->SetFloat3(size);
        effect->GetVariableBySemantic("INVGRIDSIZE")->SetFloat3(inverse);
        effect->GetVariableBySemantic("BLOBSIZE")->SetFloat(c.blobSize);
        effect->GetVariableBySemantic("BLOBANIMATIONRATE")->SetFloat(c.rate);
        ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("GeneratePyroclasticCells")));
        // 16 groups per axis cover the 64 texels of a side when each group handles four texels per
        // axis.
        effect->DispatchAllPasses(*m_context, 16, 16, 16);
        const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture()), 1);
        ASSERT_EQ(texels.size(), size_t(kSide * kSide * kSide));
        // Half floats keep about three decimals in -1..0.
        float worst = 0.0f, lowest = 0.0f;
        int inside = 0;
        // Whole slices at both faces and through the middle.
        for (int z : {0, 1, 21, 42, kSide - 2, kSide - 1})
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    // Texels are stored with x running fastest, then y, then z. For (5, 3, 1) the
                    // index is (1 x 64 + 3) x 64 + 5 = 4293.
                    const float gpu = texels[size_t((z * kSide + y) * kSide + x)][0];
                    const float cpu = MeshingReference::PyroclasticCell(x, y, z, kSide, c.blobSize, c.time, c.rate);
                    worst = std::max(worst, std::fabs(gpu - cpu));
                    lowest = std::min(lowest, gpu);
                    // The small margin keeps values that are zero but for rounding from being
                    // counted as part of a blob.
                    inside += gpu < -0.01f;
                    ASSERT_LE(gpu, 0.0f);
                }
        // Half floats between 0.5 and 1 are about 0.0005 apart, so the tolerance leaves some room
        // for differences between GPU and CPU arithmetic as well as for storage.
        EXPECT_LT(worst, 2e-3f) << c.blobSize;
        // Blobs are there, and they leave gaps.
        EXPECT_LT(lowest, -0.5f) << c.blobSize;
        EXPECT_GT(inside, 0) << c.blobSize;
        if (c.blobSize < 0.5f) {
            // Six slices of 64 x 64 texels are examined, so a count below 24576 means that at
            // least one of them lies outside every blob. The largest blob size is exempt.
            EXPECT_LT(inside, 6 * kSide * kSide) << c.blobSize;
        }
        // The volume tiles: texels at the faces continue across the wrap
        // (the reference agrees with itself one period on).
        EXPECT_NEAR(MeshingReference::PyroclasticCell(-1, 5, 9, kSide, c.blobSize, c.time, c.rate),
                    MeshingReference::PyroclasticCell(kSide - 1, 5, 9, kSide, c.blobSize, c.time, c.rate), 1e-4f);
    }
}

TEST_F(MeshingCellPassesGpuTest, VoronoiPointsLieInsideTheirCellsWithTheRandomSolidFlag)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("MeshingVoronoiPointGenerator.fx");
    ASSERT_TRUE(effect);
    // A 16^3 random volume of the node's table, read into a 16^3 output and
    // repeated into a 32^3 one.
    constexpr uint32_t kRandomSide = 16;
    std::vector<uint32_t> words(kRandomSide * kRandomSide * kRandomSide);
    // The expected points are later computed from these same words, so the random texture itself
    // never has to be read back.
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = Fwd::NoiseTextures::Hash(i);
    Ref<D3D11::VolumeTexture> random(new D3D11::VolumeTexture());
    // On a little-endian machine the lowest byte of each word becomes red and the highest alpha.
    // This is why channel c is compared with the word shifted right by 8 x c. A row is 16 texels
    // of 4 bytes.
    ASSERT_TRUE(random->Create(kRandomSide, kRandomSide, kRandomSide, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 0, words.data(),
                               kRandomSide * 4, Gpu::FORMAT_R8G8B8A8_UNORM, false));
    for (uint32_t side : {kRandomSide, 2 * kRandomSide}) {
        D3D11::VolumeTexture* points = Borrow(side, Gpu::FORMAT_R8G8B8A8_UNORM);
        ASSERT_NE(points, nullptr);
        effect->GetVariableBySemantic("RANDOMTEXTURE")->SetVolumeTexture(random);
        effect->GetVariableBySemantic("RWOUTPUTBUFFER")->SetUnorderedAccessView(points->GetUnorderedAccessView());
        ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("GeneratePoints")));
        effect->DispatchAllPasses(*m_context, side / 4, side / 4, side / 4);
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), points->GetTexture());
        ASSERT_EQ(bytes.size(), size_t(side) * side * side * 4);
        uint32_t solid = 0;
        for (uint32_t z = 0; z < side; ++z)
            for (uint32_t y = 0; y < side; ++y)
                for (uint32_t x = 0; x < side; ++x) {
                    const size_t at = (size_t(z * side + y) * side + x) * 4;
                    // The modulo repeats the random volume in the larger output: cell 20 of the
                    // 32-wide one takes the word of cell 4.
                    const uint32_t word =
                            words[((z % kRandomSide) * kRandomSide + y % kRandomSide) * kRandomSide + x % kRandomSide];
                    for (int c = 0; c < 3; ++c) {
                        // Bytes 0..255 map to 0.1..0.9, which keeps each point away from the walls
                        // of its cell. Storing the result in 8 bits shifts it slightly: 0.1 x 255
                        // = 25.5 has to become 25 or 26, and 25 / 255 is 0.098. The tolerance and
                        // the wider limits below allow for that.
                        const float expected = 0.1f + 0.8f * float((word >> (8 * c)) & 0xFF) / 255.0f;
                        const float got = bytes[at + c] / 255.0f;
                        ASSERT_NEAR(got, expected, 1.0f / 255.0f) << x << ", " << y << ", " << z;
                        ASSERT_GE(got, 0.09f);
                        ASSERT_LE(got, 0.91f);
                    }
                    // The flag switches at one half of the alpha range: 128 / 255 is just above
                    // 0.5 and 127 / 255 just below. The output holds only 0 or 255, so it is
                    // compared exactly.
                    const bool expectSolid = ((word >> 24) & 0xFF) >= 128;
                    ASSERT_EQ(bytes[at + 3], expectSolid ? 255 : 0) << x << ", " << y << ", " << z;
                    solid += expectSolid;
                }
        // About half the cells are solid.
        const uint32_t cells = side * side * side;
        // For 4096 cells the count must lie between 1638 and 2457. The larger output holds eight
        // copies of the same cells, so its share of solid cells is the same.
        EXPECT_GT(solid, cells * 2 / 5);
        EXPECT_LT(solid, cells * 3 / 5);
    }
}

} // namespace
