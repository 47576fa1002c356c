/*
 * Carries the steps of the noise and displacement types that their property rows can't express.
 * The two noise shapes evaluate their properties before passing an event on, and the others turn
 * kept resources into the shader or texture the run-time node uses.
 */
#include "fwdfx/meshing/FwdMeshingNoiseNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"

#include <algorithm>

namespace Tessarine::FwdFX {

// --- "Fractal Noise" ------------------------------------------------------------

void FwdMeshingFractalNode::OnEvent(FXBase::Event& event)
{
    // Evaluated for every event, not just a reset, and before the base handles it.
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_node.ResetAnimationTime();
    FwdBaseNode::OnEvent(event);
}

// --- "Cellular Noise" -----------------------------------------------------------

void FwdMeshingCellsNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

// --- "Pyroclastic Displacement" -------------------------------------------------

void FwdMeshingPyroclasticNode::ApplyOwn(N& node)
{
    // Octaves are limited on the way, so 20 arrives as 16 and -3 as 0; the kept value stays as
    // typed.
    PushTo(node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

// --- "Displacement" -------------------------------------------------------------

void FwdMeshingDisplacementNode::ApplyOwn(N& node) { node.m_shader = ShaderResource::GetShaderOf(m_shader); }

// --- "Meshing Texture Map" ------------------------------------------------------

void FwdMeshingTextureMapNode::ApplyOwn(N& node) { node.m_colourTexture = PostEffectImageTexture(m_colourTexture); }

void FwdMeshingTextureMapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Copied on each update, after the base's, so the kept colour is what the node holds when this
    // returns.
    std::copy(m_mapColour, m_mapColour + 4, m_node.m_materialColour);
}

} // namespace Tessarine::FwdFX
