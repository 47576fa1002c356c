// Converting a scene, or the nodes below one node, from one length unit into another.

#include <cstring>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxNodeCurveCollector.h"
#include "sdk/fbx/animation/FbxNodeLimitsHelper.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUnitScale.h"

namespace Tessarine::fbx {

namespace {

void ScaleVectorProperty(FbxDouble3Property& property, double factor)
{
    FbxWriteDouble3(property, FbxReadDouble3(property) * factor);
}

FbxAffineMatrix Translation(const FbxVec4d& v) { return FbxAffineMatrix(v, FbxVec4d(), FbxVec4d(1.0, 1.0, 1.0)); }
FbxAffineMatrix Scaling(const FbxVec4d& v) { return FbxAffineMatrix(FbxVec4d(), FbxVec4d(), v); }
FbxAffineMatrix Rotation(const FbxVec4d& euler) { return FbxAffineMatrix(FbxVec4d(), euler, FbxVec4d(1.0, 1.0, 1.0)); }
FbxAffineMatrix UniformScaling(double factor) { return Scaling(FbxVec4d(factor, factor, factor)); }

// T(p) x rotation x inverse(T(p)): a rotation about the point p.
FbxAffineMatrix RotationAbout(const FbxVec4d& pivot, const FbxAffineMatrix& rotation)
{
    // The point p maps to itself: it is moved to the origin, rotated there and moved back, so only
    // points away from p change place.
    return Translation(pivot).Multiply(rotation).Multiply(Translation(pivot).Inverse());
}

// These hold one number each. "cylinder_axis" has three and is scaled separately in
// ConvertLightSizes.
const char* const kLightSizeProperties[] = {"illuminanceAt", "disc_radius",     "cylinder_radius",
                                            "sphere_radius", "rectangle_width", "rectangle_length"};

} // namespace

// Converts the whole scene into this unit by scaling the root's children; the root keeps its own
// transform. When the scene already has this unit, only the unit settings are written. The factor
// is source over target: from metres (100 cm) into centimetres (1 cm) it is 100 / 1 = 100, so a
// translation of 2 becomes 200.
void FbxUnitScale::ConvertScene(FbxScene* scene, const FbxUnitConversionOptions* options) const
{
    if (scene == nullptr) return;
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings == nullptr) return;
    const FbxUnitScale source(settings->GetSystemUnit());
    if (source != *this) {
        // The multiplier goes in before ConvertNodeHierarchy reads the children's local
        // transforms, so those transforms are taken from scalings that already include it.
        ApplyMultiplierToScaling(scene->GetRootNode(), true);
        ConvertNodeHierarchy(scene->GetRootNode(), source, false, options);
        ConvertPoses(scene, GetConversionFactorFrom(source));
    }
    // The source unit was copied out before this point; it is recorded as the original unit while
    // the system unit moves on to the target. Both take centimetres per unit only, not the
    // multiplier.
    settings->WriteOriginalUnit(source.centimetresPerUnit);
    settings->WriteSystemUnit(centimetresPerUnit);
}

// Works on nodes alone: poses, unit settings and the multiplier on the direct children are left to
// the caller, which also has to name the source unit.
void FbxUnitScale::ConvertChildren(FbxNode* root, const FbxUnitScale& source,
                                   const FbxUnitConversionOptions* options) const
{
    ConvertNodeHierarchy(root, source, false, options);
}

// Puts the conversion into the scaling of one extra root instead of into its children. The root's
// name must contain "Fbx_Root"; otherwise, or when the units already match, nothing is changed.
// Unlike ConvertScene it does not write the original unit.
void FbxUnitScale::ConvertSceneWithRoot(FbxScene* scene, FbxNode* root, const FbxUnitConversionOptions* options) const
{
    if (scene == nullptr || root == nullptr) return;
    const char* name = root->GetName();
    if (name == nullptr || std::strstr(name, "Fbx_Root") == nullptr) return;
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings == nullptr) return;
    const FbxUnitScale source(settings->GetSystemUnit());
    if (source == *this) return;
    const double factor = GetConversionFactorFrom(source);
    // This replaces the root's scaling, so the multiplier has to follow it or it would be lost.
    // With factor 100 and multiplier 2 the scaling is first 100, then 200.
    FbxWriteDouble3(root->LclScaling, FbxVec4d(factor, factor, factor));
    ApplyMultiplierToScaling(root, false);
    // With true, the children keep their translations, scalings and pivots, as the root above them
    // now carries the factor. Passing false here would scale them twice.
    ConvertNodeHierarchy(root, source, true, options);
    ConvertPoses(scene, factor);
    settings->WriteSystemUnit(centimetresPerUnit);
}

