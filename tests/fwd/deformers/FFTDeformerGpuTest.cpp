// The FFT deformer's kernels on the 4 x 4 grid and 64 particles against a
// CPU evaluation: each point's deformer-space (x, z) (or its distance from
// the Y axis with "Radial") times the lookup scale reads the spectrum
// lookup, bilinear and wrapped; lattice turbulence damps it, the amount,
// falloff, weight and blend scale it, "Max Displacement" clamps it, and the
// point moves along the deformer's Y axis. The lookup is filled from a
// table of raw values with a fast attack, so its contents are known.
#include "ImageWarpTestSupport.h"
#include "ObjectDeformReference.h"
#include "cloners/CloneSignalReference.h"
#include "support/LogCapture.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/FFTDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"

#include <cmath>
#include <vector>

using namespace TessTest;
namespace DR = TessTest::DeformReference;
namespace OC = Tessarine::Fwd::ObjectCompute;
namespace SR = CloneSignalReference;
using Tessarine::Fwd::FFTDeformerNode;

namespace {

using DR::F3;
using DR::F4;

// The size argument is bytes per element: 16 for an F4 point, 8 for a particle's two packed words.
// Buffers the deformer writes to need writable set. The tests hand the kernels raw pointers from
// Get(), so the returned reference has to stay in scope until the readback is done.
Tessarine::Core::Ref<D3D11::StructuredBuffer> FFTDeformerBuffer(const void* data, uint32_t count, uint32_t size,
                                                                bool writable = false)
{
    return Tessarine::Core::Ref<D3D11::StructuredBuffer>(OC::Make(count, size, data, writable));
}

// The cases below fill this by position, so the field order matters: in {"clamped", 0.37f, 0,
// 0.8f, 0.05f} the last number is max. Fields left out keep these defaults, and a new field
// belongs at the end.
struct FFTDeformerCase {
    const char* name;
    float scale = 0.37f;
    int32_t radial = 0;
    float amount = 0.8f;
    float max = 10.0f;
    bool falloff = false;
    float falloffRange = 2.5f;
    // Scales the move even with the falloff switched off.
    float blend = 1.0f;
    float moveX = 0.0f; // the deformer's place (world space)
};

class FFTDeformerGpuTest : public ImageWarpGpuFixture {
protected:
    // The deformer of the case with its lookup filled: raw values that vary
    // by band and row, taken at once by a fast attack.
    void Configure(FFTDeformerNode& d, const FFTDeformerCase& c)
    {
        // The defaults go in first so that the values set afterwards stand.
        WarpEnvelopeDefaults(d);
        d.m_displacementAmount.SetValue(c.amount);
        d.m_maxDisplacement.SetValue(c.max);
        d.m_blendAmount.SetValue(c.blend);
        d.m_falloffEnabled = c.falloff ? 1 : 0;
        d.m_falloffRange.SetValue(c.falloffRange);
        d.m_radial = c.radial;
        d.m_spectrum.m_lookupScale.SetValue(c.scale);
        d.m_spectrum.m_attack.SetValue(1000.0f);
        d.m_spectrum.m_maxValue.SetValue(1.0f);
        d.m_spectrum.m_maxClamp.SetValue(5.0f);
        d.m_spectrum.m_spikiness.SetValue(1.0f);
        d.m_spectrum.m_scale.SetValue(1.0f);
        std::vector<float> raw(Tessarine::Fwd::SpectrumLookup::kValues);
        // The remainder runs through 0 to 22 before it repeats, so the values span 0.1 to 0.95:
        // index 0 gives 0.1, index 1 about 0.37, index 4 (28 % 23 = 5) about 0.29. The cycle of 23
        // does not line up with the 16 columns, so a swapped or shifted row or column gives
        // different values.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = 0.1f + 0.85f * float((i * 7) % 23) / 22.0f;
        // Step has to precede Upload: the kernel then samples the same contents that Reference
        // reads through GetOutput().
        d.m_spectrum.Step(1.0f, raw.data());
        d.m_spectrum.Upload();
        d.m_worldMatrix.SetIdentity();
        // Row 3 holds the translation, matching the row-vector product in Reference.
        d.m_worldMatrix.m[3][0] = c.moveX;
    }

