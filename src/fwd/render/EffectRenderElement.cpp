/*
 * Records one draw as data (geometry, effect or uber shader, named parameters, callback) and
 * replays it later in the passes that want it. The setters append to a parameter list between
 * Reset and Draw, WantsPass filters by pass type, and ComputeSortKey turns bounds, priority and
 * sequence into one number. Draw then works on a shared render context: it loads the element's
 * state into it, settles on a technique, applies the parameters, runs the callback and draws.
 * Afterwards it puts the view and projection back, so the next user of the context finds them as
 * they were.
 */
#include "fwd/render/EffectRenderElement.h"

#include "core/system/Digest.h"
#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/LinkedTextures.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

void EffectRenderElement::Reset()
{
    // Only the count goes to zero. The Parameter entries stay allocated, so refilling the element
    // reuses them and their name strings.
    m_parameterCount = 0;
    // The two override arrays keep stale entries; readers must stop at this count.
    m_overrideCount = 0;
    m_geometry = nullptr;
    m_effect = nullptr;
    m_uberShader = nullptr;
    m_techniqueName.clear();
    m_technique = nullptr;
    m_callback = nullptr;
    m_callbackUser = nullptr;
    m_digestCallback = nullptr;
    m_blended = m_shadowOnly = m_depthSorted = m_oit = m_growing = false;
    m_alphaMode = 0;
    m_customMask = 0;
    m_lit = false;
    m_castsShadows = true;
    m_frustumCull = true;
    m_drawArguments = nullptr;
    m_sortPriority = 0.0f;
    m_drawCount = 0;
}

// Takes the next free slot, growing the list only when all slots are in use. Names are not checked
// for duplicates: both entries are kept and applied in order, so the later value wins. Use the
// returned reference before the next call, since growing the list may move the entries.
EffectRenderElement::Parameter& EffectRenderElement::AddParameter(const char* name, ParameterKind kind)
{
    if (m_parameterCount >= int32_t(m_parameters.size())) m_parameters.emplace_back();
    Parameter& p = m_parameters[size_t(m_parameterCount++)];
    p.m_name = name ? name : "";
    p.m_kind = kind;
    // A reused slot may still hold the pointer of an earlier texture or buffer. m_values is not
    // cleared, so a setter must write as many floats as its kind reads back.
    p.m_object = nullptr;
    return p;
}

void EffectRenderElement::SetFloat(const char* name, float value) { AddParameter(name, kFloat).m_values[0] = value; }

void EffectRenderElement::SetFloat3(const char* name, const float* values)
{
    std::memcpy(AddParameter(name, kFloat3).m_values, values, 3 * sizeof(float));
}

void EffectRenderElement::SetFloat4(const char* name, const float* values)
{
    std::memcpy(AddParameter(name, kFloat4).m_values, values, 4 * sizeof(float));
}

void EffectRenderElement::SetMatrix(const char* name, const Core::Matrix44& value)
{
    std::memcpy(AddParameter(name, kMatrix).m_values, &value.m[0][0], 16 * sizeof(float));
}

void EffectRenderElement::SetTexture(const char* name, D3D11::Texture* texture)
{
    AddParameter(name, kTexture).m_object = texture;
}

// The object is stored untyped, and the kind alone tells ApplyParameters which type to cast it
// back to, so the two must match.
void EffectRenderElement::SetStructuredBuffer(const char* name, D3D11::StructuredBuffer* buffer)
{
    AddParameter(name, kStructuredBuffer).m_object = buffer;
}

void EffectRenderElement::SetBool(const char* name, bool value) { AddParameter(name, kInteger).m_values[0] = value; }

// Integers travel in the float array and are cast back in ApplyParameters, which is exact for
// magnitudes up to 16777216 (2 to the 24th).
void EffectRenderElement::SetInt(const char* name, int32_t value)
{
    AddParameter(name, kInteger).m_values[0] = float(value);
}

