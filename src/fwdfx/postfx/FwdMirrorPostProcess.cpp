#include "fwdfx/postfx/FwdMirrorPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using MirrorProperty = FXBase::PropertyRow<Fwd::MirrorPostProcess>;

const char* const kAttributes = "Attributes";

const MirrorProperty kMirrorProperties[] = {
        {kAttributes, "Rotation", "0", &Fwd::MirrorPostProcess::m_rotation},
        {kAttributes, "Position X", "-1", &Fwd::MirrorPostProcess::m_positionX},
        {kAttributes, "Position Y", "0", &Fwd::MirrorPostProcess::m_positionY},
        {kAttributes, "Num Mirrors", "1", &Fwd::MirrorPostProcess::m_numMirrors},
        {kAttributes, "Kalaidoscope Speed", "1", &Fwd::MirrorPostProcess::m_kaleidoscopeSpeed},
        {kAttributes, "Kalaidoscope Offset", "0", &Fwd::MirrorPostProcess::m_kaleidoscopeOffset},
};

const std::vector<PropertyAnswer>& MirrorAnswers()
{
    // "Update Time Mode" and "Shader" are the base's.
    static const std::vector<PropertyAnswer> table = {
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Mirror"}, {1, "Simple Kalaidoscope"}, {2, "Full Kalaidoscope"}}, {}},
    };
    return table;
}

} // namespace

FwdMirrorPostProcess::FwdMirrorPostProcess() : FwdBasePostProcessNode("Mirror", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kMirrorProperties, m_node);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Update Time Mode", "0", &m_updateTimeMode);
    AddShaderProperty();
}

FwdMirrorPostProcess::~FwdMirrorPostProcess() { BindSceneNode(nullptr); }

void FwdMirrorPostProcess::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    // The base handler releases the node's frame resources on these.
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE)
        if (auto* node = dynamic_cast<Fwd::MirrorPostProcess*>(FXBase::SceneNodeOf(GetSceneNode())))
            node->ResetKaleidoscopeTime();
    FwdBasePostProcessNode::OnEvent(event);
}

void FwdMirrorPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::MirrorPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_mode = m_mode;
    node.m_timeMode = m_updateTimeMode;
}

bool FwdMirrorPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MirrorAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
