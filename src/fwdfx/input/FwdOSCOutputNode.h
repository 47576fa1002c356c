#pragma once
// "OSC Output": sends its animated "Value" as an OSC message of one float
// to the address in "OSC Channel Name", on every update and frame while
// "Send Active" is above 0.5 and the OSC handler exists. The run-time
// node it embeds, whose envelopes the two animated values' rows drive,
// evaluates them and does the sending. Declared by its catalogue row and
// rows (NodeTypeOf).

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/devices/OSCOutputNode.h"

namespace Tessarine::FwdFX {

// A document-side class for property changes of its own.
class FwdOSCOutputNode : public NodeTypeOf<FwdOSCOutputNode, FwdBaseModifier, Scenegraph::OSCOutputNode> {
public:
    using N = Scenegraph::OSCOutputNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "0CC4263A-2640-4361-A104-F2976900DDCA";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kChannelName = "OSC Channel Name";
    // The address reaches the run-time node when it changes
    // (OnPropertyChanged).
    static constexpr Row kRows[] = {
            Row{"Attributes", "Value", "0"}.Drives(&N::m_value),
            Row{"Attributes", "Send Active", "1"}.Drives(&N::m_sendActive),
            Row{"Attributes", kChannelName, ""}.Kind(FXBase::kRowText),
    };

    // The family colour.
    FwdOSCOutputNode() { SetColour(0xFFFFAA); }

    // A new address goes to the run-time node (which registers it).
    int OnPropertyChanged(FXBase::Property* property) override;

    Scenegraph::OSCOutputNode& GetOutputNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
