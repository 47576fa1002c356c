// The edge, histogram and distance-field operations against OpenCV
// (Debian's python3-opencv) where it computes the same thing: Sobel
// gradients with a replicated border (our y points up), histogram
// equalisation of grey images and the exact Euclidean distance transform
// within the field's 7-pixel reach. Images go to the peer as raw bytes; its
// float32 results come back the same way.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// One OpenCV call on a grey image of bytes (h x w, uint8), its result as
// float32 (h x w x channels).
const char* const kEdgesOpenCvScript = R"(
import sys, numpy as np, cv2
mode, w, h, src, dst = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
img = np.fromfile(src, dtype=np.uint8).reshape(h, w)
if mode == 'sobel':
    f = img.astype(np.float32) / 255.0
    dx = cv2.Sobel(f, cv2.CV_32F, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE)
    dy = cv2.Sobel(f, cv2.CV_32F, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE)
    out = np.dstack([dx, dy])
elif mode == 'equalize':
    out = cv2.equalizeHist(img).astype(np.float32) / 255.0
else:
    inside = (img > 127).astype(np.uint8)
    din = cv2.distanceTransform(inside, cv2.DIST_L2, cv2.DIST_MASK_PRECISE)
    dout = cv2.distanceTransform(1 - inside, cv2.DIST_L2, cv2.DIST_MASK_PRECISE)
    out = np.where(inside > 0, -din, dout).astype(np.float32)
np.ascontiguousarray(out, dtype=np.float32).tofile(dst)
)";

class VisionEdgesPeerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_folder.Write("opencv_peer.py", kEdgesOpenCvScript);
    }
    void TearDown() override
    {
        for (D3D11::RenderTarget* target : m_borrowed) m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        m_borrowed.clear();
        m_textures.clear();
        m_utils.reset();
        FwdGpuFixture::TearDown();
    }

    // OpenCV's result for the grey image; empty when the peer failed.
    std::vector<float> Peer(const char* mode, int width, int height, const std::vector<uint8_t>& grey)
    {
        m_folder.Write("in.raw", std::string(grey.begin(), grey.end()));
        const std::string command = "/usr/bin/python3 " + ShellQuote(m_folder.Disk("opencv_peer.py")) + " " + mode + " "
                                    + std::to_string(width) + " " + std::to_string(height) + " "
                                    + ShellQuote(m_folder.Disk("in.raw")) + " " + ShellQuote(m_folder.Disk("out.raw"));
        EXPECT_EQ(ShellStatus(command), 0) << command;
        std::ifstream in(m_folder.Disk("out.raw"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
    // The grey image as an RGBA8 texture (r = g = b, alpha 1).
    D3D11::Texture* Grey(int width, int height, const std::vector<uint8_t>& grey)
    {
        std::vector<uint8_t> rgba;
        for (uint8_t v : grey) rgba.insert(rgba.end(), {v, v, v, 255});
        m_textures.push_back(MakeTexture(uint32_t(width), uint32_t(height), rgba));
        return m_textures.back();
    }
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* target)
    {
        if (target) m_borrowed.push_back(target);
        return target;
    }
    std::vector<std::array<float, 4>> ReadHalf(D3D11::RenderTarget* target, size_t channels)
    {
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()),
                               channels);
    }

    TempFolder m_folder;
    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    std::vector<Ref<D3D11::Texture>> m_textures;
    std::vector<D3D11::RenderTarget*> m_borrowed;
};

