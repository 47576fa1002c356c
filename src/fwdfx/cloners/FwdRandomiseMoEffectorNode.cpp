#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kEffectorGroup = "Effector Transform";

} // namespace

FwdRandomiseMoEffectorNode::FwdRandomiseMoEffectorNode() : FwdBaseMoEffectorNode("Randomise Effector", false)
{
    BindSceneNode(&m_node);
    AddEffectorTransformProperties();
    AddApplyToProperties();
    AddIntProperty(kEffectorGroup, "Uniform Random Scale", "0", &m_uniformRandomScale);
    AddIntProperty(kEffectorGroup, "Seed", "0", &m_seed);
}

FwdRandomiseMoEffectorNode::~FwdRandomiseMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdRandomiseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::RandomiseMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetApplyToChannels();
    if (auto* gpu = dynamic_cast<Fwd::RandomiseMoEffectorNode*>(&node)) {
        gpu->m_useUniformScale = (m_uniformRandomScale || m_uniformScale) ? 1 : 0;
        gpu->m_seed = m_seed;
    }
    ApplyEffectorTransform(node);
}

bool FwdRandomiseMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const std::string name = request.m_property ? request.m_property->GetName() : std::string();
    if (request.m_code == Request::REQUEST_WIDGET_KIND && name == "Uniform Random Scale") {
        request.m_widgetKind = Request::WIDGET_CHECKBOX;
        return true;
    }
    if (request.m_code == Request::REQUEST_VISIBLE && request.m_property) {
        // Read from the property: its bound field is only refreshed when the
        // properties are evaluated.
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        const auto* uniform = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kEffectorGroup, "Uniform Scale"));
        const bool hiddenByUniform = name == "Uniform Random Scale" ||
                                     (group && group->GetName() == kEffectorGroup && (name == "Scale Y" || name == "Scale Z"));
        if (hiddenByUniform && uniform && uniform->GetChannelValue(0) != 0.0f) {
            request.m_visible = false;
            return true;
        }
    }
    return FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
