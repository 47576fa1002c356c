#pragma once
// What the wide-angle camera types (panorama, fish-eye, cylindrical)
// share: the focus, clip and priority properties and how they reach the
// run-time camera, and the property answers: the clip planes' ranges, a
// property enabled only while another one has a value, and the per-name
// table answers.

#include "fwdfx/base/PropertyAnswers.h"

#include <vector>

namespace Tessarine::Scenegraph {
class CameraNode;
}

namespace Tessarine::FwdFX {

class FwdBaseNode;

// "Focal Plane Distance", "Focal Range", "Focal Bluriness", "Near Clip",
// "Far Clip" and "Priority" in "Attributes", in that order.
class WideAngleCommonProperties {
public:
    void Register(FwdBaseNode& node);
    // Binds the focus values and the priority to the camera's envelopes of
    // the same name and copies the clip planes.
    void Apply(FwdBaseNode& node, Scenegraph::CameraNode& camera) const;

private:
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.01f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
};

// A property enabled only while `m_switch` is non-zero (m_value < 0) or
// equals m_value.
struct WideAngleEnableRule {
    const char* m_name;
    const char* m_switch;
    int32_t m_value;
};

// "Near Clip" 0.0001..10000 and "Far Clip" 0.0001..100000, the table's
// answers and the enable rules, all in the "Attributes" group; false for
// anything else.
bool DescribeWideAngleProperty(FwdBaseNode& node, FXBase::PropertyRequest& request,
                               const std::vector<PropertyAnswer>& table,
                               const std::vector<WideAngleEnableRule>& rules);

} // namespace Tessarine::FwdFX
