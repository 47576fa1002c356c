// "Motion Blur": the frame-rate lock and the trail-length limit as tables;
// a box moved between frames (its velocities in the layer's motion target)
// scattered into the four accumulators, compared exactly with a CPU scatter
// of the same fixed-point sums for every walk, and resolved; the depth test
// (a near moving box smears over a far background, a far one not over a
// near background); accumulators that saturate instead of wrapping; a first frame and a camera cut that
// blur nothing; a blur scale of 0 that leaves the frame alone.
#include "FwdTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/ObjectMotionBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

using MbFloat4 = std::array<float, 4>;

// With the lock on, the scale is multiplied by (1 / rate) / |now - previous|, held between 0.1 and
// 100. For rate 30 and times 1/60 apart the factor is 2, so a scale of 2 becomes 4. Equal times,
// which would divide by zero, count as a factor of 1.
TEST(MotionBlurScale, TheFrameRateLockScalesByTheNominalOverTheActualFrameTime)
{
    struct Case {
        bool lock;
        float rate, now, previous, expected;
    } cases[] = {
        {false, 30, 1.0f, 0.5f, 2.0f},             // no lock: "Blur Scale"
        {true, 30, 1.0f + 2.0f / 30, 1.0f, 1.0f},  // twice the locked period: half
        {true, 30, 1.0f, 1.0f, 2.0f},              // a still frame: the scale itself
        {true, 30, 1.0f, 1.0f + 1.0f / 60, 4.0f},  // backwards in time counts the same
        {true, 30, 1.0f + 1e-5f, 1.0f, 200.0f},    // a factor of at most 100
        {true, 30, 100.0f, 0.0f, 0.2f},            // at least 0.1
        {true, 0, 2.0f, 1.0f, 0.2f},               // no positive rate: 0.1
    };
    // The tolerance is relative because the expected values run from 0.2 to 200, and the
    // difference of two times near 1 has already lost float digits.
    for (const Case& c : cases)
        EXPECT_NEAR(Fwd::ObjectMotionBlur::ComputeVelocityScale(2.0f, c.lock, c.rate, c.now, c.previous), c.expected,
                    c.expected * 1e-3f)
            << c.lock << " " << c.rate << " " << c.now << " " << c.previous;
}

// The limit is 0.1 * max(w, h) * length, so 640 x 360 with 0.5 gives 32 pixels. At 64 x 32 a
// length of 20 would give 128, but the result stops at 64, the larger side itself, and a negative
// length gives 0. With the switch off the result is a flat 10000.
TEST(MotionBlurScale, TheLengthLimitIsATenthOfTheLargerSideTimesMaxBlurLength)
{
    struct Case {
        int32_t limit;
        float maxLength;
        uint32_t w, h;
        float expected;
    } cases[] = {{0, 0.5f, 640, 360, 10000.0f}, {1, 0.5f, 640, 360, 32.0f}, {1, 0.5f, 200, 400, 20.0f},
                 {1, 20.0f, 64, 32, 64.0f},      {1, -1.0f, 64, 32, 0.0f}};
    // One node serves all cases: both settings are written before each call, so nothing carries
    // over from the case before.
    Fwd::ObjectMotionBlur node;
    for (const Case& c : cases) {
        node.m_limitBlurLength = c.limit;
        node.m_maxBlurLength.SetValue(c.maxLength);
        EXPECT_FLOAT_EQ(node.ComputeMaxBlurLength(c.w, c.h), c.expected) << c.limit << " " << c.maxLength;
    }
}

