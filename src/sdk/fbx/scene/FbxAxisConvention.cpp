/*
 * Re-expresses a scene in another axis convention, where a convention is a signed assignment of X,
 * Y and Z to the up, front and coordinate roles. ConvertScene and ConvertSceneWithRoot read the
 * source convention from the global settings, build a conversion from it, hand the node work to
 * ConvertNodes and the poses to ConvertPoses, and store the target convention last. Two forms of
 * the same conversion run side by side: a matrix for rotations, points and bind matrices, and
 * per-axis sign factors for translations, curves and limits, which must stay separate per channel.
 * Both come from the same six values, so a change to one form has to be mirrored in the other.
 */
#include "sdk/fbx/scene/FbxAxisConvention.h"

#include <climits>
#include <cstring>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxNodeCurveCollector.h"
#include "sdk/fbx/animation/FbxNodeLimitsHelper.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// The six values of each preset: up axis, up sign, front axis, front sign, coordinate axis, coordinate sign.
constexpr int32_t kPresets[FbxAxisConvention::kPresetCount][6] = {
        {2, 1, 1, -1, 0, 1}, {1, 1, 2, 1, 0, 1},  {2, 1, 1, -1, 0, 1}, {1, 1, 2, 1, 0, 1},
        {1, 1, 2, 1, 0, 1},  {1, 1, 2, 1, 0, -1}, {1, 1, 2, 1, 0, -1},
};

// The parity terms of the handedness: a = -1 for neighbouring up and front axes, +1 otherwise; b = the sign of
// (up axis - front axis).
int32_t HandednessTerms(int32_t upAxis, int32_t frontAxis)
{
    // The product is +1 when front follows up in the cycle X, Y, Z, X and -1 when it precedes it.
    // Up Y and front Z give difference -1, a = -1, b = -1, so +1; up Z and front Y give a = -1, b
    // = 1, so -1; up X and front Z give a = 1, b = -1, so -1.
    const int32_t difference = upAxis - frontAxis;
    const int32_t a = SaturatingAbs(difference) == 1 ? -1 : 1;
    const int32_t b = difference >= 0 ? 1 : -1;
    return a * b;
}

FbxAffineMatrix TranslationMatrix(const FbxVec4d& translation)
{
    FbxAffineMatrix matrix;
    // The fourth component is forced to 1 whatever w the caller's vector carries.
    matrix.SetTranslationRow(FbxVec4d(translation.x, translation.y, translation.z, 1.0));
    return matrix;
}

// The curves of the three channels of a translation curve node move with their axes: the curve of each source
// axis goes to the channel of its target axis, negated where the target's sign factor is -1; the default values
// are mapped alike.
void ConvertTranslationCurveNode(FbxAnimCurveNode* curveNode, const FbxAxisConvention& target,
                                 const FbxAxisConvention& source, const int32_t factors[3])
{
    // A channel without a valid property counts as 0 in the mapping below.
    double values[3] = {0.0, 0.0, 0.0};
    for (int32_t channel = 0; channel < 3; ++channel) {
        const FbxObjectProperty property = curveNode->GetChannel(channel);
        if (property.IsValid()) values[channel] = property.GetDouble();
    }
    // All three values are read before any is written, since each target channel may take its
    // value from a different source channel. From preset 0 to preset 1, (1, 2, 3) becomes (1, 3,
    // -2).
    const FbxVec4d mapped = target.ConvertVector(source, FbxVec4d(values[0], values[1], values[2]));
    for (int32_t channel = 0; channel < 3; ++channel) curveNode->SetChannelValue(channel, mapped[channel]);

    // Curves are detached in a pass of their own before any is attached again. With a swap such as
    // Y and Z, connecting inside this loop would put a moved curve on a channel that has yet to be
    // read, and it would be picked up a second time.
    FbxAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
    for (int32_t channel = 0; channel < 3; ++channel) {
        if (!curveNode->GetChannel(channel).IsValid()) continue;
        curves[channel] = curveNode->GetCurve(channel);
        if (curves[channel] != nullptr) curveNode->DisconnectFromChannel(curves[channel], channel);
    }
    const int32_t sourceAxes[3] = {source.upAxis, source.frontAxis, source.coordAxis};
    const int32_t targetAxes[3] = {target.upAxis, target.frontAxis, target.coordAxis};
    // Source and target axes are paired by role. From preset 0 to preset 1 the up role moves the Z
    // curve to Y, the front role moves the Y curve to Z, and the coordinate role leaves X in
    // place.
    for (int32_t role = 0; role < 3; ++role) {
        FbxAnimCurve* curve = curves[sourceAxes[role]];
        if (curve == nullptr) continue;
        const int32_t channel = targetAxes[role];
        // The factors are indexed by the target axis, so the lookup uses the channel the curve
        // goes to and not the one it came from.
        if (factors[channel] < 0) FbxScaleCurveKeys(curve, -1.0f, true);
        curveNode->ConnectToChannel(curve, channel);
    }
}

