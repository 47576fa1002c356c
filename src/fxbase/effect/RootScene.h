#pragma once
// Seam to the render pipeline core, which is not part of this library: the
// run-time scene a layer's root node renders and the render context of its
// views, reduced to what the root node uses. The concrete root node type
// (of the node-type framework) owns both and answers them through
// BaseRootNode::GetRuntimeScene and BaseRootNode::GetRenderContext; tests
// answer them with CPU-only stand-ins.

#include <cstdint>

namespace Tessarine::Scenegraph {
class BaseNode;
class EditorObjectRenderer;
class RenderContext;
class Scene;
} // namespace Tessarine::Scenegraph

namespace Tessarine::FXBase {

class RootScene {
public:
    virtual ~RootScene() = default;
    // The run-time scene: its root node, camera override, active-camera
    // query and list of scene-level nodes.
    virtual Scenegraph::Scene* GetScene() = 0;
    // Run after every rebuild of the layer's run-time links.
    virtual void OnGraphRebuilt() = 0;
    // The gizmo operations of the scene, null when the scene has none.
    virtual Scenegraph::EditorObjectRenderer* GetEditorObjectRenderer() = 0;
    // The run-time node under the screen position, or null.
    virtual Scenegraph::BaseNode* PickNodeAt(float x, float y) = 0;
};

class RootRenderContext {
public:
    virtual ~RootRenderContext() = default;
    // Seconds.
    virtual double GetCurrentTime() const = 0;
    virtual double GetFrameTime() const = 0;
    virtual void SetMousePosition(float x, float y) = 0;
    // The scene's render context (view, projection, viewport) the gizmo
    // hit tests and drags work in; null when there is none.
    virtual Scenegraph::RenderContext* GetSceneContext() { return nullptr; }
};

} // namespace Tessarine::FXBase
