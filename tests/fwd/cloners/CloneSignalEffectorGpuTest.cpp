// The signal effectors on the GPU: sine, quantise, image, FFT and
// turbulence kernels run over a small table of clone records and are
// compared, record by record, with a CPU evaluation: the effector's values
// for each record (CloneSignalReference) applied through the effector
// base's reference (falloff, apply modes, blend, space).

#include "cloners/CloneEffectorTestSupport.h"
#include "cloners/CloneSignalReference.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "fwd/cloners/FFTMoEffectorNode.h"
#include "fwd/cloners/ImageMoEffectorNode.h"
#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwd/cloners/SineMoEffectorNode.h"
#include "fwd/cloners/TurbulenceMoEffectorNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/rigs/MappingNode.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace TessTest;

namespace {

using namespace CloneEffectorTest;
namespace Ref = CloneSignalReference;
using V4 = Ref::V4;

// Records spread over a few units, with removed and uncounted ones, plus
// the falloff-space position of each (effector at the given world matrix).
class CloneSignalEffectorGpuTest : public CloneEffectorGpuTest {
protected:
    // The effector's values for one record, from its clone position c and
    // falloff-space position q, into s (translation, rotation, scale).
    using Values = std::function<void(const CloneInstance& r, const V3& c, const V3& q, Settings& s)>;

    // Runs the configured effector over the records and checks each counted
    // one against the base reference with the per-record values.
    // Returns the records read back.
    std::vector<CloneInstance> Check(const char* name, Effector& effector, const Settings& s,
                                     const std::vector<CloneInstance>& records, const Values& values,
                                     float tolerance = 2e-4f)
    {
        // The last record in the list is the one past the count: the loop below stops before it,
        // and a byte comparison at the end proves the kernel left it alone. Callers therefore add
        // one record more than they want moved.
        const std::vector<CloneInstance> out = Run(effector, records, s.clonerTransform);
        EXPECT_EQ(out.size(), records.size()) << name;
        // The loop indexes both lists with the same i, so a wrong size has to end the check here,
        // or it would read past the end of the shorter one.
        if (out.size() != records.size()) return out;
        // Points are row vectors, so the left factor acts first: cloner space to world, then world
        // to the effector's own space, where the falloff and the wave are measured.
        const Core::Matrix44 toFalloff = s.clonerTransform * Core::MatrixInverse(nullptr, s.effectorWorld);
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            const CloneInstance& r = records[i];
            CloneInstance expected = r;
            // A removed record keeps the unchanged copy as its expectation, so an effector that
            // moves one fails. The turbulence effector does move them, which is why its test has a
            // loop of its own instead of calling this.
            if (r.m_index != kKilled) {
                // In cloner space the stored position is used as it is; in the other spaces it
                // first goes through the record's parent transform. The callback receives this
                // point and also its falloff-space form.
                const V3 c = s.space == Effector::kSpaceCloner ? Get(r.m_position)
                                                               : Transform(Get(r.m_position), FromShared(r.m_parentTransform));
                // Each record gets a fresh copy, because the callback overwrites the translation,
                // rotation and scale with values for that record. Falloff, blend, apply modes and
                // space stay as configured and are applied by Reference.
                Settings own = s;
                values(r, c, Transform(c, toFalloff), own);
                expected = Reference(own, r);
            }
            const std::string what = std::string(name) + ", record " + std::to_string(i);
            for (const auto& [a, b, m] : {std::tuple{&out[i].m_position, &expected.m_position, "position"},
                                          std::tuple{&out[i].m_rotation, &expected.m_rotation, "rotation"},
                                          std::tuple{&out[i].m_scale, &expected.m_scale, "scale"}}) {
                EXPECT_NEAR(a->x, b->x, tolerance) << what << " " << m;
                EXPECT_NEAR(a->y, b->y, tolerance) << what << " " << m;
                EXPECT_NEAR(a->z, b->z, tolerance) << what << " " << m;
            }
            // The mark is compared with the input record and not with the reference, so it must
            // come back unchanged for removed and live records alike.
            EXPECT_EQ(out[i].m_index, r.m_index) << what;
        }
        EXPECT_EQ(std::memcmp(&out.back(), &records.back(), sizeof(CloneInstance)), 0) << name << ": past the count";
        return out;
    }
};