// Translation limits follow their axes; where an axis changes direction the bounds change places and sign so
// that they keep bounding the converted values.
void ConvertTranslationLimits(FbxNode* node, const FbxAxisConvention& target, const FbxAxisConvention& source,
                              const int32_t factors[3])
{
    FbxNodeLimitsHelper helper(node);
    FbxVec4d minimum;
    FbxVec4d maximum;
    // A node for which the helper reports no translation limits is left untouched, including its
    // enable flags.
    if (!helper.GetLimits(FbxNodeLimitsHelper::eTranslation, minimum, maximum)) return;
    FbxTransformLimits& limits = node->GetTranslationLimits();
    bool minEnabled[3];
    bool maxEnabled[3];
    // The enable flags are copied first because the role loop writes to the same limits object it
    // would otherwise still be reading from.
    for (int axis = 0; axis < 3; ++axis) {
        minEnabled[axis] = limits.GetMinEnabled(axis);
        maxEnabled[axis] = limits.GetMaxEnabled(axis);
    }
    const int32_t sourceAxes[3] = {source.upAxis, source.frontAxis, source.coordAxis};
    const int32_t targetAxes[3] = {target.upAxis, target.frontAxis, target.coordAxis};
    FbxVec4d newMinimum = minimum;
    FbxVec4d newMaximum = maximum;
    for (int role = 0; role < 3; ++role) {
        const int from = sourceAxes[role];
        const int to = targetAxes[role];
        // Negation reverses the order of a range, so each bound and its enable flag come from the
        // opposite end. A source range of -1 to 5 becomes -5 to 1, and a range limited only from
        // above becomes one limited only from below.
        const bool flip = factors[to] < 0;
        newMinimum[to] = flip ? -maximum[from] : minimum[from];
        newMaximum[to] = flip ? -minimum[from] : maximum[from];
        limits.SetMinEnabled(to, flip ? maxEnabled[from] : minEnabled[from]);
        limits.SetMaxEnabled(to, flip ? minEnabled[from] : maxEnabled[from]);
    }
    helper.SetLimits(FbxNodeLimitsHelper::eTranslation, newMinimum, newMaximum);
    // The node also keeps the enable flags as six separate members. They are refreshed from the
    // limits object after SetLimits so that both places agree.
    FbxNode::FbxBoolMember* minFlags[3] = {&node->TranslationMinX, &node->TranslationMinY, &node->TranslationMinZ};
    FbxNode::FbxBoolMember* maxFlags[3] = {&node->TranslationMaxX, &node->TranslationMaxY, &node->TranslationMaxZ};
    for (int axis = 0; axis < 3; ++axis) {
        minFlags[axis]->Set(limits.GetMinEnabled(axis));
        maxFlags[axis]->Set(limits.GetMaxEnabled(axis));
    }
}

} // namespace

FbxVec4d FbxReadDouble3(const FbxDouble3Property& property)
{
    double values[3] = {0.0, 0.0, 0.0};
    property.Get(values);
    return {values[0], values[1], values[2]};
}

void FbxWriteDouble3(FbxDouble3Property& property, const FbxVec4d& value)
{
    const double values[3] = {value.x, value.y, value.z};
    property.Set(values);
}

