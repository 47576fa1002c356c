#pragma once
// A 2 x 2 quad placed by its transform: after the scene has been rendered,
// the part of the frame that the quad covers, as the current camera sees
// it, is drawn rectified into the node's output rectangle of a new, cleared
// output image (normalised device coordinates, y up, turned by "Output
// Rotation" degrees before it is scaled and moved). Where the quad reaches
// more than "Border Size" beyond the frame the "Outside Area Image" shows
// instead (only while camera tracking is set up); the margin between the
// frame's edge and the border stays transparent black. Several nodes cut
// one frame into parts: the nodes of a frame share one job. "Camera Node"
// links limit the node to frames seen through those cameras; "Show
// Geometry" draws the quad as a wireframe in the scene.
//
// The effect "ScreenProjectionShader" and the quad are shared by all nodes.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;
class ScreenProjectionRenderJob;

class ScreenProjectionNode : public Scenegraph::WithParameters<ScreenProjectionNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 2731;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "ScreenProjectionShader.fx";

    ScreenProjectionNode();
    ~ScreenProjectionNode() override;
    ScreenProjectionNode(const ScreenProjectionNode&) = delete;
    ScreenProjectionNode& operator=(const ScreenProjectionNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Draws the node's part of the first layer's frame into the bound
    // output (the shared job's).
    void ApplyMapping(RenderContext* context, RenderManager* manager);
    // The quad as a wireframe, at the node's place.
    void RenderGeometry(RenderContext* context);
    static bool DrawGeometryElement(void* node, EffectRenderElement* element, RenderContext* context,
                                    RenderManager* manager, int32_t passType, BaseShader* effect);

    // Where a quad corner lands on the output: rotated by "Output
    // Rotation", then scaled and moved to the output rectangle.
    Core::Matrix44 OutputTransform() const;
    // True when the context's camera is one the node works for (any camera
    // without "Camera Node" links).
    bool WantsCamera(const Scenegraph::RenderContext* context) const;

    // The effect in use: a project's shader, else the shared one (one
    // reference; null clears).
    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect; }
    // The job that all nodes share (null before the first node).
    static ScreenProjectionRenderJob* GetSharedJob();

    Scenegraph::NodeInput m_cameraNode{"Camera Node"};
    ImageNodeInput m_outsideAreaImage{"Outside Area Image", 1};
    Scenegraph::Envelope m_borderSize;
    Scenegraph::Envelope m_outputX0;
    Scenegraph::Envelope m_outputX1;
    Scenegraph::Envelope m_outputY0;
    Scenegraph::Envelope m_outputY1;
    Scenegraph::Envelope m_outputRotation;
    int32_t m_outputEnabled = 1;
    int32_t m_showGeometry = 1;

private:
    bool AcquireShared();
    BaseShader* EffectInUse();

    ScreenProjectionRenderJob* m_job = nullptr; // one reference on the shared job
    Core::Ref<BaseShader> m_effect;
    BaseShader* m_builtInEffect = nullptr; // one reference on the shared effect
    BaseGeometry* m_quad = nullptr;        // one reference on the shared quad
};

inline constexpr Scenegraph::Parameter<ScreenProjectionNode> kScreenProjectionNodeParameters[] = {
        Scenegraph::Parameter<ScreenProjectionNode>{&ScreenProjectionNode::m_borderSize, "Border Size", "0.05"}.Feeds(
                "BORDERSIZE"),
        {&ScreenProjectionNode::m_outputX0, "Output X0", "-1"},
        {&ScreenProjectionNode::m_outputX1, "Output X1", "1"},
        {&ScreenProjectionNode::m_outputY0, "Output Y0", "-1"},
        {&ScreenProjectionNode::m_outputY1, "Output Y1", "1"},
        {&ScreenProjectionNode::m_outputRotation, "Output Rotation"},
};
constexpr const auto& ParametersOf(const ScreenProjectionNode*) { return kScreenProjectionNodeParameters; }

} // namespace Tessarine::Fwd