TEST_F(CloneSignalEffectorGpuTest, SineFollowsTheWaveInEachDirection)
{
    const struct {
        const char* name;
        int32_t direction;
        V3 weights;
        int32_t timeMode;
        int32_t falloffMode;
        int32_t scaleBias, absolute;
        int32_t space;
    } cases[] = {
        {"linear, locked to the timecode", 0, {1, 0, 0}, 0, Effector::kFalloffInfinite, 0, 0, Effector::kSpaceCloner},
        {"linear, all axes, sphere falloff", 0, {0.5f, -1, 2}, 0, Effector::kFalloffSphere, 0, 0, Effector::kSpaceCloner},
        {"radial, running clock", 1, {1, 0.3f, 0}, 1, Effector::kFalloffInfinite, 0, 0, Effector::kSpaceEffector},
        {"spherical", 2, {1, 0.5f, 0.25f}, 0, Effector::kFalloffSphere, 0, 0, Effector::kSpaceCloner},
        {"scale-bias and absolute switches", 0, {1, 1, 0}, 0, Effector::kFalloffInfinite, 1, 1, Effector::kSpaceCloner},
    };
    m_context->m_time = 0.75f;
    m_context->m_deltaTime = 0.5f;
    std::vector<CloneInstance> records = MakeRecords();
    Put(records[4].m_position, {0, 0, 0.0f}); // on the axis: the radial and spherical fall-backs
    for (const auto& c : cases) {
        Fwd::SineMoEffectorNode sine;
        Settings s;
        s.falloffMode = c.falloffMode;
        s.space = c.space;
        s.translation = {1, 0.5f, -0.25f};
        // The turn and the shift make falloff space differ from cloner space, so a kernel that
        // took its phase from the wrong one of the two would not match.
        s.effectorWorld = TurnY(0.3f, 0.5f, 0, 0);
        Configure(sine, s);
        sine.m_direction = c.direction;
        sine.m_scaleBias = c.scaleBias;
        sine.m_absoluteValue = c.absolute;
        for (int a = 0; a < 3; ++a) sine.m_axisScale[a].SetValue(c.weights[a]);
        sine.m_animationRate.SetValue(2.0f);
        sine.m_updateTimeMode = c.timeMode;
        sine.SetStartTime(25);
        // The running clock advances by rate times frame time on this call, so the rate and the
        // mode have to be set before it. The node is new in each case and gets one call, so its
        // clock goes from 0 to 1.
        sine.ProcessFrame(m_context.get(), nullptr); // the running clock: 2 x 0.5
        // The start time is in hundredths of a second, 25 being 0.25 s. Locked mode gives (0.75 -
        // 0.25) x 2 = 1 and the running clock also stands at 1, so the same phase is expected in
        // both modes.
        const float time = c.timeMode == 1 ? 1.0f : (0.75f - 0.25f) * 2.0f;
        Check(c.name, sine, s, records, [&](const CloneInstance&, const V3&, const V3& q, Settings& own) {
            // The weights scale the mapped position axis by axis before the sum, so a negative
            // weight reverses the wave's travel along its axis and a zero weight removes that axis
            // from the phase.
            float v = std::sin(Ref::Dot(Ref::PhasePosition(q, c.direction), c.weights) + time);
            // The bias comes before the absolute value: -1 becomes 0 and 1 stays 1. With both
            // switches on, the absolute value then finds nothing negative to change; in the
            // opposite order a wave value of -1 would end at 1.
            if (c.scaleBias) v = v * 0.5f + 0.5f;
            if (c.absolute) v = std::fabs(v);
            // The translation alone is adapted to the direction, from the record's falloff-space
            // position. Rotation and scale keep the configured axes and are just multiplied by the
            // wave.
            const V3 t = Ref::DirectionTranslation(q, s.translation, c.direction);
            for (int a = 0; a < 3; ++a) {
                own.translation[a] = t[a] * v;
                own.rotation[a] = s.rotation[a] * v;
                // Scale takes the size of the wave without its sign, so a trough scales a clone as
                // much as a crest does, while translation and rotation reverse.
                own.scale[a] = s.scale[a] * std::fabs(v);
            }
        });
    }
}

