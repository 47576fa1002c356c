// A generated effect of about 2,000 lines with 10 techniques: the time to
// compile it from source (front end, glslang, SPIRV-Cross), to create it on
// the device from source, and to re-create it from its compiled blob, which
// skips every compile step but the driver's; and six such effects (each a
// little different) compiled one after another or started together in the
// background, as a document's start asks for them.
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectCompiler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::Platform::Gpu;

namespace {

std::string GenerateEffect()
{
    std::string fx;
    fx += "float4x4 WorldViewProj : WORLDVIEWPROJECTION;\nfloat Time : TIME;\nfloat4 Tint[8];\n";
    fx += "Texture2D Image : COLOURTEXTURE;\nSamplerState Linear { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };\n";
    fx += "BlendState Alpha { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; };\n";
    fx += "struct VIn { float3 Pos : POSITION; float3 Normal : NORMAL; float2 Uv : TEXCOORD0; };\n";
    fx += "struct VOut { float4 Pos : SV_Position; float3 Normal : NORMAL; float2 Uv : TEXCOORD0; };\n";
    // Helper functions, each a dozen lines, used by the entry points.
    int lines = 8;
    int helpers = 0;
    while (lines < 1900) {
        char f[1024];
        std::snprintf(f, sizeof(f),
                      "float3 Helper%d(float3 v, float t)\n{\n    float3 r = v;\n"
                      "    r.x += sin(t * %d.0 + v.y) * 0.01;\n    r.y += cos(t * %d.0 + v.z) * 0.01;\n"
                      "    r.z += sin(t + v.x * %d.0) * 0.01;\n    if (r.x > 1.0)\n        r.x -= 1.0;\n"
                      "    r = normalize(r + 0.001);\n    r *= 1.0 + 0.001 * %d.0;\n    return r;\n}\n\n",
                      helpers, helpers + 1, helpers + 2, helpers + 3, helpers);
        fx += f;
        lines += 13;
        ++helpers;
    }
    for (int t = 0; t < 10; ++t) {
        char f[2048];
        std::snprintf(f, sizeof(f),
                      "VOut VS%d(VIn v)\n{\n    VOut o;\n    float3 p = Helper%d(v.Pos, Time);\n"
                      "    o.Pos = mul(float4(p, 1), WorldViewProj);\n    o.Normal = Helper%d(v.Normal, Time);\n"
                      "    o.Uv = v.Uv;\n    return o;\n}\n"
                      "float4 PS%d(VOut i) : SV_Target\n{\n    float4 c = Image.Sample(Linear, i.Uv) * Tint[%d];\n"
                      "    return float4(c.rgb * saturate(dot(i.Normal, Helper%d(float3(0, 1, 0), Time))), c.a);\n}\n"
                      "technique11 Technique%d\n{\n    pass P0\n    {\n"
                      "        SetVertexShader(CompileShader(vs_5_0, VS%d()));\n"
                      "        SetPixelShader(CompileShader(ps_5_0, PS%d()));\n"
                      "        SetBlendState(Alpha, float4(0, 0, 0, 0), 0xFFFFFFFF);\n    }\n}\n",
                      t, (t * 7) % helpers, (t * 11) % helpers, t, t % 8, (t * 13) % helpers, t, t, t);
        fx += f;
    }
    return fx;
}

const std::string& Source()
{
    static const std::string source = GenerateEffect();
    return source;
}

struct DeviceHolder {
    Device* device = nullptr;
    Context* context = nullptr;
    DeviceHolder()
    {
        uint32_t level = 0;
        CreateDevice(nullptr, &device, &level, &context);
    }
    ~DeviceHolder()
    {
        if (context) context->Release();
        if (device) device->Release();
    }
};

DeviceHolder& Gpu()
{
    static DeviceHolder holder;
    return holder;
}

std::vector<uint8_t> Compile()
{
    std::vector<uint8_t> blob;
    std::string errors;
    if (CompileEffectFromMemory(Source().data(), Source().size(), "generated.fx", nullptr, nullptr, "fx_5_0", 0, &blob,
                                &errors) != S_OK)
        std::fprintf(stderr, "%s", errors.c_str());
    return blob;
}

// Argument: the compiler's threads (1: the calling thread alone; 0: one
// per processor, the default). Real time: the threads' CPU is not the
// calling thread's.
void BM_CompileEffect(benchmark::State& state)
{
    size_t lines = 0;
    for (char c : Source()) lines += c == '\n';
    const uint32_t previous = SetEffectCompilerThreads(uint32_t(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> blob = Compile();
        if (blob.empty()) state.SkipWithError("the effect does not compile");
        benchmark::DoNotOptimize(blob.data());
    }
    SetEffectCompilerThreads(previous);
    state.counters["lines"] = double(lines);
}

void BM_CompileAndCreateEffect(benchmark::State& state)
{
    if (!Gpu().device) state.SkipWithError("no device");
    for (auto _ : state) {
        std::vector<uint8_t> blob = Compile();
        Effect* effect = nullptr;
        if (CreateEffectFromMemory(blob.data(), blob.size(), 0, Gpu().device, &effect) != S_OK)
            state.SkipWithError("the effect cannot be created");
        if (effect) effect->Release();
    }
}

void BM_RecreateEffectFromBlob(benchmark::State& state)
{
    if (!Gpu().device) state.SkipWithError("no device");
    std::vector<uint8_t> blob = Compile();
    state.counters["blob_bytes"] = double(blob.size());
    for (auto _ : state) {
        Effect* effect = nullptr;
        if (CreateEffectFromMemory(blob.data(), blob.size(), 0, Gpu().device, &effect) != S_OK)
            state.SkipWithError("the effect cannot be created");
        if (effect) effect->Release();
    }
}

// Six variants of the effect, so that no two compiles share a text.
const std::vector<std::string>& Variants()
{
    static const std::vector<std::string> variants = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 6; ++i) list.push_back(Source() + "float Variant" + std::to_string(i) + ";\n");
        return list;
    }();
    return variants;
}

// Argument 0: one after another on the calling thread; 1: all started in the
// background, then finished in order. Real time.
void BM_CompileSixEffects(benchmark::State& state)
{
    const bool background = state.range(0) != 0;
    for (auto _ : state) {
        size_t bytes = 0;
        std::vector<std::shared_ptr<EffectCompileTask>> tasks;
        if (background)
            for (const std::string& text : Variants()) tasks.push_back(StartEffectCompile(text, "generated.fx", 0));
        for (size_t i = 0; i < Variants().size(); ++i) {
            std::vector<uint8_t> blob;
            std::string errors;
            const HRESULT hr = background ? FinishEffectCompile(*tasks[i], &blob, &errors)
                                          : CompileEffectFromMemory(Variants()[i].data(), Variants()[i].size(),
                                                                    "generated.fx", nullptr, nullptr, "fx_5_0", 0,
                                                                    &blob, &errors);
            if (hr != S_OK) state.SkipWithError("an effect does not compile");
            bytes += blob.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

BENCHMARK(BM_CompileSixEffects)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileEffect)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAndCreateEffect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecreateEffectFromBlob)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
