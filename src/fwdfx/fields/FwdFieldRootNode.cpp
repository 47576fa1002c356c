#include "fwdfx/fields/FwdFieldRootNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/fields/FieldRootEvents.h"
#include "fwdfx/fields/FieldSides.h"
#include "fxbase/application/Event.h"
#include "fxbase/property/Property.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <initializer_list>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& FieldRootAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Clear Every Frame", Request::WIDGET_CHECKBOX, {}, {}},
        {"Visualise Field", Request::WIDGET_CHECKBOX, {}, {}},
        {"Lock Update Rate", Request::WIDGET_CHECKBOX, {}, {}},
        {"Wrap Update At Edges", Request::WIDGET_CHECKBOX, {}, {}},
        {"Density Field Mode", Request::WIDGET_DROPDOWN,
         {{0, "Colours"}, {1, "Densities"}, {2, "Densities and Temperatures"}}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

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
    AddIntProperty("Attributes", "Width", "256", &m_width);
    AddIntProperty("Attributes", "Height", "256", &m_height);
    AddIntProperty("Attributes", "Depth", "1", &m_depth);
    AddFloatProperty("Attributes", "Colour Fade", "1", &m_colourFade);
    AddFloatProperty("Attributes", "Velocity Dampening", "0.5", &m_velocityDampening);
    AddFloatProperty("Attributes", "Temperature Fade", "1", &m_temperatureFade);
    AddFloatProperty("Attributes", "Updraft Velocity", "1", &m_updraftVelocity);
    AddIntProperty("Attributes", "Lock Update Rate", "0", &m_lockUpdateRate);
    AddFloatProperty("Attributes", "Locked Update Framerate", "60", &m_lockedUpdateFramerate);
    AddIntProperty("Attributes", "Wrap Update At Edges", "1", &m_wrapAtEdges);
    AddIntProperty("Attributes", "Clear Every Frame", "0", &m_clearEveryFrame);
    AddIntProperty("Attributes", "Visualise Field", "0", &m_visualise);
    AddIntProperty("Attributes", "Density Field Mode", "0", &m_densityFieldMode);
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
    field.m_clearEveryFrame = m_clearEveryFrame;
    field.m_visualise = m_visualise;
    field.m_lockUpdateRate = m_lockUpdateRate;
    field.m_wrapAtEdges = m_wrapAtEdges;
    field.m_densityFieldMode = m_densityFieldMode;
    BindEnvelope("Attributes", "Colour Fade", 0, &field.m_colourFade);
    BindEnvelope("Attributes", "Velocity Dampening", 0, &field.m_velocityDampening);
    BindEnvelope("Attributes", "Locked Update Framerate", 0, &field.m_lockedUpdateFramerate);
    BindEnvelope("Attributes", "Temperature Fade", 0, &field.m_temperatureCoolingRate);
    BindEnvelope("Attributes", "Updraft Velocity", 0, &field.m_updraftVelocity);
}

bool FwdFieldRootNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED) {
        if (FieldRootPropertyIs(request.m_property, "Locked Update Framerate")) {
            request.m_enabled = m_lockUpdateRate != 0;
            return true;
        }
        if (FieldRootPropertyIs(request.m_property, "Temperature Fade") ||
            FieldRootPropertyIs(request.m_property, "Updraft Velocity")) {
            request.m_enabled = m_densityFieldMode == 2;
            return true;
        }
    }
    return AnswerFromTable(request, FieldRootAnswers()) || FwdBaseNode::DescribeProperty(request);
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