// The document defaults at the node's start: a clone at x = pi/2 rises by
// 1, one at x = 0 stays; half a second later the one at 0 rises by sin 0.5.
TEST_F(CloneSignalEffectorGpuTest, SineWithTheDefaultsAtTwoTimes)
{
    Fwd::SineMoEffectorNode sine;
    Settings s;
    s.falloffMode = Effector::kFalloffInfinite;
    s.channels = 1;
    Configure(sine, s);
    sine.m_axisScale[0].SetValue(1.0f);
    sine.m_animationRate.SetValue(1.0f);
    sine.m_updateTimeMode = 0;
    CloneInstance r{};
    // A zeroed record has an all-zero parent transform, which would collapse any point sent
    // through it. The diagonal makes it the identity.
    for (int k = 0; k < 4; ++k) r.m_parentTransform.m[k][k] = 1;
    // Two clones are under test; the third entry fills the place past the count.
    std::vector<CloneInstance> pair = {r, r, r};
    pair[1].m_position.x = 1.5707963f;
    m_context->m_time = 0.0f;
    std::vector<CloneInstance> out = Run(sine, pair, Translation(0, 0, 0));
    EXPECT_NEAR(out[0].m_position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(out[1].m_position.y, 1.0f, 1e-5f);
    m_context->m_time = 0.5f;
    // The second run starts again from the untouched input, not from the first result, so the
    // expected height is sin 0.5, about 0.479, and not a sum over the two runs.
    out = Run(sine, pair, Translation(0, 0, 0));
    EXPECT_NEAR(out[0].m_position.y, std::sin(0.5f), 1e-5f);
}

// Snapping: halves go to the even neighbour, steps at or below 0.0001
// (zero, negative, NaN) act as 0.0001, and "Replace" lands on the snapped
// value itself: a clone generated at 1.4 and snapped to 1 ends at 1, not
// at 1.4 + 1.
TEST_F(CloneSignalEffectorGpuTest, QuantiseSnapsHalvesToEvenAndReplacesWithTheSnappedValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        V3 steps; // position, and the rotation and scale steps all alike
        int32_t mode;
        int32_t falloffMode;
        float blend;
    } cases[] = {
        {"defaults, replace", {1, 1.5707963f, 0.2f}, Effector::kApplyReplace, Effector::kFalloffInfinite, 1.0f},
        {"replace in a sphere, half blended", {0.5f, 0.3f, 0.25f}, Effector::kApplyReplace, Effector::kFalloffSphere, 0.5f},
        {"add", {2, 1, 0.5f}, Effector::kApplyAdd, Effector::kFalloffInfinite, 1.0f},
        {"zero, negative and NaN steps", {0, -3, nan}, Effector::kApplyReplace, Effector::kFalloffInfinite, 1.0f},
    };
    std::vector<CloneInstance> records = MakeRecords();
    // With a step of 1 the third row snaps to 1, 0 and -3. It holds no halves and covers ordinary
    // rounding, including a negative value that goes away from zero.
    const V3 halves[] = {{0.5f, 1.5f, 2.5f}, {-0.5f, -1.5f, 3.5f}, {1.4f, 0.4f, -2.6f}};
    for (size_t i = 0; i < std::size(halves); ++i) Put(records[i].m_position, halves[i]);
    // The generated position equals the current one in x and y, so adding the snapped value to it
    // would give 2.4 in x, clearly apart from the correct 1.
    Put(records[2].m_origPosition, {1.4f, 0.4f, 0});
    for (const auto& c : cases) {
        Fwd::QuantiseMoEffectorNode quantise;
        Settings s;
        s.falloffMode = c.falloffMode;
        s.blend = c.blend;
        s.applyPosition = s.applyRotation = s.applyScale = c.mode;
        // The effector reads its translation, rotation and scale settings as step sizes, not as
        // amounts to move by. A case uses one step for the three axes of a channel.
        s.translation = {c.steps[0], c.steps[0], c.steps[0]};
        s.rotation = {c.steps[1], c.steps[1], c.steps[1]};
        s.scale = {c.steps[2], c.steps[2], c.steps[2]};
        Configure(quantise, s);
        // The form of the comparison matters for NaN: NaN > 0.0001 is false, so the small step is
        // chosen. std::max(x, 0.0001f) would hand the NaN back.
        const auto step = [](float x) { return x > 0.0001f ? x : 0.0001f; };
        Check(c.name, quantise, s, records, [&](const CloneInstance& r, const V3&, const V3&, Settings& own) {
            // Divide, round, multiply back: 1.5 with a step of 2 gives 0.75, rounds to 1 and lands
            // on 2, while 2.5 with a step of 0.5 is already the fifth step and stays.
            const auto snap = [&](const Fwd::ShaderShared::float3& v, float k) {
                return V3{Ref::RoundHalfEven(v.x / k) * k, Ref::RoundHalfEven(v.y / k) * k,
                          Ref::RoundHalfEven(v.z / k) * k};
            };
            // The record's stored values are snapped, not its world or falloff-space position, so
            // the grid belongs to the record's own coordinates and does not move with the
            // effector. That is why the two position arguments go unnamed.
            own.translation = snap(r.m_position, step(c.steps[0]));
            own.rotation = snap(r.m_rotation, step(c.steps[1]));
            own.scale = snap(r.m_scale, step(c.steps[2]));
            if (c.mode == Effector::kApplyReplace) {
                // The reference replaces towards generated + value: take the
                // generated value out.
                for (int a = 0; a < 3; ++a) {
                    // For the clone generated at 1.4 this leaves 1 - 1.4 = -0.4, and the
                    // reference's 1.4 + (-0.4) ends at 1.
                    own.translation[a] -= Get(r.m_origPosition)[a];
                    own.rotation[a] -= Get(r.m_origRotation)[a];
                    own.scale[a] -= Get(r.m_origScale)[a];
                }
            }
        }, 1e-3f);
    }
    // The named values: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0, -1.5 -> -2,
    // and the clone generated at 1.4 ends at 1.
    Fwd::QuantiseMoEffectorNode quantise;
    Settings s;
    s.falloffMode = Effector::kFalloffInfinite;
    s.applyPosition = s.applyRotation = s.applyScale = Effector::kApplyReplace;
    s.translation = {1, 1, 1};
    Configure(quantise, s);
    const std::vector<CloneInstance> out = Run(quantise, records, Translation(0, 0, 0));
    // The -0.5 entry rounds to minus zero, which EXPECT_FLOAT_EQ accepts as equal to 0. The 3.5 in
    // the same row goes up to 4, its even neighbour.
    const V3 expected[] = {{0, 2, 2}, {0, -2, 4}, {1, 0, -3}};
    for (size_t i = 0; i < std::size(expected); ++i)
        for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(Get(out[i].m_position)[a], expected[i][a]) << i << " " << a;
}

