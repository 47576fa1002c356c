/*
 * Settings drive both sides of a comparison: Configure copies them into an effector for the GPU,
 * while Reference works out the same change for one record on the CPU, and ExpectNear compares the
 * two results. A case normally takes MakeRecords, passes the records through Run and holds each
 * returned record against Reference of its input. Settings::clonerTransform is not copied by
 * Configure, so the caller has to hand it to Run as well, or the two sides measure the falloff
 * from different places. Matrices are used with row vectors throughout, so products read from left
 * to right.
 */
#pragma once
// What the effector tests share: a small set of clone records (one removed,
// one past the count), an effector's settings and a CPU reference of what
// the effector base does to one record with given translation, rotation and
// scale values (falloff weight, apply modes, blend and space), and a GPU
// fixture that runs an effector over records and reads them back.

#include "FwdTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/CloneHelpers.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CloneEffectorTest {

using namespace TessTest;
namespace Core = Tessarine::Core;
namespace Scenegraph = Tessarine::Scenegraph;
using CloneInstance = Fwd::ShaderShared::CloneInstance;
using Effector = Scenegraph::BaseMoEffectorNode;
using V3 = std::array<float, 3>;

// An index with this value marks a removed record, which Reference returns untouched.
inline constexpr uint32_t kKilled = 0xFFFFFFFFu;