// Works in two passes. The first scales the direct children of root and fixes their pivots, and is
// skipped when root itself carries the factor. The second runs in both cases and converts what the
// descendants hold in lengths, which a node's scaling does not reach. Null options mean that every
// conversion is on.
void FbxUnitScale::ConvertNodeHierarchy(FbxNode* root, const FbxUnitScale& source, bool rootAlreadyScaled,
                                        const FbxUnitConversionOptions* options) const
{
    if (root == nullptr || source == *this) return;
    const FbxUnitConversionOptions& settings = options != nullptr ? *options : FbxUnitConversionOptions::Defaults();
    const double factor = GetConversionFactorFrom(source);
    FbxNodeCurveCollector collector;

    if (!rootAlreadyScaled) {
        collector.Collect(root, FbxNodeCurveCollector::eChildren);
        const std::vector<FbxNode*>& nodes = collector.GetNodes();
        // The local transforms have to be taken before any curve, translation or scaling changes,
        // because AdjustPivots rebuilds the scaled node from them. Entry i belongs to nodes[i].
        std::vector<FbxAffineMatrix> before;
        before.reserve(nodes.size());
        for (FbxNode* node : nodes)
            before.push_back(node->EvaluateLocalTransform(FbxTickTime(FbxTickTime::kInfinite), 0, false, true));
        const auto& scalings = collector.GetScalingCurveNodes();
        const auto& translations = collector.GetTranslationCurveNodes();
        ScaleCurveNodes(scalings.data(), static_cast<int32_t>(scalings.size()), factor);
        ScaleCurveNodes(translations.data(), static_cast<int32_t>(translations.size()), factor);
        ScaleTranslationAndScaling(nodes.data(), static_cast<int32_t>(nodes.size()), factor);
        // Comes after the scaling: AdjustPivots expects translation and scaling that already
        // include the factor. It is also the last use of this node list, since the collector is
        // filled again below.
        for (size_t i = 0; i < nodes.size(); ++i) AdjustPivots(nodes[i], factor, before[i]);

        if (settings.compensateNonInheritingScale) {
            collector.Collect(root, FbxNodeCurveCollector::eNonInheritingScale);
            const auto& rrsScalings = collector.GetScalingCurveNodes();
            const auto& rrsNodes = collector.GetNodes();
            ScaleCurveNodes(rrsScalings.data(), static_cast<int32_t>(rrsScalings.size()), factor);
            // ApplyMultiplierToScaling reaches direct children at most, so for these deeper nodes
            // the multiplier is brought in here together with the factor.
            ScaleScaling(rrsNodes.data(), static_cast<int32_t>(rrsNodes.size()), multiplier * factor);
        }
    }

    collector.Collect(root, FbxNodeCurveCollector::eDescendants);
    for (FbxNode* node : collector.GetNodes()) {
        if (settings.scaleLimits) ScaleLimits(node, factor);
        if (settings.convertClusters) ConvertClusters(node, factor);
        if (settings.convertLightIntensity) ConvertLightIntensity(node, factor);
        if (settings.convertLightSizes) ConvertLightSizes(node, factor);
        if (settings.convertCameraClipPlanes) ConvertCameraPlanes(node, factor);
    }
}

// With children set, only the direct children of node are scaled and node itself is not; otherwise
// only node is. A multiplier of 1 changes nothing and returns early.
void FbxUnitScale::ApplyMultiplierToScaling(FbxNode* node, bool children) const
{
    if (node == nullptr || multiplier == 1.0) return;
    if (!children) {
        ScaleVectorProperty(node->LclScaling, multiplier);
        return;
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (FbxNode* child = node->GetChild(i)) ScaleVectorProperty(child->LclScaling, multiplier);
    }
}

void FbxUnitScale::ScaleTranslationAndScaling(FbxNode* const* nodes, int32_t count, double factor)
{
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i] == nullptr) continue;
        ScaleVectorProperty(nodes[i]->LclTranslation, factor);
        ScaleVectorProperty(nodes[i]->LclScaling, factor);
    }
}

void FbxUnitScale::ScaleScaling(FbxNode* const* nodes, int32_t count, double factor)
{
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i] != nullptr) ScaleVectorProperty(nodes[i]->LclScaling, factor);
    }
}

