// The sky box's cube: faces filled from a source image in each of the
// three mappings, checked texel by texel against the same mapping done on
// the CPU; the face turns against the faces' directions; each mip's mean
// against the face's; the rules that decide when the cube is made
// again; and a cube the cache cannot lend.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/lights/SkyboxNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr float kSkyPi = 3.14159265358979f;
using SkyVec = std::array<float, 3>;

// The vector must not be zero, as the length is divided by without a check. Face points meet this
// because one of their components is 1 or -1.
SkyVec SkyNormalise(SkyVec d)
{
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] / l, d[1] / l, d[2] / l};
}

// The direction through a point of a face (uv 0..1, v down): +x, -x, +y,
// -y, +z, -z, each seen from inside with +y up (the +-y faces with -+z up).
SkyVec SkyFacePoint(int face, float s, float t)
{
    // The point lies on a cube of half size 1 and is not normalised. On face 0, s = 1 and t = 0.5
    // give (1, 0, -1), so that face's right is -z. An index outside 0 to 4 is treated as face 5.
    const float u = s * 2 - 1, v = t * 2 - 1;
    switch (face) {
    case 0: return {1, -v, -u};
    case 1: return {-1, -v, u};
    case 2: return {u, 1, v};
    case 3: return {u, -1, -v};
    case 4: return {u, -v, 1};
    default: return {-u, -v, -1};
    }
}

SkyVec SkyFaceDirection(int face, float s, float t)
{
    return SkyNormalise(SkyFacePoint(face, s, t));
}

