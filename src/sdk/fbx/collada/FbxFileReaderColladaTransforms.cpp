// The transform elements of a COLLADA <node> (<translate>, <rotate>, <scale>, <matrix>, <lookat>, <skew>) mapped
// onto the FBX node's transform pipeline.
//
// When the elements carry the sids that Maya-style exporters give each stage and their counts fit the pipeline
// (ColladaDom::CountTransformElements), each element goes to its own node property and its animation is bound
// there. Otherwise the product of all elements is computed and baked into "Lcl Translation", "Lcl Rotation" and
// "Lcl Scaling", with a warning; only <matrix> animation is bound then.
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
#include "sdk/fbx/scene/FbxNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
    static constexpr int kOrders[6][4] = {{0, 1, 2, 0}, {0, 2, 1, 1}, {1, 2, 0, 2},
                                          {1, 0, 2, 3}, {2, 0, 1, 4}, {2, 1, 0, 5}};
    int order = 0;
    if (axes.size() == 3) {
        for (const auto& row : kOrders) {
            if (axes[0] == row[0] && axes[1] == row[1] && axes[2] == row[2]) order = row[3];
        }
    }
    node->AssignPivotRotationOrder(0, order);
}

bool FbxFileReaderCollada::ReadLookAt(xmlNodePtr nodeElement, FbxVec4d& eye, FbxVec4d& interest, FbxVec4d& up,
                                      FbxAffineMatrix& matrix)
{
    xmlNodePtr lookAt = ColladaDom::FindChildElement(nodeElement, "lookat");
    if (lookAt == nullptr) return false;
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
        std::string text = "The <lookat> of node \"";
        text += ColladaDom::GetAttribute(nodeElement, "id").GetChars();
        text += "\" has no defined direction (eye on the interest point, or an up vector that is zero or along the "
                "line of sight): the identity is used.";
        PostWarning(text.c_str());
        return true;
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

bool FbxFileReaderCollada::ApplyTransforms(xmlNodePtr nodeElement, FbxNode* node)
{
    if (nodeElement == nullptr || node == nullptr) return false;
    node->SetTransformInheritType(1);
    const FbxText id = ColladaDom::GetAttribute(nodeElement, "id");
    const bool compatible = ColladaDom::CountTransformElements(nodeElement);
    FbxAffineMatrix matrix;
    std::vector<int> axes;
    double keySkew = 0.0;

    // The children from the last to the first: each element's matrix goes on the left of the product gathered so
    // far, so that the result is M1 x M2 x ... x Mn in document order.
    for (xmlNodePtr child = nodeElement->last; child != nullptr; child = child->prev) {
        if (child->type != XML_ELEMENT_NODE) continue;
        FbxText name;
        ColladaDom::GetElementName(child, name);
        const FbxText sid = ColladaDom::GetAttribute(child, "sid");

        if (name == "perspective" || name == "skew") {
            PostWarning((std::string("<") + name.GetChars() + "> is not supported.").c_str());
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
            matrix = element.Multiply(matrix);
            for (const char* target : {"matrix", "transform"}) {
                if (!BindMatrixAnimation(node, (std::string(id.GetChars()) + "/" + target).c_str(), keySkew))
                    SetCorrupted(child, "its animation does not hold 4x4 matrices");
            }
        } else if (name == "rotate") {
            if (compatible) {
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
                    BindPropertyAnimation(node->LclRotation, TargetPath(id, sid, ".ANGLE").c_str(), kComponents[axis]);
                } else {
                    double value[4];
                    ReadTransformValues(child, value, 4);
                    if (value[3] != 0.0) {
                        PostWarning(
                                (std::string("Unknown <rotate> element with SID \"") + sid.GetChars() + "\"").c_str());
                    }
                }
            } else {
                double value[4];
                ReadTransformValues(child, value, 4);
                FbxQuat rotation;
                if (value[3] != 0.0 && AxisAngleQuaternion(value, rotation)) {
                    FbxAffineMatrix element;
                    element.SetRotationQuaternion(rotation);
                    matrix = element.Multiply(matrix);
                }
            }
        } else if (name == "scale") {
            double value[3];
            ReadTransformValues(child, value, 3);
            const FbxVec4d scaling{value[0], value[1], value[2], 0.0};
            if (compatible) {
                if (sid.IsEmpty() || sid == "scale") {
                    WriteVector(node->LclScaling, scaling);
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid).c_str(), nullptr);
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid, ".X").c_str(), "X");
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid, ".Y").c_str(), "Y");
                    BindPropertyAnimation(node->LclScaling, TargetPath(id, sid, ".Z").c_str(), "Z");
                } else {
                    PostWarning((std::string("Unknown <scale> element with SID \"") + sid.GetChars() + "\"").c_str());
                }
            } else if (!(value[0] == 1.0 && value[1] == 1.0 && value[2] == 1.0)) {
                const FbxAffineMatrix element(FbxVec4d{}, FbxVec4d{}, scaling);
                matrix = element.Multiply(matrix);
            }
        } else if (name == "translate") {
            double value[3];
            ReadTransformValues(child, value, 3);
            const FbxVec4d offset{value[0], value[1], value[2], 0.0};
            const bool zero = value[0] == 0.0 && value[1] == 0.0 && value[2] == 0.0;
            if (compatible) {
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
                    if (sid == "origin") {
                        // An origin moves the keys with it.
                        ColladaDom::OffsetTranslationCurves(node, offset);
                    } else {
                        BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid).c_str(), nullptr);
                        BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid, ".X").c_str(), "X");
                        BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid, ".Y").c_str(), "Y");
                        BindPropertyAnimation(node->LclTranslation, TargetPath(id, sid, ".Z").c_str(), "Z");
                    }
                    break;
                }
                default:
                    if (!zero) {
                        PostWarning((std::string("Unknown <translate> element with SID \"") + sid.GetChars() + "\"")
                                            .c_str());
                    }
                    break;
                }
            } else if (!zero) {
                const FbxAffineMatrix element(offset, FbxVec4d{}, FbxVec4d{1.0, 1.0, 1.0, 0.0});
                matrix = element.Multiply(matrix);
            }
        } else if (name == "instance_geometry" || name == "extra" || name == "instance_camera"
                   || name == "instance_light" || name == "instance_controller" || name == "boundingbox"
                   || name == "node" || name == "lookat" || name == "instance_node" || name == "asset") {
            // Not transforms.
        } else {
            PostError((std::string("Structure ") + name.GetChars() + " unknown\n").c_str());
            return false;
        }
    }

    if (!compatible) {
        // A zero scaling leaves no rotation to find: its angles come out as no numbers and are taken as 0.
        FbxVec4d euler = matrix.GetRotationEuler();
        euler.ZeroNonFinite();
        WriteVector(node->LclTranslation, matrix.GetTranslation());
        WriteVector(node->LclRotation, euler);
        node->SetRotationActive(true);
        WriteVector(node->LclScaling, matrix.GetScaling());
        std::string text = "The transform of node \"";
        text += id.GetChars();
        text += "\" is not compatible with FBX, so it is baked into TRS.";
        PostWarning(text.c_str());
    }
    // A skewed matrix (at rest or at a key) has no translation, rotation and scaling that make it: the node is
    // drawn with the nearest square one, and the log says by how much it is off.
    const double skew = std::max(compatible ? 0.0 : SkewDegrees(matrix), keySkew);
    if (skew > kSkewToleranceDegrees) {
        char degrees[32];
        std::snprintf(degrees, sizeof(degrees), "%.1f", skew);
        PostWarning((std::string("The transform of node \"") + id.GetChars() + "\" is skewed (its axes up to "
                     + degrees + " degrees off square): a node's translation, rotation and scaling cannot hold it, "
                     "so the node is drawn without the skew")
                            .c_str());
    }
    BindPropertyAnimation(node->Visibility, (std::string(id.GetChars()) + "/visibility").c_str(), nullptr);
    AssignRotationOrderFromAxes(node, axes);
    node->StorePivotsAndLimitsInProperties();
    return true;
}

} // namespace Tessarine::fbx
