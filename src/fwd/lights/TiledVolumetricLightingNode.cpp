/*
 * Sets up volumetric light for one layer and later composites the gathered result. Render copies
 * the current parameter values into m_renderer, queues an element whose callback is DrawComposite,
 * and leaves a pointer to the renderer on the current layer. DrawComposite then runs from that
 * element and asks the same renderer to composite. AffectsLight decides which lights count, from
 * the links of the two inputs. Layer and element hold plain pointers into the node, so it has to
 * stay alive until the frame has been drawn.
 */
#include "fwd/lights/TiledVolumetricLightingNode.h"

#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_tiledVolumetricLightingNodeListed =
        Scenegraph::ListParameterTable("TiledVolumetricLightingNode", kTiledVolumetricLightingNodeParameters);

} // namespace

namespace {

// The node's composite step, drawn in the main colour pass.
bool DrawComposite(void* user, EffectRenderElement*, RenderContext* context, RenderManager* manager, int32_t passType,
                   BaseShader*)
{
    if (passType != 1 || !context) return false;
    auto* node = static_cast<TiledVolumetricLightingNode*>(user);
    GpuMarker marker("CompositeTiledVolumetricLighting");
    // The scattering is read here, at draw time, while the other parameters were copied to the
    // renderer in Render. A null manager counts as colour that is not linear.
    node->GetRenderer().Composite(node->m_uniformScattering.GetValue(), context,
                                  manager && manager->m_linearColour);
    return false;
}

} // namespace

TiledVolumetricLightingNode::TiledVolumetricLightingNode()
    : m_affectingLights("Affecting Lights", Scenegraph::NodeInput::kMaxLinks)
    , m_excludedLights("Excluded Lights", Scenegraph::NodeInput::kMaxLinks)
    , m_job(new Job())
{
    Scenegraph::NameParameters(*this, kTiledVolumetricLightingNodeParameters);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // The renderer keeps a pointer back to this node, so the node must stay at one address.
    m_renderer.m_owner = this;
}

TiledVolumetricLightingNode::~TiledVolumetricLightingNode() = default;

int32_t TiledVolumetricLightingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectingLights);
    out.PushBack(&m_excludedLights);
    // The 2 stands for the two inputs pushed above and has to change with them.
    return 2 + BaseNode::GetNodeInputs(out);
}

// Exclusion is tested first, so a light linked to both inputs is refused. With only light A under
// "Affecting Lights", A passes and B does not; with no links there, both pass.
bool TiledVolumetricLightingNode::AffectsLight(const Scenegraph::BaseNode* lightNode)
{
    auto linked = [&](const Scenegraph::NodeInput& input) {
        for (uint32_t i = 0; i < input.GetNumLinks(); ++i)
            if (lightNode && input.GetNode(i) == lightNode) return true;
        return false;
    };
    if (linked(m_excludedLights)) return false;
    if (m_affectingLights.GetNumLinks() == 0) return true;
    return linked(m_affectingLights);
}

void TiledVolumetricLightingNode::Render(Scenegraph::RenderContext* baseContext,
                                         Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager || !manager->GetRenderPass(-5)) return;
    if (RenderPass* main = manager->GetRenderPass(1)) main->AddPreRenderJob(m_job.Get());

    // The clamped count is written back to the member, so 0 becomes 1 and 1000 becomes 512 for
    // later frames too.
    m_numDepthSlices = std::clamp(m_numDepthSlices, kMinDepthSlices, kMaxDepthSlices);
    m_renderer.m_smokeDensity = m_smokiness.GetValue();
    m_renderer.m_maxDepth = m_maxDepthRange.GetValue();
    m_renderer.m_numDepthSlices = m_numDepthSlices;
    m_renderer.m_smokeScale = m_smokeScale.GetValue();
    m_renderer.m_shadowNoise = m_shadowNoise.GetValue();
    m_renderer.m_sampleDensity = std::max(m_sampleDensity.GetValue(), 0.0f);

    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, nullptr, nullptr)) {
        element->m_callback = &DrawComposite;
        element->m_callbackUser = this;
        element->m_castsShadows = false; // it draws in the main colour pass only
        element->m_frustumCull = false;
    }
    // A layer has one such pointer: when two nodes render into the same layer, the later one
    // replaces the earlier.
    if (context->m_currentRenderLayer) context->m_currentRenderLayer->m_volumetricLighting = &m_renderer;
}

} // namespace Tessarine::Fwd
