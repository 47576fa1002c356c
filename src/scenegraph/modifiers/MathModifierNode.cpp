/*
 * Computes a wave or noise value from a time and stores it as the node's value. Step, run from
 * Update and ProcessFrame, advances a private timer; ApplyToEnvelope chooses between that timer
 * and the owner's time, calls ComputeWave and may integrate the result. The noise forms draw on a
 * random table and a Perlin generator shared by all Math nodes, which the first constructor call
 * sets up.
 */
#include "scenegraph/modifiers/MathModifierNode.h"

#include "core/math/PerlinNoise.h"
#include "scenegraph/RenderContext.h"

#include <initializer_list>
#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_mathModifierNodeListed =
        ListParameterTable("MathModifierNode", kMathModifierNodeParameters);

} // namespace

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kTwoPower32Inverse = 2.3283064365386963e-10f;

// Unsigned arithmetic wraps at 32 bits by definition, so the same input gives the same result on
// every run.
uint32_t Hash(uint32_t i)
{
    uint32_t a = (i ^ 0xBC602Fu) * 0x9E3779B9u;
    a = a ^ (a >> 26) ^ (a << 6);
    a = a * 0x9E3779B9u;
    return a + ((a >> 12) ^ (a << 5));
}

// Built by the first Math node constructed (main thread, document load).
float g_randomTable[MathModifierNode::kRandomTableSize];
bool g_randomTableBuilt = false;

// Whole part of v toward zero; values beyond the 64-bit range (and NaN)
// count as 0 so that the conversion stays defined.
int64_t TruncateToInt64(double v)
{
    // Written as a negated range test so that NaN, which fails every comparison, takes this branch
    // as well.
    if (!(v > -9.0e18 && v < 9.0e18))
        return 0;
    return int64_t(v);
}

} // namespace

float HashToUnit(uint32_t n, float min, float max)
{
    // The factor is 2 to the power of -32, so a hash of 2147483648 lands midway between min and
    // max. The very highest hashes round up to 2 to the power of 32 as floats, so max itself can
    // come out.
    return min + float(Hash(n)) * (max - min) * kTwoPower32Inverse;
}

MathModifierNode::MathModifierNode()
{
    NameParameters(*this, kMathModifierNodeParameters);
    if (!g_randomTableBuilt) {
        // Spreads the hashes over -1 to 1: hash 0 gives -1 and 2147483648 gives 0.
        for (uint32_t i = 0; i < uint32_t(kRandomTableSize); ++i)
            g_randomTable[i] = float(Hash(i)) * 2.0f * kTwoPower32Inverse - 1.0f;
        g_randomTableBuilt = true;
        Core::g_perlinNoise.Init(0);
    }
}

// The mask wraps negative indices too: -1 reads entry 4095. It works only while the table size is
// a power of two and the mask is that size less one.
float MathModifierNode::GetRandomTableEntry(int64_t i) { return g_randomTable[uint64_t(i) & 4095u]; }

void MathModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void MathModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void MathModifierNode::Step(const RenderContext* context)
{
    m_timer += double(m_speed.GetValue()) * double(context->m_deltaTime);
    const float reset = m_resetTimer.GetValue();
    // Fires on the rise only, so a value held at 1 lets the timer run on. Exactly 0.5 neither
    // fires nor arms the reset.
    if (reset > 0.5f && m_previousResetTimer < 0.5f)
        m_timer = 0.0;
    m_previousResetTimer = reset;
}

void MathModifierNode::ResetState()
{
    m_timer = 0.0;
    m_integral = 0.0;
    // With this forgotten, a "Reset Timer" that is still high counts as a new rise at the next
    // Step.
    m_previousResetTimer = 0.0f;
}

float MathModifierNode::InterpolatedNoise(float t) const
{
    const int64_t b = TruncateToInt64(t);
    const float f = float(double(t) - double(b));
    const float p0 = GetRandomTableEntry(b - 1);
    const float p1 = GetRandomTableEntry(b);
    const float p2 = GetRandomTableEntry(b + 1);
    const float p3 = GetRandomTableEntry(b + 2);
    const float d = (p3 - p2) - (p0 - p1);
    // The cubic gives p1 at f = 0 and p2 at f = 1, so neighbouring pieces meet. For t = 2.25, b is
    // 2, f is 0.25 and entries 1 to 4 are used.
    return d * f * f * f + ((p0 - p1) - d) * f * f + (p2 - p0) * f + p1;
}

float MathModifierNode::ComputeWave(float x) const
{
    const float t = m_timeOffset.GetValue() + x;
    const double angle = kTwoPi * double(t);
    float h = 0.0f;
    switch (m_function) {
    case kSine:
        h = float(std::sin(angle));
        break;
    case kCosine:
        h = float(std::cos(angle));
        break;
    case kInterpolatedNoise:
        h = InterpolatedNoise(t);
        break;
    case kSquare:
        // The threshold of 0.05 keeps the wave high for about 48 percent of a period, and low at t
        // = 0.
        h = std::sin(angle) >= 0.05 ? 1.0f : 0.0f;
        break;
    case kSquareInverted:
        h = std::sin(angle) >= 0.05 ? 0.0f : 1.0f;
        break;
    case kRandomNoise:
        // The value holds for a hundredth of a time unit: 0.231 and 0.237 both hash 23.
        h = HashToUnit(uint32_t(TruncateToInt64(double(t) * 100.0)));
        break;
    case kPerlinNoise:
        // Set before every read because the generator is shared and another node may have left a
        // different octave count.
        Core::g_perlinNoise.SetOctaves(unsigned(std::clamp(m_octaves, 1, 16)));
        h = 2.0f * Core::g_perlinNoise.Fractal1(t);
        break;
    case kSaw:
        h = std::fmod(t, 1.0f);
        break;
    case kTriangle:
        // For t = 0.75 this is 1.5, which the fold below turns into 0.5, the same as at t = 0.25.
        h = 2.0f * std::fmod(t, 1.0f);
        if (h > 1.0f)
            h = 2.0f - h;
        break;
    default:
        break;
    }
    const float scaled = m_scale.GetValue() * h;
    // The absolute value is taken before the offset is added, so a negative offset can still bring
    // the result below 0.
    return m_offset.GetValue() + (m_absolute ? std::fabs(scaled) : scaled);
}

void MathModifierNode::SampleCurve(std::vector<float>& out, float from, float to, int32_t steps, float) const
{
    out.clear();
    if (steps <= 0)
        return;
    out.reserve(size_t(steps));
    for (int32_t i = 0; i < steps; ++i) {
        // A single step would divide by zero, so it samples `from` alone. Five steps from 0 to 1
        // sample 0, 0.25, 0.5, 0.75 and 1.
        const float u = steps > 1 ? float(i) / float(steps - 1) : 0.0f;
        out.push_back(ComputeWave(from + (to - from) * u));
    }
}

void MathModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                       bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    // The timer already has the speed accumulated in it by Step, so only the owner's time is
    // multiplied here.
    const float x = m_timeMode == 1 ? m_speed.GetValue() * ownerTime : float(m_timer);
    float h = ComputeWave(x);
    if (!m_direct) {
        // A wave held at 1 adds up to 1 per second. A null context adds nothing, leaving the sum
        // as it was.
        m_integral += double(context ? context->m_deltaTime : 0.0f) * double(h);
        h = float(m_integral);
    }
    StoreValue(h);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
