#pragma once
// "OSC Text String": a text source for text nodes whose text is the latest
// string received at an OSC address ("OSC Channel Name"). Declared by its
// catalogue row and rows (NodeTypeOf).

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/text/OSCTextStringNode.h"

namespace Tessarine::FwdFX {

// A document-side class for property changes of its own.
class FwdOSCTextStringNode : public NodeTypeOf<FwdOSCTextStringNode, FwdBaseModifier, Scenegraph::OSCTextStringNode> {
public:
    using Row = FXBase::PropertyRow<Scenegraph::OSCTextStringNode>;
    static constexpr const char* kClassId = "14E4B04F-D83F-45F2-B1BD-8BE60BE0798E";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kTextChannelName = "OSC Channel Name";
    // The address reaches the run-time node as it changes (OnPropertyChanged).
    static constexpr Row kRows[] = {
            Row{"Attributes", kTextChannelName, ""}.Kind(FXBase::kRowText),
    };

    Scenegraph::OSCTextStringNode& GetTextNode() { return m_node; }

    // The address reaches the run-time node as the property changes (the
    // document reader sets it), before activation too.
    int OnPropertyChanged(FXBase::Property* property) override;
};

} // namespace Tessarine::FwdFX
