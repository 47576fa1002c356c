// The 3DS reader's keyframer tracks: static node and attribute values from each track's first key and, with
// animation on, curves on the layer "Base Layer" with TCB keys at 30 frames per second.
#include "sdk/fbx/3ds/FbxFileReader3ds.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"

#include <cmath>
#include <cstdint>

namespace Tessarine::fbx {

namespace {

// Curve channel names by component index. TrackCurves uses them for three-component properties
// only and passes null for a single value.
constexpr const char* kChannels[3] = {"X", "Y", "Z"};

// Takes a const property but writes through a copy of the handle. With 3 components, `value` must
// point to three doubles; with any other count only the first is read.
void SetStatic(const FbxObjectProperty& property, const double* value, int components)
{
    FbxObjectProperty target(property);
    if (components == 3) {
        target.SetDouble3(value);
    } else {
        target.SetDouble(value[0]);
    }
}

// Converts through a rotation matrix. Each call stands alone, so the angles of neighbouring keys
// can jump by a full turn; the rotation track asks WriteTrack to unroll them for that reason.
FbxVec4d EulerOf(const FbxQuat& rotation)
{
    FbxAffineMatrix matrix;
    matrix.SetRotationQuaternion(rotation);
    return matrix.GetRotationEuler();
}

// The key's rotation as a quaternion in the scene's axes: the axis through the axis change, normalised, and the
// angle negated. A zero axis turns nothing.
FbxQuat KeyQuaternion(const Ftk3dsRotation& key)
{
    // For example, a turn of pi/2 about the file's up axis (0, 0, 1) gets the axis (0, 1, 0) and a
    // half angle of -pi/4, which gives the quaternion (0, -0.707, 0, 0.707).
    double axis[3] = {key.x, key.z, -double(key.y)};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // The negated test also catches NaN, and the second test catches infinity, so the division
    // below never sees an unusable length.
    if (!(length > 0.0) || !std::isfinite(length)) return FbxQuat(0.0, 0.0, 0.0, 1.0);
    const double half = -double(key.angle) / 2.0;
    const double s = std::sin(half) / length;
    return FbxQuat(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half));
}

// Keeps the running product of the rotation track at unit length, since rounding would otherwise
// build up from key to key. A zero or NaN length gives the identity.
FbxQuat Normalized(const FbxQuat& q)
{
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0)) return FbxQuat(0.0, 0.0, 0.0, 1.0);
    return FbxQuat(q.x / length, q.y / length, q.z / length, q.w / length);
}

} // namespace

// Fills `curves` with one pointer per component, so the array needs room for that many. On failure
// the refusal goes into the status and curves fetched for earlier components stay on the layer.
bool FbxFileReader3ds::TrackCurves(const FbxObjectProperty& property, int components, FbxAnimCurve** curves)
{
    for (int c = 0; c < components; ++c) {
        FbxObject* object = property.GetCurve(mAnimLayer, property.GetNameChars(),
                                              components == 3 ? kChannels[c] : nullptr, true);
        // Checking the class as well as null is what makes the static_cast below valid.
        if (object == nullptr || !object->Is(FbxAnimCurve::StaticClassId())) {
            const FbxObject* owner = property.GetOwnerObject();
            GetStatus().SetRefusal(FbxErrorState::InsufficientMemory,
                                   FbxErrorState::StandardMessage(FbxErrorState::InsufficientMemory),
                                   {mToolkit->mShownName, std::string("chunk 0xB000 (KFDATA), the track of \"")
                                                                  + property.GetNameChars() + "\" of node \""
                                                                  + (owner != nullptr ? owner->GetName() : "") + "\""},
                                   "its curve cannot be made");
            return false;
        }
        curves[c] = static_cast<FbxAnimCurve*>(object);
    }
    return true;
}

