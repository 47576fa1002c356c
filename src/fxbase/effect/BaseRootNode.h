#pragma once
// The document side of the node through which a layer renders: it turns
// the layer's node graph into one run-time scene (RebuildGraph), holds the
// layer's background, clearing and camera settings, and carries five editor
// viewport cameras with two pivots, driven by its "Perspective Camera"
// properties. The concrete root node type of the node-type framework
// derives from it and adds the run-time scene and render context (see
// RootScene.h); this base answers null for both.
//
// The camera list is the five editor cameras (perspective, left, front, up,
// orbit: indices 0 to 4) followed by the scene cameras below the scene
// root, ordered by graph position; "Current Camera" indexes it, -1 leaves
// the choice to the scene.

#include "fxbase/effect/Effect.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Scenegraph {
class BaseCameraNode;
class Scene;
} // namespace Tessarine::Scenegraph

namespace Tessarine::FXBase {

class RootRenderContext;
class RootScene;
class ViewportInput;

class BaseRootNode : public Effect {
public:
    enum EditorCamera {
        CAMERA_PERSPECTIVE = 0,
        CAMERA_LEFT = 1,
        CAMERA_FRONT = 2,
        CAMERA_UP = 3,
        CAMERA_ORBIT = 4,
        NUM_EDITOR_CAMERAS = 5
    };
    // Answer of PickAt when no gizmo handle is under the mouse.
    static constexpr int32_t kNoHandle = 65535;

    BaseRootNode();
    ~BaseRootNode() override;

    bool Activate() override;
    void Update(UpdateContext& context) override;
    void Render(FrameRenderInfo& info) override;
    void PostRender(FrameRenderInfo& info) override;
    void RebuildGraph() override;
    // The scene's root node; null without a run-time scene.
    RuntimeNode* GetSceneNode() override;
    RuntimeNode* GetRootScene() override;
    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;

    // The run-time scene and render context of the concrete root node type.
    virtual RootScene* GetRuntimeScene() { return nullptr; }
    virtual RootRenderContext* GetRenderContext() { return nullptr; }
    virtual std::string GetTypeName() const { return "Root Node"; }

    // --- cameras ------------------------------------------------------------

    // The camera list, the layer's scene cameras as document nodes and the
    // layer's lights.
    void CollectCameras(std::vector<Scenegraph::BaseCameraNode*>& cameras, std::vector<Node*>& sceneCameras,
                        std::vector<Scenegraph::BaseNode*>& lights);
    // Applies "Current Camera" to the run-time scene's camera override.
    void SelectCurrentCamera();
    // The scene's active camera at the document's time (the override first).
    Scenegraph::BaseCameraNode* GetViewportCamera() override;
    // Nothing for the root node.
    void DrawViewportOverlay(DragObjectManager&, const Core::Matrix44&, const Core::Matrix44&) override {}
    Scenegraph::CameraNode* GetEditorCamera(int32_t index);
    // 1 perspective, 2 left, 3 front, 4 up, 5 orbit; 0 for any other camera.
    int32_t GetEditorCameraKind(const Scenegraph::BaseNode* camera) const;
    Scenegraph::Node* GetPerspectiveCameraPivot() { return &m_perspectivePivot; }
    Scenegraph::Node* GetOrbitCameraPivot() { return &m_orbitPivot; }
    // Copies the "Perspective Camera" values into the editor cameras.
    void ApplyEditorCameraValues();

    // --- viewport -------------------------------------------------------------

    // Stores the mouse position and answers the gizmo handle under it.
    int32_t PickAt(float x, float y);
    // Input that continues the viewport's state (hovered handle and drag
    // axis survive from the previous input).
    void OnViewportInput(ViewportInput& input);
    // The same without kept state.
    void OnInput(void* input) override;
    // The common routine: navigation with left Alt (or Control while
    // dragging or wheeling), the drag axis of a new drag, the gizmos of the
    // selected nodes, and click picking.
    void HandleViewportInput(ViewportInput* input, bool keep);
    int32_t GetDragAxis() const { return m_dragAxis; }

    // Process-wide editing settings of the editing front end.
    static void SetHandleDragging(bool enabled) { s_handleDragging = enabled; }
    static void SetClickPicking(bool enabled) { s_clickPicking = enabled; }
    static bool IsClickPicking() { return s_clickPicking; }
    // The axis a drag starting with this mouse step works along: 1 with the
    // second button held, else 0 for a mostly horizontal step, else 2; -1
    // while the mouse has not moved.
    static int32_t ChooseDragAxis(float stepX, float stepY, bool secondButton);
    // out = the scale removal of m: identity with 1 / |row i| on the diagonal
    // (row lengths below 0.000001 count as 0.000001).
    static void InverseScaleMatrix(Core::Matrix44& out, const Core::Matrix44& m);

    int32_t GetHoveredHandle() const { return m_hoveredHandle; }
    // The last position given to PickAt, x and y in -1..1.
    const float* GetPickPosition() const { return m_mousePosition; }
    int32_t GetNumRebuilds() const { return m_numRebuilds; }
    void RequestRebuild() { m_rebuildPending = true; }

    // Bound members, read by the concrete root node type when it renders.
    float m_backgroundColour[4] = {0, 0, 0, 0};
    float m_backdropGlow = 0.0f;
    int32_t m_clearScreen = 1;
    int32_t m_currentCamera = 4;
    std::string m_creators;

private:
    void SetUpEditorCameras();
    // Moves the viewport camera by the input (false: there is none).
    bool NavigateViewportCamera(const ViewportInput& input);
    // Hover and drag of the selected nodes' gizmos (three-dimensional ones).
    void WorkSelectedGizmos(ViewportInput* input, bool keep, Scenegraph::BaseCameraNode* camera);
    void WorkGizmo(Effect& node, ViewportInput* input, bool keep, int32_t layerTime);
    void CollectSceneCameras(Node* node, std::vector<Node*>& cameras, std::vector<Scenegraph::BaseNode*>& path);
    void CollectSubNodeCameras(Node* owner, ChildNode* record, std::vector<Node*>& cameras,
                               std::vector<Scenegraph::BaseNode*>& path);
    void SetCurrentCameraProperty(int32_t value);
    void RebuildCreators();

    Scenegraph::CameraNode m_perspectiveCamera;
    Scenegraph::Node m_perspectivePivot;
    Scenegraph::CameraNode m_leftCamera;
    Scenegraph::CameraNode m_frontCamera;
    Scenegraph::CameraNode m_upCamera;
    Scenegraph::CameraNode m_orbitCamera;
    Scenegraph::Node m_orbitPivot;
    // Perspective position X, Y, Z, rotation X, Y, Z, zoom; left position
    // X, Y, Z, zoom; front the same; up the same; orbit position X, Y, Z,
    // rotation X, rotation Y, distance.
    float m_cameraValues[25] = {};
    std::string m_focusNode;
    int32_t m_hoveredHandle = -1;
    int32_t m_dragAxis = -1;
    float m_mousePosition[2] = {0.0f, 0.0f};
    bool m_rebuildPending = true;
    int32_t m_framesRendered = 0;
    int32_t m_numRebuilds = 0;
    RuntimeNodeBinding m_rootBinding;

    static bool s_handleDragging;
    static bool s_clickPicking;
};

} // namespace Tessarine::FXBase
