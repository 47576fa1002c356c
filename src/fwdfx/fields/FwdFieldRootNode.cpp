#include "fwdfx/fields/FwdFieldRootNode.h"

#include "fwdfx/fields/FieldRootEvents.h"
#include "fwdfx/fields/FieldSides.h"
#include "fxbase/application/Event.h"
#include "fxbase/property/Property.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <initializer_list>

namespace Tessarine::FwdFX {

namespace {

using RootRequest = FXBase::PropertyRequest;

constexpr const char* kRootAttributes = "Attributes";
constexpr const char* kLockedUpdateFramerate = "Locked Update Framerate";
constexpr const char* kTemperatureFade = "Temperature Fade";
constexpr const char* kUpdraftVelocity = "Updraft Velocity";
constexpr FXBase::PropertyChoice kDensityFieldModes[] = {
        {0, "Colours"}, {1, "Densities"}, {2, "Densities and Temperatures"}};
using FieldRootRow = FXBase::PropertyRow<Fwd::FieldNode, FwdFieldRootNode>;

bool FieldRootPropertyIs(const FXBase::Property* property, const char* name)
{
    return property && property->GetName() == name;
}

} // namespace

const char* const FwdFieldRootNode::kClassId = "87D35633-73CE-4E7A-A796-5A440C2ECEFA";

FwdFieldRootNode::FwdFieldRootNode() : FwdBaseNode("Field Root")
{
    BindSceneNode(&m_node);
    SetName("Field Root");
    m_node.SetName("Field Root");
    SetNodeShape(2);
    using N = Fwd::FieldNode;
    using T = FwdFieldRootNode;
    constexpr int32_t kCheckBox = RootRequest::WIDGET_CHECKBOX;
    static const FieldRootRow kRows[] = {
            FieldRootRow{kRootAttributes, kFieldWidth, "256"}.Keeps(&T::m_width),
            FieldRootRow{kRootAttributes, kFieldHeight, "256"}.Keeps(&T::m_height),
            FieldRootRow{kRootAttributes, kFieldDepth, "1"}.Keeps(&T::m_depth),
            FieldRootRow::Of(kRootAttributes, Fwd::kFieldParameters, &N::m_colourFade).Default("1"),
            FieldRootRow::Of(kRootAttributes, Fwd::kFieldParameters, &N::m_velocityDampening).Default("0.5"),
            FieldRootRow::Of(kRootAttributes, Fwd::kFieldParameters, &N::m_temperatureCoolingRate).Named(kTemperatureFade).Default("1"),
            FieldRootRow::Of(kRootAttributes, Fwd::kFieldParameters, &N::m_updraftVelocity).Default("1"),
            FieldRootRow{kRootAttributes, "Lock Update Rate", "0"}
                    .Copies(&N::m_lockUpdateRate)
                    .Keeps(&T::m_lockUpdateRate)
                    .Widget(kCheckBox),
            FieldRootRow::Of(kRootAttributes, Fwd::kFieldParameters, &N::m_lockedUpdateFramerate),
            FieldRootRow{kRootAttributes, "Wrap Update At Edges", "1"}.Copies(&N::m_wrapAtEdges).Widget(kCheckBox),
            FieldRootRow{kRootAttributes, "Clear Every Frame", "0"}.Copies(&N::m_clearEveryFrame).Widget(kCheckBox),
            FieldRootRow{kRootAttributes, "Visualise Field", "0"}.Copies(&N::m_visualise).Widget(kCheckBox),
            FieldRootRow{kRootAttributes, "Density Field Mode", "0"}
                    .Copies(&N::m_densityFieldMode)
                    .Keeps(&T::m_densityFieldMode)
                    .NumberedChoices(kDensityFieldModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldNode::kPrime);
}

FwdFieldRootNode::~FwdFieldRootNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldRootNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldNode& field = FXBase::ApplyTargetOf(target, m_node, Fwd::FieldNode::kPrime);
    const FieldSides sides =
            ClampFieldSides(*this, m_width, m_height, m_depth, Fwd::FieldNode::kMaxSize2D, Fwd::FieldNode::kMaxSize3D);
    field.m_width = sides.m_width;
    field.m_height = sides.m_height;
    field.m_depth = sides.m_depth;
}

bool FwdFieldRootNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == RootRequest::REQUEST_ENABLED) {
        if (FieldRootPropertyIs(request.m_property, kLockedUpdateFramerate)) {
            request.m_enabled = m_lockUpdateRate != 0;
            return true;
        }
        if (FieldRootPropertyIs(request.m_property, kTemperatureFade) ||
            FieldRootPropertyIs(request.m_property, kUpdraftVelocity)) {
            request.m_enabled = m_densityFieldMode == 2;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

bool FwdFieldRootNode::AcceptsInputType(uint32_t runtimeTypeId) const
{
    return FieldRootAcceptsInput(runtimeTypeId, true);
}

void FwdFieldRootNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    ApplyFieldRootEvent(event, m_node);
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
