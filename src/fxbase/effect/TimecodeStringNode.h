#pragma once
// "Timecode As Text": the document's current timecode as text for other
// nodes to display. It has no properties; the run-time node formats the time.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/text/TimecodeStringNode.h"

namespace Tessarine::FXBase {

class TimecodeStringNode : public StandardBuiltInNode<Scenegraph::TimecodeStringNode> {
public:
    TimecodeStringNode() = default;
};

} // namespace Tessarine::FXBase
