// The GPU FFT against the core's CPU transforms: one- and two-dimensional
// forward transforms of random data, the round trip (unscaled), in-place
// transforms, and the refusals with their records.
#include "DrawTestSupport.h"

#include "core/math/Complex.h"
#include "core/math/FFT.h"
#include "d3d11/FFT.h"
#include "d3d11/RawBuffer.h"

#include <cmath>
#include <random>

using namespace TessTest;
using Tessarine::Core::Complex;
using Tessarine::D3D11::RawBuffer;
using GpuFFT = Tessarine::D3D11::FFT;

namespace {

// Shifts right until one is left, so a power of two gives its exact exponent (16 takes four shifts
// and gives 4). Other values round down, and 0 and 1 both give 0.
uint32_t Log2(uint32_t v)
{
    uint32_t n = 0;
    while (v > 1) v >>= 1, ++n;
    return n;
}

// Keeps each buffer that Buffer makes in m_buffers, so a test can pass the pointers around and
// leave an ASSERT early without releasing anything itself.
class FFTGpuTest : public DrawGpuFixture {
protected:
    void TearDown() override
    {
        // The buffers go before the base class tears down what it set up.
        for (RawBuffer* b : m_buffers) b->Release();
        DrawGpuFixture::TearDown();
    }
    // A buffer holding the values (re, im pairs).
    RawBuffer* Buffer(const std::vector<Complex>& values)
    {
        auto* buffer = new RawBuffer();
        // Eight bytes a value, two 4-byte floats, so 256 values make 2048 bytes. Values divides by
        // the same eight on the way back.
        EXPECT_TRUE(buffer->Create(uint32_t(values.size() * 8), true, false));
        // With a null box the whole buffer is written, so the source must be at least as long as
        // the buffer. It is, since the size was taken from the same vector.
        Context()->UpdateSubresource(buffer->GetBuffer(), 0, nullptr, values.data(), 0, 0);
        m_buffers.push_back(buffer);
        return buffer;
    }
    std::vector<Complex> Values(RawBuffer* buffer)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(buffer->GetBuffer());
        std::vector<Complex> values(bytes.size() / 8);
        std::memcpy(values.data(), bytes.data(), values.size() * 8);
        return values;
    }
    // The same seed gives the same values on every run, so a failure can be repeated.
    static std::vector<Complex> Random(size_t n, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1, 1);
        std::vector<Complex> values(n);
        for (Complex& c : values) c = {value(random), value(random)};
        return values;
    }
    // The largest difference, relative to the largest magnitude expected.
    static float Error(const std::vector<Complex>& got, const std::vector<Complex>& expected)
    {
        // A wrong size counts as a huge error, above every tolerance used here, and keeps the loop
        // from indexing past the shorter vector.
        if (got.size() != expected.size()) return 1e9f;
        // The small start value for largest keeps the division below defined when all expected
        // values are zero.
        float worst = 0, largest = 1e-6f;
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max({worst, std::fabs(got[i].re - expected[i].re), std::fabs(got[i].im - expected[i].im)});
            largest = std::max({largest, std::fabs(expected[i].re), std::fabs(expected[i].im)});
        }
        return worst / largest;
    }

    std::vector<RawBuffer*> m_buffers;
};

