#pragma once
// "FFT Deformer": pushes the points of the object (or particles) it hangs
// below along its Y axis by the spectrum of a sound (the "Sound"
// resource's, else the first sound playing in the scene; an audio node
// linked to the run-time deformer's "Sound" comes first), laid out over its
// X axis (bands) and Z axis (the recent past), or over the distance from
// its Y axis with "Radial". The spectrum's shaping is SpectrumProperties;
// "Band EQ", "Noise Amount" and "Displacment Direction" are kept for the
// document and do not change the push.

#include "fwd/deformers/FFTDeformerNode.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdFFTDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdFFTDeformerNode();
    ~FwdFFTDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's, then the sound to follow into the run-time deformer.
    void Update(FXBase::UpdateContext& context) override;
    // Near the start of the timeline, out of range and on a reset-state
    // event the lookup starts from silence again.
    void OnEvent(FXBase::Event& event) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "FFT Deformer"; }
    Fwd::FFTDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    SpectrumProperties m_spectrum{"Band EQ", "1,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0"};
    int32_t m_radial = 0;
    Fwd::FFTDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
