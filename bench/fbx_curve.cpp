// Curve kernel playback: 1,000 curves of 10,000 automatic keys swept frame by frame (30 frames a second) through
// KFCurve::Evaluate with each curve's own search hint, beside a plain cubic Bezier loop over the same segments
// (control values computed once from the curve's tangents, a forward segment walk and de Casteljau per frame).
// The argument is the number of keys a second: 12 (a key every 2.5 frames, the dense case: most frames enter a
// new segment and pay for its tangents) and 6 (a key every 5 frames). The aim: the kernel within 3x of the plain
// loop. Both report the sum of the values so that neither loop is optimised away; items_processed counts
// evaluations. The curves of one argument are built once and dropped when the next argument starts.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxTimeCode.h"

using namespace Tessarine::fbx;

namespace {

constexpr int kCurves = 1000;
constexpr int kKeys = 10000;
constexpr int64_t kFrame = kFbxTicksSecond / 30;

struct PlainCurve {
    std::vector<int64_t> times;
    std::vector<float> control; // four control values per segment
};

struct CurveSet {
    std::vector<KFCurve*> curves;
    std::vector<PlainCurve> plain;
    int64_t end = 0;

    int64_t keyStep;

    explicit CurveSet(int64_t step) : keyStep(step)
    {
        curves.reserve(kCurves);
        plain.resize(kCurves);
        uint32_t seed = 12345;
        for (int c = 0; c < kCurves; ++c) {
            KFCurve* curve = KFCurveCreate();
            for (int k = 0; k < kKeys; ++k) {
                seed = seed * 1664525u + 1013904223u;
                curve->KeyAppendFast(k * keyStep, static_cast<float>(seed >> 8) / 16777216.0f * 10.0f);
            }
            PlainCurve& p = plain[c];
            p.times.resize(kKeys);
            p.control.resize(static_cast<size_t>(kKeys - 1) * 4);
            for (int k = 0; k < kKeys; ++k) p.times[k] = curve->KeyGetTime(k);
            for (int k = 0; k + 1 < kKeys; ++k) {
                const double dt = static_cast<double>(keyStep) / static_cast<double>(kFbxTicksSecond);
                const float v0 = curve->KeyGetValue(k), v1 = curve->KeyGetValue(k + 1);
                p.control[k * 4 + 0] = v0;
                p.control[k * 4 + 1] = static_cast<float>(v0 + curve->KeyGetRightDerivative(k) * dt / 3.0);
                p.control[k * 4 + 2] = static_cast<float>(v1 - curve->KeyGetLeftDerivative(k + 1) * dt / 3.0);
                p.control[k * 4 + 3] = v1;
            }
            curves.push_back(curve);
        }
        end = static_cast<int64_t>(kKeys - 1) * keyStep;
    }
    ~CurveSet()
    {
        for (KFCurve* curve : curves) KFCurveDestroy(curve);
    }
};

CurveSet& Set(int keysPerSecond)
{
    static CurveSet* set = nullptr;
    const int64_t step = kFbxTicksSecond / keysPerSecond;
    if (!set || set->keyStep != step) {
        delete set;
        set = new CurveSet(step);
    }
    return *set;
}

double PlainLerp(double a, double b, double u) { return a + (b - a) * u; }

void BM_KernelSweep(benchmark::State& state)
{
    CurveSet& set = Set(static_cast<int>(state.range(0)));
    int64_t evaluations = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (KFCurve* curve : set.curves) {
            int hint = 0;
            for (int64_t t = 0; t < set.end; t += kFrame) sum += curve->Evaluate(t, &hint);
        }
        benchmark::DoNotOptimize(sum);
        evaluations += static_cast<int64_t>(set.curves.size()) * ((set.end + kFrame - 1) / kFrame);
    }
    state.SetItemsProcessed(evaluations);
}

void BM_PlainBezierSweep(benchmark::State& state)
{
    CurveSet& set = Set(static_cast<int>(state.range(0)));
    int64_t evaluations = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (const PlainCurve& p : set.plain) {
            int k = 0;
            for (int64_t t = 0; t < set.end; t += kFrame) {
                while (p.times[k + 1] <= t) ++k;
                const double u = static_cast<double>(t - p.times[k]) / static_cast<double>(p.times[k + 1] - p.times[k]);
                const float* c = &p.control[static_cast<size_t>(k) * 4];
                const double a = PlainLerp(c[0], c[1], u), b = PlainLerp(c[1], c[2], u), d = PlainLerp(c[2], c[3], u);
                sum += static_cast<float>(PlainLerp(PlainLerp(a, b, u), PlainLerp(b, d, u), u));
            }
        }
        benchmark::DoNotOptimize(sum);
        evaluations += static_cast<int64_t>(set.plain.size()) * ((set.end + kFrame - 1) / kFrame);
    }
    state.SetItemsProcessed(evaluations);
}

} // namespace

BENCHMARK(BM_KernelSweep)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBezierSweep)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelSweep)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBezierSweep)->Arg(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
