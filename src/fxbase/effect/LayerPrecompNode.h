#pragma once
// "Layer Precomp": the settings of a node that renders another layer of the
// document, its source layer, as a picture inside its own layer. It keeps a
// private copy of the source layer (made visible and soloed so that it
// renders on its own), renews it when the source layer changes and passes
// events on to it. The rendering node type derives from it, adds the
// run-time node and renders the copy at a time derived from the settings.
//
// Layers that precompose each other (directly or through other layers) are
// refused: no copy is made for a source layer that leads back to the own
// layer.

#include "fxbase/effect/Effect.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class LayerPrecompNode : public Effect {
public:
    enum TimeMode { TIME_NODE_RELATIVE = 0, TIME_LAYER_RELATIVE = 1, TIME_GLOBAL = 2, TIME_USE_DELTAS = 3 };

    LayerPrecompNode();
    ~LayerPrecompNode() override;

    bool Activate() override;
    void OnEvent(Event& event) override;
    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;
    RuntimeNode* GetSceneNode() override { return nullptr; }

    // Renews the layer copy (none for a missing source, the own layer or a
    // source that precomposes the own layer).
    void RebuildSourceLayer();
    Layer* GetLayerCopy() const { return m_layerCopy; }

    // Whether the layer, or a layer it precomposes (at any depth), has the
    // given id.
    static bool PrecomposesLayer(Layer* layer, const std::string& layerId);

    // Read and written by the rendering node type.
    std::string m_sourceLayer = "0";
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    int32_t m_timeMode = TIME_NODE_RELATIVE;
    int32_t m_previewInViewport = 0;
    int32_t m_previewAlphaInViewport = 0;
    float m_timeOffset = 0.0f;
    float m_playbackSpeed = 1.0f;
    float m_updateActive = 1.0f;
    int32_t m_looping = 0;
    int32_t m_loopStartTime = 0;
    double m_accumulatedTime = 0.0;

private:
    void ReleaseLayerCopy();

    Layer* m_layerCopy = nullptr;
    bool m_activated = false;
};

} // namespace Tessarine::FXBase
