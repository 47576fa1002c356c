#pragma once
// "Clone To Spline" at run time: clones spread evenly by index over a
// stretch of a spline ("Spline Offset", "Spline Use Amount"), fixed on the
// curve or sliding with the offset, the spline parameter counted by knots
// or by arc length; each clone at a random angle around the curve at a
// distance, turned along the curve or towards its offset, scaled by the
// spline's scale. Node trails are accepted as sources but hand over no
// points yet, so they make no clones.

#include "fwd/cloners/SourceClonerNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class CloneToSplineNode : public Scenegraph::WithParameters<CloneToSplineNode, SourceClonerNode> {
public:
    static constexpr uint32_t kPrime = 2389;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "CloneToSplineShader.fx";
    // The kind of node trails (accepted, no points).
    static constexpr uint32_t kNodeTrailPrime = 2083;

    enum RotationMode : int32_t { kRotationNone = 0, kAlignToDirection = 1, kAlignToTangent = 2 };

    CloneToSplineNode();
    ~CloneToSplineNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    bool HasSource() const { return m_sourceSpline.GetNumLinks() > 0; }

    Scenegraph::NodeInput m_sourceSpline;
    Scenegraph::Envelope m_numClones;
    Scenegraph::Envelope m_firstClone;
    Scenegraph::Envelope m_cloneOffset;
    Scenegraph::Envelope m_cloneScale;
    Scenegraph::Envelope m_splineOffset;
    Scenegraph::Envelope m_splineUseAmount;

    int32_t m_rotationMode = kRotationNone;
    int32_t m_scaleBySpline = 0;
    int32_t m_splineTimeMode = 0; // 0 knots, 1 length
    int32_t m_rotationAxes = 7;   // bit 0 pitch, bit 1 heading, bit 2 bank
    int32_t m_staticSpread = 0;

protected:
    int32_t GetSourceInputs(Scenegraph::NodeInputList& out) override;
    bool HasActiveSource(RenderContext& context) override;
    int64_t GetRequestedClones() const override;
    D3D11::StructuredBuffer* GenerateRecords(RenderContext& context, RenderManager& manager, uint32_t firstRecord,
                                             int64_t& requested) override;
    bool SetsUVDeltasInJob() const override { return false; }
    int32_t GetLogLine() const override { return 319; }
};

inline constexpr Scenegraph::Parameter<CloneToSplineNode> kCloneToSplineNodeParameters[] = {
        {&CloneToSplineNode::m_numClones, "Num Clones", "100"},
        {&CloneToSplineNode::m_firstClone, "First Clone"},
        {&CloneToSplineNode::m_cloneScale, "Clone Scale", "1"},
        Scenegraph::Parameter<CloneToSplineNode>{&CloneToSplineNode::m_cloneOffset, "Clone Offset From Spline"}.Feeds(
                "DISTANCEFROMSURFACE"),
        Scenegraph::Parameter<CloneToSplineNode>{&CloneToSplineNode::m_splineOffset, "Spline Offset"}.Feeds(
                "SPLINEOFFSET"),
        Scenegraph::Parameter<CloneToSplineNode>{&CloneToSplineNode::m_splineUseAmount, "Spline Use Amount", "1"}.Feeds(
                "SPLINEDURATION"),
};
constexpr const auto& ParametersOf(const CloneToSplineNode*) { return kCloneToSplineNodeParameters; }

} // namespace Tessarine::Fwd