TEST_F(FFTGpuTest, ForwardTransformsMatchTheCpuFft)
{
    struct Case {
        uint32_t width, height, dimensions;
    };
    // A height of 0 means one row, as in 1024 x 0, which counts as one-dimensional. A width of 1
    // with 256 rows still counts as two dimensions.
    const Case cases[] = {{256, 1, 1}, {1, 256, 2}, {16, 8, 2}, {64, 64, 2}, {2, 2, 2}, {1024, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Without the lower bound the 1024 x 0 case would have no input values at all.
        const uint32_t rows = std::max(c.height, 1u);
        const std::vector<Complex> input = Random(size_t(c.width) * rows, c.width * 7 + rows);
        std::vector<Complex> expected = input;
        // The CPU transform takes exponents, rows first: 16 x 8 passes 3 and then 4. The -1
        // selects the direction that ForwardTransform is compared with.
        Tessarine::Core::FFTComplex2D(expected.data(), Log2(rows), Log2(c.width), -1);

        GpuFFT fft;
        ASSERT_TRUE(fft.Create(c.width, c.height));
        EXPECT_EQ(fft.GetDimensionCount(), c.dimensions);
        RawBuffer* in = Buffer(input);
        RawBuffer* out = Buffer(std::vector<Complex>(input.size()));
        ASSERT_TRUE(fft.ForwardTransform(out, in));
        EXPECT_LT(Error(Values(out), expected), 1e-5f);
        EXPECT_LT(Error(Values(in), input), 1e-9f) << "the input is only read";
    }
}

TEST_F(FFTGpuTest, InverseUndoesForwardTimesTheSizeAndWorksInPlace)
{
    const std::vector<Complex> input = Random(32 * 16, 3);
    GpuFFT fft;
    ASSERT_TRUE(fft.Create(32, 16));
    RawBuffer* data = Buffer(input);
    RawBuffer* spectrum = Buffer(std::vector<Complex>(input.size()));
    ASSERT_TRUE(fft.ForwardTransform(spectrum, data));
    // The inverse, in place, against the CPU inverse of the same spectrum.
    std::vector<Complex> expected = Values(spectrum);
    // 16 rows of 32 values, so the exponents are 4 and 5; the sign is the opposite of the forward
    // one.
    Tessarine::Core::FFTComplex2D(expected.data(), 4, 5, 1);
    ASSERT_TRUE(fft.InverseTransform(spectrum, spectrum));
    const std::vector<Complex> back = Values(spectrum);
    EXPECT_LT(Error(back, expected), 1e-5f);
    std::vector<Complex> scaled = input;
    // Forward then inverse multiplies each value by the number of points, 32 x 16 = 512.
    for (Complex& c : scaled) c = {c.re * 512, c.im * 512};
    EXPECT_LT(Error(back, scaled), 1e-5f) << "neither direction is scaled";
}

TEST_F(FFTGpuTest, ReleaseAllowsASecondCreate)
{
    GpuFFT fft;
    ASSERT_TRUE(fft.Create(8, 8));
    EXPECT_EQ(fft.GetTemporaryCount(), 2u);
    ASSERT_NE(fft.GetTemporary(0), nullptr);
    // 64 values of eight bytes each: a temporary holds one whole transform.
    EXPECT_EQ(fft.GetTemporary(0)->GetSize(), 8u * 8 * 8);
    // Needed before the next Create, which is refused while a transform exists.
    fft.Release();
    EXPECT_FALSE(fft.IsCreated());
    EXPECT_EQ(fft.GetTemporary(0), nullptr);
    ASSERT_TRUE(fft.Create(16, 1));
    const std::vector<Complex> input = Random(16, 9);
    std::vector<Complex> expected = input;
    Tessarine::Core::FFTComplex(expected.data(), 4, -1, 1);
    RawBuffer* in = Buffer(input);
    // Source and destination are the same buffer, so the input is overwritten; expected was
    // computed from the CPU copy.
    ASSERT_TRUE(fft.ForwardTransform(in, in));
    EXPECT_LT(Error(Values(in), expected), 1e-5f);
}

TEST_F(FFTGpuTest, RefusalsAreReported)
{
    LogCapture log;
    GpuFFT fft;
    // 64 bytes, far less than the 2048 that the 16 x 16 transform below needs.
    RawBuffer* small = Buffer(std::vector<Complex>(8));
    EXPECT_FALSE(fft.ForwardTransform(small, small));
    EXPECT_FALSE(fft.InverseTransform(small, small));
    EXPECT_EQ(CountMessage(log, "FFT not inited."), 2u);

    EXPECT_FALSE(fft.Create(1, 1));
    EXPECT_TRUE(HasRecord(log, 1, "", "Failed to create FFT - invalid dimension count."));
    EXPECT_FALSE(fft.Create(0, 0));
    EXPECT_FALSE(fft.Create(12, 1)) << "not a power of two";
    EXPECT_FALSE(fft.Create(8, 100000)) << "too large";
    // Of the four refused Creates above, two leave this text. The 1 x 1 case has its own record
    // about the dimension count.
    EXPECT_EQ(CountMessage(log, "Failed to create FFT."), 2u);

    // The refused Creates leave the object usable, so a valid size still succeeds.
    ASSERT_TRUE(fft.Create(16, 16));
    EXPECT_FALSE(fft.Create(16, 16));
    EXPECT_TRUE(HasRecord(log, 1, "", "Already created FFT."));

    // Buffers smaller than the transform are refused before any pass reads them.
    RawBuffer* large = Buffer(std::vector<Complex>(256));
    // The destination comes first: here the source is too small, and in the inverse call below it
    // is the destination.
    EXPECT_FALSE(fft.ForwardTransform(large, small));
    EXPECT_TRUE(HasRecord(log, 1, "", "Failed to forward transform FFT."));
    EXPECT_FALSE(fft.InverseTransform(small, large));
    EXPECT_TRUE(HasRecord(log, 1, "", "Failed to inverse transform FFT."));
    EXPECT_FALSE(fft.ForwardTransform(nullptr, large));
}

} // namespace
