#include "fwd/lights/GameplayLightBaker.h"

#include "core/math/BoundingBox.h"
#include "core/system/LogMessage.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "resource/Object.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

constexpr float kNoBounds = 3.4028235e38f;

} // namespace

GameplayLightingNode::GameplayLightingNode() : m_skybox("Skybox", 1000)
{
    m_skybox.AddAcceptedType(631);
    for (int k = 0; k < 3; ++k) m_boundsMin[k] = kNoBounds, m_boundsMax[k] = -kNoBounds;
}

GameplayLightingNode::~GameplayLightingNode()
{
    DestroyBakedNodes();
    SetBakedObject(nullptr, nullptr);
}

int32_t GameplayLightingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_skybox);
    return 1 + BaseNode::GetNodeInputs(out);
}

void GameplayLightingNode::Initialise(Scenegraph::BaseNode* parent)
{
    BaseNode::Initialise(parent);
    // The parent is the scene root the bake draws from; what was loaded
    // stays until a bake replaces it.
    if (parent && parent != m_sceneRoot) TakeSceneRoot(parent);
    TessarineResource::Object* object = GetBakedObject();
    if ((!object && !m_bakedItems.empty()) || (object && object->m_layers.size() != m_bakedItems.size()))
        RebuildBakedNodes();
    // The baked nodes end the child list, in item order.
    for (BakedObjectItem& item : m_bakedItems) {
        RemoveChild(item.m_node.get());
        AddChild(item.m_node.get());
        if (!item.m_node->HasParent(this)) item.m_node->m_parents.PushBack(this);
    }
}

void GameplayLightingNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                          Scenegraph::BaseRenderManager* manager)
{
    void* const saved = context->m_subtreeTexture;
    if (Core::BaseTexture* lightmap = GetLightmapTexture()) context->m_subtreeTexture = lightmap;
    BaseNode::RenderChildren(parent, context, manager);
    context->m_subtreeTexture = saved;
}

void GameplayLightingNode::Prepare(Scenegraph::BaseNode* root)
{
    m_probes.m_probes.clear();
    DestroyBakedNodes();
    SetBakedObject(nullptr, nullptr);
    TakeSceneRoot(root);
}

void GameplayLightingNode::TakeSceneRoot(Scenegraph::BaseNode* root)
{
    m_sceneRoot = root;
    CollectBakeObjects(root);
    m_refinementIteration = 0;
    m_passCounter = 1;
    m_scanPassesDone = 0;
    m_prepared = true;
    GameplayBake::ChooseScanGrid(m_boundsMin, m_boundsMax, m_scanColumns, m_scanRows);
}

void GameplayLightingNode::CollectBakeObjects(Scenegraph::BaseNode* root)
{
    m_bakeObjects.clear();
    for (int k = 0; k < 3; ++k) m_boundsMin[k] = kNoBounds, m_boundsMax[k] = -kNoBounds;
    if (!root) return;
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) CollectBelow(root->GetChild(i));
    for (ObjectNode* object : m_bakeObjects) {
        const ObjectLayer* layer = object->GetCurrentLayer();
        if (!layer) continue;
        const Core::BoundingBox local(Core::Vector3(layer->m_boundsMin[0], layer->m_boundsMin[1], layer->m_boundsMin[2]),
                                      Core::Vector3(layer->m_boundsMax[0], layer->m_boundsMax[1], layer->m_boundsMax[2]));
        Core::BoundingBox world;
        Core::BoundingBox::Transformed(world, local, object->m_world);
        const float lo[3] = {world.min.x, world.min.y, world.min.z}, hi[3] = {world.max.x, world.max.y, world.max.z};
        for (int k = 0; k < 3; ++k) {
            m_boundsMin[k] = std::min(m_boundsMin[k], lo[k]);
            m_boundsMax[k] = std::max(m_boundsMax[k], hi[k]);
        }
    }
    if (m_boundsMax[0] < m_boundsMin[0]) return;
    float half = 0.0f;
    for (int k = 0; k < 3; ++k) half = std::max(half, 0.5f * (m_boundsMax[k] - m_boundsMin[k]));
    for (int k = 0; k < 3; ++k) {
        const float centre = 0.5f * (m_boundsMin[k] + m_boundsMax[k]);
        m_bakeVolumeMin[k] = centre - half - 0.2f;
        m_bakeVolumeMax[k] = centre + half + 0.2f;
    }
}

void GameplayLightingNode::CollectBelow(Scenegraph::BaseNode* node)
{
    if (!node) return;
    for (const BakedObjectItem& item : m_bakedItems)
        if (item.m_node.get() == node) return;
    if (node->IsKindOf(ObjectNode::kTypeId)) {
        auto* object = static_cast<ObjectNode*>(node);
        if (object->m_enabled && object->m_visible.GetValue() > 0.001f) m_bakeObjects.push_back(object);
    }
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) CollectBelow(node->GetChild(i));
}

bool GameplayLightingNode::IsBaking() const
{
    return m_prepared && m_bakeActive && !m_bakeObjects.empty() && m_boundsMax[0] > m_boundsMin[0];
}

Core::BaseTexture* GameplayLightingNode::GetLightmapTexture() const { return m_loadedLightmap; }

TessarineResource::Object* GameplayLightingNode::GetBakedObject() const
{
    return m_bakedObject ? *m_bakedObject : nullptr;
}

void GameplayLightingNode::SetBakedObject(ObjectLoaderHandler* handler, TessarineResource::Object* object)
{
    if (m_bakedHandler) {
        if (m_bakedObject) m_bakedHandler->ReleaseObject(m_bakedObject);
        m_bakedHandler->Release();
    }
    m_bakedObject = handler && object ? handler->AcquireObject(object) : nullptr;
    m_bakedHandler = m_bakedObject ? handler : nullptr;
    if (m_bakedHandler) m_bakedHandler->AddRef();
    RebuildBakedNodes();
}

void GameplayLightingNode::DestroyBakedNodes()
{
    for (BakedObjectItem& item : m_bakedItems) {
        RemoveChild(item.m_node.get());
        item.m_node->RemoveParent(this);
    }
    m_bakedItems.clear();
}

bool GameplayLightingNode::RebuildBakedNodes()
{
    DestroyBakedNodes();
    TessarineResource::Object* object = GetBakedObject();
    if (!object) return false;
    for (size_t i = 0; i < object->m_layers.size(); ++i) {
        ObjectLoaderHandler::ObjectHandle use = m_bakedHandler->AcquireObject(object);
        if (!use) break;
        BakedObjectItem item;
        item.m_node = std::make_unique<ObjectNode>();
        item.m_node->SetObject(m_bakedHandler, use);
        item.m_node->SetLayerNumber(uint32_t(i));
        AddChild(item.m_node.get());
        if (!item.m_node->HasParent(this)) item.m_node->m_parents.PushBack(this);
        m_bakedItems.push_back(std::move(item));
    }
    return !m_bakedItems.empty();
}

void GameplayLightingNode::RestartBake()
{
    if (!m_sceneRoot) return;
    TakeSceneRoot(m_sceneRoot);
    m_probes.ClearCoefficients();
}

} // namespace Tessarine::Fwd
