// "FXAA Antialiasing" against a CPU port of the same quality path (edges,
// flat images, alpha kept), and "Fog Scattering" against its formula on a
// perspective view of a depth buffer (density, blend, the intensity clamp,
// the sun from angles and from a light, linear lighting), its place in the
// frame (the pre list of pass 1) and the frames it leaves alone.
#include "FwdTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/FXAANode.h"
#include "fwd/postfx/FogScatteringPostProcess.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace TessTest;

namespace {

using PcFloat4 = std::array<float, 4>;

// An RGBA float image, row 0 at the top.
struct PcImage {
    // Whoever fills an image sets both sides and sizes texels to w * h, as Download and
    // PcMakeImage do; nothing here ties the three together.
    int w = 0, h = 0;
    std::vector<PcFloat4> texels;
    // Row-major and without a range check: an x of w would land on the first texel of the next
    // row, so callers clamp or loop within the sides.
    PcFloat4& At(int x, int y) { return texels[size_t(y * w + x)]; }
    const PcFloat4& At(int x, int y) const { return texels[size_t(y * w + x)]; }
};

// Bilinear, clamped to the edge, at texture coordinates (u, v).
PcFloat4 PcSampleLinear(const PcImage& image, float u, float v)
{
    // Texel centres sit at half steps, hence the 0.5. With w = 32 and u = 5.5 / 32 the position is
    // x = 5 and the weight ax is 0, so sampling a pixel centre gives that texel itself.
    const float x = u * float(image.w) - 0.5f, y = v * float(image.h) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float ax = x - fx, ay = y - fy;
    auto texel = [&](int tx, int ty) {
        // Both indices of a pair are clamped separately, so a sample beyond the border blends the
        // border texel with itself. The edge search below relies on this when it runs off the
        // image.
        return image.At(std::clamp(tx, 0, image.w - 1), std::clamp(ty, 0, image.h - 1));
    };
    const int x0 = int(fx), y0 = int(fy);
    PcFloat4 out;
    for (size_t c = 0; c < 4; ++c) {
        const float top = texel(x0, y0)[c] * (1 - ax) + texel(x0 + 1, y0)[c] * ax;
        const float bottom = texel(x0, y0 + 1)[c] * (1 - ax) + texel(x0 + 1, y0 + 1)[c] * ax;
        out[c] = top * (1 - ay) + bottom * ay;
    }
    return out;
}

// FXAA 3.11, quality preset 39, on the CPU: luma in alpha of `luma`, the
// output alpha from `original`.
PcImage PcFxaaReference(const PcImage& original)
{
    PcImage luma = original;
    // The weights add up to 1, so a grey texel has its own value as luma. Alpha is overwritten
    // only in this copy; the real alpha is read from `original` later on.
    for (PcFloat4& t : luma.texels) t[3] = 0.299f * t[0] + 0.587f * t[1] + 0.114f * t[2];
    // Step lengths in pixels of the search along an edge. They add up: the samples lie 1, 2.5,
    // 4.5, 6.5 and so on from the pixel, and a search that finds no end stops at 30.5 pixels.
    static const float steps[12] = {1.0f, 1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 8.0f};
    const float rx = 1.0f / float(original.w), ry = 1.0f / float(original.h);
    PcImage out = original;
    for (int py = 0; py < original.h; ++py)
        for (int px = 0; px < original.w; ++px) {
            float mx = (float(px) + 0.5f) * rx, my = (float(py) + 0.5f) * ry;
            auto L = [&](float u, float v) { return PcSampleLinear(luma, u, v)[3]; };
            // Offsets are in pixels from the pixel centre, with +y down the image: at(0, 1) is the
            // row below, which is why it is called S.
            auto at = [&](float dx, float dy) { return L(mx + dx * rx, my + dy * ry); };
            const float alpha = original.At(px, py)[3];
            const PcFloat4 rgbyM = PcSampleLinear(luma, mx, my);
            const float lumaM = rgbyM[3];
            float lumaS = at(0, 1), lumaN = at(0, -1);
            const float lumaE = at(1, 0), lumaW = at(-1, 0);
            const float rangeMax = std::max({lumaN, lumaW, lumaE, lumaS, lumaM});
            const float rangeMin = std::min({lumaN, lumaW, lumaE, lumaS, lumaM});
            const float range = rangeMax - rangeMin;
            PcFloat4& o = out.At(px, py);
            // The contrast needed grows with brightness: 0.0333 applies up to a brightest luma of
            // 0.37, and 0.09 at a luma of 1. Leaving here also keeps range above zero for the
            // division by it further down.
            if (range < std::max(0.0333f, rangeMax * 0.09f)) {
                o = {rgbyM[0], rgbyM[1], rgbyM[2], alpha};
                continue;
            }
            const float lumaNW = at(-1, -1), lumaSE = at(1, 1), lumaNE = at(1, -1), lumaSW = at(-1, 1);
            // Grouped as in the effect, so that ties (corners) break alike.
            const float edgeHorz1 = -2 * lumaM + (lumaN + lumaS), edgeVert1 = -2 * lumaM + (lumaW + lumaE);
            const float edgeHorz2 = -2 * lumaE + (lumaNE + lumaSE), edgeVert2 = -2 * lumaN + (lumaNW + lumaNE);
            const float edgeHorz3 = -2 * lumaW + (lumaNW + lumaSW), edgeVert3 = -2 * lumaS + (lumaSW + lumaSE);
            // Each term is a second difference across a row or column, with the middle one counted
            // twice. Luma that changes from N to S makes edgeHorz large, which means the edge
            // itself runs horizontally. On a tie the edge counts as horizontal.
            const float edgeHorz = std::fabs(edgeHorz3) + (std::fabs(edgeHorz1) * 2 + std::fabs(edgeHorz2));
            const float edgeVert = std::fabs(edgeVert3) + (std::fabs(edgeVert1) * 2 + std::fabs(edgeVert2));
            const bool horz = edgeHorz >= edgeVert;
            // The four direct neighbours weigh 2 and the four diagonal ones 1, 12 in all, hence
            // the division by 12 that turns the sum into a local average.
            const float subpixA = ((lumaN + lumaS) + (lumaW + lumaE)) * 2 + ((lumaNW + lumaSW) + (lumaNE + lumaSE));
            float lengthSign = horz ? ry : rx;
            // For a vertical edge W and E take the places of N and S, so the code from here on
            // handles one pair for both directions. The edge sums above need the real N and S, so
            // the swap has to come after them.
            if (!horz) {
                lumaN = lumaW;
                lumaS = lumaE;
            }
            const float subpixB = subpixA / 12.0f - lumaM;
            const float gradN = lumaN - lumaM, gradS = lumaS - lumaM;
            const bool pairN = std::fabs(gradN) >= std::fabs(gradS);
            const float gradient = std::max(std::fabs(gradN), std::fabs(gradS));
            // The sign points at the neighbour with the stronger contrast: negative is up or left,
            // positive is down or right. On a tie the N side wins.
            if (pairN) lengthSign = -lengthSign;
            const float subpixC = std::clamp(std::fabs(subpixB) / range, 0.0f, 1.0f);
            float bx = mx, by = my;
            const float ox = horz ? rx : 0.0f, oy = horz ? 0.0f : ry;
            // Half a pixel towards that neighbour lies the border between the two rows or columns,
            // where one bilinear sample returns the mean of both sides.
            if (!horz) bx += lengthSign * 0.5f;
            else by += lengthSign * 0.5f;
            float nx = bx - ox * steps[0], ny = by - oy * steps[0];
            float qx = bx + ox * steps[0], qy = by + oy * steps[0];
            // This is the sum of the two lumas, so half of it is the mean expected on the border.
            // The search ends where a sample differs from that mean by at least a quarter of the
            // gradient.
            const float lumaNN = (pairN ? lumaN : lumaS) + lumaM;
            const float gradScaled = gradient * 0.25f;
            const bool mLess = lumaM - lumaNN * 0.5f < 0;
            float endN = L(nx, ny) - lumaNN * 0.5f, endP = L(qx, qy) - lumaNN * 0.5f;
            bool doneN = std::fabs(endN) >= gradScaled, doneP = std::fabs(endP) >= gradScaled;
            // The samples at one pixel are already taken, so a side that is not done moves on
            // before the loop, which samples first and steps afterwards.
            if (!doneN) nx -= ox * steps[1], ny -= oy * steps[1];
            if (!doneP) qx += ox * steps[1], qy += oy * steps[1];
            // A side that is done keeps its position and its last sample, so testing it again
            // gives the same answer while the other side goes on. After the last step of 8 pixels
            // no new sample is taken.
            for (int i = 2; i < 12 && (!doneN || !doneP); ++i) {
                if (!doneN) endN = L(nx, ny) - lumaNN * 0.5f;
                if (!doneP) endP = L(qx, qy) - lumaNN * 0.5f;
                doneN = std::fabs(endN) >= gradScaled;
                doneP = std::fabs(endP) >= gradScaled;
                if (!doneN) nx -= ox * steps[i], ny -= oy * steps[i];
                if (!doneP) qx += ox * steps[i], qy += oy * steps[i];
            }
            const float dstN = horz ? mx - nx : my - ny, dstP = horz ? qx - mx : qy - my;
            // The offset counts only if the nearer end departs from the mean in the opposite
            // direction to the centre pixel. Otherwise the pixel lies on the side of the edge that
            // this span does not smooth.
            const bool goodSpan = dstN < dstP ? (endN < 0) != mLess : (endP < 0) != mLess;
            // The shift grows towards the ends of the span. With ends 1 and 3 pixels away it is
            // 0.5 - 1 / 4 = 0.25 pixel; halfway between them it is 0. Both distances are at least
            // one pixel, so the sum is never zero.
            const float pixelOffset = std::min(dstN, dstP) * -(1.0f / (dstN + dstP)) + 0.5f;
            // A smooth curve over the isolation of the pixel, squared again below: a subpixC of
            // 0.5 gives 0.5 and then a shift of 0.125 pixel, and 1 gives the largest shift, 0.5.
            const float subpixF = (-2 * subpixC + 3) * subpixC * subpixC;
            const float offset = std::max(goodSpan ? pixelOffset : 0.0f, subpixF * subpixF * 0.5f);
            if (!horz) mx += offset * lengthSign;
            else my += offset * lengthSign;
            // The blend comes from one bilinear sample shifted across the edge. Its fourth channel
            // is the filtered luma, so it is dropped in favour of the stored alpha.
            const PcFloat4 c = PcSampleLinear(luma, mx, my);
            o = {c[0], c[1], c[2], alpha};
        }
    return out;
}

// Moves float images to and from cache targets, so that results are compared without rounding to 8
// bits. The fog tests build on the same helpers.
class ScreenSpacePostGpuTest : public FwdGpuFixture {
protected:
    // The fog camera has equal scales in x and y, and WorldPoint divides both coordinates by this
    // side, so the fog frames have to stay square.
    static constexpr int kSide = 32;

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    D3D11::RenderTarget* Upload(const PcImage& image)
    {
        // The target is borrowed from the cache and the caller gives it back. The row pitch below
        // is 16 bytes a texel, four floats of 4 bytes.
        D3D11::RenderTarget* target = Cache().GetRenderTarget(image.w, image.h, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_NE(target, nullptr);
        if (target)
            Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, image.texels.data(),
                                         uint32_t(image.w * 16), 0);
        return target;
    }
    PcImage Download(D3D11::RenderTarget* target)
    {
        PcImage image;
        image.w = int(target->GetWidth());
        image.h = int(target->GetHeight());
        image.texels.resize(size_t(image.w * image.h));
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        // If the read back is too short the texels keep their zeros from resize, and nothing is
        // read past the end of the bytes.
        if (bytes.size() >= image.texels.size() * 16) std::memcpy(image.texels.data(), bytes.data(), image.texels.size() * 16);
        return image;
    }
    // Runs FXAA on the image; the output read back, the input's release checked.
    PcImage RunFxaa(const PcImage& image)
    {
        Fwd::FXAANode node;
        // Counted before Upload borrows its target. The count can only match at the end if the
        // node has returned its own targets too, because the test gives back just the one in
        // `buffer`.
        const int lent = CountLent(Cache());
        D3D11::RenderTarget* buffer = Upload(image);
        node.ProcessColourBuffer(buffer, m_context.get());
        PcImage out = Download(buffer);
        Cache().UnlockRenderTarget(buffer);
        EXPECT_EQ(CountLent(Cache()), lent) << "every borrowed target went back";
        return out;
    }
};

PcImage PcMakeImage(int side, uint32_t seed, bool flat)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    PcImage image;
    image.w = image.h = side;
    image.texels.resize(size_t(side * side));
    // The two colours are the first draws from the seeded generator. Adding or reordering draws
    // changes the image that each seed stands for, and so the pixels the tests compare.
    const PcFloat4 a{unit(random), unit(random), unit(random), 1}, b{unit(random), unit(random), unit(random), 1};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // A slanted edge, a short vertical bar and a lone dot: edges of
            // every direction.
            const bool inside =
                !flat && (3 * x > 2 * y + 10 || (x >= 4 && x < 6 && y >= 8 && y < 20) || (x == 20 && y == 6));
            PcFloat4 t = inside ? a : b;
            // Grain below the edge threshold on the flat areas: no exact
            // luma ties along the edges (which the search may break either
            // way), and nothing for the effect to find inside the areas.
            if (!flat)
                for (size_t c = 0; c < 3; ++c) t[c] += 0.02f * unit(random);
            // Alpha has nothing to do with the colour and changes from column to column, so an
            // effect that wrote luma or a filtered alpha would show up.
            t[3] = x % 3 == 0 ? 0.0f : unit(random);
            image.At(x, y) = t;
        }
    return image;
}

