#pragma once
// "Loop Time": repeats the time of its sub-nodes over its own time bar.

#include "fxbase/effect/TimeMappingNode.h"
#include "scenegraph/time/LoopTimeNode.h"

namespace Tessarine::FXBase {

class LoopTimeNode : public TimeMappingNode<Scenegraph::LoopTimeNode> {
public:
    LoopTimeNode();
    void ApplyProperties(RuntimeNode* node) override;

protected:
    void ResetRuntime() override;
};

} // namespace Tessarine::FXBase
