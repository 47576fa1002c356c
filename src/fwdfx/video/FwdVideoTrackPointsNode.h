#pragma once
// "Track Points": points of linked 2D regions and scene nodes followed
// through the chain's frames by block matching and drawn over the image.
// Its action "Bake Tracks" steps the node's layer over the node's time
// range every 0.04 s and keys the tracked points at each step. Declared by
// its catalogue row and rows (VideoTypeOf); the bake is its own.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwd/video/VideoTrackPointsNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/effect/PropertyRows.h"

#include <functional>

namespace Tessarine::FwdFX {

// A class: it has actions of its own (the bake).
class FwdVideoTrackPointsNode : public VideoTypeOf<FwdVideoTrackPointsNode, Fwd::VideoTrackPointsNode> {
public:
    static constexpr const char* kClassId = "9315FEB2-49B4-414A-B112-1B2B5ECE55F7";
    static constexpr const auto& kRows =
            Fwd::kTrackingLimitRows<Fwd::VideoTrackPointsNode, Fwd::kVideoTrackPointsNodeParameters>;

    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    // Renders the layer at a time (hundredths of a second) as frame `index`
    // of the bake; empty: the layer is rendered off screen.
    using BakeStepper = std::function<void(int32_t time, int32_t index)>;
    // Replaces the baked tracks by keys every 0.04 s from the node's start
    // to its end (within the layer's length).
    void BakeTracks(const BakeStepper& stepper = {});

    Fwd::VideoTrackPointsNode& GetTracker() { return m_node; }
};

} // namespace Tessarine::FwdFX