TEST_F(ScreenSpacePostGpuTest, FxaaMatchesTheCpuPortOfTheQualityPathAndKeepsTheInputAlpha)
{
    for (uint32_t seed : {1u, 7u, 42u}) {
        const PcImage input = PcMakeImage(kSide, seed, false);
        const PcImage expected = PcFxaaReference(input);
        const PcImage out = RunFxaa(input);
        int changed = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The tolerance is one step of an 8-bit channel, for the difference between the
                // filtering of the GPU and the float arithmetic of the port.
                for (size_t c = 0; c < 4; ++c)
                    ASSERT_NEAR(out.At(x, y)[c], expected.At(x, y)[c], 1.0f / 255.0f)
                        << "seed " << seed << " at " << x << "," << y << " channel " << c;
                // Only red is counted. Without this count the test would also pass if the effect
                // and the port both left the image as it was.
                changed += std::fabs(out.At(x, y)[0] - input.At(x, y)[0]) > 1.0f / 255.0f;
            }
        EXPECT_GT(changed, 10) << "the edges were smoothed";
    }
}

TEST_F(ScreenSpacePostGpuTest, FxaaLeavesFlatImagesUnchangedInColourAndAlpha)
{
    // A flat image, and one whose luma steps stay under the minimum threshold.
    PcImage flat = PcMakeImage(kSide, 3, true);
    PcImage faint = flat;
    // A checkerboard in green alone: 0.05 * 0.587 is a luma step of about 0.029, just under the
    // minimum of 0.0333, so the pixels take the early way out.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) faint.At(x, y)[1] += (x + y) % 2 ? 0.05f : 0.0f;
    for (const PcImage* input : {&flat, &faint}) {
        const PcImage out = RunFxaa(*input);
        for (size_t i = 0; i < out.texels.size(); ++i)
            for (size_t c = 0; c < 4; ++c) ASSERT_FLOAT_EQ(out.texels[i][c], input->texels[i][c]) << i << " " << c;
    }
}

