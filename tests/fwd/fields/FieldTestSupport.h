#pragma once
// Field tests: a headless device with a frame begun, a field node run
// through its update, the grid read back as floats, the texel-to-field-space
// mapping every emitter draws with, and recording emitter, affector and
// renderer nodes that log the calls the field makes to them.
#include "FwdTestSupport.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/FieldBaseRenderNode.h"
#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldNode.h"
#include "platform/gpu/Context.h"

#include <array>
#include <string>
#include <vector>

namespace TessTest {

using FieldTexel = std::array<float, 4>;

// Channels of the half-float formats a field uses.
inline size_t FieldFormatChannels(Tessarine::Platform::Gpu::Format format)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    if (format == Gpu::FORMAT_R16_FLOAT) return 1;
    if (format == Gpu::FORMAT_R16G16_FLOAT) return 2;
    return 4;
}

// The field-space point a texel is drawn at: (2(c + 0.5)/W - 1,
// 1 - 2(r + 0.5)/H) and, for slice s of D, 2s/D - 1.
inline std::array<float, 3> FieldTexelPoint(int c, int r, int s, int w, int h, int d)
{
    return {2.0f * (float(c) + 0.5f) / float(w) - 1.0f, 1.0f - 2.0f * (float(r) + 0.5f) / float(h),
            d > 1 ? 2.0f * float(s) / float(d) - 1.0f : 0.0f};
}

// The log the recording nodes write into: "<name>.<call>".
using FieldCallLog = std::vector<std::string>;

class FieldRecordingEmitter : public Tessarine::Fwd::FieldEmitterNode {
public:
    FieldRecordingEmitter(const char* name, FieldCallLog* log) : m_log(log) { SetName(name); m_endTime = 100000; }
    void Emit2D(Fwd::RenderContext*, D3D11::RenderTarget** target, D3D11::RenderTarget**) override
    {
        if (m_emitOnce && m_emissionCount > 0) return;
        ++m_emissionCount;
        if (target && *target && m_fill) (*target)->Clear(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
        m_log->push_back(std::string(GetName()) + ".Emit2D");
    }
    void Emit3D(Fwd::RenderContext*, D3D11::VolumeTexture** target, D3D11::VolumeTexture**) override
    {
        if (m_emitOnce && m_emissionCount > 0) return;
        ++m_emissionCount;
        if (target && *target && m_fill && (*target)->GetRenderTargetView())
            Tessarine::D3D11::RenderDevice::GetGpuContext()->ClearRenderTargetView((*target)->GetRenderTargetView(),
                                                                                  m_colour);
        m_log->push_back(std::string(GetName()) + ".Emit3D");
    }
    FieldCallLog* m_log;
    bool m_fill = false;      // clear the target to m_colour when it emits
    float m_colour[4] = {1, 1, 1, 1};
};

class FieldRecordingAffector : public Tessarine::Fwd::FieldAffectorNode {
public:
    FieldRecordingAffector(const char* name, FieldCallLog* log, bool post = false) : m_log(log), m_post(post)
    {
        SetName(name);
        m_endTime = 100000;
    }
    void Apply2D(Fwd::RenderContext*, D3D11::RenderTarget** colour, D3D11::RenderTarget**, int32_t) override
    {
        if (colour && *colour && m_fill) (*colour)->Clear(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
        m_log->push_back(std::string(GetName()) + ".Apply2D");
    }
    void Apply3D(Fwd::RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**, int32_t) override
    {
        m_log->push_back(std::string(GetName()) + ".Apply3D");
    }
    bool IsPostAffector() override { return m_post; }
    FieldCallLog* m_log;
    bool m_post;
    bool m_fill = false;
    float m_colour[4] = {1, 1, 1, 1};
};

class FieldRecordingRenderer : public Tessarine::Fwd::FieldBaseRenderNode {
public:
    FieldRecordingRenderer(const char* name, FieldCallLog* log) : m_log(log) { SetName(name); m_endTime = 100000; }
    void SetField2D(Fwd::RenderContext* context, Fwd::RenderManager*, D3D11::Texture* colour, D3D11::Texture* velocity,
                    int32_t) override
    {
        m_colour2D = colour;
        m_velocity2D = velocity;
        m_world = context->m_world;
        m_log->push_back(std::string(GetName()) + ".SetField2D");
    }
    void SetField3D(Fwd::RenderContext* context, Fwd::RenderManager*, D3D11::VolumeTexture* colour,
                    D3D11::VolumeTexture* velocity, int32_t) override
    {
        m_colour3D = colour;
        m_velocity3D = velocity;
        m_world = context->m_world;
        m_log->push_back(std::string(GetName()) + ".SetField3D");
    }
    FieldCallLog* m_log;
    D3D11::Texture* m_colour2D = nullptr;
    D3D11::Texture* m_velocity2D = nullptr;
    D3D11::VolumeTexture* m_colour3D = nullptr;
    D3D11::VolumeTexture* m_velocity3D = nullptr;
    Tessarine::Core::Matrix44 m_world;
};

class FieldGpuFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 0};
        BeginFrame({0}, black);
        m_context->m_deltaTime = 1.0f / 30.0f;
        m_context->m_time = 0.5f;
    }

    // One update of the field with the fixture's context.
    void UpdateField(Fwd::FieldNode& field) { field.UpdateField(m_context.get(), m_manager); }

    // Every texel of a volume set to the value (a level set starts far away).
    void FillFieldVolume(D3D11::VolumeTexture* volume, float value)
    {
        const float v[4] = {value, value, value, value};
        if (volume && volume->GetRenderTargetView()) Context()->ClearRenderTargetView(volume->GetRenderTargetView(), v);
    }

    // Every texel of a 2D target (row by row) or of a volume (slice by
    // slice), as RGBA floats; channels the format lacks read 0, alpha 1.
    std::vector<FieldTexel> ReadField(D3D11::RenderTarget* target)
    {
        if (!target) return {};
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()),
                               FieldFormatChannels(target->GetFormat()));
    }
    std::vector<FieldTexel> ReadField(D3D11::VolumeTexture* volume)
    {
        if (!volume) return {};
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0),
                               FieldFormatChannels(volume->GetDesc().Format));
    }
};

} // namespace TessTest
