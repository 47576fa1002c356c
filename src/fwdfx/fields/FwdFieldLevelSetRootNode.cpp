/*
 * Declares the level-set field root's properties, applies them to the run-time node and its two
 * solvers, and answers requests and events for it. The sides and the shaders are kept here, since
 * they have to be clamped or resolved before the run-time node may have them; most other values
 * are copied by their rows. The kept lock switch also decides whether the locked framerate is
 * enabled in the property display.
 */
#include "fwdfx/fields/FwdFieldLevelSetRootNode.h"

#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/fields/FieldRootEvents.h"
#include "fwdfx/fields/FieldSides.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kLevelSetAttributes = "Attributes";
// Has to equal the name that the parameter table gives m_lockedUpdateFramerate, because
// DescribeProperty recognises the property by this text alone.
constexpr const char* kLockedUpdateFramerate = "Locked Update Framerate";
using LevelSetRow = FXBase::PropertyRow<Fwd::FieldLevelSetNode, FwdFieldLevelSetRootNode>;

} // namespace

const char* const FwdFieldLevelSetRootNode::kClassId = "F2FC125A-3714-44C0-9D19-2277864230F9";

FwdFieldLevelSetRootNode::FwdFieldLevelSetRootNode() : FwdBaseNode("Field Root")
{
    BindSceneNode(&m_node);
    SetName("Field Root");
    m_node.SetName("Field Root");
    SetNodeShape(2);
    using N = Fwd::FieldLevelSetNode;
    using T = FwdFieldLevelSetRootNode;
    constexpr int32_t kCheckBox = Request::WIDGET_CHECKBOX;
    // Lock Update Rate is both copied and kept: the run-time node gets its value, and
    // DescribeProperty reads the kept one. Width, Height and Depth are only kept, so unclamped
    // sides are not written to the run-time node by these rows.
    static const LevelSetRow kRows[] = {
            LevelSetRow{kLevelSetAttributes, kFieldWidth, "256"}.Keeps(&T::m_width),
            LevelSetRow{kLevelSetAttributes, kFieldHeight, "256"}.Keeps(&T::m_height),
            LevelSetRow{kLevelSetAttributes, kFieldDepth, "1"}.Keeps(&T::m_depth),
            LevelSetRow::Of(kLevelSetAttributes, Fwd::kFieldLevelSetParameters, &N::m_velocityDampening).Default("0.5"),
            LevelSetRow{kLevelSetAttributes, "Lock Update Rate", "0"}
                    .Copies(&N::m_lockUpdateRate)
                    .Keeps(&T::m_lockUpdateRate)
                    .Widget(kCheckBox),
            LevelSetRow::Of(kLevelSetAttributes, Fwd::kFieldLevelSetParameters, &N::m_lockedUpdateFramerate),
            LevelSetRow{kLevelSetAttributes, "Wrap Update At Edges", "1"}.Copies(&N::m_wrapAtEdges).Widget(kCheckBox),
            LevelSetRow{kLevelSetAttributes, "Clear Every Frame", "0"}.Copies(&N::m_clearEveryFrame).Widget(kCheckBox),
            LevelSetRow{kLevelSetAttributes, "Visualise Field", "0"}.Copies(&N::m_visualise).Widget(kCheckBox),
            LevelSetRow{kLevelSetAttributes, "Renormalise Iterations", "2"}.Copies(&N::m_renormaliseIterations),
            LevelSetRow{kLevelSetAttributes, "Up-Res Distance Field", "0"}
                    .Copies(&N::m_upResDistance)
                    .Widget(kCheckBox),
            LevelSetRow::Of(kLevelSetAttributes, Fwd::kFieldLevelSetParameters, &N::m_floorHeight).Default("-0.5"),
            LevelSetRow::Of(kLevelSetAttributes, Fwd::kFieldLevelSetParameters, &N::m_floorBlend),
            LevelSetRow{kLevelSetAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            LevelSetRow{kLevelSetAttributes, "Solver Shader", "0"}
                    .Keeps(&T::m_solverShader)
                    .Accepts(kShaderResourceTypes),
    };
    // The same kPrime is passed here and to ApplyTargetOf in ApplyProperties; keep the two in
    // step.
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldLevelSetNode::kPrime);
}

// Releases the binding while m_node is still alive.
FwdFieldLevelSetRootNode::~FwdFieldLevelSetRootNode() { BindSceneNode(nullptr); }

void FwdFieldLevelSetRootNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldLevelSetNode& node = FXBase::ApplyTargetOf(target, m_node, Fwd::FieldLevelSetNode::kPrime);
    // The default 256 by 256 by 1 is treated as 2D and held to kMaxSize2D; with a depth of 64 the
    // same sides would be held to kMaxSize3D. The kept values stay as entered, so each apply
    // clamps from the document's own numbers.
    const FieldSides sides = ClampFieldSides(*this, m_width, m_height, m_depth, Fwd::FieldLevelSetNode::kMaxSize2D, Fwd::FieldLevelSetNode::kMaxSize3D);
    node.m_width = sides.m_width;
    node.m_height = sides.m_height;
    node.m_depth = sides.m_depth;
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    Fwd::BaseShader* solver = ShaderResource::GetShaderOf(m_solverShader);
    // Both solvers get the same shader, so the choice holds whether the field is 2D or a volume.
    // Both pointers must be set by this point.
    node.m_solver2D->m_shaderInUse = solver;
    node.m_solver3D->m_shaderInUse = solver;
}

bool FwdFieldLevelSetRootNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The property pointer is tested before its name is read, as a request may come without one.
    // With the lock at 0 the framerate is reported disabled, with 1 enabled; other requests go on
    // to the base class.
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property &&
        request.m_property->GetName() == kLockedUpdateFramerate) {
        request.m_enabled = m_lockUpdateRate != 0;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

bool FwdFieldLevelSetRootNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FieldRootAcceptsInput(runtimeTypeId, false);
}

void FwdFieldLevelSetRootNode::OnEvent(FXBase::Event& event)
{
    // Properties are evaluated before the event is applied, so it acts on m_node after that
    // evaluation. The base class gets the event last.
    EvaluateProperties(0.0f, 0.0f);
    ApplyFieldRootEvent(event, m_node);
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
