// The GPU FFT of RGB texture pairs against numpy.fft (forward and inverse,
// every supported length and a non-square image) and against the engine's
// buffer FFT; unsupported lengths; the butterfly table. The FFT blur's size
// rules as a table, and the blur itself against a circular box convolution
// computed by numpy, with the halving, threshold, zero-weight kernel and
// kernel-reuse cases.
#include "FwdTestSupport.h"

#include "d3d11/FFT.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/FFTBlurPostProcess.h"
#include "fwd/postfx/GPUFFT.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

// Checks GPU transforms and the blur built on them by sending the same seeded images to the GPU
// and to references computed outside it. Images travel as packed RGB floats, a complex one as its
// whole real plane followed by its whole imaginary plane. For the numpy references the helpers
// write raw float files and a job list, run the Python peer once for the whole list and read its
// output files back. The GPU side borrows textures from the device's render-target cache, so what
// is uploaded must be given back after the download. The blur fixture builds on the transform
// fixture and shares its upload, download and scratch folder.
const std::string kFftPeer = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/fft_peer.py";

// The caller picks the seed, so a run repeats with the same values and a failure can be
// reproduced. The values lie from -1 up to 1.
std::vector<float> FbRandom(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> out(n);
    for (float& v : out) v = value(random);
    return out;
}

// Writes the bare floats with no header, so the job line has to carry the width and height. The
// stream closes on return, which puts the data on disk before the peer is started.
void FbWrite(const std::string& path, const std::vector<float>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
}

std::vector<float> FbRead(const std::string& path, size_t count)
{
    std::vector<float> values(count, 0.0f);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(values.data()), std::streamsize(count * sizeof(float)));
    // A missing or short file gives an empty vector instead of zeros, so the size checks of the
    // callers stop there and do not compare against made-up data.
    if (size_t(in.gcount()) != count * sizeof(float)) values.clear();
    return values;
}

// The largest difference relative to the largest magnitude expected.
double FbError(const std::vector<float>& got, const std::vector<float>& expected)
{
    // A size mismatch or an empty readback counts as a huge error, so it fails every tolerance
    // used here without a separate check at the call.
    if (got.size() != expected.size() || got.empty()) return 1e9;
    // The tiny starting value of the divisor keeps an all-zero expectation from dividing by zero.
    double worst = 0, largest = 1e-9;
    for (size_t i = 0; i < got.size(); ++i) {
        worst = std::max(worst, std::fabs(double(got[i]) - double(expected[i])));
        largest = std::max(largest, std::fabs(double(expected[i])));
    }
    // The error is relative to the peak and not to each element. With an expected peak of 200, a
    // worst difference of 0.01 gives 0.00005 and passes a limit of 1e-4, even where the expected
    // value itself is near 0.
    return worst / largest;
}

class FFTGpuPeerTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // A float RGBA texture with unordered access holding the RGB planes
    // (H x W x 3), alpha 0.
    D3D11::Texture* Upload(uint32_t w, uint32_t h, const float* rgb)
    {
        const auto f = Gpu::FORMAT_R32G32B32A32_FLOAT;
        // The texture stays lent by the cache until GiveBack, so each Upload needs one matching
        // GiveBack.
        D3D11::Texture* texture = Cache().GetTexture(w, h, f, f, 1, true, f);
        // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(texture, nullptr);
        std::vector<float> texels(size_t(w) * h * 4, 0.0f);
        for (size_t i = 0; i < size_t(w) * h; ++i)
            for (size_t c = 0; c < 3; ++c) texels[i * 4 + c] = rgb[i * 3 + c];
        // A row is w texels of four 4-byte floats, hence w * 16 bytes: 512 for a width of 32.
        if (texture) Context()->UpdateSubresource(texture->GetTexture(), 0, nullptr, texels.data(), w * 16, 0);
        return texture;
    }
    std::vector<float> DownloadRgb(D3D11::Texture* texture)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture());
        const size_t n = size_t(texture->GetWidth()) * texture->GetHeight();
        std::vector<float> texels(n * 4), rgb(n * 3);
        // Too few bytes from the readback give an empty result, which FbError turns into a
        // failure.
        if (bytes.size() < texels.size() * 4) return {};
        std::memcpy(texels.data(), bytes.data(), texels.size() * 4);
        for (size_t i = 0; i < n; ++i)
            for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = texels[i * 4 + c];
        return rgb;
    }
    void GiveBack(D3D11::Texture* texture) { Cache().UnlockCacheEntry(Cache().GetTextureList(), texture); }

    // Real then imaginary planes through the GPU transform.
    std::vector<float> Transform(Fwd::GPUFFT& fft, uint32_t w, uint32_t h, const std::vector<float>& planes, bool inverse)
    {
        const size_t n = size_t(w) * h * 3;
        // planes must hold 2 * n floats, the imaginary part starting at index n. For 32 x 32, n is
        // 3072.
        D3D11::Texture* re = Upload(w, h, planes.data());
        D3D11::Texture* im = Upload(w, h, planes.data() + n);
        // The transform works in place: re and im are the input and are read back below as the
        // result.
        fft.Transform2D(m_context.get(), inverse, re, im);
        std::vector<float> out = DownloadRgb(re);
        const std::vector<float> imaginary = DownloadRgb(im);
        // The result has the layout of the input, so a spectrum returned here can be passed
        // straight back in for the inverse.
        out.insert(out.end(), imaginary.begin(), imaginary.end());
        GiveBack(re);
        GiveBack(im);
        return out;
    }
    // Forward and inverse transforms of one random pair per size, against
    // numpy's fft2 and ifft2 of it (one numpy run for all sizes).
    void CompareWithNumpy(Fwd::GPUFFT& fft, std::initializer_list<std::pair<uint32_t, uint32_t>> sizes)
    {
        std::string jobs;
        std::vector<std::vector<float>> inputs;
        for (const auto& [w, h] : sizes) {
            const std::string name = std::to_string(w) + "x" + std::to_string(h);
            // Six floats per texel are three channels times real and imaginary. The seed differs
            // for each size as long as h stays below 1000: 32 x 128 gives 32128 and 32 x 512 gives
            // 32512.
            inputs.push_back(FbRandom(size_t(w) * h * 6, w * 1000 + h));
            FbWrite(m_folder.Disk(name + ".in"), inputs.back());
            jobs += "both " + m_folder.Disk(name + ".in") + " " + m_folder.Disk(name + ".out") + " " +
                    std::to_string(w) + " " + std::to_string(h) + "\n";
        }
        // The unnamed stream is destroyed at the end of this statement, so the list is complete on
        // disk before the command reads it.
        std::ofstream(m_folder.Disk("jobs.txt")) << jobs;
        RunCommand(kFftPeer + " batch " + m_folder.Disk("jobs.txt"));
        size_t i = 0;
        for (const auto& [w, h] : sizes) {
            const std::vector<float>& input = inputs[i++];
            const size_t n = input.size();
            // The peer writes the forward result and then the inverse one, each as long as the
            // input. For 32 x 32 that is 2 * 6144 floats.
            const std::vector<float> both = FbRead(m_folder.Disk(std::to_string(w) + "x" + std::to_string(h) + ".out"), n * 2);
            // A fatal failure leaves only this helper; the calling test goes on with its next
            // statement.
            ASSERT_EQ(both.size(), n * 2) << "numpy ran";
            const std::vector<float> forward(both.begin(), both.begin() + std::ptrdiff_t(n));
            const std::vector<float> inverse(both.begin() + std::ptrdiff_t(n), both.end());
            EXPECT_LT(FbError(Transform(fft, w, h, input, false), forward), 1e-4) << w << " x " << h << " forward";
            // The inverse runs on the random input, not on the forward result, so a scale error
            // shared by both directions cannot cancel out here.
            EXPECT_LT(FbError(Transform(fft, w, h, input, true), inverse), 1e-4) << w << " x " << h << " inverse";
        }
    }
    TempFolder m_folder;
};

