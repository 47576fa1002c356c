#pragma once
// The "Voronoi Post Process" post-effect type: cells around the screen
// positions of a linked particle system's particles or object's vertices.
// It keeps the video-processing graph category.

#include "fwd/postfx/VoronoiPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for its properties in an order of its own.
class FwdVoronoiPostProcess : public FwdBasePostProcessNode {
public:
    static constexpr int32_t kVideoProcessingCategory = 8;

    FwdVoronoiPostProcess();
    ~FwdVoronoiPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::VoronoiPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::VoronoiPostProcess m_node;
};

} // namespace Tessarine::FwdFX
