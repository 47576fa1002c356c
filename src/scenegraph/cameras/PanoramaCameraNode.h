/*
 * Declares the panorama camera's settings in two groups. Envelopes are bound to a name and a
 * default text by the table at the end, which the constructor hands to NameParameters; plain
 * integers take their defaults from the initialisers and are not in that table. The overrides
 * replace the lens camera's aspect and angle choices, so a cube face does not depend on the
 * window's shape.
 */
#pragma once
// A 360-degree camera: the renderer assembles its image from six square
// 90-degree cube-face renders, optionally stereoscopic or as a VR180 view.
// This side holds the parameters and fixes the per-face lens; the warp
// belongs to the render-side camera.

#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class PanoramaCameraNode : public WithParameters<PanoramaCameraNode, CameraNode> {
public:
    static constexpr uint32_t kPrime = 1789;
    // Built from BaseCameraNode's id, although the class extends CameraNode.
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseCameraNode::kTypeId, kPrime);

    PanoramaCameraNode();
    ~PanoramaCameraNode() override;

    uint32_t GetTypeId() const override;
    bool UsesViewportAspect() override;
    float GetFieldOfViewDegrees() override;

    // Static: a face's view depends on the face index alone, not on any camera's state.
    static Core::Matrix44 GetCubeFaceView(int32_t face);

    // These integers have no entry in the parameter table, so a new one needs its initialiser
    // here.
    int32_t m_stereoscopic = 0;
    int32_t m_cubeFaceResolution = 1024;
    int32_t m_invertX = 0;
    int32_t m_invertY = 0;
    int32_t m_stereoLayout = 0;
    int32_t m_projectionMode = 0;
    Envelope m_interocularDistance;
    Envelope m_convergenceDistance;
    Envelope m_maxNearSeparation;
    Envelope m_vr180MaskAngle;
    Envelope m_vr180WarpAmount;
    Envelope m_vr180Zoom;
    Envelope m_meshUScale;
    Envelope m_meshVScale;
};

using PanoramaCameraNodeParameter = Parameter<PanoramaCameraNode>;
// Each entry ties a member to its name and default; an envelope added to the class needs a row
// here to get them.
inline constexpr PanoramaCameraNodeParameter kPanoramaCameraNodeParameters[] = {
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_interocularDistance, "Interoccular Distance", "0.05"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_convergenceDistance, "Convergence Distance", "5"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_maxNearSeparation, "Max Near Separation", "1"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_vr180MaskAngle, "VR180 Mask Angle", "90"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_vr180WarpAmount, "VR180 Warp Amount", "1"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_vr180Zoom, "VR180 Zoom", "0"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_meshUScale, "Mesh U Scale", "1"},
        PanoramaCameraNodeParameter{&PanoramaCameraNode::m_meshVScale, "Mesh V Scale", "1"},
};
// The pointer only selects the overload by type; it is unnamed and never read.
constexpr const auto& ParametersOf(const PanoramaCameraNode*) { return kPanoramaCameraNodeParameters; }

} // namespace Tessarine::Scenegraph
