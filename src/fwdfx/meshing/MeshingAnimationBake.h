#pragma once
// "Bake Sequence" of the meshing roots: steps the node's layer through the
// node's time bar at 60 steps a second, records the surface-net cell masks
// of every fourth step (15 frames a second) through a recorder and writes
// them as a baked meshing animation (".mba") to the path the save dialog
// gives. Time is accumulated by repeated addition in hundredths of a
// second, so a bar of n hundredths may take one step more than 0.6 n.
//
// The caller supplies how a frame is recorded (the root's mask pass into
// the recorder's next buffer; nothing when it keeps no distance volume).
// A recorder that refuses a frame (the grid changed, or is too large)
// stops the bake with a record and no file; a file that cannot be created
// is logged.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tessarine::Fwd {
class SurfaceNetBakeRecorder;
}

namespace Tessarine::FXBase {
class Node;
struct NodeAction;
} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

inline constexpr const char* kMeshingBakeAction = "Bake Sequence";
inline constexpr int32_t kMeshingBakeFrameRate = 15;
inline constexpr int32_t kMeshingBakeStepsPerFrame = 4;

using MeshingBakeRecord = std::function<void(Fwd::SurfaceNetBakeRecorder& recorder)>;

// Appends "Bake Sequence" with its first flag set.
void ListMeshingBakeAction(std::vector<FXBase::NodeAction>& actions);

// Calls step(t, i) for every step from start while t < end (hundredths);
// the number of steps taken. A step answering false ends the walk there.
int32_t ForEachMeshingBakeStep(int32_t start, int32_t end, const std::function<bool(double t, int32_t i)>& step);
// The steps and recorded frames of a time bar.
int32_t CountMeshingBakeSteps(int32_t start, int32_t end);
int32_t CountMeshingBakeFrames(int32_t start, int32_t end);

// Asks for the path (cancelled: nothing, false), then bakes to it.
bool BakeMeshingAnimation(FXBase::Node& node, const MeshingBakeRecord& record, void* ownerWindow = nullptr);
// Bakes the node's time bar into the file; true when it is written.
bool BakeMeshingAnimationTo(FXBase::Node& node, const std::string& path, const MeshingBakeRecord& record);

} // namespace Tessarine::FwdFX
