#pragma once
// Renders one layer of the first scene.

#include "fxbase/application/RenderQueueItem.h"

namespace Tessarine::FXBase {

class LayerRenderQueueItem : public RenderQueueItem {
public:
    // The layer's name; empty when the layer is gone.
    std::string GetDescription() const override;
    bool Save(SaveContext* saveContext) const override;
    int GetKind() const override { return KIND_LAYER; }

    void SetLayer(Layer* layer);
    Layer* GetLayer() const { return FindLayer(m_layerId); }

    std::string m_layerId;
};

} // namespace Tessarine::FXBase
