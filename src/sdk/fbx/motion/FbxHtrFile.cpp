// HTR parsing, skeleton building, frame keying, the rest pose and line printing. Header counts never size
// memory: segments and keys grow as lines are actually read. A segment's parent must come before it in the
// hierarchy, which also keeps the tree free of cycles; its depth is bounded.
#include "sdk/fbx/motion/FbxHtrFile.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxBvhFile.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Each value is the position of its entry in gHtrTitles, since MatchKeyword answers an index, or a
// negative number when nothing matches. The enum and the table must keep the same order, and the
// empty name closes the list.
enum { eTitleHeader, eTitleHierarchy, eTitleBase, eTitleEnd };
FbxMotionKeyword gHtrTitles[] = {
        {"[Header]", 0}, {"[SegmentNames&Hierarchy]", 0}, {"[BasePosition]", 0}, {"[EndOfFile]", 0}, {"", 0}};
// These follow the order of gHtrHeader in the same way. ParseHeaderLine switches on them, so a key
// inserted in one place only would send every later key to the wrong case.
enum {
    eKeyFileType,
    eKeyDataType,
    eKeyFileVersion,
    eKeyNumSegments,
    eKeyNumFrames,
    eKeyDataFrameRate,
    eKeyEulerOrder,
    eKeyCalibration,
    eKeyRotationUnits,
    eKeyGravity,
    eKeyBoneAxis,
    eKeyScaleFactor
};
FbxMotionKeyword gHtrHeader[] = {{"FileType", 0},
                                 {"DataType", 0},
                                 {"FileVersion", 0},
                                 {"NumSegments", 0},
                                 {"NumFrames", 0},
                                 {"DataFrameRate", 0},
                                 {"EulerRotationOrder", 0},
                                 {"CalibrationUnits", 0},
                                 {"RotationUnits", 0},
                                 {"GlobalAxisofGravity", 0},
                                 {"BoneLengthAxis", 0},
                                 {"ScaleFactor", 0},
                                 {"", 0}};
FbxMotionKeyword gHtrFileTypes[] = {{"htr", 0}, {"", 0}};
FbxMotionKeyword gHtrDataTypes[] = {{"HTRS", 0}, {"", 0}};
FbxMotionKeyword gHtrOrders[] = {{"ZYX", 0}, {"YXZ", 0}, {"XZY", 0}, {"ZXY", 0}, {"YZX", 0}, {"XYZ", 0}, {"", 0}};
// Turns an index into gHtrOrders into a row of kHtrOrderAxes. The file names an order with its
// last letter turned first: "YXZ" is index 1, which gives 4, and row 4 is {2, 0, 1}, so Z turns
// first, then X, then Y.
constexpr int32_t kHtrOrderValues[6] = {0, 4, 2, 3, 1, 5};
FbxMotionKeyword gHtrUnits[] = {{"mm", 0}, {"cm", 0}, {"in", 0}, {"", 0}};
// Factors to centimetres, one for each entry of gHtrUnits: 10 in the file becomes 1 for mm, 10 for
// cm and 25.4 for in.
constexpr double kHtrUnitFactors[3] = {0.1, 1.0, 2.54};
FbxMotionKeyword gHtrAngles[] = {{"Degrees", 0}, {"Radians", 0}, {"", 0}};
// Factors to degrees, in the order of gHtrAngles. Angles are multiplied by these before
// OrderedRotation sees them.
constexpr double kHtrAngleFactors[2] = {1.0, 57.29577951308232};
FbxMotionKeyword gHtrAxes[] = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"", 0}};

constexpr const char* kHtrAxisNames[3] = {"X", "Y", "Z"};
// The axes an FBX rotation order turns about, first turn first.
constexpr int kHtrOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

std::string HtrNumber(double v) { return FbxBvhFile::FormatNumber(v, 10); }

} // namespace

// The settings pointer may be null. Each use in the parser checks for that, and the values parsed
// from the header or set as member defaults then stand alone.
FbxHtrFile::FbxHtrFile(FbxIOSettings* settings, bool messages)
    : FbxMotionTextFile("HTR", " \t\r\n", "#", true, messages), mSettings(settings)
{
}

FbxHtrFile::~FbxHtrFile()
{
    ClearSegments();
    Close();
}

// Parse also calls this at each hierarchy title, so a second parse or a repeated section starts
// from an empty list instead of adding to the old one.
void FbxHtrFile::ClearSegments() { mSegments.clear(); }

