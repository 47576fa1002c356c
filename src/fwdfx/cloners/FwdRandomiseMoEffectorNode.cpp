#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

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
    node.m_activeChannels = GetAppliedChannels();
    if (auto* gpu = dynamic_cast<Fwd::RandomiseMoEffectorNode*>(&node)) {
        gpu->m_useUniformScale = (m_uniformRandomScale || m_uniformScale) ? 1 : 0;
        gpu->m_seed = m_seed;
    }
    ApplyEffectorTransform(node);
}

bool FwdRandomiseMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