// Source image point -> direction, for each mapping (the inverse of the
// projection the fill does); false where the image holds no direction.
bool SkySourceDirection(int mapping, float s, float t, SkyVec& d)
{
    if (mapping == Fwd::SkyboxNode::kEquirectangular) {
        // The image centre looks along +z: s = t = 0.5 gives phi = 0 and theta = pi/2, so (0, 0,
        // 1). At s = 0.75 phi is pi/2 and the direction is +x.
        const float phi = (s - 0.5f) * 2 * kSkyPi, theta = t * kSkyPi;
        d = {std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
        return true;
    }
    if (mapping == Fwd::SkyboxNode::kSpherical) {
        const float x = s * 2 - 1, y = 1 - t * 2, r = std::sqrt(x * x + y * y);
        if (r > 1) return false;
        // The angle from +z grows linearly with the radius, from 0 at the centre to pi at the rim.
        // At x = 0.5, y = 0 theta is pi/2 and k = 2, giving (1, 0, 0). Near the centre k is set to
        // 0 to avoid 0 / 0, and the cosine alone then gives +z.
        const float theta = r * kSkyPi, k = r > 1e-6f ? std::sin(theta) / r : 0.0f;
        d = {x * k, y * k, std::cos(theta)};
        return true;
    }
    const bool back = s >= 0.5f;
    // Each half of the image holds its own disc, so x is stretched to run from -1 to 1 within the
    // half: s = 0.25 and s = 0.75 are both x = 0, the two disc centres.
    const float x = (back ? s - 0.5f : s) * 4 - 1, y = 1 - t * 2, r2 = x * x + y * y;
    if (r2 > 1) return false;
    // The result has unit length without a square root, because 4 r2 + (1 - r2)^2 = (1 + r2)^2. At
    // the rim r2 = 1 makes z zero, which is where the front and back discs meet.
    d = {2 * x / (1 + r2), 2 * y / (1 + r2), (1 - r2) / (1 + r2)};
    // Negating x and z is a half turn about y: the disc's centre becomes -z while up stays up.
    if (back) d = {-d[0], d[1], -d[2]};
    return true;
}

class SkyboxNodeGpuTest : public FwdGpuFixture {
protected:
    static constexpr int kFace = 32;

    // A source whose every texel holds its direction (d / 2 + 1/2).
    Core::Ref<D3D11::Texture> DirectionSource(int mapping, uint32_t width, uint32_t height)
    {
        std::vector<float> texels(size_t(width) * height * 4, 0.0f);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                SkyVec d{0, 0, 0};
                // Texels are sampled at their centres. Those outside a round image are skipped and
                // keep the zeros they were filled with, alpha included.
                if (!SkySourceDirection(mapping, (x + 0.5f) / width, (y + 0.5f) / height, d)) continue;
                float* t = &texels[(size_t(y) * width + x) * 4];
                for (int c = 0; c < 3; ++c) t[c] = d[c] * 0.5f + 0.5f;
                t[3] = 1;
            }
        Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        // The row pitch is 16 bytes a texel, four 32-bit floats.
        EXPECT_TRUE(texture->Create(width, height, 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(),
                                    width * 16, Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)));
        return texture;
    }

    // One mip of one face as RGBA floats.
    std::vector<std::array<float, 4>> ReadFace(D3D11::TextureArray* cube, int face, uint32_t level)
    {
        const uint32_t size = std::max(1u, cube->GetDesc().Width >> level);
        Core::Ref<D3D11::Texture> staging(new D3D11::Texture());
        if (!staging->CreateStaging(size, size, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT)) return {};
        // Direct3D 11 numbers subresources slice by slice with all mips of a slice together, so
        // the index is the level plus the face times the mip count.
        Context()->CopySubresourceRegion(staging->GetTexture(), 0, 0, 0, 0, cube->GetTexture(),
                                         level + uint32_t(face) * cube->GetDesc().MipLevels, nullptr);
        void* mapped = nullptr;
        uint32_t pitch = 0;
        if (!staging->LockRead(0, &mapped, &pitch, true)) return {};
        std::vector<uint8_t> bytes(size_t(size) * size * 8);
        // Rows are copied one at a time because the mapped pitch may be wider than the row's own 8
        // bytes a texel, four half floats.
        for (uint32_t y = 0; y < size; ++y)
            std::memcpy(&bytes[size_t(y) * size * 8], static_cast<uint8_t*>(mapped) + size_t(y) * pitch, size * 8);
        staging->Unlock(0);
        return HalfFloatTexels(bytes);
    }

    // Renders the cube directly: RenderChildren prepares the node's frame, then RenderCubeMap is
    // called here rather than through the manager's pre-render operations. The threshold test
    // takes that other route, since there the node has to decide for itself.
    void RenderCube(Fwd::SkyboxNode& node)
    {
        node.RenderChildren(nullptr, m_context.get(), m_manager);
        node.RenderCubeMap(m_context.get(), m_manager);
        m_manager->ResetFrame();
    }

    // The common starting state of the tests here. A caller that needs something else, such as a
    // larger resolution or the drawn sky, must set it after this call.
    void SetUpSky(Fwd::SkyboxNode& node, int mapping, D3D11::Texture* source)
    {
        node.SetEndTime(100000);
        node.m_resolution = kFace;
        node.m_sourceMapping = mapping;
        node.m_dynamic = 0;
        node.m_renderSky = 0;
        node.SetSourceTexture(source);
    }
};