// The CPU scatter: the same walk and the same fixed-point sums, saturating.
struct MbAccumulators {
    int w = 0, h = 0;
    // Red, green, blue and weight, indexed by y * w + x, with 16384 standing for 1.0. Saturating
    // integer sums come out the same in any order, so a parallel scatter can be compared with this
    // one bit for bit.
    std::vector<uint32_t> sums[4];
    std::vector<float> depth; // view depths; empty: one depth everywhere
    void Add(int x, int y, const float payload[4], float f, float z0)
    {
        float wz = 1.0f;
        // A target pixel takes the full deposit if it is level with the source, behind it, or less
        // than 0.4 in front. The weight then falls linearly and is 0 from 0.5 in front: at 0.45
        // nearer it is (-0.45 + 0.5) * 10 = 0.5.
        if (!depth.empty()) wz = std::clamp((depth[size_t(y * w + x)] - z0 + 0.5f) * 10.0f, 0.0f, 1.0f);
        if (wz <= 0.0f) return;
        for (int c = 0; c < 4; ++c) {
            // 4294967040 is the largest float below 2^32. Converting a larger one to uint32_t is
            // undefined, so the cap has to come before the cast, which then truncates instead of
            // rounding.
            const float v = std::min(payload[c] * f * wz, 4294967040.0f);
            uint32_t& sum = sums[c][size_t(y * w + x)];
            const uint32_t add = uint32_t(v);
            // The room left is tested before adding, since the unsigned sum would wrap silently
            // afterwards. With 0xFFFFFFF0 stored and 0x20 to add, the room is only 0xF, so the sum
            // becomes 0xFFFFFFFF.
            sum = sum > 0xFFFFFFFFu - add ? 0xFFFFFFFFu : sum + add;
        }
    }
};

// Follows a ray from the pixel centre (cx, cy) and deposits the payload along it. The direction
// must have unit length, because s is both the ray parameter and the distance in pixels that is
// compared with len.
void MbWalk(MbAccumulators& acc, float cx, float cy, float dx, float dy, float len, const float payload[4], bool stepped,
            float step, float z0)
{
    // Starting one pixel out always leaves the source pixel, even on a diagonal (0.5 + 0.707 > 1),
    // so a source never deposits into itself. A trail shorter than one pixel deposits nothing.
    float s = 1.0f;
    int lastX = int(std::floor(cx)), lastY = int(std::floor(cy));
    // The count bounds the walk when len is huge, as with the unlimited 10000 pixels.
    for (int n = 0; n < 300 && s <= len; ++n) {
        const float px = cx + s * dx, py = cy + s * dy;
        const int qx = int(std::floor(px)), qy = int(std::floor(py));
        // Leaving the image skips the deposit but does not end the walk. The test also guards the
        // indexing in Add, which does no check of its own.
        const bool inside = qx >= 0 && qy >= 0 && qx < acc.w && qy < acc.h;
        auto deposit = [&] {
            // Full weight over the first half of the trail, then a linear fall to 0 at its end,
            // cubed. With len 6, s = 3 still gives 1, while s = 4.5 gives t = 0.5 and a weight of
            // 0.125.
            const float t = 1.0f - std::max(2.0f * (std::clamp(s / len, 0.0f, 1.0f) - 0.5f), 0.0f);
            acc.Add(qx, qy, payload, t * t * t, z0);
        };
        if (stepped) {
            // Two steps in a row can land in the same pixel, for example a step of 1 on a
            // diagonal, which moves only 0.707 per axis. Comparing with the last pixel keeps it
            // from being counted twice.
            if (inside && (qx != lastX || qy != lastY)) deposit();
            lastX = qx;
            lastY = qy;
            s += step;
        } else {
            if (inside) deposit();
            const float cellX = std::floor(px), cellY = std::floor(py);
            // Distances to the next cell border along each axis, on the side the ray is heading
            // for.
            const float ex = dx > 0.0f ? cellX + 1.0f - px : px - cellX;
            const float ey = dy > 0.0f ? cellY + 1.0f - py : py - cellY;
            // Advances to the nearer border plus 0.005, so that floor picks the next cell. From x
            // = 8.5 going right, s runs 1, 1.505, 2.505 and x runs 9.5, 10.005, 11.005. The 0.0001
            // floor avoids a division by zero and makes an axis without movement so distant that
            // the other one decides.
            s += std::min(ex / std::max(std::fabs(dx), 0.0001f), ey / std::max(std::fabs(dy), 0.0001f)) + 0.005f;
        }
    }
}

