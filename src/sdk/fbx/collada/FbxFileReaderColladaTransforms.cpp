// The transform elements of a COLLADA <node> (<translate>, <rotate>, <scale>, <matrix>, <lookat>, <skew>) mapped
// onto the FBX node's transform pipeline.
//
// The node's matrix is the product of all its transform elements in the order written, any number of them. When
// the elements carry the sids that Maya-style exporters give each stage and their counts fit the pipeline
// (ColladaDom::CountTransformElements), each element goes to its own node property, and when the node's pipeline
// then gives that same matrix, the animation of each element is bound there. Otherwise the product is baked into
// "Lcl Translation", "Lcl Rotation" and "Lcl Scaling", which hold it exactly unless it is skewed (its axes not
// square to one another): the skewed nodes are named once per file, and so are the keys of single elements that
// a baked node cannot follow. <matrix> animation is bound either way.
//
// A <rotate> axis is normalised before it is used (a zero or non-finite axis or angle is no rotation), so a
// rotation never scales or shears the result. A degenerate <lookat> (eye on the interest point, a zero up vector
// or an up vector along the line of sight) gives the identity, with a warning.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaAnimation.h"
#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/scene/FbxNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace Tessarine::fbx {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Skews below this come from the file's rounding (seven digits a number in the writers seen).
constexpr double kSkewToleranceDegrees = 0.01;

// Up to `count` numbers of the element's text; values the text does not hold stay 0. False for a null element.
bool ReadTransformValues(xmlNodePtr element, double* out, int count)
{
    for (int i = 0; i < count; ++i) out[i] = 0.0;
    if (element == nullptr) return false;
    const std::string text = ColladaDom::GetContent(element);
    const char* cursor = text.c_str();
    for (int i = 0; i < count; ++i) {
        const char* end = cursor;
        if (!ParseDoubleText(cursor, out[i], &end)) {
            out[i] = 0.0;
            break;
        }
        cursor = end;
    }
    return true;
}