// A 2 x 2 image (white, transparent red, half grey, blue) mapped onto the
// clones directly and through cubic, spherical and perspective mapping
// nodes: the colour blends in by the falloff weight times "Colour Blend
// Amount", the brightness (three times 0.333, times alpha) weighs the
// transform.
TEST_F(CloneSignalEffectorGpuTest, ImageColoursAndMovesClonesByItsTexels)
{
    const std::vector<uint8_t> rgba = {255, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128, 255, 0, 0, 255, 255};
    Tessarine::Core::Ref<D3D11::Texture> texture = MakeTexture(2, 2, rgba);
    ASSERT_TRUE(texture);
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(texture.Get());
    plane.SetEndTime(100000);
    // Clamped bilinear read of the image (rows top first; uv (0, 0) at the
    // first texel).
    const auto texel = [&](float u, float v) {
        std::array<float, 4> out{};
        // Texel centres lie at 0.25 and 0.75, so u = 0.25 gives x = 0, u = 0.5 gives 0.5 and u =
        // 0.75 gives 1. The clamp repeats the edge texel for coordinates beyond the centres or
        // outside the image.
        const float x = std::clamp(u * 2 - 0.5f, 0.0f, 1.0f), y = std::clamp(v * 2 - 0.5f, 0.0f, 1.0f);
        for (int k = 0; k < 4; ++k) {
            const auto at = [&](int i, int j) { return float(rgba[size_t((j * 2 + i) * 4 + k)]) / 255.0f; };
            // Colour and alpha are mixed separately, without premultiplying. Halfway between white
            // and transparent red in the top row the result is (1, 0.5, 0.5, 0.5), whose
            // brightness weight is 2 x 0.333 x 0.5 = 0.333.
            out[size_t(k)] = (at(0, 0) * (1 - x) + at(1, 0) * x) * (1 - y) + (at(0, 1) * (1 - x) + at(1, 1) * x) * y;
        }
        return out;
    };
    const struct {
        const char* name;
        int32_t type; // -1: no mapping node
        float blend;
        V3 scaleUV;
    } cases[] = {
        {"no mapping, colour only", -1, 1.0f, {1, 1, 0}},
        {"planar, half colour, UV scaled", 1, 0.5f, {0.5f, 2, 0}},
        {"cubic", 2, 1.0f, {1, 1, 0}},
        {"spherical", 3, 1.0f, {1, 1, 0}},
        {"perspective through w", 5, 1.0f, {1, 1, 0}},
        {"negative colour blend", 1, -1.0f, {1, 1, 0}},
    };
    std::vector<CloneInstance> records = MakeRecords();
    // Red, green and blue start at different values, so swapped channels show up in the colour
    // check.
    for (size_t i = 0; i < records.size(); ++i) records[i].m_colour = {0.2f, 0.4f, 0.6f, 1.0f};
    Put(records[1].m_position, {-1, -1, 0});
    Put(records[2].m_position, {1, 1, 0});
    Put(records[4].m_position, {0, 0.3f, 0}); // on the perspective plane (w = x = 0)
    for (const auto& c : cases) {
        Fwd::ImageMoEffectorNode image;
        Settings s;
        s.falloff = 8;
        s.translation = {0, 2, 0};
        s.scale = {1, 1, 1};
        Configure(image, s);
        image.m_colourBlendAmount.SetValue(c.blend);
        image.m_imageNode.AddLink(&plane);
        Scenegraph::MappingNode mapping;
        // Without a mapping node the context's mapping state stands: here
        // a plain one.
        Fwd::MaterialShadingState& state = m_context->m_materialState;
        // A mapping node leaves its values in the context after a run, as the end of this test
        // confirms. Resetting them per case keeps the unmapped case independent of its place in
        // the table.
        state.m_mappingTransform.SetIdentity();
        state.m_uvScale[0] = state.m_uvScale[1] = 1.0f;
        state.m_uvOffset[0] = state.m_uvOffset[1] = 0.0f;
        state.m_mappingSourceChannel = 0;
        Core::Matrix44 mappingMatrix; // identity
        float uvScale[2] = {1, 1}, uvOffset[2] = {0, 0};
        if (c.type >= 0) {
            mapping.m_mappingType = c.type;
            mapping.m_worldMatrix = TurnY(0.2f, 0.1f, 0.2f, 0);
            if (c.type == 5) {
                // A projective matrix: w = x.
                mapping.m_worldMatrix.SetIdentity();
                mapping.m_worldMatrix.m[0][3] = 1;
                mapping.m_worldMatrix.m[3][3] = 0;
            }
            mapping.m_uvScaleX.SetValue(c.scaleUV[0]);
            mapping.m_uvScaleY.SetValue(c.scaleUV[1]);
            mapping.m_uvOffsetX.SetValue(0.25f);
            mapping.m_uvOffsetY.SetValue(0.0f);
            // The matrix is asked for once the node's world matrix and UV values are set. The
            // expected texels use what the node reports here, so this test compares how points are
            // mapped and sampled, not how the matrix is built.
            mapping.GetMappingMatrix(mappingMatrix, m_context.get());
            uvScale[0] = c.scaleUV[0];
            uvScale[1] = c.scaleUV[1];
            uvOffset[0] = 0.25f;
            image.m_mapping.AddLink(&mapping);
        }
        // The texel a falloff-space point maps to.
        const auto sampled = [&](const V3& q) {
            // This is the row vector (q, 1) times the matrix, with the fourth component kept. In
            // the perspective case it equals x, so (2, 1, 0) becomes (2, 1, 0, 2), and the record
            // at x = 0 reaches ImageUV with w = 0.
            V4 m;
            for (int k = 0; k < 4; ++k)
                m[size_t(k)] = q[0] * mappingMatrix.m[0][k] + q[1] * mappingMatrix.m[1][k] +
                               q[2] * mappingMatrix.m[2][k] + mappingMatrix.m[3][k];
            // The -1 that marks a case without a mapping node has to become 0 here; cast directly
            // to unsigned it would be a huge type number.
            const auto uv = Ref::ImageUV(m, c.type < 0 ? 0u : uint32_t(c.type));
            // Scale comes first and offset second: u = 0.5 with scale 0.5 and offset 0.25 reads at
            // 0.5, whereas the opposite order would read at 0.375.
            return texel(uv[0] * uvScale[0] + uvOffset[0], uv[1] * uvScale[1] + uvOffset[1]);
        };
        const std::vector<CloneInstance> out =
            Check(c.name, image, s, records, [&](const CloneInstance&, const V3&, const V3& q, Settings& own) {
                const auto t = sampled(q);
                // White weighs 0.999, blue 0.333, and the transparent red texel 0 because alpha
                // multiplies the sum. The weight cannot be negative, so scale needs no absolute
                // value here, unlike in the sine test.
                const float w = (t[0] + t[1] + t[2]) * 0.333f * t[3];
                for (int a = 0; a < 3; ++a) {
                    own.translation[a] = s.translation[a] * w;
                    own.rotation[a] = s.rotation[a] * w;
                    own.scale[a] = s.scale[a] * w;
                }
            }, 1e-2f);
        // Colours: towards the texel by the weight times the blend, clamped to 0..1.
        for (size_t i = 0; i + 1 < out.size(); ++i) {
            if (records[i].m_index == kKilled) continue;
            const V3 q = Get(records[i].m_position); // cloner space, effector at the origin
            const auto t = sampled(q);
            // The product is clamped, not the setting. A blend of -1 therefore gives k = 0 and the
            // colours stay as they were, while a blend of 0.5 goes at most halfway to the texel.
            const float k = std::clamp(c.blend * ReferenceWeight(s, q), 0.0f, 1.0f);
            const float before[4] = {0.2f, 0.4f, 0.6f, 1.0f};
            const float after[4] = {out[i].m_colour.x, out[i].m_colour.y, out[i].m_colour.z, out[i].m_colour.w};
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(after[ch], before[ch] + (t[size_t(ch)] - before[ch]) * k, 1e-2f)
                    << c.name << ", record " << i << " channel " << ch;
        }
        // The flag asks whether the blend differs from zero, not whether it has a visible effect,
        // so the negative case still reports true.
        EXPECT_EQ(image.UsesCloneColours(), c.blend != 0.0f) << c.name;
    }
    // A white opaque texel weighs 0.999; without an image nothing moves.
    // The last mapping node's values stay in the context.
    EXPECT_EQ(m_context->m_materialState.m_mappingType, 1);
    EXPECT_FLOAT_EQ(m_context->m_materialState.m_uvOffset[0], 0.25f);
    // The run below has no mapping node and reads this state directly, so the last case's matrix
    // and offset are undone. The UV scale needs no reset as long as the last case in the table
    // uses 1, 1.
    m_context->m_materialState.m_mappingTransform.SetIdentity();
    m_context->m_materialState.m_uvOffset[0] = 0.0f;
    Fwd::ImageMoEffectorNode image;
    Settings s;
    s.falloffMode = Effector::kFalloffInfinite;
    s.channels = 1;
    Configure(image, s);
    CloneInstance r{};
    for (int k = 0; k < 4; ++k) r.m_parentTransform.m[k][k] = 1;
    Put(r.m_position, {-1, -1, 0}); // uv (0, 0): the white texel
    std::vector<CloneInstance> one = {r, r};
    // With no image linked the record must come back byte for byte. The vector returned by Run
    // lives until the end of the full expression, so its data pointer is valid during the
    // comparison.
    EXPECT_EQ(std::memcmp(Run(image, one, Translation(0, 0, 0)).data(), one.data(), sizeof(CloneInstance)), 0);
    image.m_imageNode.AddLink(&plane);
    EXPECT_NEAR(Run(image, one, Translation(0, 0, 0))[0].m_position.y, -1.0f + 0.999f, 1e-5f);
    image.m_colourBlendAmount.SetValue(0.0f);
    EXPECT_FALSE(image.UsesCloneColours());
}