TEST_F(FFTGpuPeerTest, ForwardAndInverseTransformsMatchNumpyAtEveryLengthAndANonSquareSize)
{
    // Every length as rows and as columns: 512 x 256 takes the 512 effect
    // for its rows and the 256 one for its columns, 32 x 512 the 512 one
    // for its columns.
    Tessarine::Core::Ref<Fwd::GPUFFT> fft(new Fwd::GPUFFT());
    CompareWithNumpy(*fft, {{32, 32}, {64, 64}, {128, 128}, {256, 256}, {32, 128}, {512, 256}, {32, 512}});
    // Rows and columns of each length share one butterfly table per direction.
    EXPECT_EQ(fft->GetButterflyTextureCount(), 10u);
}

TEST_F(FFTGpuPeerTest, AForwardTransformMatchesTheBufferFFTAndTheInverseRestoresTheInput)
{
    Tessarine::Core::Ref<Fwd::GPUFFT> fft(new Fwd::GPUFFT());
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{64, 64}, {512, 256}}) {
        const size_t n = size_t(w) * h;
        const std::vector<float> input = FbRandom(n * 6, 100 + w);
        const std::vector<float> spectrum = Transform(*fft, w, h, input, false);
        // The buffer FFT on the red channel (interleaved complex values).
        std::vector<float> complex(n * 2);
        for (size_t i = 0; i < n; ++i) {
            complex[i * 2] = input[i * 3];
            // The imaginary plane begins after the n * 3 floats of the real one, so the same
            // texel's red value lies n * 3 further on.
            complex[i * 2 + 1] = input[n * 3 + i * 3];
        }
        D3D11::FFT reference;
        ASSERT_TRUE(reference.Create(w, h));
        Tessarine::Core::Ref<D3D11::RawBuffer> in(new D3D11::RawBuffer()), out(new D3D11::RawBuffer());
        // Eight bytes per texel hold one complex value of two floats.
        ASSERT_TRUE(in->Create(uint32_t(n * 8), true, false));
        ASSERT_TRUE(out->Create(uint32_t(n * 8), true, false));
        Context()->UpdateSubresource(in->GetBuffer(), 0, nullptr, complex.data(), 0, 0);
        ASSERT_TRUE(reference.ForwardTransform(out.Get(), in.Get()));
        const std::vector<uint8_t> bytes = ReadBuffer(out->GetBuffer());
        ASSERT_EQ(bytes.size(), n * 8);
        std::vector<float> referenceValues(n * 2), gpuValues(n * 2);
        std::memcpy(referenceValues.data(), bytes.data(), bytes.size());
        for (size_t i = 0; i < n; ++i) {
            gpuValues[i * 2] = spectrum[i * 3];
            gpuValues[i * 2 + 1] = spectrum[n * 3 + i * 3];
        }
        EXPECT_LT(FbError(gpuValues, referenceValues), 1e-4) << w << " x " << h;
        // Feeding the spectrum back must give the input without any rescaling, so the forward and
        // inverse scales together have to come to 1. All three channels are compared, unlike the
        // red-only comparison above.
        const std::vector<float> back = Transform(*fft, w, h, spectrum, true);
        EXPECT_LT(FbError(back, input), 1e-4) << w << " x " << h;
    }
}

