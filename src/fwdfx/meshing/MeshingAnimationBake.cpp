/*
 * Bakes a node's time bar into a surface-net animation file. One walk over the time steps serves
 * both the counting functions and the bake, so they agree on the number of steps. The bake
 * advances the layer on each step, records on every fourth, reads the recorder back, and only then
 * opens the file.
 */
#include "fwdfx/meshing/MeshingAnimationBake.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwdfx/base/RenderLayerFrame.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Time.h"
#include "fxbase/effect/NodeAction.h"
#include "resource/BakedSurfaceNet.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBakeSource = "MeshingAnimationBake";
// The same step in two units: seconds for advancing the layer, hundredths for walking the time
// bar.
constexpr double kBakeStepSeconds = 1.0 / 60.0;
constexpr double kBakeStepHundredths = 100.0 / 60.0;

} // namespace

void ListMeshingBakeAction(std::vector<FXBase::NodeAction>& actions)
{
    FXBase::NodeAction action;
    action.m_name = kMeshingBakeAction;
    action.m_flag1 = 1;
    actions.push_back(action);
}

int32_t ForEachMeshingBakeStep(int32_t start, int32_t end, const std::function<bool(double t, int32_t i)>& step)
{
    int32_t i = 0;
    for (double t = double(start); t < double(end); t += kBakeStepHundredths) {
        const bool more = step(t, i);
        // Counted before the stop is honoured, so the step that answered false is included in the
        // result.
        ++i;
        if (!more) break;
    }
    return i;
}

int32_t CountMeshingBakeSteps(int32_t start, int32_t end)
{
    // Walked, not divided out, so rounding in the accumulated time gives the same count as the
    // bake.
    return ForEachMeshingBakeStep(start, end, [](double, int32_t) { return true; });
}

int32_t CountMeshingBakeFrames(int32_t start, int32_t end)
{
    // Rounds up because step 0 is recorded. A bar from 0 to 9 takes 6 steps, and (6 + 3) / 4 gives
    // 2 frames, from steps 0 and 4.
    return (CountMeshingBakeSteps(start, end) + kMeshingBakeStepsPerFrame - 1) / kMeshingBakeStepsPerFrame;
}

bool BakeMeshingAnimation(FXBase::Node& node, const MeshingBakeRecord& record, void* ownerWindow)
{
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "Baked Meshing Animation Files (*.mba)",
                                            "Bake Meshing Animation", ".mba", path))
        return false;
    return BakeMeshingAnimationTo(node, path, record);
}

bool BakeMeshingAnimationTo(FXBase::Node& node, const std::string& path, const MeshingBakeRecord& record)
{
    Fwd::SurfaceNetBakeRecorder recorder;
    ForEachMeshingBakeStep(node.GetTime().GetStart(), node.GetTime().GetEnd(), [&](double t, int32_t i) {
        // Steps that are not recorded still advance the layer, which keeps its time step at a
        // sixtieth of a second.
        StepLayerAtTime(node, t, kBakeStepSeconds, i);
        if (i % kMeshingBakeStepsPerFrame == 0 && record) record(recorder);
        return !recorder.HasFailed();
    });
    if (recorder.HasFailed()) {
        TESS_LOG(2, kBakeSource, "") << "meshing animation bake stopped; nothing written to " << path;
        return false;
    }
    // Frames still pending must be read back before the animation is built from them.
    recorder.ReadBackPending();
    TessarineResource::BakedSurfaceNet baked;
    recorder.BuildBakedSurfaceNet(baked, kMeshingBakeFrameRate);
    recorder.Clear();

    // Opened only after recording has succeeded, so a stopped bake leaves a file already at the
    // path untouched.
    Core::FileStream file;
    TESS_GUARD_FALSE(file.Create(path, true, false), Warning, kBakeSource, "",
                     "baked meshing animation could not be created: " << path);
    const bool good = baked.Save(file);
    file.Close();
    TESS_GUARD_FALSE(good, Warning, kBakeSource, "", "baked meshing animation not fully written: " << path);
    return true;
}

} // namespace Tessarine::FwdFX
