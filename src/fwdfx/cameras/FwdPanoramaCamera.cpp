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

const char* const kPanoramaAttributes = "Attributes";
const char* const kStereoscopic = "Stereoscopic";
const char* const kProjectionMode = "Projection Mode";
using PanoramaR = FXBase::PropertyRequest;

const char* const kInterocularDistance = "Interoccular Distance";
const char* const kConvergenceDistance = "Convergence Distance";
const char* const kStereoLayout = "Stereo Layout";
const char* const kMaskAngle = "VR180 Mask Angle";
const char* const kWarpAmount = "VR180 Warp Amount";
const char* const kVR180Zoom = "VR180 Zoom";
const char* const kMeshUScale = "Mesh U Scale";
const char* const kMeshVScale = "Mesh V Scale";

constexpr FXBase::PropertyChoice kProjectionModes[] = {{0, "360 (Equirectangular)"},
                                                       {1, "180 (Fisheye)"},
                                                       {2, "Cube, 6x1"},
                                                       {3, "Cube, 3x2"},
                                                       {4, "Cube, 2x3"},
                                                       {5, "180 (Warped)"},
                                                       {6, "Camera Object (Positions)"},
                                                       {7, "Camera Object (Uvs)"}};
constexpr FXBase::PropertyChoice kStereoLayouts[] = {{0, "Top / Bottom"}, {1, "Side by Side"}};

const std::vector<WideAngleEnableRule>& EnableRules()
{
    static const std::vector<WideAngleEnableRule> rules = {
            {kInterocularDistance, kStereoscopic, -1}, {kConvergenceDistance, kStereoscopic, -1},
            {kStereoLayout, kStereoscopic, -1},        {kMaskAngle, kProjectionMode, 5},
            {kWarpAmount, kProjectionMode, 5},         {kVR180Zoom, kProjectionMode, 5},
            {kMeshUScale, kProjectionMode, 7},         {kMeshVScale, kProjectionMode, 7},
    };
    return rules;
}

using PanoramaRow = FXBase::PropertyRow<Scenegraph::PanoramaCameraNode, FwdPanoramaCamera>;

} // namespace

FwdPanoramaCamera::FwdPanoramaCamera() : FwdBaseNode("VR 360 Camera")
{
    BindSceneNode(&m_camera);
    using N = Scenegraph::PanoramaCameraNode;
    using T = FwdPanoramaCamera;
    static const PanoramaRow kRows[] = {
            PanoramaRow{kPanoramaAttributes, kInterocularDistance, "0.05"}.Drives(&N::m_interocularDistance),
            PanoramaRow{kPanoramaAttributes, kConvergenceDistance, "10.0"}.Drives(&N::m_convergenceDistance),
            PanoramaRow{kPanoramaAttributes, "Max Near Separation", "1.0"}.Drives(&N::m_maxNearSeparation),
            PanoramaRow{kPanoramaAttributes, kMaskAngle, "100.0"}.Drives(&N::m_vr180MaskAngle),
            PanoramaRow{kPanoramaAttributes, kWarpAmount, "1.0"}.Drives(&N::m_vr180WarpAmount),
            PanoramaRow{kPanoramaAttributes, kVR180Zoom, "0"}.Drives(&N::m_vr180Zoom),
            PanoramaRow{kPanoramaAttributes, kMeshUScale, "1"}.Drives(&N::m_meshUScale),
            PanoramaRow{kPanoramaAttributes, kMeshVScale, "1"}.Drives(&N::m_meshVScale),
            PanoramaRow{kPanoramaAttributes, kProjectionMode, "0"}
                    .Copies(&N::m_projectionMode)
                    .NumberedChoices(kProjectionModes),
            PanoramaRow{kPanoramaAttributes, kStereoscopic, "0"}
                    .Copies(&N::m_stereoscopic)
                    .Widget(PanoramaR::WIDGET_CHECKBOX),
            PanoramaRow{kPanoramaAttributes, kStereoLayout, "0"}
                    .Copies(&N::m_stereoLayout)
                    .NumberedChoices(kStereoLayouts),
            PanoramaRow{kPanoramaAttributes, CameraNames::kCubeFaceResolution, "1024"}.Keeps(&T::m_cubeFaceResolution),
            PanoramaRow{kPanoramaAttributes, "Invert X", "1"}.Copies(&N::m_invertX).Widget(PanoramaR::WIDGET_CHECKBOX),
            PanoramaRow{kPanoramaAttributes, "Invert Y", "0"}.Copies(&N::m_invertY).Widget(PanoramaR::WIDGET_CHECKBOX),
            PanoramaRow{kPanoramaAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    CameraPropertySet::RegisterFocusClipAndPriority(*this, m_camera, N::kTypeId);
    FXBase::AddPropertyRows(*this, kRows, m_camera);
    SetName("VR 360 Camera");
}

FwdPanoramaCamera::~FwdPanoramaCamera() { BindSceneNode(nullptr); }

void FwdPanoramaCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::PanoramaCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::PanoramaCameraNode>(target, m_camera);
    camera.m_orthographic = false;
    camera.m_cubeFaceResolution =
            ClampDocumentSize(*this, CameraNames::kCubeFaceResolution, m_cubeFaceResolution,
                              Fwd::PanoramaCameraNode::kMinimumResolution, Fwd::PanoramaCameraNode::kMaximumResolution);
    if (auto* own = dynamic_cast<Fwd::PanoramaCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdPanoramaCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, EnableRules()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
