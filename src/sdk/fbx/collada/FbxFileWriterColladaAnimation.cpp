// The animation pass of the COLLADA writer: "library_animations" for every node whose transform, visibility,
// light, camera or blend-shape channels are keyed on the export layer.
//
// Transforms are written curve by curve ("translate.X", "rotateY.ANGLE", "scale.Z" ...) through
// ColladaAnimationElement, or, with the single matrix option, as one "matrix" channel per node sampled at the
// writer's period over the node's animation span. The sampling is bounded: a period that is not a positive
// finite time falls back to 1/30 s, and a span that would need more than kMaxMatrixSamples samples is sampled
// with a longer period (with a warning) so that the pass always ends.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxLegacyCurve.h"
#include "sdk/fbx/collada/ColladaAnimation.h"
#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include <libxml/tree.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Tessarine::fbx {

namespace {

// One row ties a keyed node channel to its place in the output: the first two strings find the
// curve, the last two join into the path it is written to, so {"Lcl Rotation", "Y", "rotateY",
// "ANGLE"} gives "rotateY.ANGLE".
struct TransformChannel {
    const char* property;
    const char* channel;
    const char* sid;
    const char* parameter;
};

// Row order is output order in WriteNodeAnimation. The "sid" and "parameter" strings have to match
// the sids of the transform elements the node itself is written with, otherwise the channels point
// at nothing. The table is used only when transforms are not written as a single matrix.
constexpr TransformChannel kTransformChannels[] = {
    {"Lcl Translation", "X", "translate", "X"}, {"Lcl Translation", "Y", "translate", "Y"},
    {"Lcl Translation", "Z", "translate", "Z"}, {"Lcl Rotation", "X", "rotateX", "ANGLE"},
    {"Lcl Rotation", "Y", "rotateY", "ANGLE"},  {"Lcl Rotation", "Z", "rotateZ", "ANGLE"},
    {"Lcl Scaling", "X", "scale", "X"},         {"Lcl Scaling", "Y", "scale", "Y"},
    {"Lcl Scaling", "Z", "scale", "Z"},
};

// Narrows a found object to a curve. Callers treat null as "no curve", which KeyCount turns into 0
// keys.
FbxAnimCurve* AsCurve(FbxObject* object)
{
    return FbxDeformCast<FbxAnimCurve>(object);
}

// The curve of the property's channel (channel 0 for null) on the layer, never created.
FbxAnimCurve* PropertyCurve(const FbxObjectProperty& property, FbxAnimLayer* layer, const char* channel)
{
    if (!property.IsValid() || layer == nullptr) return nullptr;
    return AsCurve(property.GetChannelCurve(reinterpret_cast<FbxObject*>(layer), channel, false));
}

// Accepts null so that a lookup and its key test fit in one expression. Two thresholds are used
// with it: more than 0 keys means "animated", while at least 2 keys are needed before a curve gets
// a channel of its own.
int32_t KeyCount(const FbxAnimCurve* curve)
{
    return curve != nullptr ? curve->KeyGetCount() : 0;
}

// Whether a channel curve of the property's curve node on the layer holds a key (channel -1: any channel).
bool PropertyHasKeys(const FbxObjectProperty& property, FbxAnimLayer* layer, int channel)
{
    // An invalid property or a missing export layer counts as not animated, so callers need no
    // checks of their own.
    if (!property.IsValid() || layer == nullptr) return false;
    auto* curveNode = FbxDeformCast<FbxAnimCurveNode>(
            property.GetCurveNodeInLayer(reinterpret_cast<FbxObject*>(layer), false));
    if (curveNode == nullptr) return false;
    const int32_t channels = static_cast<int32_t>(curveNode->GetChannelsCount());
    for (int32_t c = 0; c < channels; ++c) {
        // A channel index at or beyond the node's channel count matches nothing and the result is
        // false. One key on one curve is enough for true.
        if (channel >= 0 && c != channel) continue;
        const int32_t curves = curveNode->CountCurves(c);
        for (int32_t i = 0; i < curves; ++i) {
            if (KeyCount(curveNode->GetCurve(c, i)) > 0) return true;
        }
    }
    return false;
}

// The "" content may leave an empty text node under the new element, depending on libxml2. Code
// that asks whether the element is still empty therefore has to look for element children, as
// WriteAnimations does, and not at the raw child pointer.
xmlNodePtr NewEmptyChild(xmlNodePtr parent, const char* name)
{
    return xmlNewChild(parent, nullptr, BAD_CAST name, BAD_CAST "");
}

// The source is referenced by URL, so sourceId must be the same reserved id that the matching
// source element was written with. libxml2 copies attribute values, so the temporary text from
// MakeUrl may die at the end of the statement.
void AddSamplerInput(xmlNodePtr sampler, const char* semantic, const FbxText& sourceId)
{
    xmlNodePtr input = xmlNewChild(sampler, nullptr, BAD_CAST "input", nullptr);
    xmlNewProp(input, BAD_CAST "semantic", BAD_CAST semantic);
    xmlNewProp(input, BAD_CAST "source", BAD_CAST ColladaDom::MakeUrl(sourceId.GetChars()).GetChars());
}

// The two attributes differ in form: "source" is a URL to the sampler, "target" is a plain address
// such as "light1/color.R" and must not go through MakeUrl.
void AddChannel(xmlNodePtr parent, const FbxText& samplerId, const FbxText& target)
{
    xmlNodePtr channel = xmlNewChild(parent, nullptr, BAD_CAST "channel", nullptr);
    xmlNewProp(channel, BAD_CAST "source", BAD_CAST ColladaDom::MakeUrl(samplerId.GetChars()).GetChars());
    xmlNewProp(channel, BAD_CAST "target", BAD_CAST target.GetChars());
}

// Any value other than constant or cubic is written as LINEAR, so every key gets a valid name and
// the interpolation source stays as long as the time source.
const char* InterpolationName(uint32_t interpolation)
{
    switch (interpolation) {
    case kFbxKeyInterpolationConstant: return "STEP";
    case kFbxKeyInterpolationCubic: return "BEZIER";
    default: return "LINEAR";
    }
}

// Whether a blend-shape channel of the geometry has a keyed "DeformPercent" in any layer: morph weights are
// animated on the deformer's channels, neither on the node nor on its attribute.
bool HasAnimatedBlendShape(FbxGeometry* geometry)
{
    const int32_t blendShapes = geometry != nullptr ? geometry->GetDeformerCount(FbxGeometry::eBlendShape) : 0;
    for (int32_t i = 0; i < blendShapes; ++i) {
        auto* blendShape = FbxDeformCast<FbxBlendShape>(geometry->GetDeformer(i, FbxGeometry::eBlendShape));
        const int32_t channels = blendShape != nullptr ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int32_t j = 0; j < channels; ++j) {
            if (HasAnimatedProperty(blendShape->GetBlendShapeChannel(j))) return true;
        }
    }
    return false;
}

} // namespace