// Each of the three channels has a value of its own besides its curve, and both are scaled so that
// they stay in step. A channel without a valid property is passed over together with its curve.
void FbxUnitScale::ScaleCurveNodes(FbxAnimCurveNode* const* curveNodes, int32_t count, double factor)
{
    for (int32_t i = 0; i < count; ++i) {
        FbxAnimCurveNode* curveNode = curveNodes[i];
        if (curveNode == nullptr) continue;
        for (int32_t channel = 0; channel < 3; ++channel) {
            FbxObjectProperty property = curveNode->GetChannel(channel);
            if (!property.IsValid()) continue;
            property.SetDouble(property.GetDouble() * factor);
            FbxScaleCurveKeys(curveNode->GetCurve(channel), static_cast<float>(factor), true);
        }
    }
}

// Recomputes rotation pivot, rotation offset and scaling offset so that the node's new local
// transform equals the uniform scaling times localBefore. The three steps depend on each other in
// this order: the offset needs the new pivot, and the scaling offset needs both. Translation and
// scaling must already include the factor, while localBefore must not.
void FbxUnitScale::AdjustPivots(FbxNode* node, double factor, const FbxAffineMatrix& localBefore)
{
    if (node == nullptr) return;
    const FbxVec4d translation = FbxReadDouble3(node->LclTranslation);
    const FbxVec4d scaling = FbxReadDouble3(node->LclScaling);
    const FbxVec4d offset = node->PivotRotationOffset(0);
    const FbxVec4d pivot = node->PivotRotationPivot(0);
    const FbxVec4d scalingPivot = node->PivotScalingPivot(0);
    // Pre-rotation, rotation and post-rotation act as one rotation about the pivot. They hold no
    // lengths, so the factor leaves them alone.
    const FbxAffineMatrix rotation = Rotation(node->PivotPreRotation(0))
                                             .Multiply(Rotation(FbxReadDouble3(node->LclRotation)))
                                             .Multiply(Rotation(node->PivotPostRotation(0)));

    // Where the rotation pivot lands once the node is scaled, taken back into the node's frame.
    const FbxAffineMatrix scaled = UniformScaling(factor)
                                           .Multiply(Translation(translation / factor))
                                           .Multiply(Translation(offset))
                                           .Multiply(RotationAbout(pivot, rotation));
    const FbxAffineMatrix current =
            Translation(translation).Multiply(Translation(offset)).Multiply(RotationAbout(pivot, rotation));
    // With no rotation and no offset, a pivot at x = 1 and factor 100 give x = 100. The
    // translation drops out, because both matrices contain the same scaled one.
    FbxVec4d newPivot = current.Inverse().TransformPoint(scaled.TransformPoint(pivot));
    // The point transform is meant for x, y and z only, so the fourth component is carried over
    // from the old pivot. The offsets below do the same.
    newPivot.w = pivot.w;
    node->AssignPivotRotationPivot(0, newPivot);

    // The offset that keeps the rotation where it was about the new pivot.
    const FbxAffineMatrix keep = Translation(offset)
                                         .Multiply(RotationAbout(pivot, rotation))
                                         .Multiply(RotationAbout(newPivot, rotation).Inverse());
    // Both rotations are the same and cancel, which leaves a pure translation. Without any
    // rotation it is simply the old offset.
    FbxVec4d newOffset = keep.GetTranslation();
    newOffset.w = offset.w;
    node->AssignPivotRotationOffset(0, newOffset);

    // The scaling offset that makes up the rest of the scaled former transform.
    const FbxAffineMatrix rotated =
            Translation(translation).Multiply(Translation(newOffset)).Multiply(RotationAbout(newPivot, rotation));
    // The scaling read here already includes the factor, which matches the uniform scaling in the
    // product below, so the two cancel and a translation remains.
    const FbxAffineMatrix scalingPart =
            Translation(scalingPivot).Multiply(Scaling(scaling)).Multiply(Translation(scalingPivot).Inverse());
    FbxVec4d scalingOffset = rotated.Inverse()
                                     .Multiply(UniformScaling(factor))
                                     .Multiply(localBefore)
                                     .Multiply(scalingPart.Inverse())
                                     .GetTranslation();
    scalingOffset.w = node->PivotScalingOffset(0).w;
    node->AssignPivotScalingOffset(0, scalingOffset);
}

