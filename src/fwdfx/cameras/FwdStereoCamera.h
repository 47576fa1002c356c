#pragma once
// The "Stereo Camera" node type: the perspective camera's properties plus
// the eye separation ("Interoccular Distance", each eye that far to the
// side), the layout the two eye views are composed in ("Stereo Output
// Mode": side by side, left or right eye only, anaglyph, checkerboard) and
// an optional compiled "Shader" that replaces the composition effect.
// Declared by its catalogue row and rows (CameraTypeOf).

#include "fwd/cameras/StereoCameraNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdStereoCamera : public CameraTypeOf<FwdStereoCamera, Fwd::StereoCameraNode, CameraShaderValue> {
public:
    using N = Fwd::StereoCameraNode;
    using Row = FXBase::PropertyRow<N, CameraShaderValue>;
    static constexpr const char* kClassId = "FF70F312-DA7E-415E-8484-C5AAA970D70F";
    static constexpr FXBase::PropertyChoice kOutputModes[] = {
            {0, "Side By Side"}, {1, "View Left"}, {2, "View Right"}, {3, "Anaglyph"}, {4, "Checkerboard"}};
    static constexpr Row kRows[] = {
            Row{CameraNames::kAttributes, "Stereo Output Mode", "0"}
                    .Copies(&N::m_outputMode)
                    .NumberedChoices(kOutputModes),
            Row::Of(CameraNames::kAttributes, Fwd::kStereoCameraNodeParameters, &N::m_interocularDistance)
                    .Default("0.05"),
    };
    // Only a stereo camera takes the camera values of this type.
    static constexpr CameraSet kCameraSet = CameraSet::kFull;
    static constexpr uint32_t kCameraSetTypeId = N::kTypeId;
    static constexpr Row kLastRows[] = {
            Row{CameraNames::kAttributes, "Shader", "0"}
                    .Keeps(&CameraShaderValue::m_shader)
                    .Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
