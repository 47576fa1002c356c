// The image and mesh emitters drawn into small fields and compared with
// CPU formulas: the blend modes, the image's orientation and slices, emit
// once, a replacement effect without the technique, a missing image or
// object, the filled mesh and its level set, the wireframe voxels of a box
// on the field's border.
#include "fields/FieldObjectTestSupport.h"
#include "fwd/FwdTestSupport.h"
#include "support/MeshDistanceReference.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldImageEmitterNode.h"
#include "fwd/fields/FieldMeshEmitterNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

namespace TessTest {
namespace {

namespace Gpu = Tessarine::Platform::Gpu;
using Tessarine::Core::Ref;

constexpr int kEmitSize = 32;

// One blend of the blend-state table on the CPU: src the emitter's output,
// dst the field's texel.
std::array<float, 4> EmitterBlend(int mode, const std::array<float, 4>& s, const std::array<float, 4>& d)
{
    std::array<float, 4> o{};
    const int m = (mode < 0 || mode > 10) ? 10 : mode;
    for (int c = 0; c < 3; ++c) {
        switch (m) {
        case 0: o[c] = s[c]; break;
        case 1: case 10: o[c] = s[c] * s[3] + d[c] * (1 - s[3]); break;
        case 2: o[c] = s[c] * s[3] + d[c]; break;
        case 3: o[c] = d[c] - s[c] * s[3]; break;
        case 4: o[c] = d[c] * s[c]; break;
        case 5: o[c] = std::max(s[c], d[c]); break;
        case 6: o[c] = std::min(s[c], d[c]); break;
        case 7: o[c] = s[c] * (1 - d[c]) + d[c]; break;
        case 8: o[c] = s[c] * d[c] + d[c]; break;
        case 9: o[c] = s[c] + d[c] * (1 - s[3]); break;
        }
    }
    switch (m) {
    case 0: o[3] = s[3]; break;
    case 1: o[3] = s[3] * s[3] + d[3]; break;
    case 3: o[3] = d[3] - s[3]; break;
    case 4: o[3] = d[3] * s[3]; break;
    case 10: o[3] = d[3]; break;
    default: o[3] = s[3] + d[3]; break;
    }
    return o;
}

class FieldEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 0};
        BeginFrame({0}, black);
    }
    Ref<D3D11::RenderTarget> Target(const std::array<float, 4>& fill, Gpu::Format format = Gpu::FORMAT_R16G16B16A16_FLOAT)
    {
        Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
        EXPECT_TRUE(target->Create(kEmitSize, kEmitSize, format, 1));
        target->Clear(fill[0], fill[1], fill[2], fill[3]);
        return target;
    }
    std::vector<std::array<float, 4>> Texels(D3D11::RenderTarget* target, size_t channels = 4)
    {
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()),
                               channels);
    }
    // A w x h RGBA8 texture of the given texels, rows top first.
    Ref<D3D11::Texture> Image(uint32_t w, uint32_t h, const std::vector<uint32_t>& texels)
    {
        Ref<D3D11::Texture> image(new D3D11::Texture());
        EXPECT_TRUE(image->Create(w, h, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), w * 4,
                                  Gpu::FORMAT_R8G8B8A8_UNORM, false, Gpu::FORMAT_UNKNOWN));
        return image;
    }
};

TEST_F(FieldEmitterGpuTest, AnImageBlendsByEveryBlendModeAsTheTableSays)
{
    // One colour (0.8, 0.4, 0.2, 0.6) over a field of (0.5, 0.25, 1, 0.5), at Amount 0.5.
    Ref<D3D11::Texture> image = Image(1, 1, {0x99336699u & 0xFFFFFFFFu});
    const std::array<float, 4> src = {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0x99 / 255.0f * 0.5f};
    const std::array<float, 4> dst = {0.5f, 0.25f, 1.0f, 0.5f};
    Fwd::FieldImageEmitterNode emitter;
    emitter.m_fallbackTexture = image.Get();
    emitter.m_amount.SetDefault(0.5f);
    emitter.m_amount.Evaluate(0.0f);
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, -1}) {
        SCOPED_TRACE(mode);
        Ref<D3D11::RenderTarget> target = Target(dst);
        emitter.m_blendMode = mode;
        D3D11::RenderTarget* slot = target.Get();
        emitter.Emit2D(m_context.get(), &slot, nullptr);
        const std::array<float, 4> expected = EmitterBlend(mode, src, dst);
        const auto texels = Texels(target.Get());
        for (int i : {0, 17 * kEmitSize + 5, kEmitSize * kEmitSize - 1})
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(texels[size_t(i)][c], expected[c], 4e-3f) << i << " channel " << c;
    }
}

