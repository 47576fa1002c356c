#include "fwdfx/postfx/FwdControlPointWarpNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

const char* const kControlPointAttributes = "Attributes";
const char* const kCentreControlPoints = "Centre Control Points";
const char* const kCornerControlPoints = "Corner Control Points";
const char* const kFourControlPoints = "Control Points";

// "Point 0 X" ... "Point 3 Y", in x, y pairs. These types stay off property
// rows: a row names one member, and the points are elements of arrays.
const char* const kPointNames[8] = {"Point 0 X", "Point 0 Y", "Point 1 X", "Point 1 Y",
                                    "Point 2 X", "Point 2 Y", "Point 3 X", "Point 3 Y"};

const std::vector<PropertyAnswer>& ControlPointAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Show Control Points", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

std::array<Fwd::BezierImageWarpNode::Point, 16> FwdBezierImageWarpNode::MakeGrid(const float centre[8],
                                                                                  const float corner[8])
{
    using Point = Fwd::BezierImageWarpNode::Point;
    std::array<Point, 16> grid{};
    auto at = [&grid](int row, int column) -> Point& { return grid[size_t(4 * row + column)]; };
    const Point c[4] = {{corner[0], corner[1]}, {corner[2], corner[3]}, {corner[4], corner[5]}, {corner[6], corner[7]}};
    at(1, 1) = {centre[0], centre[1]};
    at(1, 2) = {centre[2], centre[3]};
    at(2, 1) = {centre[4], centre[5]};
    at(2, 2) = {centre[6], centre[7]};
    at(0, 0) = c[0];
    at(0, 3) = c[1];
    at(3, 0) = c[2];
    at(3, 3) = c[3];
    // Edge points between two corners, at the weights the patch has always
    // used (0.33 / 0.67 and 0.66 / 0.34, not exact thirds).
    auto mix = [](const Point& a, const Point& b, float wa, float wb) {
        return Point{wa * a.x + wb * b.x, wa * a.y + wb * b.y};
    };
    at(0, 1) = mix(c[1], c[0], 0.33f, 0.67f);
    at(0, 2) = mix(c[1], c[0], 0.66f, 0.34f);
    at(1, 0) = mix(c[2], c[0], 0.33f, 0.67f);
    at(2, 0) = mix(c[2], c[0], 0.66f, 0.34f);
    at(1, 3) = mix(c[3], c[1], 0.33f, 0.67f);
    at(2, 3) = mix(c[3], c[1], 0.66f, 0.34f);
    at(3, 1) = mix(c[3], c[2], 0.33f, 0.67f);
    at(3, 2) = mix(c[3], c[2], 0.66f, 0.34f);
    return grid;
}

FwdBezierImageWarpNode::FwdBezierImageWarpNode() : FwdBasePostProcessNode("Bezier Warp", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kControlPointAttributes, "Show Control Points", "0", &m_showControlPoints);
    static const char* const kCentreDefaults[8] = {"0.33", "0.33", "0.66", "0.33", "0.33", "0.66", "0.66", "0.66"};
    static const char* const kCornerDefaults[8] = {"0", "0", "1", "0", "0", "1", "1", "1"};
    for (int k = 0; k < 8; ++k) AddFloatProperty(kCentreControlPoints, kPointNames[k], kCentreDefaults[k], &m_centre[k]);
    for (int k = 0; k < 8; ++k) AddFloatProperty(kCornerControlPoints, kPointNames[k], kCornerDefaults[k], &m_corner[k]);
    AddShaderProperty();
}

FwdBezierImageWarpNode::~FwdBezierImageWarpNode() { BindSceneNode(nullptr); }

void FwdBezierImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::BezierImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_showControlPoints = m_showControlPoints != 0;
    node.m_controlPoints = MakeGrid(m_centre, m_corner);
}

bool FwdBezierImageWarpNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ControlPointAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

FwdFourPointImageWarpNode::FwdFourPointImageWarpNode() : FwdBasePostProcessNode("Four Point Warp", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kControlPointAttributes, "Show Control Points", "0", &m_showControlPoints);
    static const char* const kDefaults[8] = {"0", "0", "1", "0", "0", "1", "1", "1"};
    for (int k = 0; k < 8; ++k) AddFloatProperty(kFourControlPoints, kPointNames[k], kDefaults[k], nullptr);
    AddShaderProperty();
}

FwdFourPointImageWarpNode::~FwdFourPointImageWarpNode() { BindSceneNode(nullptr); }

void FwdFourPointImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FourPointImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    for (int k = 0; k < 8; ++k) BindEnvelope(kFourControlPoints, kPointNames[k], 0, &node.m_points[k]);
    node.m_showControlPoints = m_showControlPoints != 0;
}

bool FwdFourPointImageWarpNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ControlPointAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