    // The move of point q: deformer space and back, along its Y axis.
    static F3 Reference(FFTDeformerNode& d, const FFTDeformerCase& c, const F3& q)
    {
        // Depends on the world matrix, so Configure must have run on this deformer before.
        const Tessarine::Core::Matrix44 space = d.GetDeformerSpaceTransform();
        const Tessarine::Core::Matrix44 back = Tessarine::Core::MatrixInverse(nullptr, space);
        const auto mul = [](const F3& v, const Tessarine::Core::Matrix44& m) {
            F3 r;
            for (int k = 0; k < 3; ++k) r[size_t(k)] = v[0] * m.m[0][k] + v[1] * m.m[1][k] + v[2] * m.m[2][k] + m.m[3][k];
            return r;
        };
        F3 p = mul(q, space);
        // With radial both coordinates take the scaled distance, so the lookup is read along its
        // diagonal: p = (0.3, y, 0.4) at scale 0.6 has distance 0.5 and reads u = v = 0.3.
        const float u = c.radial ? std::sqrt(p[0] * p[0] + p[2] * p[2]) * c.scale : p[0] * c.scale;
        const float v = c.radial ? u : p[2] * c.scale;
        const float f = SR::WrappedBilinear(d.m_spectrum.GetOutput(), 16, 32, u, v);
        // Unlike the lookup, the turbulence also depends on the height. It is taken before p[1] is
        // raised, so the move never feeds back into it.
        const float t = SR::LatticeTurbulence({p[0] * c.scale, p[1] * c.scale, p[2] * c.scale});
        DR::Falloff falloff;
        falloff.enabled = c.falloff;
        falloff.range = c.falloffRange;
        falloff.blend = c.blend;
        // The falloff is measured from the undeformed world-space point, so the deformer's place
        // is subtracted here separately: with moveX 0.75 a point at x = 0.75 lies at the centre.
        falloff.transform = DR::Translation4(-c.moveX, 0, 0);
        // The clamp comes last, after falloff and blend. With f = 0.5, t = 0.5, amount 0.8 and a
        // factor of 1 the move is 0.85 * 0.5 * 0.8 = 0.34, which a max of 0.05 cuts to 0.05.
        const float m = std::fmax(-c.max, std::fmin(c.max, (1 - 0.3f * t) * f * c.amount * DR::FalloffFactor(falloff, q)));
        p[1] += m;
        return DR::Sub(mul(p, back), q);
    }
};

TEST_F(FFTDeformerGpuTest, MeshPointsRiseByTheLookupAtTheirPlace)
{
    const FFTDeformerCase cases[] = {
        {"plain"},
        {"scaled past the texture (wraps)", 1.9f},
        {"radial", 0.6f, 1},
        {"clamped", 0.37f, 0, 0.8f, 0.05f},
        {"falloff and blend", 0.37f, 0, 0.8f, 10.0f, true, 2.5f, 0.5f},
        {"moved deformer", 0.37f, 0, 0.8f, 10.0f, true, 3.0f, 1.0f, 0.75f},
    };
    std::vector<F4> points = DR::GridPoints();
    // Heights cycle through 0, 0.25 and 0.5, so the turbulence's dependence on y is tested too.
    for (size_t i = 0; i < points.size(); ++i) points[i][1] = 0.25f * float(i % 3);
    for (const FFTDeformerCase& c : cases) {
        FFTDeformerNode d;
        // Each case gets a new deformer and new buffers, because DeformMesh overwrites the
        // positions in place.
        Configure(d, c);
        std::vector<F4> normals(points.size(), F4{0, 1, 0, 0});
        auto positions = FFTDeformerBuffer(points.data(), uint32_t(points.size()), 16, true);
        auto normalBuffer = FFTDeformerBuffer(normals.data(), uint32_t(normals.size()), 16);
        Tessarine::Fwd::DeformerBuffers buffers;
        buffers.m_positions = positions.Get();
        buffers.m_normals = normalBuffer.Get();
        d.DeformMesh(m_context.get(), buffers);
        const std::vector<F4> got = ReadStructuredBuffer<F4>(positions.Get());
        ASSERT_EQ(got.size(), points.size()) << c.name;
        for (size_t i = 0; i < points.size(); ++i) {
            // Evaluated at the original point, not the one read back.
            const F3 move = Reference(d, c, DR::Xyz(points[i]));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[i][size_t(k)], points[i][size_t(k)] + move[size_t(k)], 4e-3f)
                    << c.name << " point " << i << "." << k;
            EXPECT_EQ(got[i][3], 1.0f) << c.name;
        }
    }
}

