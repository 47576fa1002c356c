/*
 * Turns the sample count and the roughness into one line-list element queued per Render. The
 * constructor takes one use of a shared effect and creates a geometry that is only ever given
 * counts; the destructor hands both back. Render refreshes the counts, queues the element and
 * stores the effect's inputs on it, so nothing is drawn at the time of the call.
 */
#include "fwd/geometry/RayTestVisualiserNode.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratorEffects.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rayTestVisualiserNodeListed =
        Scenegraph::ListParameterTable("RayTestVisualiserNode", kRayTestVisualiserNodeParameters);

} // namespace

RayTestVisualiserNode::RayTestVisualiserNode()
{
    m_triangleOctree.AddAcceptedType(kTriangleOctreeTypeId);
    Scenegraph::DeclareParameters(*this, kRayTestVisualiserNodeParameters);
    m_defaultShader = AcquireGeneratorEffect(kEffectFile);
    m_lineGeometry = new BaseGeometry();
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
}

RayTestVisualiserNode::~RayTestVisualiserNode()
{
    if (m_defaultShader) ReleaseGeneratorEffect(kEffectFile);
    if (m_lineGeometry) m_lineGeometry->Release();
}

int32_t RayTestVisualiserNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_triangleOctree);
    // The envelopes' inputs, without the Node's transform inputs.
    return 1 + BaseNode::GetNodeInputs(out);
}

void RayTestVisualiserNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // Cleared ahead of the early returns, so a Render that queues nothing leaves null here and not
    // the element of an earlier frame.
    m_lastElement = nullptr;
    // A node made before the device takes the shared effect once there is one.
    if (!m_defaultShader) m_defaultShader = AcquireGeneratorEffect(kEffectFile);
    BaseShader* shader = GetActiveShader();
    if (!m_enabled || !context || !manager || !shader || m_sampleCount <= 0) return;
    const uint32_t samples = uint32_t(m_sampleCount);
    m_lineGeometry->m_primitiveCount = samples;
    // Each line has two endpoints: the default of 16 samples gives 16 primitives and 32 vertices.
    m_lineGeometry->m_vertexCount = 2 * samples;
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_lineGeometry, shader);
    if (!element) return;
    element->m_node = this;
    element->m_blended = true;
    element->m_castsShadows = false;
    // This class sets no bounds on the line geometry, so a frustum test would have nothing
    // meaningful to go by.
    element->m_frustumCull = false;
    element->m_techniqueName = "RenderLines";
    // Drawn once, in the pass of blended elements, with its own technique.
    if (D3D11::ShaderTechnique* technique = shader->GetTechnique("RenderLines"))
        element->AddPassOverride(1, technique);
    const float roughness = m_roughness.GetValue();
    // The effect gets the square of the envelope's value: 0.5 arrives as 0.25.
    element->SetFloat("ROUGHNESSVALUE", roughness * roughness);
    element->SetInt("SAMPLECOUNT", m_sampleCount);
    m_lastElement = element;
}

} // namespace Tessarine::Fwd