// Every moving pixel of the image scattered (uniform depth: full weight).
MbAccumulators MbScatter(int w, int h, const std::vector<MbFloat4>& colour, const std::vector<std::array<float, 2>>& motion,
                         float scale, float maxLength, bool frontBack, bool stepped, float step,
                         const std::vector<float>& depth = {})
{
    MbAccumulators acc;
    acc.w = w;
    acc.h = h;
    acc.depth = depth;
    for (auto& s : acc.sums) s.assign(size_t(w * h), 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& m = motion[size_t(y * w + x)];
            // Motion is in units where 2 spans the image, hence the 0.5, and its x runs against
            // the pixel x while y runs with it. At 32 pixels, -0.375 in x becomes +6 pixels and
            // 0.25 in y becomes 4 pixels down.
            const float vx = m[0] * -1.0f * 0.5f * scale * float(w), vy = m[1] * 0.5f * scale * float(h);
            const float full = std::sqrt(vx * vx + vy * vy);
            // Only the length is limited. The direction is still normalised by the full length
            // below, otherwise a shortened trail would no longer have a unit direction.
            const float len = std::min(full, maxLength);
            // Still pixels leave here, before the division by full. Written as a negation, the
            // test also skips a NaN length.
            if (!(len > 0.0f)) continue;
            const MbFloat4& c = colour[size_t(y * w + x)];
            // Negative colours are cut to 0 because the sums are unsigned. The fourth entry is a
            // constant 1.0 in fixed point, not the alpha, so that accumulator counts the weight
            // received.
            const float payload[4] = {std::max(c[0], 0.0f) * 16384.0f, std::max(c[1], 0.0f) * 16384.0f,
                                      std::max(c[2], 0.0f) * 16384.0f, 16384.0f};
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            const float z0 = depth.empty() ? 0.0f : depth[size_t(y * w + x)];
            MbWalk(acc, cx, cy, vx / full, vy / full, len, payload, stepped, step, z0);
            if (frontBack) MbWalk(acc, cx, cy, -vx / full, -vy / full, len, payload, stepped, step, z0);
        }
    return acc;
}

// A half float of the values used here (exactly representable ones).
uint16_t MbHalf(float v)
{
    // Zero has no normal exponent: the rebias below would give -112 and spoil the bits.
    if (v == 0.0f) return 0;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // Moves the exponent from bias 127 to bias 15, without a range check, so the value must be a
    // normal half. -0.375 is -1.5 * 2^-2: exponent 13, mantissa 0x200, result 0xB600.
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = (bits >> 13) & 0x3FFu;
    return uint16_t(sign | (uint32_t(exponent) << 10) | mantissa);
}

