/*
 * Applies a linked object's shape as an obstacle to a field's velocity and its colour or density.
 * Both Apply methods take the grid size from the velocity, have BuildCollisionVolume make and bind
 * a distance volume of that size, run the shared collision pass with it, then unbind and return
 * it. The effect has to be taken before a volume can be bound, since binding goes through
 * m_shaderInUse, and BuildCollisionVolume keeps that order.
 */
#include "fwd/fields/FieldMeshCollisionAffectorNode.h"

#include "core/math/Colour.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldCollisionPass.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_meshCollisionEffect = nullptr;

[[maybe_unused]] const bool g_fieldMeshCollisionAffectorParametersListed =
        Scenegraph::ListParameterTable("FieldMeshCollisionAffectorNode", kFieldMeshCollisionAffectorParameters);

} // namespace

FieldMeshCollisionAffectorNode::FieldMeshCollisionAffectorNode()
{
    Scenegraph::DeclareParameters(*this, kFieldMeshCollisionAffectorParameters);
}

FieldMeshCollisionAffectorNode::~FieldMeshCollisionAffectorNode()
{
    ReleaseShared(m_classEffect, g_meshCollisionEffect);
}

int32_t FieldMeshCollisionAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_object);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

BaseShader* FieldMeshCollisionAffectorNode::TakeEffect()
{
    return FieldGridPasses::TakeEffect(m_shaderInUse, m_classEffect, g_meshCollisionEffect,
                                       "FieldMeshCollisionShader.fx");
}

// Null unbinds. An effect without the semantic is passed over.
void FieldMeshCollisionAffectorNode::BindDistanceVolume(D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = m_shaderInUse ? m_shaderInUse->GetVariableBySemantic("SDFVOXELBUFFER") : nullptr)
        p->SetVolumeTexture(volume);
}

D3D11::VolumeTexture* FieldMeshCollisionAffectorNode::BuildCollisionVolume(RenderContext* context, uint32_t width,
                                                                           uint32_t height, uint32_t depth)
{
    if (!context || !TakeEffect() || m_object.GetNumLinks() == 0) return nullptr;
    ObjectInstanceData instance;
    // Clears the binding as well, so a pass cannot sample a volume from an earlier call.
    if (!m_object.GetFirstObjectInstance(instance, *context, true)) {
        BindDistanceVolume(nullptr);
        return nullptr;
    }
    // Made with the first build on a device: the generator takes its shared
    // effect when it is made.
    if (!m_sdfGenerator) m_sdfGenerator = std::make_unique<SDFMeshGenerator>();
    // Release gives back whatever the struct still holds. Clearing m_distanceVolume first takes
    // the distances out of its reach and leaves them to the caller. After a failed build the local
    // pointer is null, the struct is released as it is, and null is bound.
    SDFMeshVolumes volumes;
    const bool built = m_sdfGenerator->GenerateObjectDistanceField(volumes, instance, context, int32_t(width),
                                                                   int32_t(height), int32_t(depth), true,
                                                                   &m_worldMatrix, false, false);
    // Only the distances are wanted; anything else goes back.
    D3D11::VolumeTexture* distance = built ? volumes.m_distanceVolume : nullptr;
    if (distance) volumes.m_distanceVolume = nullptr;
    volumes.Release();
    BindDistanceVolume(distance);
    return distance;
}

// A 2D field gets a volume one cell deep. Only the velocity is checked here; colour goes on to the
// pass as it came.
void FieldMeshCollisionAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour,
                                             D3D11::RenderTarget** velocity, int32_t)
{
    if (!context || !velocity || !*velocity) return;
    D3D11::VolumeTexture* distance =
        BuildCollisionVolume(context, (*velocity)->GetWidth(), (*velocity)->GetHeight(), 1);
    if (!distance) return;
    // When nothing can be selected the pass is left out, but the unbinding and the return below
    // still have to happen, or the borrowed volume would stay out of the cache.
    if (BaseShader* effect = FieldCollisionPass::Select(context, m_shaderInUse, "ApplyPrimitive2D", m_worldMatrix,
                                                        m_collisionVelocity.GetValue(), m_invertShape))
        FieldCollisionPass::Run2D(context, effect, GetQuad(), colour, velocity);
    BindDistanceVolume(nullptr);
    ReturnFieldVolume(distance);
}

void FieldMeshCollisionAffectorNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** density,
                                             D3D11::VolumeTexture** velocity, int32_t)
{
    if (!context || !velocity || !*velocity) return;
    const auto& desc = (*velocity)->GetDesc();
    D3D11::VolumeTexture* distance = BuildCollisionVolume(context, desc.Width, desc.Height, desc.Depth);
    if (!distance) return;
    if (BaseShader* effect = FieldCollisionPass::Select(context, m_shaderInUse, "ApplyPrimitive3D", m_worldMatrix,
                                                        m_collisionVelocity.GetValue(), m_invertShape))
        FieldCollisionPass::Run3D(context, effect, GetQuad(), density, velocity);
    // Unbound before it is returned: the volume may next be handed out as a draw target, and
    // Direct3D 11 does not let one resource be input and output at once.
    BindDistanceVolume(nullptr);
    ReturnFieldVolume(distance);
}

// Draws the box from the world matrix alone, so it shows without a linked object. The cast needs
// the caller's context to be the derived RenderContext.
void FieldMeshCollisionAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_outlineDrawer) m_outlineDrawer = std::make_unique<BoundingBoxDrawer>();
    m_outlineDrawer->Draw(static_cast<RenderContext*>(context), m_outlineDrawer->m_boxLines, m_worldMatrix,
                          Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace Tessarine::Fwd
