/*
 * Exposes the settings as properties bound to members and copies them into m_runtime in
 * ApplyProperties, while ResetRuntime returns that object's jump state to its idle values.
 */
#include "fxbase/effect/JumpToTimeNode.h"

namespace Tessarine::FXBase {

JumpToTimeNode::JumpToTimeNode()
{
    AddIntProperty("Attributes", "Destination Time", "0", &m_destinationTime);
    AddFloatProperty("Attributes", "Active", "1", &m_activeValue);
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
    AddIntProperty("Attributes", "Re-Jump While Active", "0", &m_reJumpWhileActive);
}

void JumpToTimeNode::ApplyProperties(RuntimeNode* /*node*/)
{
    ApplyActiveAndMode();
    m_runtime.m_reJumpWhileActive = m_reJumpWhileActive;
    // The property counts in hundredths and the run-time side takes a double in seconds, so 250
    // becomes 2.5.
    m_runtime.m_destinationTime = double(m_destinationTime) * 0.01;
}

bool JumpToTimeNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Destination Time") &&
        PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_TIME))
        return true;
    if (PropertyChoices::IsFor(request, "Re-Jump While Active") &&
        PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_CHECKBOX))
        return true;
    return TimeMappingNode::DescribeProperty(request);
}

void JumpToTimeNode::ResetRuntime()
{
    // All three go back together, so no elapsed time or trigger time outlives the jump it belonged
    // to.
    m_runtime.m_jumping = 0;
    m_runtime.m_elapsed = 0.0;
    m_runtime.m_triggerTime = Scenegraph::JumpToTimeNode::kNeverTriggered;
}

} // namespace Tessarine::FXBase
