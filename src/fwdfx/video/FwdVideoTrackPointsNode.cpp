/*
 * Offers a single action that renders the node's layer step by step over the node's time range and
 * has the tracker record keys after each step. RunAction compares with the same constant that
 * ListActions publishes, and starts the bake without a stepper, so the frames are rendered off
 * screen.
 */
#include "fwdfx/video/FwdVideoTrackPointsNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/base/RenderLayerFrame.h"
#include "fxbase/application/Layer.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {
const char* const kBakeTracks = "Bake Tracks";
// The bake's step: 4 hundredths, 0.04 s.
constexpr int32_t kBakeTimeStep = 4;
constexpr double kBakeFrameStep = 0.04;
} // namespace

void FwdVideoTrackPointsNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction bake;
    bake.m_name = kBakeTracks;
    actions.push_back(bake);
}

void FwdVideoTrackPointsNode::RunAction(const std::string& name, void* /*ownerWindow*/)
{
    if (name == kBakeTracks) BakeTracks();
}

void FwdVideoTrackPointsNode::BakeTracks(const BakeStepper& stepper)
{
    auto* tracker = dynamic_cast<Fwd::VideoTrackPointsNode*>(FXBase::SceneNodeOf(GetSceneNode()));
    if (!tracker) return;
    // Old keys go first, so a second bake over a shorter range leaves none of them behind.
    tracker->ClearBakedTracks();
    const int32_t start = GetTime().GetStart();
    int32_t limit = GetTime().GetEnd();
    if (const FXBase::Layer* layer = GetLayer()) limit = std::min(limit, layer->GetTime().GetLength() - start);
    int32_t index = 0;
    // The limit itself is excluded: from 0 to 10 the steps are 0, 4 and 8, with indices 0, 1 and
    // 2.
    for (int32_t t = start; t < limit; t += kBakeTimeStep, ++index) {
        if (stepper) stepper(t, index);
        else RenderLayerFrameAt(*this, double(t), kBakeFrameStep);
        // Must follow the render, which moves the tracker on to this frame. Hundredths become
        // seconds: 4 gives 0.04.
        tracker->BakeStep(float(t) * 0.01f);
    }
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoTrackPointsNode>();

} // namespace Tessarine::FwdFX
