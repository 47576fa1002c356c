/*
 * Reads AMC motion text into animation curves on an ASF skeleton and writes the matching header
 * lines. ReadHeader scans for rate, range and frame count without touching a scene. ReadMotion
 * opens curves on the bones, then hands each frame to ReadFrameBones, which turns bone lines into
 * keys at that frame's time. FilterCurves closes and thins the curves at the end, also after a
 * failed frame. The methods share one line cursor, moved by NextLine, and a name-to-bone map that
 * ReadMotion resets for the skeleton it is given.
 */
#include "sdk/fbx/motion/FbxAmcFile.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>

namespace Tessarine::fbx {

namespace {

// The position of each string must equal the enum value below it, because MatchPrefix results are
// compared with those values. The bare ":" stays last so that specific keywords come before the
// catch-all.
const char* const kHeaderKeywords[] = {":FORMAT", ":FULLY-SPECIFIED", ":DEGREES", ":ASF-FILE", ":ASF-PATH",
                                       ":SAMPLES-PER-SECOND", ":FRAME-RANGE", ":KEYFRAME-LIST", ":SMPTE", ":"};
enum { eFormat, eFullySpecified, eDegrees, eAsfFile, eAsfPath, eSamplesPerSecond, eFrameRange, eKeyframeList,
       eSmpte, eAmcCatchAll };
constexpr int kKeywordCount = 10;
// Slots 0 to 2 are translation and 3 to 5 rotation. bone.curves, the keyed array in AddFrameKeys
// and the start index passed to ReduceGroup rely on this same order.
const char* const kCurveSuffixes[6] = {"_tx", "_ty", "_tz", "_rx", "_ry", "_rz"};
// Frame numbers beyond this are refused: their times would not fit the tick range.
constexpr double kMaxFrameNumber = 1e9;

// Visits a parent before its children, using an explicit stack instead of recursion. The root must
// not be null, since each popped pointer is dereferenced.
void ForEachBone(FbxAsfBone* root, const std::function<void(FbxAsfBone&)>& visit)
{
    std::vector<FbxAsfBone*> pending{root};
    while (!pending.empty()) {
        FbxAsfBone* bone = pending.back();
        pending.pop_back();
        visit(*bone);
        // Pushed in reverse so that the first child is popped, and therefore visited, first.
        for (int i = bone->GetChildCount() - 1; i >= 0; --i) pending.push_back(bone->GetChild(i));
    }
}

// Creates curves only for the channel groups a bone has, always three at a time: a bone with just
// a rotation channel gets slots 3, 4 and 5. A slot that is already filled is kept. KeyModifyBegin
// here is paired with KeyModifyEnd in ReduceGroup, so FilterCurves has to follow.
void CreateCurves(FbxScene* scene, FbxAsfBone& bone)
{
    const bool groups[2] = {bone.HasTranslationChannel(), bone.HasRotationChannel()};
    for (int g = 0; g < 2; ++g) {
        if (!groups[g]) continue;
        for (int k = 0; k < 3; ++k) {
            const int index = g * 3 + k;
            if (bone.curves[index]) continue;
            bone.curves[index] = FbxAnimCurve::CreateIn(scene, (bone.name + kCurveSuffixes[index]).c_str());
            if (bone.curves[index]) bone.curves[index]->KeyModifyBegin();
        }
    }
}

FbxAffineMatrix AxisRotation(int axis, double degrees)
{
    FbxVec4d angles(0, 0, 0, 0);
    angles[axis] = degrees;
    // With the other two angles at zero, the rotation order passed here makes no difference.
    return AsfRotationFromAngles(angles, 0);
}

// Applies only the rotation of the matrix: the translation row is cleared on a copy, so offsets
// stored in a bone's matrix can't leak into a direction or displacement.
FbxVec4d RotateVector(const FbxAffineMatrix& m, const FbxVec4d& v)
{
    FbxAffineMatrix r = m;
    r.SetTranslationRow(FbxVec4d(0, 0, 0, 1));
    FbxVec4d p = r.TransformPoint(FbxVec4d(v.x, v.y, v.z, 1.0));
    p.w = 0.0;
    return p;
}

// Converts one bone's values, given in its own dof order, into one key per existing curve, all at
// the same time. Having equal key counts across a group is what lets ReduceGroup judge it by its
// first curve.
void AddFrameKeys(FbxAsfBone& bone, const double (&values)[6], int64_t ticks, double lengthFactor,
                  double angleFactor, bool baseT, bool baseR)
{
    FbxVec4d t(0, 0, 0, 0);
    FbxVec4d r(0, 0, 0, 0);
    FbxAffineMatrix m;
    for (int i = 0; i < bone.dofCount; ++i) {
        const double v = values[i];
        switch (bone.dofs[i]) {
        case eAsfTx: t.x += v * lengthFactor; break;
        case eAsfTy: t.y += v * lengthFactor; break;
        case eAsfTz: t.z += v * lengthFactor; break;
        // The angle is gathered twice: as a plain sum per axis for the baseR case, and as a matrix
        // for the other. Each new rotation becomes the left operand, so dofs rx, ry, rz build Rz *
        // Ry * Rx and the dof order affects the result.
        case eAsfRx: r.x += v * angleFactor; m = AxisRotation(0, v * angleFactor).Multiply(m); break;
        case eAsfRy: r.y += v * angleFactor; m = AxisRotation(1, v * angleFactor).Multiply(m); break;
        case eAsfRz: r.z += v * angleFactor; m = AxisRotation(2, v * angleFactor).Multiply(m); break;
        default: break;
        }
    }
    t = RotateVector(bone.axisMatrix, t);
    // With baseT the key holds only the motion, turned into the parent's axes, and leaves out
    // parentOffset. Otherwise the offset is added before the turn, so the key holds the bone's
    // whole local translation.
    if (baseT) {
        if (bone.parent) t = RotateVector(bone.parent->inverseAxisMatrix, t);
    } else {
        t = RotateVector(bone.parentInverseAxisMatrix, bone.parentOffset + t);
    }
    FbxVec4d rotation = r;
    // Without baseR the axis matrices are folded into the keyed rotation, so the angles must be
    // extracted again from the combined matrix, in the order given by the bone's dofs. With baseR
    // the summed file angles are keyed as they are.
    if (!baseR)
        rotation = AsfAnglesFromRotation(bone.parentInverseAxisMatrix.Multiply(bone.axisMatrix).Multiply(m),
                                         bone.RotationOrderFromDofs());
    const double keyed[6] = {t.x, t.y, t.z, rotation.x, rotation.y, rotation.z};
    for (int k = 0; k < 6; ++k) {
        FbxAnimCurve* curve = bone.curves[k];
        if (!curve) continue;
        AddMotionKey(curve, FbxTickTime(ticks), static_cast<float>(keyed[k]));
    }
}

// Constant keys removed; a curve left without keys hands its first value to the base value.
void ReduceGroup(FbxAsfBone& bone, int first, FbxVec4d& base, bool rotation)
{
    FbxAnimCurve** curves = &bone.curves[first];
    // A bone without this channel group has no curves, and its base value stays unchanged.
    if (!curves[0]) return;
    for (int k = 0; k < 3; ++k)
        if (curves[k]) curves[k]->KeyModifyEnd();
    // Zero or one key is no animation: a single key's value moves to the base and the curves are
    // destroyed. The slots are cleared so that no dangling pointers remain and a later
    // CreateCurves can fill them again.
    if (curves[0]->KeyGetCount() < 2) {
        for (int k = 0; k < 3; ++k) {
            if (curves[k] && curves[k]->KeyGetCount() > 0) base[k] = curves[k]->KeyGetValue(0);
            if (curves[k]) curves[k]->Destroy();
            curves[k] = nullptr;
        }
        return;
    }
    // Saved before the filters run, because a curve the reducer empties can no longer supply its
    // value.
    double firstValues[3];
    for (int k = 0; k < 3; ++k)
        firstValues[k] = curves[k] && curves[k]->KeyGetCount() > 0 ? curves[k]->KeyGetValue(0) : base[k];
    // Unrolling needs the full set of keys, so it comes before the reduction. It works on the
    // three angles together and has to know their rotation order.
    if (rotation && GetRotationFilterMode() == 2) {
        FbxCurveFilterUnroll unroll;
        unroll.SetRotationOrder(bone.RotationOrderFromDofs());
        unroll.ApplyToObjects(curves, 3);
    }
    FbxCurveFilterConstantKeyReducer reducer;
    reducer.ApplyToObjects(curves, 3);
    for (int k = 0; k < 3; ++k)
        if (curves[k] && curves[k]->KeyGetCount() == 0) base[k] = firstValues[k];
}

} // namespace

bool FbxAmcFile::ReadHeader(FbxAmcHeader& header)
{
    header = FbxAmcHeader();
    mHeaderRead = true;
    LoadLines();
    bool rangeValid = false;
    long long first = 0;
    long long last = 0;
    while (!AtEnd()) {
        const Line& line = Current();
        const int keyword = line[0][0] == ':' ? MatchPrefix(line[0], kHeaderKeywords, kKeywordCount) : -1;
        if (keyword >= 0) {
            if (keyword == eFormat) {
                if (line.size() < 2) return Fail("Unexpected end of file\n");
                // The prefix test plus the length of 18 amounts to a whole-word match that ignores
                // case.
                if (StartsWithNoCase(line[1], "FIRSTFRAME-INDEXED") && line[1].size() == 18)
                    return Fail("Unsupported DOF line format\n");
            } else if (keyword == eSamplesPerSecond) {
                double rate = 0.0;
                if (line.size() > 1 && ParseNumber(line[1], rate) && rate > 0.0) {
                    header.rateFound = true;
                    header.rate = rate;
                }
            } else if (keyword == eFrameRange) {
                // "first-last", "first - last" or "first -last": the minus sign separates the two integers.
                std::string text;
                for (size_t i = 1; i < line.size(); ++i) text.append(line[i]);
                // The search starts at index 1 so that a leading minus stays with the first
                // number: "-5-10" splits at index 2 into -5 and 10, a range of 16 frames.
                const size_t dash = text.find('-', 1);
                long long a = 0;
                long long b = 0;
                if (dash != std::string::npos && ParseInteger(std::string_view(text).substr(0, dash), a) &&
                    ParseInteger(std::string_view(text).substr(dash + 1), b) && b >= a) {
                    rangeValid = true;
                    first = a;
                    last = b;
                }
            }
            NextLine();
            continue;
        }
        double number = 0.0;
        // A line that is neither a keyword nor a whole number can't start a frame. Bone lines
        // don't get here, because the loop below skips to the next line that starts with a number.
        if (!ParseNumber(line[0], number) || number != std::floor(number)) return Fail("Unknown keyword\n");
        ++header.frames;
        while (NextLine()) {
            double next = 0.0;
            if (ParseNumber(Current()[0], next)) break;
        }
    }
    if (rangeValid) {
        header.first = first;
        // The range can lower the counted frames but not raise them: 1-50 with 80 frames present
        // gives 50, while 1-100 gives 80.
        header.frames = std::min(last - first + 1, header.frames);
    }
    return true;
}

bool FbxAmcFile::ReadMotion(FbxScene* scene, FbxAsfSkeleton& skeleton, double startSeconds, double periodSeconds,
                            long long frameCount, bool baseTInOffset, bool baseRInPrerotation)
{
    if (!skeleton.root) return Fail("no ASF skeleton loaded\n");
    if (!scene) return Fail("No scene\n");
    LoadLines();
    mBonesByName.clear();
    ForEachBone(skeleton.root.get(), [scene](FbxAsfBone& bone) {
        bone.scene = scene;
        CreateCurves(scene, bone);
    });
    bool ok = true;
    long long read = 0;
    while (ok && !AtEnd()) {
        const Line& line = Current();
        if (line[0][0] == ':') {
            const int keyword = MatchPrefix(line[0], kHeaderKeywords, kKeywordCount);
            if (keyword == eFormat) {
                if (line.size() < 2) {
                    ok = Fail("Unexpected end of file\n");
                    break;
                }
                if (StartsWithNoCase(line[1], "FIRSTFRAME-INDEXED") && line[1].size() == 18) {
                    ok = Fail("Unsupported DOF line format\n");
                    break;
                }
            } else if (keyword == eAmcCatchAll) {
                Warn("Ignoring unknown keyword (" + std::string(line[0]) + ")\n");
            }
            NextLine();
            continue;
        }
        double number = 0.0;
        if (!ParseNumber(line[0], number) || std::fabs(number) > kMaxFrameNumber) {
            ok = Fail("Unknown keyword\n");
            break;
        }
        // A frameCount of zero or less means no limit. Reaching the limit ends the loop with
        // success.
        if (frameCount > 0 && read >= frameCount) break;
        ++read;
        // Frame numbers count from 1, so frame 1 falls on startSeconds; with a start of 0 and a
        // period of 0.5, frame 5 falls at 2 seconds. Time follows the written number, so gaps in
        // the numbering remain gaps.
        const double seconds = startSeconds + periodSeconds * (number - 1.0);
        const double ticks = seconds * static_cast<double>(FbxTickTime::kTicksPerSecond);
        // Checked before llround, whose result is undefined for values outside the 64-bit range.
        if (!std::isfinite(ticks) || std::fabs(ticks) > 9.0e18) {
            ok = Fail("Unknown keyword\n");
            break;
        }
        NextLine();
        ok = ReadFrameBones(skeleton, std::llround(ticks), baseTInOffset, baseRInPrerotation);
    }
    FilterCurves(skeleton);
    return ok;
}

// Expects the cursor just past the frame number and stops on the next number without consuming it,
// so ReadMotion finds the following frame there.
bool FbxAmcFile::ReadFrameBones(FbxAsfSkeleton& skeleton, int64_t ticks, bool baseT, bool baseR)
{
    // A skeleton length of 0.5 gives a factor of 5.08; a length of zero is treated as 1 to avoid
    // the division.
    const double lengthFactor = skeleton.length != 0.0 ? 2.54 / skeleton.length : 2.54;
    if (mBonesByName.empty())
        ForEachBone(skeleton.root.get(), [this](FbxAsfBone& bone) { mBonesByName.emplace(bone.name, &bone); });
    bool rootSeen = false;
    while (!AtEnd()) {
        const Line& line = Current();
        double probe = 0.0;
        if (ParseNumber(line[0], probe)) return true;
        const std::string name(line[0].substr(0, std::min(line[0].size(), kMaxAsfNameLength)));
        FbxAsfBone* bone = nullptr;
        // The root is reached only by the literal name "root", at most once per frame, whatever
        // name the root bone itself carries.
        if (name == "root") {
            if (rootSeen) return Fail("Unknown bone name (" + name + ")\n");
            rootSeen = true;
            bone = skeleton.root.get();
        } else {
            const auto found = mBonesByName.find(name);
            bone = found == mBonesByName.end() ? nullptr : found->second;
        }
        if (!bone || (bone == skeleton.root.get() && name != "root"))
            return Fail("Unknown bone name (" + name + ")\n");
        // Values absent from a short line stay zero, and those past the sixth are ignored.
        double values[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 1; i < line.size() && i <= 6; ++i)
            if (!ParseNumber(line[i], values[i - 1])) break;
        AddFrameKeys(*bone, values, ticks, lengthFactor, skeleton.angleFactor, baseT, baseR);
        NextLine();
    }
    return true;
}

void FbxAmcFile::FilterCurves(FbxAsfSkeleton& skeleton)
{
    if (!skeleton.root) return;
    ForEachBone(skeleton.root.get(), [](FbxAsfBone& bone) {
        ReduceGroup(bone, 0, bone.localTranslation, false);
        ReduceGroup(bone, 3, bone.localRotation, true);
    });
}

void FbxAmcFile::WriteHeader(std::string& out, bool writeRate, double rate, bool writeRange, long long first,
                             long long last)
{
    if (writeRate) {
        char buffer[64];
        // Six significant digits, without trailing zeros and independent of the locale: 120 is
        // written as "120" and 59.94006 as "59.9401".
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), rate, std::chars_format::general, 6);
        out += ":SAMPLES-PER-SECOND " + std::string(buffer, result.ptr) + "\n";
    }
    // Written without spaces, in the form ReadHeader splits; a negative first frame also survives
    // the round trip.
    if (writeRange) out += ":FRAME-RANGE " + std::to_string(first) + "-" + std::to_string(last) + "\n";
    out += ":FULLY-SPECIFIED\n:DEGREES\n";
}

} // namespace Tessarine::fbx
