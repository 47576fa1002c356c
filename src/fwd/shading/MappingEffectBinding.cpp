/*
 * Writes mapping settings into an effect, finding matrices, float pairs and textures by semantic.
 * Both binding functions do nothing without an effect, and both write a whole set of neutral
 * values when there is nothing to map, so settings from an earlier draw do not linger.
 * BindMappingToEffect also records part of the mapping in the context's material state.
 */
#include "fwd/shading/MappingEffectBinding.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/rigs/MappingNode.h"

namespace Tessarine::Fwd {

namespace {

// A semantic the effect does not declare is skipped, so effects that use just part of the set can
// be bound too.
void SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void SetFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    const float values[2] = {x, y};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat2(values);
}

} // namespace

void BindMappingToEffect(Scenegraph::MappingNode* mapping, RenderContext* context, BaseShader* effect)
{
    if (!effect) return;
    // Without a node this stays as constructed and is sent as the neutral transform; with one it
    // is the storage handed to GetMappingMatrix.
    Core::Matrix44 transform;
    if (context) {
        // Filled ahead of the test for a missing node, so the state is refreshed in both cases.
        MaterialShadingState& state = context->m_materialState;
        state.m_mappingType = mapping ? mapping->m_mappingType : 0;
        state.m_mappingSourceChannel = mapping ? mapping->m_sourceChannel : 2;
        if (mapping)
            mapping->GetMappingMatrix(state.m_mappingTransform, context);
        else
            state.m_mappingTransform = transform;
    }
    if (!mapping) {
        effect->SetInt("MAPPINGENABLED", 0);
        SetMatrix(effect, "MAPPINGTRANSFORM", transform);
        effect->SetInt("MAPPINGTYPE", 0);
        effect->SetInt("MAPPINGSOURCECHANNEL", 0);
        effect->SetInt("MAPPINGDIMENSION", 3);
        SetFloat2(effect, "MAPPINGUVSCALE", 1.0f, 1.0f);
        SetFloat2(effect, "MAPPINGUVOFFSET", 0.0f, 0.0f);
        return;
    }
    effect->SetInt("MAPPINGENABLED", 1);
    // The matrix is fetched again into the local because the context, and with it the state's
    // copy, may be absent.
    SetMatrix(effect, "MAPPINGTRANSFORM", mapping->GetMappingMatrix(transform, context));
    effect->SetInt("MAPPINGTYPE", mapping->m_mappingType);
    effect->SetInt("MAPPINGSOURCECHANNEL", mapping->m_sourceChannel);
    effect->SetInt("MAPPINGDIMENSION", mapping->m_dimension);
    SetFloat2(effect, "MAPPINGUVSCALE", mapping->m_uvScaleX.GetValue(), mapping->m_uvScaleY.GetValue());
    SetFloat2(effect, "MAPPINGUVOFFSET", mapping->m_uvOffsetX.GetValue(), mapping->m_uvOffsetY.GetValue());
}

void BindWeightImageToEffect(Scenegraph::BaseNode*, RenderContext*, BaseShader* effect)
{
    if (!effect) return;
    Core::Matrix44 identity;
    effect->SetInt("MAPPINGIMAGETYPE", 0);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MAPPINGIMAGETEXTURE")) p->SetTexture(nullptr);
    effect->SetFloat("MAPPINGIMAGETHRESHOLD", 0.0f);
    effect->SetFloat("MAPPINGIMAGERAMP", 1.0f);
    effect->SetFloat("MAPPINGNOISESCALE", 1.0f);
    effect->SetFloat("MAPPINGNOISEAMOUNT", 0.0f);
    effect->SetInt("MAPPINGNOISEOCTAVES", 0);
    effect->SetFloat("MAPPINGNOISEANIMATIONTIME", 0.0f);
    SetMatrix(effect, "MAPPINGNOISETRANSFORM", identity);
}

} // namespace Tessarine::Fwd
