/*
 * Chooses the scene's camera, loads it into the render context, and walks the tree for active
 * nodes and shadow-casting lights. An override wins in GetActiveCamera; otherwise FindActiveCamera
 * works from the default camera and branch list that RefreshCameraSearch caches. SetupCamera also
 * carries the view and projection from one call to the next as the previous frame's.
 */
#include "scenegraph/Scene.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneTraversal.h"

namespace Tessarine::Scenegraph {

Scene::Scene()
{
    m_root.SetName("Scene Root");
    m_root.SetImportIdText(-1);
}

Scene::~Scene() { m_name.clear(); }

void Scene::VisitActive(int32_t tag, SceneTraversal* visitor, int32_t time)
{
    // Converts hundredths to the seconds that camera ranges use, so 250 becomes 2.5. The visitor
    // gets its camera before the first node is visited.
    if (BaseCameraNode* camera = GetActiveCamera(float(time) * 0.01f, 0))
        if (visitor)
            visitor->SetCamera(camera);
    m_root.VisitActiveNodes(tag, visitor, nullptr, time);
}

// The first node of a camera's kind, and which of the root's branches hold
// one, depend on nothing but the hierarchy: they are found again only when
// some list of children has changed.
void Scene::RefreshCameraSearch()
{
    // The stored epoch starts with all bits set, so the first call searches. The cached raw
    // pointers rely on every change to a child list moving the epoch.
    const uint64_t epoch = BaseNode::GetHierarchyEpoch();
    if (epoch == m_cameraSearchEpoch)
        return;
    m_cameraSearchEpoch = epoch;
    m_cameraBranches.clear();
    BaseNode* root = &m_root;
    // The root is tested separately because the loop searches only below it; a root that is a
    // camera takes precedence over its descendants.
    m_defaultCamera = root->IsKindOf(BaseCameraNode::kPrime) ? static_cast<BaseCameraNode*>(root) : nullptr;
    for (uint32_t i = 0; i < m_root.GetNumChildren(); ++i) {
        BaseNode* child = m_root.GetChild(i);
        BaseNode* found = child ? child->FindNodeOfType(BaseCameraNode::kPrime) : nullptr;
        if (!found)
            continue;
        // Branches are collected even after the default is found, since a later one may hold the
        // camera of greatest priority.
        m_cameraBranches.push_back(child);
        if (!m_defaultCamera)
            m_defaultCamera = static_cast<BaseCameraNode*>(found);
    }
}

BaseCameraNode* Scene::FindDefaultCamera()
{
    RefreshCameraSearch();
    return m_defaultCamera;
}

BaseCameraNode* Scene::FindActiveCamera(float time, int32_t key)
{
    // Only a camera offers itself, and every camera is of the kind the
    // default is searched by: the root's walk (BaseNode::CollectActiveCamera)
    // over the branches that hold one.
    RefreshCameraSearch();
    if (!m_defaultCamera)
        return nullptr;
    BaseCameraNode* best = nullptr;
    m_root.OfferCamera(time, best, key);
    // A root out of range shuts out its branches only if children inherit its time range.
    if (m_root.IsInRangeAt(time) || !m_root.ChildrenInheritTimeRange())
        for (BaseNode* branch : m_cameraBranches)
            branch->CollectActiveCamera(time, best, 0);
    // With no camera in range the default is returned, even though its own range excludes this
    // time.
    return best ? best : m_defaultCamera;
}

BaseCameraNode* Scene::GetActiveCamera(float time, int32_t key)
{
    return m_cameraOverride ? m_cameraOverride : FindActiveCamera(time, key);
}

void Scene::FrameHook() {}

void* Scene::GetEditorRenderer() { return nullptr; }

int32_t Scene::Pick(void*) { return 0; }

void Scene::CollectShadowCastingLights(BaseNode* node, float time, DynamicArray<LightNode*>& out)
{
    if (!node)
        return;
    // These tests gate the append alone. A light reachable through two parents is appended once
    // for each path.
    if (node->IsKindOf(LightNode::kPrime) && node->IsInRangeAt(time) && node->m_enabled) {
        auto* light = static_cast<LightNode*>(node);
        if (light->m_castsShadows)
            out.PushBack(light);
    }
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        CollectShadowCastingLights(node->GetChild(i), time, out);
}

void Scene::SetupCamera(float aspectRatio, RenderContext* context)
{
    BaseCameraNode* camera = GetActiveCamera(context->m_time, 0);
    if (!camera)
        return;
    // The goal is evaluated ahead of the camera, so its matrices are current by the time the
    // camera is evaluated.
    if (camera->m_goalNode)
        BaseNode::EvaluateNodeFromRoot(&m_root, camera->m_goalNode, context);
    BaseNode::EvaluateNodeFromRoot(&m_root, camera, context);

    // The jitter must be stored before camera->m_projection is copied below, or it could not reach
    // this frame's projection.
    camera->m_projectionOffset[0] = context->m_projectionJitter[0];
    camera->m_projectionOffset[1] = context->m_projectionJitter[1];
    camera->m_projectionOffset[2] = 0.0f;
    camera->SetAspectRatio(aspectRatio);

    // Last call's matrices go in before UpdateViewMatrices, which reads m_previousView, and before
    // they are overwritten at the end of this method.
    context->m_previousView = m_previousView;
    context->m_previousProjection = m_previousProjection;
    context->m_view = camera->m_view;
    context->m_projection = camera->m_projection;
    camera->GetDepthOfField(context->m_dofParams, context->m_time);
    context->m_cameraPosition = Core::MatrixGetTranslation(camera->m_worldMatrix);
    context->UpdateViewMatrices();
    context->m_nearPlane = camera->GetNearPlane();
    context->m_farPlane = camera->GetFarPlane();

    m_previousView = context->m_view;
    m_previousProjection = context->m_projection;
    context->m_camera = camera;
}

} // namespace Tessarine::Scenegraph
