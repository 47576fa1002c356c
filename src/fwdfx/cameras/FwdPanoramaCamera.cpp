/*
 * Adds to the panorama camera what its rows cannot express: a clamped cube face size, the shader
 * override, and enabled states that depend on other properties. ApplyProperties handles the first
 * two after the base step, and DescribeProperty answers the last from EnableRules.
 */
#include "fwdfx/cameras/FwdPanoramaCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using PanoramaType = FwdPanoramaCamera;

const std::vector<WideAngleEnableRule>& EnableRules()
{
    // A rule value of -1 means the switch need only be nonzero; otherwise the switch must equal
    // the value. The 5 and 7 are numbers from kProjectionModes, so they must change together with
    // that list: mode 5 enables the three VR180 properties, mode 7 the two mesh scales.
    static const std::vector<WideAngleEnableRule> rules = {
            {PanoramaType::kInterocularDistance, PanoramaType::kStereoscopic, -1},
            {PanoramaType::kConvergenceDistance, PanoramaType::kStereoscopic, -1},
            {PanoramaType::kStereoLayout, PanoramaType::kStereoscopic, -1},
            {PanoramaType::kMaskAngle, PanoramaType::kProjectionMode, 5},
            {PanoramaType::kWarpAmount, PanoramaType::kProjectionMode, 5},
            {PanoramaType::kVR180Zoom, PanoramaType::kProjectionMode, 5},
            {PanoramaType::kMeshUScale, PanoramaType::kProjectionMode, 7},
            {PanoramaType::kMeshVScale, PanoramaType::kProjectionMode, 7},
    };
    return rules;
}

} // namespace

void FwdPanoramaCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::PanoramaCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::PanoramaCameraNode>(target, m_node);
    camera.m_orthographic = false;
    camera.m_cubeFaceResolution =
            ClampDocumentSize(*this, CameraNames::kCubeFaceResolution, m_cubeFaceResolution,
                              Fwd::PanoramaCameraNode::kMinimumResolution, Fwd::PanoramaCameraNode::kMaximumResolution);
    // Only the Fwd class takes an override effect; for another panorama node the cast gives null
    // and the shader is left out.
    if (auto* own = dynamic_cast<Fwd::PanoramaCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdPanoramaCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, EnableRules()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
