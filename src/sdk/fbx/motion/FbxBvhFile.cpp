// BVH parsing, node building, frame keying and line printing. The file's counts never size memory: joints and
// keys grow as they are read, so a header that promises more than the file holds costs nothing.
#include "sdk/fbx/motion/FbxBvhFile.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace Tessarine::fbx {

namespace {

// The position of a word in its table is the code that the matching calls hand back, 0 for
// HIERARCHY and 1 for MOTION here, so entries must not be reordered. An empty word ends each
// table.
FbxMotionKeyword gBvhTop[] = {{"HIERARCHY", 0}, {"MOTION", 0}, {"", 0}};
FbxMotionKeyword gBvhRoot[] = {{"ROOT", 0}, {"", 0}};
// The values are positions in gBvhBody and have to stay in step with it.
enum { eBodyOpen, eBodyOffset, eBodyChannels, eBodyJoint, eBodyEndSite, eBodyClose };
FbxMotionKeyword gBvhBody[] = {{"{", 0},        {"OFFSET", 0}, {"CHANNELS", 0}, {"JOINT", 0},
                               {"End Site", 0}, {"}", 0},      {"", 0}};
// These positions are stored as the joint's channel codes and later compared with the FbxBvhJoint
// constants, so the order must match that enum, with the three rotations in sequence X, Y, Z.
FbxMotionKeyword gBvhChannels[] = {{"Xposition", 0}, {"Yposition", 0}, {"Zposition", 0}, {"Xrotation", 0},
                                   {"Yrotation", 0}, {"Zrotation", 0}, {"", 0}};
FbxMotionKeyword gBvhFrames[] = {{"Frames:", 0}, {"", 0}};
FbxMotionKeyword gBvhFrameTime[] = {{"Frame Time:", 0}, {"", 0}};

constexpr const char* kBvhAxisNames[3] = {"X", "Y", "Z"};

// The rotation part written straight into an identity: what SetRotationEuler gives an identity (its translation is
// zero and its scaling exactly 1), without reading them back first.
FbxAffineMatrix BvhAxisRotation(int axis, double degrees)
{
    FbxVec4d euler;
    (axis == 0 ? euler.x : axis == 1 ? euler.y : euler.z) = degrees;
    FbxAffineMatrix m;
    m.SetRotationPartFromEuler(euler);
    return m;
}

// The Euler triple equivalent to `r` closest to `previous`: the two XYZ solutions, each component moved by
// whole turns towards the previous frame.
FbxVec4d BvhClosestEuler(const FbxVec4d& r, const FbxVec4d& previous)
{
    // Adds the number of whole turns that brings v nearest to the target: -170 with target 175
    // gives round(345 / 360) = 1 turn, hence 190.
    auto nearTo = [](double v, double target) { return v + 360.0 * std::round((target - v) / 360.0); };
    const FbxVec4d a(nearTo(r.x, previous.x), nearTo(r.y, previous.y), nearTo(r.z, previous.z));
    // The angles (x + 180, 180 - y, z + 180) describe the same XYZ rotation. If the last frame was
    // (0, 89, 0) and the matrix now yields (180, 89, 180), the first solution is 360 degrees away
    // in total, while this one becomes (0, 91, 0), just 2 away.
    const FbxVec4d b(nearTo(r.x + 180.0, previous.x), nearTo(180.0 - r.y, previous.y), nearTo(r.z + 180.0, previous.z));
    auto distance = [&](const FbxVec4d& v) {
        return std::fabs(v.x - previous.x) + std::fabs(v.y - previous.y) + std::fabs(v.z - previous.z);
    };
    // The small margin keeps the first solution when both are equally near, so rounding noise does
    // not make the choice flip between frames.
    return distance(b) + 1e-9 < distance(a) ? b : a;
}

std::string BvhNumber(double v) { return FbxBvhFile::FormatNumber(v, 6); }

} // namespace

FbxBvhFile::FbxBvhFile(FbxIOSettings* settings, bool messages)
    : FbxMotionTextFile("BioVision", " \t\r\n", "", true, messages), mSettings(settings)
{
}

FbxBvhFile::~FbxBvhFile()
{
    Close();
    ClearJoints();
}

void FbxBvhFile::ClearJoints()
{
    // The joints refer to each other by raw pointers into this list, so they are dropped all
    // together. The channel total goes with them; otherwise a second read would add to it and
    // expect too many values per frame.
    mJoints.clear();
    mTotalChannels = 0;
}