// Overrides do two jobs: their pass types become the list WantsPass accepts, and their techniques
// are what Draw uses there. If a pass is added twice, Draw takes the last entry.
void EffectRenderElement::AddPassOverride(int32_t passType, D3D11::ShaderTechnique* technique)
{
    TESS_GUARD_VOID(m_overrideCount < kMaxPassOverrides, Error, "RenderManager", "m_overrideCount < kMaxPassOverrides",
                    "Error: too many pass overrides.");
    m_overridePasses[m_overrideCount] = passType;
    m_overrideTechniques[m_overrideCount++] = technique;
}

void EffectRenderElement::ApplyParameters(BaseShader* effect) const
{
    for (int32_t i = 0; i < m_parameterCount; ++i) {
        const Parameter& p = m_parameters[size_t(i)];
        D3D11::ShaderParam* param = effect->GetVariableByName(p.m_name.c_str());
        // A name the effect doesn't have is skipped, so one parameter set can serve effects that
        // use only part of it.
        if (!param) continue;
        switch (p.m_kind) {
        case kFloat: param->SetFloat(p.m_values[0]); break;
        case kFloat2: param->SetFloat2(p.m_values); break;
        case kFloat3: param->SetFloat3(p.m_values); break;
        case kFloat4: param->SetFloat4(p.m_values); break;
        case kMatrix: {
            Core::Matrix44 m;
            std::memcpy(&m.m[0][0], p.m_values, sizeof(p.m_values));
            param->SetMatrix(m);
            break;
        }
        case kTexture: param->SetTexture(static_cast<D3D11::Texture*>(p.m_object)); break;
        case kStructuredBuffer: param->SetStructuredBuffer(static_cast<D3D11::StructuredBuffer*>(p.m_object)); break;
        case kInteger: param->SetInt(int32_t(p.m_values[0])); break;
        default: break;
        }
    }
}

// The order of the tests is the rule. A context that accepts all passes beats everything, even
// m_drawEnabled, and pass -15, which Draw can turn into a triangle capture, is also accepted for a
// disabled element. Shadow passes are 3 to 7 and -22.
bool EffectRenderElement::WantsPass(int32_t t, RenderContext* context)
{
    if (context->m_acceptAllPasses) return true;
    if (t == -7) return false;
    if (t == -15) return true;
    if (!m_drawEnabled) return false;
    const bool shadowPass = (t >= 3 && t <= 7) || t == -22;
    if (shadowPass && !m_castsShadows) return false;
    // Decided before the overrides, so a shadow-only element takes the shadow passes whatever its
    // override list says.
    if (m_shadowOnly) return shadowPass;
    // With overrides present the list is exclusive: AcceptsPass is not asked about other passes.
    if (m_overrideCount > 0) {
        for (int32_t i = 0; i < m_overrideCount; ++i)
            if (m_overridePasses[i] == t) return true;
        return false;
    }
    return AcceptsPass(t, context);
}

// Priority outweighs sequence, and sequence outweighs small distances: priority 1, sequence 3 and
// distance 5 give 1000 - 30 + 5 = 975. One priority step equals 100 sequence steps, but a large
// enough distance can still outweigh either.
void EffectRenderElement::ComputeSortKey(const Core::Matrix44& view)
{
    float key;
    if (m_depthSorted) {
        float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
        // The bits of the corner number pick minimum (0 to 2) or maximum (3 to 5) per axis: corner
        // 5 reads bounds 3, 1 and 5. All eight are needed because a rotated view can make any of
        // them the extreme.
        for (int corner = 0; corner < 8; ++corner) {
            const float p[3] = {m_worldBounds[(corner & 1) ? 3 : 0], m_worldBounds[(corner & 2) ? 4 : 1],
                                m_worldBounds[(corner & 4) ? 5 : 2]};
            for (int j = 0; j < 3; ++j) {
                const float v = p[0] * view.m[0][j] + p[1] * view.m[1][j] + p[2] * view.m[2][j] + view.m[3][j];
                lo[j] = std::min(lo[j], v);
                hi[j] = std::max(hi[j], v);
            }
        }
        // Distance from the camera (the origin) to the box; 0 inside it.
        float d2 = 0.0f;
        for (int j = 0; j < 3; ++j) {
            // Per axis, the gap between the origin and the box, zero when the range spans it. View
            // ranges x -1..2, y 3..5, z -10..-4 give gaps 0, 3 and 4, so the distance is 5.
            const float d = lo[j] > 0 ? lo[j] : (hi[j] < 0 ? -hi[j] : 0.0f);
            d2 += d * d;
        }
        key = std::sqrt(d2);
    } else {
        key = m_worldBounds[2] - 10.0f;
    }
    m_sortKey = m_sortPriority * 1000.0f - float(m_sequence) * 10.0f + key;
}