TEST_F(FieldEmitterGpuTest, AnImageLiesWithItsFirstRowAtTheBottomAndFillsEverySlice)
{
    // Row 0 red, row 1 blue; linear sampling blends the rows in between.
    Ref<D3D11::Texture> image = Image(1, 2, {0xFF0000FFu, 0xFFFF0000u});
    Fwd::FieldImageEmitterNode emitter;
    emitter.m_fallbackTexture = image.Get();
    emitter.m_blendMode = 0;
    Ref<D3D11::RenderTarget> target = Target({0, 0, 0, 0});
    D3D11::RenderTarget* slot = target.Get();
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    const auto texels = Texels(target.Get());
    for (int r = 0; r < kEmitSize; ++r) {
        // The texel's v: ((1 - 2(r + 0.5)/H) + 1) / 2, between the row centres 0.25 and 0.75.
        const float v = 1.0f - (float(r) + 0.5f) / kEmitSize;
        const float blue = std::clamp((v - 0.25f) / 0.5f, 0.0f, 1.0f);
        EXPECT_NEAR(texels[size_t(r * kEmitSize + 3)][0], 1.0f - blue, 4e-3f) << r;
        EXPECT_NEAR(texels[size_t(r * kEmitSize + 3)][2], blue, 4e-3f) << r;
    }

    // A volume gets the same image in every slice.
    constexpr uint32_t kSide = 16;
    D3D11::VolumeTexture* volume = m_device->GetRenderTargetCache()->GetVolumeTexture(
        kSide, kSide, kSide, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT, 1, false);
    ASSERT_NE(volume, nullptr);
    volume->ClearUnorderedAccessViewFloat(0.0f);
    D3D11::VolumeTexture* volumeSlot = volume;
    emitter.Emit3D(m_context.get(), &volumeSlot, nullptr);
    const auto voxels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture()));
    ASSERT_EQ(voxels.size(), size_t(kSide * kSide * kSide));
    for (uint32_t s = 0; s < kSide; ++s) {
        EXPECT_NEAR(voxels[(s * kSide + kSide - 1) * kSide][0], 1.0f, 4e-3f) << s; // bottom row: red
        EXPECT_NEAR(voxels[(s * kSide + 0) * kSide][2], 1.0f, 4e-3f) << s;         // top row: blue
    }
    m_device->GetRenderTargetCache()->UnlockCacheEntry(m_device->GetRenderTargetCache()->GetVolumeTextureList(),
                                                       volume);
}

TEST_F(FieldEmitterGpuTest, EmitOnceMissingTechniquesAndMissingImagesDrawNothingOrZero)
{
    const std::array<float, 4> dst = {0.25f, 0.5f, 0.75f, 1.0f};
    Ref<D3D11::Texture> image = Image(1, 1, {0xFFFFFFFFu});
    Fwd::FieldImageEmitterNode emitter;
    emitter.m_fallbackTexture = image.Get();
    emitter.m_blendMode = 0;
    emitter.m_emitOnce = 1;
    Ref<D3D11::RenderTarget> target = Target(dst);
    D3D11::RenderTarget* slot = target.Get();
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 1);
    target->Clear(dst[0], dst[1], dst[2], dst[3]);
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 1);
    EXPECT_NEAR(Texels(target.Get())[0][0], 0.25f, 1e-3f); // the second emit drew nothing
    emitter.m_emissionCount = 0;                           // what a field's reset does
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 1);
    EXPECT_NEAR(Texels(target.Get())[0][0], 1.0f, 1e-3f);

    // A replacement effect without "EmitImage2D": nothing drawn, nothing counted.
    Fwd::FieldMeshEmitterNode other;
    emitter.m_emitOnce = 0;
    emitter.m_emissionCount = 0;
    emitter.m_effectInUse = other.GetDefaultEffect();
    target->Clear(dst[0], dst[1], dst[2], dst[3]);
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 0);
    EXPECT_NEAR(Texels(target.Get())[0][0], 0.25f, 1e-3f);

    // No image: Additive adds nothing, Solid clears.
    emitter.m_effectInUse = nullptr;
    emitter.m_fallbackTexture = nullptr;
    for (const auto& [mode, expected] : {std::pair{2, dst}, std::pair{0, std::array<float, 4>{0, 0, 0, 0}}}) {
        target->Clear(dst[0], dst[1], dst[2], dst[3]);
        emitter.m_blendMode = mode;
        emitter.Emit2D(m_context.get(), &slot, nullptr);
        const auto texel = Texels(target.Get())[100];
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(texel[c], expected[c], 1e-3f) << "mode " << mode;
    }
}