// Builds the rotation from three single-axis steps, so a file in any of the six orders ends up as
// one matrix and later code no longer needs to know the order. For order 4 with angles (10, 20,
// 30) the result is Ry(20) * Rx(10) * Rz(30).
FbxAffineMatrix FbxHtrFile::OrderedRotation(const FbxVec4d& angles, int32_t order)
{
    // The order indexes kHtrOrderAxes, which has six rows, so a value outside 0 to 5 falls back to
    // X, Y, Z.
    if (order < 0 || order > 5) order = 0;
    const double values[3] = {angles.x, angles.y, angles.z};
    FbxAffineMatrix r;
    for (int turn = 0; turn < 3; ++turn) {
        const int axis = kHtrOrderAxes[order][turn];
        // A fresh vector each time keeps the other two angles at zero, and the conditional picks
        // the one component to assign.
        FbxVec4d euler;
        (axis == 0 ? euler.x : axis == 1 ? euler.y : euler.z) = values[axis];
        FbxAffineMatrix step;
        step.SetRotationEuler(euler);
        r = step.Multiply(r); // the earlier turns first, then this one
    }
    return r;
}

// ---- parsing ----

bool FbxHtrFile::ParseHeaderLine()
{
    // Handles one key with its value. A good value returns without stepping to the next line; the
    // following call goes on from wherever the reader then stands, and moves to the next line when
    // it finds no keyword there.
    const int key = MatchKeyword(gHtrHeader);
    if (key < 0) return NextLine(); // no keyword: the next line, or the end of the file fails
    switch (key) {
    case eKeyFileType: {
        const int v = MatchKeyword(gHtrFileTypes);
        // The comma reports the message first and then makes the whole expression false, which
        // stops the parse. Keys that only warn let the parse go on.
        if (v < 0) return Error("Unknown file type\n"), false;
        mFileType = v;
        return true;
    }
    case eKeyDataType: {
        const int v = MatchKeyword(gHtrDataTypes);
        if (v < 0) return Error("Unknown data type\n"), false;
        mDataType = v;
        return true;
    }
    case eKeyFileVersion: {
        int32_t v = 0;
        if (ReadInt(v)) {
            mFileVersion = v;
        } else {
            Warning("Can't read version\n");
        }
        return true;
    }
    case eKeyNumSegments: {
        int32_t v = 0;
        // Zero is accepted here. Parse then skips the hierarchy and base position states, and
        // BuildSkeleton refuses the empty segment list.
        if (!ReadInt(v) || v < 0) return Error("Can't read segment count\n"), false;
        mSegmentCount = v;
        return true;
    }
    case eKeyNumFrames: {
        int32_t v = 0;
        if (!ReadInt(v) || v < 0) return Error("Can't read frame count\n"), false;
        mFrameCount = v;
        // The option pass publishes the count; the full parse keeps a count the caller lowered since.
        if (mSettings != nullptr && mHeaderOnly) mSettings->SetIntOption(MotionOption::kImportFrameCount, v);
        return true;
    }
    case eKeyDataFrameRate: {
        int32_t v = 0;
        // The rate must be positive because ReadMotion divides by it when there are no settings to
        // give the frame period.
        if (!ReadInt(v) || v <= 0) return Error("Can't read data frame rate\n"), false;
        mFrameRate = v;
        if (mSettings != nullptr) mSettings->SetImportFrameRate(0, double(v));
        return true;
    }
    case eKeyEulerOrder: {
        const int v = MatchKeyword(gHtrOrders);
        if (v < 0) return Error("Unknown euler rotation order\n"), false;
        mEulerOrderIndex = v;
        // The index into the file's list and the converted order are both kept. Only the converted
        // one may be passed to OrderedRotation, as the two numberings differ: "YXZ" is 1 in the
        // first and 4 in the second.
        mEulerOrder = kHtrOrderValues[v];
        return true;
    }
    case eKeyCalibration: {
        const int v = MatchKeyword(gHtrUnits);
        // An unknown length unit is not fatal: the previous length factor stays in force and the
        // line is skipped. Unknown rotation units do stop the parse.
        if (v < 0) {
            Warning("Unknown calibration units\n");
            return NextLine();
        }
        mCalibrationIndex = v;
        mLengthFactor = kHtrUnitFactors[v];
        return true;
    }
    case eKeyRotationUnits: {
        const int v = MatchKeyword(gHtrAngles);
        if (v < 0) return Error("Unknown rotation units\n"), false;
        mRotationUnitsIndex = v;
        mAngleFactor = kHtrAngleFactors[v];
        return true;
    }
    case eKeyGravity: {
        const int v = MatchKeyword(gHtrAxes);
        if (v < 0) {
            Warning("Unknown axis of gravity\n");
            return NextLine();
        }
        mGravityAxis = v;
        return true;
    }
    case eKeyBoneAxis: {
        const int v = MatchKeyword(gHtrAxes);
        if (v < 0) return Error("Unknown bone length axis\n"), false;
        // Stored as 0, 1 or 2 for X, Y or Z. BuildSkeleton turns it into the unit vector on which
        // end nodes are first placed.
        mBoneAxis = v;
        return true;
    }
    case eKeyScaleFactor: {
        double v = 0.0;
        // Lengths are divided by the factor: zero, negative or infinite factors are refused.
        if (!ReadDouble(v, 1.0) || !(v > 0.0) || !std::isfinite(v)) return Error("Can't read scale factor\n"), false;
        mScaleFactor = v;
        return true;
    }
    default:
        return NextLine();
    }
}