// Expects the MOTION line to be current and leaves the "Frame Time:" line current, which is why
// ReadMotion steps to the next line before each frame.
bool FbxBvhFile::ReadMotionHeader(bool setFrameCount)
{
    if (!NextLine() || MatchKeyword(gBvhFrames) != 0) return false;
    int32_t frames = 0;
    if (!ReadInt(frames)) return false;
    if (!NextLine() || MatchKeyword(gBvhFrameTime) != 0) return false;
    double frameTime = 0.0;
    if (!ReadDouble(frameTime, 1.0)) return false;
    mFrameCount = frames < 0 ? 0 : frames;
    mFrameTime = frameTime;
    if (mSettings != nullptr) {
        // Zero, negative, infinite and NaN frame times all fail this test and take the other
        // branch.
        if (frameTime > 0.0 && frameTime < DBL_MAX) {
            const double exact = 1.0 / frameTime;
            const double whole = std::floor(exact);
            // The rate is rounded to a whole number because the file's frame time has few digits:
            // 0.0333333 gives 30.00003 and becomes 30, 0.0417 gives 23.98 and becomes 24. Exactly
            // one half goes down, so a frame time of 2 gives 0, which the next line turns into 1.
            const double rate = exact - whole > 0.5 ? whole + 1.0 : whole;
            mSettings->SetImportFrameRate(0, rate > 0.0 ? rate : 1.0);
        } else {
            // With no usable frame time the rate in the settings decides, or 30 when it is not
            // positive, and mFrameTime is derived from it.
            const double rate = mSettings->GetDoubleOption(MotionOption::kImportFrameRate, 30.0);
            mFrameTime = rate > 0.0 ? 1.0 / rate : 1.0 / 30.0;
        }
        if (setFrameCount) mSettings->SetIntOption(MotionOption::kImportFrameCount, mFrameCount);
        mSettings->SetBoolOption(MotionOption::kImportBvhCreateReferenceNode, true);
    }
    return true;
}

bool FbxBvhFile::ReadHeader()
{
    if (!Rewind()) return false;
    // Goes straight for the MOTION line without parsing joints, so the rate and frame count can be
    // had before the hierarchy is read. The first line is tested before any step forward.
    do {
        if (PeekKeyword(gBvhTop) == 1) {
            MatchKeyword(gBvhTop);
            return ReadMotionHeader(true);
        }
    } while (NextLine());
    return false;
}

bool FbxBvhFile::ReadName(std::string& name)
{
    char buffer[kMaxNameLength + 1];
    if (!ReadToken(buffer, kMaxNameLength)) return false;
    name = buffer;
    return true;
}

bool FbxBvhFile::ReadEndSite(FbxBvhJoint* parent)
{
    auto joint = std::make_unique<FbxBvhJoint>();
    joint->parent = parent;
    joint->name = "End";
    joint->isEndSite = true;
    FbxBvhJoint* site = joint.get();
    mJoints.push_back(std::move(joint));
    // An end site is listed among the joints like any other but has no channels; frame reading
    // passes over it, while BuildNodes still makes a node for it.
    parent->children.push_back(site);
    if (!NextLine()) return false;
    if (PeekKeyword(gBvhBody) != eBodyOpen) return true; // a block without an offset: the line is the next item
    MatchKeyword(gBvhBody);
    if (!NextLine() || MatchKeyword(gBvhBody) != eBodyOffset) return false;
    double v[3];
    if (!ReadVector3(v, 1.0)) return false;
    site->offset = FbxVec4d(v[0], v[1], v[2]);
    site->translation = site->offset;
    if (!NextLine() || MatchKeyword(gBvhBody) != eBodyClose) return false;
    // Reaching the end of the file here is not this method's failure: the caller finds it with
    // AtEnd and refuses the unclosed body.
    return NextLine() || true;
}

