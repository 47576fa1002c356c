/*
 * Displaces mesh vertices, particles, images and volumes by noise. Apart from images, each kind of
 * data goes straight to the matching base operation. Deform2D first draws a noise image into a
 * borrowed target and then hands it to the base's 2D operation as a texture. BindParameters
 * supplies the effect with the settings, the mask and the noise lookups, and BindDeformerMask is
 * also used by other deformers.
 */
#include "fwd/deformers/TurbulenceDeformerNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_turbulenceDeformerNodeParametersListed =
        Scenegraph::ListParameterTable("TurbulenceDeformerNode", kTurbulenceDeformerParameters);

BaseShader* g_turbulenceDeformerEffect = nullptr;

// Half the side, rounded down but at least 1: 1920 gives 960, 5 gives 2, and 1 gives 1 instead of
// an empty target.
uint32_t TurbulenceNoiseSide(uint32_t side) { return side / 2 > 0 ? side / 2 : 1; }

} // namespace

void BindDeformerMask(BaseShader* effect, const RenderContext* context, const ImageNodeInput& mask)
{
    // Both values are set even without a texture; otherwise the effect, which nodes of a class
    // share, would keep the mask of the node that used it before.
    D3D11::Texture* texture = BaseObjectDeformerNode::FindInputTexture(context, mask);
    effect->SetTexture("MASKTEXTURE", texture);
    effect->SetFloat("MASKTEXTUREAMOUNT", texture ? 1.0f : 0.0f);
}

TurbulenceDeformerNode::TurbulenceDeformerNode()
{
    Scenegraph::NameParameters(*this, kTurbulenceDeformerParameters);
    UseClassEffect(g_turbulenceDeformerEffect, kEffectName);
}

// Defined here because the header only declares NoiseTextures, and unique_ptr needs the complete
// type to delete it.
TurbulenceDeformerNode::~TurbulenceDeformerNode() = default;

int32_t TurbulenceDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskImage);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void TurbulenceDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    FeedParameters(effect, *this, kTurbulenceDeformerParameters);
    effect->SetInt("WORLDSPACEDEFORMER", 0);
    BindCommonParameters(context, effect);
    BindDeformerMask(effect, context, m_maskImage);
    // The shared lookups, taken at the first pass.
    if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    m_noiseTextures->Bind(effect);
}

void TurbulenceDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void TurbulenceDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                                D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void TurbulenceDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

void TurbulenceDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetScreenGeometry();
    // Selecting the technique here doubles as a test that the effect has it, before a target is
    // borrowed that would have to be returned.
    if (!context || !texture || !effect || !quad || !HasUsableSettings() || !FluidPass::Select(effect, kNoiseTechnique))
        return;
    const uint32_t width = texture->GetWidth(), height = texture->GetHeight();
    // A 1920 x 1080 source gives about 1.78; a height of 0 falls back to 1 rather than dividing by
    // zero.
    effect->SetFloat("NOISEASPECT", height > 0 ? float(width) / float(height) : 1.0f);
    effect->SetFloat("EDGEFADEDISTANCE", 0.0f);
    D3D11::RenderTarget* noise =
        FluidPass::BorrowTarget(TurbulenceNoiseSide(width), TurbulenceNoiseSide(height), Platform::Gpu::FORMAT_R16G16_FLOAT);
    if (!noise) return;
    {
        WorldScope scope(context, m_worldMatrix);
        BindParameters(context, effect);
        // Pop belongs inside this branch, as there is a pushed target to undo only when
        // PushTargets succeeded.
        if (FluidPass::Select(effect, kNoiseTechnique) && FluidPass::PushTargets(&noise, 1)) {
            quad->Render(context, effect);
            FluidPass::Pop();
        }
    }
    // Bound as a texture only after Pop, since a target cannot be drawn into and sampled at the
    // same time.
    FluidPass::SetTarget(effect, "NOISE2DTEXTURE", noise);
    Run2DOperation(context, texture);
    // Cleared before the target goes back, so the effect holds no reference to a texture that
    // another borrower may draw into.
    FluidPass::SetTarget(effect, "NOISE2DTEXTURE", nullptr);
    FluidPass::ReturnTarget(noise);
}

void TurbulenceDeformerNode::Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume)
{
    Run3DOperation(context, volume);
}

} // namespace Tessarine::Fwd
