// "Depth of Field": the signed circle of confusion from a depth ramp
// against the CPU (a focus range of 0 included); the sample kernel's
// points for every shape and rotation against the CPU grid; a far
// checkerboard blurred by the whole chain against a CPU port of the far
// gather and post-blur; a frame whose left half lies at the focus plane
// keeps that half (edge included) exactly, and a blend amount of 0 keeps
// everything.
#include "FwdTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DepthOfField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace TessTest;

namespace {

using DofRgba = std::array<float, 4>;
// Colour target, depth buffer and CPU references share this square size, and the readbacks are
// indexed with it as y * 64 + x.
constexpr int kDofSize = 64;
// DofDepthValue maps the near plane to 0 and the far plane to 1: 100/99 * (1 - 1/100) = 1.
// SetUpLayer hands the same two planes to the context, so both sides convert depth alike.
constexpr float kDofNear = 1.0f, kDofFar = 100.0f;

// The depth value of a view depth, and back, as the camera's
// back-projection pair gives them.
float DofDepthValue(float z) { return kDofFar / (kDofFar - kDofNear) * (1.0f - kDofNear / z); }
// Solves d = x + y / z for z. View depth 8 is stored as about 0.8838; minus x = 1.0101 that is
// -0.1263, and y = -1.0101 divided by it gives 8 again. The divisor is zero only at d = 1.0101,
// outside the stored range of 0 to 1.
float DofViewDepth(float d)
{
    const float x = kDofFar / (kDofFar - kDofNear), y = -kDofNear * kDofFar / (kDofFar - kDofNear);
    return y / (d - x);
}

// One tap of the blur: x and y are an offset in units of the blur radius, so a circle's points lie
// within distance 1. The colour scales what the tap reads, and the weight sets its share in the
// average.
struct DofKernelPoint {
    float x, y;
    float r, g, b, weight;
};

// Squares of the given edge length in pixels, which must be above 0; the top left one is light.
// Alpha is 1 throughout.
std::vector<DofRgba> DofChecker(int square)
{
    std::vector<DofRgba> image(size_t(kDofSize * kDofSize));
    for (int y = 0; y < kDofSize; ++y)
        for (int x = 0; x < kDofSize; ++x) {
            // Integer division gives the square's column and row, and the parity of their sum
            // gives the colour: with squares of 8, pixel (8, 0) has sum 1 and is dark, pixel (8,
            // 8) has sum 2 and is light.
            const bool light = ((x / square) + (y / square)) % 2 == 0;
            image[size_t(y * kDofSize + x)] = light ? DofRgba{0.8f, 0.7f, 0.6f, 1} : DofRgba{0.2f, 0.25f, 0.3f, 1};
        }
    return image;
}

// The texel as a half-float target stores it.
float DofHalf(float v)
{
    // A float has 23 mantissa bits and a half has 10, so the low 13 must go. Adding 0x1000, half
    // of the smallest kept step, before clearing them rounds to nearest, with ties away from zero.
    // A carry into the exponent still yields the right value, and 0 stays 0.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Round to 10 mantissa bits (values here are normal and in range).
    bits = (bits + 0x1000u) & ~0x1FFFu;
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

// The GPU tests start with SetUpLayer, which begins the frame and gives the layer its colour and
// depth; SetFocus then fills the camera's parameters where the test needs them. The Read helpers
// copy results back for comparison on the CPU.
class DepthOfFieldGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A frame of the layer: its image and its depth from a view depth per pixel.
    void SetUpLayer(const std::vector<DofRgba>& image, const std::function<float(int, int)>& viewDepth)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        // These must be the planes DofDepthValue works with, or the uploaded depths would stand
        // for other view depths than the test asked for.
        m_context->m_nearPlane = kDofNear;
        m_context->m_farPlane = kDofFar;
        // Full floats hold the test image without rounding, so a pixel the effect leaves alone can
        // be compared with the source image directly.
        m_layer->m_compositionBuffer = Cache().GetRenderTarget(kDofSize, kDofSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        // The ASSERT_ macros return without a value, so this helper has to stay void.
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        Context()->UpdateSubresource(m_layer->m_compositionBuffer->GetTexture()->GetTexture(), 0, nullptr, image.data(),
                                     kDofSize * sizeof(DofRgba), 0);
        m_layer->m_depthStencil = Cache().GetDepthStencil(kDofSize, kDofSize, Gpu::FORMAT_D32_FLOAT, 1);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        std::vector<float> depth(size_t(kDofSize * kDofSize));
        for (int y = 0; y < kDofSize; ++y)
            for (int x = 0; x < kDofSize; ++x) depth[size_t(y * kDofSize + x)] = DofDepthValue(viewDepth(x, y));
        Context()->UpdateSubresource(m_layer->m_depthStencil->GetTexture()->GetTexture(), 0, nullptr, depth.data(),
                                     kDofSize * 4, 0);
        // Kept so that a test can convert the very values that were uploaded, float rounding
        // included, instead of the ideal view depths.
        m_depthValues = depth;
    }
    // The order of the four slots matters: focus plane, focus range, in-focus range, amount. The
    // first three are passed to SignedCoc in the same order when a test works out its expectation.
    void SetFocus(float plane, float range, float inFocus, float amount)
    {
        m_context->m_dofParams[0] = plane;
        m_context->m_dofParams[1] = range;
        m_context->m_dofParams[2] = inFocus;
        m_context->m_dofParams[3] = amount;
    }
    std::vector<uint8_t> Read(D3D11::Texture* texture)
    {
        return ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
    }
    std::vector<DofRgba> ReadImage(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = Read(target->GetTexture());
        std::vector<DofRgba> out(size_t(kDofSize * kDofSize));
        // A readback that is too short leaves the image at zeros instead of reading past its end.
        // The checkerboards hold no zero colours, so the comparisons then fail.
        if (bytes.size() >= out.size() * sizeof(DofRgba))
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(DofRgba));
        return out;
    }
    // Returns an empty list when the node has no kernel buffers or the count cannot be read, so
    // callers check for emptiness or size before using the points.
    std::vector<DofKernelPoint> ReadKernel(Fwd::DepthOfField& node)
    {
        std::vector<DofKernelPoint> points;
        if (!node.GetKernelPoints() || !node.GetKernelCount()) return points;
        const std::vector<uint32_t> count = ReadStructuredBuffer<uint32_t>(node.GetKernelCount());
        const std::vector<std::array<uint32_t, 4>> raw =
                ReadStructuredBuffer<std::array<uint32_t, 4>>(node.GetKernelPoints());
        if (count.empty()) return points;
        // The number of valid points comes from a buffer of its own, and the point buffer may be
        // larger than that. The second bound keeps a bad count from running past the data.
        for (uint32_t i = 0; i < count[0] && i < raw.size(); ++i) {
            DofKernelPoint p;
            // The first two words are plain floats, copied bit by bit rather than converted from
            // integers.
            std::memcpy(&p.x, &raw[i][0], 4);
            std::memcpy(&p.y, &raw[i][1], 4);
            // The other two words each pack two halves, and not in colour order: red low and blue
            // high in the third word, green low and weight high in the fourth.
            p.r = Tessarine::Core::HalfToFloat(uint16_t(raw[i][2] & 0xFFFF));
            p.b = Tessarine::Core::HalfToFloat(uint16_t(raw[i][2] >> 16));
            p.g = Tessarine::Core::HalfToFloat(uint16_t(raw[i][3] & 0xFFFF));
            p.weight = Tessarine::Core::HalfToFloat(uint16_t(raw[i][3] >> 16));
            points.push_back(p);
        }
        return points;
    }