void FbxConvertClusterMatrices(FbxNode* node, const FbxAffineMatrix& conversion)
{
    // A null node is accepted and treated like one without geometry.
    FbxGeometry* geometry = node != nullptr ? node->GetGeometry() : nullptr;
    if (geometry == nullptr) return;
    const int32_t skins = geometry->GetDeformerCount(FbxDeformer::eSkin);
    for (int32_t s = 0; s < skins; ++s) {
        auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(s, FbxDeformer::eSkin));
        if (skin == nullptr) continue;
        for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
            FbxCluster* cluster = skin->GetCluster(c);
            if (cluster == nullptr) continue;
            FbxAffineMatrix matrix;
            // The conversion is the left operand in all three products. One scratch matrix can
            // serve the three getters because each product is stored before the next getter runs.
            cluster->StoreMeshBindMatrix(conversion.Multiply(cluster->GetTransformMatrix(matrix)));
            cluster->StoreLinkBindMatrix(conversion.Multiply(cluster->GetTransformLinkMatrix(matrix)));
            cluster->StoreAssociateModelMatrix(conversion.Multiply(cluster->GetTransformAssociateModelMatrix(matrix)));
        }
    }
}

// Codes 3 and -3 both give 2. Code 0 gives -1, so callers have to clamp the result before indexing
// with it, as the constructor from codes does.
int32_t AxisCodeToIndex(int32_t code) { return SaturatingAbs(code) - 1; }

int32_t SaturatingAbs(int32_t value)
{
    // Negating the most negative int overflows, which is undefined behaviour, so that value is
    // handled before the negation.
    if (value == INT32_MIN) return INT32_MAX;
    return value < 0 ? -value : value;
}

void FbxScaleCurveKeys(FbxAnimCurve* curve, float factor, bool bracket)
{
    if (curve == nullptr || curve->KeyGetCount() <= 0) return;
    if (bracket) curve->KeyModifyBegin();
    const int32_t count = curve->KeyGetCount();
    for (int32_t key = 0; key < count; ++key) {
        curve->KeyMultValue(key, factor);
        // Derivatives are scaled with the values so that the tangents keep fitting the keys; with
        // a factor of -1 the whole curve is mirrored and not just its key points.
        curve->KeyMultDerivative(key, factor);
    }
    if (bracket) curve->KeyModifyEnd();
}

FbxAxisConvention::FbxAxisConvention() : FbxAxisConvention(FromPreset(kDefaultPreset)) {}

FbxAxisConvention FbxAxisConvention::FromPreset(int32_t index)
{
    if (index < 0 || index >= kPresetCount) index = kDefaultPreset;
    // The columns are read in the order given at kPresets; the values are taken as they stand,
    // without a check that they agree with each other.
    const int32_t* v = kPresets[index];
    FbxAxisConventionValues values;
    values.upAxis = v[0];
    values.upSign = v[1];
    values.frontAxis = v[2];
    values.frontSign = v[3];
    values.coordAxis = v[4];
    values.coordSign = v[5];
    return FbxAxisConvention(values);
}

FbxAxisConvention::FbxAxisConvention(int32_t upCode, int32_t frontCode, int32_t coordSystem)
{
    // Codes beyond the three axes are held to the last one so that every value stays an axis.
    const auto clampIndex = [](int32_t index, int32_t count) {
        // Code 0 arrives here as index -1 and is held to the first entry, so an up code of 0 means
        // positive X.
        return index < 0 ? 0 : (index >= count ? count - 1 : index);
    };
    int32_t axes[3] = {0, 1, 2};
    upAxis = axes[clampIndex(AxisCodeToIndex(upCode), 3)];
    upSign = upCode >= 0 ? 1 : -1;
    int32_t remaining[2];
    int32_t count = 0;
    // The two axes left over keep their X, Y, Z order, which is what gives front codes 1 and 2
    // their meaning. The front code picks one and the coordinate axis is the other, so the three
    // axes are always distinct.
    for (int32_t axis : axes)
        if (axis != upAxis) remaining[count++] = axis;
    const int32_t frontIndex = clampIndex(AxisCodeToIndex(frontCode), 2);
    frontAxis = remaining[frontIndex];
    coordAxis = remaining[1 - frontIndex];
    frontSign = frontCode >= 0 ? 1 : -1;
    const int32_t c = coordSystem == 0 ? 1 : -1;
    // The coordinate sign is the one free value that can produce the requested handedness. Codes
    // 3, -2, 0 give up Z, front -Y and terms of -1, so the sign is -1 * 1 * -1 * 1 = 1, which is
    // preset 0. As each factor is +1 or -1, GetCoordSystem gets the handedness back by multiplying
    // the same terms again.
    coordSign = frontSign * upSign * HandednessTerms(upAxis, frontAxis) * c;
}

bool FbxAxisConvention::operator==(const FbxAxisConvention& other) const
{
    // The casts select the comparison of the base values; comparing the derived objects here would
    // call this operator again without end.
    return static_cast<const FbxAxisConventionValues&>(*this) == static_cast<const FbxAxisConventionValues&>(other);
}