// Supplies a 32 x 32 layer whose targets are taken from the render target cache. Each SetUpLayer
// needs a TearDownLayer before the next one, so that the locked entries go back to the cache.
class MotionBlurGpuTest : public FwdGpuFixture {
protected:
    static constexpr int kSide = 32;

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A frame of the layer: colour, motion and a uniform depth.
    void SetUpLayer(const std::vector<MbFloat4>& colour, const std::vector<std::array<float, 2>>& motion)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_layer->m_compositionBuffer = Cache().GetRenderTarget(kSide, kSide, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        Context()->UpdateSubresource(m_layer->m_compositionBuffer->GetTexture()->GetTexture(), 0, nullptr, colour.data(),
                                     kSide * 16, 0);
        m_layer->m_motionTarget = Cache().GetRenderTarget(kSide, kSide, Gpu::FORMAT_R16G16_FLOAT, 1);
        std::vector<uint16_t> halves;
        for (const auto& m : motion) {
            halves.push_back(MbHalf(m[0]));
            halves.push_back(MbHalf(m[1]));
        }
        Context()->UpdateSubresource(m_layer->m_motionTarget->GetTexture()->GetTexture(), 0, nullptr, halves.data(),
                                     kSide * 4, 0);
        m_depth = Cache().GetDepthStencil(kSide, kSide, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        // One depth everywhere gives every deposit the weight 1, (0 + 0.5) * 10 clamped, so
        // scatters without a depth vector match this layer.
        m_depth->Clear(0.5f);
        m_layer->m_depthStencil = m_depth;
    }
    void TearDownLayer()
    {
        // Releases whichever buffer the layer holds now, which may no longer be the one that
        // SetUpLayer stored.
        Cache().UnlockRenderTarget(m_layer->m_compositionBuffer);
        Cache().UnlockRenderTarget(m_layer->m_motionTarget);
        Cache().UnlockCacheEntry(Cache().GetDepthStencilList(), m_depth);
        m_layer->m_compositionBuffer = m_layer->m_motionTarget = nullptr;
        m_layer->m_depthStencil = nullptr;
    }
    std::vector<MbFloat4> Colour()
    {
        std::vector<MbFloat4> out(size_t(kSide * kSide));
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), m_layer->m_compositionBuffer->GetTexture()->GetTexture());
        if (bytes.size() >= out.size() * 16) std::memcpy(out.data(), bytes.data(), out.size() * 16);
        return out;
    }
    std::vector<uint32_t> Accumulator(Fwd::ObjectMotionBlur& node, int i)
    {
        std::vector<uint32_t> out(size_t(kSide * kSide));
        D3D11::Texture* texture = node.GetAccumulator(i);
        // An empty result makes the callers' size assertions fail instead of comparing sums that
        // do not exist.
        if (!texture) return {};
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
        if (bytes.size() >= out.size() * 4) std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    D3D11::DepthStencil* m_depth = nullptr;
};

// A red box (x 8..15, y 10..17) over blue, moving by the given motion value.
void MbBoxFrame(float mx, float my, float boxRed, std::vector<MbFloat4>& colour, std::vector<std::array<float, 2>>& motion)
{
    const int side = 32;
    colour.assign(size_t(side * side), MbFloat4{0.1f, 0.2f, 0.9f, 1.0f});
    motion.assign(size_t(side * side), {0.0f, 0.0f});
    for (int y = 10; y < 18; ++y)
        for (int x = 8; x < 16; ++x) {
            colour[size_t(y * side + x)] = {boxRed, 0.25f, 0.0f, 1.0f};
            motion[size_t(y * side + x)] = {mx, my};
        }
}

