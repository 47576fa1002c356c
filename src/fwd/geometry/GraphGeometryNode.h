#pragma once
// A live graph of a value over time, generated on the GPU: each frame the
// value ("Graph Input Value" plus the linked graph source's) goes into a
// ring of samples, and the generator effect turns the ring into the area
// under the curve (triangles) and the curve (lines), either linear (time
// runs left to right across x from -1 to 1 and wraps) or radial (time runs
// clockwise round a circle). "Visible Duration" seconds of history show.
// Labels that the source gives show beside the curve through copies of a
// linked text node, fading in over their first half second and out over
// the rest of the duration; 16 are kept, the newest overwriting the oldest.
//
// Ring sample: the value's bits and its time in hundredths of a second
// (0xFFFFFFFF words: empty). Generated vertices: four per ring element i,
// the curve and bottom points of samples i and i + 1 (newest first); a
// segment that is hidden (older than the duration, across the wrap, or
// without two samples) is moved far outside the view.

#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "core/system/Ref.h"
#include "resource/MaterialParameters.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class Shader;

class GraphGeometryNode : public Scenegraph::WithParameters<GraphGeometryNode, Scenegraph::Node>,
                          public ObjectInstanceProvider {
public:
    static constexpr uint32_t kPrime = 1993;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kLabelSlots = 16;
    static constexpr uint32_t kDefaultBufferSize = 0x4000;
    // The shortest visible duration: 0 or less would divide by zero.
    static constexpr float kMinVisibleDuration = 0.01f;
    // The uber shader the node draws through (null without a device).
    Shader* GetUberShader() const { return m_defaultUberShader; }

    enum DisplayMode : int32_t { kLinear = 0, kRadial = 1 };

    struct Label {
        std::u16string m_text;
        double m_time = 0.0;
        float m_position[3] = {0, 0, 0};
    };

    // The ring holds `bufferSize` samples, a multiple of 64 (at least 64).
    explicit GraphGeometryNode(uint32_t bufferSize = kDefaultBufferSize);
    ~GraphGeometryNode() override;
    GraphGeometryNode(const GraphGeometryNode&) = delete;
    GraphGeometryNode& operator=(const GraphGeometryNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // One frame of the graph: a new sample (and label) when the frame step
    // is at least 0.00001 s and the source has one, the geometry made again,
    // the clock advanced. Render runs it once a frame.
    void UpdateGraph(RenderContext* context);

    // ---- the label rules, on the node's clock T (seconds)
    // "Visible Duration", at least kMinVisibleDuration.
    float VisibleDuration() const;
    // Adds a label (UTF-8 text) for a sample of value v at time t when
    // there is none yet or the newest is at least 0.1 x the duration
    // older; false when it is too close to the last or empty.
    bool AddLabel(const char* utf8, double t, float v);
    // The label's position for a sample of value v at time t.
    void LabelPosition(double t, float v, float out[3]) const;
    // Opacity weight (before squaring) of a label added at t, seen at T
    // over a duration D: 0 at t, 1 half a second later, 0 again at T = t + D.
    static float LabelWeight(double t, double T, double D);
    const Label& GetLabel(uint32_t slot) const { return m_labels[slot % kLabelSlots]; }
    uint32_t GetLabelCount() const { return m_labelCount; }
    // The label copy of a slot, as it was last drawn.
    TextNode* GetLabelTextNode(uint32_t slot) const { return m_labelTextNodes[slot % kLabelSlots].get(); }

    double GetGraphTime() const { return m_graphTime; }
    uint32_t GetBufferSize() const { return m_graphBufferSize; }
    void GetGeometryBounds(float bounds[6]) const;
    // For nodes taking this one as an object: this frame's generated
    // vertices (deformed when asked to prepare and deformer children ran),
    // curve edges and area triangles; false without generated geometry.
    bool FillObjectInstance(ObjectInstanceData& record, RenderContext& context, bool prepare,
                            float localTime) override;
    void SetGeneratorShader(BaseShader* shader);
    BaseShader* GetGeneratorShader() const { return m_generatorShader; }
    D3D11::StructuredBuffer* GetGraphBuffer() const { return m_graphBuffer; }
    D3D11::StructuredBuffer* GetCounterBuffer() const { return m_graphCounterBuffer; }
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_buffers[kPositions]; }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_buffers[kColours]; }
    D3D11::StructuredBuffer* GetLineIndexBuffer() const { return m_buffers[kLineIndices]; }
    D3D11::StructuredBuffer* GetTriangleIndexBuffer() const { return m_buffers[kTriangleIndices]; }
    const BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    const BaseGeometry* GetTriangleGeometry() const { return m_triangleGeometry; }

    Scenegraph::NodeInput m_graphInputSource{"Graph Input Source"};
    Scenegraph::NodeInput m_materialInput{"Material"};
    Scenegraph::NodeInput m_colourRamp{"Colour Ramp"};
    Scenegraph::NodeInput m_textNode{"Text Node"};
    Scenegraph::Envelope m_visible;
    float m_lineColour[4] = {1, 1, 1, 1};
    float m_bottomColour[4] = {1, 1, 1, 1};
    int32_t m_displayMode = kLinear;
    int32_t m_addMode = 0; // 0 head, 1 tail
    int32_t m_showPolygons = 1;
    int32_t m_showLines = 1;
    Scenegraph::Envelope m_visibleDuration;
    Scenegraph::Envelope m_amplitudeScale;
    Scenegraph::Envelope m_minValue;
    Scenegraph::Envelope m_maxValue;
    Scenegraph::Envelope m_graphInputValue;
    Scenegraph::Envelope m_lineAlpha;
    TessarineResource::MaterialParameters m_material;