// An analysed sound (a 1 kHz tone with a slow tremolo) drives the lookup;
// each clone reads the texture the follower produced at its falloff-space
// position through the direction mapping, damped by the lattice
// turbulence.
TEST_F(CloneSignalEffectorGpuTest, FFTReadsTheSpectrumLookupAtTheClonesPositions)
{
    const int32_t rate = 44100;
    std::vector<float> samples(size_t(rate) * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        // The tremolo factor runs from 0.2 to 1, so the sum stays within 0.6 + 0.2 = 0.8 and the
        // signal never exceeds full scale.
        samples[i] = float(0.6 * std::sin(2 * M_PI * 1000 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)) +
                           0.2 * std::sin(2 * M_PI * 150 * t));
    }
    Core::AudioAnalysisBuffer analysis;
    // The length is passed in bytes, not samples: 88200 floats of four bytes make 352800.
    ASSERT_TRUE(analysis.AnalyseSound(samples.data(), 1, int32_t(samples.size() * sizeof(float)), rate, 16));

    const struct {
        const char* name;
        int32_t direction;
        float lookupScale;
        int32_t falloffMode;
    } cases[] = {
        {"linear", 0, 1.0f, Effector::kFalloffInfinite},
        {"linear, scaled past the texture (wraps)", 0, 2.5f, Effector::kFalloffSphere},
        {"radial", 1, 0.5f, Effector::kFalloffInfinite},
        {"spherical", 2, 0.3f, Effector::kFalloffInfinite},
    };
    std::vector<CloneInstance> records = MakeRecords();
    // In x, 8.5 / 16 = 0.53125 is the centre of band 8; in z, 0.5 / 32 is the centre of row 0. At
    // lookup scale 1 a bilinear read there mixes in no neighbour, so an offset of half a texel
    // would show.
    Put(records[1].m_position, {0.53125f, 0, 0.5f / 32.0f}); // band 8 alone, the newest row alone
    for (const auto& c : cases) {
        Fwd::FFTMoEffectorNode fft;
        Settings s;
        s.falloffMode = c.falloffMode;
        s.translation = {0.5f, 2, -1};
        Configure(fft, s);
        fft.m_direction = c.direction;
        fft.m_spectrum.m_lookupScale.SetValue(c.lookupScale);
        fft.m_spectrum.m_attack.SetValue(5.0f);
        fft.m_spectrum.m_decay.SetValue(0.5f);
        fft.m_spectrum.m_maxValue.SetValue(1.0f);
        fft.m_spectrum.m_maxClamp.SetValue(5.0f);
        fft.m_spectrum.m_spikiness.SetValue(1.0f);
        fft.m_soundSource = &analysis;
        m_context->m_time2 = 1.0f;
        m_context->m_deltaTime = 0.1f;
        // The table has to be produced before it is read below. A new node per case means the
        // follower starts afresh, and the time of 1 s lies inside the two-second sound.
        fft.UpdateSpectrum(m_context.get());
        const float* table = fft.m_spectrum.GetOutput();
        float largest = 0;
        for (int32_t i = 0; i < Fwd::SpectrumLookup::kValues; ++i) largest = std::max(largest, table[i]);
        // An empty table would make every expected movement zero, and the comparison would then
        // pass without testing the lookup.
        ASSERT_GT(largest, 0.1f) << "the tone reaches the lookup";
        Check(c.name, fft, s, records, [&](const CloneInstance&, const V3&, const V3& q, Settings& own) {
            V3 p = Ref::PhasePosition(q, c.direction);
            // The scale is applied after the direction mapping and feeds both the table read and
            // the turbulence, so a larger lookup scale also makes the damping pattern finer.
            for (float& x : p) x *= c.lookupScale;
            // The mapped x picks among 16 bands and z among 32 rows, both wrapping, so 1.25 reads
            // the same place as 0.25. The turbulence takes away 0.3 of its own value: at 0.5 the
            // reading is multiplied by 0.85.
            const float g = Ref::WrappedBilinear(table, 16, 32, p[0], p[2]) * (1.0f - 0.3f * Ref::LatticeTurbulence(p));
            const V3 t = Ref::DirectionTranslation(q, s.translation, c.direction);
            for (int a = 0; a < 3; ++a) {
                own.translation[a] = t[a] * g;
                own.rotation[a] = s.rotation[a] * g;
                own.scale[a] = s.scale[a] * std::fabs(g);
            }
        }, 1e-2f);
    }
}