TEST_F(FieldEmitterGpuTest, AFilledMeshFillsItsInsideAndItsLevelSetIsItsDistance)
{
    // A box through the plane z = -1 of the emitter's space, which a 2D
    // field's one-slice volume stands for: its section is the square of
    // half side 0.5.
    const TriangleMesh box = MeshBox({0, 0, 0}, {0.5f, 0.5f, 1.5f});
    FieldTestObject object(box);
    Fwd::FieldMeshEmitterNode emitter;
    emitter.m_filled = 1;
    emitter.m_blendMode = 0;

    // No object linked: nothing emitted.
    Ref<D3D11::RenderTarget> target = Target({0, 0, 0, 0});
    D3D11::RenderTarget* slot = target.Get();
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 0);

    emitter.m_object.AddLink(&object);
    emitter.Emit2D(m_context.get(), &slot, nullptr);
    EXPECT_EQ(emitter.m_emissionCount, 1);
    const auto texels = Texels(target.Get());
    const float voxel = 2.0f / kEmitSize * std::sqrt(2.0f);
    int checked = 0;
    for (int r = 0; r < kEmitSize; ++r)
        for (int c = 0; c < kEmitSize; ++c) {
            // The voxel the texel reads: (2c/W - 1, 1 - 2(r + 1)/H, -1).
            const Vec3 p = {2.0f * c / kEmitSize - 1.0f, 1.0f - 2.0f * (r + 1) / kEmitSize, -1.0f};
            const float d = (InsideConvexMesh(box, p) ? -1.0f : 1.0f) * MeshDistance(box, p);
            const float fill = d < -0.1f - voxel ? 1.0f : (d > voxel ? 0.0f : -1.0f);
            if (fill < 0) continue;
            ++checked;
            EXPECT_NEAR(texels[size_t(r * kEmitSize + c)][3], fill, 2e-3f) << c << "," << r;
            EXPECT_NEAR(texels[size_t(r * kEmitSize + c)][0], 1.0f, 2e-3f) << c << "," << r; // Solid: colour
        }
    EXPECT_GT(checked, kEmitSize * kEmitSize / 2);

    // The level set: the distance itself, the minimum over what is there.
    // A one-slice volume has no pyramid: only the rasterised neighbourhood
    // of each face is reached. Near the section's edge the distance is the
    // true one; deeper inside it may come from a farther face (never a
    // nearer one), and far outside it stays at 1000.
    Ref<D3D11::RenderTarget> levelSet = Target({1000, 1000, 1000, 1000}, Gpu::FORMAT_R16_FLOAT);
    D3D11::RenderTarget* levelSlot = levelSet.Get();
    emitter.EmitLevelSet2D(m_context.get(), &levelSlot, nullptr);
    const auto distances = Texels(levelSet.Get(), 1);
    for (int r = 0; r < kEmitSize; r += 3)
        for (int c = 0; c < kEmitSize; c += 3) {
            const Vec3 p = {2.0f * c / kEmitSize - 1.0f, 1.0f - 2.0f * (r + 1) / kEmitSize, -1.0f};
            const float d = (InsideConvexMesh(box, p) ? -1.0f : 1.0f) * MeshDistance(box, p);
            const float got = distances[size_t(r * kEmitSize + c)][0];
            if (std::fabs(d) < voxel) {
                EXPECT_NEAR(got, d, voxel + 2e-3f) << c << "," << r;
            } else if (d < 0) {
                EXPECT_LT(got, 0.0f) << c << "," << r;
                EXPECT_GE(-got, -d - voxel) << c << "," << r;
            } else if (got < 100.0f) {
                EXPECT_GE(got, d - voxel) << c << "," << r;
            }
        }
}