// Gives the tick distance between matrix samples: the period itself while the span fits in
// kMaxMatrixSamples, otherwise the smallest whole step that fits. With a limit of 5, a span of 100
// and a period of 10, 11 samples would be needed; the step becomes ceil(100 / 4) = 25, giving 0,
// 25, 50, 75 and 100. The result is always positive, which the caller's loop relies on to advance.
// "widened" may be null.
int64_t FbxFileWriterCollada::MatrixSamplingStep(int64_t start, int64_t stop, int64_t period, bool* widened)
{
    if (widened != nullptr) *widened = false;
    // A period that is not a positive time (a "FrameRate" of 0, below 0 or NaN) samples at 30 per second.
    if (period <= 0) period = FbxTickTime::kTicksPerSecond / 30;
    // An empty or reversed span needs no limit. The caller's loop then takes one sample when both
    // ends are equal and none when stop lies before start.
    if (stop <= start) return period;
    // The span in ticks may exceed what int64 holds (infinite ends): measured in long double.
    const long double span = static_cast<long double>(stop) - static_cast<long double>(start);
    // The + 1 counts the sample at the start: a span of 100 with a period of 10 has 10 intervals
    // but 11 samples.
    const long double samples = span / static_cast<long double>(period) + 1.0L;
    if (samples <= static_cast<long double>(kMaxMatrixSamples)) return period;
    if (widened != nullptr) *widened = true;
    // N samples enclose N - 1 intervals, hence the - 1. Rounding up keeps the count within the
    // limit; rounding down could add a sample beyond it.
    const long double step = std::ceil(span / static_cast<long double>(kMaxMatrixSamples - 1));
    // Converting a floating value beyond the int64 range is undefined, so the step is clamped
    // first. The test is >= because, where long double is no wider than double, the int64 maximum
    // rounds up to 2^63, which itself does not fit.
    if (step >= static_cast<long double>(std::numeric_limits<int64_t>::max())) {
        return std::numeric_limits<int64_t>::max();
    }
    return static_cast<int64_t>(step);
}