// Only records the two names. The parent is looked up later by BuildSkeleton, once the whole list
// is known, so an unknown parent name is no error at this point.
bool FbxHtrFile::ParseHierarchyLine()
{
    // One character more than the length limit leaves room for the terminator.
    char child[kMaxNameLength + 1];
    char parent[kMaxNameLength + 1];
    if (!ReadToken(child, kMaxNameLength)) return Error("Can't read segment name\n"), false;
    if (!ReadToken(parent, kMaxNameLength)) return Error("Can't read parent name\n"), false;
    // The result can be ignored because Parse tests for the end of the file at the top of its
    // loop.
    NextLine();
    auto segment = std::make_unique<FbxHtrSegment>();
    segment->name = child;
    segment->parentName = parent;
    mSegments.push_back(std::move(segment));
    // After the declared number of segments the state goes back to skipping, so with NumSegments 3
    // a fourth line is passed over and the list never outgrows the count.
    if (++mIndex >= mSegmentCount) mState = -1;
    return true;
}

bool FbxHtrFile::ParseBasePositionLine()
{
    char name[kMaxNameLength + 1];
    if (!ReadToken(name, kMaxNameLength)) return Error("Can't read segment name\n"), false;
    double t[3];
    double r[3];
    double length = 0.0;
    for (double& v : t) {
        if (!ReadDouble(v, 1.0)) return Error("Can't read segment base translation\n"), false;
    }
    for (double& v : r) {
        if (!ReadDouble(v, 1.0)) return Error("Can't read segment base rotation\n"), false;
    }
    if (!ReadDouble(length, 1.0)) return Error("Can't read segment length\n"), false;
    NextLine();
    // Base positions must come in the same order as the hierarchy lines: the line at mIndex has to
    // carry the name of the segment at mIndex. A line out of order fails without a message.
    if (mIndex < 0 || std::size_t(mIndex) >= mSegments.size()) return false;
    FbxHtrSegment& segment = *mSegments[std::size_t(mIndex)];
    if (segment.name != name) return false;
    // Brings lengths to centimetres and takes out the file's scale. With inches and a scale factor
    // of 2, a value of 10 becomes 10 * 2.54 / 2 = 12.7. ReadFrameLine uses the same factor, so
    // base and frame translations can be added.
    const double lf = mLengthFactor / mScaleFactor;
    segment.baseTranslation = FbxVec4d(t[0] * lf, t[1] * lf, t[2] * lf);
    segment.baseRotation =
            OrderedRotation(FbxVec4d(r[0] * mAngleFactor, r[1] * mAngleFactor, r[2] * mAngleFactor), mEulerOrder);
    segment.boneLength = length * lf;
    if (++mIndex >= mSegmentCount) {
        // State 100 makes Parse succeed on its next pass, provided that there is still input and
        // no known title stands there.
        mState = 100;
        mIndex = 0;
    }
    return true;
}