    std::vector<float> m_depthValues;
};

// Each case runs the focus pass alone and compares its target with SignedCoc. The planes 8, 12 and
// 5 lie inside the ramp, so each case has pixels on both sides of its plane; columns 21 and 35
// fall on 8 and 12 themselves, while columns 10 and 11 (4.86 and 5.14) straddle 5.
TEST_F(DepthOfFieldGpuTest, TheCircleOfConfusionFollowsTheDepthRampAsOnTheCpu)
{
    // View depth from 2 to 20 across the columns.
    auto ramp = [](int x, int) { return 2.0f + 18.0f * float(x) / (kDofSize - 1); };
    SetUpLayer(DofChecker(8), ramp);
    struct Case {
        // The ranges of 0 and -3 are there for the division by the range: they must give finite
        // values that match the CPU as well.
        float plane, range, inFocus;
    } cases[] = {{8, 4, 1.6f}, {12, 2, 0}, {5, 0, 1}, {5, -3, 0}};
    for (const Case& c : cases) {
        SetFocus(c.plane, c.range, c.inFocus, 1);
        Fwd::DepthOfField node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        ASSERT_TRUE(node.RenderFocusDistances(m_context.get(), m_layer.get()));
        const std::vector<uint8_t> bytes = Read(m_layer->m_dofCocRangeTarget->GetTexture());
        // Four bytes per pixel, since the target holds two half floats.
        ASSERT_GE(bytes.size(), size_t(kDofSize * kDofSize * 4));
        int wrong = 0, nonFinite = 0;
        // Depth varies only along x, so ten of the 64 rows are enough.
        for (int y = 0; y < kDofSize; y += 7)
            for (int x = 0; x < kDofSize; ++x) {
                const size_t i = size_t(y * kDofSize + x);
                // Both channels are expected to hold the pixel's own signed circle of confusion,
                // with no neighbours mixed in at this stage.
                uint16_t halves[2];
                std::memcpy(halves, bytes.data() + i * 4, 4);
                const float lo = Tessarine::Core::HalfToFloat(halves[0]), hi = Tessarine::Core::HalfToFloat(halves[1]);
                const float expected =
                        Fwd::DepthOfField::SignedCoc(DofViewDepth(m_depthValues[i]), c.plane, c.range, c.inFocus);
                // Counted apart from the wrong values because a comparison with NaN is false: a
                // NaN would pass the tolerance test below unnoticed.
                nonFinite += !std::isfinite(lo) || !std::isfinite(hi);
                wrong += std::fabs(lo - expected) > 1e-3f || std::fabs(hi - expected) > 1e-3f;
            }
        EXPECT_EQ(nonFinite, 0) << "range " << c.range;
        EXPECT_EQ(wrong, 0) << "plane " << c.plane << " range " << c.range << " in focus " << c.inFocus;
    }
}

