#pragma once
// The GPU tests' shared helpers: a headless device and its context per test
// (GpuFixture), HLSL compiled into shader blobs through the effect compiler
// (and GLSL wrapped into blobs by hand for the raw blob path), render targets,
// a full-screen draw, and read-back of textures and buffers (ReadBack.h). Objects are held by the engine's reference holder (Ref). The golden-
// image check is in GoldenImage.h, the layer's log lines in GpuLogCapture.h.

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/InputLayout.h"
#include "platform/gpu/Query.h"
#include "platform/gpu/View.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/os/Ref.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

namespace Gpu = Tessarine::Platform::Gpu;

using Tessarine::Platform::Ref;

inline std::vector<uint8_t> MakeBlob(Gpu::ShaderStage stage, const std::string& glsl,
                                     std::vector<Gpu::ShaderBinding> bindings = {},
                                     std::vector<Gpu::ShaderInput> inputs = {})
{
    Gpu::ShaderBlob blob;
    blob.stage = stage;
    blob.source = glsl;
    blob.bindings = std::move(bindings);
    blob.inputs = std::move(inputs);
    return blob.Serialize();
}

// HLSL entry points compiled together (so that the outputs of one stage meet
// the inputs of the next), one shader blob per entry point in their order.
struct HlslEntry {
    Gpu::ShaderStage stage;
    const char* entry;
};

inline std::vector<std::vector<uint8_t>> HlslBlobs(const std::string& hlsl, std::initializer_list<HlslEntry> entries)
{
    static const char* const kCall[] = {"SetVertexShader", "SetHullShader", "SetDomainShader",
                                        "SetGeometryShader", "SetPixelShader", "SetComputeShader"};
    static const char* const kProfile[] = {"vs_5_0", "hs_5_0", "ds_5_0", "gs_5_0", "ps_5_0", "cs_5_0"};
    std::string source = hlsl + "\ntechnique11 Shaders { pass P {";
    for (const HlslEntry& e : entries)
        source += std::string(" ") + kCall[e.stage] + "(CompileShader(" + kProfile[e.stage] + ", " + e.entry + "()));";
    source += " } }\n";
    std::vector<uint8_t> compiled;
    std::string errors;
    std::vector<std::vector<uint8_t>> blobs;
    EXPECT_EQ(Gpu::CompileEffectFromMemory(source.data(), source.size(), "test.hlsl", nullptr, nullptr, "fx_5_0", 0,
                                           &compiled, &errors),
              Gpu::S_OK)
        << errors;
    Gpu::EffectModel model;
    if (compiled.empty() || !Gpu::EffectModel::Parse(compiled.data(), compiled.size(), model)) return blobs;
    const Gpu::EffectPassInfo& pass = model.techniques.at(0).passes.at(0);
    for (const HlslEntry& e : entries) {
        int32_t index = pass.shaders[e.stage];
        blobs.push_back(index >= 0 ? model.shaders[size_t(index)].blob : std::vector<uint8_t>());
    }
    return blobs;
}

// One HLSL shader whose entry point is `main`.
inline std::vector<uint8_t> HlslBlob(Gpu::ShaderStage stage, const std::string& hlsl)
{
    std::vector<std::vector<uint8_t>> blobs = HlslBlobs(hlsl, {{stage, "main"}});
    return blobs.empty() ? std::vector<uint8_t>() : blobs[0];
}

inline Gpu::ShaderBinding Binding(Gpu::ShaderBindingKind kind, uint32_t slot, const char* name,
                                  uint32_t samplerSlot = Gpu::ShaderBlob::kNoSampler, uint32_t size = 0)
{
    Gpu::ShaderBinding b;
    b.kind = kind;
    b.slot = slot;
    b.samplerSlot = samplerSlot;
    b.size = size;
    b.name = name;
    return b;
}

class GpuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uint32_t level = 0;
        ASSERT_EQ(Gpu::CreateDevice(nullptr, m_device.Put(), &level, m_context.Put()), Gpu::S_OK);
        ASSERT_EQ(level, Gpu::FEATURE_LEVEL_11_0);
    }
    void TearDown() override
    {
        if (m_context) m_context->ClearState();
        m_context.Reset();
        m_device.Reset();
    }

    Ref<Gpu::Texture2D> MakeTarget(uint32_t w, uint32_t h, Gpu::Format format = Gpu::FORMAT_R8G8B8A8_UNORM,
                                   uint32_t bind = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE,
                                   uint32_t samples = 1)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = w;
        desc.Height = h;
        desc.Format = format;
        desc.BindFlags = bind;
        desc.SampleDesc.Count = samples;
        Ref<Gpu::Texture2D> t;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, nullptr, t.Put()), Gpu::S_OK);
        return t;
    }

    // The texels of a subresource, row 0 first, tightly packed.
    std::vector<uint8_t> Read(Gpu::Texture2D* texture, uint32_t subresource = 0)
    {
        return ReadTexture(m_device, m_context, texture, subresource);
    }

    // Compiles an HLSL compute shader (entry point `main`), binds one view to
    // u0 and dispatches.
    void DispatchWith(const std::string& hlsl, Gpu::UnorderedAccessView* view, uint32_t x, uint32_t y, uint32_t z)
    {
        auto blob = HlslBlob(Gpu::STAGE_COMPUTE, hlsl);
        Ref<Gpu::ComputeShader> cs;
        ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), cs.Put()), Gpu::S_OK);
        m_context->CSSetShader(cs);
        Gpu::UnorderedAccessView* views[] = {view};
        m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        m_context->Dispatch(x, y, z);
    }

    template <class T>
    std::vector<T> ReadBuffer(Gpu::Buffer* buffer)
    {
        return TessTest::ReadBuffer<T>(m_device, m_context, buffer);
    }

    // Draws one triangle over the whole of the bound target with the HLSL
    // pixel shader (entry point `main`, input float4 position : SV_Position
    // and float2 uv : TEXCOORD0, uv (0, 0) at the top left). The viewport is
    // set to the size given.
    void DrawFullScreen(const std::string& pixelHlsl, uint32_t width, uint32_t height)
    {
        static const char* const kVertex =
            "struct FullScreenOut { float4 position : SV_Position; float2 uv : TEXCOORD0; };\n"
            "FullScreenOut FullScreenVS(uint id : SV_VertexID) {\n"
            "    FullScreenOut o; o.uv = float2((id << 1) & 2, id & 2);\n"
            "    o.position = float4(o.uv * float2(2, -2) + float2(-1, 1), 0, 1); return o; }\n";
        std::string pixel = pixelHlsl;
        const size_t entry = pixel.find(" main(");
        ASSERT_NE(entry, std::string::npos) << "the pixel shader's entry point is main";
        pixel.replace(entry, 6, " FullScreenPS(");
        auto blobs = HlslBlobs(std::string(kVertex) + pixel,
                               {{Gpu::STAGE_VERTEX, "FullScreenVS"}, {Gpu::STAGE_PIXEL, "FullScreenPS"}});
        ASSERT_EQ(blobs.size(), 2u);
        Ref<Gpu::VertexShader> vs;
        Ref<Gpu::PixelShader> ps;
        ASSERT_EQ(m_device->CreateVertexShader(blobs[0].data(), blobs[0].size(), vs.Put()), Gpu::S_OK);
        ASSERT_EQ(m_device->CreatePixelShader(blobs[1].data(), blobs[1].size(), ps.Put()), Gpu::S_OK);
        Gpu::Viewport viewport;
        viewport.Width = float(width);
        viewport.Height = float(height);
        viewport.MaxDepth = 1;
        m_context->RSSetViewports(1, &viewport);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->Draw(3, 0);
    }

    Ref<Gpu::Device> m_device;
    Ref<Gpu::Context> m_context;
};

// RGBA8 texel at (x, y) of a tightly packed image of the given width.
inline uint32_t Texel(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y)
{
    uint32_t v;
    std::memcpy(&v, &image[(size_t(y) * width + x) * 4], 4);
    return v;
}

inline bool Near(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y,
                 std::initializer_list<int> rgba, int tolerance = 2)
{
    const uint8_t* p = &image[(size_t(y) * width + x) * 4];
    int i = 0;
    for (int c : rgba) {
        if (std::abs(int(p[i]) - c) > tolerance) return false;
        ++i;
    }
    return true;
}

} // namespace TessTest