TEST_F(FFTGpuPeerTest, UnsupportedLengthsLeaveTheirAxisUntransformed)
{
    Tessarine::Core::Ref<Fwd::GPUFFT> fft(new Fwd::GPUFFT());
    // 16 x 16: nothing at all. 16 x 64: the columns only (numpy along axis 0),
    // 64 x 16: the rows only.
    struct Case {
        uint32_t w, h;
        int32_t axis; // -1 none, 0 columns, 1 rows
    } cases[] = {{16, 16, -1}, {16, 64, 0}, {64, 16, 1}};
    for (const Case& c : cases) {
        const std::vector<float> input = FbRandom(size_t(c.w) * c.h * 6, 7 + c.w);
        const std::vector<float> got = Transform(*fft, c.w, c.h, input, false);
        // Starting from the input covers the case where neither axis is transformed: with axis -1
        // nothing below changes it.
        std::vector<float> expected = input;
        if (c.axis >= 0) {
            // A transform along one axis only: rows of length w or columns of length h.
            const size_t n = size_t(c.w) * c.h * 3;
            const uint32_t len = c.axis == 1 ? c.w : c.h;
            for (uint32_t line = 0; line < (c.axis == 1 ? c.h : c.w); ++line)
                for (uint32_t ch = 0; ch < 3; ++ch)
                    for (uint32_t j = 0; j < len; ++j) {
                        // The reference is the plain sum over the line, gathered in double so that
                        // its own rounding stays well under the float result's.
                        double re = 0, im = 0;
                        for (uint32_t k = 0; k < len; ++k) {
                            const size_t at = c.axis == 1 ? (size_t(line) * c.w + k) * 3 + ch : (size_t(k) * c.w + line) * 3 + ch;
                            const double a = -2.0 * M_PI * double(j) * double(k) / double(len);
                            // These two lines are the complex product of the sample with cos(a) +
                            // i sin(a). They read input and never expected, so finished outputs
                            // cannot leak into later sums.
                            re += input[at] * std::cos(a) - input[n + at] * std::sin(a);
                            im += input[at] * std::sin(a) + input[n + at] * std::cos(a);
                        }
                        const size_t at = c.axis == 1 ? (size_t(line) * c.w + j) * 3 + ch : (size_t(j) * c.w + line) * 3 + ch;
                        expected[at] = float(re);
                        expected[n + at] = float(im);
                    }
        }
        EXPECT_LT(FbError(got, expected), 1e-5) << c.w << " x " << c.h;
    }
    D3D11::Texture* a = Upload(16, 16, FbRandom(768, 3).data());
    // The row length is refused on both sides of the supported range, 16 here and 1024 below, and
    // Pass reports that by returning false.
    EXPECT_FALSE(fft->Pass(m_context.get(), Fwd::GPUFFT::kRowPass, false, 16, 16, a, a, a, a));
    EXPECT_FALSE(fft->Pass(m_context.get(), Fwd::GPUFFT::kRowPass, false, 1024, 16, a, a, a, a));
    GiveBack(a);
}

TEST(FFTButterflyTable, FirstStageInputsAreBitReversedAndTwiddlesFollowTheStage)
{
    const std::vector<float> table = Fwd::GPUFFT::MakeButterflyData(32);
    ASSERT_EQ(Fwd::GPUFFT::StageCount(32), 5u);
    ASSERT_EQ(Fwd::GPUFFT::StageCount(512), 9u);
    ASSERT_EQ(table.size(), 32u * 5u * 4u);
    struct Case {
        uint32_t j, s;
        // At stage s a block has b = 2^(s+1) entries. For j = 31 and s = 4, b is 32 and half of it
        // 16, so i0 = 31 mod 16 = 15, i1 = 15 + 16 = 31 and the angle is 31/32 of a turn.
        float i0, i1, angle; // angle in units of 2 pi
    } cases[] = {
        {0, 0, 0, 16, 0.0f}, // 0 and 1 bit-reversed over 5 bits
        {1, 0, 0, 16, 0.5f},
        {6, 0, 12, 28, 0.0f},     // 6 = 00110 -> 01100, 7 = 00111 -> 11100
        {5, 2, 1, 5, 5.0f / 8},   // b = 8: i0 = 0 + 5 mod 4
        {31, 4, 15, 31, 31.0f / 32},
    };
    for (const Case& c : cases) {
        // The table runs stage by stage with four floats per entry: j = 5 at stage 2 starts at (2
        // * 32 + 5) * 4 = 276.
        const float* t = &table[(size_t(c.s) * 32 + c.j) * 4];
        EXPECT_EQ(t[0], c.i0) << c.j << " " << c.s;
        EXPECT_EQ(t[1], c.i1) << c.j << " " << c.s;
        EXPECT_NEAR(t[2], std::cos(2 * M_PI * c.angle), 1e-6) << c.j << " " << c.s;
        // The sine is stored negated, which makes the factor exp(-2 pi i * angle), the sign of a
        // forward transform.
        EXPECT_NEAR(t[3], -std::sin(2 * M_PI * c.angle), 1e-6) << c.j << " " << c.s;
    }
}

