/*
 * Queues one quad per frame whose vertices the effect flattens onto the ground as seen from a
 * light. Render fills the context's world matrix and material state, adds the element, and passes
 * the light as a single point from LightPosition, so directional and positioned lights look alike
 * to the effect. The drawing itself is left to DrawDropShadowQuad, the element's callback.
 * ProjectVertex gives the effect's vertex rule on the CPU; Render does not call it. The effect,
 * quad and white texture are taken in the constructor or, if no device existed then, by a later
 * Render.
 */
#include "fwd/images/DropShadowImageNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/images/ImageRules.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/WhiteTexture.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_dropShadowImageNodeListed =
        Scenegraph::ListParameterTable("DropShadowImageNode", kDropShadowImageNodeParameters);

} // namespace

namespace {

// The common instances behind TakeShared and ReleaseShared. Nodes reach them through their own
// counted members, so a member must be released against the same global it was taken from.
BaseShader* g_dropShadowEffect = nullptr;
BaseGeometry* g_dropShadowQuad = nullptr;

// The quad has vertex streams only: it draws through its input layout with
// the element's technique (the generic path reads object buffers the quad
// does not have).
bool DrawDropShadowQuad(void*, EffectRenderElement* element, RenderContext* context, RenderManager* manager, int32_t,
                        BaseShader* effect)
{
    // The technique is looked up by name at draw time, so an effect set through SetShader needs
    // one with the element's technique name; otherwise nothing is drawn.
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique(element->m_techniqueName.c_str()) : nullptr;
    if (!element->m_geometry || !technique || !effect->SetTechnique(technique)) return false;
    if (manager) manager->BindDrawStates(effect, *context);
    const_cast<BaseGeometry*>(element->m_geometry)->Render(context, effect);
    return false;
}

} // namespace

DropShadowImageNode::DropShadowImageNode()
{
    // Render casts the linked node to a light, so this filter and the IsKindOf test there have to
    // name the same kind.
    m_lightNode.AddAcceptedType(Scenegraph::LightNode::kPrime);
    Scenegraph::DeclareParameters(*this, kDropShadowImageNodeParameters);
    AcquireShared();
}

DropShadowImageNode::~DropShadowImageNode()
{
    // The shared objects go back through their own release functions, while the Ref members drop
    // their own references. m_shader may point to the default effect too, but it counts separately
    // from m_defaultShader.
    ReleaseShared(m_quadGeometry, g_dropShadowQuad);
    m_shader.Reset();
    ReleaseShared(m_defaultShader, g_dropShadowEffect);
    ReleaseWhiteTexture(m_whiteTexture);
    m_ownTexture.Reset();
}

bool DropShadowImageNode::AcquireShared()
{
    // Without a device nothing can be made, but objects taken earlier still count as success. Each
    // one is tested by itself, so a call after a partial failure fetches just what is missing.
    if (!D3D11::RenderDevice::GetGpuDevice()) return m_defaultShader && m_quadGeometry && m_whiteTexture;
    if (!m_defaultShader)
        m_defaultShader =
            TakeShared(g_dropShadowEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_quadGeometry)
        m_quadGeometry = TakeShared(g_dropShadowQuad, [] { return CreateQuadGeometry(false, false, false); });
    if (!m_whiteTexture) m_whiteTexture = TakeWhiteTexture();
    return m_defaultShader && m_quadGeometry && m_whiteTexture;
}

void DropShadowImageNode::SetOwnTexture(D3D11::Texture* texture)
{
    m_ownTexture = Core::Ref<D3D11::Texture>::Share(texture);
}

void DropShadowImageNode::SetShader(BaseShader* shader)
{
    m_shader = Core::Ref<BaseShader>::Share(shader);
}

int32_t DropShadowImageNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightNode);
    return 1 + Node::GetNodeInputs(out);
}

