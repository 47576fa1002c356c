// The spline emitter on the GPU, seen alone: a two-segment spline of known
// Hermite records, a deterministic system whose dead slots are listed for
// respawn, then the emission and follow passes read back and compared
// with the curve evaluated here.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUSplineEmitterNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <cmath>
#include <vector>

using namespace TessTest;
using SplineEmitter = Tessarine::Fwd::ParticleGPUSplineEmitterNode;

namespace {

constexpr uint32_t kSplineParticles = 64, kSplineBirths = 16;

struct SplineEmitFloat4 {
    float x, y, z, w;
};
struct SplineEmitProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};

struct SplineEmitVec {
    float x, y, z;
};

SplineEmitVec SplineEmitAt(const Tessarine::Fwd::SplineStruct& s, float u)
{
    const float u2 = u * u, u3 = u2 * u;
    const float a = 2 * u3 - 3 * u2 + 1, b = u3 - 2 * u2 + u, c = -2 * u3 + 3 * u2, d = u3 - u2;
    SplineEmitVec v{};
    float* out[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i)
        *out[i] = a * s.m_position[i] + b * s.m_outgoingTangent[i] + c * s.m_nextPosition[i] +
                  d * s.m_incomingTangent[i];
    return v;
}

// The curve at spline time t, as the emitter finds its segment.
SplineEmitVec SplineEmitCurve(const std::vector<Tessarine::Fwd::SplineStruct>& r, float t)
{
    size_t k = r.size() - 1;
    for (size_t j = 0; j + 1 < r.size(); ++j)
        if (t < r[j + 1].m_time) {
            k = j;
            break;
        }
    const float span = r[k].m_nextTime - r[k].m_time;
    return SplineEmitAt(r[k], span > 0 ? (t - r[k].m_time) / span : 0.0f);
}

class ParticleSplineEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (auto [member, size] : {std::pair{&s.m_positionLife, 16u}, {&s.m_velocityTime, 16u}, {&s.m_colour, 8u},
                                    {&s.m_property, 16u}, {&s.m_emissionPosition, 16u}, {&s.m_particleNormal, 8u},
                                    {&s.m_respawnList, 4u}, {&s.m_affectorVelocity, 16u}})
            *member = Make(kSplineParticles, size);
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_respawnOffsets = Make(4, 4);
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = kSplineParticles;
        s.m_deterministic = 1;
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;

        // Knots at (0,0,0), (2,1,0), (3,-1,1) with tangents that bend the
        // segments; knot times 0, 1, 2.
        Tessarine::Scenegraph::SplineKnot knots[3];
        const float p[3][3] = {{0, 0, 0}, {2, 1, 0}, {3, -1, 1}};
        const float t[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, -2, 1}};
        for (int k = 0; k < 3; ++k) {
            const int n = std::min(k + 1, 2);
            knots[k].position = {p[k][0], p[k][1], p[k][2]};
            knots[k].nextPosition = {p[n][0], p[n][1], p[n][2]};
            knots[k].tangent = {t[k][0], t[k][1], t[k][2]};
            knots[k].nextTangent = {t[n][0], t[n][1], t[n][2]};
            knots[k].scale = {1, 1, 1};
            knots[k].up = {0, 1, 0};
            knots[k].startTime = float(k);
            knots[k].endTime = float(n);
        }
        m_spline.SetKnots(knots, 3);
        m_spline.m_endTime = 100000; // in range for 1000 s
        m_spline.BuildPointRecords(m_records);

        m_emitter = std::make_unique<SplineEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        Tessarine::Scenegraph::EnvelopeList envelopes;
        m_emitter->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        m_emitter->m_maxParticleCount.SetValue(float(kSplineBirths));
        m_emitter->m_emissionRate.SetValue(1000.0f);
        m_emitter->m_life.SetValue(50.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
        m_emitter->m_radius.SetValue(0.0f);
        m_emitter->m_radiusRandomness.SetValue(0.0f);
        m_emitter->m_splineTimeMin.SetValue(0.0f);
        m_emitter->m_splineTimeMax.SetValue(5.0f);
        m_emitter->m_splineNode.AddLink(&m_spline);
    }
    void TearDown() override
    {
        m_emitter.reset();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_respawnList, &s.m_affectorVelocity, &s.m_emitterParticleCounts,
              &s.m_respawnOffsets})
            *member = nullptr;
        m_set.reset();
        m_own.clear();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, nullptr));
        buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }
    template <class T>
    void Write(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }

    // Every slot dead and listed for respawn, then one emission.
    void Emit()
    {
        m_set->ResetMaterials();
        m_set->m_stepDelta = 0.25f;
        m_emitter->RegisterMaterial(m_set.get());
        std::vector<uint32_t> dead(kSplineParticles);
        for (uint32_t p = 0; p < kSplineParticles; ++p) dead[p] = p;
        Write(m_set->m_respawnList, dead);
        Write(m_set->m_positionLife, std::vector<SplineEmitFloat4>(kSplineParticles, {0, 0, 0, 0}));
        Write(m_set->m_emitterParticleCounts, std::vector<uint32_t>(256, 0));
        Write(m_set->m_respawnOffsets, std::vector<uint32_t>(4, 0));
        const uint32_t words[4] = {kSplineParticles, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        m_emitter->ReleaseEmissionCounter();
        m_emitter->EnsureEmissionCounter();
        m_emitter->Emit(m_context.get(), m_set.get());
    }

    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
    std::unique_ptr<SplineEmitter> m_emitter;
    Tessarine::Fwd::SplineNode m_spline;
    std::vector<Tessarine::Fwd::SplineStruct> m_records;
};