inline Core::Matrix44 Translation(float x, float y, float z)
{
    Core::Matrix44 m;
    m.SetIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A turn about Y by a (row vectors: x goes to (cos a, 0, -sin a)) and a move.
inline Core::Matrix44 TurnY(float a, float x = 0, float y = 0, float z = 0)
{
    Core::Matrix44 m = Translation(x, y, z);
    m.m[0][0] = std::cos(a);
    m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

inline V3 Get(const Fwd::ShaderShared::float3& v) { return {v.x, v.y, v.z}; }
inline void Put(Fwd::ShaderShared::float3& v, const V3& a) { v = {a[0], a[1], a[2]}; }

// Use w = 1 for points and w = 0 for directions, which then ignore the translation row. There is
// no divide by a resulting w, so the matrix must be affine.
inline V3 Transform(const V3& p, const Core::Matrix44& m, float w = 1.0f)
{
    V3 r;
    for (int c = 0; c < 3; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + w * m.m[3][c];
    return r;
}

inline Core::Matrix44 FromShared(const Fwd::ShaderShared::float4x4& s)
{
    Core::Matrix44 m;
    std::memcpy(m.m, s.m, sizeof(s.m));
    return m;
}

// The records every case starts from: a line of clones at varied distances,
// turned and scaled, with generated values apart from the current ones.
inline std::vector<CloneInstance> MakeRecords()
{
    std::vector<CloneInstance> records;
    // With the default sphere of radius 10 these cover the full range: the origin has weight 1,
    // (0, 0, 9) has about 0.1 and (12, 0, 0) has 0.
    const V3 positions[] = {{0, 0, 0},  {1, 0, 0},    {0, 3, 0},   {-4, 0, 2}, {0, -2, 0}, {6, 1, -1},
                            {0, 0, 9},  {2.5f, -3, 1}, {12, 0, 0}, {-1, 1, 1}, {3, 3, 3},  {0, 0, -5}};
    for (uint32_t i = 0; i < std::size(positions); ++i) {
        CloneInstance r{};
        // Records 3, 7 and 11 get a parent that moves them, so measuring in cloner space and
        // through the parent gives different weights for them.
        const Core::Matrix44 parent = i % 4 == 3 ? Translation(0.5f, -1, 2) : Translation(0, 0, 0);
        std::memcpy(r.m_parentTransform.m, parent.m, sizeof(parent.m));
        Put(r.m_position, positions[i]);
        Put(r.m_rotation, {0.1f * float(i), -0.2f, 0.05f * float(i)});
        Put(r.m_scale, {1.0f + 0.1f * float(i), 0.5f, 2.0f});
        r.m_index = i;
        r.m_colour = {1, 1, 1, 1};
        // The generated values differ from the current ones because replace mode starts from them;
        // with equal values, reading the wrong member would go unnoticed.
        Put(r.m_origPosition, {positions[i][0] + 1, positions[i][1], positions[i][2] - 1});
        Put(r.m_origRotation, {0, 0.3f, 0});
        Put(r.m_origScale, {1, 1, 1});
        records.push_back(r);
    }
    records[5].m_index = kKilled;
    return records;
}

// The effector's settings of one case.
struct Settings {
    const char* name;
    int32_t falloffMode = Effector::kFalloffSphere;
    int32_t invert = 0;
    float power = 1.0f;
    float inner = 0.0f;
    float falloff = 10.0f;
    V3 size = {1, 1, 1};
    // The axis number halved picks the component and its low bit flips the direction: 0 is +X, 1
    // is -X, 5 is -Z.
    int32_t axis = 0;
    int32_t applyPosition = Effector::kApplyAdd;
    int32_t applyRotation = Effector::kApplyAdd;
    int32_t applyScale = Effector::kApplyAdd;
    float blend = 1.0f;
    int32_t space = Effector::kSpaceCloner;
    // Bit 1 enables position, bit 2 rotation and bit 4 scale, so 7 changes all three.
    int32_t channels = 7;
    V3 translation = {0, 1, 0};
    V3 rotation = {0.4f, 0.2f, -0.3f}; // pitch, heading, bank
    V3 scale = {0.5f, 0.25f, 0};
    Core::Matrix44 effectorWorld = Translation(0, 0, 0);
    Core::Matrix44 clonerTransform = Translation(0, 0, 0);
};

inline void Configure(Effector& e, const Settings& s)
{
    e.m_falloffMode = s.falloffMode;
    e.m_invertFalloff = s.invert;
    e.m_falloffPower.SetValue(s.power);
    e.m_innerFalloff.SetValue(s.inner);
    e.m_falloff.SetValue(s.falloff);
    std::copy(s.size.begin(), s.size.end(), e.m_falloffSize);
    e.m_linearFalloffAxis = s.axis;
    e.m_applyModePosition = s.applyPosition;
    e.m_applyModeRotation = s.applyRotation;
    e.m_applyModeScale = s.applyScale;
    e.m_blendAmount.SetValue(s.blend);
    e.m_spaceMode = s.space;
    e.m_activeChannels = s.channels;
    for (int a = 0; a < 3; ++a) {
        // Adding a to the first enumerator relies on X, Y and Z following each other in the
        // effector's envelope list.
        e.m_effectorEnvelopes[size_t(Effector::kPositionX + a)].SetValue(s.translation[a]);
        e.m_effectorEnvelopes[size_t(Effector::kScaleX + a)].SetValue(s.scale[a]);
    }
    e.m_effectorEnvelopes[Effector::kRotationP].SetValue(s.rotation[0]);
    e.m_effectorEnvelopes[Effector::kRotationH].SetValue(s.rotation[1]);
    e.m_effectorEnvelopes[Effector::kRotationB].SetValue(s.rotation[2]);
    e.m_worldMatrix = s.effectorWorld;
}

// ---- The reference: what a plain effector does to one record.

inline float ReferenceWeight(const Settings& s, const V3& c)
{
    // Cloner space goes to world, then into the effector's space. With the effector at x = 2 and
    // an identity cloner, a clone at x = 5 is measured at x = 3.
    const V3 q = Transform(c, s.clonerTransform * Core::MatrixInverse(nullptr, s.effectorWorld));
    const float width = std::max(s.falloff - s.inner, 0.00001f);
    auto inverse = [&](int a) {
        const float size = s.falloffMode == Effector::kFalloffBox ? s.size[a] * width : width;
        // A size this small would divide by nearly zero. The large factor gives a hard edge
        // instead: when falloff equals inner, a clone just past the inner distance already has
        // weight 0.
        return size > 0.0001f ? 1.0f / size : 1000000.0f;
    };
    const float inner = std::max(s.inner, 0.0f);
    float v = 0;
    switch (s.falloffMode) {
    case Effector::kFalloffLinear: {
        const int a = s.axis / 2;
        // Points behind the plane are clamped to distance 0, so they keep the full weight before
        // inversion.
        const float along = (s.axis & 1) ? -q[a] : q[a];
        v = std::max(std::max(along, 0.0f) - inner, 0.0f) * inverse(a);
        break;
    }
    case Effector::kFalloffSphere:
    case Effector::kFalloffProcedural:
        v = std::max(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) - inner, 0.0f) * inverse(0);
        break;
    case Effector::kFalloffBox:
        // The largest of the three axis distances decides, so places of equal weight form a box.
        for (int a = 0; a < 3; ++a) v = std::max(v, std::max(std::fabs(q[a]) - inner, 0.0f) * inverse(a));
        break;
    default:
        // Other modes return here, before inversion and power, so neither setting affects them.
        return 1.0f;
    }
    float f = std::clamp(1.0f - v, 0.0f, 1.0f);
    // Inversion comes before the power: f = 0.25 with power 2 gives 0.75 squared, 0.5625, and not
    // 1 - 0.0625.
    if (s.invert) f = 1.0f - f;
    // The floor on the exponent keeps a weight of 0 at 0, since pow(0, 0) would be 1.
    return std::pow(f, std::max(s.power, 0.001f));
}

// The weight f acts inside the mode and blend then mixes the outcome with the old value. For x =
// 2, value 0.5 and f = 0.5, multiply gives 2 * 0.75 = 1.5, and blend 0.5 makes that 1.75. A value
// of 1 changes nothing in multiply mode, a value of 0 nothing in add mode.
inline V3 ApplyChannel(const V3& x, const V3& original, const V3& value, float f, int32_t mode, float blend)
{
    V3 r;
    for (int a = 0; a < 3; ++a) {
        float y;
        if (mode == Effector::kApplyMultiply)
            y = x[a] * (1.0f + (value[a] - 1.0f) * f);
        else if (mode == Effector::kApplyReplace)
            y = x[a] + (original[a] + value[a] - x[a]) * f;
        else
            y = x[a] + value[a] * f;
        r[a] = x[a] + (y - x[a]) * blend;
    }
    return r;
}

// (x, y, z) times Rz(bank) Rx(pitch) Ry(heading), row vector.
inline V3 RotateByAngles(const V3& v, const V3& angles)
{
    // The signs agree with TurnY: a heading of 90 degrees takes (0, 0, 1) to (1, 0, 0).
    const float cp = std::cos(angles[0]), sp = std::sin(angles[0]);
    const float ch = std::cos(angles[1]), sh = std::sin(angles[1]);
    const float cb = std::cos(angles[2]), sb = std::sin(angles[2]);
    V3 a = {v[0] * cb - v[1] * sb, v[0] * sb + v[1] * cb, v[2]}; // by Rz
    V3 b = {a[0], a[1] * cp - a[2] * sp, a[1] * sp + a[2] * cp}; // by Rx
    return {b[0] * ch + b[2] * sh, b[1], -b[0] * sh + b[2] * ch}; // by Ry
}

inline CloneInstance Reference(const Settings& s, CloneInstance r)
{
    if (r.m_index == kKilled) return r;
    const V3 c = s.space == Effector::kSpaceCloner ? Get(r.m_position)
                                                   : Transform(Get(r.m_position), FromShared(r.m_parentTransform));
    // The weight is taken once from the position as it came in, so the position written further
    // down cannot influence it.
    const float f = ReferenceWeight(s, c);
    const float blend = std::clamp(s.blend, 0.0f, 1.0f);
    // Rotation has to come before position, because an object-space translation is turned by the
    // angles this step leaves in the record.
    if (s.channels & 2)
        Put(r.m_rotation, ApplyChannel(Get(r.m_rotation), Get(r.m_origRotation), s.rotation, f, s.applyRotation, blend));
    if (s.channels & 4)
        Put(r.m_scale, ApplyChannel(Get(r.m_scale), Get(r.m_origScale), s.scale, f, s.applyScale, blend));
    if (s.channels & 1) {
        V3 t = s.translation;
        if (s.space == Effector::kSpaceObject) t = RotateByAngles(t, Get(r.m_rotation));
        // The zero w keeps the effector's own position out: its turn and scale act on the
        // translation, its place does not.
        if (s.space == Effector::kSpaceEffector) t = Transform(t, s.effectorWorld, 0.0f);
        Put(r.m_position, ApplyChannel(Get(r.m_position), Get(r.m_origPosition), t, f, s.applyPosition, blend));
    }
    return r;
}

inline void ExpectNear(const CloneInstance& actual, const CloneInstance& expected, const std::string& what)
{
    const auto near = [&](const Fwd::ShaderShared::float3& a, const Fwd::ShaderShared::float3& b, const char* m) {
        EXPECT_NEAR(a.x, b.x, 2e-4f) << what << " " << m << ".x";
        EXPECT_NEAR(a.y, b.y, 2e-4f) << what << " " << m << ".y";
        EXPECT_NEAR(a.z, b.z, 2e-4f) << what << " " << m << ".z";
    };
    near(actual.m_position, expected.m_position, "position");
    near(actual.m_rotation, expected.m_rotation, "rotation");
    near(actual.m_scale, expected.m_scale, "scale");
    // What no effector of these writes stays as it was, word for word.
    EXPECT_EQ(std::memcmp(&actual.m_clonedObjectIndexAndFlags, &expected.m_clonedObjectIndexAndFlags,
                          sizeof(CloneInstance) - offsetof(CloneInstance, m_clonedObjectIndexAndFlags)),
              0)
        << what << ": the members after the scale changed";
    // The parent transform is compared bit for bit, as 16 floats of 4 bytes.
    EXPECT_EQ(std::memcmp(&actual.m_parentTransform, &expected.m_parentTransform, 64), 0) << what;
}

class CloneEffectorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }
    void TearDown() override
    {
        // Buffers and helpers are dropped while the base fixture is still set up.
        m_buffers.clear();
        m_helpers.reset();
        FwdGpuFixture::TearDown();
    }

    // The returned pointer is held by m_buffers, so callers must not release it; it stays valid
    // until TearDown.
    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_buffers.emplace_back(buffer);
        return buffer;
    }

    // Runs the effector over the records, all but the last counted; returns
    // the buffer read back.
    std::vector<CloneInstance> Run(Effector& effector, const std::vector<CloneInstance>& records,
                                   const Core::Matrix44& clonerTransform)
    {
        D3D11::StructuredBuffer* clones = Buffer(uint32_t(records.size()), sizeof(CloneInstance), records.data());
        // Needs at least one record, as the subtraction would wrap for none. With the 12 records
        // of MakeRecords 11 are counted, and the last must come back unchanged.
        const uint32_t count[4] = {uint32_t(records.size()) - 1, 0, 0, 0};
        D3D11::StructuredBuffer* counts = Buffer(4, 4, count);
        D3D11::DrawIndirectArgumentBuffer* arguments = m_helpers->GetDispatchArguments(counts);
        EXPECT_NE(arguments, nullptr);
        // The effector writes into the clone buffer itself, which is why the same buffer is read
        // back.
        effector.ApplyToClones(m_context.get(), clones, counts, arguments, clonerTransform);
        const std::vector<uint8_t> bytes = ReadBuffer(clones->GetBuffer());
        std::vector<CloneInstance> out(records.size());
        EXPECT_EQ(bytes.size(), out.size() * sizeof(CloneInstance));
        // The smaller size bounds the copy, so a short read fails the check above without running
        // past the bytes; the remaining records stay zero.
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size() * sizeof(CloneInstance)));
        return out;
    }

    std::unique_ptr<Fwd::CloneHelpers> m_helpers = std::make_unique<Fwd::CloneHelpers>();
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_buffers;
};

} // namespace CloneEffectorTest
