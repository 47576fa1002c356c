#include "fwdfx/cloners/FwdTurbulenceMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTurbulenceMoAttributes = "Attributes";
constexpr const char* kTurbulenceMoEffectorGroup = "Effector Transform";

using TurbulenceRow = FXBase::PropertyRow<Scenegraph::TurbulenceMoEffectorNode>;

} // namespace

FwdTurbulenceMoEffectorNode::FwdTurbulenceMoEffectorNode() : FwdBaseMoEffectorNode("Turbulence Effector", false)
{
    BindSceneNode(&m_node);
    using N = Scenegraph::TurbulenceMoEffectorNode;
    static const TurbulenceRow kRows[] = {
            TurbulenceRow{kTurbulenceMoAttributes, "Num Octaves", "3"}.Copies(&N::m_octaves),
            TurbulenceRow::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters,
                              &N::m_lacunarity)
                    .Default("2.0"),
            TurbulenceRow::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters, &N::m_gain),
            TurbulenceRow::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters,
                              &N::m_noiseScale),
            TurbulenceRow::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters,
                              &N::m_animationRate)
                    .Default("1.0"),
            TurbulenceRow{kTurbulenceMoAttributes, "Update Time Mode", "0"}
                    .Copies(&N::m_updateTimeMode)
                    .NumberedChoices(kUpdateTimeModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    static const char* const kDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    AddEffectorTransformValues(kDefaults);
    AddUniformScaleProperty();
    AddApplyToProperties();
    AddApplyModeProperties();
    AddIntProperty(kTurbulenceMoEffectorGroup, "Uniform Random Scale", "0", &m_uniformRandomScale);
    AddGroupAlias(kTurbulenceMoEffectorGroup, kTurbulenceMoAttributes);
}

FwdTurbulenceMoEffectorNode::~FwdTurbulenceMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdTurbulenceMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Scenegraph::TurbulenceMoEffectorNode>(target, m_node);
    node.m_activeChannels = GetAppliedChannels();
    node.m_uniformScale = (m_uniformRandomScale || m_uniformScale) ? 1 : 0;
    ApplyEffectorTransform(node);
}

bool FwdTurbulenceMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
