#pragma once
// Draws line sets into the current render pass: the edges of linked
// objects' meshes (positions indexed by their edge buffers) and the photon
// lines of linked photon visualisers (one LineElement per slot, empty slots
// zero). Lines are one-pixel lines or, with thick lines on, camera-facing
// quads built per line in a geometry stage with a radial falloff. Nothing
// is read from vertex buffers: vertex ids index the line buffers.
//
// Photon lines hold world positions, so they are drawn with the identity
// world matrix whatever object draws came before them.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include "fwd/objectbase/ObjectNodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
struct DeferredLayerTiles;
class EffectRenderElement;
class LineRenderNode;
class NoiseTextures;
class RenderContext;
class RenderManager;

// Queued after render pass -5 when reflections are on.
class LineReflectionRaytraceRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;

    explicit LineReflectionRaytraceRenderJob(LineRenderNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    LineRenderNode* m_node; // the owner
};

class LineRenderNode : public Scenegraph::WithParameters<LineRenderNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1607;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "LineRendererShader.fx";
    static constexpr int32_t kMaxBlendState = 10;
    // Bytes of one line record (two float3 ends, two float4 colours).
    static constexpr uint32_t kLineElementStride = 56;

    LineRenderNode();
    ~LineRenderNode() override;
    LineRenderNode(const LineRenderNode&) = delete;
    LineRenderNode& operator=(const LineRenderNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Thickness, depth bias (x 0.001), falloff, smoke and reflection values
    // on the effect in use.
    void SetLineParameters();
    // The element's draw callback: object edges, then photon lines.
    void RenderLines(RenderContext* context, RenderManager* manager);
    // Glossy reflections of the bright photon lines added to the first
    // layer's per-sample lighting (after its lights, before it is
    // composited); nothing without that lighting.
    void TraceLineReflections(RenderContext* context, RenderManager* manager);
    // Reflection traces the last job ran (one per photon source).
    uint32_t GetReflectionDispatches() const { return m_reflectionDispatches; }

    // The blend-state table entry of a blend mode.
    static int32_t BlendStateIndex(int32_t blendMode);

    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetShader() const { return m_shader; }
    EffectRenderElement* GetRenderElement() const { return m_renderElement; }

    ObjectNodeInput m_objects{"Objects", 1000};
    Scenegraph::NodeInput m_lineSources{"Line Source Node", 1000};

    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_sortBias;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_thickness;
    Scenegraph::Envelope m_falloffPower;
    Scenegraph::Envelope m_smokeScale;
    Scenegraph::Envelope m_smokeAlpha;
    Scenegraph::Envelope m_reflectionBrightness;

    float m_lineColour[4] = {1, 1, 1, 1};
    int32_t m_blendMode = 1;
    int32_t m_thickLines = 0;
    int32_t m_smokeEnabled = 0;
    int32_t m_reflections = 0;

private:
    // The line colour times "Brightness", its alpha times "Alpha".
    void SetMaterialColour(float colour[4]);
    // Compacts each photon source's bright lines and traces their
    // reflections into the tiles' lighting.
    void TraceSourceReflections(RenderContext* context, DeferredLayerTiles& tiles);

    uint32_t m_reflectionDispatches = 0;
    BaseShader* m_shader = nullptr;         // not owned
    BaseShader* m_ownEffect = nullptr;      // one reference on the shared effect
    BaseGeometry* m_quadGeometry = nullptr; // one reference on the shared quad
    BaseGeometry* m_lineGeometry = nullptr; // owned: no streams, counts set per draw
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    EffectRenderElement* m_renderElement = nullptr;
    // On the heap: a queued job outlives the node until the frame resets.
    Core::Ref<LineReflectionRaytraceRenderJob> m_reflectionJob{new LineReflectionRaytraceRenderJob(this)};
};

inline constexpr Scenegraph::Parameter<LineRenderNode> kLineRenderNodeParameters[] = {
        {&LineRenderNode::m_alpha, "Alpha", "1"},
        {&LineRenderNode::m_brightness, "Brightness", "1"},
        {&LineRenderNode::m_visible, "Visible", "1"},
        {&LineRenderNode::m_sortBias, "Sort Bias", "1"},
        {&LineRenderNode::m_depthBias, "Depth Bias"},
        Scenegraph::Parameter<LineRenderNode>{&LineRenderNode::m_thickness, "Thickness", "1"}.Feeds("LINETHICKNESS"),
        Scenegraph::Parameter<LineRenderNode>{&LineRenderNode::m_falloffPower, "Falloff Power", "1"}.Feeds(
                "FALLOFFPOWER"),
        Scenegraph::Parameter<LineRenderNode>{&LineRenderNode::m_smokeScale, "Smoke Scale", "1"}.Feeds("SMOKESCALE"),
        Scenegraph::Parameter<LineRenderNode>{&LineRenderNode::m_smokeAlpha, "Smoke Alpha", "1"}.Feeds("SMOKEALPHA"),
        Scenegraph::Parameter<LineRenderNode>{&LineRenderNode::m_reflectionBrightness, "Reflection Brightness", "0.4"}
                .Feeds("REFLECTIONBRIGHTNESS"),
};
constexpr const auto& ParametersOf(const LineRenderNode*) { return kLineRenderNodeParameters; }

} // namespace Tessarine::Fwd