// ---- the FFT blur

TEST(FFTBlurSizes, HalvingsKernelAndTransformSizesFollowTheInput)
{
    using Sizes = Fwd::FFTBlurPostProcess::Sizes;
    struct Case {
        int32_t w, h, downsample;
        // The kernel follows the reduced width and is cut to whole texels, at least 2. With size
        // 11 and aspect 2 on a reduced width of 480, 480 * 0.11 = 52.8 gives a height of 52 and
        // twice that, 105.6, a width of 105.
        float blurSize, shapeAspect;
        bool applies;
        // More halvings than asked for are expected when the image would still exceed the largest
        // transform: 4096 halved twice is 1024, so a third brings it to 512. Each transform side
        // is then the next power of two, from 32 up.
        Sizes expected; // halvings, reduced w/h, kernel w/h, fft w/h, scale
    } cases[] = {
        {1920, 1080, 2, 1.0f, 1.0f, true, {2, 480, 270, 4, 4, 512, 512, 0.01f}},
        {4096, 2160, 2, 1.0f, 1.0f, true, {3, 512, 270, 5, 5, 512, 512, 0.01f}},
        {1920, 1080, 2, 0.0f, 1.0f, true, {2, 480, 270, 2, 2, 512, 512, 0.0001f}},
        {1920, 1080, 2, 200.0f, 1.0f, true, {2, 480, 270, 480, 480, 512, 512, 1.0f}},
        {1920, 1080, 2, 11.0f, 2.0f, true, {2, 480, 270, 105, 52, 512, 512, 0.11f}},
        {256, 256, 0, 10.0f, 1.0f, true, {0, 256, 256, 25, 25, 256, 256, 0.1f}},
        // A negative count halves nothing.
        {256, 128, -3, 10.0f, 1.0f, true, {0, 256, 128, 25, 25, 256, 128, 0.1f}},
        // Reduced sizes below 32 are padded to 32.
        {64, 40, 2, 10.0f, 1.0f, true, {2, 16, 10, 2, 2, 32, 32, 0.1f}},
        {16, 16, 0, 55.0f, 1.0f, true, {0, 16, 16, 8, 8, 32, 32, 0.55f}},
        // A count beyond the image stops at one texel.
        {64, 32, 40, 10.0f, 1.0f, true, {5, 2, 1, 2, 2, 32, 32, 0.1f}},
        {15, 64, 0, 1.0f, 1.0f, false, {}},
        {64, 15, 0, 1.0f, 1.0f, false, {}},
    };
    for (const Case& c : cases) {
        Sizes s;
        EXPECT_EQ(Fwd::FFTBlurPostProcess::ComputeSizes(c.w, c.h, c.downsample, c.blurSize, c.shapeAspect, s), c.applies)
            << c.w << " x " << c.h;
        // For a refused input only the return value counts; the sizes are not compared.
        if (!c.applies) continue;
        const Sizes& e = c.expected;
        EXPECT_EQ(s.halvings, e.halvings) << c.w << " x " << c.h << " k " << c.downsample;
        EXPECT_EQ(s.reducedWidth, e.reducedWidth) << c.w << " x " << c.h;
        EXPECT_EQ(s.reducedHeight, e.reducedHeight) << c.w << " x " << c.h;
        EXPECT_EQ(s.kernelWidth, e.kernelWidth) << c.w << " x " << c.h << " size " << c.blurSize;
        EXPECT_EQ(s.kernelHeight, e.kernelHeight) << c.w << " x " << c.h << " size " << c.blurSize;
        EXPECT_EQ(s.fftWidth, e.fftWidth) << c.w << " x " << c.h;
        EXPECT_EQ(s.fftHeight, e.fftHeight) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(s.scale, e.scale) << c.w << " x " << c.h;
    }
}