// Runs a small state machine over the file: -1 skips lines, 0 reads header keys, 1 hierarchy
// lines, 2 base positions, and 100 means done. Titles are tried before the state in each pass, so
// a title can end a section early. On success the reader is left at the first frame section, which
// is where ReadMotion starts.
bool FbxHtrFile::Parse()
{
    if (!Rewind()) return false;
    mState = -1;
    bool headerSeen = false;
    bool hierarchySeen = false;
    for (;;) {
        if (AtEnd()) return false;
        const int title = MatchKeyword(gHtrTitles);
        if (title == eTitleHeader) {
            mState = 0;
            headerSeen = true;
            continue;
        }
        if (title == eTitleHierarchy) {
            if (!headerSeen) return Error("Header not found\n"), false;
            ClearSegments();
            mIndex = 0;
            // With no declared segments there are no lines to read, and the state skips forward to
            // the base position title.
            mState = mSegmentCount > 0 ? 1 : -1;
            hierarchySeen = true;
            if (!NextLine()) return false;
            continue;
        }
        if (title == eTitleBase) {
            if (!hierarchySeen) return Error("Hierarchy not found\n"), false;
            // Catches a hierarchy with fewer lines than declared, such as 19 lines under
            // NumSegments 20. From here on, each mIndex below mSegmentCount is also a valid index
            // into mSegments.
            if (mSegments.size() != std::size_t(mSegmentCount)) return Error("Bad segment count\n"), false;
            mState = mSegmentCount > 0 ? 2 : 100;
            mIndex = 0;
            if (!NextLine()) return false;
            continue;
        }
        // The end title before any frame section means there is nothing to animate, so even a
        // complete set of base positions is refused.
        if (title == eTitleEnd) return Error("Animation data not found\n"), false;
        switch (mState) {
        case 0:
            if (!ParseHeaderLine()) return false;
            break;
        case 1:
            if (!ParseHierarchyLine()) return false;
            break;
        case 2:
            if (!ParseBasePositionLine()) return false;
            break;
        case 100:
            return true;
        default:
            if (!NextLine()) return false;
            break;
        }
    }
}

bool FbxHtrFile::ReadHeaderOnly()
{
    if (!Rewind()) return false;
    // While this flag is set, ParseHeaderLine publishes the frame count to the settings. It is
    // cleared on success and failure alike, so a later Parse does not overwrite the caller's
    // choice.
    mHeaderOnly = true;
    const bool result = ReadHeaderSection();
    mHeaderOnly = false;
    return result;
}

// Succeeds only when another bracketed line closes the header. A header that runs to the end of
// the file fails, and so does a file whose first bracketed line is something else.
bool FbxHtrFile::ReadHeaderSection()
{
    bool inHeader = false;
    for (;;) {
        if (AtEnd()) return false;
        char c = 0;
        // Looking at the character first keeps header keys away from the title table, and lets a
        // bracketed name that is not in the table end the header too.
        if (PeekChar(c) && c == '[') {
            const int title = MatchKeyword(gHtrTitles);
            if (title == eTitleHeader) {
                inHeader = true;
                continue;
            }
            if (!inHeader) return false;
            break;
        }
        if (inHeader) {
            if (!ParseHeaderLine()) return false;
        } else if (!NextLine()) {
            return false;
        }
    }
    if (mSettings != nullptr) mSettings->SetBoolOption(MotionOption::kImportHtrCreateReferenceNode, true);
    return true;
}

FbxHtrSegment* FbxHtrFile::FindSegmentByName(const char* name) const
{
    // The comparison is exact and the first match wins, so of two segments with the same name only
    // the earlier one can be found.
    if (name == nullptr) return nullptr;
    for (const auto& segment : mSegments) {
        if (segment->name == name) return segment.get();
    }
    return nullptr;
}

FbxHtrSegment* FbxHtrFile::FindSegmentByNode(const FbxNode* node) const
{
    // A null node would match a segment that has no node yet. FixEndNodes rules out null before it
    // calls.
    for (const auto& segment : mSegments) {
        if (segment->node == node) return segment.get();
    }
    return nullptr;
}

FbxHtrSegment* FbxHtrFile::FindFrameSection()
{
    char token[kMaxNameLength + 1];
    if (!ReadToken(token, kMaxNameLength)) return Error("Can't read frame name\n"), nullptr;
    const std::size_t length = std::strlen(token);
    // The length test comes first: an empty token would otherwise be indexed before its start, and
    // length - 2 would wrap around. "[Hips]" has length 6, so four characters from position 1 give
    // "Hips".
    if (length < 2 || token[0] != '[' || token[length - 1] != ']') return nullptr;
    const std::string name(token + 1, length - 2);
    return FindSegmentByName(name.c_str());
}

// ---- building ----

