// The spline emitter on the GPU, seen alone: a two-segment spline of known
// Hermite records, a deterministic system whose dead slots are listed for
// respawn, then the emission and follow passes read back and compared
// with the curve evaluated here.

#include "ParticleBirthTestSupport.h"

#include "fwd/particles/ParticleGPUSplineEmitterNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <cmath>
#include <vector>

using namespace TessTest;
using SplineEmitter = Tessarine::Fwd::ParticleGPUSplineEmitterNode;

namespace {

// The pool holds four times as many slots as one emission fills, so slot 16 is known to stay dead
// and the tests can probe it for births or pushes past the budget.
constexpr uint32_t kSplineParticles = 64, kSplineBirths = 16;

struct SplineEmitVec {
    float x, y, z;
};

// Blends one record's two end points and two tangents with the cubic Hermite weights. At u = 0
// only the start point counts and at u = 1 only the next one. At u = 0.5 the weights a, b, c, d
// are 0.5, 0.125, 0.5 and -0.125.
SplineEmitVec SplineEmitAt(const Tessarine::Fwd::SplineStruct& s, float u)
{
    const float u2 = u * u, u3 = u2 * u;
    const float a = 2 * u3 - 3 * u2 + 1, b = u3 - 2 * u2 + u, c = -2 * u3 + 3 * u2, d = u3 - u2;
    SplineEmitVec v{};
    // The result has named members while the records hold arrays, so these pointers let one loop
    // fill all three axes.
    float* out[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i)
        *out[i] = a * s.m_position[i] + b * s.m_outgoingTangent[i] + c * s.m_nextPosition[i] +
                  d * s.m_incomingTangent[i];
    return v;
}

// The curve at spline time t, as the emitter finds its segment.
SplineEmitVec SplineEmitCurve(const std::vector<Tessarine::Fwd::SplineStruct>& r, float t)
{
    // Needs at least one record. The last one is the fallback for times at or past its start;
    // otherwise the first record whose successor starts after t wins. With times 0, 1, 2, t = 0.5
    // gives record 0, t = 1 gives record 1 and t = 2 gives record 2.
    size_t k = r.size() - 1;
    for (size_t j = 0; j + 1 < r.size(); ++j)
        if (t < r[j + 1].m_time) {
            k = j;
            break;
        }
    // The last knot starts and ends at 2, so its span is zero. Using u = 0 there avoids the
    // division and yields the knot's own position.
    const float span = r[k].m_nextTime - r[k].m_time;
    return SplineEmitAt(r[k], span > 0 ? (t - r[k].m_time) / span : 0.0f);
}

class ParticleSplineEmitterGpuTest : public ParticleBirthGpuFixture {
protected:
    void SetUp() override
    {
        ParticleBirthGpuFixture::SetUp();
        MakeParticleBuffers(kSplineParticles);

        // Knots at (0,0,0), (2,1,0), (3,-1,1) with tangents that bend the
        // segments; knot times 0, 1, 2.
        Tessarine::Scenegraph::SplineKnot knots[3];
        const float p[3][3] = {{0, 0, 0}, {2, 1, 0}, {3, -1, 1}};
        const float t[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, -2, 1}};
        for (int k = 0; k < 3; ++k) {
            // The last knot has no successor and names itself as the next one: the pairs are 0-1,
            // 1-2 and 2-2.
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
        // A snapshot for the CPU side, taken after the knots are set. Later changes to the spline,
        // such as turning on looping, do not reach it.
        m_spline.BuildPointRecords(m_records);

        m_emitter = std::make_unique<SplineEmitter>();
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body.
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        ParticleBirthBuffers::Configure(*m_emitter, m_emitter->m_life, m_emitter->m_lifeRandomness,
                                        m_emitter->m_randomness, m_emitter->m_emissionRate, kSplineBirths);
        // With no radius and no spread, births lie on the curve itself until a test raises the
        // radius.
        m_emitter->m_radius.SetValue(0.0f);
        m_emitter->m_radiusRandomness.SetValue(0.0f);
        m_emitter->m_splineTimeMin.SetValue(0.0f);
        // Deliberately past the spline's end at 2, so the default range already exercises the
        // clamp.
        m_emitter->m_splineTimeMax.SetValue(5.0f);
        m_emitter->m_splineNode.AddLink(&m_spline);
    }
    void TearDown() override
    {
        // The emitter links to m_spline, which is declared after it and would be destroyed first.
        // Resetting it here lets it go while the spline and the base fixture still stand.
        m_emitter.reset();
        ParticleBirthGpuFixture::TearDown();
    }