// True from a single key on any axis. This and the rotation and scaling tests decide in
// WriteNodeAnimation whether a matrix channel is sampled at all.
bool FbxFileWriterCollada::IsTranslationAnimated(FbxNode* node)
{
    return node != nullptr && PropertyHasKeys(node->LclTranslation, m_exportLayer, -1);
}

bool FbxFileWriterCollada::IsRotationAnimated(FbxNode* node)
{
    return node != nullptr && PropertyHasKeys(node->LclRotation, m_exportLayer, -1);
}

bool FbxFileWriterCollada::IsScalingAnimated(FbxNode* node)
{
    return node != nullptr && PropertyHasKeys(node->LclScaling, m_exportLayer, -1);
}

// Tests one axis, 0 for X to 2 for Z. The range check has to come before the lookup because the
// index goes straight into a three-entry name table; anything outside gives false.
bool FbxFileWriterCollada::IsRotationChannelAnimated(FbxNode* node, int channel)
{
    if (node == nullptr || channel < 0 || channel > 2) return false;
    static const char* const kNames[] = {"X", "Y", "Z"};
    return KeyCount(PropertyCurve(node->LclRotation, m_exportLayer, kNames[channel])) > 0;
}

// Walks the hierarchy below and including root, and gives each node with some keyed property one
// "animation" element for WriteNodeAnimation to fill. A null root is success with nothing written.
// False is returned only when a node fails, after the writer's status has been set, and the
// remaining nodes are then not visited.
bool FbxFileWriterCollada::WriteAnimations(FbxNode* root)
{
    if (root == nullptr) return true;
    // Depth first in child order, with an explicit stack: a deep hierarchy does not deepen the call stack.
    std::vector<FbxNode*> pending{root};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        const FbxNodeAttribute* attribute = node->GetNodeAttribute();
        // This test is broader than what gets written: it reacts to any animated property of the
        // node, its attribute or its blend shapes, including ones WriteNodeAnimation has no
        // channel for. That is why the element may still be empty afterwards.
        if (HasAnimatedProperty(node) || (attribute != nullptr && HasAnimatedProperty(attribute)) ||
            HasAnimatedBlendShape(node->GetMesh())) {
            xmlNodePtr element = NewEmptyChild(GetLibrary("library_animations"), "animation");
            xmlNewProp(element, BAD_CAST "id", BAD_CAST DerivedId(node, "-anim").GetChars());
            xmlNewProp(element, BAD_CAST "name", BAD_CAST node->GetName());
            if (!WriteNodeAnimation(node, element)) {
                SetStatus(false);
                return false;
            }
            // An <animation> must hold something: a node whose channels all went elsewhere (decomposed transform
            // curves are siblings) or were too short to write leaves no empty element behind.
            if (xmlFirstElementChild(element) == nullptr) {
                // Unlinking must come first: xmlFreeNode releases the node but does not detach it
                // from its parent, which would be left with a dangling child pointer.
                xmlUnlinkNode(element);
                xmlFreeNode(element);
            }
        }
        // Children are pushed last to first because the stack pops from the back: for A, B, C the
        // push order is C, B, A and A is visited next. Null children are dropped here, since
        // popped entries are used without a check.
        for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) {
            if (FbxNode* child = node->GetChild(i)) pending.push_back(child);
        }
    }
    return true;
}