// ---- fog

struct PcFogSettings {
    // Values as set on the node, before scaling: the reference multiplies the density by 0.1 and
    // the falloff by 10. The first test case uses these defaults as they are.
    float density = 0.2f, blend = 0.2f, sunIntensity = 1.0f, sunFalloff = 0.5f, heightOffset = 0.0f;
    float maxDistance = 300.0f, maxFog = 10.0f, heading = 0.0f, pitch = 0.0f;
    PcFloat4 fogColour{0.6f, 0.6f, 0.6f, 1.0f}, sunColour{1.0f, 0.8f, 0.5f, 1.0f};
    bool linear = false;
};

// The fog's output for an input colour, a world point and the eye.
PcFloat4 PcFogReference(const PcFogSettings& s, const PcFloat4& input, const double point[3], const double eye[3],
                        const double sun[3])
{
    const double density = std::max(s.density * 0.1, 0.0);
    const double intensity = std::max<double>(s.sunIntensity, 0.0);
    // A falloff of 0.5 becomes an exponent of 5. The lower limit keeps the exponent positive at 0,
    // so directions facing away from the sun still get 0 and not pow(0, 0) = 1.
    const double falloff = std::max(s.sunFalloff * 10.0, 0.001);
    const double power = s.linear ? 2.2 : 1.0;
    double ray[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const double length = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
    // The point must not coincide with the eye, or this divides by zero.
    for (double& r : ray) r /= length;
    const double d = std::min<double>(length, s.maxDistance);
    double y = ray[1];
    // A level ray would divide by zero below. Near zero the quotient approaches d * density: at
    // 100 units and a scaled density of 0.02 it is 2. An eye height of 2 scales that by
    // exp(-0.04), about 0.96, and a blend of 0.2 leaves about 0.38.
    if (std::fabs(y) < 0.0001) y = 0.0001;
    const double sunTerm =
        intensity * std::pow(std::max(ray[0] * sun[0] + ray[1] * sun[1] + ray[2] * sun[2], 0.0), falloff);
    double f = std::max((1 - std::exp(-d * y * density)) / y, 0.0) * std::exp(-density * (s.heightOffset + eye[1])) *
               s.blend;
    // The blend is already in f, so dense fog can reach full cover even with a small blend. The
    // limit of 1 comes after maxFog, so a maxFog of 4 acts like 1.
    f = std::clamp(std::min(std::max(f, 0.0), double(s.maxFog)), 0.0, 1.0);
    // With linear lighting the amount is raised to 2.2 as well as the colour: 0.5 becomes about
    // 0.22.
    f = std::pow(f, power);
    PcFloat4 out;
    for (size_t c = 0; c < 3; ++c) {
        // A sun term above 1 carries the mix past the sun colour and could turn a channel
        // negative, so it is cut at 0 before the power.
        const double fog = std::pow(std::max(s.fogColour[c] + sunTerm * (s.sunColour[c] - s.fogColour[c]), 0.0), power);
        out[c] = float(input[c] + f * (fog - input[c]));
    }
    out[3] = input[3];
    return out;
}

// Gives the node and the reference the same camera and settings, so that a difference in the
// output can only come from the fog calculation or the depth.
class FogGpuTest : public ScreenSpacePostGpuTest {
protected:
    // A perspective camera (90 degrees, near 0.1, far 100) at the eye
    // looking along +z.
    void SetUpCamera(const double eye[3])
    {
        Tessarine::Core::Matrix44 projection;
        for (auto& row : projection.m)
            for (float& v : row) v = 0.0f;
        const float n = 0.1f, f = 100.0f;
        projection.m[0][0] = projection.m[1][1] = 1.0f;
        // Vectors are rows here, multiplied from the left: depth is (z * f - n * f) / (f - n) / z,
        // 0 at the near plane and 1 at the far one. The stored depths used below, 0.98, 0.99 and
        // 0.995, lie about 4.8, 9.1 and 16.7 units ahead.
        projection.m[2][2] = f / (f - n);
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -n * f / (f - n);
        Tessarine::Core::Matrix44 view;
        view.SetIdentity();
        // The camera has no rotation, so the view matrix is just the negated eye position in the
        // last row.
        view.m[3][0] = -float(eye[0]);
        view.m[3][1] = -float(eye[1]);
        view.m[3][2] = -float(eye[2]);
        m_context->m_view = view;
        m_context->m_projection = projection;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(float(eye[0]), float(eye[1]), float(eye[2]));
        // This comes after the matrices are set; WorldPoint then reads the inverse view projection
        // from the same context.
        m_context->UpdateViewMatrices();
    }
    static void Apply(Fwd::FogScatteringPostProcess& node, const PcFogSettings& s)
    {
        // `linear` is not copied here, since it belongs to the render manager and the test sets it
        // there.
        node.m_fogDensity.SetValue(s.density);
        node.m_blendAmount.SetValue(s.blend);
        node.m_sunIntensity.SetValue(s.sunIntensity);
        node.m_sunFalloff.SetValue(s.sunFalloff);
        node.m_fogHeightOffset.SetValue(s.heightOffset);
        node.m_maxDistance.SetValue(s.maxDistance);
        node.m_maxFogIntensity.SetValue(s.maxFog);
        node.m_sunHeading.SetValue(s.heading);
        node.m_sunPitch.SetValue(s.pitch);
        std::copy(s.fogColour.begin(), s.fogColour.end(), node.m_fogColour);
        std::copy(s.sunColour.begin(), s.sunColour.end(), node.m_sunColour);
    }
    // The world point of a pixel centre at a stored depth.
    void WorldPoint(int x, int y, double depth, double out[3])
    {
        // Row 0 is the top, so y is flipped: pixel (0, 0) of 32 lies at (-0.96875, 0.96875).
        const double ndc[4] = {(x + 0.5) / kSide * 2 - 1, 1 - (y + 0.5) / kSide * 2, depth, 1};
        const Tessarine::Core::Matrix44& m = m_context->m_viewProjectionInverse;
        double p[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) p[j] += ndc[i] * m.m[i][j];
        // The inverse of a perspective matrix leaves a fourth component other than 1, and without
        // dividing by it the point would be wrong.
        for (int j = 0; j < 3; ++j) out[j] = p[j] / p[3];
    }
};

TEST_F(FogGpuTest, FogFollowsItsFormulaOverAPerspectiveDepthBuffer)
{
    const double kDegrees = 0.017453292519943295;
    struct Case {
        const char* what;
        PcFogSettings s;
        float depth;
        bool light; // a directional light pointing along (0, -1, 1) / sqrt 2 as the sun
    };
    // Builds a case from the defaults, so each entry names only the settings it changes.
    auto with = [](auto change) {
        PcFogSettings s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"defaults", {}, 0.98f, false},
        {"dense, far", with([](PcFogSettings& s) { s.density = 3; s.blend = 1; }), 0.995f, false},
        {"intensity above 1", with([](PcFogSettings& s) { s.density = 50; s.blend = 1; s.maxFog = 4; }), 0.99f, false},
        {"blend 0", with([](PcFogSettings& s) { s.blend = 0; }), 0.99f, false},
        {"max distance", with([](PcFogSettings& s) { s.density = 2; s.blend = 1; s.maxDistance = 3; }), 0.995f, false},
        {"sun from angles", with([](PcFogSettings& s) { s.heading = 30; s.pitch = 20; s.sunFalloff = 0.2f; s.blend = 1; s.density = 2; }), 0.99f, false},
        {"sun falloff 0", with([](PcFogSettings& s) { s.sunFalloff = 0; s.blend = 1; s.density = 2; }), 0.99f, false},
        {"linear lighting", with([](PcFogSettings& s) { s.linear = true; s.blend = 1; s.density = 1; s.heightOffset = -1; }), 0.99f, false},
        {"sun from a light", with([](PcFogSettings& s) { s.blend = 1; s.density = 2; s.sunFalloff = 0.3f; }), 0.99f, true},
    };
    // The eye is above height 0, so the height factor exp(-density * (offset + 2)) takes part in
    // the cases; an offset of -1 leaves a height of 1.
    const double eye[3] = {0.5, 2.0, -5.0};
    const float background[4] = {0, 0, 0, 1};
    for (const Case& c : cases) {
        BeginFrame({0, 1}, background);
        SetUpCamera(eye);
        m_manager->m_linearColour = c.s.linear ? 1 : 0;
        PcImage input = PcMakeImage(kSide, 11, false);
        for (PcFloat4& t : input.texels) t[3] = 0.75f;
        // The layer's buffer is both input and output of the pass: the result is read from this
        // field after the call, and the target found there is the one given back.
        m_layer->m_compositionBuffer = Upload(input);
        D3D11::DepthStencil* depth = Cache().GetDepthStencil(kSide, kSide, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        ASSERT_NE(depth, nullptr);
        // One depth for the whole buffer puts the pixels on a plane facing the camera. The rays
        // still differ in length and slope, so distance and height vary over the image.
        depth->Clear(c.depth);
        m_layer->m_depthStencil = depth;

        Fwd::FogScatteringPostProcess node;
        Apply(node, c.s);
        Tessarine::Scenegraph::LightNode light;
        // Heading turns x and z and pitch sets y alone, so the vector is not of unit length: 30
        // and 20 degrees give (0.5, 0.34, 0.87), about 1.06 long.
        double sun[3] = {std::sin(c.s.heading * kDegrees), std::sin(c.s.pitch * kDegrees), std::cos(c.s.heading * kDegrees)};
        if (c.light) {
            light.m_lightKind = Tessarine::Scenegraph::kLightDirectional;
            light.m_worldMatrix.SetIdentity();
            // Third axis (0, 1, -1) / sqrt 2: the sun lies along its negative.
            light.m_worldMatrix.m[1][1] = light.m_worldMatrix.m[1][2] = float(std::sqrt(0.5));
            light.m_worldMatrix.m[2][1] = float(std::sqrt(0.5));
            light.m_worldMatrix.m[2][2] = -float(std::sqrt(0.5));
            // Heading and pitch are 0 in this case and would put the sun at (0, 0, 1), so the
            // expected colours only fit if the linked light decides the direction.
            node.m_lightNode.AddLink(&light);
            sun[0] = 0;
            sun[1] = -std::sqrt(0.5);
            sun[2] = std::sqrt(0.5);
        }
        node.ApplyPostProcess(m_context.get(), m_manager);
        const PcImage out = Download(m_layer->m_compositionBuffer);
        // The depth buffer keeps 24 bits.
        const double stored = std::round(double(c.depth) * 16777215.0) / 16777215.0;
        for (int y = 0; y < kSide; y += 3)
            for (int x = 0; x < kSide; x += 3) {
                double point[3];
                WorldPoint(x, y, stored, point);
                const PcFloat4 expected = PcFogReference(c.s, input.At(x, y), point, eye, sun);
                for (size_t ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(out.At(x, y)[ch], expected[ch], 1.0f / 255.0f) << c.what << " at " << x << "," << y << " channel " << ch;
            }
        // Both entries go back to the cache and the layer's pointers are cleared, so the layer
        // does not refer to targets that may be lent again in the next case.
        Cache().UnlockRenderTarget(m_layer->m_compositionBuffer);
        m_layer->m_compositionBuffer = nullptr;
        Cache().UnlockCacheEntry(Cache().GetDepthStencilList(), depth);
        m_layer->m_depthStencil = nullptr;
        m_manager->m_linearColour = 0;
    }
}

TEST_F(FogGpuTest, FogQueuesBeforePassOneAndLeavesAFrameWithoutDepthAlone)
{
    const float background[4] = {0, 0, 0, 1};
    for (const bool withPassOne : {true, false}) {
        BeginFrame(withPassOne ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0}, background);
        Fwd::FogScatteringPostProcess node;
        node.m_endTime = 1000;
        // RenderNode only queues the work. Without pass 1 there is no list to queue in, and the
        // call still has to return normally.
        node.RenderNode(nullptr, m_context.get(), m_manager);
        Fwd::RenderPass* pass = m_manager->GetRenderPass(1);
        EXPECT_EQ(pass != nullptr, withPassOne);
        if (pass) {
            ASSERT_EQ(pass->m_preJobs.GetCount(), 1u);
            // The queued entry is the node's own operation, compared by address.
            EXPECT_EQ(pass->m_preJobs[0], node.GetPostOperation());
            EXPECT_EQ(node.GetPostOperation()->GetPriority(), 26000);
            EXPECT_EQ(node.GetPostOperation()->m_renderLayer, m_layer.get());
        }
        // The reset comes while the node, whose operation was queued, is still in scope; it is
        // destroyed at the end of this turn.
        m_manager->ResetFrame();
    }
    // No depth buffer: the colour buffer stays.
    BeginFrame({0, 1}, background);
    D3D11::RenderTarget* input = Cache().GetRenderTarget(kSide, kSide, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    m_layer->m_compositionBuffer = input;
    m_layer->m_ownDepthBuffer = true;
    m_layer->m_depthStencil = nullptr;
    Fwd::FogScatteringPostProcess node;
    // Full blend, so that an unchanged buffer cannot be put down to a blend of 0.
    node.m_blendAmount.SetValue(1);
    node.ApplyPostProcess(m_context.get(), m_manager);
    // Compared by address: the node must not have put another target in its place. The same
    // pointer is therefore the one to unlock.
    EXPECT_EQ(m_layer->m_compositionBuffer, input);
    Cache().UnlockRenderTarget(input);
    m_layer->m_compositionBuffer = nullptr;
}

} // namespace
