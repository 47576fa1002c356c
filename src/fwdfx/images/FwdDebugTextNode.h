#pragma once
// "Debug Log": diagnostic text over the frame: the log's history, the
// per-frame messages or the audio devices in use ("Log Mode", copied into
// the given debug text node, else into the embedded one). Declared by its
// catalogue row and rows (NodeTypeOf).

#include "fwd/images/DebugTextNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

class FwdDebugTextNode : public NodeTypeOf<FwdDebugTextNode, FwdBaseNode, Fwd::DebugTextNode> {
public:
    using Row = FXBase::PropertyRow<Fwd::DebugTextNode>;
    static constexpr const char* kClassId = "39B7BAFD-89C8-4148-BC43-7CC86F428FB2";
    // The type answers its class's older name; a new node is named after
    // its row.
    static constexpr const char* kTypeName = "Debug Text";
    static constexpr const char* kNodeName = "Debug Log";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr FXBase::PropertyChoice kLogModes[] = {
            {0, "Log (History of important messages)"}, {1, "Debug (Per-frame messages)"}, {2, "Device Info"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Log Mode", "0"}.Copies(&Fwd::DebugTextNode::m_logMode).NumberedChoices(kLogModes),
    };

    Fwd::DebugTextNode& GetDebugTextNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