// Writes the node's channels in a fixed order: transform, visibility, then those of its light,
// camera or mesh attribute. Decomposed transform curves go directly into the library, all others
// become children of "animation". Curves with fewer than two keys are left out, as one key
// describes no change.
bool FbxFileWriterCollada::WriteNodeAnimation(FbxNode* node, ColladaXmlNode* animation)
{
    const FbxText nodeId = ObjectId(node);

    // Transforms.
    if (!SingleMatrix()) {
        for (const TransformChannel& row : kTransformChannels) {
            FbxAnimCurve* curve = PropertyCurve(node->FindProperty(row.property), m_exportLayer, row.channel);
            if (KeyCount(curve) < 2) continue;
            ColladaAnimationElement element;
            element.SetFromCurve(curve, 1.0);
            const FbxText path = FbxText(row.sid) + "." + row.parameter;
            // The element's ids are its base followed by fixed suffixes: a base whose derived ids are all free.
            FbxText base = ReserveId((nodeId + "-" + path).GetChars());
            while (!ReserveDerivedIds(base)) base = ReserveId((nodeId + "-" + path).GetChars());
            element.Write(GetLibrary("library_animations"), nodeId.GetChars(), path.GetChars(), base.GetChars());
        }
    } else if (IsTranslationAnimated(node) || IsRotationAnimated(node) || IsScalingAnimated(node)) {
        WriteMatrixAnimation(node, animation);
    }

    // Visibility.
    if (FbxAnimCurve* curve = PropertyCurve(node->FindProperty("Visibility"), m_exportLayer, nullptr);
        KeyCount(curve) >= 2) {
        WritePropertyAnimation(animation, nodeId, curve, "visibility", "", false, false);
    }

    const FbxNodeAttribute* attribute = node->GetNodeAttribute();
    const int32_t type = attribute != nullptr ? attribute->GetAttributeType() : 0;
    if (type == static_cast<int32_t>(FbxAttributeType::Light)) {
        FbxLight* light = node->GetLight();
        const FbxText lightId = LightElementId(node);
        static const char* const kChannels[] = {"X", "Y", "Z"};
        static const char* const kColours[] = {"R", "G", "B"};
        // Each colour component is written as its own animation, so a light keyed only in green
        // yields just "color.G". The X, Y and Z channel names of the property map to R, G and B by
        // position.
        for (int c = 0; light != nullptr && c < 3; ++c) {
            FbxAnimCurve* curve = PropertyCurve(light->Color, m_exportLayer, kChannels[c]);
            if (KeyCount(curve) >= 2) {
                WritePropertyAnimation(animation, lightId, curve, "color", kColours[c], false, false);
            }
        }
        if (light != nullptr) {
            if (FbxAnimCurve* curve = PropertyCurve(light->Intensity, m_exportLayer, nullptr); KeyCount(curve) >= 2) {
                // Only the intensity is passed as a percentage: a key of 50 is written as 0.5. The
                // angle below is written unscaled.
                WritePropertyAnimation(animation, lightId, curve, "intensity", "", false, true);
            }
            if (FbxAnimCurve* curve = PropertyCurve(light->OuterAngle, m_exportLayer, nullptr); KeyCount(curve) >= 2) {
                WritePropertyAnimation(animation, lightId, curve, "angle", "", false, false);
            }
        }
    } else if (type == static_cast<int32_t>(FbxAttributeType::Camera)) {
        WriteCameraAnimation(node, animation, CameraElementId(node));
    } else if (type == static_cast<int32_t>(FbxAttributeType::Mesh)) {
        FbxGeometry* geometry = node->GetGeometry();
        const FbxText weightsId = MorphWeightsSourceId(node);
        const int32_t blendShapes = geometry != nullptr ? geometry->GetDeformerCount(FbxGeometry::eBlendShape) : 0;
        for (int32_t i = 0; i < blendShapes; ++i) {
            auto* blendShape = FbxDeformCast<FbxBlendShape>(geometry->GetDeformer(i, FbxGeometry::eBlendShape));
            const int32_t channels = blendShape != nullptr ? blendShape->GetBlendShapeChannelCount() : 0;
            for (int32_t j = 0; j < channels; ++j) {
                // Missing channels and channels without enough keys are skipped without
                // renumbering. The indices i and j in "Weight_i_j" stay those of the geometry, so
                // the third channel of the first blend shape is "Weight_0_2" even if the first two
                // are not animated.
                if (blendShape->GetBlendShapeChannel(j) == nullptr) continue;
                FbxAnimCurve* curve = geometry->GetShapeChannel(i, j, m_exportLayer, false);
                if (KeyCount(curve) < 2) continue;
                const FbxText sub = FbxText("Weight_") + ToText(static_cast<int>(i)) + "_" +
                                    ToText(static_cast<int>(j));
                WritePropertyAnimation(animation, weightsId, curve, "", sub.GetChars(), true, false);
            }
        }
    }
    return true;
}

