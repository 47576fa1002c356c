#include "fwdfx/postfx/FwdMirrorPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

namespace {

using MirrorProperty = FXBase::PropertyRow<Fwd::MirrorPostProcess>;

constexpr const char* kMirrorAttributes = "Attributes";
constexpr PropertyChoice kMirrorModes[] = {{0, "Mirror"}, {1, "Simple Kalaidoscope"}, {2, "Full Kalaidoscope"}};

const MirrorProperty kMirrorProperties[] = {
        {kMirrorAttributes, "Rotation", "0", &Fwd::MirrorPostProcess::m_rotation},
        {kMirrorAttributes, "Position X", "-1", &Fwd::MirrorPostProcess::m_positionX},
        {kMirrorAttributes, "Position Y", "0", &Fwd::MirrorPostProcess::m_positionY},
        {kMirrorAttributes, "Num Mirrors", "1", &Fwd::MirrorPostProcess::m_numMirrors},
        {kMirrorAttributes, "Kalaidoscope Speed", "1", &Fwd::MirrorPostProcess::m_kaleidoscopeSpeed},
        {kMirrorAttributes, "Kalaidoscope Offset", "0", &Fwd::MirrorPostProcess::m_kaleidoscopeOffset},
        MirrorProperty{kMirrorAttributes, "Mode", "0"}.Copies(&Fwd::MirrorPostProcess::m_mode).NumberedChoices(kMirrorModes),
        // Its drop-down is the base's.
        MirrorProperty{kMirrorAttributes, "Update Time Mode", "0"}.Copies(&Fwd::MirrorPostProcess::m_timeMode),
};

} // namespace

FwdMirrorPostProcess::FwdMirrorPostProcess() : FwdBasePostProcessNode("Mirror", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kMirrorProperties, m_node);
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
}

} // namespace Tessarine::FwdFX
