#pragma once
// The planar reflection: a mirror, the square -1..1 of the node's local XZ
// plane. Each frame its job (a pre-render operation, before the scene's
// passes) renders the nodes linked to "Reflected Nodes", with the
// document's instances of them (with no link, everything of passes 0 and
// 1) once more through the view reflected in
// the mirror's plane, into a render target of its own; enabled
// post-process and video-processing children then process that image; the
// mirror itself is drawn as a transparent element that reads the image by
// projecting each of its points with the reflected view-projection, mixed
// with the tint by "Reflection Blend Amount". The mirror is never drawn
// into its own reflection.
//
// A node scaled flat along its local Y has no plane to mirror in: no
// reflection is rendered and the mirror shows its plain tint.
//
// The effect "PlanarReflectionShader" is shared by every mirror.

#include "core/math/Matrix44.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class PlanarReflectionNode;

// Renders the node's reflection before the frame's passes.
class PlanarReflectionRenderJob : public RenderJob {
public:
    explicit PlanarReflectionRenderJob(PlanarReflectionNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 5000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    PlanarReflectionNode* m_node; // the owner; cleared before it goes
};

class PlanarReflectionNode : public Scenegraph::WithParameters<PlanarReflectionNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1637;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "PlanarReflectionShader.fx";
    static constexpr int32_t kMaxTargetSize = 8192;

    PlanarReflectionNode();
    ~PlanarReflectionNode() override;
    PlanarReflectionNode(const PlanarReflectionNode&) = delete;
    PlanarReflectionNode& operator=(const PlanarReflectionNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The job's work: the reflection image of this frame.
    void RenderReflection(RenderContext* context, RenderManager* manager);
    // The mirror element's parameters (run by its callback before it draws).
    void SetReflectionParameters(RenderContext* context, BaseShader* effect);

    // The reflection in the plane a·x + b·y + c·z + d = 0 for row vectors;
    // the plane is scaled to a unit normal first when the normal's length
    // is above 1e-8.
    static Core::Matrix44 MakeReflectionMatrix(const float plane[4]);
    // The plane of the node's world matrix: its local Y axis (normalised)
    // through its world position. False when that axis has no length.
    static bool MirrorPlane(const Core::Matrix44& world, float plane[4]);
    // The size the reflection target is given for a requested size.
    static int32_t TargetSize(int32_t requested);

    // One reference; null clears.
    void SetShader(BaseShader* shader);
    BaseShader* GetShader() const { return m_shader; }
    D3D11::RenderTarget* GetReflectionTarget() const { return m_reflectionTarget; }
    const Core::Matrix44& GetReflectedViewProjection() const { return m_reflectedViewProjection; }
    // Whether this frame's target holds a reflection (the mirror shows its
    // plain tint when not).
    bool HasReflection() const { return m_reflectionRendered; }
    bool IsBusy() const { return m_busy != 0; }
    PlanarReflectionRenderJob* GetJob() const { return m_job; }

    Scenegraph::NodeInput m_reflectedNodes{"Reflected Nodes"};
    int32_t m_reflectionWidth = 1024;
    int32_t m_reflectionHeight = 1024;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_reflectionBlendAmount;

private:
    static bool MirrorCallback(void* user, EffectRenderElement* element, RenderContext* context,
                               RenderManager* manager, int32_t passType, BaseShader* effect);
    bool AcquireShared();
    void ReturnReflectionTarget();
    // The children's processing of the image (which may replace it).
    void ProcessByChildren(RenderContext* context, D3D11::RenderTarget*& image);

    uint8_t m_busy = 0;
    bool m_reflectionRendered = false;
    BaseShader* m_shader = nullptr;        // one reference
    BaseShader* m_defaultShader = nullptr; // one reference on the shared effect
    BaseGeometry* m_planeGeometry = nullptr;
    D3D11::RenderTarget* m_reflectionTarget = nullptr; // borrowed until the next frame
    Core::Matrix44 m_reflectedViewProjection;
    PlanarReflectionRenderJob* m_job = nullptr; // owned
};

inline constexpr Scenegraph::Parameter<PlanarReflectionNode> kPlanarReflectionNodeParameters[] = {
        {&PlanarReflectionNode::m_reflectionBlendAmount, "Reflection Blend Amount"},
};
constexpr const auto& ParametersOf(const PlanarReflectionNode*) { return kPlanarReflectionNodeParameters; }

} // namespace Tessarine::Fwd
