/*
 * Draws the layer's image through an assigned effect and offers that effect's free scalars as
 * envelopes. AssignEffect only stores the pointer, so BuildParameters has to follow it before the
 * envelopes match the effect. On each call ProcessColourBuffer binds the image, writes the
 * envelope values by variable name and draws. SelectTechnique gates both BuildParameters and
 * ProcessColourBuffer: an effect without a technique gets neither parameters nor a draw.
 */
#include "fwd/postfx/CustomShaderPostProcess.h"

#include "core/system/StringUtils.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "platform/gpu/effects/EffectVariable.h"

#include <cstring>
#include <utility>

namespace Tessarine::Fwd {

CustomShaderPostProcess::CustomShaderPostProcess() = default;

CustomShaderPostProcess::~CustomShaderPostProcess()
{
    // The base destructor runs after this body and finds the slot empty; the effect in it is not
    // owned here.
    m_shader = nullptr;
}

int32_t CustomShaderPostProcess::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    int32_t count = BasePostProcessNode::GetEnvelopes(out);
    for (const auto& envelope : m_parameterEnvelopes) {
        // The list receives raw pointers. BuildParameters destroys these envelopes, so a list
        // gathered before a rebuild must not be used after it.
        out.PushBack(envelope.get());
        ++count;
    }
    return count;
}

void CustomShaderPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void CustomShaderPostProcess::AssignEffect(BaseShader* effect)
{
    m_assignedEffect = effect;
    m_shader = effect;
}

Scenegraph::Envelope* CustomShaderPostProcess::GetParameterEnvelope(int32_t index) const
{
    // The sign is tested before the cast: -1 as a size_t would be a huge index.
    return index >= 0 && index < GetParameterCount() ? m_parameterEnvelopes[size_t(index)].get() : nullptr;
}

Scenegraph::Envelope* CustomShaderPostProcess::FindParameterEnvelope(const char* name) const
{
    // The match is exact, including case, and a null name finds nothing.
    for (const auto& envelope : m_parameterEnvelopes)
        if (name && std::strcmp(envelope->GetName(), name) == 0) return envelope.get();
    return nullptr;
}

D3D11::ShaderTechnique* CustomShaderPostProcess::SelectTechnique(BaseShader* effect)
{
    // The count is tested first because the fallback below asks for technique 0.
    if (!effect || effect->GetTechniqueCount() == 0) return nullptr;
    if (D3D11::ShaderTechnique* named = effect->GetTechnique(kTechnique)) return named;
    return effect->GetTechnique(0);
}

bool CustomShaderPostProcess::IsParameterVariable(D3D11::ShaderParam* variable)
{
    if (!variable || !variable->GetVariable() || !variable->GetName()) return false;
    // Variables with a semantic are the engine's to fill (standard values,
    // the input, the blend).
    const char* semantic = variable->GetSemantic();
    // An empty semantic counts as none, so such a variable can still become a parameter.
    if (semantic && semantic[0]) return false;
    if (Core::CompareNoCase(variable->GetName(), kBlendAmountName) == 0) return false;
    Platform::Gpu::EffectTypeDesc type;
    // A negative result is a failed HRESULT; the description is then not filled in and must not be
    // read.
    if (variable->GetVariable()->GetType()->GetDesc(&type) < 0) return false;
    // Elements is 0 for a variable that is not an array. A float4 fails on its class, a float[4]
    // on its 4 elements.
    if (type.Class != Platform::Gpu::SVC_SCALAR || type.Elements != 0) return false;
    return type.Type == Platform::Gpu::SVT_FLOAT || type.Type == Platform::Gpu::SVT_INT ||
           type.Type == Platform::Gpu::SVT_UINT || type.Type == Platform::Gpu::SVT_BOOL;
}

void CustomShaderPostProcess::BuildParameters()
{
    // The nodes linked to the old envelopes, by name: they are linked
    // again to the new envelope of the same name.
    std::vector<std::pair<std::string, std::vector<Core::BaseNode*>>> links;
    // The links are noted before the envelopes that hold them are destroyed, then taken off each
    // envelope.
    for (const auto& envelope : m_parameterEnvelopes) {
        std::vector<Core::BaseNode*> nodes;
        for (uint32_t i = 0; i < envelope->GetNumLinks(); ++i)
            nodes.push_back(envelope->GetLink(i).m_node);
        if (!nodes.empty()) links.emplace_back(envelope->GetName(), std::move(nodes));
        envelope->ClearLinks();
    }
    // Envelopes go before the names, since their names point into those strings.
    m_parameterEnvelopes.clear();
    m_parameterNames.clear();
    if (!m_shader) m_shader = m_assignedEffect;
    BaseShader* effect = m_shader;
    // Both lists are already empty here, so losing the effect or its technique also removes the
    // old parameters.
    if (!SelectTechnique(effect)) return;

    std::vector<D3D11::ShaderParam*> selected;
    for (size_t i = 0; i < effect->GetParamCount(); ++i)
        if (D3D11::ShaderParam* variable = effect->GetParam(int(i)); IsParameterVariable(variable))
            selected.push_back(variable);
    // The count is known before filling so that the vector never reallocates. Short strings keep
    // their characters inside the string object, and moving one would leave an envelope's name
    // pointer dangling.
    m_parameterNames.reserve(selected.size());
    m_parameterEnvelopes.reserve(selected.size());
    for (D3D11::ShaderParam* variable : selected) {
        m_parameterNames.emplace_back(variable->GetName());
        auto envelope = std::make_unique<Scenegraph::Envelope>(m_parameterNames.back().c_str(), 0.0f);
        for (const auto& [name, nodes] : links)
            if (name == m_parameterNames.back())
                for (Core::BaseNode* node : nodes) envelope->AddLink(node);
        m_parameterEnvelopes.push_back(std::move(envelope));
    }
}

void CustomShaderPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_assignedEffect;
    BaseShader* effect = m_shader;
    D3D11::ShaderTechnique* technique = SelectTechnique(effect);
    if (!technique) return;

    // An effect may leave out INPUTBUFFER; it is then drawn without the image bound.
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    if (input) input->SetTexture(colourBuffer->GetTexture());
    effect->SetFloat("BLENDAMOUNT", m_blendAmount.GetValue());
    // Values find their variables by name on each call, and a name the effect does not have is
    // skipped. Integers and bools go through SetFloat as well.
    for (const auto& envelope : m_parameterEnvelopes)
        if (D3D11::ShaderParam* variable = effect->GetVariableByName(envelope->GetName()))
            variable->SetFloat(envelope->GetValue());

    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Timing is optional: without a device or timer the pass is still drawn.
    D3D11::GPUTimer* timer = device ? device->GetGPUTimer() : nullptr;
    if (timer) timer->BeginSection("CustomShaderPostEffect", nullptr);
    DrawIntoNewTarget(effect, technique, colourBuffer, context);
    if (timer) timer->EndSection();
    // The input may go back to the cache: it must not stay bound.
    if (input) input->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
