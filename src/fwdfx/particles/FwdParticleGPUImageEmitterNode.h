#pragma once
// "Image Emitter": a GPU particle emitter below a "Particle Root" that gives
// birth on the pixels of the "Image" resource or of the node linked to its
// "Video Node". Its properties drive the embedded run-time emitter: the
// animatable ones through its envelopes, the switches copied on every
// change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUImageEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::Core {
class Video;
}
namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUImageEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;
    // The movie kinds "Image" takes besides pictures; the last is the video
    // resource's own.
    static const char* const kMovieResourceTypes[4];
    // The playable movie of a resource of those kinds, else null.
    static Core::Video* MovieOf(FXBase::Resource* resource);

    FwdParticleGPUImageEmitterNode();
    ~FwdParticleGPUImageEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the emission area into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Image Emitter"; }

    Fwd::ParticleGPUImageEmitterNode& GetEmitterNode() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    int m_flipImage = 1;
    int m_useThickness = 0;
    int m_pixelCullMode = 0;
    int m_useImageAlpha = 1;
    int m_useKinectDepths = 0;
    int m_limitEmissionsPerPixel = 0;
    // The emission area's corners (two channels each, in four-float
    // members as the rows keep them).
    float m_emissionAreaMin[4] = {0, 0, 0, 0};
    float m_emissionAreaMax[4] = {1, 1, 0, 0};
    int m_respawnEnabled = 1;
    FXBase::Resource* m_shader = nullptr;
    int m_colourSelectionMode = 0;
    Fwd::ParticleGPUImageEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