// The kernel the CPU builds from the same grid.
std::vector<DofKernelPoint> DofCpuKernel(int k, int shape, float degrees, const DofRgba* texel)
{
    // Walks a grid of (2k + 1) by (2k + 1) candidates, 121 for k = 5, with the centre at i = j =
    // k. k must be above 0, as it divides the coordinates; the caller passes at least 2. A
    // non-null texel selects the image kernel, whatever the shape says.
    std::vector<DofKernelPoint> points;
    const float a = degrees * 3.14159265358979f / 180.0f;
    for (int j = 0; j <= 2 * k; ++j)
        for (int i = 0; i <= 2 * k; ++i) {
            const float x = float(i - k) / float(k), y = float(j - k) / float(k);
            const float rho = std::sqrt(x * x + y * y);
            // Turns the point by the angle a: (1, 0) at 30 degrees becomes (0.866, 0.5).
            const float rx = x * std::cos(a) - y * std::sin(a), ry = y * std::cos(a) + x * std::sin(a);
            if (texel) {
                // An image's weight is its alpha times the mean of its colour, and the colour is
                // divided by it, so colour times weight gives the texel back. For (1, 0.5, 0.25,
                // 1) the weight is 0.583 and red becomes 1.714. A weight of 0 adds no point, which
                // also avoids the division. The position stays unrotated.
                const float w = (*texel)[3] * ((*texel)[0] + (*texel)[1] + (*texel)[2]) / 3.0f;
                if (rho < 1 && w > 0) points.push_back({x, y, (*texel)[0] / w, (*texel)[1] / w, (*texel)[2] / w, w});
                continue;
            }
            // The hexagon is tested by symmetry on absolute coordinates, before rotation. For k =
            // 6 the point (4/6, 3/6) gives 0.307 + 0.4 = 0.707 and is in; (4/6, 5/6) gives 0.973
            // and is out. Its corners lie about 0.92 from the centre. Other shapes take the open
            // disc, which leaves out points at distance 1.
            const bool inside = shape == 1 ? std::fabs(x) <= 0.8f && std::fabs(y) <= 0.92f
                                                     && 0.46f * std::fabs(x) + 0.8f * std::fabs(y) <= 0.736f
                                           : rho < 1.0f;
            if (!inside) continue;
            // Full weight up to a distance of 0.9, then a fade to 0 at the rim, squared: at 0.95
            // the ramp is 0.5 and the weight 0.25.
            const float w = std::clamp((1 - rho) * 10, 0.0f, 1.0f);
            points.push_back({shape == 0 ? x : rx, shape == 0 ? y : ry, 1, 1, 1, w * w});
        }
    return points;
}