TEST_F(MotionBlurGpuTest, AMovedBoxScattersTheSameFixedPointSumsAsTheCpuAndResolvesThem)
{
    struct Case {
        const char* what;
        float mx, my; // motion values: -0.375 in x is 6 pixels to the right at 32 pixels
        int32_t direction, trace;
        float step;
        int32_t limit;
        // Only the last case sets the limit: -0.75 is 12 pixels, cut to 0.1 * 32 * 1 = 3.2.
        float maxLength;
    } cases[] = {
        {"line, backwards", -0.375f, 0.0f, 0, 0, 1.0f, 0, 0.5f},
        {"line, both ways, down", 0.0f, 0.25f, 1, 0, 1.0f, 0, 0.5f},
        {"stepped", -0.375f, 0.0f, 0, 1, 2.0f, 0, 0.5f},
        {"stepped, both ways", 0.0f, -0.5f, 1, 1, 1.5f, 0, 0.5f},
        {"limited length", -0.75f, 0.0f, 0, 0, 1.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        std::vector<MbFloat4> colour;
        std::vector<std::array<float, 2>> motion;
        MbBoxFrame(c.mx, c.my, 0.8f, colour, motion);
        SetUpLayer(colour, motion);
        Fwd::ObjectMotionBlur node;
        node.m_directionMode = c.direction;
        node.m_lineTraceMode = c.trace;
        node.m_lineStepSize.SetValue(c.step);
        node.m_limitBlurLength = c.limit;
        node.m_maxBlurLength.SetValue(c.maxLength);
        // Has to be set before the pass runs, as the sums are read back after it.
        node.SetKeepAccumulators(true);
        // The first application has no camera to compare with: nothing scattered.
        node.ApplyPostProcess(m_context.get(), m_manager);
        for (int i = 0; i < 4; ++i) {
            const std::vector<uint32_t> sums = Accumulator(node, i);
            ASSERT_EQ(sums.size(), size_t(kSide * kSide)) << c.what;
            EXPECT_TRUE(std::all_of(sums.begin(), sums.end(), [](uint32_t v) { return v == 0; })) << c.what;
        }
        const std::vector<MbFloat4> first = Colour();
        for (size_t i = 0; i < first.size(); ++i) {
            for (int ch = 0; ch < 3; ++ch) ASSERT_FLOAT_EQ(first[i][size_t(ch)], colour[i][size_t(ch)]) << c.what;
            ASSERT_FLOAT_EQ(first[i][3], 1.0f) << c.what;
        }

        // The second application on the same node sees the same camera as the first, so this is
        // the one that scatters.
        node.ApplyPostProcess(m_context.get(), m_manager);
        const MbAccumulators expected = MbScatter(kSide, kSide, colour, motion, 1.0f, node.ComputeMaxBlurLength(kSide, kSide),
                                                  c.direction == 1, c.trace == 1, std::max(c.step, 1.0f));
        // Guards against both sides agreeing on all zeros. It has 64 bits because single sums can
        // already fill 32.
        uint64_t total = 0;
        for (int i = 0; i < 4; ++i) {
            const std::vector<uint32_t> sums = Accumulator(node, i);
            ASSERT_EQ(sums.size(), expected.sums[i].size());
            for (size_t p = 0; p < sums.size(); ++p) {
                ASSERT_EQ(sums[p], expected.sums[i][p]) << c.what << " accumulator " << i << " at " << p % kSide << ","
                                                        << p / kSide;
                total += sums[p];
            }
        }
        EXPECT_GT(total, 0u) << c.what;
        const std::vector<MbFloat4> out = Colour();
        for (size_t p = 0; p < out.size(); ++p) {
            // The resolve treats the original pixel as one more sample of weight 1. Red 0.1 with
            // one full deposit of 0.8 gives (0.1 + 0.8) / 2 = 0.45, and the alpha keeps the total
            // weight, 2.
            const float a = float(expected.sums[3][p]) / 16384.0f;
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(out[p][size_t(ch)], (colour[p][size_t(ch)] + float(expected.sums[size_t(ch)][p]) / 16384.0f) / (1 + a),
                            1e-5f)
                    << c.what;
            ASSERT_NEAR(out[p][3], 1 + a, 1e-5f) << c.what;
        }
        TearDownLayer();
    }
}

TEST_F(MotionBlurGpuTest, ANearMovingBoxSmearsOverAFarBackgroundButAFarOneNotOverANearBackground)
{
    // The fixture's camera is orthographic: view depth = stored depth x 10.
    for (const bool nearBox : {true, false}) {
        std::vector<MbFloat4> colour;
        std::vector<std::array<float, 2>> motion;
        MbBoxFrame(-0.375f, 0.0f, 0.8f, colour, motion);
        SetUpLayer(colour, motion);
        // View depths are 2 and 8. A near box over the far background weighs (8 - 2 + 0.5) * 10,
        // clamped to 1, and a far box over the near one (2 - 8 + 0.5) * 10, clamped to 0.
        const float boxDepth = nearBox ? 0.2f : 0.8f, backgroundDepth = nearBox ? 0.8f : 0.2f;
        std::vector<uint32_t> packed(size_t(kSide * kSide));
        std::vector<float> viewDepth(packed.size());
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool box = x >= 8 && x < 16 && y >= 10 && y < 18;
                const float d = box ? boxDepth : backgroundDepth;
                packed[size_t(y * kSide + x)] = uint32_t(std::lround(d * 16777215.0)) << 8;
                viewDepth[size_t(y * kSide + x)] = d * 10.0f;
            }
        Context()->UpdateSubresource(m_depth->GetTexture()->GetTexture(), 0, nullptr, packed.data(), kSide * 4, 0);
        Fwd::ObjectMotionBlur node;
        node.SetKeepAccumulators(true);
        node.ApplyPostProcess(m_context.get(), m_manager);
        node.ApplyPostProcess(m_context.get(), m_manager);
        const MbAccumulators expected =
            MbScatter(kSide, kSide, colour, motion, 1.0f, 10000.0f, false, false, 1.0f, viewDepth);
        const std::vector<uint32_t> weight = Accumulator(node, 3);
        ASSERT_EQ(weight.size(), expected.sums[3].size());
        // Weight that landed outside the box. Inside it, source and target share a depth, so
        // deposits there are expected in both rounds and prove nothing about the depth test.
        uint32_t outside = 0;
        for (size_t p = 0; p < weight.size(); ++p) {
            ASSERT_EQ(weight[p], expected.sums[3][p]) << nearBox << " at " << p % kSide << "," << p / kSide;
            const int x = int(p % kSide), y = int(p / kSide);
            if (!(x >= 8 && x < 16 && y >= 10 && y < 18)) outside += weight[p];
        }
        EXPECT_EQ(outside > 0, nearBox) << "the trail right of the box";
        TearDownLayer();
    }
}