// Reads "{", OFFSET, CHANNELS and the body up to its "}"; on return the current line is the one after the "}".
bool FbxBvhFile::ReadJointBody(FbxBvhJoint* joint, int depth)
{
    // Each nested joint is one level of recursion, so this bounds the stack that a deeply nested
    // file can use.
    if (depth > kMaxDepth) return false;
    if (!NextLine() || MatchKeyword(gBvhBody) != eBodyOpen) return false;
    if (!NextLine() || MatchKeyword(gBvhBody) != eBodyOffset) return false;
    double v[3];
    if (!ReadVector3(v, 1.0)) return false;
    joint->offset = FbxVec4d(v[0], v[1], v[2]);
    joint->translation = joint->offset;
    if (!NextLine() || MatchKeyword(gBvhBody) != eBodyChannels) return false;
    int32_t count = 0;
    // The channel table has room for six codes: any other count is refused, never written past.
    if (!ReadInt(count) || count < 0 || count > 6) return false;
    for (int32_t c = 0; c < count; ++c) {
        const int code = MatchKeyword(gBvhChannels);
        if (code < 0) return false;
        // Codes are kept in the order of the file, because the values of a frame line come in that
        // order and the rotations are multiplied in it.
        joint->channels[c] = code;
    }
    joint->channelCount = count;
    // The sum over all joints is the count of numbers ReadMotion takes from each frame line.
    mTotalChannels += count;
    if (!NextLine()) return false;
    // Each pass handles one item that is already the current line; the child and end site readers
    // leave the line after their block current for the next pass.
    for (;;) {
        const int item = MatchKeyword(gBvhBody);
        if (item == eBodyJoint) {
            auto child = std::make_unique<FbxBvhJoint>();
            if (!ReadName(child->name)) return false;
            child->parent = joint;
            FbxBvhJoint* raw = child.get();
            // Joins the list before its own body is read, so the list runs in file order with
            // parents ahead of children. BuildNodes and ReadMotion both depend on that order.
            mJoints.push_back(std::move(child));
            joint->children.push_back(raw);
            if (!ReadJointBody(raw, depth + 1)) return false;
        } else if (item == eBodyEndSite) {
            if (!ReadEndSite(joint)) return false;
        } else if (item == eBodyClose) {
            // The result is ignored because the root's "}" may be the last line; ReadHierarchy and
            // the loop of an enclosing joint check for the end themselves.
            NextLine();
            return true;
        } else {
            return false;
        }
        // The file ended while this body was still open.
        if (AtEnd()) return false;
    }
}

bool FbxBvhFile::ReadHierarchy()
{
    ClearJoints();
    if (!Rewind() || MatchKeyword(gBvhTop) != 0) return false;
    if (!NextLine() || MatchKeyword(gBvhRoot) != 0) return false;
    auto root = std::make_unique<FbxBvhJoint>();
    if (!ReadName(root->name)) return false;
    FbxBvhJoint* raw = root.get();
    mJoints.push_back(std::move(root));
    if (!ReadJointBody(raw, 0)) return false;
    // MOTION has to follow the root's body directly, so a file with a second ROOT is refused.
    if (AtEnd() || MatchKeyword(gBvhTop) != 1) return false;
    return ReadMotionHeader(true);
}