TEST_F(FFTDeformerGpuTest, ParticlesRiseInTheirHalfFloatDisplacement)
{
    constexpr uint32_t kCount = 64;
    std::vector<F4> positions;
    std::vector<uint32_t> displacement;
    for (uint32_t i = 0; i < kCount; ++i) {
        // An 8 x 8 grid in x and z, from -1.4 to 1.4 in steps of 0.4.
        positions.push_back({0.4f * float(i % 8) - 1.4f, 0.0f, 0.4f * float(i / 8) - 1.4f, 1.0f});
        displacement.insert(displacement.end(), {0x3800u, 0x3C000000u}); // x 0.5, w 1
    }
    auto positionLife = FFTDeformerBuffer(positions.data(), kCount, 16);
    auto moves = FFTDeformerBuffer(displacement.data(), kCount, 8, true);
    Tessarine::Fwd::ParticleGPUBufferSet set;
    set.m_positionLife = positionLife.Get();
    set.m_displacement = moves.Get();
    set.m_particleCount = kCount;
    FFTDeformerNode d;
    const FFTDeformerCase c{"particles"};
    Configure(d, c);
    d.DeformParticles(m_context.get(), &set);
    const std::vector<uint32_t> got = ReadStructuredBuffer<uint32_t>(moves.Get());
    // Cleared after the readback, so the set goes out of scope holding neither buffer.
    set.m_positionLife = nullptr;
    set.m_displacement = nullptr;
    ASSERT_EQ(got.size(), 2 * kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        // A particle is evaluated where its existing displacement puts it, hence the 0.5 on x. The
        // first one sits at -1.4 + 0.5 = -0.9, giving u = -0.333, which wraps to 0.667.
        const F3 q = {positions[i][0] + 0.5f, 0.0f, positions[i][2]};
        // The displacement started with y = 0, so the stored y is the whole move.
        const float y = Reference(d, c, q)[1];
        // The low half of a particle's first word is x; its second word holds y in the low half
        // and w in the high half.
        EXPECT_EQ(got[2 * i] & 0xFFFFu, 0x3800u) << "x kept";
        EXPECT_EQ(got[2 * i + 1] >> 16, 0x3C00u) << "w carried through";
        EXPECT_NEAR(Tessarine::Core::HalfToFloat(uint16_t(got[2 * i + 1] & 0xFFFFu)), y, 4e-3f + y * 1e-3f)
            << "particle " << i;
    }
}

// Before any sound the lookup is silent: nothing moves. A NaN amount moves
// nothing either, and says so once.
TEST_F(FFTDeformerGpuTest, ASilentLookupOrANaNAmountLeavesThePoints)
{
    const std::vector<F4> points = DR::GridPoints();
    // Declared outside the loop so that it gathers the messages of both passes.
    LogCapture log;
    for (const float amount : {0.8f, std::nanf("")}) {
        FFTDeformerNode d;
        WarpEnvelopeDefaults(d);
        d.m_displacementAmount.SetValue(amount);
        // Only NaN differs from itself. The 0.8 pass uploads without a Step, so the lookup alone
        // must hold the points; the NaN pass fills the lookup, leaving the amount as the sole
        // reason for no move.
        if (amount == amount) d.m_spectrum.Upload(); // silent
        else Configure(d, {"NaN", 0.37f, 0, amount});
        auto positions = FFTDeformerBuffer(points.data(), uint32_t(points.size()), 16, true);
        Tessarine::Fwd::DeformerBuffers buffers;
        buffers.m_positions = positions.Get();
        d.DeformMesh(m_context.get(), buffers);
        const std::vector<F4> got = ReadStructuredBuffer<F4>(positions.Get());
        ASSERT_EQ(got.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(got[i][size_t(k)], points[i][size_t(k)]) << amount << " point " << i;
        // A second run on the same deformer, to show that the warning is not repeated.
        d.DeformMesh(m_context.get(), buffers);
    }
    size_t lines = 0;
    for (const LogRecord& r : log.Records()) lines += r.message.find("is not a number") != std::string::npos;
    // The NaN pass deforms twice but may log one line, and the silent pass none.
    EXPECT_EQ(lines, 1u);
}

} // namespace