class FFTBlurGpuPeerTest : public FFTGpuPeerTest {
protected:
    // An RGBA float colour buffer of the RGB image (alpha 1).
    D3D11::RenderTarget* Colour(int32_t w, int32_t h, const std::vector<float>& rgb)
    {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        // Filling with 1 sets the alpha, since the loop below writes only the first three
        // channels.
        std::vector<float> texels(size_t(w) * h * 4, 1.0f);
        for (size_t i = 0; i < size_t(w) * h; ++i)
            for (size_t c = 0; c < 3; ++c) texels[i * 4 + c] = rgb[i * 3 + c];
        Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, texels.data(), uint32_t(w * 16), 0);
        return target;
    }
    std::vector<float> Run(Fwd::FFTBlurPostProcess& node, int32_t w, int32_t h, const std::vector<float>& rgb)
    {
        D3D11::RenderTarget* buffer = Colour(w, h, rgb);
        node.ProcessColourBuffer(buffer, m_context.get());
        // The readback and the unlock use buffer as it stands after the call, so they also hold if
        // the node puts another target in its place.
        std::vector<float> out = DownloadRgb(buffer->GetTexture());
        Cache().UnlockRenderTarget(buffer);
        return out;
    }
    // numpy's circular box convolutions of the images, one numpy run.
    struct BoxJob {
        int32_t w, h;
        // Must be filled by ComputeSizes before the job is handed over, because the peer's
        // transform and kernel sizes come from here.
        Fwd::FFTBlurPostProcess::Sizes sizes;
        std::vector<float> rgb;
    };
    // Results come back in job order. A job whose output is missing or short has an empty entry,
    // so callers compare sizes before they index.
    std::vector<std::vector<float>> BoxConvolutions(const std::vector<BoxJob>& jobs)
    {
        std::string list;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const BoxJob& j = jobs[i];
            const std::string name = "conv" + std::to_string(i);
            FbWrite(m_folder.Disk(name + ".in"), j.rgb);
            list += "boxconv " + m_folder.Disk(name + ".in") + " " + m_folder.Disk(name + ".out") + " " +
                    std::to_string(j.w) + " " + std::to_string(j.h) + " " + std::to_string(j.sizes.fftWidth) + " " +
                    std::to_string(j.sizes.fftHeight) + " " + std::to_string(j.sizes.kernelWidth) + " " +
                    std::to_string(j.sizes.kernelHeight) + "\n";
        }
        std::ofstream(m_folder.Disk("conv.txt")) << list;
        RunCommand(kFftPeer + " batch " + m_folder.Disk("conv.txt"));
        std::vector<std::vector<float>> out;
        for (size_t i = 0; i < jobs.size(); ++i)
            out.push_back(FbRead(m_folder.Disk("conv" + std::to_string(i) + ".out"), jobs[i].rgb.size()));
        return out;
    }
};