TEST_F(MotionBlurGpuTest, SumsThatWouldWrapSaturateAndACameraCutOrAZeroScaleBlursNothing)
{
    // HDR colours: every contribution near the top of the range; the pixels
    // right of the box receive several and would wrap.
    std::vector<MbFloat4> colour;
    std::vector<std::array<float, 2>> motion;
    // 200000 * 16384 is about 3.28e9, below 2^32 (about 4.29e9), so one full deposit fits and a
    // second one overflows.
    MbBoxFrame(-0.375f, 0.0f, 200000.0f, colour, motion);
    SetUpLayer(colour, motion);
    Fwd::ObjectMotionBlur node;
    node.SetKeepAccumulators(true);
    node.ApplyPostProcess(m_context.get(), m_manager);
    node.ApplyPostProcess(m_context.get(), m_manager);
    const MbAccumulators expected = MbScatter(kSide, kSide, colour, motion, 1.0f, 10000.0f, false, false, 1.0f);
    const std::vector<uint32_t> red = Accumulator(node, 0);
    ASSERT_EQ(red.size(), expected.sums[0].size());
    int saturated = 0;
    for (size_t p = 0; p < red.size(); ++p) {
        ASSERT_EQ(red[p], expected.sums[0][p]) << p % kSide << "," << p / kSide;
        saturated += red[p] == 0xFFFFFFFFu;
    }
    EXPECT_GT(saturated, 8) << "the fixture reaches the top of the range";
    TearDownLayer();

    // A camera cut: the scatter is skipped for that frame.
    MbBoxFrame(-0.375f, 0.0f, 0.8f, colour, motion);
    SetUpLayer(colour, motion);
    Tessarine::Scenegraph::BaseCameraNode other;
    // The node still remembers the camera of the applications above, so another camera object is
    // enough to make this frame a cut.
    m_context->m_camera = &other;
    node.ApplyPostProcess(m_context.get(), m_manager);
    const std::vector<MbFloat4> cut = Colour();
    for (size_t p = 0; p < cut.size(); ++p) {
        ASSERT_FLOAT_EQ(cut[p][0], colour[p][0]) << p;
        ASSERT_FLOAT_EQ(cut[p][3], 1.0f) << p;
    }
    // "Blur Scale" 0: the layer keeps its very buffer.
    node.m_blurScale.SetValue(0.0f);
    // Taken right before the call, since the earlier pass may have exchanged the buffer. The
    // camera is now the same as in the last application, so only the zero scale can stop the blur
    // here.
    D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
    node.ApplyPostProcess(m_context.get(), m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, before);
    TearDownLayer();
}

} // namespace
