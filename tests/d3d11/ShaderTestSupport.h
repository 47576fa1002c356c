#pragma once
// Shader tests: a headless render device per test (whose feature level and
// sample count a test may change; RenderDeviceFixture), effects made from
// source, and the records they leave.
#include "core/system/Ref.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/VertexStream.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectTechnique.h"
#include "platform/gpu/effects/EffectVariable.h"
#include "support/LogCapture.h"
#include "support/gpu/RenderDeviceFixture.h"
#include "support/gpu/TestEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace TessTest {

namespace D3D11 = Tessarine::D3D11;
namespace Gpu = Tessarine::Platform::Gpu;

class TestRenderDevice : public D3D11::RenderDevice {
public:
    void SetFeatureLevel(uint32_t level) { m_featureLevel = level; }
    void SetSampleCount(uint32_t count) { m_settings.m_sampleCount = count; }
};

// A record with this level, condition and message was written.
inline bool HasRecord(const LogCapture& log, int level, const std::string& condition, const std::string& message)
{
    for (const LogRecord& r : log.Records())
        if (r.level == level && r.condition == condition && r.message == message) return true;
    return false;
}

inline size_t CountMessage(const LogCapture& log, const std::string& message)
{
    size_t n = 0;
    for (const LogRecord& r : log.Records()) n += r.message == message;
    return n;
}

using Tessarine::Core::Ref;

// Draws with an effect as the drawing helpers do: the technique by name,
// then for each pass its input layout, the pass and the draw. The number of
// passes drawn; a pass without a layout or that fails to apply stops it.
inline uint32_t DrawTechnique(D3D11::Shader& shader, const char* name, const Tessarine::Fwd::VertexStream* streams,
                              uint32_t streamCount, uint32_t vertexCount)
{
    D3D11::ShaderTechnique* technique = shader.GetTechnique(name);
    Gpu::Context* context = D3D11::RenderDevice::GetInstance()->GetContext();
    uint32_t drawn = 0;
    if (!shader.SetTechnique(technique)) return 0;
    const uint32_t passes = shader.Begin();
    for (uint32_t i = 0; i < passes; ++i, ++drawn) {
        const D3D11::ShaderTechnique::PassRecord& pass = technique->GetPasses()[int(i)];
        D3D11::InputLayout* layout =
            shader.GetInputLayout(streams, streamCount, pass.m_inputSignature, pass.m_inputSignatureSize);
        if (!layout) break;
        context->IASetInputLayout(layout->GetLayout());
        if (!shader.BeginPass(i)) break;
        context->Draw(vertexCount, 0);
        shader.EndPass();
    }
    shader.End();
    return drawn;
}

class ShaderGpuFixture : public RenderDeviceFixtureOf<TestRenderDevice> {
protected:
    void SetUp() override
    {
        RenderDeviceFixtureOf::SetUp();
        if (m_device) m_device->SetFeatureLevel(Gpu::FEATURE_LEVEL_11_0);
    }

    // A shader made from source; null (with the messages) when that fails.
    Ref<D3D11::Shader> Make(const std::string& source)
    {
        Ref<D3D11::Shader> shader(new D3D11::Shader());
        bool ok = shader->CreateFromSource("test.fx", source.c_str(), source.size() + 1, nullptr, nullptr, 0);
        EXPECT_TRUE(ok) << shader->GetErrors();
        if (!ok) shader.Reset();
        return shader;
    }

    Gpu::Context* Context() const { return m_device->GetContext(); }
};

} // namespace TessTest
