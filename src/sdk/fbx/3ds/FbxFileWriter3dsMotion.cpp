// The 3DS writer's lights, cameras and keyframer nodes. Every track is sampled at 30 frames per second from frame
// 0 to the node's last animated frame, one key per frame; a channel without a curve holds its static value.

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::fbx {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Indexed by the channel number given to SampleChannel, so the order must match the components of
// FbxVec4d.
const char* const kChannelNames[3] = {"X", "Y", "Z"};

// Turns a key index into curve time: frame 15 is half a second.
FbxTickTime FrameTime(int32_t frame)
{
    FbxTickTime time;
    time.SetFrame(frame, FbxTickTime::eFrames30);
    return time;
}

// An invalid property gives (0, 0, 0), so callers can pass the result of a FindProperty lookup
// without checking it first.
FbxVec4d StaticVector(const FbxObjectProperty& property)
{
    double v[3] = {0, 0, 0};
    if (property.IsValid()) property.GetDouble3(v);
    return FbxVec4d(v[0], v[1], v[2]);
}

// Maps the scene's Y-up axes to the file's Z-up axes: (x, y, z) becomes (x, -z, y), so (1, 2, 3)
// is written as (1, -3, 2). ConvertRotation and RotationKeys apply the same mapping to rotations;
// change all of them together, or positions and rotations no longer agree.
std::array<float, 3> PositionKey(const FbxVec4d& p)
{
    return {static_cast<float>(p[0]), static_cast<float>(-p[2]), static_cast<float>(p[1])};
}

// Swaps Y and Z like PositionKey but without the minus sign, since a scale factor has no direction
// along its axis.
std::array<float, 3> ScaleKey(const FbxVec4d& s)
{
    // Only a scale that is zero on all three axes becomes 1, which also covers the zeros read from
    // a missing property. A scale flattened on one or two axes is kept.
    if (std::fabs(s[0]) < 1e-5 && std::fabs(s[1]) < 1e-5 && std::fabs(s[2]) < 1e-5) return {1.0f, 1.0f, 1.0f};
    return {static_cast<float>(s[0]), static_cast<float>(s[2]), static_cast<float>(s[1])};
}

// Copies the components in order, with no axis swap; meant for colours, not for points.
std::array<float, 3> Float3(const FbxVec4d& v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Turns the point about the origin only. Callers that need a point relative to a node add the
// node's translation themselves.
FbxVec4d Rotate(const FbxVec4d& euler, const FbxVec4d& point)
{
    FbxAffineMatrix rotation;
    rotation.SetRotationEuler(euler);
    return rotation.TransformPoint(point);
}

// The horizontal field of view of a vertical one, through the film's aspect.
double HorizontalFieldOfView(double degrees, const FbxCamera* camera)
{
    // The aspect scales the tangent of the half angle, not the angle: with film twice as wide as
    // high and a squeeze ratio of 1, 90 degrees gives 2 * atan(1 * 2), about 126.87, not 180. A
    // zero film height falls back to an aspect of 1, which leaves the angle unchanged and avoids
    // the division.
    const double height = camera->ReadFilmHeight();
    const double aspect = height != 0.0 ? camera->ReadFilmWidth() / height * camera->ReadFilmSqueezeRatio() : 1.0;
    return 2.0 * std::atan(std::tan(degrees * kPi / 180.0 * 0.5) * aspect) * 180.0 / kPi;
}

} // namespace

// Applies PositionKey's axis change to a rotation. The vector part of the quaternion follows the
// same (x, -z, y) mapping and w stays, so the angle is kept and only its axis moves; the result
// goes back to Euler angles.
FbxVec4d FbxFileWriter3ds::ConvertRotation(const FbxVec4d& r)
{
    FbxAffineMatrix matrix;
    matrix.SetRotationPartFromEuler(r);
    const FbxQuat q = matrix.GetRotationPartQuaternion();
    FbxQuat converted(q[0], -q[2], q[1], q[3]);
    FbxAffineMatrix rebuilt;
    rebuilt.SetRotationQuaternion(converted);
    return rebuilt.GetRotationPartEuler();
}

// Gives one key per input rotation, each holding the turn since the key before it rather than an
// absolute orientation. The keys therefore depend on their order, and dropping or changing one
// alters every orientation after it. An empty input gives no keys.
std::vector<RotationKey3ds> FbxFileWriter3ds::RotationKeys(const std::vector<FbxVec4d>& eulers)
{
    std::vector<RotationKey3ds> keys;
    keys.reserve(eulers.size());
    FbxAffineMatrix previous;
    for (const FbxVec4d& euler : eulers) {
        FbxAffineMatrix current;
        current.SetRotationPartFromEuler(euler);
        // The rotation from the previous key to this one.
        const FbxAffineMatrix delta = current.Multiply(previous.Inverse());
        FbxQuat q = delta.GetRotationPartQuaternion();
        const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // Normalised so that w is the cosine of the half angle; the length test avoids dividing by
        // zero.
        if (length > 0.0) q = FbxQuat(q[0] / length, q[1] / length, q[2] / length, q[3] / length);
        RotationKey3ds key;
        // The clamp keeps rounding such as 1.0000000002 from turning acos into NaN. The angle is
        // in radians and negated: a delta of 90 degrees about scene Y has q = (0, 0.7071, 0,
        // 0.7071), giving an angle of -1.5708 and an axis of (0, 0, 0.7071) after the axis
        // mapping.
        key.angle = static_cast<float>(-2.0 * std::acos(std::clamp(q[3], -1.0, 1.0)));
        key.axis = {static_cast<float>(q[0]), static_cast<float>(-q[2]), static_cast<float>(q[1])};
        // Without a turn the vector part is zero and names no axis, so such a key gets a fixed
        // axis of (-1, 0, 0) with angle 0.
        if (std::fabs(key.angle) < 1e-5f && std::fabs(key.axis[0]) < 1e-5f && std::fabs(key.axis[1]) < 1e-5f &&
            std::fabs(key.axis[2]) < 1e-5f) {
            key.angle = 0.0f;
            key.axis[0] = -1.0f;
        }
        keys.push_back(key);
        // Must come after the delta is taken, as the next key is measured from this orientation.
        previous = current;
    }
    return keys;
}

// Converts a stop time to a number of keys. Frame 0 counts too, so a stop at frame 30 gives 31
// keys. A stop at or before frame 0, or an export without animation, still gives one key for the
// static pose.
int32_t FbxFileWriter3ds::SampleCount(const FbxTickTime& stop)
{
    if (!mExportAnimation) return 1;
    const int64_t last = stop.GetFrameCount(FbxTickTime::eFrames30);
    if (last <= 0) return 1;
    // Tested on the 64-bit value, so the cast below cannot overflow. A last frame of
    // kMaxSampleFrames - 1 just fits and gives no warning.
    if (last >= kMaxSampleFrames) {
        // The flag limits the warning to the first track that is cut; later ones are shortened to
        // the same length silently.
        if (mWarnedSampling) return kMaxSampleFrames;
        mWarnedSampling = true;
        ReportWarning("Animation of " + std::to_string(last + 1) + " frames: keys are written for the first " +
                      std::to_string(kMaxSampleFrames) + " frames only");
        return kMaxSampleFrames;
    }
    return static_cast<int32_t>(last + 1);
}

// Only the end of the interval matters: animation running from frame 10 to 20 gives 21 keys,
// counted from frame 0. A node that is null or has no interval gets one key.
int32_t FbxFileWriter3ds::NodeSampleCount(FbxNode* node)
{
    if (node == nullptr || !mExportAnimation) return 1;
    FbxTickTimeSpan span;
    if (!node->GetAnimationInterval(span, mStack, 0)) return 1;
    return SampleCount(span.GetStop());
}

// Returns exactly count values, or an empty vector when the property is invalid or count is not
// positive. Callers use the empty result to tell a missing property from one whose value is zero.
// Channels 0 to 2 select X, Y and Z; another number, such as the -1 used by callers, reads the
// property as a single scalar.
std::vector<double> FbxFileWriter3ds::SampleChannel(const FbxObjectProperty& property, int channel, int32_t count)
{
    std::vector<double> values;
    if (!property.IsValid() || count <= 0) return values;
    values.reserve(static_cast<size_t>(count));
    FbxAnimCurve* curve = nullptr;
    // Without an animation layer no curve is looked up, and the static value below fills the
    // track.
    if (mLayer != nullptr) {
        const char* name = channel >= 0 && channel < 3 ? kChannelNames[channel] : nullptr;
        curve = FbxDeformCast<FbxAnimCurve>(property.GetChannelCurve(reinterpret_cast<FbxObject*>(mLayer), name, false));
    }
    if (curve != nullptr && curve->KeyGetCount() > 0) {
        // Declared outside the loop so that it carries over from one Evaluate call to the next
        // while the frames ascend.
        int32_t last = 0;
        for (int32_t k = 0; k < count; ++k) values.push_back(curve->Evaluate(FrameTime(k), &last));
        return values;
    }
    double constant = 0.0;
    if (channel >= 0 && channel < 3) {
        constant = StaticVector(property)[channel];
    } else {
        constant = property.GetDouble();
    }
    values.assign(static_cast<size_t>(count), constant);
    return values;
}

// Samples the three components separately, so X may follow a curve while Y and Z stay static. The
// result has count entries even for an invalid property, when they keep their default value;
// unlike with SampleChannel, a missing property cannot be told from the size.
std::vector<FbxVec4d> FbxFileWriter3ds::SampleVector(const FbxObjectProperty& property, int32_t count)
{
    std::vector<FbxVec4d> values(static_cast<size_t>(std::max(0, count)));
    for (int c = 0; c < 3; ++c) {
        const std::vector<double> channel = SampleChannel(property, c, count);
        for (size_t k = 0; k < channel.size() && k < values.size(); ++k) values[k][c] = channel[k];
    }
    return values;
}

// The caller supplies the position. A null light keeps the Light3ds defaults for colour and
// multiplier, while a light without a Color property is written black.
Light3ds FbxFileWriter3ds::ExportPointLight(FbxLight* light, const char* name, const FbxVec4d& t)
{
    Light3ds out;
    // Names in a 3DS file are limited to 10 characters. The motion exporters cut the node name the
    // same way, which matters because keyframer nodes refer to objects by name.
    out.name = std::string(name ? name : "").substr(0, 10);
    out.position = PositionKey(t);
    const auto* object = static_cast<const FbxObject*>(light);
    if (object != nullptr) {
        out.color = Float3(StaticVector(object->FindProperty("Color")));
        const FbxObjectProperty intensity = object->FindProperty("Intensity");
        // Intensity is a percentage and the multiplier a factor: 100 becomes 1.0, 250 becomes 2.5.
        if (intensity.IsValid()) out.multiplier = static_cast<float>(intensity.GetDouble() / 100.0);
    }
    return out;
}

Light3ds FbxFileWriter3ds::ExportSpotLight(FbxLight* light, const char* name, const FbxVec4d& t)
{
    Light3ds out = ExportPointLight(light, name, t);
    out.spot = true;
    const auto* object = static_cast<const FbxObject*>(light);
    const FbxObjectProperty outer = object != nullptr ? object->FindProperty("OuterAngle") : FbxObjectProperty();
    if (outer.IsValid()) out.hotspot = static_cast<float>(outer.GetDouble());
    // A fixed point, not taken from the node; the aim over time is worked out in ExportSpotMotion.
    out.target = {1.0f, 1.0f, 1.0f};
    out.falloff = 45.0f;
    return out;
}

Camera3ds FbxFileWriter3ds::ExportCamera(FbxCamera* camera, FbxNode* node, const char* name, const FbxVec4d& t)
{
    Camera3ds out;
    out.name = std::string(name ? name : "").substr(0, 10);
    out.position = PositionKey(t);
    // Without a look-at target, out.target keeps its default. The target's static translation is
    // used here; ExportCameraMotion samples its animation.
    if (FbxNode* target = node != nullptr ? node->GetLookAtTarget() : nullptr)
        out.target = PositionKey(StaticVector(target->LclTranslation));
    if (camera != nullptr) {
        // Every camera sets the background: the last one written wins.
        mExport.hasBackground = true;
        mExport.background = Float3(StaticVector(static_cast<FbxObject*>(camera)->FindProperty("BackgroundColor")));
    }
    return out;
}

// Position, rotation and scale share one key count, so key k of each track belongs to frame k. A
// null node returns a default Motion3ds.
Motion3ds FbxFileWriter3ds::ExportObjectMotion(FbxNode* node)
{
    Motion3ds motion;
    if (node == nullptr) return motion;
    const int32_t c = NodeSampleCount(node);
    motion.kind = Motion3ds::Object;
    motion.name = std::string(node->GetName()).substr(0, 10);
    motion.parent = ParentField(node, true);
    // Positions and scales are converted key by key, but rotations go to RotationKeys as a whole
    // track, because each of those keys needs its predecessor.
    for (const FbxVec4d& p : SampleVector(node->LclTranslation, c)) motion.position.push_back(PositionKey(p));
    motion.rotation = RotationKeys(SampleVector(node->LclRotation, c));
    for (const FbxVec4d& s : SampleVector(node->LclScaling, c)) motion.scale.push_back(ScaleKey(s));
    return motion;
}

Motion3ds FbxFileWriter3ds::ExportOmniMotion(FbxNode* node)
{
    Motion3ds motion;
    if (node == nullptr) return motion;
    const int32_t c = NodeSampleCount(node);
    motion.kind = Motion3ds::Omni;
    motion.name = std::string(node->GetName()).substr(0, 10);
    motion.parent = ParentField(node, false);
    for (const FbxVec4d& p : SampleVector(node->LclTranslation, c)) motion.position.push_back(PositionKey(p));
    const FbxObject* light = node->GetNodeAttribute();
    const FbxObjectProperty color = light != nullptr ? light->FindProperty("Color") : FbxObjectProperty();
    for (const FbxVec4d& v : SampleVector(color, c)) motion.color.push_back(Float3(v));
    return motion;
}

// Extends the omni motion with cone, roll and target tracks. ExportOmniMotion accepts a null node,
// so the check can follow the call.
Motion3ds FbxFileWriter3ds::ExportSpotMotion(FbxNode* node)
{
    Motion3ds motion = ExportOmniMotion(node);
    if (node == nullptr) return motion;
    motion.kind = Motion3ds::Spot;
    // The position track has one entry per sampled frame, so its size gives back the count without
    // sampling the interval again.
    const int32_t c = static_cast<int32_t>(motion.position.size());
    const FbxObject* light = node->GetNodeAttribute();
    const FbxObjectProperty outer = light != nullptr ? light->FindProperty("OuterAngle") : FbxObjectProperty();
    for (double v : SampleChannel(outer, -1, c)) {
        motion.hotspot.push_back(static_cast<float>(v));
        motion.falloff.push_back(static_cast<float>(v));
    }
    // The count is at least 1 here, so empty means that the light has no OuterAngle property, not
    // that its angle is zero.
    if (motion.hotspot.empty()) {
        motion.hotspot.assign(static_cast<size_t>(c), 44.0f);
        motion.falloff.assign(static_cast<size_t>(c), 45.0f);
    }
    motion.roll.assign(1, 0.0f);
    if (FbxNode* target = node->GetLookAtTarget()) {
        // The target is sampled over its own animation, so this track can be longer or shorter
        // than the light's other tracks.
        for (const FbxVec4d& p : SampleVector(target->LclTranslation, NodeSampleCount(target)))
            motion.target.push_back(PositionKey(p));
        motion.targetParent = TargetParentField(target);
    } else {
        // A point 10 units along the light's local -Y axis.
        const std::vector<FbxVec4d> t = SampleVector(node->LclTranslation, c);
        const std::vector<FbxVec4d> r = SampleVector(node->LclRotation, c);
        for (int32_t j = 0; j < c; ++j) {
            // FBX lights shine along local -Y. Unrotated at (1, 2, 3), the aim point is (1, -8,
            // 3), written as (1, -3, -8).
            const FbxVec4d point = Rotate(r[static_cast<size_t>(j)], FbxVec4d(0.0, -10.0, 0.0));
            const FbxVec4d& p = t[static_cast<size_t>(j)];
            motion.target.push_back(PositionKey(FbxVec4d(point[0] + p[0], point[1] + p[1], point[2] + p[2])));
        }
        // The computed point is built from the node's local translation and so lies in the same
        // space as its position, hence the same parent.
        motion.targetParent = motion.parent;
    }
    return motion;
}

Motion3ds FbxFileWriter3ds::ExportCameraMotion(FbxNode* node)
{
    Motion3ds motion;
    if (node == nullptr) return motion;
    const int32_t c = NodeSampleCount(node);
    motion.kind = Motion3ds::Camera;
    motion.name = std::string(node->GetName()).substr(0, 10);
    motion.parent = ParentField(node, false);
    const std::vector<FbxVec4d> t = SampleVector(node->LclTranslation, c);
    for (const FbxVec4d& p : t) motion.position.push_back(PositionKey(p));
    auto* camera = FbxDeformCast<FbxCamera>(node->GetNodeAttribute());
    // Same attribute as camera but without the cast, so a non-null camera means a non-null object;
    // the branches below rely on that when they call FindProperty.
    const FbxObject* object = node->GetNodeAttribute();

    // Field of view, as the horizontal angle the file expects.
    const FbxObjectProperty fov = object != nullptr ? object->FindProperty("FieldOfView") : FbxObjectProperty();
    FbxAnimCurve* fovCurve = (fov.IsValid() && mLayer != nullptr)
                                     ? FbxDeformCast<FbxAnimCurve>(fov.GetChannelCurve(reinterpret_cast<FbxObject*>(mLayer),
                                                                                       nullptr, false))
                                     : nullptr;
    // A curve gives one angle per frame; without one, a single angle is worked out and repeated
    // for all c keys.
    if (camera != nullptr && fovCurve != nullptr && fovCurve->KeyGetCount() > 0) {
        for (double v : SampleChannel(fov, -1, c)) motion.fieldOfView.push_back(static_cast<float>(HorizontalFieldOfView(v, camera)));
    } else if (camera != nullptr) {
        double angle = fov.IsValid() ? fov.GetDouble() : 45.0;
        const int32_t mode = camera->ReadApertureMode();
        // The aperture mode decides the source of the angle: 3 computes it from the focal length,
        // 2 widens FieldOfView by the film aspect, 0 prefers FieldOfViewX when present. Any other
        // mode keeps FieldOfView as it is, or 45 degrees if that property is missing.
        if (mode == 3) {
            const FbxObjectProperty focal = object->FindProperty("FocalLength");
            angle = camera->ComputeFieldOfView(focal.IsValid() ? focal.GetDouble() : 0.0);
        } else if (mode == 2) {
            angle = HorizontalFieldOfView(angle, camera);
        } else if (mode == 0) {
            const FbxObjectProperty x = object->FindProperty("FieldOfViewX");
            if (x.IsValid()) angle = x.GetDouble();
        }
        motion.fieldOfView.assign(static_cast<size_t>(c), static_cast<float>(angle));
    } else {
        motion.fieldOfView.assign(static_cast<size_t>(c), 45.0f);
    }

    const FbxObjectProperty rollProperty = object != nullptr ? object->FindProperty("Roll") : FbxObjectProperty();
    std::vector<double> roll = SampleChannel(rollProperty, -1, c);
    // Guarantees c entries, which the indexing by frame further down needs.
    if (roll.empty()) roll.assign(static_cast<size_t>(c), 0.0);
    if (FbxNode* target = node->GetLookAtTarget()) {
        for (const FbxVec4d& p : SampleVector(target->LclTranslation, NodeSampleCount(target)))
            motion.target.push_back(PositionKey(p));
        // With a target, the Roll property is written unchanged; the bank is added only in the
        // branch without one.
        for (double v : roll) motion.roll.push_back(static_cast<float>(v));
        motion.targetParent = TargetParentField(target);
    } else {
        // A point 10 units along the camera's local +X axis, and the bank of its up direction.
        const std::vector<FbxVec4d> r = SampleVector(node->LclRotation, c);
        for (int32_t j = 0; j < c; ++j) {
            const FbxVec4d& p = t[static_cast<size_t>(j)];
            // FBX cameras look along local +X. Unrotated at (1, 2, 3), the aim point is (11, 2,
            // 3), written as (11, -3, 2).
            const FbxVec4d ahead = Rotate(r[static_cast<size_t>(j)], FbxVec4d(10.0, 0.0, 0.0));
            const FbxVec4d aim(ahead[0] + p[0], ahead[1] + p[1], ahead[2] + p[2]);
            motion.target.push_back(PositionKey(aim));
            const FbxVec4d up = Rotate(r[static_cast<size_t>(j)], FbxVec4d(0.0, 0.0, 1.0));
            // The elevation in degrees of the rotated Z axis above the horizontal plane: level
            // gives about 0, straight up about 90. For a camera at the origin turned 30 degrees
            // about X, up is (0, -0.5, 0.866), acos gives 120 and the bank is -30. The clamp
            // guards acos against rounding just outside -1 to 1.
            double bank = 90.0 - std::acos(std::clamp(up[1], -1.0, 1.0)) * 180.0 / 3.1416;
            const FbxVec4d w(up[0] + p[0], up[1] + p[1], up[2] + p[2]);
            // s = target x (0, 1, 0)
            const FbxVec4d s(-aim[2], 0.0, aim[0]);
            auto distance = [](const FbxVec4d& a, const FbxVec4d& b) {
                return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                 (a[2] - b[2]) * (a[2] - b[2]));
            };
            // The sign depends on whether s or its opposite lies nearer to w; a tie also flips it.
            // In the example above s is (0, 0, 10), the nearer one, so the bank stays -30.
            if (distance(s, w) >= distance(FbxVec4d(-s[0], -s[1], -s[2]), w)) bank = -bank;
            motion.roll.push_back(static_cast<float>(roll[static_cast<size_t>(j)] + bank));
        }
        motion.targetParent = motion.parent;
    }
    return motion;
}

} // namespace Tessarine::fbx
