#pragma once
// The control-point warp types: "Bezier Warp" (four corner and four centre
// points of a 4 x 4 Bezier patch; the edge points follow the corners) and
// "Four Point Warp" (a quadrilateral whose eight coordinates are animatable).
// Both can draw their control cage and points over the image.

#include "fwd/postfx/ControlPointImageWarpNodes.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <array>

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdBezierImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdBezierImageWarpNode();
    ~FwdBezierImageWarpNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    // The 4 x 4 grid from the centre and corner points (x, y pairs of
    // points 0 to 3), row by row.
    static std::array<Fwd::BezierImageWarpNode::Point, 16> MakeGrid(const float centre[8], const float corner[8]);

    Fwd::BezierImageWarpNode& GetPostProcess() { return m_node; }

private:
    float m_centre[8] = {0.33f, 0.33f, 0.66f, 0.33f, 0.33f, 0.66f, 0.66f, 0.66f};
    float m_corner[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    Fwd::BezierImageWarpNode m_node;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdFourPointImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdFourPointImageWarpNode();
    ~FwdFourPointImageWarpNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FourPointImageWarpNode& GetPostProcess() { return m_node; }

private:
    Fwd::FourPointImageWarpNode m_node;
};

} // namespace Tessarine::FwdFX