bool IsFiniteVector(const double* v, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

// The unit quaternion of a rotation by `degrees` about the axis, the axis normalised first. False (and no
// quaternion) for a zero or non-finite axis or angle: such a <rotate> turns nothing.
bool AxisAngleQuaternion(const double (&value)[4], FbxQuat& out)
{
    if (!IsFiniteVector(value, 4)) return false;
    const double length = std::sqrt(value[0] * value[0] + value[1] * value[1] + value[2] * value[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const double half = value[3] * kRadiansPerDegree * 0.5;
    const double s = std::sin(half) / length;
    out = FbxQuat(value[0] * s, value[1] * s, value[2] * s, std::cos(half));
    return true;
}

FbxVec4d ReadVector(const FbxDouble3Property& property)
{
    double v[3];
    property.Get(v);
    return FbxVec4d{v[0], v[1], v[2], 0.0};
}

void WriteVector(FbxDouble3Property& property, const FbxVec4d& v)
{
    const double values[3] = {v.x, v.y, v.z};
    property.Set(values);
}

// The classes ColladaDom::GetTransformElementClass sorts <translate>, <rotate> and <scale> into.
enum TransformClass : int {
    kTranslation = 0,
    kRotatePivotTranslation = 1,
    kRotatePivot = 2,
    kJointOrient = 3,
    kRotation = 4,
    kPostRotation = 5,
    kRotatePivotInverse = 6,
    kScalePivotTranslation = 7,
    kScalePivot = 8,
    kScaling = 9,
    kScalePivotInverse = 10,
};

std::string TargetPath(const FbxText& id, const FbxText& sid, const char* suffix = "")
{
    return std::string(id.GetChars()) + "/" + sid.GetChars() + suffix;
}

// Keys of single transform elements that a baked node cannot follow.
const FbxFileReaderCollada::LossWords kBakedKeysLoss = {
        "animation", "channel", "channels", "of node", "of nodes",
        "the node's transform elements come in an order, or of a kind, that one translation, rotation and scaling "
        "cannot follow, so the node keeps its first pose"};

// A keyed node whose elements are written in an order the pipeline does not compose them in.
const FbxFileReaderCollada::LossWords kKeyedOrderLoss = {
        "transform", "order", "orders", "of node", "of nodes",
        "the node is keyed element by element, so its translation, rotation and scaling are applied in that order, "
        "as they are keyed, rather than in the order written"};

// The <skew> (an angle in degrees, the axis whose points turn and the axis they are moved along) as a matrix:
// every point moves along the second axis by its distance along the part of the first axis square to the second,
// so that the first axis turns by the angle towards the second. Null (false) when the axes or the angle give no
// such move (a zero axis, both along one line, or a turn past the second axis).
bool SkewMatrix(xmlNodePtr skew, FbxAffineMatrix& out)
{
    double value[7];
    ReadTransformValues(skew, value, 7);
    out.SetIdentity();
    if (!IsFiniteVector(value, 7)) return false;
    FbxVec4d turned{value[1], value[2], value[3], 0.0};
    FbxVec4d along{value[4], value[5], value[6], 0.0};
    if (!(turned.Length() > 0.0) || !(along.Length() > 0.0)) return false;
    turned.Normalize();
    along.Normalize();
    const double cosine = turned.DotProduct(along);
    FbxVec4d square{turned.x - cosine * along.x, turned.y - cosine * along.y, turned.z - cosine * along.z, 0.0};
    const double sine = square.Length();
    if (!(sine > 1e-12)) return false;
    square = square / sine;
    // The first axis stands at phi from the second; it is turned to phi - angle.
    const double phi = std::atan2(sine, cosine);
    const double target = phi - value[0] * kRadiansPerDegree;
    if (!(target > 0.0) || !(target < M_PI)) return false;
    const double amount = std::cos(target) / std::sin(target) - cosine / sine;
    const double sq[3] = {square.x, square.y, square.z};
    const double al[3] = {along.x, along.y, along.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.GetData()[r * 4 + c] += amount * sq[r] * al[c];
    return std::isfinite(amount);
}

// The largest element of the matrix, at least 1: the scale its rounding is measured against.
double Magnitude(const FbxAffineMatrix& matrix)
{
    double largest = 1.0;
    for (int e = 0; e < 16; ++e) largest = std::max(largest, std::fabs(matrix.GetDataConst()[e]));
    return largest;
}

} // namespace

int FbxFileReaderCollada::ReadRotateAngles(xmlNodePtr rotate, FbxVec4d& angles)
{
    double value[4];
    ReadTransformValues(rotate, value, 4);
    if (value[0] == 1.0 && value[1] == 0.0 && value[2] == 0.0) {
        angles.x = value[3];
        return 0;
    }
    if (value[0] == 0.0 && value[1] == 1.0 && value[2] == 0.0) {
        angles.y = value[3];
        return 1;
    }
    if (value[0] == 0.0 && value[1] == 0.0 && value[2] == 1.0) {
        angles.z = value[3];
        return 2;
    }
    FbxQuat rotation;
    if (AxisAngleQuaternion(value, rotation)) angles.AssignEulerOfQuaternion(rotation);
    return 0;
}

void FbxFileReaderCollada::AssignRotationOrderFromAxes(FbxNode* node, const std::vector<int>& axes)
{
    if (node == nullptr) return;
    // The axes were gathered from the last element to the first; the order names the axis turned about first.
    // With fewer than three rotations the axes not turned about follow in X, Y, Z order: their angles are 0, so
    // where they stand changes nothing. A repeated axis has no order of its own (0).
    static constexpr int kOrders[6][4] = {{0, 1, 2, 0}, {0, 2, 1, 1}, {1, 2, 0, 2},
                                          {1, 0, 2, 3}, {2, 0, 1, 4}, {2, 1, 0, 5}};
    std::vector<int> turned = axes;
    for (int axis = 0; axis < 3 && turned.size() < 3; ++axis) {
        if (std::find(turned.begin(), turned.end(), axis) == turned.end()) turned.push_back(axis);
    }
    int order = 0;
    if (turned.size() == 3) {
        for (const auto& row : kOrders) {
            if (turned[0] == row[0] && turned[1] == row[1] && turned[2] == row[2]) order = row[3];
        }
    }
    node->AssignPivotRotationOrder(0, order);
}

bool FbxFileReaderCollada::LookAtMatrix(xmlNodePtr lookAt, const char* nodeId, FbxVec4d& eye, FbxVec4d& interest,
                                        FbxVec4d& up, FbxAffineMatrix& matrix)
{
    double value[9];
    ReadTransformValues(lookAt, value, 9);
    eye = FbxVec4d{value[0], value[1], value[2], 0.0};
    interest = FbxVec4d{value[3], value[4], value[5], 0.0};
    up = FbxVec4d{value[6], value[7], value[8], 0.0};
    up.Normalize();

    FbxVec4d z{eye.x - interest.x, eye.y - interest.y, eye.z - interest.z, 0.0};
    z.Normalize();
    FbxVec4d x = up.CrossProduct(z);
    x.w = 0.0;
    const double xLength = x.Length();
    matrix.SetIdentity();
    if (!IsFiniteVector(value, 9) || !(z.Length() > 0.0) || !(xLength > 1e-12)) {
        if (nodeId == nullptr) return false;
        std::string text = "The <lookat> of node \"";
        text += nodeId;
        text += "\" has no defined direction (eye on the interest point, or an up vector that is zero or along the "
                "line of sight): the identity is used.";
        PostWarning(text.c_str());
        return false;
    }
    x.Normalize();
    // The up row is made perpendicular to the line of sight, so that an up vector that leans towards it still
    // gives a pure rotation; an up vector already perpendicular is kept as it is.
    FbxVec4d y = z.CrossProduct(x);
    y.w = 0.0;
    matrix.AssignRow(0, x);
    matrix.AssignRow(1, y);
    matrix.AssignRow(2, z);
    matrix.AssignRow(3, FbxVec4d{eye.x, eye.y, eye.z, 1.0});
    return true;
}

bool FbxFileReaderCollada::ReadLookAt(xmlNodePtr nodeElement, FbxVec4d& eye, FbxVec4d& interest, FbxVec4d& up,
                                      FbxAffineMatrix& matrix)
{
    xmlNodePtr lookAt = ColladaDom::FindChildElement(nodeElement, "lookat");
    if (lookAt == nullptr) return false;
    // The node's transform has said already when the direction is not defined.
    LookAtMatrix(lookAt, nullptr, eye, interest, up, matrix);
    return true;
}

namespace {

// How many animation channels aim at the element of that path (the path itself, or one of its members).
int CountElementChannels(const std::map<FbxText, std::vector<xmlNodePtr>>& targets, const std::string& path)
{
    int count = 0;
    for (auto it = targets.lower_bound(FbxText(path.c_str())); it != targets.end(); ++it) {
        const std::string target = it->first.GetChars();
        if (target.compare(0, path.size(), path) != 0) break;
        const char next = target.size() > path.size() ? target[path.size()] : '\0';
        if (next == '\0' || next == '.' || next == '(') count += static_cast<int>(it->second.size());
    }
    return count;
}

} // namespace

bool FbxFileReaderCollada::ApplyTransforms(xmlNodePtr nodeElement, FbxNode* node)
{
    if (nodeElement == nullptr || node == nullptr) return false;
    node->SetTransformInheritType(1);
    const FbxText id = ColladaDom::GetAttribute(nodeElement, "id");
    bool compatible = ColladaDom::CountTransformElements(nodeElement);
    // The product of every transform element in the order written: the node's matrix.
    FbxAffineMatrix matrix;
    std::vector<int> axes;
    double keySkew = 0.0;
    // The animation of each element, bound once the node's pipeline is known to give the matrix.
    std::vector<std::function<void()>> bindings;
    // Channels aimed at single elements, lost when the node is baked.
    int elementChannels = 0;
    const auto compose = [&](const FbxAffineMatrix& element) { matrix = element.Multiply(matrix); };

    // The children from the last to the first: each element's matrix goes on the left of the product gathered so
    // far, so that the result is M1 x M2 x ... x Mn in document order.
    for (xmlNodePtr child = nodeElement->last; child != nullptr; child = child->prev) {
        if (child->type != XML_ELEMENT_NODE) continue;
        FbxText name;
        ColladaDom::GetElementName(child, name);
        const FbxText sid = ColladaDom::GetAttribute(child, "sid");
        const bool transform = name == "translate" || name == "rotate" || name == "scale" || name == "lookat"
                               || name == "skew";
        if (transform && !sid.IsEmpty())
            elementChannels += CountElementChannels(GetAnimationTargets(), TargetPath(id, sid));

        if (name == "perspective") {
            PostWarning((std::string("<") + name.GetChars() + "> is not supported.").c_str());
        } else if (name == "skew") {
            FbxAffineMatrix element;
            SkewMatrix(child, element);
            compose(element);
        } else if (name == "lookat") {
            FbxVec4d eye, interest, up;
            FbxAffineMatrix element;
            LookAtMatrix(child, id.GetChars(), eye, interest, up, element);
            compose(element);
        } else if (name == "matrix") {
            FbxAffineMatrix element;
            if (!ColladaDom::ReadElementMatrix(child, element) || !element.IsFinite()) {
                std::string text = "The <matrix> of node \"";
                text += id.GetChars();
                text += "\" does not hold 16 numbers.";
                PostError(text.c_str());
                SetCorrupted(child, "a <matrix> that does not hold 16 finite numbers");
                element.SetIdentity();
            }
            compose(element);
            for (const char* target : {"matrix", "transform"}) {
                if (!BindMatrixAnimation(node, (std::string(id.GetChars()) + "/" + target).c_str(), keySkew))
                    SetCorrupted(child, "its animation does not hold 4x4 matrices");
            }
        } else if (name == "rotate") {
            double value[4];
            ReadTransformValues(child, value, 4);
            FbxQuat rotation;
            if (value[3] != 0.0 && AxisAngleQuaternion(value, rotation)) {
                FbxAffineMatrix element;
                element.SetRotationQuaternion(rotation);
                compose(element);
            }
            if (!compatible) continue;
            const int transformClass = ColladaDom::GetTransformElementClass(child);
            if (transformClass == kJointOrient) {
                FbxVec4d angles = node->PivotPreRotation(0);
                ReadRotateAngles(child, angles);
                node->SetPreRotation(0, angles);
                node->SetRotationActive(true);
            } else if (transformClass == kPostRotation) {
                // "rotateAxis" turns the other way round from "post-rotation".
                FbxVec4d angles = node->PivotPostRotation(0);
                const int axis = ReadRotateAngles(child, angles);
                if (std::strncmp(sid.GetChars(), "rotateAxis", 10) == 0) {
                    double* components[3] = {&angles.x, &angles.y, &angles.z};
                    *components[axis] = -*components[axis];
                }
                node->AssignPivotPostRotation(0, angles);
                node->SetRotationActive(true);
            } else if (transformClass == kRotation) {
                FbxVec4d angles = ReadVector(node->LclRotation);
                const int axis = ReadRotateAngles(child, angles);
                axes.push_back(axis);
                WriteVector(node->LclRotation, angles);
                node->SetRotationActive(true);
                static const char* const kComponents[3] = {"X", "Y", "Z"};
                bindings.push_back([this, node, path = TargetPath(id, sid, ".ANGLE"), axis]() {
                    BindPropertyAnimation(node->LclRotation, path.c_str(), kComponents[axis]);
                });
            }
        } else if (name == "scale") {
            double value[3];
            ReadTransformValues(child, value, 3);
            const FbxVec4d scaling{value[0], value[1], value[2], 0.0};
            if (!(value[0] == 1.0 && value[1] == 1.0 && value[2] == 1.0))
                compose(FbxAffineMatrix(FbxVec4d{}, FbxVec4d{}, scaling));
            if (!compatible) continue;
            if (sid.IsEmpty() || sid == "scale") {
                WriteVector(node->LclScaling, scaling);
                bindings.push_back([this, node, id, sid]() {
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid).c_str(), nullptr);
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid, ".X").c_str(), "X");
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid, ".Y").c_str(), "Y");
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid, ".Z").c_str(), "Z");
                });
            } else {
                // A scale of a sid the pipeline has no stage for: the node is baked.
                compatible = false;
            }
        } else if (name == "translate") {
            double value[3];
            ReadTransformValues(child, value, 3);
            const FbxVec4d offset{value[0], value[1], value[2], 0.0};
            const bool zero = value[0] == 0.0 && value[1] == 0.0 && value[2] == 0.0;
            if (!zero) compose(FbxAffineMatrix(offset, FbxVec4d{}, FbxVec4d{1.0, 1.0, 1.0, 0.0}));
            if (!compatible) continue;
            switch (ColladaDom::GetTransformElementClass(child)) {
            case kRotatePivot:
                node->AssignPivotRotationPivot(0, offset);
                break;
            case kScalePivot:
                node->AssignPivotScalingPivot(0, offset);
                break;
            case kRotatePivotTranslation:
                node->AssignPivotRotationOffset(0, offset);
                break;
            case kScalePivotTranslation:
                node->AssignPivotScalingOffset(0, offset);
                break;
            case kRotatePivotInverse:
            case kScalePivotInverse:
                // The inverse pivots are implied by the FBX pipeline.
                break;
            case kTranslation: {
                FbxVec4d translation = ReadVector(node->LclTranslation);
                translation.x += offset.x;
                translation.y += offset.y;
                translation.z += offset.z;
                WriteVector(node->LclTranslation, translation);
                bindings.push_back([this, node, id, sid, offset]() {
                    if (sid == "origin") {
                        // An origin moves the keys with it.
                        ColladaDom::OffsetTranslationCurves(node, offset);
                        return;
                    }
                    BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid).c_str(), nullptr);
                    BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid, ".X").c_str(), "X");
                    BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid, ".Y").c_str(), "Y");
                    BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid, ".Z").c_str(), "Z");
                });
                break;
            }
            default:
                break;
            }
        }
        // Any other child is no transform: the node's builder reads it (or names it when it is unknown).
    }

    if (compatible) {
        AssignRotationOrderFromAxes(node, axes);
        node->StorePivotsAndLimitsInProperties();
        // The stages hold the elements only when the pipeline composes them as the document does: in the order
        // written, each axis turned once, pivots undone where the document undoes them.
        const FbxAffineMatrix staged =
                node->EvaluateLocalTransform(FbxTickTime(FbxTickTime::kInfinite), 0, false, true);
        if (staged.Compare(matrix, 1e-6 * Magnitude(matrix)) != 0) {
            // Keys of single elements have nowhere to go in a baked node. A keyed node keeps its stages, applied
            // in the pipeline's order as the program that keyed them applies them, and the log says so.
            if (elementChannels > 0) {
                NoteLoss(kKeyedOrderLoss, id);
            } else {
                compatible = false;
            }
        }
    }
    if (compatible) {
        for (const auto& bind : bindings) bind();
    } else {
        const FbxVec4d zero{};
        node->AssignPivotRotationOffset(0, zero);
        node->AssignPivotRotationPivot(0, zero);
        node->SetPreRotation(0, zero);
        node->AssignPivotPostRotation(0, zero);
        node->AssignPivotScalingOffset(0, zero);
        node->AssignPivotScalingPivot(0, zero);
        // A zero scaling leaves no rotation to find: its angles come out as no numbers and are taken as 0.
        FbxVec4d euler = matrix.GetRotationEuler();
        euler.ZeroNonFinite();
        WriteVector(node->LclTranslation, matrix.GetTranslation());
        WriteVector(node->LclRotation, euler);
        node->SetRotationActive(true);
        WriteVector(node->LclScaling, matrix.GetScaling());
        node->AssignPivotRotationOrder(0, 0);
        NoteLoss(kBakedKeysLoss, id, elementChannels);
    }
    // A skewed matrix (at rest or at a key) has no translation, rotation and scaling that make it: the node is
    // drawn with the nearest square one, and the file's log says once which nodes are off and by how much.
    const double skew = std::max(compatible ? 0.0 : SkewDegrees(matrix), keySkew);
    if (skew > kSkewToleranceDegrees) NoteSkew(id, skew);
    BindPropertyAnimation(node->Visibility, (std::string(id.GetChars()) + "/visibility").c_str(), nullptr);
    node->StorePivotsAndLimitsInProperties();
    return true;
}

} // namespace Tessarine::fbx