TEST_F(DepthOfFieldGpuTest, TheKernelHoldsTheShapesGridPointsRotatedAsTheCpuBuildsThem)
{
    SetUpLayer(DofChecker(8), [](int, int) { return 10.0f; });
    D3D11::RenderTarget* shapeImage = Cache().GetRenderTarget(8, 8, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(shapeImage, nullptr);
    const DofRgba texel{1.0f, 0.5f, 0.25f, 1.0f};
    // With one colour all over, it does not matter where the picture is sampled, and a single
    // texel can stand for it in DofCpuKernel.
    shapeImage->Clear(texel[0], texel[1], texel[2], texel[3]);
    struct Case {
        const char* name;
        int shape;
        float degrees;
        // The radius handed to the node, also the k of the grid. The last case passes 0 and must
        // give the kernel of k = 2, whose 5 by 5 grid has nine points inside the circle.
        uint32_t radius;
        bool image;
    } cases[] = {
            {"circle (its rotation unused)", 0, 30, 5, false},
            {"hexagon", 1, 0, 6, false},
            {"hexagon turned 30 degrees", 1, 30, 6, false},
            {"image without a picture: a rotated circle", 2, 45, 4, false},
            {"image", 2, 45, 4, true},
            {"radius below 2 counts as 2", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fwd::DepthOfField node;
        node.m_sampleShape = c.shape;
        node.m_sampleShapeRotation.SetValue(c.degrees);
        node.m_sampleShapeTexture = c.image ? shapeImage->GetTexture() : nullptr;
        node.GenerateSampleKernel(m_context.get(), c.radius);
        std::vector<DofKernelPoint> gpu = ReadKernel(node);
        std::vector<DofKernelPoint> cpu =
                DofCpuKernel(int(std::max(c.radius, 2u)), c.shape, c.degrees, c.image ? &texel : nullptr);
        // The loop below indexes both lists by the GPU's count, so a difference in size has to end
        // the test here.
        ASSERT_EQ(gpu.size(), cpu.size()) << c.name;
        // Sorts by y, then x, so the order in which the GPU stores its points does not matter.
        // Rotation leaves tiny differences in y within a row; rounding to 1/10000 treats 0.49999
        // and 0.50001 as one row and lets x decide on both sides.
        auto order = [](const DofKernelPoint& a, const DofKernelPoint& b) {
            return std::round(a.y * 1e4f) != std::round(b.y * 1e4f) ? a.y < b.y : a.x < b.x;
        };
        std::sort(gpu.begin(), gpu.end(), order);
        std::sort(cpu.begin(), cpu.end(), order);
        int wrong = 0;
        for (size_t i = 0; i < gpu.size(); ++i) {
            const DofKernelPoint &g = gpu[i], &e = cpu[i];
            wrong += std::fabs(g.x - e.x) > 1e-5f || std::fabs(g.y - e.y) > 1e-5f;
            // Weight and colours come back from halves, so their tolerances are far wider than the
            // one for the positions. Weights up to 1 get an absolute tolerance, larger ones a
            // relative one.
            wrong += std::fabs(g.weight - e.weight) > 1e-3f * std::max(1.0f, e.weight);
            wrong += std::fabs(g.r - e.r) > 2e-3f * e.r || std::fabs(g.g - e.g) > 2e-3f * e.g
                     || std::fabs(g.b - e.b) > 2e-3f * e.b;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    Cache().UnlockRenderTarget(shapeImage);
}

// Bilinear at uv; outside the image the border value.
DofRgba DofSampleBorder(const std::vector<DofRgba>& image, float u, float v, const DofRgba& border)
{
    // Moves texel centres to whole numbers: u = 0.5/64 gives 0. At u = 0 it is -0.5, where floor
    // picks texel -1 and a fraction of 0.5; plain truncation would pick 0.
    const float x = u * kDofSize - 0.5f, y = v * kDofSize - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    // The border replaces single texels rather than the whole read, so a read across the edge
    // blends image and border.
    auto at = [&](int xi, int yi) {
        if (xi < 0 || yi < 0 || xi >= kDofSize || yi >= kDofSize) return border;
        return image[size_t(yi * kDofSize + xi)];
    };
    DofRgba out;
    for (size_t c = 0; c < 4; ++c)
        out[c] = (at(x0, y0)[c] * (1 - fx) + at(x0 + 1, y0)[c] * fx) * (1 - fy)
                 + (at(x0, y0 + 1)[c] * (1 - fx) + at(x0 + 1, y0 + 1)[c] * fx) * fy;
    return out;
}

// The far gather of a frame wholly behind the focus range (CoC 1), then
// the two post-blur passes: what the chain makes of such a frame.
std::vector<DofRgba> DofFarReference(const std::vector<DofRgba>& image, const std::vector<DofKernelPoint>& kernel,
                                     float blurSize)
{
    // The layer the gather reads: colour rounded to halves, with the circle of confusion in alpha.
    std::vector<DofRgba> far(image.size());
    for (size_t i = 0; i < image.size(); ++i)
        far[i] = {DofHalf(image[i][0]), DofHalf(image[i][1]), DofHalf(image[i][2]), 1.0f};
    std::vector<DofRgba> gathered(image.size());
    for (int py = 0; py < kDofSize; ++py)
        for (int px = 0; px < kDofSize; ++px) {
            const DofRgba c = far[size_t(py * kDofSize + px)];
            // The centre pixel goes in first, weighted by its own alpha. Colour and alpha are
            // averaged with separate divisors: weightSum counts alpha, alphaWeight does not.
            DofRgba sum{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
            float weightSum = c[3], alphaWeight = 1;
            // No half texel is added, so a tap with offset 0 reads the corner shared by four
            // texels and returns their mean.
            const float u = float(px) / kDofSize, v = float(py) / kDofSize;
            for (const DofKernelPoint& k : kernel) {
                // The border's alpha of -1 shuts out taps beyond the image: ta becomes 0 and so
                // does w.
                const DofRgba s =
                        DofSampleBorder(far, u + k.x * c[3] * blurSize, v + k.y * c[3] * blurSize, {0, 0, 0, -1});
                const float ta = std::max(s[3], 0.0f);
                // A tap counts only if its own blur reaches this pixel, with a soft edge: at alpha
                // 1 a tap at distance 0.5 has weight 1, one at 0.99 has (1 - 0.99) * 50 = 0.5.
                const float w = std::clamp((ta - std::sqrt(k.x * k.x + k.y * k.y) * c[3]) * 50.0f, 0.0f, 1.0f);
                const float vw = k.weight * w;
                const float colour[3] = {k.r, k.g, k.b};
                for (size_t ch = 0; ch < 3; ++ch) sum[ch] += colour[ch] * std::max(s[ch], 0.0f) * vw * s[3];
                sum[3] += s[3] * vw;
                weightSum += vw * s[3];
                alphaWeight += w * k.weight;
            }
            DofRgba& out = gathered[size_t(py * kDofSize + px)];
            if (weightSum > 0) out = {sum[0] / weightSum, sum[1] / weightSum, sum[2] / weightSum, sum[3] / alphaWeight};
            else out = sum;
            // Each pass writes to a half-float target, so the reference rounds after each pass
            // too.
            for (float& ch : out) ch = DofHalf(ch);
        }
    auto postBlur = [&](const std::vector<DofRgba>& in, int ax, int ay) {
        std::vector<DofRgba> out(in.size());
        for (int py = 0; py < kDofSize; ++py)
            for (int px = 0; px < kDofSize; ++px) {
                const DofRgba c = in[size_t(py * kDofSize + px)];
                // The pixel's own strength: its alpha, scaled down for blur sizes below 0.01
                // (0.005 halves it). The small subtraction turns pixels with almost no blur into
                // exact copies.
                const float centre = std::max(c[3] * std::clamp(blurSize * 100.0f, 0.0f, 1.0f) - 0.0001f, 0.0f);
                DofRgba sum;
                for (size_t ch = 0; ch < 4; ++ch) sum[ch] = std::max(c[ch], 0.0f);
                // The centre starts with weight 1 and is met again at o = 0, so it counts about
                // twice among a total of about 12 in a fully blurred interior.
                float weightSum = 1;
                for (int o = -5; o <= 5; ++o) {
                    const int qx = px + ax * o, qy = py + ay * o;
                    // Taps outside the image are dropped, not clamped; dividing by weightSum makes
                    // up for them.
                    if (qx < 0 || qy < 0 || qx >= kDofSize || qy >= kDofSize) continue;
                    const DofRgba n = in[size_t(qy * kDofSize + qx)];
                    const float w = std::max(n[3] - 0.001f, 0.0f) * centre;
                    for (size_t ch = 0; ch < 4; ++ch) sum[ch] += std::max(n[ch], 0.0f) * w;
                    weightSum += w;
                }
                for (size_t ch = 0; ch < 4; ++ch) out[size_t(py * kDofSize + px)][ch] = DofHalf(sum[ch] / weightSum);
            }
        return out;
    };
    // Horizontal first, then vertical. The second pass takes its weights from the alpha the first
    // one wrote.
    return postBlur(postBlur(gathered, 1, 0), 0, 1);
}

// Depth 40 lies far behind the focus plane at 8, which is what lets the reference take the circle
// of confusion as 1 everywhere.
TEST_F(DepthOfFieldGpuTest, AFarCheckerboardLosesContrastByTheCpuGathersAmount)
{
    const std::vector<DofRgba> image = DofChecker(4);
    SetUpLayer(image, [](int, int) { return 40.0f; });
    SetFocus(8, 4, 1.6f, 1);
    Fwd::DepthOfField node;
    // A blur size that keeps every tile in the per-pixel far gather (the
    // fully blurred shortcut starts above 0.01).
    node.m_maxBlurSize.SetValue(0.09f);
    // Has to use the maximum set on the node and the amount given to SetFocus, or the reference
    // would blur by another radius.
    const float blurSize = Fwd::DepthOfField::ComputeBlurSettings(kDofSize, kDofSize, 0.09f, 1, 1).m_blurSize;
    node.ApplyPostProcess(m_context.get(), m_manager);
    // The reference gathers with the node's own kernel, so this test judges the gather and
    // post-blur; the kernel's points have their own test above. It must be read after
    // ApplyPostProcess.
    const std::vector<DofKernelPoint> kernel = ReadKernel(node);
    ASSERT_FALSE(kernel.empty());
    const std::vector<DofRgba> out = ReadImage(m_layer->m_compositionBuffer);
    const std::vector<DofRgba> expected = DofFarReference(image, kernel, blurSize);
    int wrong = 0;
    float worst = 0, lo = 1, hi = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const float e = std::fabs(out[i][c] - expected[i][c]);
            worst = std::max(worst, e);
            wrong += e > 2.0f / 255.0f;
        }
        // The red range is a check independent of the reference: it starts at 0.8 - 0.2 = 0.6 and
        // must lose at least a quarter.
        lo = std::min(lo, out[i][0]);
        hi = std::max(hi, out[i][0]);
    }
    EXPECT_EQ(wrong, 0) << "worst " << worst * 255 << "/255";
    // The squares of 0.2 and 0.8 came closer together.
    EXPECT_LT(hi - lo, 0.45f);
}

TEST_F(DepthOfFieldGpuTest, PixelsAtTheFocusPlaneStaySharpUpToTheEdgeAndABlendOfZeroKeepsEverything)
{
    const std::vector<DofRgba> image = DofChecker(4);
    struct Case {
        const char* name;
        float range, inFocus, blend;
        bool rightSideKept;
    } cases[] = {
            {"focus range 4", 4, 1.6f, 1, false},
            // A focus range of 0 must not divide by zero: an in-focus range
            // around the plane, and a hard step to full blur behind it.
            {"focus range 0", 0, 0.5f, 1, false},
            {"blend amount 0", 4, 1.6f, 0, true},
    };
    for (const Case& c : cases) {
        // Columns 0 to 31 lie on the focus plane, the rest far behind it. The layer is set up
        // again for each case because the effect leaves its result in the composition buffer.
        SetUpLayer(image, [](int x, int) { return x < kDofSize / 2 ? 8.0f : 60.0f; });
        SetFocus(8, c.range, c.inFocus, 1);
        Fwd::DepthOfField node;
        node.m_blendAmount.SetValue(c.blend);
        node.m_maxBlurSize.SetValue(0.3f);
        node.ApplyPostProcess(m_context.get(), m_manager);
        const std::vector<DofRgba> out = ReadImage(m_layer->m_compositionBuffer);
        int changedLeft = 0, changedRight = 0, nonFinite = 0;
        for (int y = 0; y < kDofSize; ++y)
            for (int x = 0; x < kDofSize; ++x) {
                const size_t i = size_t(y * kDofSize + x);
                bool changed = false;
                // Alpha is compared as well, so the effect must not leave its circle of confusion
                // in the image.
                for (size_t ch = 0; ch < 4; ++ch) {
                    nonFinite += !std::isfinite(out[i][ch]);
                    changed = changed || std::fabs(out[i][ch] - image[i][ch]) > 1e-3f;
                }
                (x < kDofSize / 2 ? changedLeft : changedRight) += changed;
            }
        EXPECT_EQ(nonFinite, 0) << c.name;
        EXPECT_EQ(changedLeft, 0) << c.name << ": the half at the focus plane";
        // More than 1024 pixels, half of the right side, must have changed; otherwise an effect
        // that did nothing would pass.
        if (c.rightSideKept) EXPECT_EQ(changedRight, 0) << c.name;
        else EXPECT_GT(changedRight, kDofSize * kDofSize / 4) << c.name << ": the far half is blurred";
    }
}

// Pure arithmetic, so it needs no device. At quality 1 the kernel radius is half the pixel radius
// rounded down: 9.6 gives 4, as 8 does. Quality 5 reaches only 8, so growth is capped. With amount
// 0 the blur size is 0, but the pixel radius and the expand size stay at 1.
TEST(DepthOfFieldSettings, TheBlurSettingsFollowSizeQualityAndTheCamerasAmount)
{
    struct Case {
        uint32_t w, h;
        float maxBlur, quality, amount;
        float blurSize, radius;
        uint32_t kernel, expand;
    } cases[] = {
            {64, 64, 0.1f, 1.0f, 1.0f, 0.01f, 8.0f, 4, 2},  {1920, 1080, 0.1f, 1.0f, 1.0f, 0.01f, 9.6f, 4, 2},
            {64, 64, 1.0f, 1.0f, 1.0f, 0.1f, 64.0f, 32, 9}, {64, 64, 0.1f, 0.01f, 1.0f, 0.01f, 8.0f, 0, 2},
            {64, 64, 0.1f, 5.0f, 1.0f, 0.01f, 8.0f, 8, 2},  {64, 64, 0.1f, 1.0f, 0.0f, 0.0f, 1.0f, 0, 1},
    };
    for (const Case& c : cases) {
        const Fwd::DepthOfField::BlurSettings s =
                Fwd::DepthOfField::ComputeBlurSettings(c.w, c.h, c.maxBlur, c.quality, c.amount);
        EXPECT_NEAR(s.m_blurSize, c.blurSize, 1e-6f);
        EXPECT_NEAR(s.m_pixelRadius, c.radius, 1e-4f);
        EXPECT_EQ(s.m_kernelRadius, c.kernel) << c.w << " " << c.maxBlur << " " << c.quality;
        EXPECT_EQ(s.m_expandKernelSize, c.expand) << c.w << " " << c.maxBlur;
    }
}

} // namespace
