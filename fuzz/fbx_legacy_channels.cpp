// Reads legacy channel trees from an FBX field file given as bytes (binary or text): the first top-level "Channel"
// field is a time warp that the others may link to; every other one is read as a tree, evaluated, unrolled when it
// has three components, merged with its layers and warped.
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include "fbx_field_input.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarine::fbx;

namespace {

void ExerciseChannel(FbxChannelNode& node)
{
    double values[16];
    node.SetQuaternionInterpolation(1);
    (void)node.Evaluate(values, 16, FbxTickTime(0));
    (void)node.Evaluate(values, 16, FbxTickTime(kFbxTicksSecond / 2));
    if (node.GetChildCount() == 3) {
        KFCurve* curves[3] = {node.GetChild(0)->GetCurve(), node.GetChild(1)->GetCurve(), node.GetChild(2)->GetCurve()};
        if (curves[0] && curves[1] && curves[2]) {
            FbxCurveFilterUnroll unroll;
            unroll.ApplyKernels(curves, 3, nullptr);
        }
    }
    node.MergeLayers();
    node.ApplyTimeWarp();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxFuzzFieldInput input(data, size);
    if (input.File() == nullptr) return 0;
    FbxFieldFile& file = *input.File();
    FbxTimeWarpTable table;
    const int channels = file.FieldInstanceCount("Channel");
    for (int n = 0; n < channels && n < 16; ++n) {
        FbxChannelNodeRef node = FbxChannelNodeRef::ReadChannelField(file, &table);
        if (node.IsNull()) continue;
        if (table.GetCount() == 0) {
            table.Add(1, node.Get());
            continue;
        }
        ExerciseChannel(*node.Get());
        // DestroyNode leaves a leaf's curve to whoever took it; nothing here did, so the tree goes whole.
        FbxChannelNode::Destroy(node.Get());
    }
    table.DestroyNodes();
    return 0;
}