TEST_F(FFTBlurGpuPeerTest, WithoutHalvingTheBlurIsTheCircularBoxConvolutionBlendedWithTheInput)
{
    // 96 x 64 (padded to 128 x 64): a bright spot at the right edge spills
    // onto the left edge only where the reduced width equals the transform's.
    struct Case {
        int32_t w, h;
        float blurSize;
        int32_t mode;
        float amount;
    } cases[] = {{96, 64, 10.0f, 0, 1.0f}, {64, 64, 15.0f, 0, 1.0f}, {64, 32, 20.0f, 1, 0.5f}, {48, 48, 20.0f, 2, 1.0f}};
    std::vector<BoxJob> jobs;
    for (const Case& c : cases) {
        BoxJob job{c.w, c.h, {}, FbRandom(size_t(c.w) * c.h * 3, 9 + uint32_t(c.w))};
        // Moves the values from -1..1 to 0..1, which gives the image a mean near 0.5 for the spill
        // check below.
        for (float& v : job.rgb) v = v * 0.5f + 0.5f;
        for (int32_t y = 10; y < 14; ++y)
            for (int32_t ch = 0; ch < 3; ++ch) job.rgb[(size_t(y) * c.w + size_t(c.w - 1)) * 3 + size_t(ch)] = 8.0f;
        EXPECT_TRUE(Fwd::FFTBlurPostProcess::ComputeSizes(c.w, c.h, 0, c.blurSize, 1.0f, job.sizes));
        jobs.push_back(std::move(job));
    }
    const std::vector<std::vector<float>> convolutions = BoxConvolutions(jobs);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const std::vector<float>& rgb = jobs[k].rgb;
        const std::vector<float>& blurred = convolutions[k];
        ASSERT_EQ(blurred.size(), rgb.size()) << "numpy ran";
        Fwd::FFTBlurPostProcess node;
        // No halving, so the node convolves the image at the resolution the peer used.
        node.m_downsampleCount = 0;
        node.m_blurSize.SetValue(c.blurSize);
        node.m_blendModeColour = c.mode;
        node.m_blendAmount.SetValue(c.amount);
        const std::vector<float> got = Run(node, c.w, c.h, rgb);
        ASSERT_EQ(got.size(), rgb.size());
        double worst = 0;
        for (size_t i = 0; i < rgb.size(); ++i) {
            // The common blend: solid, blend, additive.
            const double r = blurred[i], in = rgb[i];
            // For mode 1 with an input of 0.5, a blurred value of 0.9 and an amount of 0.5, the
            // result is 0.5 + 0.5 * 0.4 = 0.7.
            const double expected = c.mode == 0 ? c.amount * r : c.mode == 1 ? in + c.amount * (r - in) : in + c.amount * r;
            worst = std::max(worst, std::fabs(got[i] - expected));
        }
        EXPECT_LT(worst, 1e-3) << c.w << " x " << c.h << " mode " << c.mode;
        // The spill: the left edge of the spot's rows gets its light only
        // when the transform wraps there.
        const size_t left = (size_t(11) * c.w) * 3;
        // For 64 x 64 at size 15 the kernel is 9 x 9, so four texels of 8 add about 32 / 81 = 0.4
        // to a mean near 0.5 and pass 0.6. At width 96 the transform is 128 wide, so the box
        // reaches into zero padding and the value stays below. This is read from the numpy result,
        // not from the GPU's.
        EXPECT_EQ(blurred[left] > 0.6f, jobs[k].sizes.fftWidth == c.w) << c.w;
    }
}

