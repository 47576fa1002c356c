// Evaluating 100,000 envelopes per iteration, each with a keyframe track of
// its own: one benchmark per interpolation kind (argument = kind) over
// tracks of a few keys, then longer tracks that take the evenly spaced and
// the binary-search paths of the segment search.
//
// Each iteration evaluates every envelope twice, alternately: through the
// engine (the time the benchmark reports) and through the reference
// evaluation that searches each segment afresh (counter reference_ms; ratio
// is engine / reference), so that the machine's load hits both alike.
//
// 100,000 tracks of their own take 120 to 600 MB, so every evaluation above
// reads its envelope, track and keys from memory. The warm variant
// evaluates 1,000 envelopes 100 times per iteration (100,000 evaluations,
// 1.3 MB of tracks and keys): the evaluation's own cost, as a project's few
// hundred or thousand envelopes see it from the cache.

#include "core/math/Keyframe.h"
#include "core/system/Envelope.h"

#include "support/KeyframeReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Tessarine::Core;

namespace {

constexpr int kNumEnvelopes = 100000;
constexpr int kNumWarmEnvelopes = 1000;

struct EnvelopeSet {
    explicit EnvelopeSet(int size) : count(size), envelopes(new Envelope[size_t(size)]) {}
    int count;
    std::unique_ptr<Envelope[]> envelopes;
    std::vector<KeyframeReference::ReferenceTrack> references;
};

// numKeys keys, 'step' hundredths apart (jittered when irregular), of the
// given kind, repeating after the last key.
std::unique_ptr<EnvelopeSet> MakeSet(int32_t kind, int numKeys, int step, bool irregular,
                                     int count = kNumEnvelopes)
{
    auto set = std::make_unique<EnvelopeSet>(count);
    uint32_t seed = 12345;
    for (int e = 0; e < count; ++e) {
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
        set->references.emplace_back(*track);
    }
    return set;
}

float RunReference(EnvelopeSet& set, float time)
{
    float sum = 0.0f;
    for (int e = 0; e < set.count; ++e)
        sum += set.references[size_t(e)].Evaluate(time * 100.0f + float(e % 997))[0];
    return sum;
}

float RunOnce(EnvelopeSet& set, float time)
{
    float sum = 0.0f;
    for (int e = 0; e < set.count; ++e) {
        set.envelopes[e].Evaluate(time);
        sum += set.envelopes[e].GetValue();
    }
    return sum;
}

// Every iteration evaluates the set 'passes' times, the time a frame on
// from one pass to the next.
void Run(benchmark::State& state, EnvelopeSet& set, int passes = 1)
{
    using Clock = std::chrono::steady_clock;
    float time = 0.0f;
    double engineSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int p = 0; p < passes; ++p)
            benchmark::DoNotOptimize(RunReference(set, time + float(p) / 60.0f));
        const Clock::time_point middle = Clock::now();
        for (int p = 0; p < passes; ++p)
            benchmark::DoNotOptimize(RunOnce(set, time + float(p) / 60.0f));
        const Clock::time_point end = Clock::now();
        const double engine = std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(engine);
        engineSeconds += engine;
        referenceSeconds += std::chrono::duration<double>(middle - start).count();
        time += float(passes) / 60.0f;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(set.count) * passes);
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["reference_ms"] = 1000.0 * referenceSeconds / n;
    state.counters["ratio"] = referenceSeconds > 0.0 ? engineSeconds / referenceSeconds : 0.0;
}

void BM_EnvelopesByKind(benchmark::State& state)
{
    auto set = MakeSet(int32_t(state.range(0)), 6, 100, false);
    Run(state, *set);
}
BENCHMARK(BM_EnvelopesByKind)->DenseRange(0, 7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EnvelopesEvenlySpaced32Keys(benchmark::State& state)
{
    auto set = MakeSet(kKeyframeLinear, 32, 50, false);
    Run(state, *set);
}
BENCHMARK(BM_EnvelopesEvenlySpaced32Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EnvelopesIrregular32Keys(benchmark::State& state)
{
    auto set = MakeSet(kKeyframeLinear, 32, 50, true);
    Run(state, *set);
}
BENCHMARK(BM_EnvelopesIrregular32Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EnvelopesWarmByKind(benchmark::State& state)
{
    auto set = MakeSet(int32_t(state.range(0)), 6, 100, false, kNumWarmEnvelopes);
    Run(state, *set, kNumEnvelopes / kNumWarmEnvelopes);
}
BENCHMARK(BM_EnvelopesWarmByKind)->DenseRange(0, 7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EnvelopesWarmIrregular32Keys(benchmark::State& state)
{
    auto set = MakeSet(kKeyframeLinear, 32, 50, true, kNumWarmEnvelopes);
    Run(state, *set, kNumEnvelopes / kNumWarmEnvelopes);
}
BENCHMARK(BM_EnvelopesWarmIrregular32Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