bool FbxBvhFile::BuildNodes(FbxManager* manager, FbxScene* scene, FbxNode* parent, const char* takeName)
{
    if (manager == nullptr || scene == nullptr || parent == nullptr || mJoints.empty()) return false;
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, takeName);
    FbxAnimLayer* layer = stack != nullptr ? FbxAnimLayer::CreateIn(scene, "Layer0") : nullptr;
    if (layer == nullptr) return false;
    stack->AddMember(layer);
    scene->ActiveAnimStackName.SetText(takeName);

    // Parents come first in the list, so joint.parent->node is already set when a child is
    // attached to it.
    for (const auto& owned : mJoints) {
        FbxBvhJoint& joint = *owned;
        // End sites all carry the name "End" in the list; the parent's name makes their nodes
        // distinguishable.
        const std::string name = joint.isEndSite && joint.parent ? joint.parent->name + "_End" : joint.name;
        FbxNode* node = FbxNode::Create(manager, name.c_str());
        FbxSkeleton* skeleton = FbxSkeleton::Create(manager, "");
        if (node == nullptr || skeleton == nullptr) return false;
        skeleton->SetKind(FbxSkeleton::eLimbNode);
        node->SetNodeAttribute(skeleton);
        joint.node = node;
        if (joint.parent == nullptr) {
            // The root's node rests at the origin instead of at its OFFSET, and its position
            // channels place it frame by frame.
            joint.translation = FbxVec4d();
            parent->AddChild(node);
        } else {
            joint.translation = joint.offset;
            joint.parent->node->AddChild(node);
        }
        const double t[3] = {joint.translation.x, joint.translation.y, joint.translation.z};
        const double r[3] = {0.0, 0.0, 0.0};
        node->LclTranslation.Set(t);
        node->LclRotation.Set(r);
        for (int c = 0; c < 3; ++c) {
            FbxObject* tc =
                    node->LclTranslation.GetCurve(layer, node->LclTranslation.GetNameChars(), kBvhAxisNames[c], true);
            FbxObject* rc = node->LclRotation.GetCurve(layer, node->LclRotation.GetNameChars(), kBvhAxisNames[c], true);
            // Both curves must exist before the joint is accepted, since ReadMotion uses these
            // pointers without a further check.
            if (tc == nullptr || rc == nullptr || !tc->Is(FbxAnimCurve::StaticClassId())
                || !rc->Is(FbxAnimCurve::StaticClassId())) {
                return false;
            }
            joint.translationCurves[c] = static_cast<FbxAnimCurve*>(tc);
            joint.rotationCurves[c] = static_cast<FbxAnimCurve*>(rc);
        }
        if (joint.isEndSite) {
            node->GetRotationLimits().SetActive(true);
            continue;
        }
        if (joint.parent == nullptr) continue;
        // A joint records its rotation range, inactive: active limits would clamp the file's rotations, and a
        // post-rotation aiming the joint at its child would turn the child's frame and move every joint below,
        // so the imported motion would no longer be the file's.
        FbxTransformLimits& limits = node->GetRotationLimits();
        limits.AssignMinVector(FbxVec4d(-180.0, -150.0, -150.0, 0.0));
        limits.AssignMaxVector(FbxVec4d(150.0, 150.0, 150.0, 0.0));
    }
    return true;
}

// Turns one joint's share of a frame line into a translation and XYZ angles; values points at the
// joint's first number. The translation starts from the offset, so an axis without a position
// channel keeps its rest value, and a position channel replaces the offset on its axis and does
// not add to it.
void FbxBvhFile::ComputeFrame(FbxBvhJoint& joint, const double* values)
{
    joint.translation = joint.offset;
    FbxAffineMatrix r;
    for (int32_t c = 0; c < joint.channelCount && c < 6; ++c) {
        const double v = values[c];
        switch (joint.channels[c]) {
        case FbxBvhJoint::eXposition:
            joint.translation.x = v;
            break;
        case FbxBvhJoint::eYposition:
            joint.translation.y = v;
            break;
        case FbxBvhJoint::eZposition:
            joint.translation.z = v;
            break;
        default:
            // Each rotation is multiplied on in channel order, so the same three numbers under
            // another CHANNELS order give a different pose. Subtracting eXrotation turns the
            // channel code into axis 0, 1 or 2.
            r = r.Multiply(BvhAxisRotation(joint.channels[c] - FbxBvhJoint::eXrotation, v));
            break;
        }
    }
    joint.rotation = r.GetRotationEuler();
}

void FbxBvhFile::SetFrameKeys(FbxBvhJoint& joint, int32_t frame, FbxTickTime time)
{
    // Joints with fewer than six channels get no translation keys and keep the value set by
    // BuildNodes. ReadMotion opens and closes the translation curves under the same test, so the
    // two must change together.
    if (joint.channelCount == 6) {
        const double t[3] = {joint.translation.x, joint.translation.y, joint.translation.z};
        for (int c = 0; c < 3; ++c) AddMotionKey(joint.translationCurves[c], time, float(t[c]));
    }
    // Frames must arrive in order, because each rotation is fitted to the one before it; the first
    // has nothing to follow and is taken as it is.
    if (frame > 0) joint.rotation = BvhClosestEuler(joint.rotation, joint.previousRotation);
    joint.previousRotation = joint.rotation;
    const double r[3] = {joint.rotation.x, joint.rotation.y, joint.rotation.z};
    for (int c = 0; c < 3; ++c) AddMotionKey(joint.rotationCurves[c], time, float(r[c]));
}