// Scales translation and scaling limits. Rotation limits are angles and do not depend on the
// length unit, so they are not touched.
void FbxUnitScale::ScaleLimits(FbxNode* node, double factor)
{
    if (node == nullptr) return;
    // Limits at zero stay zero; they are read without making the node a transform record of its own (most nodes
    // have no limits and none).
    const FbxNodeTransformRecord& record = static_cast<const FbxNode*>(node)->GetTransformRecord();
    // True only when all three axes are zero at both ends. Limits from 0 to 5 on one axis are
    // therefore still converted.
    const auto isZero = [](const FbxTransformLimits& limits) {
        const FbxVec4d& low = limits.MinVector();
        const FbxVec4d& high = limits.MaxVector();
        return low.x == 0.0 && low.y == 0.0 && low.z == 0.0 && high.x == 0.0 && high.y == 0.0 && high.z == 0.0;
    };
    FbxNodeLimitsHelper helper(node);
    for (int32_t kind : {FbxNodeLimitsHelper::eScaling, FbxNodeLimitsHelper::eTranslation}) {
        if (isZero(kind == FbxNodeLimitsHelper::eScaling ? record.GetScalingLimits() : record.GetTranslationLimits()))
            continue;
        FbxVec4d minimum;
        FbxVec4d maximum;
        // Limits the helper does not deliver are left as they are, instead of being overwritten
        // with the empty vectors above.
        if (!helper.GetLimits(kind, minimum, maximum)) continue;
        FbxVec4d newMinimum = minimum * factor;
        FbxVec4d newMaximum = maximum * factor;
        newMinimum.w = minimum.w;
        newMaximum.w = maximum.w;
        helper.SetLimits(kind, newMinimum, newMaximum);
    }
}

void FbxUnitScale::ConvertPoses(FbxScene* scene, double factor)
{
    FbxConvertPoseEntries(scene, FbxMatrix4x4(UniformScaling(factor)), true);
}

void FbxUnitScale::ConvertClusters(FbxNode* node, double factor)
{
    FbxConvertClusterMatrices(node, UniformScaling(factor));
}

// Raises the intensity by the power of the distance at which the light fades, so that lit objects
// look the same once all distances have grown by the factor. With factor 100, decay 1 gives 100,
// decay 2 gives 10000 and decay 3 gives 1000000.
void FbxUnitScale::ConvertLightIntensity(FbxNode* node, double factor)
{
    FbxLight* light = node != nullptr ? node->GetLight() : nullptr;
    if (light == nullptr) return;
    int32_t decay = 0;
    light->DecayType.Get(decay);
    double multiply = 1.0;
    if (decay == 1) multiply = factor;
    else if (decay == 2) multiply = factor * factor;
    else if (decay == 3) multiply = factor * factor * factor;
    // Covers lights with any other decay value, whose strength does not depend on distance, and a
    // factor of exactly 1.
    if (multiply == 1.0) return;
    auto* scene = static_cast<FbxScene*>(node->GetScene());
    if (scene == nullptr) return;
    // The intensity can be animated separately in every layer of every stack, so each curve node
    // found has its value and its keys scaled. Layers without one are passed over.
    for (int32_t s = 0; s < scene->GetAnimStackCount(); ++s) {
        auto* stack = dynamic_cast<FbxAnimStack*>(scene->GetAnimStack(s));
        if (stack == nullptr) continue;
        for (int32_t l = 0; l < stack->GetLayerCount(); ++l) {
            FbxAnimLayer* layer = stack->GetLayer(l);
            auto* curveNode = static_cast<FbxAnimCurveNode*>(light->Intensity.GetCurveNodeInLayer(layer, false));
            if (curveNode == nullptr) continue;
            curveNode->SetChannelValue(0, static_cast<float>(curveNode->GetChannelValue(0, 0.0f) * multiply));
            FbxScaleCurveKeys(curveNode->GetCurve(0), static_cast<float>(multiply), false);
        }
    }
}

void FbxUnitScale::ConvertLightSizes(FbxNode* node, double factor)
{
    FbxLight* light = node != nullptr ? node->GetLight() : nullptr;
    if (light == nullptr) return;
    for (const char* name : kLightSizeProperties) {
        FbxObjectProperty property = light->FindProperty(name, true);
        // A light need not have all of these properties; those it lacks are skipped.
        if (property.IsValid()) property.SetDouble(property.GetDouble() * factor);
    }
    FbxObjectProperty axis = light->FindProperty("cylinder_axis", true);
    if (axis.IsValid()) {
        double values[3] = {0.0, 0.0, 0.0};
        axis.GetDouble3(values);
        for (double& value : values) value *= factor;
        axis.SetDouble3(values);
    }
}

void FbxUnitScale::ConvertCameraPlanes(FbxNode* node, double factor)
{
    FbxCamera* camera = node != nullptr ? node->GetCamera() : nullptr;
    if (camera == nullptr) return;
    // Both planes take the same factor, so the ratio of far to near, and with it the depth
    // precision, stays as it was.
    for (int32_t row : {FbxCamera::NearPlane, FbxCamera::FarPlane}) {
        FbxObjectProperty property = camera->Property(row);
        property.SetDouble(property.GetDouble() * factor);
    }
}

} // namespace Tessarine::fbx
