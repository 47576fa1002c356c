#pragma once
// Records the path another node travels ("Trail Source Node", else this
// node's own) as a GPU spline of SplineStruct records in world space. Each
// frame that time runs forward and the source has moved at least 0.005
// since the newest point, a point is appended with its time stamp, the
// radius scale, an up vector kept continuous along the path and the
// tangents of the point before last; otherwise the newest point follows
// the source. At 64,512 points the oldest 1024 are pruned. The trail can
// draw itself as a white line ("NodeTrailShader", "RenderLines"); the
// extruded spline node sweeps it into a tube and reads its time stamps to
// show only its recent part.

#include "fwd/cloners/TrailPathSource.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;
class RenderContext;

class NodeTrailNode : public Scenegraph::WithParameters<NodeTrailNode, Scenegraph::Node>, public TrailPathSource {
public:
    static constexpr uint32_t kPrime = 2083;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectFile = "NodeTrailShader.fx";
    // Records of the point buffer.
    static constexpr uint32_t kCapacity = 65536;
    // The count at which the oldest kPruneCount points are dropped.
    static constexpr int32_t kPruneAt = 64512;
    static constexpr int32_t kPruneCount = 1024;
    // The least distance from the newest point that makes a new one.
    static constexpr float kMinStep = 0.005f;

    NodeTrailNode();
    ~NodeTrailNode() override;
    NodeTrailNode(const NodeTrailNode&) = delete;
    NodeTrailNode& operator=(const NodeTrailNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The editor's wire box around the trail's (world) bounds.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Trail Source Node", then the node's own.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Appends or moves the newest point for this frame (run by Render).
    void UpdateTrail(RenderContext* context);
    // Empties the trail; the point buffer goes back to the cache.
    void Reset();
    // The last point whose time is at most the tail time (0 for a trail
    // of at most one point or one that starts after it).
    uint32_t FindTailPointIndex(float tailTime) const;
    static uint32_t FindTailPointIndex(const float* times, int32_t count, float tailTime);
    // The up vector of a new point C after B, from the previous up U, kept
    // from flipping where the path turns about U; half the width is the
    // reach of the test.
    static Core::Vector3 NextUpVector(const Core::Vector3& B, const Core::Vector3& C, const Core::Vector3& U,
                                      float halfWidth);

    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer; }
    int32_t GetPointCount() const { return m_pointCount; }
    void GetTrailPath(D3D11::StructuredBuffer*& points, uint32_t& count, const Core::Matrix44*& world) override;
    const float* GetTimes() const { return m_times.data(); }
    double GetTotalTime() const { return m_totalTime; }
    // Minimum x, y, z, maximum x, y, z, in world space.
    const float* GetTrailBounds() const { return m_trailBounds; }
    const Core::Vector3& GetUpVector() const { return m_up; }
    BaseShader* GetShader() const { return m_generatorShader ? m_generatorShader : m_sharedShader; }
    // The element queued by the last Render (null when none was).
    EffectRenderElement* GetLastElement() const { return m_lastElement; }

    Scenegraph::NodeInput m_trailSourceNode{"Trail Source Node", 1};
    Scenegraph::Envelope m_splineRadiusScale;
    Scenegraph::Envelope m_resetTime;
    BaseShader* m_generatorShader = nullptr; // not owned; null: the shared effect
    int32_t m_showSpline = 0;

protected:
    void EmptyBounds();
    void Append(RenderContext* context, BaseShader* shader, const Core::Vector3& point, float radiusScale);
    void Prune(RenderContext* context, BaseShader* shader);

    float m_previousReset = 0.0f;
    BaseShader* m_sharedShader = nullptr;  // one use of the shared effect
    BaseGeometry* m_lineGeometry = nullptr; // one reference
    D3D11::StructuredBuffer* m_pointBuffer = nullptr; // borrowed from the cache
    std::vector<float> m_times;
    Core::Vector3 m_lastPoint{0, 0, 0};
    Core::Vector3 m_pointBeforeLast{0, 0, 0};
    Core::Vector3 m_up{0, 1, 0};
    int32_t m_pointCount = 0;
    float m_trailBounds[6];
    double m_totalTime = 0.0;
    EffectRenderElement* m_lastElement = nullptr;
    BoundingBoxDrawer m_boundingBoxDrawer;
};

inline constexpr Scenegraph::Parameter<NodeTrailNode> kNodeTrailNodeParameters[] = {
        {&NodeTrailNode::m_splineRadiusScale, "Spline Radius Scale", "1"},
        {&NodeTrailNode::m_resetTime, "Reset Time"},
};
constexpr const auto& ParametersOf(const NodeTrailNode*) { return kNodeTrailNodeParameters; }

} // namespace Tessarine::Fwd