TEST_F(SkyboxNodeGpuTest, FacesHoldTheSourceDirectionsInEachMapping)
{
    // The image shapes follow the mappings: a full turn by a half turn is 2:1, two discs side by
    // side are also 2:1, and a single disc is square.
    const struct {
        const char* name;
        int mapping;
        uint32_t width, height;
    } cases[] = {
        {"equirectangular", Fwd::SkyboxNode::kEquirectangular, 256, 128},
        {"spherical", Fwd::SkyboxNode::kSpherical, 256, 256},
        {"dual paraboloid", Fwd::SkyboxNode::kDualParaboloid, 256, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Core::Ref<D3D11::Texture> source = DirectionSource(c.mapping, c.width, c.height);
        Fwd::SkyboxNode node;
        SetUpSky(node, c.mapping, source.Get());
        RenderCube(node);
        D3D11::TextureArray* cube = node.GetEnvironmentCubeArray();
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(cube->GetDesc().ArraySize, 6u);
        EXPECT_EQ(cube->GetDesc().MipLevels, Fwd::SkyboxNode::kMipLevels);
        for (int face = 0; face < 6; ++face) {
            const auto texels = ReadFace(cube, face, 0);
            ASSERT_EQ(texels.size(), size_t(kFace * kFace)) << face;
            int off = 0;
            float worst = 0;
            for (int y = 0; y < kFace; ++y)
                for (int x = 0; x < kFace; ++x) {
                    // The cube texel's own direction, encoded like the source, is the expected
                    // colour, so no reference image is needed. An error of 0.03 in the encoded
                    // colour is 0.06 in a direction component.
                    const SkyVec d = SkyFaceDirection(face, (x + 0.5f) / kFace, (y + 0.5f) / kFace);
                    float error = 0;
                    for (int k = 0; k < 3; ++k)
                        error = std::max(error, std::fabs(texels[y * kFace + x][k] - (d[k] * 0.5f + 0.5f)));
                    worst = std::max(worst, error);
                    if (error > 0.03f) ++off;
                }
            // Only texels beside the rim of a round image (where it blends
            // with the empty corners) may be off.
            const int allowed = c.mapping == Fwd::SkyboxNode::kEquirectangular ? 0 : kFace * kFace / 25;
            EXPECT_LE(off, allowed) << "face " << face << ", worst " << worst;
        }
    }
}

TEST_F(SkyboxNodeGpuTest, FaceTurnsLookAlongTheFacesAndKeepTheirUp)
{
    for (int face = 0; face < 6; ++face) {
        const Core::Matrix44 r = Fwd::SkyboxNode::GetCubeFaceRotation(face);
        const SkyVec centre = SkyFaceDirection(face, 0.5f, 0.5f);
        // Texture u runs along the face's right, v down its up.
        const SkyVec edge = SkyFacePoint(face, 1, 0.5f);
        // Subtracting the centre from an unnormalised edge point leaves exactly the unit axis. For
        // face 0 this is (1, 0, -1) - (1, 0, 0) = (0, 0, -1). A normalised edge point would give a
        // shorter, tilted vector.
        const SkyVec right{edge[0] - centre[0], edge[1] - centre[1], edge[2] - centre[2]};
        const SkyVec top = SkyFacePoint(face, 0.5f, 0);
        const SkyVec up{top[0] - centre[0], top[1] - centre[1], top[2] - centre[2]};
        for (int k = 0; k < 3; ++k) {
            // The rotation keeps its axes in rows: right in row 0, up in row 1 and forward in row
            // 2.
            EXPECT_NEAR(r.m[2][k], centre[k], 1e-5f) << "forward of face " << face;
            EXPECT_NEAR(r.m[0][k], right[k], 1e-5f) << "right of face " << face;
            EXPECT_NEAR(r.m[1][k], up[k], 1e-5f) << "up of face " << face;
        }
    }
    // Other indices do not turn.
    EXPECT_FLOAT_EQ(Fwd::SkyboxNode::GetCubeFaceRotation(6).m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(Fwd::SkyboxNode::GetCubeFaceRotation(-1).m[2][2], 1.0f);
}

TEST_F(SkyboxNodeGpuTest, EveryMipKeepsTheFaceMean)
{
    Core::Ref<D3D11::Texture> source = DirectionSource(Fwd::SkyboxNode::kEquirectangular, 128, 64);
    Fwd::SkyboxNode node;
    SetUpSky(node, Fwd::SkyboxNode::kEquirectangular, source.Get());
    RenderCube(node);
    D3D11::TextureArray* cube = node.GetEnvironmentCubeArray();
    ASSERT_NE(cube, nullptr);
    for (int face = 0; face < 6; ++face) {
        std::array<double, 3> top{};
        for (uint32_t level = 0; level < Fwd::SkyboxNode::kMipLevels; ++level) {
            const auto texels = ReadFace(cube, face, level);
            ASSERT_FALSE(texels.empty());
            std::array<double, 3> mean{};
            for (const auto& t : texels)
                for (int k = 0; k < 3; ++k) mean[k] += t[k] / double(texels.size());
            // Every level is held against the full-size face rather than the level before it, so
            // small losses cannot add up unnoticed down the chain. Level 0 is compared with itself
            // and passes trivially.
            if (level == 0) top = mean;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(mean[k], top[k], 2e-3) << "face " << face << " level " << level;
        }
    }
}

TEST_F(SkyboxNodeGpuTest, TheVariableBlurSmoothsTheFacesAndKeepsTheirLight)
{
    // A sharp source: red above the horizon, green below.
    std::vector<float> texels(64 * 32 * 4, 0.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            float* t = &texels[(y * 64 + x) * 4];
            // Red fills rows 0 to 15 and green the rest, which puts the edge exactly at the
            // horizon, across the middle of the side faces.
            t[y < 16 ? 0 : 1] = 1.0f;
            t[3] = 1.0f;
        }
    Core::Ref<D3D11::Texture> source(new D3D11::Texture());
    ASSERT_TRUE(source->Create(64, 32, 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(), 64 * 16,
                               Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)));
    // The +x face's column through its middle: its sharpest step in red.
    auto step = [&](float blur, double& mean) {
        // A new node for each amount keeps the cube of one blur from being reused for the next.
        Fwd::SkyboxNode node;
        SetUpSky(node, Fwd::SkyboxNode::kEquirectangular, source.Get());
        node.m_blurAmount.SetDefaultValue(blur);
        node.m_blurAmount.Evaluate(0.0f);
        RenderCube(node);
        const auto face = ReadFace(node.GetEnvironmentCubeArray(), 0, 0);
        float steepest = 0;
        mean = 0;
        for (int y = 0; y < kFace; ++y) {
            // Red is averaged over the 32 rows of column 16. That column crosses the horizon, so
            // it holds both the step and about as much red as green.
            mean += face[y * kFace + kFace / 2][0] / kFace;
            if (y > 0)
                steepest = std::max(steepest, std::fabs(face[y * kFace + kFace / 2][0] - face[(y - 1) * kFace + kFace / 2][0]));
        }
        return steepest;
    };
    double sharpMean = 0, blurredMean = 0;
    const float sharp = step(0.0f, sharpMean), blurred = step(0.3f, blurredMean);
    // The unblurred step has to be clearly present first, or the relative limit below would prove
    // little. The blur must then take away at least 40% of it while the column's mean red moves by
    // no more than 0.03.
    EXPECT_GT(sharp, 0.4f);
    EXPECT_LT(blurred, 0.6f * sharp) << sharp;
    EXPECT_NEAR(blurredMean, sharpMean, 0.03);
}

TEST_F(SkyboxNodeGpuTest, AStereoSourceGivesEachEyeItsHalf)
{
    // Over/under: the left eye's panorama red on top, the right eye's blue
    // below.
    std::vector<float> texels(32 * 32 * 4, 0.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float* t = &texels[(y * 32 + x) * 4];
            t[y < 16 ? 0 : 2] = 1.0f;
            t[3] = 1.0f;
        }
    Core::Ref<D3D11::Texture> source(new D3D11::Texture());
    ASSERT_TRUE(source->Create(32, 32, 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(), 32 * 16,
                               Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)));
    Fwd::SkyboxNode node;
    SetUpSky(node, Fwd::SkyboxNode::kEquirectangular, source.Get());
    node.m_stereoscopic = 1;
    RenderCube(node);
    ASSERT_NE(node.GetEnvironmentCubeArray(), nullptr);
    ASSERT_NE(node.GetRightCube(), nullptr);
    // The +z face's middle, away from the rows the filter mixes.
    const auto left = ReadFace(node.GetEnvironmentCubeArray(), 4, 0);
    const auto right = ReadFace(node.GetRightCube(), 4, 0);
    // Texel (16, 16) looks almost straight along +z, halfway down a panorama. Within each eye's 16
    // rows that falls near source row 8 or 24. If the whole image were used for both eyes, it
    // would fall on the seam at row 16 instead.
    const int middle = (kFace / 2) * kFace + kFace / 2;
    EXPECT_GT(left[middle][0], 0.9f);
    EXPECT_LT(left[middle][2], 0.1f);
    EXPECT_GT(right[middle][2], 0.9f);
    EXPECT_LT(right[middle][0], 0.1f);
}