bool FbxBvhFile::ReadMotion()
{
    // BuildNodes must have run, since the keys go to the curves it stored in the joints.
    if (mJoints.empty() || mJoints.front()->node == nullptr) return false;
    int32_t n = mFrameCount;
    FbxTickTime start;
    FbxTickTime period;
    if (mSettings != nullptr) {
        // The smaller of the requested and the declared count is read. With 100 frames declared
        // and 250 requested, the option is lowered to 100; with 40 requested, 40 are read and the
        // option stays.
        const int32_t wanted = mSettings->GetIntOption(MotionOption::kImportFrameCount, mFrameCount);
        if (mFrameCount < wanted) mSettings->SetIntOption(MotionOption::kImportFrameCount, mFrameCount);
        n = std::min(wanted, mFrameCount);
        start = mSettings->GetTimeOption(MotionOption::kImportStart, FbxTickTime());
        period = mSettings->GetImportFramePeriod();
    } else {
        period.SetSecondsDouble(mFrameTime);
    }
    // No room is reserved from the declared count: keys are added as frame lines are actually read.
    for (const auto& joint : mJoints) {
        if (joint->isEndSite) continue;
        for (int c = 0; c < 3; ++c) {
            joint->rotationCurves[c]->KeyModifyBegin();
            if (joint->channelCount == 6) joint->translationCurves[c]->KeyModifyBegin();
        }
    }
    bool complete = true;
    std::vector<double> values;
    for (int32_t f = 0; f < n && complete; ++f) {
        // Each time is computed from the start, not added up frame by frame, and the 64-bit cast
        // keeps the product from overflowing an int.
        const FbxTickTime time(start.Get() + int64_t(f) * period.Get());
        if (!NextLine()) {
            complete = false;
            break;
        }
        values.clear();
        // The whole line is read before any key is set, so a line that is too short leaves no
        // partly keyed frame. Numbers beyond the expected count are not read.
        for (int32_t i = 0; i < mTotalChannels; ++i) {
            double v = 0.0;
            if (!ReadDouble(v, 1.0)) {
                complete = false;
                break;
            }
            values.push_back(v);
        }
        if (!complete) break;
        // The offset walks through the values in joint order, the order in which the channel
        // counts were added up, so each joint finds its own numbers and the last one ends at
        // mTotalChannels.
        std::size_t at = 0;
        for (const auto& joint : mJoints) {
            if (joint->isEndSite) continue;
            ComputeFrame(*joint, values.data() + at);
            at += std::size_t(joint->channelCount);
            SetFrameKeys(*joint, f, time);
        }
    }
    // Runs after an early stop too: the opened curves have to be closed, and the frames read so
    // far are kept although the answer is false.
    for (const auto& joint : mJoints) {
        if (joint->isEndSite) continue;
        for (int c = 0; c < 3; ++c) {
            joint->rotationCurves[c]->KeyModifyEnd();
            if (joint->channelCount == 6) joint->translationCurves[c]->KeyModifyEnd();
        }
        // Keys that only repeat a constant value go; the unrolled rotations likewise.
        FbxCurveFilterConstantKeyReducer reducer;
        if (joint->channelCount == 6) reducer.ApplyToObjects(joint->translationCurves, 3);
        FbxCurveFilterUnroll unroll;
        // Rotations are unrolled before the reduction, so that a jump of a full turn between equal
        // poses does not pass for a change of value.
        unroll.ApplyToObjects(joint->rotationCurves, 3);
        reducer.ApplyToObjects(joint->rotationCurves, 3);
    }
    return complete;
}

// ---- writing ----