uint32_t EffectRenderElement::InstanceDrawCount(const BaseGeometry& geometry, const BaseShader* effect) const
{
    // Zero means no explicit count, leaving the choice to the base class.
    return m_drawCount > 0 ? m_drawCount : RenderElement::InstanceDrawCount(geometry, effect);
}

uint32_t EffectRenderElement::GetViewMask(RenderContext* context)
{
    return FrustumMask(context, m_frustumCull && m_geometryState.m_deformed == 0 && !m_clones.m_transformBuffer);
}

// Folds what the draw depends on into the hash, or returns false if that can't be done here.
// Parameters, overrides, clones and material textures all rule it out before the hash is touched.
// Pointers are folded by address, so a change in what they point to does not show up by itself.
bool EffectRenderElement::DigestGBufferInputs(RenderContext* context, RenderManager* manager, uint64_t& hash) const
{
    if (!m_callback || !m_digestCallback || m_parameterCount > 0 || m_overrideCount > 0 || m_clones.m_transformBuffer
        || m_drawArguments || m_bakedLightingTexture || m_bakedVertexColours || m_drawSettings.m_materialSelectTexture)
        return false;
    for (const MaterialShadingState* material : {&m_materialState, &m_materialState2})
        for (const D3D11::Texture* texture : material->m_textures)
            if (texture) return false;
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(m_callback);
    fold(m_callbackUser);
    fold(m_effect);
    fold(m_technique);
    const ObjectStateSnapshot& o = m_objectState;
    for (const Core::Matrix44* m : {&o.m_world, &o.m_local, &o.m_parentWorld, &o.m_previousWorld, &o.m_sceneRootWorld,
                                    &o.m_clipBox, &o.m_clipBoxTransform})
        fold(*m);
    // Gathered as int32 values so that they are folded at one fixed width, without padding between
    // them.
    const int32_t words[5] = {o.m_objectIndex, o.m_layerId, o.m_clipBoxEnabled, o.m_objectValues[0],
                              o.m_objectValues[1]};
    fold(words);
    fold(m_drawSettings);
    fold(m_materialState);
    fold(m_materialState2);
    fold(m_geometry);
    fold(m_alphaMode);
    fold(m_customMask);
    // Only the callback's owner knows what m_callback reads, so it adds those inputs and has the
    // final say.
    return m_digestCallback(m_callbackUser, this, context, manager, hash);
}

