// Reads animation curves from an FBX field file given as bytes (binary or text): every top-level "Curve" field's
// block is read as a curve in every key version the file names, then the curve is evaluated, a key is inserted
// keeping its shape and a range of keys is removed.
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveEdit.h"
#include "sdk/fbx/animation/KFCurveStorage.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::fbx;

namespace {

void ExerciseCurve(KFCurve& curve)
{
    const int count = curve.KeyGetCount();
    if (count == 0) return;
    const int64_t first = curve.KeyGetTime(0);
    const int64_t last = curve.KeyGetTime(count - 1);
    const int64_t middle = first / 2 + last / 2;
    (void)curve.Evaluate(first > INT64_MIN + 1000 ? first - 1000 : first);
    (void)curve.Evaluate(middle);
    (void)curve.Evaluate(last < INT64_MAX - 1000 ? last + 1000 : last);
    KFCurveKeyInsert(curve, middle < INT64_MAX ? middle + 1 : middle);
    if (curve.KeyGetCount() > 2) KFCurveKeyRemoveRange(curve, 1, curve.KeyGetCount() / 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    FbxMemoryFileAccess access;
    if (!access.Attach(bytes.data(), size)) return 0;
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    if (!file.OpenFileObject(&access, nullptr, nullptr) || !file.OpenProject()) return 0;
    const int curves = file.FieldInstanceCount("Curve");
    for (int n = 0; n < curves && n < 16; ++n) {
        if (!file.FieldReadBegin("Curve")) break;
        if (file.FieldReadBlockBegin()) {
            KFCurve curve;
            KFCurveFbxRetrieve(curve, file, false, true);
            ExerciseCurve(curve);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return 0;
}
