#include "fwdfx/cloners/FwdCloneToTransformArray.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& CloneToTransformArrayAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Rotations From Transform Array", R::WIDGET_CHECKBOX, {}, {}},
        {"Scales From Transform Array", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdCloneToTransformArray::FwdCloneToTransformArray() : FwdSourceCloner("Clone To Transform Array")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Node Spawn Mode", "1", &m_spawnMode);
    AddFloatProperty(kAttributes, "Num Clones", "100", &m_numClones);
    AddFloatProperty(kAttributes, "First Clone", "0", &m_firstClone);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_cloneScale);
    AddIntProperty(kAttributes, "Rotations From Transform Array", "1", &m_rotationsFromArray);
    AddIntProperty(kAttributes, "Scales From Transform Array", "1", &m_scalesFromArray);
    AddIntProperty(kAttributes, "Colour Clones", "0", &m_colourClones);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Clone To Transform Array");
}

FwdCloneToTransformArray::~FwdCloneToTransformArray()
{
    BindSceneNode(nullptr);
}

void FwdCloneToTransformArray::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    Fwd::CloneToTransformArrayNode& node = FXBase::ApplyTargetOf<Fwd::CloneToTransformArrayNode>(target, m_node);
    BindEnvelope(kAttributes, "Num Clones", 0, &node.m_numClones);
    BindEnvelope(kAttributes, "First Clone", 0, &node.m_firstClone);
    BindEnvelope(kAttributes, "Clone Scale", 0, &node.m_cloneScale);
    ApplyCommon(node);
    node.m_rotationsFromArray = m_rotationsFromArray;
    node.m_scalesFromArray = m_scalesFromArray;
}

bool FwdCloneToTransformArray::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWith(request, CloneToTransformArrayAnswers());
}

} // namespace Tessarine::FwdFX