TEST_F(ParticleSplineEmitterGpuTest, BirthsSitOnTheHermiteCurveOrOneRadiusOffIt)
{
    const float end = m_records.back().m_time;
    for (float radius : {0.0f, 0.5f}) {
        SCOPED_TRACE(radius);
        m_emitter->m_radius.SetValue(radius);
        Emit();
        const auto positions = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_positionLife);
        const auto emission = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_emissionPosition);
        const auto properties = ReadStructuredBuffer<SplineEmitProperties>(m_set->m_property);
        float lowest = 1e9f, highest = -1e9f;
        for (uint32_t p = 0; p < kSplineBirths; ++p) {
            SCOPED_TRACE(p);
            const float t = emission[p].w;
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, end) << "an open spline clamps the time range to its end";
            const SplineEmitVec c = SplineEmitCurve(m_records, t);
            const float gap = std::sqrt((positions[p].x - c.x) * (positions[p].x - c.x) +
                                        (positions[p].y - c.y) * (positions[p].y - c.y) +
                                        (positions[p].z - c.z) * (positions[p].z - c.z));
            EXPECT_NEAR(gap, radius, 1e-3f);
            EXPECT_FLOAT_EQ(positions[p].w, 50.0f);
            EXPECT_EQ(properties[p].lineIndex, 0xFFFFFFFFu);
            EXPECT_EQ(properties[p].materialIndex & 255u, m_emitter->GetMaterialIndex());
        }
        EXPECT_LT(lowest, 0.5f * end);
        EXPECT_GT(highest, 0.5f * end) << "births spread over the spline";
        EXPECT_EQ(positions[kSplineBirths].w, 0.0f) << "no more than the budget";
    }
}

TEST_F(ParticleSplineEmitterGpuTest, TimeRangeClampsToTheEndOfAnOpenSpline)
{
    // Both ends past the end: every birth sits at the end, (end - 0.0001, end).
    m_emitter->m_splineTimeMin.SetValue(7.0f);
    m_emitter->m_splineTimeMax.SetValue(9.0f);
    Emit();
    const auto positions = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_positionLife);
    const auto emission = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_emissionPosition);
    const float end = m_records.back().m_time;
    const SplineEmitVec c = SplineEmitCurve(m_records, end);
    for (uint32_t p = 0; p < kSplineBirths; ++p) {
        EXPECT_NEAR(emission[p].w, end, 2e-4f);
        EXPECT_NEAR(positions[p].x, c.x, 1e-2f);
        EXPECT_NEAR(positions[p].y, c.y, 1e-2f);
        EXPECT_NEAR(positions[p].z, c.z, 1e-2f);
    }
}

TEST_F(ParticleSplineEmitterGpuTest, ALoopingSplineWrapsBirthsAroundItsStart)
{
    // The loop ends at the last knot's end time (2): times 2.5 .. 3.5 wrap to 0.5 .. 1.5.
    m_spline.m_looping = true;
    m_emitter->m_splineTimeMin.SetValue(2.5f);
    m_emitter->m_splineTimeMax.SetValue(3.5f);
    Emit();
    const auto positions = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_positionLife);
    const auto emission = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_emissionPosition);
    for (uint32_t p = 0; p < kSplineBirths; ++p) {
        SCOPED_TRACE(p);
        EXPECT_GE(emission[p].w, 0.5f - 1e-5f);
        EXPECT_LE(emission[p].w, 1.5f + 1e-5f);
        const SplineEmitVec c = SplineEmitCurve(m_records, emission[p].w);
        EXPECT_NEAR(positions[p].x, c.x, 1e-3f);
        EXPECT_NEAR(positions[p].y, c.y, 1e-3f);
        EXPECT_NEAR(positions[p].z, c.z, 1e-3f);
    }
}

TEST_F(ParticleSplineEmitterGpuTest, FollowPassPushesAlongTheCurveAndStoresTheNewTime)
{
    m_emitter->m_splineTimeMax.SetValue(1.0f);
    Emit();
    const auto born = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_emissionPosition);
    const struct {
        float m_rate;
        float m_amount;
    } cases[] = {{0.0f, 1.0f}, {2.0f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_rate);
        Write(m_set->m_emissionPosition, born);
        Write(m_set->m_affectorVelocity, std::vector<SplineEmitFloat4>(kSplineParticles, {0, 0, 0, 0}));
        m_emitter->m_followSplineRate.SetValue(c.m_rate);
        m_emitter->m_followSplineAmount.SetValue(c.m_amount);
        m_emitter->ApplyAffector(m_context.get(), m_set.get());
        const auto moved = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_emissionPosition);
        const auto affector = ReadStructuredBuffer<SplineEmitFloat4>(m_set->m_affectorVelocity);
        for (uint32_t p = 0; p < kSplineBirths; ++p) {
            SCOPED_TRACE(p);
            const float t0 = born[p].w, t1 = std::min(t0 + c.m_rate * 0.25f, m_records.back().m_time);
            EXPECT_NEAR(moved[p].w, t1, 1e-5f);
            const SplineEmitVec a = SplineEmitCurve(m_records, t0), b = SplineEmitCurve(m_records, t1);
            EXPECT_NEAR(affector[p].x, (b.x - a.x) * c.m_amount, 1e-4f);
            EXPECT_NEAR(affector[p].y, (b.y - a.y) * c.m_amount, 1e-4f);
            EXPECT_NEAR(affector[p].z, (b.z - a.z) * c.m_amount, 1e-4f);
        }
        EXPECT_EQ(affector[kSplineBirths].x, 0.0f) << "dead particles are left alone";
    }
}

} // namespace