int32_t FbxAxisConvention::GetUpVector(int32_t& sign) const
{
    sign = upSign;
    // The code itself is positive even for a negative direction. To feed it back to the
    // constructor from codes, multiply it by the sign.
    return upAxis == 0 ? 1 : (upAxis == 2 ? 3 : 2);
}

int32_t FbxAxisConvention::GetFrontVector(int32_t& sign) const
{
    sign = frontSign;
    if (frontAxis == 0) return 1;
    if (frontAxis == 2) return 2;
    // Front Y is the first of the remaining axes Y and Z when X is up, and the second of X and Y
    // when Z is up. X and Z need no such test because they come first and last whichever axis is
    // removed.
    return upAxis == 0 ? 1 : 2;
}

int32_t FbxAxisConvention::GetCoordSystem() const
{
    return coordSign * frontSign * upSign * HandednessTerms(upAxis, frontAxis) != 1 ? 1 : 0;
}

void FbxAxisConvention::GetMatrix(FbxAffineMatrix& out) const
{
    out.SetIdentity();
    double* data = out.GetData();
    // The ones that SetIdentity put on the diagonal are cleared because the signs below may land
    // in other columns. The fourth row and column stay those of the identity, so the matrix
    // carries no translation.
    for (int row = 0; row < 3; ++row) data[row * 4 + row] = 0.0;
    // Elements are addressed as row * 4 + column. Preset 0 gives the rows (1, 0, 0), (0, 0, 1) and
    // (0, -1, 0).
    data[0 * 4 + coordAxis] = coordSign;
    data[1 * 4 + upAxis] = upSign;
    data[2 * 4 + frontAxis] = frontSign;
}

FbxAffineMatrix FbxAxisConvention::GetConversionMatrix(const FbxAxisConvention& source) const
{
    FbxAffineMatrix target;
    FbxAffineMatrix from;
    GetMatrix(target);
    source.GetMatrix(from);
    // With three distinct axes both matrices are signed permutations, so the inverse exists and
    // the product is again a signed permutation. Equal conventions give the identity.
    return target.Multiply(from.Inverse());
}

FbxMatrix4x4 FbxAxisConvention::GetConversionMatrix4x4(const FbxAxisConvention& source) const
{
    return FbxMatrix4x4(GetConversionMatrix(source));
}

void FbxAxisConvention::GetSignFactors(const FbxAxisConvention& source, int32_t factors[3]) const
{
    factors[0] = factors[1] = factors[2] = 1;
    // The slot is the target axis, while the sign compares the same role in both conventions;
    // equal signs give +1 even when the role moves to another axis.
    factors[upAxis] = upSign * source.upSign;
    factors[frontAxis] = frontSign * source.frontSign;
    factors[coordAxis] = coordSign * source.coordSign;
}

FbxVec4d FbxAxisConvention::ConvertVector(const FbxAxisConvention& source, const FbxVec4d& value) const
{
    int32_t factors[3];
    GetSignFactors(source, factors);
    // Starting from a copy keeps w; the three axis components are then read from value and never
    // from the partly written result.
    FbxVec4d result = value;
    result[upAxis] = factors[upAxis] * value[source.upAxis];
    result[frontAxis] = factors[frontAxis] * value[source.frontAxis];
    result[coordAxis] = factors[coordAxis] * value[source.coordAxis];
    return result;
}