bool FbxHtrFile::BuildSkeleton(FbxManager* manager, FbxScene* scene, FbxNode* parentNode, const char* takeName)
{
    // Parse must have succeeded before this, since names, parents and base transforms all come
    // from it.
    if (mSegments.empty() || manager == nullptr || scene == nullptr || parentNode == nullptr) return false;
    if (mSettings != nullptr) {
        // These two choices also steer ReadFrameLine. The base transform goes either into the
        // node's pivot here or into every key there, and the two methods must agree or it would be
        // applied twice or not at all.
        mBaseTInOffset = mSettings->GetBoolOption(MotionOption::kImportHtrBaseTInOffset, true);
        mBaseRInPrerotation = mSettings->GetBoolOption(MotionOption::kImportHtrBaseRInPrerotation, true);
    }
    FbxAnimLayer* layer = nullptr;
    bool rootFound = false;
    // Depth of each segment below the root, by index. Parents come first, so a parent's depth is
    // final by the time its children need it.
    std::vector<int> depth(mSegments.size(), 0);
    for (std::size_t i = 0; i < mSegments.size(); ++i) {
        FbxHtrSegment& segment = *mSegments[i];
        FbxHtrSegment* parent = nullptr;
        std::size_t parentIndex = 0;
        for (std::size_t p = 0; p < mSegments.size(); ++p) {
            if (mSegments[p]->name == segment.parentName) {
                parent = mSegments[p].get();
                parentIndex = p;
                break;
            }
        }
        // A segment that is its own parent, or whose parent comes later, has no node to hang from: the file is
        // refused rather than leaving it detached.
        if (parent != nullptr && parentIndex >= i) return false;
        FbxNode* node = FbxNode::Create(manager, segment.name.c_str());
        FbxSkeleton* skeleton = FbxSkeleton::Create(manager, "");
        if (node == nullptr || skeleton == nullptr) return false;
        skeleton->SetKind(FbxSkeleton::eLimbNode);
        node->SetNodeAttribute(skeleton);
        segment.node = node;
        if (parent != nullptr) {
            depth[i] = depth[parentIndex] + 1;
            if (depth[i] > kMaxDepth) return false;
            parent->node->AddChild(node);
        } else {
            // A parent name that matches no segment, such as GLOBAL, makes the segment a root, and
            // only one is allowed. The first segment cannot have an earlier parent, so it is
            // either this root or already refused.
            if (rootFound) return false;
            rootFound = true;
            parentNode->AddChild(node);
        }
        const FbxVec4d t = segment.baseTranslation;
        // Angles taken from the matrix no longer depend on the order used in the file.
        const FbxVec4d r = segment.baseRotation.GetRotationEuler();
        if (mBaseTInOffset) {
            // The base translation stays outside the curves: with a base x of 5 and a frame x of
            // 2, the key is 2 and the offset supplies the 5. In the other branch, ReadFrameLine
            // writes a key of 7.
            node->AssignPivotRotationOffset(0, t);
        } else {
            const double v[3] = {t.x, t.y, t.z};
            node->LclTranslation.Set(v);
        }
        if (mBaseRInPrerotation) {
            // The pre-rotation takes effect only while the node's rotation settings are active.
            node->SetRotationActive(true);
            node->SetPreRotation(0, r);
        } else {
            const double v[3] = {r.x, r.y, r.z};
            node->LclRotation.Set(v);
        }
        // The first segment creates the stack and its layer, and all later ones share them. A null
        // stack leaves the layer null as well, so the test on the layer covers both before the
        // stack is used.
        if (layer == nullptr) {
            FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, takeName);
            layer = stack != nullptr ? FbxAnimLayer::CreateIn(scene, "Layer0") : nullptr;
            if (layer == nullptr) return false;
            stack->AddMember(layer);
            scene->ActiveAnimStackName.SetText(takeName);
        }
        FbxDouble3Property* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        FbxAnimCurve** targets[3] = {segment.translationCurves, segment.rotationCurves, segment.scalingCurves};
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 3; ++c) {
                // The last argument asks for the curve to be created when it is absent. ReadMotion
                // uses all nine pointers without a null check, so any curve that cannot be had
                // fails the build.
                FbxObject* curve =
                        properties[k]->GetCurve(layer, properties[k]->GetNameChars(), kHtrAxisNames[c], true);
                if (curve == nullptr || !curve->Is(FbxAnimCurve::StaticClassId())) return false;
                targets[k][c] = static_cast<FbxAnimCurve*>(curve);
            }
        }
    }
    if (!rootFound) return false;
    const FbxVec4d axis(mBoneAxis == 0 ? 1.0 : 0.0, mBoneAxis == 1 ? 1.0 : 0.0, mBoneAxis == 2 ? 1.0 : 0.0);
    for (const auto& segment : mSegments) {
        // A leaf segment gets an extra node to mark where its bone ends. The end node does not
        // join mSegments, so it has no curves and no place in the rest pose.
        if (segment->node->GetChildCount() != 0) continue;
        const std::string name = segment->name + "_End";
        FbxNode* end = FbxNode::Create(manager, name.c_str());
        FbxSkeleton* skeleton = FbxSkeleton::Create(manager, "");
        if (end == nullptr || skeleton == nullptr) return false;
        skeleton->SetKind(FbxSkeleton::eLimbNode);
        end->SetNodeAttribute(skeleton);
        segment->node->AddChild(end);
        PlaceEndNode(end, axis);
    }
    return true;
}