// A smooth grey pattern with a few sharp steps.
std::vector<uint8_t> EdgesPeerPattern(int width, int height)
{
    std::vector<uint8_t> grey(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = 128 + 90 * std::sin(x * 0.4) * std::cos(y * 0.3) + ((x / 9 + y / 7) % 2 ? 30 : -30);
            grey[size_t(y) * width + x] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    return grey;
}

TEST_F(VisionEdgesPeerGpuTest, SobelGradientMatchesOpenCvWithItsYAxisUp)
{
    constexpr int kW = 40, kH = 32;
    const std::vector<uint8_t> grey = EdgesPeerPattern(kW, kH);
    const std::vector<float> peer = Peer("sobel", kW, kH, grey);
    ASSERT_EQ(peer.size(), size_t(kW) * kH * 2);
    D3D11::RenderTarget* gradient = Keep(m_utils->EdgeDetectSobelXY(Grey(kW, kH, grey), m_context.get(), 0.0f, 1.0f));
    ASSERT_NE(gradient, nullptr);
    const auto texels = ReadHalf(gradient, 2);
    // Half floats of values up to 4: within 0.004 (OpenCV's y runs down).
    int wrong = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        wrong += std::fabs(texels[i][0] - peer[i * 2]) > 0.004f;
        wrong += std::fabs(texels[i][1] + peer[i * 2 + 1]) > 0.004f;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(VisionEdgesPeerGpuTest, HistogramNormalisationMatchesOpenCvEqualisation)
{
    constexpr int kW = 48, kH = 32;
    // Grey levels crowded into 60..140, so that equalisation spreads them.
    std::vector<uint8_t> grey = EdgesPeerPattern(kW, kH);
    for (uint8_t& v : grey) v = uint8_t(60 + v * 80 / 255);
    const std::vector<float> peer = Peer("equalize", kW, kH, grey);
    ASSERT_EQ(peer.size(), size_t(kW) * kH);
    // OpenCV maps a level to (cdf - cdf(lowest level)) x 255 / (n - cdf(lowest
    // level)), rounded: the operation from the lowest level's bin to 255
    // divides by one more, rounded to 8 bits on the way out.
    const int lowest = *std::min_element(grey.begin(), grey.end());
    D3D11::RenderTarget* out =
            Keep(m_utils->NormaliseLuminanceHistogram(lowest, 255, Grey(kW, kH, grey), m_context.get(), 1.0f));
    ASSERT_NE(out, nullptr);
    const std::vector<Rgba> pixels = ReadPixels(out);
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) wrong += std::fabs(float(pixels[i].r) - peer[i] * 255.0f) > 1.5f;
    EXPECT_EQ(wrong, 0);
}

TEST_F(VisionEdgesPeerGpuTest, SignedDistanceFieldMatchesOpenCvWithinItsReach)
{
    constexpr int kS = 48;
    // A disc and a bar, clear of the border by more than 7 pixels.
    std::vector<uint8_t> grey(size_t(kS) * kS, 0);
    for (int y = 0; y < kS; ++y)
        for (int x = 0; x < kS; ++x) {
            const bool disc = std::hypot(x - 18.0, y - 20.0) < 8.5;
            const bool bar = x >= 30 && x < 38 && y >= 10 && y < 36;
            if (disc || bar) grey[size_t(y) * kS + x] = 255;
        }
    const std::vector<float> peer = Peer("distance", kS, kS, grey);
    ASSERT_EQ(peer.size(), size_t(kS) * kS);
    D3D11::RenderTarget* field = Keep(m_utils->GenerateSignedDistanceField(Grey(kS, kS, grey), m_context.get()));
    ASSERT_NE(field, nullptr);
    const auto texels = ReadHalf(field, 1);
    // In pixels (the field is in texture units of a square image); within
    // 0.02 pixel where OpenCV's distance lies within the 7-pixel reach,
    // sqrt(200) in texture units beyond.
    int compared = 0, wrong = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        const float ours = texels[i][0] * kS;
        if (std::fabs(peer[i]) <= 7.0f) {
            ++compared;
            wrong += std::fabs(ours - peer[i]) > 0.02f * std::max(1.0f, std::fabs(peer[i]));
        } else if (std::fabs(peer[i]) > 7.0f * std::sqrt(2.0f)) {
            wrong += std::fabs(std::fabs(texels[i][0]) - std::sqrt(200.0f)) > 0.05f;
        }
    }
    EXPECT_GT(compared, 500);
    EXPECT_EQ(wrong, 0);
}

} // namespace