// Claims every id that the element writes from this base. An id counts as free only when ReserveId
// hands back exactly the text asked for; a different result means it was taken. The suffix list
// has to stay in step with those ColladaAnimationElement appends.
bool FbxFileWriterCollada::ReserveDerivedIds(const FbxText& base)
{
    for (const char* suffix : {"-input", "-output", "-interpolation", "-intan", "-outtan"}) {
        const FbxText wanted = base + suffix;
        if (ReserveId(wanted.GetChars()) != wanted) return false;
    }
    return true;
}

// Samples the node's local matrix over its animation span and writes time, matrix and
// interpolation sources, a sampler joining them, and one channel to the node's "matrix". The three
// sources run in parallel, so every sample must add exactly one entry to each vector.
void FbxFileWriterCollada::WriteMatrixAnimation(FbxNode* node, ColladaXmlNode* animation)
{
    const FbxText nodeId = ObjectId(node);
    // The span starts out reversed, start at plus and stop at minus infinity. If the interval
    // query leaves it untouched, the sampling loop does not run and the sources are written with a
    // count of 0.
    FbxTickTimeSpan span{FbxTickTime(FbxTickTime::kInfinite), FbxTickTime(FbxTickTime::kMinusInfinite)};
    node->GetAnimationInterval(span, m_exportStack);
    const int64_t start = span.GetStart().Get();
    const int64_t stop = span.GetStop().Get();
    bool widened = false;
    const int64_t step = MatrixSamplingStep(start, stop, m_samplingPeriod.Get(), &widened);
    if (widened) {
        ReportWarning((FbxText("The animation of node \"") + node->GetName() +
                       "\" spans more samples than can be written; it is sampled with a longer period")
                              .GetChars());
    }

    std::vector<double> times;
    std::vector<FbxText> interpolations;
    std::vector<FbxAffineMatrix> matrices;
    FbxNode* parent = node->GetParent();
    for (int64_t t = start; t <= stop; ) {
        const FbxTickTime time(t);
        times.push_back(time.GetSecondsDouble());
        interpolations.emplace_back("LINEAR");
        const FbxAffineMatrix global = node->EvaluateGlobalTransform(time, 1);
        // The local matrix is derived as inverse(parent global) times node global. Both must be
        // evaluated at the same time, or the parent's own motion would leak into the child.
        // Without a parent the global matrix already is the local one.
        if (parent != nullptr) {
            const FbxAffineMatrix parentInverse = parent->EvaluateGlobalTransform(time, 1).Inverse();
            matrices.push_back(parentInverse.Multiply(global));
        } else {
            matrices.push_back(global);
        }
        // Tested before advancing, so t never steps past stop and the addition cannot overflow
        // near the int64 limit. For 0 to 25 with a step of 10 the samples are 0, 10 and 20; at 20
        // only 5 ticks remain and the loop ends. For 0 to 30 the sample at 30 is included.
        if (stop - t < step) break;
        t += step;
    }

    xmlNodePtr element = NewEmptyChild(animation, "animation");
    const FbxText inputId = ReserveId((nodeId + "-Matrix-animation-input").GetChars());
    const FbxText outputId = ReserveId((nodeId + "-Matrix-animation-output-transform").GetChars());
    const FbxText interpolationId = ReserveId((nodeId + "-Interpolations").GetChars());
    const FbxText samplerId = ReserveId((nodeId + "-Matrix-animation-transform").GetChars());
    const FbxText timeName("TIME");
    const int count = static_cast<int>(times.size());
    // data() of an empty vector may be null. These statics give the source writers a valid address
    // to receive together with a count of 0.
    static const double kNoValue = 0.0;
    static const FbxText kNoText;
    static const FbxAffineMatrix kNoMatrix;
    ColladaDom::AddDoubleSource(element, inputId.GetChars(), &timeName, 1, count ? times.data() : &kNoValue, count,
                                true);
    ColladaDom::AddAffineMatrixSource(element, outputId.GetChars(), count ? matrices.data() : &kNoMatrix, count);
    ColladaDom::AddNameSource(element, interpolationId.GetChars(), count ? interpolations.data() : &kNoText, count,
                              "name", true);
    xmlNodePtr sampler = xmlNewChild(element, nullptr, BAD_CAST "sampler", nullptr);
    xmlNewProp(sampler, BAD_CAST "id", BAD_CAST samplerId.GetChars());
    AddSamplerInput(sampler, "INPUT", inputId);
    AddSamplerInput(sampler, "OUTPUT", outputId);
    AddSamplerInput(sampler, "INTERPOLATION", interpolationId);
    AddChannel(element, samplerId, nodeId + "/matrix");
}

