#pragma once
// "Curve Mask": the node type of the curve mask generator. "Num Points"
// keeps the "Contours" group at four float properties per point ("Point %d
// X", "Y", "Tx", "Ty"), adding the missing ones and removing those past the
// count; applying the node binds one run-time point to every complete
// quadruple of that group, in order. At most kMaxPoints points.

#include "fwd/generators/CurveMaskGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

// Its point properties are made as "Num Points" asks, so the type keeps its
// own registration rather than a fixed table of rows.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdCurveMaskGeneratorNode : public GeneratorTypeOf<FwdCurveMaskGeneratorNode, Fwd::CurveMaskGeneratorNode> {
public:
    static constexpr const char* kClassId = "E0E3AE5B-EA92-46FB-9071-B84A9657D2BE";
    static constexpr int32_t kMaxPoints = 1024;

    FwdCurveMaskGeneratorNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    // Adds and removes point properties to match "Num Points".
    void SyncPointProperties();
    // Rebuilds the run-time points from the "Contours" group.
    void RebuildRuntimePoints();

private:
    int32_t m_numPoints = 0;
};

} // namespace Tessarine::FwdFX
