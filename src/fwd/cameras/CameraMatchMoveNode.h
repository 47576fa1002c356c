#pragma once
// The match-move camera: a perspective camera whose view is solved from
// video. Each frame it follows the tracked feature points of its "Tracked
// Feature Source" from the last frame it processed to the newest one,
// estimates robustly how the filmed plane moved (a homography, accumulated
// since the first frame), combines that with the homography of the plane
// region marked on the first frame ("Planar Region", a 2D region of four
// corners and optionally its centre) and turns the result into the view,
// so that content on the ground plane stays on the filmed plane. The node's
// own transform does not move the view. A scene time below 0.01 s (start
// or rewind) restarts the accumulation.

#include "fwd/cameras/CameraNode.h"
#include "fwd/cameras/MatchMoveSolver.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class TrackedFeatureSource;

class CameraMatchMoveNode : public CameraNode {
public:
    CameraMatchMoveNode();
    ~CameraMatchMoveNode() override;

    // Runs the solver.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Its two inputs, then the camera's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The camera's own work, then the solved view (and its inverse as the
    // world matrix).
    void SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent) override;
    void SetAspectRatio(float aspectRatio) override;

    // One solver step at the given scene time from a feature source (null:
    // none) and the region's points (null or fewer than four: none).
    void Solve(float time, TrackedFeatureSource* features, const Core::Vector2* regionPoints, int32_t regionCount);

    const MatchMove::Homography& GetAccumulatedHomography() const { return m_accumulated; }
    const MatchMove::Homography& GetRegionHomography() const { return m_region; }
    const Core::Matrix44& GetSolvedView() const { return m_solvedView; }
    int32_t GetLastProcessedFrame() const { return m_lastFrame; }

    Scenegraph::NodeInput m_trackedFeatureSource;
    Scenegraph::NodeInput m_planarRegion;

private:
    void TrackFeatures(TrackedFeatureSource& features);
    void ApplySolvedView();

    Core::Matrix44 m_solvedView;
    MatchMove::Homography m_accumulated = MatchMove::kIdentity;
    MatchMove::Homography m_region = MatchMove::kIdentity;
    int32_t m_lastFrame = -1;
};

// Its properties are the camera family's match-move set.
struct CameraMatchMoveNodeType : Scenegraph::NodeTypeDeclaration<CameraMatchMoveNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"9E18528B-770E-4267-B3D8-C8FDC6F253F7",
                                                            "Camera Match Move",
                                                            "Match Move Camera Node",
                                                            "Test",
                                                            0xFF9966,
                                                            "FwdCameraMatchMove"};
};

} // namespace Tessarine::Fwd