void FbxHtrFile::PlaceEndNode(FbxNode* endNode, const FbxVec4d& position)
{
    const double v[3] = {position.x, position.y, position.z};
    endNode->LclTranslation.Set(v);
    FbxTransformLimits& translation = endNode->GetTranslationLimits();
    // Equal minimum and maximum on each axis pin the end node to its position.
    translation.SetActive(true);
    for (int axis = 0; axis < 3; ++axis) {
        translation.SetMinEnabled(axis, true);
        translation.SetMaxEnabled(axis, true);
    }
    translation.AssignMinVector(position);
    translation.AssignMaxVector(position);
    endNode->GetRotationLimits().SetActive(true);
}

// Visits the built tree (its depth bounded when it was built): end nodes are placed along their parent's
// post-rotation axis; a node with children must belong to a segment.
bool FbxHtrFile::FixEndNodes(FbxNode* node, int depth)
{
    // BuildSkeleton allows segments down to kMaxDepth, and an end node hangs one level below the
    // deepest of them, hence the extra level.
    if (node == nullptr || depth > kMaxDepth + 1) return false;
    if (node->GetChildCount() == 0) {
        FbxNode* parent = node->GetParent();
        FbxAffineMatrix post;
        if (parent != nullptr) post.SetRotationEuler(parent->PivotPostRotation(0));
        // Row 0 is the X axis after the post-rotation. With a zero post-rotation it is (1, 0, 0),
        // so the end node moves to one unit along X from its parent.
        const FbxVec4d row = post.RowAt(0);
        PlaceEndNode(node, FbxVec4d(row.x, row.y, row.z));
        return true;
    }
    if (FindSegmentByNode(node) == nullptr) return false;
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (!FixEndNodes(node->GetChild(i), depth + 1)) return false;
    }
    return true;
}

void FbxHtrFile::SetFrameKeys(FbxHtrSegment& segment, int32_t, FbxTickTime time, const FbxVec4d& t, const FbxVec4d& r)
{
    // Scaling is keyed at 1 on each frame, whatever scale the line holds.
    const double values[3][3] = {{t.x, t.y, t.z}, {r.x, r.y, r.z}, {1.0, 1.0, 1.0}};
    FbxAnimCurve** curves[3] = {segment.translationCurves, segment.rotationCurves, segment.scalingCurves};
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) AddMotionKey(curves[k][c], time, float(values[k][c]));
    }
}

bool FbxHtrFile::ReadFrameLine(FbxHtrSegment& segment, int32_t frame, FbxTickTime time)
{
    // The number only has to be readable. The time of the key comes from the caller, which counts
    // lines, so gaps in the numbering do not shift keys.
    int32_t number = 0;
    if (!ReadInt(number)) return false;
    double t[3];
    double r[3];
    double scale = 0.0;
    for (double& v : t) {
        if (!ReadDouble(v, 1.0)) return Error("Can't read frame translation\n"), false;
    }
    for (double& v : r) {
        if (!ReadDouble(v, 1.0)) return Error("Can't read frame rotation\n"), false;
    }
    if (!ReadDouble(scale, 1.0)) return Error("Can't read frame scaling\n"), false;
    const double lf = mLengthFactor / mScaleFactor;
    FbxVec4d translation(t[0] * lf, t[1] * lf, t[2] * lf);
    if (!mBaseTInOffset) {
        translation.x += segment.baseTranslation.x;
        translation.y += segment.baseTranslation.y;
        translation.z += segment.baseTranslation.z;
    }
    FbxAffineMatrix m =
            OrderedRotation(FbxVec4d(r[0] * mAngleFactor, r[1] * mAngleFactor, r[2] * mAngleFactor), mEulerOrder);
    // Base on the left and frame rotation on the right gives the same orientation as a
    // pre-rotation would, but inside the keys.
    if (!mBaseRInPrerotation) m = segment.baseRotation.Multiply(m);
    SetFrameKeys(segment, frame, time, translation, m.GetRotationEuler());
    return true;
}