std::array<float, 3> DropShadowImageNode::LightPosition(const Core::Matrix44& nodeWorld,
                                                        const Core::Matrix44& lightWorld, int32_t lightKind)
{
    if (lightKind != Scenegraph::kLightDirectional)
        return {lightWorld.m[3][0], lightWorld.m[3][1], lightWorld.m[3][2]};
    // Row 2 of the light's matrix is its local Z axis in world space. It is normalised because a
    // scaled light would otherwise stand farther away or nearer than 100 units. A zero axis is
    // left as it is, which puts the light at the node's origin. For a node at the origin and an
    // axis of (0, -2, 0), the light stands at (0, 100, 0).
    float z[3] = {lightWorld.m[2][0], lightWorld.m[2][1], lightWorld.m[2][2]};
    const float length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (length > 0.0f)
        for (float& c : z) c /= length;
    return {nodeWorld.m[3][0] - kDirectionalDistance * z[0], nodeWorld.m[3][1] - kDirectionalDistance * z[1],
            nodeWorld.m[3][2] - kDirectionalDistance * z[2]};
}

std::array<float, 3> DropShadowImageNode::ProjectVertex(const std::array<float, 3>& w,
                                                        const std::array<float, 3>& light)
{
    // Only a light above the vertex casts it onto the ground: level with
    // it the ray never meets the ground, below it the ray points away.
    if (!(w[1] > 0.0f) || !(light[1] > w[1])) return w;
    // Along the ray from the light: the ground is reached after w.y / (L.y - w.y)
    // of the light-to-vertex difference.
    const float t = w[1] / (light[1] - w[1]);
    // With the vertex at (1, 1, 0) and the light at (0, 3, 0), t is 1 / (3 - 1) = 0.5 and the
    // vertex lands at (1.5, 0, 0). The tests above keep the divisor positive.
    return {w[0] + (w[0] - light[0]) * t, 0.0f, w[2] + (w[2] - light[2]) * t};
}

void DropShadowImageNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager || m_lightNode.GetNumLinks() == 0) return;
    Scenegraph::BaseNode* linked = m_lightNode.GetNode(0);
    if (!linked || !linked->IsKindOf(Scenegraph::LightNode::kPrime)) return;
    const auto* light = static_cast<const Scenegraph::LightNode*>(linked);

    AcquireShared();
    // A node without its own effect adopts the default here, so GetShader returns it from then on.
    // Clearing it with SetShader(nullptr) brings the default back at the next render.
    if (!m_shader) SetShader(m_defaultShader);
    D3D11::Texture* picture = m_ownTexture ? m_ownTexture : m_whiteTexture;
    if (!m_shader || !context->m_drawEnabled || !picture || !m_quadGeometry) return;

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    MaterialShadingState& m = context->m_materialState;
    std::copy(m_colour, m_colour + 4, m.m_colour);
    // The colour was just copied afresh, so the product does not build up from frame to frame: a
    // colour alpha of 0.8 with "Alpha" 0.5 gives 0.4 each time.
    m.m_colour[3] *= m_alpha.GetValue();
    m.m_textures[MaterialShadingState::kColourTexture] = picture;
    m.m_textureNodes[MaterialShadingState::kColourTexture] = nullptr;

    ImageRules::UVTransform uv;
    if (m_textureAnimationPage != 0)
        uv = ImageRules::AnimationPageTransform(m_frameRate.GetValue(), std::max(m_localTime, 0.0f),
                                                m_frameOffset.GetValue(), m_framesX, m_framesY,
                                                m_loopEndFrame.GetValue());
    // The offsets come before the user scale is multiplied in, so they are measured in animation
    // pages: with a page scale of 0.25 an offset of 0.5 adds 0.125, whatever "UV Scale X" is.
    uv.m_offset[0] += m_uvOffsetX.GetValue() * uv.m_scale[0];
    uv.m_offset[1] += m_uvOffsetY.GetValue() * uv.m_scale[1];
    uv.m_scale[0] *= m_uvScaleX.GetValue();
    uv.m_scale[1] *= m_uvScaleY.GetValue();
    std::copy(uv.m_scale, uv.m_scale + 2, m.m_uvScale);
    std::copy(uv.m_offset, uv.m_offset + 2, m.m_uvOffset);

    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, m_shader);
    if (!element) return;
    element->m_blended = true;
    element->m_castsShadows = false;
    element->m_techniqueName = "Alpha";
    element->m_callback = &DrawDropShadowQuad;
    element->m_node = this;
    element->m_sortPriority = m_alphaSortBias.GetValue();
    // Worked out while queuing, from both nodes' current world matrices, so these must be up to
    // date before Render runs.
    const std::array<float, 3> position = LightPosition(m_worldMatrix, light->m_worldMatrix, light->m_lightKind);
    element->SetFloat3("DROPSHADOWPOSITION", position.data());
}

} // namespace Tessarine::Fwd