void EffectRenderElement::Draw(RenderContext* context, RenderManager* manager, int32_t passType)
{
    // Saved before RestoreContext, because the steps below may replace both matrices.
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    RestoreContext(*context);
    ResolveMaterialTextures(context->m_materialState, manager && manager->m_processLinkedVideoNodes, context);
    ResolveMaterialTextures(context->m_materialState2, manager && manager->m_processLinkedVideoNodes, context);
    context->UpdateViewMatrices();
    // Must come before TessellatesInPass, which is handed the context, deform state included.
    if (m_geometry) m_geometry->SetInto(context->m_objectDeformContext);
    const bool tessellate = TessellatesInPass(*context, m_geometry, passType);

    // Technique order: the explicit one, then an override for this pass, then the uber shader's
    // permutation, then a lookup by name in the effect. The first two stay with m_effect; only the
    // uber shader replaces it.
    BaseShader* effect = m_effect;
    D3D11::ShaderTechnique* technique = m_technique;
    bool passTechnique = false;
    if (!technique && m_overrideCount > 0) {
        for (int32_t i = 0; i < m_overrideCount; ++i)
            if (m_overridePasses[i] == passType) technique = m_overrideTechniques[i];
    }
    if (!technique && m_uberShader) {
        const MaterialShadingState& material = context->m_materialState;
        const bool lit = m_lit && context->m_lights.GetCount() > 0 && manager->m_forwardLighting;
        // The clone argument is 0 without clones, 1 with transforms only and -1 with colours too.
        // Pass -15 asks for the deformed variant even for undeformed geometry, and tessellation is
        // requested only when the pass, not a name, picks the technique.
        ShaderPermutationKey key = Shader::BuildKeyForDraw(
            context, manager, m_geometryState.m_deformed != 0 || passType == -15, m_growing, lit,
            material.HasTexture(MaterialShadingState::kNormalMap) ? 1 : 0, m_alphaMode,
            m_clones.m_transformBuffer ? (m_clones.m_colourBuffer ? -1 : 1) : 0, m_customMask,
            tessellate && m_techniqueName.empty(), false, false,
            material.HasTexture(MaterialShadingState::kDisplacementTexture), false, false);
        // A technique named by the element may read the vertex stage's
        // every part.
        if (m_techniqueName.empty())
            key.m_omitted |= Shader::VertexStageOmissions(key, *context, passType, HasBakedLighting());
        ShaderPermutation* permutation = m_uberShader->GetPermutation(key);
        // Without a permutation nothing is drawn and the callback does not run, but the caller's
        // matrices still have to go back.
        if (!permutation) {
            context->m_view = savedView;
            context->m_projection = savedProjection;
            context->UpdateViewMatrices();
            context->m_cloneInstances.Reset();
            return;
        }
        effect = permutation->m_shader;
        passTechnique = m_techniqueName.empty();
        technique = passTechnique ? permutation->GetTechniqueForPass(passType)
                                  : effect->GetTechnique(m_techniqueName.c_str());
    }
    if (!technique && effect && !m_techniqueName.empty()) technique = effect->GetTechnique(m_techniqueName.c_str());
    // Only the uber shader's pass techniques carry the hull and domain
    // stages; every other technique draws the triangles as they are.
    if (!passTechnique) context->m_objectDeformContext.m_tessellation = 0;

    // Applied before the callback, so the callback can overwrite them.
    if (effect && technique) ApplyParameters(effect);
    bool drawGeometry = true;
    // The callback runs even if no effect or technique was found, so it must cope with a null
    // effect. Returning true lets the element draw its geometry as usual; false means the callback
    // has dealt with it.
    if (m_callback) {
        // A callback may read any of the context's world matrices directly.
        context->GetWorldInverse();
        context->GetWorldViewInverse();
        context->GetWorldViewProjectionInverse();
        drawGeometry = m_callback(m_callbackUser, this, context, manager, passType, effect);
    }
    // Capture needs the uber shader's own technique for pass -15; with any other technique that
    // pass is an ordinary draw.
    if (drawGeometry && effect && technique && m_geometry && passType == -15 && passTechnique)
        CaptureTriangles(effect, technique, m_geometry, context, manager);
    else if (drawGeometry && effect && technique && m_geometry)
        DrawGeometry(effect, technique, m_geometry, context, manager, DrawViewMask(context), passType, m_localBounds);

    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
    context->m_objectDeformContext.Reset();
    context->m_cloneInstances.Reset();
}

// A ready-made draw callback that renders the geometry directly with the element's named
// technique. It returns false on success and failure alike, so Draw does not draw the geometry a
// second time.
bool DrawVertexStreamGeometry(void*, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                              int32_t, BaseShader* effect)
{
    if (!element || !element->m_geometry || !effect || !context) return false;
    D3D11::ShaderTechnique* technique = effect->GetTechnique(element->m_techniqueName.c_str());
    // The technique must be set before the draw states are bound and the geometry is rendered.
    if (!technique || !effect->SetTechnique(technique)) return false;
    if (manager) manager->BindDrawStates(effect, *context);
    const_cast<BaseGeometry*>(element->m_geometry)->Render(context, effect);
    return false;
}

} // namespace Tessarine::Fwd
