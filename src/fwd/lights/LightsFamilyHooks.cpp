// The lights' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/lights/LightNode.h"
#include "fwd/lights/SkyLightNode.h"
#include "fwd/lights/SkyboxNode.h"
#include "fwd/lights/TiledVolumetricLightingNode.h"

namespace Tessarine::Fwd::FamilyHooks {

Scenegraph::LightNode* CreateLightNode() { return new LightNode(); }

D3D11::StructuredBuffer* GenerateLightList(Scenegraph::LightNode* node, RenderContext* context,
                                           Scenegraph::LightRecord& record)
{
    // The cast yields null for a null node as well as for another kind of light; the record is
    // then left untouched.
    auto* light = dynamic_cast<LightNode*>(node);
    return light ? light->GenerateLights(context, record) : nullptr;
}

uint32_t SkyLightExcludedObjectMask(const Scenegraph::BaseNode* node)
{
    // Zero means that no object is excluded, so callers may pass null or any other node type.
    if (!node || !node->IsKindOf(SkyLightNode::kTypeId)) return 0;
    return static_cast<const SkyLightNode*>(node)->m_excludedObjectMask;
}

bool DescribeSkyLight(Scenegraph::BaseNode* node, const RenderManager* manager, SkyLightView* view)
{
    // The node must not be null here. With a null view the call is a plain type test; on false the
    // view keeps its old contents.
    if (!node->IsKindOf(SkyLightNode::kTypeId)) return false;
    if (!view) return true;
    auto* sky = static_cast<SkyLightNode*>(node);
    view->depthAtlas = sky->GetDepthAtlas();
    view->shadowMapSize = sky->m_shadowMapSize;
    view->numDirections = sky->GetNumDirections();
    view->positionBuffer = sky->GetPositionBuffer();
    view->colourBuffer = sky->GetColourBuffer();
    view->transformBuffer = sky->GetTransformBuffer();
    view->environmentCube = sky->GetEnvironmentCube();
    // Envelopes are read at their current value, so the view has to be described again once they
    // change.
    view->domeVerticalWeight = sky->m_domeVerticalWeight.GetValue();
    view->brightness = sky->m_brightness.GetValue();
    view->affectingObjectMask = sky->GetAffectingObjectMask(manager);
    view->excludedObjectMask = sky->m_excludedObjectMask;
    view->worldMatrix = sky->GetWorldMatrix();
    view->omnidirectional = sky->m_omnidirectional != 0;
    view->imperfectAtlas = sky->GetImperfectAtlas();
    return true;
}

uint32_t SkyLightNodeTypeId() { return SkyLightNode::kTypeId; }

void AddSkyLightBakedObjects(Scenegraph::BaseNode* node, uint32_t mask)
{
    // The cast is unchecked: the caller must already know that this is a sky light, for example
    // through DescribeSkyLight with a null view. Bits accumulate, so 0x1 followed by 0x4 leaves
    // 0x5.
    static_cast<SkyLightNode*>(node)->m_bakedObjectMask |= mask;
}

void AddSkyLightExcludedObjects(Scenegraph::BaseNode* node, uint32_t mask)
{
    // Needs the same type guarantee; the bits gathered here are what SkyLightExcludedObjectMask
    // and DescribeSkyLight report.
    static_cast<SkyLightNode*>(node)->m_excludedObjectMask |= mask;
}

D3D11::TextureArray* SkyboxEnvironmentCube(Scenegraph::BaseNode* node, Core::Matrix44& worldMatrix)
{
    if (!node->IsKindOf(SkyboxNode::kTypeId)) return nullptr;
    auto* skybox = static_cast<SkyboxNode*>(node);
    D3D11::TextureArray* cube = skybox->GetEnvironmentCubeArray();
    // The caller's matrix is written only together with a cube, so it must not be relied on when
    // null is returned.
    if (cube) worldMatrix = skybox->m_worldMatrix;
    return cube;
}

bool VolumetricAffectsLight(TiledVolumetricLightingNode* owner, const Scenegraph::BaseNode* lightNode)
{
    return owner->AffectsLight(lightNode);
}

} // namespace Tessarine::Fwd::FamilyHooks