// Three channels of fractal simplex noise at (position x noise scale,
// time); removed clones move too and keep their mark.
TEST_F(CloneSignalEffectorGpuTest, TurbulenceMatchesTheFractalSimplexNoise)
{
    const struct {
        const char* name;
        int32_t octaves;
        float lacunarity, gain, noiseScale;
        int32_t uniform;
        int32_t timeMode;
    } cases[] = {
        {"defaults", 3, 2.0f, 0.5f, 1.0f, 0, 0},
        {"one octave below the limit, uniform scale", -2, 2.0f, 0.5f, 0.7f, 1, 0},
        {"more octaves than allowed, running clock", 12, 1.7f, 0.6f, 0.35f, 0, 1},
        {"noise scale 0", 3, 2.0f, 0.5f, 0.0f, 0, 0},
    };
    m_context->m_time = 12.5f;
    m_context->m_deltaTime = 0.25f;
    const std::vector<CloneInstance> records = MakeRecords();
    for (const auto& c : cases) {
        Fwd::TurbulenceMoEffectorNode turbulence;
        Settings s;
        s.falloffMode = Effector::kFalloffSphere;
        s.falloff = 9;
        s.translation = {0.5f, 1, 2};
        s.scale = {0.5f, 0.25f, 1};
        Configure(turbulence, s);
        turbulence.m_octaves = c.octaves;
        turbulence.m_lacunarity.SetValue(c.lacunarity);
        turbulence.m_gain.SetValue(c.gain);
        turbulence.m_noiseScale.SetValue(c.noiseScale);
        turbulence.m_uniformScale = c.uniform;
        turbulence.m_updateTimeMode = c.timeMode;
        turbulence.m_animationRate.SetValue(0.5f);
        turbulence.SetStartTime(1000); // locked: (12.5 - 10) x 0.5
        turbulence.ProcessFrame(m_context.get(), nullptr); // running: 0.25 x 0.5
        // The start time of 1000 is 10 s. The two modes give different times here, 1.25 locked and
        // 0.125 running, so mixing them up changes the noise.
        const float time = c.timeMode == 1 ? 0.125f : 1.25f;
        const std::vector<CloneInstance> out = Run(turbulence, records, s.clonerTransform);
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            const CloneInstance& r = records[i];
            // The noise is sampled at the clone's cloner-space position, not in falloff space.
            // Moving the effector shifts where the noise acts, not the pattern itself.
            const V3 cp = Get(r.m_position); // cloner space
            const V4 p = {cp[0] * c.noiseScale, cp[1] * c.noiseScale, cp[2] * c.noiseScale, time};
            // The offsets are added after the noise scale, so the three channels sample different
            // points even when the scale is 0; in that case all clones share the same three
            // values. The octave count goes in unlimited, as it does to the node.
            const auto fractal = [&](const V4& offset) {
                return Ref::TurbulenceFractal({p[0] + offset[0], p[1] + offset[1], p[2] + offset[2], p[3] + offset[3]},
                                              c.octaves, c.lacunarity, c.gain);
            };
            const float a = fractal({0, 0, 0, 0}), b = fractal({0.3f, 0.7f, 0.5f, 0.2f}),
                        e = fractal({0.7f, 0.3f, 0.8f, 0.6f});
            Settings own = s;
            const V3 n = {a, b, e};
            for (int k = 0; k < 3; ++k) {
                own.translation[k] = s.translation[k] * n[k];
                own.rotation[k] = s.rotation[k] * n[k];
                // Uniform scale uses the first channel for the three scale axes; translation and
                // rotation keep their separate channels.
                own.scale[k] = s.scale[k] * (c.uniform ? a : n[k]);
            }
            // The reference is given a live copy so that it works out a movement for removed
            // records too. The mark is then checked against the original record.
            CloneInstance unkilled = r;
            unkilled.m_index = 0;
            const CloneInstance expected = Reference(own, unkilled);
            const std::string what = std::string(c.name) + ", record " + std::to_string(i);
            EXPECT_NEAR(out[i].m_position.x, expected.m_position.x, 1e-3f) << what;
            EXPECT_NEAR(out[i].m_position.y, expected.m_position.y, 1e-3f) << what;
            EXPECT_NEAR(out[i].m_position.z, expected.m_position.z, 1e-3f) << what;
            EXPECT_NEAR(out[i].m_rotation.y, expected.m_rotation.y, 1e-3f) << what;
            EXPECT_NEAR(out[i].m_scale.x, expected.m_scale.x, 1e-3f) << what;
            EXPECT_NEAR(out[i].m_scale.z, expected.m_scale.z, 1e-3f) << what;
            EXPECT_EQ(out[i].m_index, r.m_index) << what;
        }
    }
}

} // namespace