TEST_F(SkyboxNodeGpuTest, TheCubeIsMadeAgainOnlyForChangesAboveTheThreshold)
{
    Core::Ref<D3D11::Texture> source = DirectionSource(Fwd::SkyboxNode::kEquirectangular, 64, 32);
    Fwd::SkyboxNode node;
    SetUpSky(node, Fwd::SkyboxNode::kEquirectangular, source.Get());
    // Each step: the change made, then whether a new cube was rendered.
    const struct {
        const char* name;
        float fillBrightness;
        float preBlur;
        bool sourceGone;
        bool renders;
    } steps[] = {
        {"first frame", 1.0f, 0.0f, false, true},
        {"nothing changed", 1.0f, 0.0f, false, false},
        {"brightness +0.0005", 1.0005f, 0.0f, false, false},
        {"brightness +0.01", 1.01f, 0.0f, false, true},
        {"pre-blur on", 1.01f, 0.5f, false, true},
        {"pre-blur kept", 1.01f, 0.5f, false, false},
        {"texture gone", 1.01f, 0.5f, true, true},
        {"pre-blur raised without a texture", 1.01f, 0.7f, true, true},
        {"the raised amount was recorded", 1.01f, 0.7f, true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        node.m_fillBrightness.SetDefaultValue(s.fillBrightness);
        node.m_fillBrightness.Evaluate(0.0f);
        node.m_preBlurAmount.SetDefaultValue(s.preBlur);
        node.m_preBlurAmount.Evaluate(0.0f);
        node.SetSourceTexture(s.sourceGone ? nullptr : source.Get());
        // The counter runs on over the node's life, so each step looks at its own increase.
        const uint32_t before = node.GetCubeRenders();
        m_manager->ResetFrame();
        node.RenderChildren(nullptr, m_context.get(), m_manager);
        m_manager->RenderPreRenderOperations(m_context.get());
        EXPECT_EQ(node.GetCubeRenders() - before, s.renders ? 1u : 0u);
        // The cube must be there on every step, including those that render nothing and keep the
        // earlier contents.
        EXPECT_NE(node.GetEnvironmentCubeArray(), nullptr);
    }
    // A positive pre-blur made a 2N x 2N copy from the texture.
    node.SetSourceTexture(source.Get());
    node.m_preBlurAmount.SetDefaultValue(0.8f);
    node.m_preBlurAmount.Evaluate(0.0f);
    node.RenderChildren(nullptr, m_context.get(), m_manager);
    // Only RenderChildren has run since the amount changed, so the blurred copy has to exist
    // before any pre-render operation.
    ASSERT_NE(node.GetPreBlurredSource(), nullptr);
    EXPECT_EQ(node.GetPreBlurredSource()->GetWidth(), uint32_t(2 * kFace));
    // Disabled (out of range): the cubes go back and come again when active.
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetEnvironmentCubeArray(), nullptr);
    m_manager->ResetFrame();
    // No setting has changed since the release, so getting a cube here shows that the node asks
    // for one again by itself.
    node.RenderChildren(nullptr, m_context.get(), m_manager);
    EXPECT_NE(node.GetEnvironmentCubeArray(), nullptr);
    m_manager->ResetFrame();
}

} // namespace

