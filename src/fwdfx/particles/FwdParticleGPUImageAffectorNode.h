#pragma once
// "Image Affector": the document side of the image affector. "Image" is
// an image resource or a movie (its frame picked by "Avi FPS" and "Time
// Offset"); the float "Attributes" and "Blend Weight" drive envelopes; the
// modes, flip, cull mode and thickness flag are values. "Life Effect
// Coeffs" is registered but drives nothing: the run-time curve stays flat.

#include "fwd/particles/ParticleGPUImageAffectorNode.h"
#include "fwdfx/particles/FwdParticleAffectorTypeOf.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::FwdFX {

struct ImageAffectorValues : FwdParticleAffectorSettings {
    FXBase::Resource* m_image = nullptr;
    int32_t m_useThickness = 0;
};

// A class of its own: image resources it keeps, its rows built from the image emitter's, its own apply step.
class FwdParticleGPUImageAffectorNode
    : public ParticleAffectorTypeOf<FwdParticleGPUImageAffectorNode, Fwd::ParticleGPUImageAffectorNode,
                                    ImageAffectorValues> {
public:
    using N = Fwd::ParticleGPUImageAffectorNode;
    using V = ImageAffectorValues;
    static constexpr const char* kClassId = "18F7CCF6-A70B-498E-BBEC-BF0BF3F5C6BE";
    static constexpr ParticleAffectorShape kShape{.m_sharedAnswers = true};
    // Built on first use: "Image" accepts the image emitter's movie kinds, a
    // table of another file (not there yet while constant tables are
    // initialised at start-up).
    static constexpr size_t kRowCount = 21;
    static const Row (&Rows())[kRowCount];

    // The shared values, then the image or movie.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