namespace {

// On CPU records (the fracture node's) the sine, FFT and turbulence
// effectors act as the randomise effector does; the quantise effector
// leaves them alone.
TEST(CloneSignalEffectorCpuTest, CpuFormsAreTheRandomiseFormOrNothing)
{
    using namespace CloneEffectorTest;
    Settings s;
    s.falloff = 6;
    s.translation = {1, 2, 3};
    s.rotation = {0.5f, 0.25f, 1};
    s.scale = {1, 0.5f, -1};
    // The CPU call changes records in place, so each effector gets a newly built list. The clones
    // stand at x = 0, 2 and 4, within the falloff setting of 6.
    const auto records = [] {
        std::vector<Scenegraph::CpuCloneRecord> r(3);
        for (size_t i = 0; i < r.size(); ++i) r[i].m_position[0] = float(i) * 2.0f;
        return r;
    };
    Fwd::RandomiseMoEffectorNode randomise;
    Configure(randomise, s);
    std::vector<Scenegraph::CpuCloneRecord> expected = records();
    // The randomise effector itself supplies the expectation. The byte comparison below relies on
    // its randomness repeating exactly for equal settings and records.
    randomise.ApplyToClonesOnCpu(expected.data(), 3, Translation(0, 0, 0));
    Fwd::SineMoEffectorNode sine;
    Fwd::FFTMoEffectorNode fft;
    Fwd::TurbulenceMoEffectorNode turbulence;
    for (Effector* e : std::initializer_list<Effector*>{&sine, &fft, &turbulence}) {
        Configure(*e, s);
        std::vector<Scenegraph::CpuCloneRecord> got = records();
        e->ApplyToClonesOnCpu(got.data(), 3, Translation(0, 0, 0));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(std::memcmp(&got[i], &expected[i], sizeof(got[i])), 0) << e->GetTypeId() << " record " << i;
    }
    Fwd::QuantiseMoEffectorNode quantise;
    Configure(quantise, s);
    std::vector<Scenegraph::CpuCloneRecord> kept = records(), before = records();
    quantise.ApplyToClonesOnCpu(kept.data(), 3, Translation(0, 0, 0));
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(std::memcmp(&kept[i], &before[i], sizeof(kept[i])), 0);
    // Record 1 started at y = 0, so this shows that the randomise effector really moved it.
    // Otherwise effectors that do nothing would satisfy the comparisons above.
    EXPECT_NE(expected[1].m_position[1], 0.0f);
}

} // namespace