bool FbxHtrFile::ReadMotion(FbxNode* parentNode)
{
    // Index 0 is HTRS, the only data type in the table. The call must follow Parse and
    // BuildSkeleton, which supply the reading position and the curves.
    if (mDataType != 0 || parentNode == nullptr) return false;
    int32_t n = mFrameCount;
    FbxTickTime start;
    FbxTickTime period;
    if (mSettings != nullptr) {
        const int32_t wanted = mSettings->GetIntOption(MotionOption::kImportFrameCount, mFrameCount);
        if (mFrameCount < wanted) mSettings->SetIntOption(MotionOption::kImportFrameCount, mFrameCount);
        // The caller may ask for fewer frames than the file has, never more. With 100 frames in
        // the file, 30 gives 30, 250 gives 100 and resets the option to 100, and -5 gives 0.
        n = std::max(0, std::min(wanted, mFrameCount));
        start = mSettings->GetTimeOption(MotionOption::kImportStart, FbxTickTime());
        period = mSettings->GetImportFramePeriod();
    } else {
        period.SetSecondsDouble(1.0 / double(mFrameRate));
    }
    for (int32_t s = 0; s < mSegmentCount; ++s) {
        // Parse leaves the reader on the first section title, so only later sections need a step,
        // from the last frame line to the next title. Sections are found by name and may come in
        // any order.
        if (s > 0 && !NextLine()) return false;
        FbxHtrSegment* segment = FindFrameSection();
        if (segment == nullptr) return false;
        FbxAnimCurve** curves[3] = {segment->translationCurves, segment->rotationCurves, segment->scalingCurves};
        // Keys are added as lines are read; nothing is reserved from the declared frame count.
        for (auto* group : curves) {
            for (int c = 0; c < 3; ++c) group[c]->KeyModifyBegin();
        }
        bool ok = true;
        FbxTickTime time = start;
        for (int32_t i = 0; i < mFrameCount; ++i) {
            if (!NextLine()) {
                // Leaving the loop instead of returning makes sure that every KeyModifyBegin gets
                // its KeyModifyEnd, even when the file breaks off.
                ok = false;
                break;
            }
            // The line still has to be stepped over, because the next section is found by walking
            // through all mFrameCount lines.
            if (i >= n) continue; // lines past the imported range are skipped
            if (!ReadFrameLine(*segment, i, time)) {
                ok = false;
                break;
            }
            time = FbxTickTime(time.Get() + period.Get());
        }
        for (auto* group : curves) {
            for (int c = 0; c < 3; ++c) group[c]->KeyModifyEnd();
        }
        if (!ok) return false;
    }
    // Child 0 must be the root that BuildSkeleton attached, so the parent node may not have had
    // other children before it.
    if (n > 0 && !FixEndNodes(parentNode->GetChild(0), 0)) return false;
    for (const auto& segment : mSegments) {
        if (segment->node == nullptr) continue;
        // Angles taken from a matrix can jump by a full turn between frames, for instance from 179
        // to -179. Unrolling makes that 181, and it runs before the reducer so that the reducer
        // judges the final values.
        FbxCurveFilterUnroll unroll;
        unroll.ApplyToObjects(segment->rotationCurves, 3);
        // Keys that only repeat a constant value go (scaling keeps its keys).
        FbxCurveFilterConstantKeyReducer reducer;
        reducer.ApplyToObjects(segment->translationCurves, 3);
        reducer.ApplyToObjects(segment->rotationCurves, 3);
    }
    return true;
}

bool FbxHtrFile::CreateRestPose(FbxManager*, FbxScene* scene, const char* name)
{
    if (scene == nullptr || name == nullptr) return false;
    const std::string poseName = std::string(name) + "_RESTPOSE";
    FbxPose* pose = FbxPose::CreateIn(scene, poseName.c_str());
    if (pose == nullptr) return false;
    pose->SetPoseKind(false);
    for (const auto& segment : mSegments) {
        if (segment->node == nullptr) continue;
        // Uses the parsed base transform directly, so the pose is the same whether the base went
        // into the pivots or into the keys.
        const FbxMatrix4x4 matrix(segment->baseTranslation, segment->baseRotation.GetRotationEuler(),
                                  FbxVec4d(1.0, 1.0, 1.0));
        if (pose->Add(segment->node, matrix, true) == -1) return false;
    }
    return true;
}

FbxPose* FbxHtrFile::FindRestPose(FbxScene* scene, const char* name)
{
    if (scene == nullptr || name == nullptr) return nullptr;
    // The suffix must match the one CreateRestPose adds, or the pose will not be found.
    const std::string poseName = std::string(name) + "_RESTPOSE";
    for (int32_t i = 0; i < scene->GetPoseCount(); ++i) {
        FbxObject* object = scene->GetPose(i);
        if (object != nullptr && object->Is(FbxPose::StaticClassId()) && poseName == object->GetName()) {
            return static_cast<FbxPose*>(object);
        }
    }
    return nullptr;
}

// ---- writing ----

