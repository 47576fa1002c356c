/*
 * Supplies what field emitters share: choosing effect and technique, blend state, colour ramp, the
 * quad passes and the matrix from field to emitter space. BeginEmit gates an emission, and the
 * other helpers then fill in the effect it returns before a quad is drawn. ActOnFluidSolver runs
 * the same Emit3D on a solver by making the solver's grid stand in for the field.
 */
#include "fwd/fields/FieldEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/ColourRampNode.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseGeometry* g_emitterQuad = nullptr;

} // namespace

FieldEmitterNode::FieldEmitterNode() = default;

FieldEmitterNode::~FieldEmitterNode()
{
    ReleaseShared(m_quad, g_emitterQuad);
}

// These bodies leave both slots as they are, so an emitter without its own version of a form emits
// nothing in it.
void FieldEmitterNode::Emit2D(RenderContext*, D3D11::RenderTarget**, D3D11::RenderTarget**) {}
void FieldEmitterNode::Emit3D(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**) {}
void FieldEmitterNode::EmitLevelSet2D(RenderContext*, D3D11::RenderTarget**, D3D11::RenderTarget**) {}
void FieldEmitterNode::EmitLevelSet3D(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**) {}

// Mode -1 converts to 4294967295, which is above the last index, so it gives kLastBlendState just
// as a mode that is too large does.
int32_t FieldEmitterNode::BlendStateIndex(int32_t mode)
{
    // Compared unsigned, as the table lookup did: a negative mode takes the last entry.
    return uint32_t(mode) > uint32_t(kLastBlendState) ? kLastBlendState : mode;
}

BaseShader* FieldEmitterNode::BeginEmit(BaseShader* effectInUse, BaseShader* defaultEffect, const char* technique)
{
    BaseShader* effect = effectInUse ? effectInUse : defaultEffect;
    if (!effect) return nullptr;
    // The count is only read here; a one-time emitter stays active until something else raises it
    // above 0.
    if (m_emitOnce && m_emissionCount > 0) return nullptr;
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !effect->SetTechnique(selected)) return nullptr;
    return effect;
}

void FieldEmitterNode::SetBlendMode(BaseShader* effect, int32_t mode)
{
    RenderManager* manager = RenderManager::GetInstance();
    if (!effect || !manager) return;
    // An effect without this variable is left with the blend state it has.
    if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
        blend->SetBlendState(manager->GetBlendState(BlendStateIndex(mode)));
}

void FieldEmitterNode::SetColourRamp(BaseShader* effect, Scenegraph::NodeInput& ramp)
{
    if (!effect) return;
    D3D11::Texture* texture = nullptr;
    // Only the first link counts: if it is disabled or no colour ramp, later links are not tried.
    if (ramp.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* first = ramp.GetNode(0);
            first && first->m_enabled && first->IsKindOf(ColourRampNode::kPrime)) {
            auto* node = static_cast<ColourRampNode*>(first);
            // The qualified name picks the ramp texture's own Update, not the node's, and runs it
            // before the texture is read.
            node->ColourRampTexture::Update();
            texture = node->GetRampTexture();
        }
    // Both are set even without a ramp, so that one bound by an earlier emission doesn't linger in
    // the effect.
    effect->SetInt("USECOLOURRAMP", texture ? 1 : 0);
    effect->SetTexture("COLOURRAMPTEXTURE", texture);
}

BaseGeometry* FieldEmitterNode::GetQuad()
{
    if (!m_quad && D3D11::RenderDevice::GetInstance())
        m_quad = TakeShared(g_emitterQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_quad;
}

bool FieldEmitterNode::DrawQuad2D(RenderContext* context, BaseShader* effect, D3D11::RenderTarget* target)
{
    return FieldGridPasses::DrawCells2D(context, effect, GetQuad(), target);
}

bool FieldEmitterNode::DrawQuad3D(RenderContext* context, BaseShader* effect, D3D11::VolumeTexture* volume)
{
    return volume && FieldGridPasses::DrawCells3D(context, effect, GetQuad(), volume, volume->GetDesc().Depth);
}

// The context must not be null, as the initialiser already reads it, and must outlive the scope.
// With the field at x = 2 and the emitter at x = 5 the world becomes a shift by -3, taking field
// point 3 to the emitter's origin.
FieldEmitterNode::FieldToEmitterScope::FieldToEmitterScope(RenderContext* context, const Scenegraph::Node& emitter)
    : m_context(context), m_saved(context->m_world)
{
    context->m_world = m_saved * Core::MatrixInverse(nullptr, emitter.m_worldMatrix);
    context->UpdateWorldMatrices();
}

FieldEmitterNode::FieldToEmitterScope::~FieldToEmitterScope()
{
    m_context->m_world = m_saved;
    m_context->UpdateWorldMatrices();
}

bool FieldEmitterNode::IsKindOf(uint32_t typeId) const
{
    return typeId == FluidSolverChild::kPrime || Node::IsKindOf(typeId);
}

void FieldEmitterNode::ActOnFluidSolver(Fluid3DSolver& solver, RenderContext* context,
                                        const Core::Matrix44& worldToGrid, float localTime)
{
    if (!context || !solver.m_ownVelocity) return;
    // Only the velocity is wanted, but Emit3D also expects a colour volume, so it gets a temporary
    // one of matching size.
    D3D11::VolumeTexture* colour = FluidPass::BorrowVolumeLike(solver.m_ownVelocity);
    if (!colour) return;
    // A borrowed volume may still hold an earlier user's contents.
    colour->ClearUnorderedAccessView(0);
    const Core::Matrix44 savedWorld = context->m_world;
    const float savedTime = context->m_time;
    // The context's world stands for the field's transform, here grid to world, so a
    // FieldToEmitterScope opened in Emit3D yields grid to emitter space.
    context->m_world = Core::MatrixInverse(nullptr, worldToGrid);
    context->UpdateWorldMatrices();
    context->m_time = localTime;
    Emit3D(context, &colour, &solver.m_ownVelocity);
    context->m_time = savedTime;
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
    // Emit3D gets the pointer's address and may swap the volume, so whichever one it holds now is
    // returned.
    FluidPass::ReturnVolume(colour);
}

} // namespace Tessarine::Fwd
