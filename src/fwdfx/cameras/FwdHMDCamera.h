#pragma once
// The "VR Headset Camera" node type: a camera that renders both eyes of a
// headset, placed by the headset's tracking relative to the node. It keeps
// the camera's lens at its defaults (the headset's projections are used)
// and adds the recentring switches, dynamic resolution and an optional
// compiled "Shader" for the upsampling pass. Declared by its catalogue row
// and rows (CameraTypeOf); the type answers "Camera", its new nodes are
// named after the row.

#include "fwd/cameras/HMDCameraNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"
#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdHMDCamera : public CameraTypeOf<FwdHMDCamera, Fwd::HMDCameraNode, CameraShaderValue> {
public:
    using N = Fwd::HMDCameraNode;
    using Row = FXBase::PropertyRow<N, CameraShaderValue>;
    static constexpr const char* kClassId = "D69B4725-37C7-473B-8424-7FEFC57AB0B1";
    static constexpr const char* kTypeName = "Camera";
    static constexpr const char* kNodeName = "VR Headset Camera";
    static constexpr const char* kDynamic = "Dynamic Resolution";
    static constexpr Row kRows[] = {
            Row{CameraNames::kAttributes, "Focal Plane Distance", "10"}.Drives(&N::m_focalPlaneDistance),
            Row{CameraNames::kAttributes, "Focal Range", "8"}.Drives(&N::m_focalRange),
            Row{CameraNames::kAttributes, "Focal Bluriness", "1"}.Drives(&N::m_focalBluriness),
            Row{CameraNames::kAttributes, "Near Clip", "0.01"}.Copies(&N::m_nearPlane),
            Row{CameraNames::kAttributes, "Far Clip", "300"}.Copies(&N::m_farPlane),
            Row{CameraNames::kAttributes, "Priority", "0"}.Drives(&N::m_priority),
            Row{kDynamic, "Use Dynamic Resolution Scaling", "0"}
                    .Copies(&N::m_useDynamicResolution)
                    .Widget(CameraNames::kCheckBox),
            Row::Of(kDynamic, Fwd::kHMDCameraNodeParameters, &N::m_dynamicMinScale),
            Row::Of(kDynamic, Fwd::kHMDCameraNodeParameters, &N::m_dynamicMaxScale),
            Row{CameraNames::kAttributes, "Recentre Headset X To 0", "0"}
                    .Copies(&N::m_recentreX)
                    .Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Recentre Headset Y To 0", "0"}
                    .Copies(&N::m_recentreY)
                    .Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Recentre Headset Z To 0", "0"}
                    .Copies(&N::m_recentreZ)
                    .Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Shader", "0"}
                    .Keeps(&CameraShaderValue::m_shader)
                    .Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