std::string FbxBvhFile::FormatNumber(double value, int precision)
{
    if (value == 0.0) value = 0.0; // no "-0"
    char buffer[64];
    // Writes up to the given number of significant digits, not decimals, with a point in any
    // locale: at precision 6, 12.3456789 becomes 12.3457. The buffer is not null-terminated, hence
    // the string is built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// Opens the joint's block and leaves it open: the children or an end site follow, then
// WriteJointEnd with the same indent closes it. "HIERARCHY" is written with the root, so there
// must be one root per file.
void FbxBvhFile::WriteJointHeader(const char* name, bool isRoot, const FbxVec4d& offset, int indent, bool rotationOnly,
                                  bool orderFlag)
{
    if (isRoot) {
        PrintIndented(indent, "%s\n", "HIERARCHY");
        PrintIndented(indent, "%s %s\n", "ROOT", name);
    } else {
        PrintIndented(indent, "%s %s\n", "JOINT", name);
    }
    PrintIndented(indent, "%s\n", "{");
    // Offsets within 1e-5 of zero are written as 0, which keeps rounding noise such as 3e-7 out of
    // the text.
    auto component = [](double v) { return BvhNumber(std::fabs(v) <= 1e-5 ? 0.0 : v); };
    PrintIndented(indent + 1, "%s %s %s %s\n", "OFFSET", component(offset.x).c_str(), component(offset.y).c_str(),
                  component(offset.z).c_str());
    // Z comes first in both cases; the flag picks Z X Y over Z Y X. The values passed to
    // WriteJointValues must follow the same order.
    const char* second = orderFlag ? "Xrotation" : "Yrotation";
    const char* third = orderFlag ? "Yrotation" : "Xrotation";
    // The root gets position channels even when the file is otherwise rotation only.
    // WriteJointValues repeats this condition, and the two must agree or the numbers of a frame
    // shift against the channels.
    if (isRoot || !rotationOnly) {
        PrintIndented(indent + 1, "%s 6 %s %s %s %s %s %s\n", "CHANNELS", "Xposition", "Yposition", "Zposition",
                      "Zrotation", second, third);
    } else {
        PrintIndented(indent + 1, "%s 3 %s %s %s\n", "CHANNELS", "Zrotation", second, third);
    }
}

// Writes the complete block, closing brace included, so no WriteJointEnd follows it.
void FbxBvhFile::WriteEndSite(const FbxVec4d& offset, int indent)
{
    PrintIndented(indent, "%s\n", "End Site");
    PrintIndented(indent, "%s\n", "{");
    auto component = [](double v) { return BvhNumber(std::fabs(v) <= 1e-5 ? 0.0 : v); };
    PrintIndented(indent + 1, "%s %s %s %s\n", "OFFSET", component(offset.x).c_str(), component(offset.y).c_str(),
                  component(offset.z).c_str());
    PrintIndented(indent, "%s\n", "}");
}

void FbxBvhFile::WriteJointEnd(int indent) { PrintIndented(indent, "%s\n", "}"); }

void FbxBvhFile::WriteMotionHeader(int32_t frames, double frameTime)
{
    PrintIndented(0, "%s\n", "MOTION");
    PrintIndented(0, "%s\t%d\n", "Frames:", frames);
    // Six digits are enough for ReadMotionHeader to recover a whole rate: 1/30 is written as
    // 0.0333333 and rounds back to 30.
    PrintIndented(0, "%s\t%s\n", "Frame Time:", BvhNumber(frameTime).c_str());
}

// Adds one joint's numbers to the current line without ending it. Joints have to come in the order
// of their headers, and WriteFrameEnd finishes the line after the last one.
void FbxBvhFile::WriteJointValues(bool isRoot, const FbxVec4d& translation, const double* rotationValues,
                                  bool rotationOnly)
{
    if (isRoot || !rotationOnly) {
        PrintIndented(0, "%s %s %s ", BvhNumber(translation.x).c_str(), BvhNumber(translation.y).c_str(),
                      BvhNumber(translation.z).c_str());
    }
    PrintIndented(0, "%s %s %s ", BvhNumber(rotationValues[0]).c_str(), BvhNumber(rotationValues[1]).c_str(),
                  BvhNumber(rotationValues[2]).c_str());
}

void FbxBvhFile::WriteFrameEnd() { PrintIndented(0, "%s", "\n"); }

// ---- the format operations the BVH reader calls ----

FbxMotionTextFile* CreateBvhFile(FbxIOSettings* settings) { return new FbxBvhFile(settings); }

bool ReadBvhHeader(FbxMotionTextFile& bvhFile) { return static_cast<FbxBvhFile&>(bvhFile).ReadHeader(); }

// The cast is unchecked here and in the neighbouring functions, so the object must be one that
// CreateBvhFile made. The hierarchy comes first, then the nodes, then the motion, as each step
// uses what the one before left in the file object.
bool ReadBvhHierarchy(FbxMotionTextFile& bvhFile) { return static_cast<FbxBvhFile&>(bvhFile).ReadHierarchy(); }

bool BuildBvhNodes(FbxMotionTextFile& bvhFile, FbxManager& manager, FbxScene& scene, FbxNode& parent,
                   const char* takeName)
{
    return static_cast<FbxBvhFile&>(bvhFile).BuildNodes(&manager, &scene, &parent, takeName);
}

bool ReadBvhMotion(FbxMotionTextFile& bvhFile) { return static_cast<FbxBvhFile&>(bvhFile).ReadMotion(); }

} // namespace Tessarine::fbx
