#pragma once
// A flow field: a velocity grid without simulation state of its own. Every
// frame it clears its grid and lets its direct child affectors paint
// velocity into it (field affectors through Apply2D/Apply3D with an empty
// colour slot; particle affectors too in a 2D flow field). Depth 1 gives one
// R16G16_FLOAT render target (m_flowTarget2D), depth 2 or more one
// R16G16B16A16_FLOAT volume (m_flowVolume); both are borrowed from the
// render-target cache and kept while the size holds. The grid spans the
// square (or cube) from -1 to +1 of the node's world matrix. Readers that
// accept a flow field (type factor 1559) take m_flowTarget2D when it is set,
// else m_flowVolume. Optionally it draws a preview of short lines, one per
// 4 x 4 block of cells.

#include "fwd/render/RenderJob.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class FlowFieldNode;
class RenderContext;
class RenderManager;

// Runs the flow field's update among the frame's pre-render operations.
class FlowFieldNodePreRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 1000;
    explicit FlowFieldNodePreRender(FlowFieldNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    FlowFieldNode* m_node; // the owner; cleared when it goes
};

class FlowFieldNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 1559;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr int32_t kMaxSize2D = 2048;
    static constexpr int32_t kMaxSize3D = 512;

    FlowFieldNode();
    ~FlowFieldNode() override;
    FlowFieldNode(const FlowFieldNode&) = delete;
    FlowFieldNode& operator=(const FlowFieldNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Bounding Box" (never read: the grid follows the node), then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Queues the update and, with the preview on, the line preview.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The outline of the grid: the cube's edges in 3D, the square in 2D.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // Gives both grid resources back to the cache.
    void ReleaseFrameResources() override;

    // Borrows (or keeps) the grid, clears it and lets the child affectors
    // write this frame's velocity, with a time step of 1.
    void UpdateFlowField(RenderContext* context);

    // The class effect "FlowField", shared with the field root: one more
    // reference on it (made on first use; null without a device), and the
    // holder's reference given back.
    static BaseShader* AcquireClassEffect();
    static void ReleaseClassEffect(BaseShader*& effect);

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", Scenegraph::NodeInput::kMaxLinks};
    D3D11::RenderTarget* m_flowTarget2D = nullptr;
    D3D11::VolumeTexture* m_flowVolume = nullptr;
    int32_t m_width = 128;
    int32_t m_height = 128;
    int32_t m_depth = 1;
    int32_t m_visualise = 0;
    // The document's "Shader" or null; the class effect is taken when null.
    BaseShader* m_shaderInUse = nullptr;

private:
    void QueuePreview(RenderContext* context, RenderManager* manager);
    void ApplyChildren(RenderContext* context);

    BaseShader* m_classEffect = nullptr; // one reference on the shared one
    BaseGeometry* m_quad = nullptr;      // one reference on the shared quad
    BaseGeometry* m_lineGeometry = nullptr;
    FlowFieldNodePreRender* m_preRender = nullptr; // one reference
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
};

} // namespace Tessarine::Fwd
