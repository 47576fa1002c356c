#include "fwdfx/cameras/FwdPanoramaCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kStereoscopic = "Stereoscopic";
const char* const kProjectionMode = "Projection Mode";
using R = FXBase::PropertyRequest;

// The properties bound to the run-time camera's envelope of the same name.
const char* const kBoundNames[] = {"Interoccular Distance", "Convergence Distance", "Max Near Separation",
                                   "VR180 Mask Angle",      "VR180 Warp Amount",    "VR180 Zoom",
                                   "Mesh U Scale",          "Mesh V Scale"};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {kProjectionMode,
         R::WIDGET_DROPDOWN,
         {{0, "360 (Equirectangular)"},
          {1, "180 (Fisheye)"},
          {2, "Cube, 6x1"},
          {3, "Cube, 3x2"},
          {4, "Cube, 2x3"},
          {5, "180 (Warped)"},
          {6, "Camera Object (Positions)"},
          {7, "Camera Object (Uvs)"}},
         {}},
        {kStereoscopic, R::WIDGET_CHECKBOX, {}, {}},
        {"Stereo Layout", R::WIDGET_DROPDOWN, {{0, "Top / Bottom"}, {1, "Side by Side"}}, {}},
        {"Invert X", R::WIDGET_CHECKBOX, {}, {}},
        {"Invert Y", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return table;
}

const std::vector<WideAngleEnableRule>& EnableRules()
{
    static const std::vector<WideAngleEnableRule> rules = {
        {"Interoccular Distance", kStereoscopic, -1}, {"Convergence Distance", kStereoscopic, -1},
        {"Stereo Layout", kStereoscopic, -1},         {"VR180 Mask Angle", kProjectionMode, 5},
        {"VR180 Warp Amount", kProjectionMode, 5},    {"VR180 Zoom", kProjectionMode, 5},
        {"Mesh U Scale", kProjectionMode, 7},         {"Mesh V Scale", kProjectionMode, 7},
    };
    return rules;
}

} // namespace

FwdPanoramaCamera::FwdPanoramaCamera() : FwdBaseNode("VR 360 Camera")
{
    BindSceneNode(&m_camera);
    m_common.Register(*this);
    AddFloatProperty(kAttributes, "Interoccular Distance", "0.05", &m_interocularDistance);
    AddFloatProperty(kAttributes, "Convergence Distance", "10.0", &m_convergenceDistance);
    AddFloatProperty(kAttributes, "Max Near Separation", "1.0", &m_maxNearSeparation);
    AddFloatProperty(kAttributes, "VR180 Mask Angle", "100.0", &m_vr180MaskAngle);
    AddFloatProperty(kAttributes, "VR180 Warp Amount", "1.0", &m_vr180WarpAmount);
    AddFloatProperty(kAttributes, "VR180 Zoom", "0", &m_vr180Zoom);
    AddFloatProperty(kAttributes, "Mesh U Scale", "1", &m_meshUScale);
    AddFloatProperty(kAttributes, "Mesh V Scale", "1", &m_meshVScale);
    AddIntProperty(kAttributes, kProjectionMode, "0", &m_projectionMode);
    AddIntProperty(kAttributes, kStereoscopic, "0", &m_stereoscopic);
    AddIntProperty(kAttributes, "Stereo Layout", "0", &m_stereoLayout);
    AddIntProperty(kAttributes, "Cube Face Resolution", "1024", &m_cubeFaceResolution);
    AddIntProperty(kAttributes, "Invert X", "1", &m_invertX);
    AddIntProperty(kAttributes, "Invert Y", "0", &m_invertY);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("VR 360 Camera");
}

FwdPanoramaCamera::~FwdPanoramaCamera()
{
    BindSceneNode(nullptr);
}

void FwdPanoramaCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::PanoramaCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::PanoramaCameraNode>(target, m_camera);
    m_common.Apply(*this, camera);
    Scenegraph::Envelope* const envelopes[] = {&camera.m_interocularDistance, &camera.m_convergenceDistance,
                                               &camera.m_maxNearSeparation,   &camera.m_vr180MaskAngle,
                                               &camera.m_vr180WarpAmount,     &camera.m_vr180Zoom,
                                               &camera.m_meshUScale,          &camera.m_meshVScale};
    static_assert(std::size(kBoundNames) == std::size(envelopes));
    for (size_t i = 0; i < std::size(kBoundNames); ++i) BindEnvelope(kAttributes, kBoundNames[i], 0, envelopes[i]);
    camera.m_orthographic = false;
    camera.m_stereoscopic = m_stereoscopic;
    camera.m_stereoLayout = m_stereoLayout;
    camera.m_projectionMode = m_projectionMode;
    camera.m_cubeFaceResolution =
            ClampDocumentSize(*this, "Cube Face Resolution", m_cubeFaceResolution,
                              Fwd::PanoramaCameraNode::kMinimumResolution, Fwd::PanoramaCameraNode::kMaximumResolution);
    camera.m_invertX = m_invertX;
    camera.m_invertY = m_invertY;
    if (auto* own = dynamic_cast<Fwd::PanoramaCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdPanoramaCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, Answers(), EnableRules()) ||
           FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
