#include "fwdfx/rigs/FwdTimeStretchNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTimeStretchAttributes = "Attributes";

constexpr FXBase::PropertyChoice kTimeStretchTimeModes[] = {{0, "Speed"}, {1, "Absolute Time"}};
using StretchRow = FXBase::PropertyRow<Scenegraph::TimeStretchNode, FwdTimeStretchNode>;

} // namespace

FwdTimeStretchNode::FwdTimeStretchNode() : FwdBaseModifier("Time Stretch")
{
    BindSceneNode(&m_node);
    using N = Scenegraph::TimeStretchNode;
    static const StretchRow kRows[] = {
            StretchRow{kTimeStretchAttributes, "Time Modification Mode", "0"}.Copies(&N::m_timeMode).NumberedChoices(kTimeStretchTimeModes),
            StretchRow{kTimeStretchAttributes, "Affects LWS Only", "0"}
                    .Copies(&N::m_affectsLWSOnly)
                    .NumberedChoices(kNoYesChoices),
            StretchRow{kTimeStretchAttributes, "Time", "0"}.Drives(&N::m_timeEnvelope),
            StretchRow{kTimeStretchAttributes, "Speed", "1"}.Drives(&N::m_speed),
            StretchRow{kTimeStretchAttributes, "Time Offset", "0"}.Drives(&N::m_timeOffset),
            StretchRow{kTimeStretchAttributes, "Time Stretch Enabled", "1"}.Drives(&N::m_stretchEnabled),
            StretchRow{kTimeStretchAttributes, "Previous Time Offset", "0"}.Drives(&N::m_previousTimeOffset),
    };
    // Always applied to the own node, whatever the target.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    SetName("Time Stretch");
}

FwdTimeStretchNode::~FwdTimeStretchNode()
{
    BindSceneNode(nullptr);
}

void FwdTimeStretchNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_stretchActive = true;
}

void FwdTimeStretchNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    m_rows->ApplyTo(*this, m_node);
    m_node.m_remapsChildTime = 1;
}

} // namespace Tessarine::FwdFX