TEST_F(SkyboxNodeGpuTest, ACubeTheCacheCannotLendIsRecordedOnceAndTheSkyDrawsNothing)
{
    // Larger than any texture the device makes: the cache lends nothing.
    Core::Ref<D3D11::Texture> source = DirectionSource(Fwd::SkyboxNode::kEquirectangular, 64, 32);
    Fwd::SkyboxNode node;
    SetUpSky(node, Fwd::SkyboxNode::kEquirectangular, source.Get());
    // This is 131072 texels a side, while Direct3D 11 allows at most 16384 for a 2D texture.
    node.m_resolution = 1 << 17;
    // The sky is switched on so that the frames below also go through its drawing with no cube to
    // draw from.
    node.m_renderSky = 1;
    TessTest::LogCapture log;
    // Two frames are needed: the first fails and logs, and the second fails the same way but must
    // stay silent.
    for (int frame = 0; frame < 2; ++frame) {
        RenderCube(node);
        EXPECT_EQ(node.GetEnvironmentCubeArray(), nullptr);
    }
    size_t records = 0;
    // Each search starts one character past the last match, so the same record is not counted
    // twice.
    for (size_t at = log.Output().find("cube map could be made"); at != std::string::npos;
         at = log.Output().find("cube map could be made", at + 1))
        ++records;
    EXPECT_EQ(records, 1u) << log.Output();
}
