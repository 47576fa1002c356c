// Evaluating 100,000 envelopes per iteration, each with a keyframe track of
// its own: one benchmark per interpolation kind (argument = kind) over
// tracks of a few keys, then longer tracks that take the evenly spaced and
// the binary-search paths of the segment search.

#include "core/math/Keyframe.h"
#include "core/system/Envelope.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

using namespace Tessarine::Core;

namespace {

constexpr int kNumEnvelopes = 100000;

struct EnvelopeSet {
    std::unique_ptr<Envelope[]> envelopes{new Envelope[kNumEnvelopes]};
};

// numKeys keys, 'step' hundredths apart (jittered when irregular), of the
// given kind, repeating after the last key.
std::unique_ptr<EnvelopeSet> MakeSet(int32_t kind, int numKeys, int step, bool irregular)
{
    auto set = std::make_unique<EnvelopeSet>();
    uint32_t seed = 12345;
    for (int e = 0; e < kNumEnvelopes; ++e) {
        auto* track = new Keyframe;
        track->SetNumChannels(1, false);
        track->SetPostBehaviour(kKeyframeRepeat);
        int32_t time = 0;
        for (int k = 0; k < numKeys; ++k) {
            seed = seed * 1664525u + 1013904223u;
            KeyframeKey* key = track->CreateKey();
            key->SetTime(time);
            key->m_values[0] = float(seed >> 16) / 65536.0f;
            key->m_interpolation = kind;
            key->m_tension = 0.1f;
            key->m_inTangent[0] = 0.5f;
            key->m_outTangent[0] = -0.5f;
            key->m_outHandleTime = float(step) / 3.0f;
            key->m_inHandleTime = -float(step) / 3.0f;
            key->m_outHandleValue = 0.2f;
            key->m_inHandleValue = -0.2f;
            track->AddKey(key, false);
            time += irregular ? step / 2 + int32_t(seed % uint32_t(step)) : step;
        }
        track->UpdateKeyIndex();
        Envelope& envelope = set->envelopes[e];
        envelope.SetTrack(track, 0);
        envelope.SetTimeScale(100.0f);
        envelope.SetTimeOffset(float(e % 997));
    }
    return set;
}

float RunOnce(EnvelopeSet& set, float time)
{
    float sum = 0.0f;
    for (int e = 0; e < kNumEnvelopes; ++e) {
        set.envelopes[e].Evaluate(time);
        sum += set.envelopes[e].GetValue();
    }
    return sum;
}

void Run(benchmark::State& state, EnvelopeSet& set)
{
    float time = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunOnce(set, time));
        time += 1.0f / 60.0f;
    }
    state.SetItemsProcessed(state.iterations() * kNumEnvelopes);
}

void BM_EnvelopesByKind(benchmark::State& state)
{
    auto set = MakeSet(int32_t(state.range(0)), 6, 100, false);
    Run(state, *set);
}
BENCHMARK(BM_EnvelopesByKind)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_EnvelopesEvenlySpaced32Keys(benchmark::State& state)
{
    auto set = MakeSet(kKeyframeLinear, 32, 50, false);
    Run(state, *set);
}
BENCHMARK(BM_EnvelopesEvenlySpaced32Keys)->Unit(benchmark::kMillisecond);

void BM_EnvelopesIrregular32Keys(benchmark::State& state)
{
    auto set = MakeSet(kKeyframeLinear, 32, 50, true);
    Run(state, *set);
}
BENCHMARK(BM_EnvelopesIrregular32Keys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