bool FbxFileReader3ds::WriteTrack(const FbxObjectProperty& property, int components,
                                  const std::vector<KeyHeader3ds>& keys, const std::vector<double>& values,
                                  bool unroll)
{
    // Counts only keys that have both a header and a full set of values: 5 headers with 12 values
    // at 3 components give 4 keys.
    const std::size_t count = std::min(keys.size(), values.size() / std::size_t(components));
    // Having nothing to write counts as success. The static value set by the caller then stands
    // alone and no curve is created.
    if (count == 0 || !mAnimation || mAnimLayer == nullptr) return true;
    FbxAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
    if (!TrackCurves(property, components, curves)) return false;
    for (int c = 0; c < components; ++c) {
        curves[c]->ResizeKeyBuffer(int32_t(std::min<std::size_t>(count, INT32_MAX)));
        // Opens an edit on each curve that is closed after the key loop. Nothing may return in
        // between, or a curve would be left with its edit open.
        curves[c]->KeyModifyBegin();
    }
    // Keys are written in order of rising frames; a key at or before the last frame written is left out, so the
    // curve holds the written keys only.
    int64_t last = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const KeyHeader3ds& key = keys[i];
        // Frames 0, 10, 10, 5, 20 are written as 0, 10, 20. The comparison is done in 64 bits so
        // that the starting value of -1 lies below frame 0.
        if (int64_t(key.frame) <= last) continue;
        last = key.frame;
        FbxTickTime time;
        // The frame number goes in as a plain frame count at 30 per second, so frame 45 lands at
        // 1.5 seconds.
        time.SetTimeCodeInt(0, 0, 0, int(std::min<uint32_t>(key.frame, INT32_MAX)), 0, FbxTickTime::eFrames30);
        // A parameter counts only when its flag bit is set: flags 0x05 take tension and bias from
        // the key and leave continuity at 0.
        const float tension = (key.flags & 0x01) ? key.tension : 0.0f;
        const float continuity = (key.flags & 0x02) ? key.continuity : 0.0f;
        const float bias = (key.flags & 0x04) ? key.bias : 0.0f;
        for (int c = 0; c < components; ++c) {
            const int32_t index = curves[c]->KeyAdd(time);
            if (index < 0) continue;
            // Values are indexed by the key's place in the file, not by the number of keys
            // written: Z of key 2 is at 2 * 3 + 2 = 8. Callers must therefore supply values for
            // skipped keys too.
            curves[c]->KeySetTCB(index, time, float(values[i * std::size_t(components) + std::size_t(c)]), tension,
                                 continuity, bias);
        }
    }
    for (int c = 0; c < components; ++c) curves[c]->KeyModifyEnd();
    // Removes full-turn jumps between keys, so that 179 followed by -179 degrees continues to 181
    // instead of spinning back. It runs before the key reducer, which then works on continuous
    // curves.
    if (unroll) {
        FbxCurveFilterUnroll filter;
        filter.WriteTolerance(0.25);
        filter.WritePathTest(true);
        filter.ApplyToObjects(curves, components);
    }
    if (mFilter) {
        FbxCurveFilterKeyReducer reducer;
        reducer.WriteTolerance(1.0);
        reducer.ApplyToObjects(curves, components);
    }
    return true;
}

// A null node is accepted and skipped, so callers can pass a target node that was never made.
bool FbxFileReader3ds::ImportPositionTrack(const Ftk3dsTrack<Vertex3ds>& track, FbxNode* node)
{
    if (node == nullptr) return true;
    std::vector<double> values;
    for (const Vertex3ds& p : track.values) {
        // Besides the axis change, Length applies the unit scale: at a scale of 1, the point (1,
        // 2, 3) becomes (1, 3, -2).
        values.insert(values.end(), {Length(p.x), Length(p.z), Length(-p.y)});
    }
    const double fallback[3] = {0.0, 0.0, 0.0};
    // The first key's value is set whether or not animation is wanted, so the node is placed even
    // when WriteTrack adds no curves. An empty track places it at the origin.
    SetStatic(node->LclTranslation, values.empty() ? fallback : values.data(), 3);
    return WriteTrack(node->LclTranslation, 3, track.keys, values, false);
}

