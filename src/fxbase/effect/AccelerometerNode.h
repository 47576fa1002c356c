#pragma once
// "Accelerometer Node": receives acceleration readings (heading, pitch,
// bank) from accelerometer events. It has no properties.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/devices/AccelerometerNode.h"

namespace Tessarine::FXBase {

class AccelerometerNode : public BuiltInNode<Scenegraph::AccelerometerNode> {
public:
    AccelerometerNode() = default;

    int OnPropertyChanged(Property* property) override { return NodeChangedThenApply(property); }
    void OnEvent(Event& event) override;
};

} // namespace Tessarine::FXBase