namespace {

// A copy of an effector (an instanced node) takes its settings and reads
// the same keyframe tracks.
TEST(CloneSignalEffectorCpuTest, CopiesTakeTheSettingsAndShareTheTracks)
{
    Fwd::SineMoEffectorNode sine;
    sine.m_direction = 2;
    // The default value is set on the track, not the current value, so a copy that took over just
    // the last evaluated number would fail when it is evaluated below.
    sine.m_axisScale[1].SetDefaultValue(0.75f);
    Fwd::FFTMoEffectorNode fft;
    fft.m_channel = 1;
    fft.m_frequencyBand = 17;
    fft.m_spectrum.m_attack.SetDefaultValue(3.0f);
    Fwd::TurbulenceMoEffectorNode turbulence;
    turbulence.m_octaves = 6;
    turbulence.m_noiseScale.SetDefaultValue(0.1f);
    Fwd::ImageMoEffectorNode image;
    image.m_colourBlendAmount.SetDefaultValue(0.25f);
    // CreateClone hands over a raw pointer that the caller owns; the unique_ptr array frees the
    // copies at the end of the test. The casts below depend on this order.
    std::unique_ptr<Scenegraph::BaseNode> copies[] = {std::unique_ptr<Scenegraph::BaseNode>(sine.CreateClone()),
                                                      std::unique_ptr<Scenegraph::BaseNode>(fft.CreateClone()),
                                                      std::unique_ptr<Scenegraph::BaseNode>(turbulence.CreateClone()),
                                                      std::unique_ptr<Scenegraph::BaseNode>(image.CreateClone())};
    auto* s = dynamic_cast<Fwd::SineMoEffectorNode*>(copies[0].get());
    auto* f = dynamic_cast<Fwd::FFTMoEffectorNode*>(copies[1].get());
    auto* t = dynamic_cast<Fwd::TurbulenceMoEffectorNode*>(copies[2].get());
    auto* i = dynamic_cast<Fwd::ImageMoEffectorNode*>(copies[3].get());
    // A copy of the wrong class makes its cast null, so the test has to stop before the fields are
    // read.
    ASSERT_TRUE(s && f && t && i);
    EXPECT_EQ(s->m_direction, 2);
    EXPECT_EQ(f->m_channel, 1);
    EXPECT_EQ(f->m_frequencyBand, 17);
    EXPECT_EQ(t->m_octaves, 6);
    for (auto [envelope, value] : {std::pair{&s->m_axisScale[1], 0.75f}, std::pair{&f->m_spectrum.m_attack, 3.0f},
                                   std::pair{&t->m_noiseScale, 0.1f}, std::pair{&i->m_colourBlendAmount, 0.25f}}) {
        // Evaluating at time 0 makes the copy derive its value from its track, which is what shows
        // that the track came along with the copy.
        envelope->Evaluate(0.0f);
        EXPECT_FLOAT_EQ(envelope->GetValue(), value) << envelope->GetName();
    }
}

} // namespace
