#pragma once
// A transformable node holding a cubic spline: knots copied in by an
// importer (SetKnots), or rebuilt every frame from the world placement of
// the nodes linked into "Spline Nodes". It answers position, direction and
// up at any spline time. Times are knot numbers ("Knots") or arc lengths
// ("Length"), optionally normalised to 0 .. 1; a looping spline closes from
// the last knot back to the first.

#include "core/system/DynamicArray.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Node.h"
#include "scenegraph/rigs/SplineKnot.h"

namespace Tessarine::Scenegraph {

class SplineNode : public Node {
public:
    static constexpr uint32_t kPrime = 1553;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    static constexpr int32_t kTimeModeKnots = 0;
    static constexpr int32_t kTimeModeLength = 1;
    static constexpr int32_t kArcSamplesPerSegment = 24;

    SplineNode();
    ~SplineNode() override;

    uint32_t GetTypeId() const override;
    // BaseNode's update, then Rebuild.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // "Spline Nodes", then Node's inputs.
    int32_t GetNodeInputs(NodeInputList& out) override;
    void CopyTo(BaseNode* destination) override;
    // Called at the end of every rebuild; the render side redraws here.
    virtual void OnSplineRebuilt();

    // Copies of the records become the spline; it is shown and no longer
    // rebuilt from nodes.
    void SetKnots(const SplineKnot* records, int32_t count);
    // Knots from the linked nodes (when m_fromNodes), then tangents, arc
    // lengths and times.
    void Rebuild();
    // World position, unit direction and unit up at a spline time. Without
    // knots: the origin and +Z, and up is left as it was.
    void EvaluateAt(float time, Core::Vector3& position, Core::Vector3& tangent, Core::Vector3& up) const;
    // The knot whose segment holds the time (wrapped in place on a loop).
    int32_t FindSegment(float& time) const;

    int32_t GetNumKnots() const { return m_knots.GetCount(); }
    const SplineKnot& GetKnot(int32_t index) const { return m_knots[index]; }
    float GetLength() const { return m_length; }

    NodeInput m_splineNodes;
    int32_t m_timeMode = kTimeModeKnots;
    bool m_showSpline = false;
    bool m_looping = false;
    bool m_fromNodes = true;
    bool m_normaliseTime = false;

private:
    // False when no node is linked (the spline stays empty).
    bool BuildKnotsFromNodes();
    void ComputeTcbTangents();
    // Total sampled length, with the knots' unnormalised lengths set.
    float MeasureArcLengths();
    // Index of the knot after `index`, or the fallback past the end of an
    // open spline.
    int32_t Following(int32_t index, int32_t fallback) const;

    DynamicArray<SplineKnot> m_knots;
    float m_length = 0.0f;
};

} // namespace Tessarine::Scenegraph