    // Every slot dead and listed for respawn, then one emission.
    void Emit()
    {
        // The follow test relies on this step of 0.25 when it works out how far a spline time
        // advances.
        Step(*m_emitter, [&] { m_emitter->Emit(m_context.get(), m_set); }, false, 0.25f);
    }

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
        const auto positions = ReadStructuredBuffer<BirthFloat4>(m_set->m_positionLife);
        const auto emission = ReadStructuredBuffer<BirthFloat4>(m_set->m_emissionPosition);
        const auto properties = ReadStructuredBuffer<BirthProperties>(m_set->m_property);
        float lowest = 1e9f, highest = -1e9f;
        for (uint32_t p = 0; p < kSplineBirths; ++p) {
            SCOPED_TRACE(p);
            // The w component carries the spline time of the birth, which lets the CPU evaluate
            // the same point without knowing the shader's random numbers.
            const float t = emission[p].w;
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, end) << "an open spline clamps the time range to its end";
            const SplineEmitVec c = SplineEmitCurve(m_records, t);
            // Only the distance is compared, since the direction of the offset is random. Radius
            // randomness is zero, so the distance must equal the radius.
            const float gap = std::sqrt((positions[p].x - c.x) * (positions[p].x - c.x) +
                                        (positions[p].y - c.y) * (positions[p].y - c.y) +
                                        (positions[p].z - c.z) * (positions[p].z - c.z));
            EXPECT_NEAR(gap, radius, 1e-3f);
            EXPECT_FLOAT_EQ(positions[p].w, 50.0f);
            EXPECT_EQ(properties[p].lineIndex, 0xFFFFFFFFu);
            EXPECT_EQ(properties[p].materialIndex & 255u, m_emitter->GetMaterialIndex());
        }
        // With the end at 2, at least one birth must fall before time 1 and one after it.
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
    const auto positions = ReadStructuredBuffer<BirthFloat4>(m_set->m_positionLife);
    const auto emission = ReadStructuredBuffer<BirthFloat4>(m_set->m_emissionPosition);
    const float end = m_records.back().m_time;
    // Time 2 selects the zero-length last record, so the expected point is the last knot, (3, -1,
    // 1).
    const SplineEmitVec c = SplineEmitCurve(m_records, end);
    for (uint32_t p = 0; p < kSplineBirths; ++p) {
        EXPECT_NEAR(emission[p].w, end, 2e-4f);
        // Looser than the curve test, because a birth may sit slightly before the end and so a
        // little short of the last knot.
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
    const auto positions = ReadStructuredBuffer<BirthFloat4>(m_set->m_positionLife);
    const auto emission = ReadStructuredBuffer<BirthFloat4>(m_set->m_emissionPosition);
    for (uint32_t p = 0; p < kSplineBirths; ++p) {
        SCOPED_TRACE(p);
        // Clamping instead of wrapping would put the births at 2, outside these bounds. The small
        // margin allows for rounding in the wrap.
        EXPECT_GE(emission[p].w, 0.5f - 1e-5f);
        EXPECT_LE(emission[p].w, 1.5f + 1e-5f);
        // The wrapped range crosses the knot at time 1, so both segments can be checked against
        // the records built before looping was set.
        const SplineEmitVec c = SplineEmitCurve(m_records, emission[p].w);
        EXPECT_NEAR(positions[p].x, c.x, 1e-3f);
        EXPECT_NEAR(positions[p].y, c.y, 1e-3f);
        EXPECT_NEAR(positions[p].z, c.z, 1e-3f);
    }
}

TEST_F(ParticleSplineEmitterGpuTest, FollowPassPushesAlongTheCurveAndStoresTheNewTime)
{
    // Births start in 0..1, so the largest advance below, 2 x 0.25 = 0.5, ends at 1.5 at most and
    // stays short of the spline's end.
    m_emitter->m_splineTimeMax.SetValue(1.0f);
    Emit();
    // Kept because the pass overwrites these times; each case starts again from the same births.
    const auto born = ReadStructuredBuffer<BirthFloat4>(m_set->m_emissionPosition);
    const struct {
        float m_rate;
        float m_amount;
    } cases[] = {{0.0f, 1.0f}, {2.0f, 0.5f}};
    // A rate of 0 must leave times and velocities unchanged even at full amount. The second case
    // advances each time by 0.5 and pushes by half the distance covered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_rate);
        m_buffers->Write(m_set->m_emissionPosition, born);
        // Cleared so that the values read back come from this pass alone.
        m_buffers->Write(m_set->m_affectorVelocity, std::vector<BirthFloat4>(kSplineParticles, {0, 0, 0, 0}));
        m_emitter->m_followSplineRate.SetValue(c.m_rate);
        m_emitter->m_followSplineAmount.SetValue(c.m_amount);
        m_emitter->ApplyAffector(m_context.get(), m_set);
        const auto moved = ReadStructuredBuffer<BirthFloat4>(m_set->m_emissionPosition);
        const auto affector = ReadStructuredBuffer<BirthFloat4>(m_set->m_affectorVelocity);
        for (uint32_t p = 0; p < kSplineBirths; ++p) {
            SCOPED_TRACE(p);
            // A birth at 0.75 moves to 1.25 at rate 2, crossing into the second segment, so start
            // and end points are each looked up in their own record.
            const float t0 = born[p].w, t1 = std::min(t0 + c.m_rate * 0.25f, m_records.back().m_time);
            EXPECT_NEAR(moved[p].w, t1, 1e-5f);
            const SplineEmitVec a = SplineEmitCurve(m_records, t0), b = SplineEmitCurve(m_records, t1);
            // The expected push is the straight difference between the two curve points times the
            // amount, not divided by the time step.
            EXPECT_NEAR(affector[p].x, (b.x - a.x) * c.m_amount, 1e-4f);
            EXPECT_NEAR(affector[p].y, (b.y - a.y) * c.m_amount, 1e-4f);
            EXPECT_NEAR(affector[p].z, (b.z - a.z) * c.m_amount, 1e-4f);
        }
        EXPECT_EQ(affector[kSplineBirths].x, 0.0f) << "dead particles are left alone";
    }
}

} // namespace
