/*
 * Puts two control-point warps into the document, each with an embedded run-time node bound in the
 * constructor and unbound in the destructor. The Bezier type keeps its sixteen floats itself and
 * turns them into a full grid at each apply. The four-point type keeps no coordinates; its
 * properties are bound to the run-time envelopes instead. Both share the point names and the row
 * for the cage switch.
 */
#include "fwdfx/postfx/FwdControlPointWarpNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kControlPointAttributes = "Attributes";
constexpr const char* kCentreControlPoints = "Centre Control Points";
constexpr const char* kCornerControlPoints = "Corner Control Points";
constexpr const char* kFourControlPoints = "Control Points";
constexpr const char* kShowControlPoints = "Show Control Points";

// Points 0 to 3, x then y of each. The points stay off the property rows:
// a row names one member, and they are elements of arrays.
const char* const kPointNames[8] = {"Point 0 X", "Point 0 Y", "Point 1 X", "Point 1 Y",
                                    "Point 2 X", "Point 2 Y", "Point 3 X", "Point 3 Y"};

// The switch that draws the cage, copied into the run-time node.
template <class Runtime> void AddShowControlPointsRow(FwdBasePostProcessNode& type, Runtime& node)
{
    using Row = FXBase::PropertyRow<Runtime>;
    // The table is static inside a template, so each run-time type has its own, with a member
    // pointer of the right class.
    static const Row kRows[] = {Row{kControlPointAttributes, kShowControlPoints, "0"}
                                        .Copies(&Runtime::m_showControlPoints)
                                        .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX)};
    FXBase::AddPropertyRows(type, kRows, node);
}

} // namespace

std::array<Fwd::BezierImageWarpNode::Point, 16> FwdBezierImageWarpNode::MakeGrid(const float centre[8],
                                                                                  const float corner[8])
{
    using Point = Fwd::BezierImageWarpNode::Point;
    std::array<Point, 16> grid{};
    // Row-major index: row 2, column 1 is element 9.
    auto at = [&grid](int row, int column) -> Point& { return grid[size_t(4 * row + column)]; };
    const Point c[4] = {{corner[0], corner[1]}, {corner[2], corner[3]}, {corner[4], corner[5]}, {corner[6], corner[7]}};
    // Centre points fill the inner 2 x 2 block, left to right and then down; the corners below
    // follow the same order. With the eight edge points all 16 elements get a value.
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
    // The first argument is the far corner and takes the first weight. With corner 0 at (0, 0) and
    // corner 1 at (1, 0) this gives (0.33, 0), and the next line gives (0.66, 0). Each pair of
    // weights adds up to 1, so an edge point stays on the line between its corners.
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
    AddShowControlPointsRow(*this, m_node);
    static const char* const kCentreDefaults[8] = {"0.33", "0.33", "0.66", "0.33", "0.33", "0.66", "0.66", "0.66"};
    static const char* const kCornerDefaults[8] = {"0", "0", "1", "0", "0", "1", "1", "1"};
    // Both loops use the same eight names, so only the group tells a centre point from a corner.
    // For k = 2 this is "Point 1 X" with default 0.66, kept in m_centre[2]. The default texts
    // match the member initialisers and must change with them.
    for (int k = 0; k < 8; ++k) AddFloatProperty(kCentreControlPoints, kPointNames[k], kCentreDefaults[k], &m_centre[k]);
    for (int k = 0; k < 8; ++k) AddFloatProperty(kCornerControlPoints, kPointNames[k], kCornerDefaults[k], &m_corner[k]);
    AddShaderProperty();
}

// The node is a member and dies before the base class does, so the base has to let go of it here.
FwdBezierImageWarpNode::~FwdBezierImageWarpNode() { BindSceneNode(nullptr); }

void FwdBezierImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::BezierImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    // The whole grid is computed anew, so moving one corner also moves the edge points on both
    // edges that meet there.
    node.m_controlPoints = MakeGrid(m_centre, m_corner);
}

FwdFourPointImageWarpNode::FwdFourPointImageWarpNode() : FwdBasePostProcessNode("Four Point Warp", true, true)
{
    BindSceneNode(&m_node);
    AddShowControlPointsRow(*this, m_node);
    static const char* const kDefaults[8] = {"0", "0", "1", "0", "0", "1", "1", "1"};
    // No storage is given, since ApplyProperties binds these properties to envelopes by group and
    // name.
    for (int k = 0; k < 8; ++k) AddFloatProperty(kFourControlPoints, kPointNames[k], kDefaults[k], nullptr);
    AddShaderProperty();
}

FwdFourPointImageWarpNode::~FwdFourPointImageWarpNode() { BindSceneNode(nullptr); }

void FwdFourPointImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FourPointImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    // Element k belongs to name k: k = 3 binds "Point 1 Y" to m_points[3]. Group and names must
    // stay those used in the constructor.
    for (int k = 0; k < 8; ++k) BindEnvelope(kFourControlPoints, kPointNames[k], 0, &node.m_points[k]);
}

} // namespace Tessarine::FwdFX
