#pragma once
// The scene-graph part of the per-frame record handed to every node slot,
// render job and render element: the current object's matrices and times,
// the camera's view and projection with the matrices derived from them, the
// node path of the traversal, the registry of rendered instances and the
// frame's light list. The renderer's context extends it.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "core/system/DynamicArray.h"
#include "scenegraph/lights/LightRecord.h"
#include "scenegraph/shading/ObjectDrawSettings.h"
#include "scenegraph/TransformPathRegistry.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;
class BaseCameraNode;
class BaseRenderManager;

// The camera members saved and restored around a pass.
struct CameraState {
    Core::Matrix44 view;
    Core::Matrix44 projection;
    Core::Vector3 cameraPosition;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    BaseCameraNode* camera = nullptr;
};

class RenderContext {
public:
    static constexpr float kNoOwnerTime = 3.40282347e+38f; // FLT_MAX

    RenderContext();
    ~RenderContext() = default;

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Start of a sub-frame: object matrices, view and projection identity,
    // camera at the origin, draw settings reset, times 0, light list and
    // instance registry emptied, planes 0.1 and 1000.
    void BeginFrame();

    // view-projection = view x projection, previous view-projection =
    // previous view x projection (this part keeps no previous projection
    // of its own in the product), view inverse, view-projection inverse.
    void UpdateViewMatrices();
    // Matrices derived from the world matrix and the view ones.
    void UpdateWorldMatrices();

    void GetCameraState(CameraState& out) const;
    void SetCameraState(const CameraState& state);

    // The node path; the instance registry follows it level by level.
    void PushNode(BaseNode* node)
    {
        m_nodePath.PushBack(node);
        m_transformPaths.Enter();
    }
    void PopNode()
    {
        if (m_nodePath.GetCount() > 0)
            m_nodePath.SetCount(m_nodePath.GetCount() - 1);
        m_transformPaths.Leave();
    }
    void ClearNodePath()
    {
        m_nodePath.SetCount(0);
        m_transformPaths.LeaveAll();
    }

    // Object state.
    Core::Matrix44 m_world;
    Core::Matrix44 m_local;
    Core::Matrix44 m_parentWorld;
    Core::Matrix44 m_previousWorld;
    Core::Matrix44 m_sceneRootWorld; // world of the enclosing imported-scene root
    float m_time = 0.0f;
    float m_time2 = 0.0f;
    float m_previousTime = 0.0f;
    float m_deltaTime = 0.0f;
    float m_absoluteTime = 0.0f;
    float m_ownerTime = 0.0f;
    float m_motionBlurVelocityScale = 0.0f;
    int32_t m_objectIndex = 1;
    int32_t m_layerId = 0;
    Core::Matrix44 m_clipBox;
    Core::Matrix44 m_clipBoxTransform;
    // Set while a clip box's subtree renders: the shaders then drop what
    // m_clipBoxTransform puts outside the box -1..1.
    int32_t m_clipBoxEnabled = 0;
    int32_t m_objectValues[2] = {0, 0};
    // The lightmap texture of the current subtree, which lightmap and
    // texture-blender nodes set for their children. A pointer of its own:
    // a 32-bit object value would truncate it.
    void* m_subtreeTexture = nullptr;

    // Camera.
    Core::Matrix44 m_view;
    Core::Matrix44 m_projection;
    Core::Matrix44 m_previousView;
    Core::Matrix44 m_previousProjection;
    Core::Vector3 m_cameraPosition;

    ObjectDrawSettings m_drawSettings;
    float m_sceneVisibility = 1.0f;
    DynamicArray<LightRecord> m_lights;
    DynamicArray<BaseNode*> m_nodePath;
    BaseNode* m_currentNode = nullptr;
    BaseRenderManager* m_renderManager = nullptr;
    TransformPathRegistry m_transformPaths;

    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_backdropGlow = 0.0f;
    float m_backdropEmissiveness = 0.0f;
    float m_fogNear = 0.0f;
    float m_fogFar = 1000.0f;
    float m_toneMapValue = 0.0f;
    float m_sceneBrightnessScale = 0.0f;
    float m_fogColour[4] = {0, 0, 0, 0};
    float m_dofDistance = 0.0f;
    float m_dofSpread = 0.0f;
    float m_dofParams[4] = {0, 0, 0, 0};
    float m_projectionJitter[2] = {0, 0};
    uint8_t m_motionBlurEnabled = 0;
    int32_t m_accumulatedSubFrames = 0;
    int32_t m_motionBlurSamples = 1;
    int32_t m_motionBlurSubFrames = 1;
    float m_shutterLength = 0.0f;
    float m_nearPlane = 0.1f;
    float m_farPlane = 1000.0f;
    BaseCameraNode* m_camera = nullptr;
    int32_t m_drawEnabled = 1;

    // Derived matrices.
    Core::Matrix44 m_worldView;
    Core::Matrix44 m_worldViewProjection;
    Core::Matrix44 m_viewProjection;
    Core::Matrix44 m_previousWorldView;
    Core::Matrix44 m_previousWorldViewProjection;
    Core::Matrix44 m_previousViewProjection;
    Core::Matrix44 m_worldInverse;
    Core::Matrix44 m_worldInverseTranspose;
    Core::Matrix44 m_viewInverse;
    Core::Matrix44 m_worldViewInverse;
    Core::Matrix44 m_viewProjectionInverse;
    Core::Matrix44 m_worldViewProjectionInverse;

    int32_t m_counters[2] = {0, 0};
};

} // namespace Tessarine::Scenegraph