private:
    enum Generated : int32_t {
        kPositions, kNormals, kUVs, kColours, kPolygonOffsetCounts, kPolygonIndices, kWingedEdges, kLineIndices,
        kTriangleIndices, kGeneratedCount,
    };
    void ReturnGenerated();
    bool GenerateGeometry(RenderContext* context);
    void DrawLabels(RenderContext* context, RenderManager* manager);

    uint32_t m_graphBufferSize;
    double m_graphTime = 0.0;
    bool m_updatedThisFrame = false;
    BaseGeometry* m_lineGeometry = nullptr;     // one reference
    BaseGeometry* m_triangleGeometry = nullptr; // one reference
    D3D11::StructuredBuffer* m_graphBuffer = nullptr;        // borrowed
    D3D11::StructuredBuffer* m_graphCounterBuffer = nullptr; // borrowed
    std::array<D3D11::StructuredBuffer*, kGeneratedCount> m_buffers{}; // borrowed, for one frame
    // The vertex count, then the edge and polygon count (one reference each).
    std::array<D3D11::StructuredBuffer*, 2> m_countBuffers{};
    Shader* m_defaultUberShader = nullptr;      // one reference
    BaseShader* m_graphGeometryShader = nullptr; // one user of the shared effect
    BaseShader* m_generatorShader = nullptr;
    Core::Ref<BaseShader> m_documentShader;
    GeneratedGeometry::DeformEffectUser m_deformEffect;
    GeneratedGeometry::DeformState m_deform;
    BoundingBoxDrawer m_boxDrawer;
    std::array<Label, kLabelSlots> m_labels;
    std::array<std::unique_ptr<TextNode>, kLabelSlots> m_labelTextNodes;
    uint32_t m_labelCount = 0;
};

inline constexpr Scenegraph::Parameter<GraphGeometryNode> kGraphGeometryNodeParameters[] = {
        {&GraphGeometryNode::m_visible, "Visible", "1"},
        {&GraphGeometryNode::m_visibleDuration, "Visible Duration", "10"},
        {&GraphGeometryNode::m_amplitudeScale, "Amplitude Scale", "1"},
        {&GraphGeometryNode::m_graphInputValue, "Graph Input Value"},
        {&GraphGeometryNode::m_lineAlpha, "Line Alpha", "1"},
        {&GraphGeometryNode::m_minValue, "Min Value", "-1"},
        {&GraphGeometryNode::m_maxValue, "Max Value", "1"},
        Scenegraph::ListedBlock<GraphGeometryNode, &GraphGeometryNode::m_material>(),
};
constexpr const auto& ParametersOf(const GraphGeometryNode*) { return kGraphGeometryNodeParameters; }

} // namespace Tessarine::Fwd