TEST_F(FieldEmitterGpuTest, AWireframeBoxOnTheFieldsBorderMarksEveryEdge)
{
    // A box filling the field across x and y (-1..1) and -0.5..0.5 along z
    // in an 8^3 voxel volume: x = +1 and y = -1 are the last column and
    // row as x = -1 and y = +1 are the first, and z = -0.5 and 0.5 fall in
    // slices 2 and 6 (slice s stands for z = 2s/D - 1). Every voxel of the
    // box's twelve edges is marked at full coverage; the faces'
    // diagonals may mark more, but only voxels on a face.
    constexpr int kSide = 8;
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    Fwd::Primitive3DNode box;
    box.m_primitiveType = Fwd::Primitive3DNode::kBox;
    box.m_sizeX = box.m_sizeY = 1.0f;
    box.m_sizeZ = 0.5f;
    RenderAtIdentity(box);
    m_manager->PrepareFrame(m_context.get());

    Fwd::FieldMeshEmitterNode emitter;
    emitter.m_wireframe = 1;
    emitter.m_object.AddLink(&box);
    m_context->m_world.SetIdentity();
    m_context->UpdateWorldMatrices();
    D3D11::VolumeTexture* voxels = emitter.BuildVoxelVolume(m_context.get(), kSide, kSide, kSide);
    emitter.m_object.RemoveLink(&box);
    ASSERT_NE(voxels, nullptr);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), voxels->GetTexture());
    m_device->GetRenderTargetCache()->UnlockCacheEntry(m_device->GetRenderTargetCache()->GetVolumeTextureList(),
                                                       voxels);
    ASSERT_EQ(bytes.size(), size_t(kSide * kSide * kSide) * 4);
    const auto at = [&](int x, int y, int z) {
        uint32_t v;
        std::memcpy(&v, &bytes[((size_t(z) * kSide + y) * kSide + x) * 4], 4);
        return v;
    };

    // The CPU's edges: the voxels of each edge's points, (column, row,
    // slice) = (floor(4(x + 1)), floor(4(1 - y)), floor(4(z + 1) + 0.5)),
    // the far sides in the last column and row.
    const auto voxelOf = [](float x, float y, float z) {
        const auto clampSide = [](int v) { return std::min(v, kSide - 1); };
        return std::make_tuple(clampSide(int(std::floor(4.0f * (x + 1.0f)))),
                               clampSide(int(std::floor(4.0f * (1.0f - y)))), int(std::floor(4.0f * (z + 1.0f) + 0.5f)));
    };
    std::set<std::tuple<int, int, int>> edges;
    for (int step = 0; step <= 64; ++step) {
        const float t = -1.0f + 2.0f * float(step) / 64.0f;
        for (float a : {-1.0f, 1.0f})
            for (float b : {-1.0f, 1.0f}) {
                edges.insert(voxelOf(t, a, 0.5f * b));        // along x
                edges.insert(voxelOf(a, t, 0.5f * b));        // along y
                edges.insert(voxelOf(a, b, 0.5f * t));        // along z
            }
    }
    ASSERT_EQ(edges.size(), size_t(68));
    int marked = 0;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t v = at(x, y, z);
                const bool onEdge = edges.count(std::make_tuple(x, y, z)) != 0;
                const bool onFace = z >= 2 && z <= 6 && (x == 0 || x == kSide - 1 || y == 0 || y == kSide - 1 ||
                                                         z == 2 || z == 6);
                if (onEdge) {
                    EXPECT_EQ(v >> 24, 255u) << "edge voxel " << x << "," << y << "," << z;
                }
                if (!onFace) {
                    EXPECT_EQ(v, 0u) << "off the box " << x << "," << y << "," << z;
                }
                marked += v != 0 ? 1 : 0;
            }
    EXPECT_GE(marked, 68);
}

} // namespace
} // namespace TessTest
