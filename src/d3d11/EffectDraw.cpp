/*
 * Turns embedded effect files into shaders and runs their techniques pass by pass. DrawTechnique
 * and DispatchTechnique select a technique by name and hand RunPasses a callable that issues the
 * draw or dispatch; RunTechniquePasses runs whichever technique is already selected. RunPasses
 * holds the bracket of Begin, BeginPass, EndPass and End, so the callable runs with a pass applied
 * and must not open or close one itself.
 */
#include "d3d11/EffectDraw.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/EmbeddedEffects.h"
#include "d3d11/InputLayout.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderTechnique.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/effects/EffectTypes.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kEffectDrawSource = "EffectDraw";

// Serves the effects' `#include`s from the embedded files; nothing is read
// from disk.
class EmbeddedInclude final : public Gpu::EffectInclude {
public:
    int32_t Open(Gpu::IncludeType, const char* fileName, const void*, const void** data, uint32_t* bytes) override
    {
        const EmbeddedEffect* header = FindEmbeddedEffect(fileName);
        // Both outputs are written on failure too, as null and 0. On success the pointer leads
        // straight to the embedded bytes, which is why Close has nothing to free.
        if (data) *data = header ? header->m_data : nullptr;
        if (bytes) *bytes = header ? header->m_size : 0;
        // Zero means success; the other value is the HRESULT E_FAIL, negative once cast to
        // int32_t.
        return header && data && bytes ? 0 : int32_t(0x80004005u);
    }
    int32_t Close(const void*) override { return 0; }
};

const EmbeddedEffect* FindEffectFile(const char* fileName)
{
    const EmbeddedEffect* effect = FindEmbeddedEffect(fileName);
    if (!effect)
        TESS_LOG(Core::LogLevel::Error, kEffectDrawSource, "effect") << "no embedded effect " << (fileName ? fileName : "");
    return effect;
}

} // namespace

bool CreateEmbeddedEffect(Shader* shader, const char* name, const char* fileName)
{
    const EmbeddedEffect* effect = FindEffectFile(fileName);
    if (!shader || !effect) return false;
    EmbeddedInclude include;
    return shader->CreateFromSource(name, effect->m_data, effect->m_size, &include, nullptr, 0);
}

Shader* CompileEffect(const char* name, const char* fileName)
{
    // Tested before the allocation, so an unknown file gives null and a single log record.
    // CreateEmbeddedEffect repeats the lookup for the data.
    if (!FindEffectFile(fileName)) return nullptr;
    auto* shader = new Shader();
    // Has to precede the creation call, which is what starts the compile. The result of that call
    // is dropped, as the shader is returned either way.
    shader->SetCompileInBackground(true);
    CreateEmbeddedEffect(shader, name, fileName);
    return shader;
}

bool SelectTechnique(Shader* shader, const char* technique)
{
    if (!shader || !shader->GetEffect()) return false;
    ShaderTechnique* found = shader->GetTechnique(technique);
    return found && shader->SetTechnique(found);
}

namespace {

// Runs `work` for each pass of the selected technique with the pass applied;
// the passes run.
template <class Work>
uint32_t RunPasses(const char* logSource, Shader* shader, const Fwd::VertexStream* streams, uint32_t streamCount,
                   bool needsLayout, Work work)
{
    ShaderTechnique* technique = shader->GetSelectedTechnique();
    Gpu::Context* context = GetGpuContext();
    // Returns before Begin, so no End is owed.
    if (!technique || !context) return 0;
    const uint32_t passes = shader->Begin();
    uint32_t run = 0;
    // Bounded by both counts, since i also indexes GetPasses() below.
    for (uint32_t i = 0; i < passes && int(i) < technique->GetPasses().GetCount(); ++i) {
        if (needsLayout) {
            const ShaderTechnique::PassRecord& pass = technique->GetPasses()[int(i)];
            InputLayout* layout =
                shader->GetInputLayout(streams, streamCount, pass.m_inputSignature, pass.m_inputSignatureSize);
            if (!layout) {
                TESS_LOG(1, logSource, "") << "Error: shader pass has NULL input layout.";
                // Skips the pass before BeginPass, so no EndPass is owed. With three passes of
                // which one has no layout, the function returns 2.
                continue;
            }
            context->IASetInputLayout(layout->GetLayout());
        }
        if (!shader->BeginPass(i)) continue;
        work(context);
        shader->EndPass();
        ++run;
    }
    shader->End();
    return run;
}

} // namespace

uint32_t DrawTechnique(const char* logSource, Shader* shader, const char* technique,
                       const Fwd::VertexStream* streams, uint32_t streamCount, Gpu::PrimitiveTopology topology,
                       uint32_t vertexCount, uint32_t instanceCount)
{
    if (!SelectTechnique(shader, technique)) return 0;
    Gpu::Context* context = GetGpuContext();
    if (!context) return 0;
    context->IASetPrimitiveTopology(topology);
    return RunPasses(logSource, shader, streams, streamCount, true, [&](Gpu::Context* c) {
        // Counts of 0 and 1 both take the plain draw: 6 vertices with a count of 1 give Draw(6,
        // 0), with a count of 4 DrawInstanced(6, 4, 0, 0).
        if (instanceCount > 1) c->DrawInstanced(vertexCount, instanceCount, 0, 0);
        else c->Draw(vertexCount, 0);
    });
}

uint32_t RunTechniquePasses(const char* logSource, Shader* shader, const Fwd::VertexStream* streams,
                            uint32_t streamCount, PassWork work, void* user)
{
    if (!shader) return 0;
    return RunPasses(logSource, shader, streams, streamCount, true, [&](Gpu::Context* c) { work(user, c); });
}

uint32_t DispatchTechnique(Shader* shader, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    if (!SelectTechnique(shader, technique)) return 0;
    // Compute passes take no vertex input, so needsLayout is false and the null streams are never
    // read.
    return RunPasses("Shader", shader, nullptr, 0, false, [&](Gpu::Context* c) { c->Dispatch(x, y, z); });
}

Shader* SharedEffect::Acquire()
{
    // The shader's own reference count serves as the count of users. If CompileEffect gave null,
    // m_shader stays null and the next call tries again.
    if (m_shader) m_shader->AddRef();
    else m_shader = CompileEffect(m_name, m_fileName);
    return m_shader;
}

void SharedEffect::Release()
{
    // Cleared when the count reaches zero, so the next Acquire compiles afresh instead of using a
    // destroyed shader.
    if (m_shader && m_shader->Release() == 0) m_shader = nullptr;
}

} // namespace Tessarine::D3D11