void FbxHtrFile::WriteHeader(int32_t segments, int32_t frames, int32_t rate)
{
    // States the conventions that the other write methods rely on without converting anything:
    // callers must pass millimetres, degrees and angles for ZYX order. When read back, 100 becomes
    // 100 * 0.1 / 1.0 = 10 cm.
    PrintIndented(0, "[Header]\n");
    PrintIndented(0, "FileType HTR\n");
    PrintIndented(0, "DataType HTRS\n");
    PrintIndented(0, "FileVersion 1\n");
    PrintIndented(0, "NumSegments %d\n", segments);
    PrintIndented(0, "NumFrames %d\n", frames);
    PrintIndented(0, "DataFrameRate %d\n", rate);
    PrintIndented(0, "EulerRotationOrder ZYX\n");
    PrintIndented(0, "CalibrationUnits mm\n");
    PrintIndented(0, "RotationUnits Degrees\n");
    PrintIndented(0, "GlobalAxisofGravity Y\n");
    PrintIndented(0, "BoneLengthAxis Y\n");
    PrintIndented(0, "ScaleFactor 1.0\n");
}

void FbxHtrFile::WriteHierarchyTitle() { PrintIndented(0, "[SegmentNames&Hierarchy]\n"); }

void FbxHtrFile::WriteHierarchyLine(const char* name, const char* parent)
{
    // BuildSkeleton treats a parent name that no segment carries as the root, so GLOBAL works only
    // while no segment has that name.
    PrintIndented(0, "%s\t%s\n", name, parent != nullptr ? parent : "GLOBAL");
}

void FbxHtrFile::WriteBasePositionTitle() { PrintIndented(0, "[BasePosition]\n"); }

void FbxHtrFile::WriteBasePositionLine(const char* name, double tx, double ty, double tz, double rx, double ry,
                                       double rz, double length)
{
    // The fields follow the order ParseBasePositionLine reads: name, translation, rotation,
    // length. The temporary strings live until the end of the full call, so their c_str pointers
    // stay valid while the line is printed.
    PrintIndented(0, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name, HtrNumber(tx).c_str(), HtrNumber(ty).c_str(),
                  HtrNumber(tz).c_str(), HtrNumber(rx).c_str(), HtrNumber(ry).c_str(), HtrNumber(rz).c_str(),
                  HtrNumber(length).c_str());
}

// FindFrameSection expects the brackets and the name as a single token, so a name containing a
// space or tab could not be read back.
void FbxHtrFile::WriteSectionTitle(const char* name) { PrintIndented(0, "[%s]\n", name); }

void FbxHtrFile::WriteFrameLine(int32_t frame, double tx, double ty, double tz, double rx, double ry, double rz)
{
    // The closing 1.0 is the scale, which ReadFrameLine requires on each line.
    PrintIndented(0, "%d\t%s\t%s\t%s\t%s\t%s\t%s\t1.0\n", frame, HtrNumber(tx).c_str(), HtrNumber(ty).c_str(),
                  HtrNumber(tz).c_str(), HtrNumber(rx).c_str(), HtrNumber(ry).c_str(), HtrNumber(rz).c_str());
}

void FbxHtrFile::WriteEndOfFile() { PrintIndented(0, "[EndOfFile]\n"); }

// ---- the format operations the HTR reader calls ----

FbxMotionTextFile* CreateHtrFile(FbxIOSettings* settings) { return new FbxHtrFile(settings); }

// The casts in these functions are unchecked, so the object must be one made by CreateHtrFile. The
// calls build on each other: ParseHtr first, then BuildHtrSkeleton, then ReadHtrMotion.
bool ReadHtrHeader(FbxMotionTextFile& htrFile) { return static_cast<FbxHtrFile&>(htrFile).ReadHeaderOnly(); }

bool ParseHtr(FbxMotionTextFile& htrFile) { return static_cast<FbxHtrFile&>(htrFile).Parse(); }

bool BuildHtrSkeleton(FbxMotionTextFile& htrFile, FbxManager& manager, FbxScene& scene, FbxNode& parent,
                      const char* takeName)
{
    return static_cast<FbxHtrFile&>(htrFile).BuildSkeleton(&manager, &scene, &parent, takeName);
}

bool ReadHtrMotion(FbxMotionTextFile& htrFile, FbxNode& parent)
{
    return static_cast<FbxHtrFile&>(htrFile).ReadMotion(&parent);
}

bool CreateHtrRestPose(FbxMotionTextFile& htrFile, FbxManager& manager, FbxScene& scene, const char* name)
{
    return static_cast<FbxHtrFile&>(htrFile).CreateRestPose(&manager, &scene, name);
}

} // namespace Tessarine::fbx