bool FbxFileReader3ds::ImportScaleTrack(const Ftk3dsTrack<Vertex3ds>& track, FbxNode* node)
{
    if (node == nullptr) return true;
    std::vector<double> values;
    // Factors have no direction or unit, so Y and Z swap without a sign change and Length is not
    // applied: (1, 2, 3) becomes (1, 3, 2).
    for (const Vertex3ds& s : track.values) values.insert(values.end(), {s.x, s.z, s.y});
    const double fallback[3] = {1.0, 1.0, 1.0};
    SetStatic(node->LclScaling, values.empty() ? fallback : values.data(), 3);
    return WriteTrack(node->LclScaling, 3, track.keys, values, false);
}

bool FbxFileReader3ds::ImportRotationTrack(const Ftk3dsTrack<Ftk3dsRotation>& track, FbxNode* node)
{
    if (node == nullptr) return true;
    // Keys are relative: each turns from the orientation of the key written before it.
    std::vector<double> values;
    const std::size_t count = std::min(track.keys.size(), track.values.size());
    FbxQuat running(0.0, 0.0, 0.0, 1.0);
    int64_t last = -1;
    for (std::size_t i = 0; i < count; ++i) {
        // This must match the skip rule in WriteTrack. A key dropped there must not turn
        // `running`, yet it still adds three values below to keep the indices aligned.
        if (int64_t(track.keys[i].frame) > last) {
            last = track.keys[i].frame;
            // The new turn is the left factor and the order matters. Two keys of 30 degrees about
            // the same axis give 30 and then 60 degrees in total.
            running = Normalized(KeyQuaternion(track.values[i]).Multiply(running));
        }
        const FbxVec4d euler = EulerOf(running);
        values.insert(values.end(), {euler[0], euler[1], euler[2]});
    }
    FbxVec4d first(0.0, 0.0, 0.0, 0.0);
    // Taken from the track's values rather than the list above, because that list is empty when
    // the track has values but no key headers.
    if (!track.values.empty()) first = EulerOf(Normalized(KeyQuaternion(track.values[0])));
    const double value[3] = {first[0], first[1], first[2]};
    SetStatic(node->LclRotation, value, 3);
    return WriteTrack(node->LclRotation, 3, track.keys, values, true);
}

// Colour belongs to the node's attribute, not the node. Without a light or marker attribute it
// returns false and changes nothing; an empty track gives white.
bool FbxFileReader3ds::ImportColorTrack(const Ftk3dsTrack<Ftk3dsColor>& track, FbxNode* node)
{
    if (node == nullptr) return false;
    FbxNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute == nullptr
        || !(attribute->Is(FbxLight::StaticClassId()) || attribute->Is(FbxMarker::StaticClassId())))
        return false;
    std::vector<double> values;
    for (const Ftk3dsColor& c : track.values) values.insert(values.end(), {c.r, c.g, c.b});
    const double fallback[3] = {1.0, 1.0, 1.0};
    SetStatic(attribute->Color, values.empty() ? fallback : values.data(), 3);
    return WriteTrack(attribute->Color, 3, track.keys, values, false);
}

// Angles pass through without conversion. `fallback` is used only when the track has no values.
bool FbxFileReader3ds::ImportAngleTrack(const Ftk3dsTrack<float>& track, const FbxObjectProperty& property,
                                        double fallback)
{
    std::vector<double> values(track.values.begin(), track.values.end());
    SetStatic(property, values.empty() ? &fallback : values.data(), 1);
    return WriteTrack(property, 1, track.keys, values, false);
}

// The match is exact, including case, and the first of several equal names wins. The reader's
// light list keeps ownership of the returned record.
const Ftk3dsLight* FbxFileReader3ds::FindLight(const std::string& name, bool spot) const
{
    for (const auto& light : spot ? mSpotLights : mOmniLights) {
        if (light->name == name) return light.get();
    }
    return nullptr;
}

