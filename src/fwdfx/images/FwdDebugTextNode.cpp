#include "fwdfx/images/FwdDebugTextNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr FXBase::PropertyChoice kLogModes[] = {
        {0, "Log (History of important messages)"}, {1, "Debug (Per-frame messages)"}, {2, "Device Info"}};
using DebugTextRow = FXBase::PropertyRow<Fwd::DebugTextNode>;

} // namespace

FwdDebugTextNode::FwdDebugTextNode() : FwdBaseNode("Debug Log")
{
    BindSceneNode(&m_node);
    static const DebugTextRow kRows[] = {
            DebugTextRow{"Attributes", "Log Mode", "0"}
                    .Copies(&Fwd::DebugTextNode::m_logMode)
                    .NumberedChoices(kLogModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Debug Log");
}

FwdDebugTextNode::~FwdDebugTextNode() { BindSceneNode(nullptr); }

} // namespace Tessarine::FwdFX
