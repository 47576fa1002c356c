/*
 * Prepares a collision effect and draws it over a field's velocity, reading the old resource while
 * writing a borrowed one that then takes its place. Select comes first; its null result can be
 * passed straight to Run2D or Run3D, which then do nothing. Select leaves the context's world
 * matrix changed and nothing here puts it back, so a caller that needs the old one must save it.
 */
#include "fwd/fields/FieldCollisionPass.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd::FieldCollisionPass {

namespace {

void BindCollisionVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetVolumeTexture(volume);
}

} // namespace

BaseShader* Select(RenderContext* context, BaseShader* effect, const char* technique,
                   const Core::Matrix44& affectorWorld, float collisionVelocity, int32_t invertShape)
{
    D3D11::ShaderTechnique* selected = effect && context ? effect->GetTechnique(technique) : nullptr;
    // Both exits come before the context is touched.
    if (!selected || !effect->SetTechnique(selected)) return nullptr;
    // WorldInverse then maps field space into the affector's space.
    context->m_world = affectorWorld * Core::MatrixInverse(nullptr, context->m_world);
    // With the affector at x = 5 and the field at x = 2 the world is a shift by 3, so its inverse
    // takes field point 3 to the affector's origin.
    context->UpdateWorldMatrices();
    effect->SetFloat("COLLISIONVELOCITY", collisionVelocity);
    effect->SetInt("INVERTSHAPE", invertShape);
    return effect;
}

void Run2D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::RenderTarget** colour,
           D3D11::RenderTarget** velocity)
{
    if (!effect || !velocity || !*velocity) return;
    D3D11::RenderTarget* old = *velocity;
    effect->SetTexture("COLOURTARGET2D", colour && *colour ? (*colour)->GetTexture() : nullptr);
    effect->SetTexture("VELOCITYTARGET2D", old->GetTexture());
    // Direct3D 11 can't read a resource while drawing into it, hence the second target.
    D3D11::RenderTarget* next = BorrowFieldTargetLike(old);
    const bool drawn = next && FieldGridPasses::DrawCells2D(context, effect, quad, next);
    // The inputs are unbound before the old target can go back to the cache, where its next
    // borrower may draw into it.
    effect->SetTexture("VELOCITYTARGET2D", nullptr);
    effect->SetTexture("COLOURTARGET2D", nullptr);
    // If the borrow or the draw fails, the slot keeps the old velocity.
    if (drawn) ReplaceFieldTarget(velocity, next);
    else ReturnFieldTarget(next);
}

void Run3D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::VolumeTexture** density,
           D3D11::VolumeTexture** velocity)
{
    if (!effect || !velocity || !*velocity) return;
    D3D11::VolumeTexture* old = *velocity;
    D3D11::VolumeTexture* colour = density ? *density : nullptr;
    BindCollisionVolume(effect, "COLOURTARGET3D", colour);
    BindCollisionVolume(effect, "VELOCITYTARGET3D", old);
    D3D11::VolumeTexture* next = BorrowFieldVolumeLike(old);
    const uint32_t slices = colour ? colour->GetDesc().Depth : old->GetDesc().Depth;
    const bool drawn = next && FieldGridPasses::DrawCells3D(context, effect, quad, next, slices);
    BindCollisionVolume(effect, "VELOCITYTARGET3D", nullptr);
    BindCollisionVolume(effect, "COLOURTARGET3D", nullptr);
    if (drawn) ReplaceFieldVolume(velocity, next);
    else ReturnFieldVolume(next);
}

} // namespace Tessarine::Fwd::FieldCollisionPass
