#pragma once
// "FFT Deformer": pushes the points of the object (or particles) it hangs
// below along its Y axis by the spectrum of a sound (the "Sound"
// resource's, else the first sound playing in the scene; an audio node
// linked to the run-time deformer's "Sound" comes first), laid out over its
// X axis (bands) and Z axis (the recent past), or over the distance from
// its Y axis with "Radial". The spectrum's shaping is SpectrumProperties,
// registered before the rows; "Band EQ", "Noise Amount" and "Displacment
// Direction" are kept for the document and do not change the push.

#include "fwd/deformers/FFTDeformerNode.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

struct FFTDeformerValues {
    SpectrumProperties m_spectrum{"Band EQ", "1,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0"};
    int32_t m_radial = 0;
};

// A document-side class: answers of its own (DescribeProperty), events of its own, an update step of its own, values it keeps itself, an apply step of its own.
class FwdFFTDeformerNode : public DeformerTypeOf<FwdFFTDeformerNode, Fwd::FFTDeformerNode, FFTDeformerValues> {
public:
    using N = Fwd::FFTDeformerNode;
    using Row = FXBase::PropertyRow<N, FFTDeformerValues>;
    static constexpr const char* kClassId = "874CD171-B17D-4020-9F48-731D7255E286";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Radial", "0"}
                    .Keeps(&FFTDeformerValues::m_radial)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            Row{"Attributes", "Noise Amount", "1"}.Drives(&N::m_noiseAmount),
            Row{"Attributes", "Max Displacement", "10"}.Drives(&N::m_maxDisplacement),
            Row{"Attributes", "Displacment Direction", "0"}
                    .Kind(FXBase::kRowInt)
                    .NumberedChoices(kDisplacementDirections),
    };

    static void DeclareFirst(FwdBaseObjectDeformerNode& type, FFTDeformerValues& values)
    {
        values.m_spectrum.Register(type);
    }
    // The family's, then the spectrum's channel, the layout and the
    // follower's envelopes.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's, then the sound to follow into the run-time deformer.
    void Update(FXBase::UpdateContext& context) override;
    // Near the start of the timeline, out of range and on a reset-state
    // event the lookup starts from silence again.
    void OnEvent(FXBase::Event& event) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