void FbxAxisConvention::ConvertNodes(FbxNode* root, const FbxAxisConvention& source, bool camerasAndClustersOnly) const
{
    if (root == nullptr || source == *this) return;
    const FbxAffineMatrix conversion = GetConversionMatrix(source);
    int32_t factors[3];
    GetSignFactors(source, factors);
    FbxNodeCurveCollector collector;

    if (!camerasAndClustersOnly) {
        // Only the direct children need their transforms converted, since nodes further down are
        // placed relative to them and follow along.
        collector.Collect(root, FbxNodeCurveCollector::eChildren);
        for (FbxAnimCurveNode* curveNode : collector.GetTranslationCurveNodes())
            ConvertTranslationCurveNode(curveNode, *this, source, factors);
        for (FbxNode* node : collector.GetNodes())
            FbxWriteDouble3(node->LclTranslation, ConvertVector(source, FbxReadDouble3(node->LclTranslation)));
        for (FbxNode* node : collector.GetNodes()) {
            // The conversion is carried by the pre-rotation, which needs rotation to be active.
            // Pre-rotation, post-rotation and rotation order are zeroed first so that values
            // stored while it was inactive do not start to take effect.
            if (!node->GetRotationActive()) {
                const FbxVec4d zero(0.0, 0.0, 0.0, 0.0);
                node->SetPreRotation(0, zero);
                node->AssignPivotPostRotation(0, zero);
                node->AssignPivotRotationOrder(0, 0);
                node->SetRotationActiveProperty(true);
            }
            // Placing the conversion in front of the existing pre-rotation leaves the node's local
            // rotation and its curves unchanged.
            node->SetPreRotation(0, conversion.RotateEuler(node->PivotPreRotation(0)));
            const FbxVec4d offset = node->PivotRotationOffset(0);
            const FbxVec4d pivot = node->PivotRotationPivot(0);
            // The pivot itself is kept, so the offset absorbs its change: new offset plus pivot
            // equals the converted offset plus the converted pivot. With Z mapped to Y, offset 0
            // and pivot (0, 0, 5) give (0, 5, 0) - (0, 0, 5) = (0, 5, -5).
            FbxVec4d newOffset = conversion.Multiply(TranslationMatrix(offset)).GetTranslation()
                                 + conversion.Multiply(TranslationMatrix(pivot)).GetTranslation() - pivot;
            // The additions above also combine the w components, so the original w is put back.
            newOffset.w = offset.w;
            node->AssignPivotRotationOffset(0, newOffset);
            ConvertTranslationLimits(node, *this, source, factors);
        }
    }

    // This pass runs in both modes, because the camera points and bind matrices are stored as
    // values of their own and do not follow a change made to a parent node.
    collector.Collect(root, FbxNodeCurveCollector::eDescendants);
    for (FbxNode* node : collector.GetNodes()) {
        if (FbxCamera* camera = node->GetCamera()) {
            for (int32_t row : {FbxCamera::Position, FbxCamera::UpVector, FbxCamera::InterestPosition}) {
                FbxObjectProperty property = camera->Property(row);
                double values[3] = {0.0, 0.0, 0.0};
                property.GetDouble3(values);
                // The conversion has no translation part, so the up vector can go through the same
                // point transform as the two positions without being shifted.
                const FbxVec4d moved = conversion.TransformPoint(FbxVec4d(values[0], values[1], values[2]));
                const double written[3] = {moved.x, moved.y, moved.z};
                property.SetDouble3(written);
            }
        }
        FbxConvertClusterMatrices(node, conversion);
    }
}

void FbxAxisConvention::ConvertChildren(FbxNode* root, const FbxAxisConvention& source) const
{
    ConvertNodes(root, source, false);
}

void FbxAxisConvention::ConvertScene(FbxScene* scene) const
{
    if (scene == nullptr) return;
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings == nullptr) return;
    const FbxAxisConvention source(settings->GetAxisSystem());
    if (source == *this) return;
    ConvertNodes(scene->GetRootNode(), source, false);
    ConvertPoses(scene, GetConversionMatrix4x4(source));
    // Storing the convention last marks the scene as converted: a second call finds source equal
    // to target and returns before anything is converted twice.
    settings->WriteAxisConvention(*this);
}

void FbxAxisConvention::ConvertSceneWithRoot(FbxScene* scene, FbxNode* root) const
{
    if (scene == nullptr || root == nullptr) return;
    const char* name = root->GetName();
    // The name only has to contain the text, at any position. A root that fails the test leaves
    // the scene and its settings unchanged.
    if (name == nullptr || std::strstr(name, "Fbx_Root") == nullptr) return;
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings == nullptr) return;
    const FbxAxisConvention source(settings->GetAxisSystem());
    if (source == *this) return;
    const FbxAffineMatrix conversion = GetConversionMatrix(source);
    // The rotation is replaced, not combined with an earlier one. As the children inherit it,
    // ConvertNodes is then asked to skip them; converting them too would apply the conversion
    // twice.
    FbxWriteDouble3(root->LclRotation, conversion.GetRotationEuler());
    ConvertNodes(root, source, true);
    ConvertPoses(scene, FbxMatrix4x4(conversion));
    settings->WriteAxisConvention(*this);
}

} // namespace Tessarine::fbx
