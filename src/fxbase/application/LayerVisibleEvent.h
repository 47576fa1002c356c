#pragma once
// Tells a layer and all its nodes that the layer has been shown or hidden;
// scripts change the layer's visibility first and then send this straight to
// the layer. It reaches every node whatever the time and even when the layer
// has just been hidden.

#include "fxbase/application/Event.h"

namespace Tessarine::FXBase {

class LayerVisibleEvent : public Event {
public:
    int GetType() const override { return EVENT_LAYERVISIBLE; }
    bool PropagatesToSubNodes() const override { return true; }
    bool IgnoresTimeBars() const override { return true; }
    bool ReachesHiddenLayers() const override { return true; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool GetVisible() const { return m_visible; }

    bool m_visible = false;
};

} // namespace Tessarine::FXBase
