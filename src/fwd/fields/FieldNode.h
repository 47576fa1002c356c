#pragma once
// A field: a simulation grid on the GPU, a colour (or density) layer and a
// velocity layer over the cube -1..1 of the field transform. Depth 1 gives
// a 2D field in two render targets, depth 2 or more a 3D field in two
// volumes. Every frame the node queues its update as a pre-render job; the
// update collects the emitters, affectors, post-affectors and renderers of
// its subtree and calls them in a fixed order around its own fluid step
// (advection with fades, velocity damping, updraft):
//
//   pre-solver affectors (and particle affectors' field passes)
//   -> fluid step -> emitters (and generators) -> output copy
//   -> post-affectors, image and post-process nodes on the copy
//   -> renderers (SetField2D / SetField3D)
//
// Nodes that read a field (through an input accepting kPrime) take the
// members below directly: the output copy, the simulation state or the
// velocity. A null member means the field has no such resource.

#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/PostProcessHost.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include "core/system/DynamicArray.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class FieldNode;
class Fluid2DSolver;
class Fluid3DSolver;
class RenderContext;
class RenderManager;
class Shader;

// Runs the field's update before the frame's render passes.
class FieldNodePreRender : public RenderJob {
public:
    static constexpr int32_t kPriority = 1000;
    explicit FieldNodePreRender(FieldNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    FieldNode* m_node; // the owner; cleared when it goes
};

// Draws the 2D velocity as a preview into the bound target.
class FieldPreviewJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;
    explicit FieldPreviewJob(FieldNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    FieldNode* m_node; // the owner; cleared when it goes
};

class FieldNode : public Scenegraph::WithParameters<FieldNode, Scenegraph::Node>,
                  public ImageSource,
                  public PostProcessHost {
public:
    static constexpr uint32_t kPrime = kFieldPrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // Kinds of the other families the field calls.
    static constexpr uint32_t kGeneratorPrime = Fwd::kGeneratorPrime;
    static constexpr uint32_t kParticleAffectorPrime = 421;
    static constexpr uint32_t kVideoProcessingPrime = 577;
    static constexpr uint32_t kPostProcessPrime = 431;
    static constexpr uint32_t kMeshingEmitterPrime = 1867;
    // Grid size limits (a 3D field has at least two slices).
    static constexpr int32_t kMaxSize2D = 8192;
    static constexpr int32_t kMaxSize3D = 512;
    static constexpr const char* kEffectName = "FlowField.fx";

    FieldNode();
    ~FieldNode() override;
    FieldNode(const FieldNode&) = delete;
    FieldNode& operator=(const FieldNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Queues the update (and the preview) when enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The outline of the field: the cube's edges in 3D, the square in 2D.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Returns every grid resource to the cache: the state is lost.
    void ReleaseFrameResources() override;
    // As an image source: an image input gets the 2D output copy (a 3D
    // field has none), with no transform; a texture slot takes nothing.
    D3D11::Texture* SlotImage() override { return nullptr; }
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;
    // Its post-effect children work on its output.
    bool RunsPostProcessChildren() const override { return true; }

    // The whole update (run by the pre-render job).
    void UpdateField(RenderContext* context, RenderManager* manager);
    // Appends the qualifying nodes below `node` to the four lists.
    void CollectFieldNodes(Scenegraph::BaseNode* node, RenderContext* context);
    // The world matrix of the first "Bounding Box" link, else the node's own.
    Core::Matrix44 FieldTransform() const;
    bool Is3D() const { return m_depth > 1; }
    // The 2D velocity drawn into the bound target (the preview job's work).
    void DrawVelocityPreview(RenderContext* context);

    // The collected lists of the last update, in call order.
    const DynamicArray<Scenegraph::BaseNode*>& GetEmitters() const { return m_emitters; }
    const DynamicArray<Scenegraph::BaseNode*>& GetAffectors() const { return m_affectors; }
    const DynamicArray<Scenegraph::BaseNode*>& GetPostAffectors() const { return m_postAffectors; }
    const DynamicArray<Scenegraph::BaseNode*>& GetRenderers() const { return m_renderers; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_colourFade;
    Scenegraph::Envelope m_velocityDampening;
    Scenegraph::Envelope m_temperatureCoolingRate;
    Scenegraph::Envelope m_lockedUpdateFramerate;
    Scenegraph::Envelope m_updraftVelocity;

    // The grid, borrowed from the render-target cache. Readers take these.
    D3D11::RenderTarget* m_colourTarget2D = nullptr;  // 2D simulation state
    D3D11::RenderTarget* m_outputTarget2D = nullptr;  // 2D output copy
    D3D11::VolumeTexture* m_densityVolume = nullptr;  // 3D simulation state
    D3D11::VolumeTexture* m_outputVolume = nullptr;   // 3D output copy
    D3D11::RenderTarget* m_velocityTarget2D = nullptr; // R16G16_FLOAT
    D3D11::VolumeTexture* m_velocityVolume = nullptr;  // R16G16B16A16_FLOAT
    Scenegraph::BaseCameraNode* m_viewCamera = nullptr;
    int32_t m_width = 128;
    int32_t m_height = 128;
    int32_t m_depth = 1;
    int32_t m_visualise = 0;
    int32_t m_clearEveryFrame = 0;
    int32_t m_needsReset = 1;
    int32_t m_wasCleared = 0;
    int32_t m_lockUpdateRate = 0;
    int32_t m_wrapAtEdges = 1;
    // 0 colours (RGBA16F), 1 densities (R16F), 2 density and temperature (RG16F).
    int32_t m_densityFieldMode = 0;
    BaseShader* m_shaderInUse = nullptr;

private:
    void PrepareResources2D(uint32_t colourFormat);
    void PrepareResources3D(uint32_t colourFormat);
    void ApplyAffectors(RenderContext* context, const Core::Matrix44& field);
    void FluidStep(RenderContext* context, float step);
    void RunEmitters(RenderContext* context, const Core::Matrix44& field);
    void ApplyEmitterChildren2D(Scenegraph::BaseNode* emitter, RenderContext* context);
    void MakeOutputCopy();
    void ApplyPostList(RenderContext* context, const Core::Matrix44& field);
    void SendToRenderers(RenderContext* context, RenderManager* manager, const Core::Matrix44& field);

    BaseShader* m_classShader = nullptr; // one reference on the class effect
    BaseGeometry* m_quad = nullptr;      // one reference on the shared quad
    FieldNodePreRender* m_preRender = nullptr; // one reference
    FieldPreviewJob* m_previewJob = nullptr;   // one reference
    std::unique_ptr<Fluid2DSolver> m_solver2D;
    std::unique_ptr<Fluid3DSolver> m_solver3D;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
    DynamicArray<Scenegraph::BaseNode*> m_emitters;
    DynamicArray<Scenegraph::BaseNode*> m_affectors;
    DynamicArray<Scenegraph::BaseNode*> m_postAffectors;
    DynamicArray<Scenegraph::BaseNode*> m_renderers;
};

using FieldParameter = Scenegraph::Parameter<FieldNode>;
inline constexpr FieldParameter kFieldParameters[] = {
        {&FieldNode::m_colourFade, "Colour Fade", "1"},
        {&FieldNode::m_velocityDampening, "Velocity Dampening", "0.5"},
        {&FieldNode::m_temperatureCoolingRate, "Temperature Cooling Rate", "1"},
        {&FieldNode::m_updraftVelocity, "Updraft Velocity", "1"},
        {&FieldNode::m_lockedUpdateFramerate, "Locked Update Framerate", "60"},
};
constexpr const auto& ParametersOf(const FieldNode*) { return kFieldParameters; }

} // namespace Tessarine::Fwd
