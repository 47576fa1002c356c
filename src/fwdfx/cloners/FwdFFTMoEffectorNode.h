#pragma once
// "FFT Effector": moves, turns and scales clones by the spectrum of a sound
// (the "Sound" resource's, else the first sound playing in the scene; an
// audio node linked to the run-time effector's "Sound" comes first). The
// spectrum's shaping ("Attack", "Decay", "Spikiness", ...) and the band
// weights ("EQ Bands", preset by "Frequency Band") are SpectrumProperties.
// Declared by its catalogue row, its rows (which drive any FFT effector,
// the embedded one's base) and the shape of its shared properties
// (EffectorTypeOf); the spectrum's properties, registered before the rows,
// and the sound it follows are its own.

#include "fwd/cloners/FFTMoEffectorNode.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

struct FFTEffectorValues {
    SpectrumProperties m_spectrum{"EQ Bands", "1,1,1,1, 1,1,1,1, 1,1,1,1, 1,1,1,1"};
};

// A document-side class for answers, events and property changes of its own, an update step of its own, an apply step of its own.
class FwdFFTMoEffectorNode
    : public EffectorTypeOf<FwdFFTMoEffectorNode, Fwd::FFTMoEffectorNode, FFTEffectorValues> {
public:
    using N = Scenegraph::FFTMoEffectorNode;
    using Row = FXBase::PropertyRow<N, FFTEffectorValues>;
    static constexpr const char* kClassId = "36401632-9344-4691-B076-DE9A8E08F705";
    using ApplyClass = Scenegraph::FFTMoEffectorNode;
    static constexpr const char* kTransformDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults};
    static const Row kRows[];

    FwdFFTMoEffectorNode();

    // The spectrum's properties come first.
    static void DeclareFirst(FwdBaseMoEffectorNode& type, FFTEffectorValues& values)
    {
        values.m_spectrum.Register(type);
    }
    // The shared values, then the spectrum's band, channel, weights and
    // envelopes.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's, then the sound to follow into the run-time effector.
    void Update(FXBase::UpdateContext& context) override;
    // Near the start of the timeline, out of range and on a reset-state
    // event the spectrum starts afresh.
    void OnEvent(FXBase::Event& event) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