// Node i is paired with motion i, so both lists must stay in step. The first failing track ends
// the loop, and unkeyed mesh nodes are not visited.
bool FbxFileReader3ds::AnimateMeshNodes()
{
    for (std::size_t i = 0; i < mMeshNodes.size(); ++i) {
        const Ftk3dsObjectMotion& motion = *mMeshMotions[i];
        FbxNode* node = mMeshNodes[i];
        if (!ImportPositionTrack(motion.position, node) || !ImportRotationTrack(motion.rotation, node)
            || !ImportScaleTrack(motion.scale, node))
            return false;
    }
    return true;
}

namespace {

// The light a node holds, or null.
FbxLight* LightOf(FbxNode* node)
{
    FbxNodeAttribute* attribute = node != nullptr ? node->GetNodeAttribute() : nullptr;
    return attribute != nullptr && attribute->Is(FbxLight::StaticClassId()) ? static_cast<FbxLight*>(attribute)
                                                                           : nullptr;
}

FbxCamera* CameraOf(FbxNode* node)
{
    FbxNodeAttribute* attribute = node != nullptr ? node->GetNodeAttribute() : nullptr;
    return attribute != nullptr && attribute->Is(FbxCamera::StaticClassId()) ? static_cast<FbxCamera*>(attribute)
                                                                            : nullptr;
}

} // namespace

bool FbxFileReader3ds::AnimateOmniNodes()
{
    for (std::size_t i = 0; i < mOmniNodes.size(); ++i) {
        const Ftk3dsOmniMotion& motion = *mOmniMotions[i];
        FbxNode* node = mOmniNodes[i];
        ImportPositionTrack(motion.position, node);
        // Position is applied to any node, but colour and intensity need a light. A multiplier of
        // 1.5 becomes an intensity of 150; if no record has the name, the intensity is left as it
        // was.
        if (FbxLight* light = LightOf(node)) {
            ImportColorTrack(motion.color, node);
            // The intensity comes from the light the node was matched with by name.
            if (const Ftk3dsLight* record = FindLight(motion.name, false))
                light->Intensity.Set(double(record->multiplier) * 100.0);
        }
    }
    return true;
}

bool FbxFileReader3ds::AnimateSpotNodes()
{
    for (std::size_t i = 0; i < mSpotNodes.size(); ++i) {
        const Ftk3dsSpotMotion& motion = *mSpotMotions[i];
        FbxNode* node = mSpotNodes[i];
        ImportPositionTrack(motion.position, node);
        if (FbxLight* light = LightOf(node)) {
            ImportColorTrack(motion.color, node);
            ImportAngleTrack(motion.hotspot, light->OuterAngle, 45.0);
            if (const Ftk3dsLight* record = FindLight(motion.name, true))
                light->Intensity.Set(double(record->multiplier) * 100.0);
        }
        // Outside the light test, so the target follows its own track even when the spot node
        // holds no light.
        ImportPositionTrack(motion.target.position, mSpotTargetNodes[i]);
    }
    return true;
}

bool FbxFileReader3ds::AnimateCameraNodes()
{
    for (std::size_t i = 0; i < mCameraNodes.size(); ++i) {
        const Ftk3dsCameraMotion& motion = *mCameraMotions[i];
        FbxNode* node = mCameraNodes[i];
        ImportPositionTrack(motion.position, node);
        // Field of view and roll are properties of the camera attribute, so a node without one
        // gets its position only. Empty tracks give 45 and 0.
        if (FbxCamera* camera = CameraOf(node)) {
            ImportAngleTrack(motion.fov, camera->Property(FbxCamera::FieldOfView), 45.0);
            ImportAngleTrack(motion.roll, camera->Property(FbxCamera::Roll), 0.0);
        }
        ImportPositionTrack(motion.target.position, mCameraTargetNodes[i]);
    }
    return true;
}

} // namespace Tessarine::fbx