// Writes the keyed view angle under the name the camera element uses for it, "xfov" or "yfov",
// chosen by aperture mode. Modes 0 to 2 copy angle curves as they are; mode 3 has its keys on the
// focal length and needs a converted curve. Nothing is written for other modes or for a projection
// value other than 0.
void FbxFileWriterCollada::WriteCameraAnimation(FbxNode* node, ColladaXmlNode* animation, const FbxText& cameraId)
{
    FbxCamera* camera = node->GetCamera();
    if (camera == nullptr) return;
    if (FbxCamera::ReadEnum(camera->Property(FbxCamera::CameraProjectionType)) != 0) return; // orthographic
    auto write = [&](FbxAnimCurve* curve, const char* name) {
        if (KeyCount(curve) >= 2) WritePropertyAnimation(animation, cameraId, curve, name, "", false, false);
    };
    switch (camera->ReadApertureMode()) {
    case 2: write(PropertyCurve(camera->Property(FbxCamera::FieldOfView), m_exportLayer, nullptr), "yfov"); break;
    case 1: write(PropertyCurve(camera->Property(FbxCamera::FieldOfView), m_exportLayer, nullptr), "xfov"); break;
    // This mode keys the two angles separately, so either, both or neither channel may be written,
    // depending on which curve has two keys.
    case 0:
        write(PropertyCurve(camera->Property(FbxCamera::FieldOfViewX), m_exportLayer, nullptr), "xfov");
        write(PropertyCurve(camera->Property(FbxCamera::FieldOfViewY), m_exportLayer, nullptr), "yfov");
        break;
    case 3: {
        FbxAnimCurve* focal = PropertyCurve(camera->Property(FbxCamera::FocalLength), m_exportLayer, nullptr);
        // Checked before the temporary curve is made, so a camera without focal length animation
        // creates no object and reports no warning.
        if (KeyCount(focal) < 2) break;
        FbxAnimCurve* fov = FbxAnimCurve::Create(node->GetManager(), "tmpFOV");
        if (fov == nullptr) break;
        ConvertFocalLengthCurveToFov(fov, focal, camera);
        ReportWarning("Camera Focal Length converted to Field Of View");
        // The camera element of a focal-length camera holds the angle as "xfov": the keys go where it is.
        write(fov, "xfov");
        // The temporary curve may be destroyed only after the write. WritePropertyAnimation has
        // read its keys into its own arrays by the time it returns, so nothing written refers to
        // the curve.
        fov->Destroy();
        break;
    }
    default: break;
    }
}

