#pragma once
// The holder of a run-time node tree: the "Scene Root" node, the scene-level
// processing nodes, an optional camera override and the last frame's view
// and projection. It picks the active camera, visits active nodes, collects
// shadow-casting lights and sets the camera into the render context.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"
#include "scenegraph/Node.h"

#include <vector>
#include <cstdint>
#include <string>

namespace Tessarine::Scenegraph {

class BaseCameraNode;
class LightNode;
class RenderContext;
class SceneTraversal;

class Scene {
public:
    Scene();
    virtual ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Hands the active camera at time (hundredths) to the visitor, then
    // visits the active nodes of the tree.
    virtual void VisitActive(int32_t tag, SceneTraversal* visitor, int32_t time);
    // First camera in depth-first child order, ranges ignored.
    virtual BaseCameraNode* FindDefaultCamera();
    // The camera with the greatest priority in range at time (seconds),
    // else the default camera.
    virtual BaseCameraNode* FindActiveCamera(float time, int32_t key);
    virtual BaseCameraNode* GetActiveCamera(float time, int32_t key);
    virtual void FrameHook();
    virtual void* GetEditorRenderer();
    virtual int32_t Pick(void* argument);
    // Appends every light under node (node included) that is in range at
    // time, enabled and casts shadows; children of out-of-range lights are
    // still visited.
    virtual void CollectShadowCastingLights(BaseNode* node, float time, DynamicArray<LightNode*>& out);

    void AddSceneNode(BaseNode* node) { m_sceneNodes.PushBack(node); }
    void ClearSceneNodes() { m_sceneNodes.SetCount(0); }
    // Brings the active camera up to date and writes its view, projection,
    // depth of field, position and planes into the context.
    void SetupCamera(float aspectRatio, RenderContext* context);

    Node* GetRoot() { return &m_root; }

    std::string m_name;
    DynamicArray<BaseNode*> m_sceneNodes;
    BaseCameraNode* m_cameraOverride = nullptr;

private:
    // Finds the default camera and the camera branches again when some
    // list of children has changed since.
    void RefreshCameraSearch();

    // FindDefaultCamera's answer, the root's children below which some node
    // is of a camera's kind (below the others no camera can offer itself),
    // and the hierarchy they were found in.
    BaseCameraNode* m_defaultCamera = nullptr;
    std::vector<BaseNode*> m_cameraBranches;
    uint64_t m_cameraSearchEpoch = ~uint64_t(0);

public:
    Core::Matrix44 m_previousView;
    Core::Matrix44 m_previousProjection;
    Node m_root;
    uint8_t m_frameDone = 0;
    uint8_t m_editorOverlay = 0;
    int32_t m_editorViewMode = 0;
    uint8_t m_fixedAspect = 0;
    float m_aspectRatio = 1.7778f;
    int32_t m_pickedResult = 0;
    DynamicArray<BaseNode*> m_nodeListA; // kept for the run-time scene's frame
    DynamicArray<BaseNode*> m_nodeListB;
};

} // namespace Tessarine::Scenegraph
