/*
 * Scales particle colours by local crowding: Apply counts the particles into an integer volume,
 * blurs the counts into float volumes one axis at a time, and binds the result for
 * DispatchShading. The world matrix set before the count must stay in force until the shading
 * dispatch, because both steps place particles in the grid through it. Nodes share one effect
 * through a file-level pointer, while the volumes are borrowed and handed back within the call.
 */
#include "fwd/particles/ParticleGPUDensityShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUDensityShadingNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUDensityShadingNode", kParticleGPUDensityShadingNodeParameters);

} // namespace

namespace {

namespace Gpu = Platform::Gpu;
BaseShader* g_densityShadingEffect = nullptr;

} // namespace

ParticleGPUDensityShadingNode::ParticleGPUDensityShadingNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUDensityShadingNodeParameters);
    m_boundsNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_densityScale.SetValue(m_densityScale.GetDefaultValue());
}

ParticleGPUDensityShadingNode::~ParticleGPUDensityShadingNode()
{
    ReleaseShadingEffect(m_shader, g_densityShadingEffect);
}

int32_t ParticleGPUDensityShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundsNode);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

// An override wins and leaves the shared effect untaken. Otherwise the first call takes this
// node's reference, which the destructor gives back.
BaseShader* ParticleGPUDensityShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_densityShadingEffect, kEffectName);
}

void ParticleGPUDensityShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers || !buffers->m_shadedColour) return;
    BaseShader* effect = GetEffect();
    // The effect is settled before anything is borrowed, so this return has no volumes to give
    // back.
    if (!effect) return;
    const uint32_t n = m_gridResolution;
    D3D11::VolumeTexture* counts = BorrowShadingVolume(n, Gpu::FORMAT_R32_UINT, 1);
    D3D11::VolumeTexture* density = BorrowShadingVolume(n, Gpu::FORMAT_R32_FLOAT, 1);
    if (!counts || !density) {
        ReturnShadingVolume(counts);
        ReturnShadingVolume(density);
        return;
    }
    // The grid frame places both the counting and the lookup.
    SavedContextTransform saved(*context);
    context->m_world = ReferenceFrame(m_boundsNode);
    // The derived matrices must follow the new world before the effect's inputs are bound, or the
    // passes would place particles with the old transform.
    context->UpdateWorldMatrices();
    const float size[3] = {float(n), float(n), float(n)}, inverse[3] = {1.0f / n, 1.0f / n, 1.0f / n};
    const int32_t dimensions[3] = {int32_t(n), int32_t(n), int32_t(n)};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDDIMENSIONS")) p->SetInt3(dimensions[0], dimensions[1], dimensions[2]);
    FeedParameters(effect, *this, kParticleGPUDensityShadingNodeParameters);
    BindCommonParticleInputs(buffers, context, effect);

    // A borrowed volume can still hold earlier contents, so the counts are zeroed before any
    // particle is added.
    counts->ClearUnorderedAccessView(0);
    if (SelectTechnique(effect, "RenderParticlesToGrid")) {
        BindShadingVolume(effect, "RWDENSITYCOUNTTEXTURE", counts);
        DispatchOver(context, effect, buffers->m_particleCount);
        // The counts leave the writable slot before the blurs read them, since D3D11 does not
        // allow one resource to be bound for writing and reading at once.
        BindShadingVolume(effect, "RWDENSITYCOUNTTEXTURE", nullptr);
    }
    // Blur x from the counts, then y and z, each into a fresh volume.
    const uint32_t groups = (n + 3) / 4;
    const char* const blurs[3] = {"BlurVolumeX", "BlurVolumeY", "BlurVolumeZ"};
    for (int axis = 0; axis < 3 && density; ++axis) {
        D3D11::VolumeTexture* output = axis == 0 ? density : BorrowShadingVolume(n, Gpu::FORMAT_R32_FLOAT, 1);
        if (!output) {
            ReturnShadingVolume(density);
            break;
        }
        if (SelectTechnique(effect, blurs[axis])) {
            BindShadingVolume(effect, "DENSITYCOUNTTEXTURE", counts);
            // The X blur writes into density itself, so nothing is bound for reading there; Y and
            // Z read the previous axis's result.
            BindShadingVolume(effect, "DENSITYTEXTURE", axis == 0 ? nullptr : density);
            BindShadingVolume(effect, "RWDENSITYTEXTURE", output);
            // The group count rounds n / 4 up: 128 gives 131 / 4 = 32 per axis, and 130 would give
            // 33.
            DispatchGroups(context, effect, groups, groups, groups);
            BindShadingVolume(effect, "RWDENSITYTEXTURE", nullptr);
        }
        if (axis > 0) ReturnShadingVolume(density);
        density = output;
    }
    // Each blur binds the counts, so they can go back only after the loop.
    ReturnShadingVolume(counts);
    BindShadingVolume(effect, "DENSITYCOUNTTEXTURE", nullptr);
    if (density) {
        BindShadingVolume(effect, "DENSITYTEXTURE", density);
        DispatchShading(context, buffers, effect);
        BindShadingVolume(effect, "DENSITYTEXTURE", nullptr);
    }
    ReturnShadingVolume(density);
}

} // namespace Tessarine::Fwd