// Rebuilds the focal length curve key by key as an angle curve, keeping times and interpolation.
// The angle does not depend linearly on the focal length, so values go through the camera's
// ComputeFieldOfView and slopes cannot simply be copied. Does nothing if an argument is null.
void FbxFileWriterCollada::ConvertFocalLengthCurveToFov(FbxAnimCurve* fov, FbxAnimCurve* focal,
                                                        const FbxCamera* camera)
{
    if (fov == nullptr || focal == nullptr || camera == nullptr) return;
    auto angle = [camera](double focalLength) { return camera->ComputeFieldOfView(focalLength); };
    const int32_t n = focal->KeyGetCount();
    fov->KeyModifyBegin();
    for (int32_t i = 0; i < n; ++i) {
        const FbxTickTime time = focal->KeyGetTime(i);
        const double value = focal->KeyGetValue(i);
        const int32_t index = fov->KeyAdd(time);
        // A key that cannot be added is dropped and the rest still converted. The setters below
        // use the returned index, not i, because the two differ once a key has been dropped.
        if (index < 0) continue;
        fov->KeySetValue(index, static_cast<float>(angle(value)));
        const uint32_t interpolation = focal->KeyGetInterpolation(i);
        fov->KeySetInterpolation(index, interpolation);
        if (interpolation != kFbxKeyInterpolationCubic || (focal->KeyGetTangentMode(i, false) & 0x400u) == 0) continue;
        // User tangents: the slope of the angle over the same stretch the focal length's tangent covers.
        if (i < n - 1) {
            // Seconds covered by the right tangent. For keys at 1 s and 3 s with weight 0.25,
            // delta is 0.5; with value 50 and a derivative of 8 the tangent ends at 54, and the
            // new slope is (angle(54) - angle(50)) / 0.5. The last key has no stretch to its right
            // and is left out.
            const double delta = (focal->KeyGetTime(i + 1).GetSecondsDouble() - time.GetSecondsDouble()) *
                                 focal->KeyGetRightTangentWeight(i);
            if (delta != 0.0) {
                const double slope = (angle(value + delta * focal->KeyGetRightDerivative(i)) - angle(value)) / delta;
                fov->KeySetRightDerivative(index, static_cast<float>(slope));
            }
        }
        if (i > 0) {
            // Mirrors the right side, going back in time: the tangent's start is value - delta *
            // derivative, and the difference is still taken later minus earlier so that the sign
            // of the slope is kept. A delta of 0 is skipped to avoid dividing by it.
            const double delta = (time.GetSecondsDouble() - focal->KeyGetTime(i - 1).GetSecondsDouble()) *
                                 focal->KeyGetLeftTangentWeight(i);
            if (delta != 0.0) {
                const double slope = (angle(value) - angle(value - delta * focal->KeyGetLeftDerivative(i))) / delta;
                fov->KeySetLeftDerivative(index, static_cast<float>(slope));
            }
        }
    }
    fov->KeyModifyEnd();
}

