#pragma once
// "FFT Effector": moves, turns and scales clones by the spectrum of a sound
// (the "Sound" resource's, else the first sound playing in the scene; an
// audio node linked to the run-time effector's "Sound" comes first). The
// spectrum's shaping ("Attack", "Decay", "Spikiness", ...) and the band
// weights ("EQ Bands", preset by "Frequency Band") are SpectrumProperties.

#include "fwd/cloners/FFTMoEffectorNode.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdFFTMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdFFTMoEffectorNode();
    ~FwdFFTMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's, then the sound to follow into the run-time effector.
    void Update(FXBase::UpdateContext& context) override;
    // Near the start of the timeline, out of range and on a reset-state
    // event the spectrum starts afresh.
    void OnEvent(FXBase::Event& event) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "FFT Effector"; }
    Fwd::FFTMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    SpectrumProperties m_spectrum{"EQ Bands", "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1"};
    Fwd::FFTMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
