#pragma once
// "Image Affector": the document side of the image affector. "Image" is
// an image resource or a movie (its frame picked by "Avi FPS" and "Time
// Offset"); the float "Attributes" and "Blend Weight" drive envelopes; the
// modes, flip, cull mode and thickness flag are values. "Life Effect
// Coeffs" is registered but drives nothing: the run-time curve stays flat.

#include "fwd/particles/ParticleGPUImageAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// Written by hand: the "Image" row accepts the image emitter's movie kinds,
// a table of another file that a constant row table may not read (its
// values are not there yet while tables are initialised at start-up).
class FwdParticleGPUImageAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUImageAffectorNode();
    ~FwdParticleGPUImageAffectorNode() override;

    const char* GetTypeName() const override { return "Image Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUImageAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    int32_t m_useThickness = 0;
    Fwd::ParticleGPUImageAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