// Writes one curve as a nested "animation" with time, value, tangent and interpolation sources.
// The morph flag selects the target form "id(sub)" and ignores the name, otherwise it is "id/name"
// or "id/name.sub" and name must not be null. Morph and percent both divide by 100. A missing
// element, curve or target id is skipped and still counts as success.
bool FbxFileWriterCollada::WritePropertyAnimation(ColladaXmlNode* animation, const FbxText& targetId,
                                                  FbxAnimCurve* curve, const char* name, const char* sub, bool morph,
                                                  bool percent)
{
    if (animation == nullptr || curve == nullptr || targetId.IsEmpty()) return true;
    xmlNodePtr element = NewEmptyChild(animation, "animation");
    const FbxText subText(sub ? sub : "");
    const FbxText stem = (name != nullptr && name[0] != '\0') ? targetId + "-" + name : targetId;
    // The sub name goes at the very end so that components of one property do not share ids:
    // light1, "color" and "R" give "light1-color-animation-inputR". Each id is reserved once and
    // kept, because asking again would return a different one.
    auto id = [&](const char* suffix) { return ReserveId((stem + suffix + subText).GetChars()); };
    const FbxText inputId = id("-animation-input");
    const FbxText outputId = id("-animation-output");
    const FbxText inTangentId = id("-animation-intan");
    const FbxText outTangentId = id("-animation-outtan");
    const FbxText interpolationId = id("-animation-interpolation");
    const FbxText samplerId = id("-animation");
    FbxText target;
    if (morph) {
        target = targetId + "(" + subText + ")";
    } else {
        target = targetId + "/" + name;
        if (!subText.IsEmpty()) target += FbxText(".") + subText;
    }

    const int32_t n = curve->KeyGetCount();
    const double scale = (morph || percent) ? 100.0 : 1.0;
    std::vector<double> times(static_cast<size_t>(n)), outputs(times.size()), inTangents(times.size()),
            outTangents(times.size());
    std::vector<FbxText> interpolations(times.size());
    // All times are filled in before the main loop, since the right tangent of key k reads the
    // time of key k + 1.
    for (int32_t k = 0; k < n; ++k) times[k] = curve->KeyGetTime(k).GetSecondsDouble();
    for (int32_t k = 0; k < n; ++k) {
        outputs[k] = curve->KeyGetValue(k) / scale;
        // A tangent is written as a rise in value: derivative times weight times seconds to the
        // neighbouring key, in the same scale as the outputs. With derivative 30, weight 0.25, 2 s
        // and scale 100 this is 30 * 0.25 * 2 / 100 = 0.15. The first key has no left neighbour
        // and the last no right one, so those tangents are 0.
        inTangents[k] = k == 0 ? 0.0
                               : static_cast<double>(curve->KeyGetLeftDerivative(k)) *
                                         curve->KeyGetLeftTangentWeight(k) * (times[k] - times[k - 1]) / scale;
        outTangents[k] = k == n - 1 ? 0.0
                                    : static_cast<double>(curve->KeyGetRightDerivative(k)) *
                                              curve->KeyGetRightTangentWeight(k) * (times[k + 1] - times[k]) / scale;
        interpolations[k] = InterpolationName(curve->KeyGetInterpolation(k));
    }

    const FbxText timeName("TIME");
    // Without a sub name the value sources get no parameter name: the count is 0 although the
    // address of the empty text is still passed.
    const int paramCount = subText.IsEmpty() ? 0 : 1;
    static const double kNoValue = 0.0;
    static const FbxText kNoText;
    const auto data = [](const std::vector<double>& v) { return v.empty() ? &kNoValue : v.data(); };
    ColladaDom::AddDoubleSource(element, inputId.GetChars(), &timeName, 1, data(times), n, true);
    ColladaDom::AddDoubleSource(element, outputId.GetChars(), &subText, paramCount, data(outputs), n, true);
    ColladaDom::AddDoubleSource(element, inTangentId.GetChars(), &subText, paramCount, data(inTangents), n, true);
    ColladaDom::AddDoubleSource(element, outTangentId.GetChars(), &subText, paramCount, data(outTangents), n, true);
    ColladaDom::AddNameSource(element, interpolationId.GetChars(), n ? interpolations.data() : &kNoText, n, "name",
                              true);
    xmlNodePtr sampler = xmlNewChild(element, nullptr, BAD_CAST "sampler", nullptr);
    xmlNewProp(sampler, BAD_CAST "id", BAD_CAST samplerId.GetChars());
    AddSamplerInput(sampler, "INPUT", inputId);
    AddSamplerInput(sampler, "OUTPUT", outputId);
    AddSamplerInput(sampler, "IN_TANGENT", inTangentId);
    AddSamplerInput(sampler, "OUT_TANGENT", outTangentId);
    AddSamplerInput(sampler, "INTERPOLATION", interpolationId);
    // The channel refers to the sampler, which in turn refers to the five sources by id, so the
    // ids used here have to be those reserved at the top.
    AddChannel(element, samplerId, target);
    return true;
}

} // namespace Tessarine::fbx
