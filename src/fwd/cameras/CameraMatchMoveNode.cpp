/*
 * Solves a camera view from tracked video points and a marked plane region, then puts it in place
 * of the view the base camera computes. Render gathers the inputs and calls Solve, which updates
 * the region and accumulated homographies and derives m_solvedView from their product. Render does
 * not touch m_view itself: the result reaches the camera when SetWorldTransform or SetAspectRatio
 * next runs. Each stage that fails keeps its last good value, so the view holds still instead of
 * jumping.
 */
#include "fwd/cameras/CameraMatchMoveNode.h"

#include "fwd/cameras/TrackedFeatureSource.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/editor/Region2DNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Below this scene time the solver starts again from the first frame.
constexpr float kRestartTime = 0.01f;
// The plane's pose is solved with the plane facing the camera; a quarter
// turn about x lays it down as the ground.
constexpr float kGroundTurn = 1.5707964f;

} // namespace

CameraMatchMoveNode::CameraMatchMoveNode()
    : m_trackedFeatureSource("Tracked Feature Source"), m_planarRegion("Planar Region")
{
    m_trackedFeatureSource.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_planarRegion.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
}

CameraMatchMoveNode::~CameraMatchMoveNode() = default;

int32_t CameraMatchMoveNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_trackedFeatureSource);
    out.PushBack(&m_planarRegion);
    return 2 + CameraNode::GetNodeInputs(out);
}

void CameraMatchMoveNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    CameraNode::Render(context, manager);
    if (!context) return;

    Core::Vector2 region[Scenegraph::Region2DNode::kMaxPoints];
    int32_t regionCount = 0;
    Scenegraph::BaseNode* regionNode = m_planarRegion.GetNumLinks() ? m_planarRegion.GetNode(0) : nullptr;
    if (auto* region2D = dynamic_cast<Scenegraph::Region2DNode*>(regionNode)) {
        region2D->UpdatePoints();
        // The clamp keeps the copy within the fixed array, and a negative count becomes zero.
        regionCount = std::clamp(region2D->m_pointCount, 0, Scenegraph::Region2DNode::kMaxPoints);
        for (int32_t i = 0; i < regionCount; ++i)
            region[i] = Core::Vector2(region2D->m_points[i][0], region2D->m_points[i][1]);
    }
    Scenegraph::BaseNode* source = m_trackedFeatureSource.GetNumLinks() ? m_trackedFeatureSource.GetNode(0) : nullptr;
    // The input accepts video processing nodes in general, but only one that is also a
    // TrackedFeatureSource has points to follow. For others the cast gives null and the
    // accumulated motion stays as it is.
    Solve(context->m_time, dynamic_cast<TrackedFeatureSource*>(source), region, regionCount);
}

void CameraMatchMoveNode::Solve(float time, TrackedFeatureSource* features, const Core::Vector2* regionPoints,
                                int32_t regionCount)
{
    // Only the motion is reset here; the region and the solved view stay until the steps below
    // replace them.
    if (time < kRestartTime) {
        m_accumulated = MatchMove::kIdentity;
        m_lastFrame = -1;
    }
    MatchMove::Homography region;
    // The result goes to a local first, so a region that cannot be solved leaves m_region as it
    // was.
    if (regionPoints && regionCount >= 4 && MatchMove::RegionHomography(regionPoints, regionCount, region))
        m_region = region;
    if (features) {
        features->SetFeaturesInUse(true);
        TrackFeatures(*features);
    }

    // The plane's pose in the camera from the first frame's region carried
    // to the newest frame.
    Core::Matrix44 pose;
    // The two diagonal elements of the projection are its horizontal and vertical focal scales,
    // which the pose needs to undo the lens. Without a pose the previous view is kept.
    if (MatchMove::HomographyToPose(MatchMove::Multiply(m_accumulated, m_region), m_projection.m[0][0],
                                    m_projection.m[1][1], pose)) {
        Core::Matrix44 turn;
        turn.SetRotationX(kGroundTurn);
        m_solvedView = turn * pose;
    }
}

void CameraMatchMoveNode::TrackFeatures(TrackedFeatureSource& features)
{
    const int32_t frames = features.GetRecordedFrameCount();
    int32_t firstCount = 0;
    // A homography needs at least four point pairs, hence the test for more than three. The last
    // test skips the work when the newest frame has already been processed.
    if (frames <= 1 || !features.GetFramePoints(0, firstCount) || firstCount <= 3 || m_lastFrame >= frames - 1) return;

    // The step spans all frames recorded since the last solve. With m_lastFrame = -1 and 5 frames
    // it runs from frame 0 to 4; when a sixth arrives, from 4 to 5.
    const int32_t from = std::max(m_lastFrame, 0);
    int32_t previousCount = 0, currentCount = 0;
    const Core::Vector2* previous = features.GetFramePoints(from, previousCount);
    const Core::Vector2* current = features.GetFramePoints(frames - 1, currentCount);
    if (!previous || !current) return;
    // A frame that lost points is read only as far as it goes.
    const int32_t count = std::min({firstCount, previousCount, currentCount});

    MatchMove::Homography step;
    if (!MatchMove::EstimateHomography(previous, current, count, step)) return;
    MatchMove::Homography accumulated = MatchMove::Multiply(step, m_accumulated);
    const float h8 = accumulated[8];
    // A homography is defined only up to scale, so dividing by the last element keeps it at 1 and
    // stops the scale from drifting over many products. When it is zero, neither member changes
    // and the next call tries again from the same frame.
    if (h8 == 0.0f) return;
    for (float& e : accumulated) e /= h8;
    m_accumulated = accumulated;
    m_lastFrame = frames - 1;
}

void CameraMatchMoveNode::ApplySolvedView()
{
    m_view = m_solvedView;
    m_worldMatrix.SetInverse(m_solvedView, false, nullptr);
}

void CameraMatchMoveNode::SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent)
{
    CameraNode::SetWorldTransform(context, parent);
    // This must follow the base call, so that the solved view replaces whatever view the base
    // class has set.
    ApplySolvedView();
}

void CameraMatchMoveNode::SetAspectRatio(float aspectRatio)
{
    CameraNode::SetAspectRatio(aspectRatio);
    ApplySolvedView();
}

} // namespace Tessarine::Fwd