TEST_F(FFTBlurGpuPeerTest, HalvingThresholdAndShapeRulesHoldOnAFlatImage)
{
    // A flat image blurs to itself: the halvings and enlargings keep it,
    // the kernel is normalised.
    const int32_t w = 128, h = 96;
    const std::vector<float> grey(size_t(w) * h * 3, 0.6f);
    struct Case {
        const char* what;
        int32_t downsample;
        float threshold;
        // A threshold of 0.5 is taken off and the rest rescaled: 0.1 / 0.5 = 0.2. At 1 the divisor
        // would be 0, so the threshold has to be held below that, and 0.6 then falls under it and
        // gives 0.
        float expected; // the blurred value with the solid blend
    } cases[] = {
        {"two halvings", 2, 0.0f, 0.6f},
        {"negative count", -2, 0.0f, 0.6f},
        {"threshold 0.5", 1, 0.5f, (0.6f - 0.5f) / 0.5f},
        {"threshold 1 kept below 1", 1, 1.0f, 0.0f},
        {"threshold 3 kept below 1", 1, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new node for each case keeps a kernel or setting of the previous case from carrying
        // over.
        Fwd::FFTBlurPostProcess node;
        node.m_downsampleCount = c.downsample;
        node.m_blurSize.SetValue(5.0f);
        node.m_threshold.SetValue(c.threshold);
        node.m_blendModeColour = 0;
        const std::vector<float> got = Run(node, w, h, grey);
        ASSERT_EQ(got.size(), grey.size());
        // Away from the zero-padded borders of the transform.
        for (int32_t y = h / 4; y < 3 * h / 4; y += 5)
            for (int32_t x = w / 4; x < 3 * w / 4; x += 5) {
                const float v = got[(size_t(y) * w + size_t(x)) * 3];
                // Checked first so that an infinite or undefined value is reported as such and not
                // as a mere difference.
                ASSERT_TRUE(std::isfinite(v)) << c.what;
                ASSERT_NEAR(v, c.expected, 2e-3f) << c.what << " at " << x << "," << y;
            }
    }
}

TEST_F(FFTBlurGpuPeerTest, AShapeWithoutWeightPassesTheImageThroughAndOnlyShapeOrSizeChangesRebuildTheKernel)
{
    const int32_t w = 64, h = 64;
    std::vector<float> rgb = FbRandom(size_t(w) * h * 3, 77);
    for (float& v : rgb) v = v * 0.5f + 0.5f;
    // A black shape: every weight is 0.
    Gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 4;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    // Alpha is full and only the colour is 0, so the shape has no weight although it is opaque.
    const std::vector<uint32_t> black(16, 0xFF000000u);
    Tessarine::Core::Ref<D3D11::Texture> shape(new D3D11::Texture());
    ASSERT_TRUE(shape->CreateFromDesc(desc, black.data(), 16, Gpu::FORMAT_R8G8B8A8_UNORM));

    Fwd::FFTBlurPostProcess node;
    node.m_downsampleCount = 0;
    node.m_blurSize.SetValue(20.0f);
    node.m_blendModeColour = 0;
    node.SetShapeTexture(shape.Get());
    const std::vector<float> through = Run(node, w, h, rgb);
    ASSERT_EQ(through.size(), rgb.size());
    // Weights that add up to 0 cannot be normalised by their sum. The solid blend would show a
    // black or undefined blur directly, so matching the input here means the node left the image
    // unblurred.
    for (size_t i = 0; i < rgb.size(); ++i) ASSERT_NEAR(through[i], rgb[i], 1e-4f) << i;
    // The weightless shape counts as a build, and the next run leaves the count at 1, so that
    // outcome is remembered and not worked out again every frame.
    EXPECT_EQ(node.GetKernelBuildCount(), 1);

    // Same settings, another blend mode: the kernel is kept.
    node.m_blendModeColour = 1;
    Run(node, w, h, rgb);
    EXPECT_EQ(node.GetKernelBuildCount(), 1);
    // Another shape, another size, a release of the frame's resources: rebuilt each time.
    node.SetShapeTexture(nullptr);
    Run(node, w, h, rgb);
    // Going back to no shape texture is a change of shape too and costs one build.
    EXPECT_EQ(node.GetKernelBuildCount(), 2);
    node.m_blurSize.SetValue(30.0f);
    Run(node, w, h, rgb);
    EXPECT_EQ(node.GetKernelBuildCount(), 3);
    node.ReleaseFrameResources();
    EXPECT_FALSE(node.HasKernelSpectrum());
    Run(node, w, h, rgb);
    // Releasing drops the spectrum but does not reset the counter, so the rebuild takes it from 3
    // to 4.
    EXPECT_EQ(node.GetKernelBuildCount(), 4);
    // Inputs below 16 x 16 stay as they were.
    const int lent = CountLent(Cache());
    // The width of 15 alone is enough for the refusal; the height of 32 would be accepted.
    D3D11::RenderTarget* small = Colour(15, 32, std::vector<float>(15 * 32 * 3, 0.5f));
    // A second pointer goes to the node so that the original stays available to show that the
    // target was not exchanged.
    D3D11::RenderTarget* buffer = small;
    node.ProcessColourBuffer(buffer, m_context.get());
    EXPECT_EQ(buffer, small);
    Cache().UnlockRenderTarget(small);
    EXPECT_EQ(CountLent(Cache()), lent);
}

} // namespace
