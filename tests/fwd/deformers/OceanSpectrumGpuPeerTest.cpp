// The ocean spectrum: its Phillips tables against the CPU reference, the
// 128 x 128 inverse transform of the spectrum at a time against FFTW (an
// unscaled backward transform), the displacement (minus its real part) and
// choppiness maps made from it, and the failed transform that keeps the
// last good maps.
#include "OceanWaveReference.h"
#include "SurfaceDeformerTestSupport.h"

#include "core/system/LogMessage.h"
#include "d3d11/FFT.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/deformers/OceanSpectrum.h"
#include "support/LogCapture.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

using namespace TessTest;
namespace Ocean = TessTest::OceanReference;

namespace {

// The unscaled inverse transform (sum over frequencies of e^(+2 pi i)).
std::vector<std::complex<double>> OceanSpectrumInverse(const std::vector<std::complex<double>>& spectrum)
{
    // FFTW takes non-const pointers, so the input is copied first; the casts hold because
    // std::complex<double> has the memory layout of fftw_complex. FFTW_ESTIMATE plans without
    // touching the arrays, which is why they can be filled beforehand; a measuring plan would
    // overwrite them.
    std::vector<std::complex<double>> in = spectrum, out(in.size());
    fftw_plan plan = fftw_plan_dft_2d(Ocean::kN, Ocean::kN, reinterpret_cast<fftw_complex*>(in.data()),
                                      reinterpret_cast<fftw_complex*>(out.data()), FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

class OceanSpectrumGpuPeerTest : public SurfaceDeformerGpuFixture {
protected:
    // A wrong size is reported but the values are returned all the same, so a caller that indexes
    // them must first check that they are not empty.
    std::vector<float> Floats(D3D11::Texture* texture, size_t channels)
    {
        std::vector<float> values = TextureFloats(texture);
        EXPECT_EQ(values.size(), size_t(Ocean::kN * Ocean::kN) * channels);
        return values;
    }
    // Copies the complex heights out of the GPU buffer at 8 bytes each, 128 x 128 x 8 = 131072
    // bytes in all. A null or short buffer gives an empty vector, which the caller's size check
    // catches before anything is indexed.
    std::vector<std::complex<float>> Heights(D3D11::RawBuffer* buffer)
    {
        std::vector<std::complex<float>> values(Ocean::kN * Ocean::kN);
        if (!buffer) return {};
        const std::vector<uint8_t> bytes = ReadBuffer(buffer->GetBuffer());
        if (bytes.size() < values.size() * 8) return {};
        std::memcpy(values.data(), bytes.data(), values.size() * 8);
        return values;
    }
};

TEST(OceanSpectrumTablesTest, PhillipsTablesMatchTheReference)
{
    Fwd::OceanSpectrum spectrum;
    const Fwd::OceanSpectrum::Tables& tables = spectrum.GetTables();
    const Ocean::Tables expected = Ocean::Phillips();
    // The amplitudes are stored as real and imaginary pairs, so entry i of the reference sits at i
    // * 2 and i * 2 + 1.
    ASSERT_EQ(tables.m_h0.size(), expected.h0.size() * 2);
    ASSERT_EQ(tables.m_angularFrequency.size(), expected.omega.size());
    double worst = 0.0, largest = 0.0;
    for (size_t i = 0; i < expected.h0.size(); ++i) {
        worst = std::max({worst, std::fabs(double(tables.m_h0[i * 2]) - expected.h0[i].real()),
                          std::fabs(double(tables.m_h0[i * 2 + 1]) - expected.h0[i].imag())});
        largest = std::max(largest, double(std::abs(expected.h0[i])));
    }
    // The error is judged relative to the largest amplitude, so that amplitude must itself be
    // clearly above zero; at 0.01 the allowed error would be 1e-6.
    EXPECT_GT(largest, 0.01);
    EXPECT_LT(worst, largest * 1e-4);
    // The zero frequency carries no wave; the last row and column of the
    // frequency tables are unused.
    const size_t centre = size_t(Ocean::kN / 2) * Ocean::kTable + Ocean::kN / 2;
    EXPECT_EQ(tables.m_h0[centre * 2], 0.0f);
    EXPECT_EQ(tables.m_angularFrequency[size_t(Ocean::kTable) * Ocean::kTable - 1], 0.0f);
    for (size_t i = 0; i < expected.omega.size(); ++i) {
        // The small constant covers entries whose reference is 0, where a purely relative
        // tolerance would allow no error at all.
        ASSERT_NEAR(tables.m_angularFrequency[i], expected.omega[i], 1e-4f * expected.omega[i] + 1e-6f) << i;
        ASSERT_NEAR(tables.m_inverseWavenumber[i], expected.inverseK[i], 1e-5f * expected.inverseK[i] + 1e-6f)
            << i;
    }
    // Every spectrum is the same sea.
    Fwd::OceanSpectrum other;
    EXPECT_EQ(other.GetTables().m_h0, tables.m_h0);
}

TEST_F(OceanSpectrumGpuPeerTest, TheInverseTransformAndMapsMatchFftw)
{
    Fwd::OceanSpectrum spectrum;
    const Ocean::Tables tables = Ocean::Phillips();
    for (float time : {0.0f, 3.7f}) {
        SCOPED_TRACE(time);
        m_context->m_time = time;
        ASSERT_TRUE(spectrum.Update(m_context.get()));
        // The spectrum runs at a tenth of the context's time, so 3.7 is compared with the
        // reference at 0.37.
        const std::vector<std::complex<double>> expected =
            OceanSpectrumInverse(Ocean::SpectrumAt(tables, double(time) * 0.1));
        const std::vector<std::complex<float>> heights = Heights(spectrum.GetHeightResult());
        ASSERT_EQ(heights.size(), expected.size());
        double largest = 0.0, worst = 0.0;
        for (size_t i = 0; i < expected.size(); ++i) {
            largest = std::max(largest, std::abs(expected[i]));
            worst = std::max(worst, std::abs(std::complex<double>(heights[i]) - expected[i]));
        }
        EXPECT_GT(largest, 0.1);
        EXPECT_LT(worst, largest * 2e-4) << "the transform of the spectrum at the time";

        const std::vector<float> displacement = Floats(spectrum.GetDisplacementTexture(), 1);
        const std::vector<float> choppy = Floats(spectrum.GetChoppyTexture(), 2);
        ASSERT_FALSE(displacement.empty());
        ASSERT_FALSE(choppy.empty());
        for (size_t i = 0; i < expected.size(); ++i) {
            // The maps are compared with the heights read back from the GPU, not with FFTW, so the
            // transform's own error does not enter. Negation is exact and allows a test for
            // equality, while the product with 0.07 may round. A real part of 2 gives a
            // displacement of -2 and 0.14 in both choppy channels.
            ASSERT_EQ(displacement[i], -heights[i].real()) << i;
            ASSERT_FLOAT_EQ(choppy[i * 2], heights[i].real() * 0.07f) << i;
            ASSERT_EQ(choppy[i * 2], choppy[i * 2 + 1]) << i;
        }
    }
}

TEST_F(OceanSpectrumGpuPeerTest, AFailedTransformKeepsTheLastMapsAndLogsOnce)
{
    Fwd::OceanSpectrum spectrum;
    m_context->m_time = 2.0f;
    ASSERT_TRUE(spectrum.Update(m_context.get()));
    D3D11::Texture* displacement = spectrum.GetDisplacementTexture();
    const std::vector<float> before = Floats(displacement, 1);
    ASSERT_NE(spectrum.GetFFT(), nullptr);
    // Without its transform the spectrum fails both later updates. The time also moves from 2 to
    // 5, so that maps drawn anew would differ from the saved ones.
    spectrum.GetFFT()->Release();

    LogCapture log;
    m_context->m_time = 5.0f;
    EXPECT_FALSE(spectrum.Update(m_context.get()));
    // The second failure still counts but adds no record: the count reaches 2 while the log stays
    // at 1.
    EXPECT_FALSE(spectrum.Update(m_context.get()));
    EXPECT_EQ(spectrum.GetFailureCount(), 2u);
    int records = 0;
    for (const LogRecord& record : log.Records()) records += record.file == "Fwd\\OceanSpectrum";
    EXPECT_EQ(records, 1) << "one record for the failures";
    EXPECT_EQ(spectrum.GetDisplacementTexture(), displacement);
    // The same texture pointer alone would not show that its texels were left as they were, so the
    // contents are compared exactly too.
    EXPECT_EQ(Floats(spectrum.GetDisplacementTexture(), 1), before) << "the last good waves stay";
}

} // namespace
