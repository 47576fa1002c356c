// The colour ramp, kill box and ripple effectors run over small buffers of
// clone records on the GPU; every record read back is compared with an
// evaluation on the CPU (the shared falloff and apply reference, plus the
// ramp look-up, the kill test and the ripple waves written here). Killed
// records and the record past the count are never changed.

#include "cloners/CloneEffectorTestSupport.h"

#include "fwd/cloners/ColourRampMoEffectorNode.h"
#include "fwd/cloners/KillBoxMoEffectorNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/RippleMoEffectorNode.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

namespace RampRef = CloneEffectorTest;
using RampV3 = RampRef::V3;
using RampClone = RampRef::CloneInstance;
using RampEffector = RampRef::Effector;

// The clone position the falloff starts from: the record's own position in
// cloner space, else moved by its parent transform.
RampV3 RampKillClonePosition(const RampRef::Settings& s, const RampClone& r)
{
    // The choice shows only for records with a shifted parent. A record at y 0 whose parent sits
    // 0.5 up stays at 0 in cloner space and is taken at 0.5 otherwise.
    return s.space == RampEffector::kSpaceCloner ? RampRef::Get(r.m_position)
                                                 : RampRef::Transform(RampRef::Get(r.m_position),
                                                                      RampRef::FromShared(r.m_parentTransform));
}

// A clone position in the effector's falloff space.
RampV3 RampKillFalloffPosition(const RampRef::Settings& s, const RampV3& c)
{
    // The cloner transform is applied first and the inverse of the effector's world second, so the
    // product must keep this order. With an identity cloner and the effector at x 0.5, a clone at
    // x 1.5 comes out at x 1.0.
    return RampRef::Transform(c, s.clonerTransform * Tessarine::Core::MatrixInverse(nullptr, s.effectorWorld));
}

// The effector base applying a translation, rotation and scale of the
// kernel's own making, with the settings' falloff, apply modes and space.
RampClone RampKillApply(const RampRef::Settings& s, const RampClone& r, const RampV3& t, const RampV3& o,
                        const RampV3& k)
{
    // Works on a copy, so the caller's settings still hold the unscaled values for the next
    // record. The values handed in must not carry the falloff weight yet: the settings' falloff
    // goes along to the shared reference, which applies it.
    RampRef::Settings values = s;
    values.translation = t;
    values.rotation = o;
    values.scale = k;
    return RampRef::Reference(values, r);
}

// Clones at varied places, indices, scales and colours; the sixth is
// killed, the last lies past the count.
std::vector<RampClone> RampKillRippleRecords()
{
    // Tests name several of these records by position in the table (0, 1, 4, 5, 8, 9 and 10), so
    // new seeds must not shift them. Index 100 gives a ramp look-up of exactly 1 and 150 one
    // beyond it; the clone at x 10 lies on the edge of a falloff of 10, and the one at y -9.99
    // just inside.
    struct Seed {
        RampV3 position;
        uint32_t index;
        RampV3 scale;
    } const seeds[] = {
        {{0, 0, 0}, 0, {1, 1, 1}},        {{1.5f, 0, 0}, 30, {2, 1, 1}},   {{0, 2, 0}, 50, {0.5f, 0.5f, 0.5f}},
        {{-1, 0.5f, 1}, 99, {1, 2, 3}},   {{0, 0, 2.5f}, 100, {1, 1, 1}},  {{2, 2, 0}, 150, {1, 1, 1}},
        {{0.5f, -2, 1}, 150, {3, 0, 1}},  {{0, 0, -1}, 7, {1, 1, 0.2f}},   {{-2, -1, 0}, 125, {1, 1, 1}},
        {{10, 0, 0}, 3, {1, 1, 1}},       {{0, -9.99f, 0}, 4, {1, 1, 1}},  {{0, 0, 0}, 5, {1, 1, 1}},
    };
    std::vector<RampClone> records;
    for (const Seed& seed : seeds) {
        RampClone r{};
        for (int k = 0; k < 4; ++k) r.m_parentTransform.m[k][k] = 1;
        // The record is pushed at the end of the loop, so the size is still this record's own
        // number here. Records 1, 4, 7 and 10 get a parent shifted by 0.5 in y, which tells the
        // two position spaces apart.
        r.m_parentTransform.m[3][1] = records.size() % 3 == 1 ? 0.5f : 0.0f;
        RampRef::Put(r.m_position, seed.position);
        RampRef::Put(r.m_rotation, {0.1f, -0.2f, 0.3f});
        RampRef::Put(r.m_scale, seed.scale);
        r.m_index = seed.index;
        r.m_clonedObjectIndexAndFlags = 2;
        r.m_parentIndex = uint32_t(records.size());
        r.m_colour = {0.2f, 0.4f, 0.6f, 1.0f};
        // The original transform differs from the current one (y is one lower, and the rotation is
        // another), so an effector working from the wrong set gives a different result.
        RampRef::Put(r.m_origPosition, {seed.position[0], seed.position[1] - 1, seed.position[2]});
        RampRef::Put(r.m_origRotation, {0, 0.5f, 0});
        RampRef::Put(r.m_origScale, {1, 1, 1});
        records.push_back(r);
    }
    // Done after the loop, so it replaces the 150 from the table. The tests look for the killed
    // record at 5 by number.
    records[5].m_index = RampRef::kKilled;
    return records;
}

// The record changed by nothing (killed, past the count, or kept).
void RampKillExpectUnchanged(const RampClone& actual, const RampClone& expected, const std::string& what)
{
    // A comparison of bytes, with no tolerance: even a value rewritten as itself with rounding, or
    // a zero that changed its sign, would fail.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(RampClone)), 0) << what;
}

// Only the values an effector may move get the tolerance. The index, the parent transform and the
// bytes from the original position on are compared exactly, since the kernels must leave them as
// they were.
void RampKillExpectNear(const RampClone& actual, const RampClone& expected, float tolerance, const std::string& what)
{
    // Generic because the fields differ in type: the colour has a fourth component, which is
    // compared on its own below.
    const auto near = [&](const auto& a, const auto& b, const char* m) {
        EXPECT_NEAR(a.x, b.x, tolerance) << what << " " << m << ".x";
        EXPECT_NEAR(a.y, b.y, tolerance) << what << " " << m << ".y";
        EXPECT_NEAR(a.z, b.z, tolerance) << what << " " << m << ".z";
    };
    near(actual.m_position, expected.m_position, "position");
    near(actual.m_rotation, expected.m_rotation, "rotation");
    near(actual.m_scale, expected.m_scale, "scale");
    near(actual.m_colour, expected.m_colour, "colour");
    EXPECT_NEAR(actual.m_colour.w, expected.m_colour.w, tolerance) << what << " colour.w";
    EXPECT_EQ(actual.m_index, expected.m_index) << what;
    EXPECT_EQ(std::memcmp(&actual.m_parentTransform, &expected.m_parentTransform, 64), 0) << what;
    EXPECT_EQ(std::memcmp(&actual.m_origPosition, &expected.m_origPosition, 40), 0) << what;
}

// ---- colour ramp

// The ramp texture sampled linearly at u with clamped addressing.
std::array<float, 4> SampleRamp(const Fwd::ColourRampTexture& ramp, float u)
{
    // Texel centres lie at half steps, hence the 0.5 taken off. At u 0 this gives x -0.5, base -1
    // and t 0.5; both neighbours are then clamped to texel 0, so the first colour comes back
    // unmixed. At u 1 the last texel is met twice in the same way.
    const float x = std::clamp(u, 0.0f, 1.0f) * float(Fwd::ColourRampTexture::kRampWidth) - 0.5f;
    const float base = std::floor(x);
    const float t = x - base;
    const auto texel = [&](int32_t i) {
        uint8_t out[4];
        ramp.RampTexel(uint32_t(std::clamp<int32_t>(i, 0, int32_t(Fwd::ColourRampTexture::kRampWidth) - 1)), out);
        return std::array<float, 4>{out[0] / 255.0f, out[1] / 255.0f, out[2] / 255.0f, out[3] / 255.0f};
    };
    const auto a = texel(int32_t(base)), b = texel(int32_t(base) + 1);
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

// The cases below fill these members by position, so a new member belongs at the end, with a
// default.
struct RampCase {
    const char* name;
    int32_t channel;
    int32_t modulate;
    float sourceScale = 1.0f;
    float sourceOffset = 0.0f;
    float colourBlend = 1.0f;
    int32_t falloffMode = RampEffector::kFalloffInfinite;
    int32_t applyPosition = RampEffector::kApplyAdd;
};

// The number a record looks its colour up by (fractal noise excluded).
float RampSource(const RampCase& c, const RampClone& r, const RampV3& q)
{
    // Takes the clone's position in falloff space for the channels 0 to 3; the others read the
    // record itself.
    switch (c.channel) {
    case 0: case 1: case 2: return q[size_t(c.channel)];
    case 3: return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    // Divided by the length of (1, 1, 1), so a clone of scale 1 looks up 1. A scale of (3, 0, 1)
    // gives sqrt(10) / sqrt(3), about 1.83.
    case 4: return std::sqrt(r.m_scale.x * r.m_scale.x + r.m_scale.y * r.m_scale.y + r.m_scale.z * r.m_scale.z) /
                   std::sqrt(3.0f);
    // A hundred clones span the ramp once: index 30 looks up 0.3, and 150 looks up 1.5, which the
    // modulate function then clamps or wraps.
    case 6: return float(r.m_index) * 0.01f;
    case 7: {
        // A hash in unsigned arithmetic, which relies on wrapping at 32 bits; signed integers
        // would overflow. Index 0 starts from 17, and the shift and exclusive or make it 139281.
        // The mask keeps 31 bits, so dividing by 2147483647 lands in 0 to 1, and the division is
        // done in double because a float cannot hold every 31-bit number.
        uint32_t n = r.m_index * 3u + 17u;
        n = (n << 13) ^ n;
        n = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
        return float(double(n) / 2147483647.0);
    }
    default: return 0.0f;
    }
}

// Rebuilds one record in the steps of falloff weight, source number, modulation, ramp colour,
// transform and colour blend. A killed record returns before any of them.
RampClone RampReference(const RampCase& c, const RampRef::Settings& s, const Fwd::ColourRampTexture& ramp, RampClone r)
{
    if (r.m_index == RampRef::kKilled) return r;
    const RampV3 position = RampKillClonePosition(s, r);
    // The weight is taken from the position in cloner space, while the look-up below needs the
    // same position moved into falloff space. Here it serves the colour blend only; the transform
    // gets its own falloff through RampKillApply.
    const float f = RampRef::ReferenceWeight(s, position);
    float u = RampSource(c, r, RampKillFalloffPosition(s, position)) * c.sourceScale + c.sourceOffset;
    // For u 1.5, function 0 gives 1, function 1 gives 0.5, and function 2 gives sin(1.5) / 2 +
    // 0.5, about 0.999. Any other number leaves u alone, and SampleRamp clamps it.
    if (c.modulate == 0) u = std::clamp(u, 0.0f, 1.0f);
    if (c.modulate == 1) u = u - std::floor(u);
    if (c.modulate == 2) u = std::sin(u) * 0.5f + 0.5f;
    const std::array<float, 4> colour = SampleRamp(ramp, u);
    // The colour's brightness times its alpha scales the whole transform: black moves nothing,
    // opaque red gives 0.333 and opaque white 0.999.
    const float w = (colour[0] + colour[1] + colour[2]) * 0.333f * colour[3];
    const auto times = [w](const RampV3& v) { return RampV3{v[0] * w, v[1] * w, v[2] * w}; };
    RampClone out = RampKillApply(s, r, times(s.translation), times(s.rotation), times(s.scale));
    // The blend starts from the colour of the input record, not from the one RampKillApply
    // returned, and runs over alpha too. With a blend amount of 0 the colour stays, though the
    // transform still moves.
    const float k = std::clamp(c.colourBlend * f, 0.0f, 1.0f);
    out.m_colour = {r.m_colour.x + (colour[0] - r.m_colour.x) * k, r.m_colour.y + (colour[1] - r.m_colour.y) * k,
                    r.m_colour.z + (colour[2] - r.m_colour.z) * k, r.m_colour.w + (colour[3] - r.m_colour.w) * k};
    return out;
}

// Adds only the common ramp; Run and the context whose time the tests set come from the base
// fixture.
class CloneRampKillRippleGpuTest : public RampRef::CloneEffectorGpuTest {
protected:

    // Black, red, white: brightness grows along the ramp.
    void MakeRamp(Fwd::ColourRampNode& ramp)
    {
        const float colours[3][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}};
        std::memcpy(ramp.m_colours, colours, sizeof(colours));
        ramp.m_numColours = 3;
        // The range has to cover the time of the run, because a ramp outside its time range counts
        // as no ramp at all.
        ramp.SetEndTime(100000);
    }
};

TEST_F(CloneRampKillRippleGpuTest, ColourRampMatchesTheReferenceOverEveryRecord)
{
    // The unknown channel still acts: it looks up 0, takes black, and so recolours the clones
    // while moving none of them.
    const RampCase cases[] = {
        {"clone index, clamped: index 100 and later take the last colour", 6, 0},
        {"clone index, repeated", 6, 1},
        {"position x scaled and offset, sphere falloff, half the colour", 0, 0, 0.1f, 0.5f, 0.5f,
         RampEffector::kFalloffSphere},
        {"position y, replace", 1, 0, 0.2f, 0.5f, 1.0f, RampEffector::kFalloffInfinite, RampEffector::kApplyReplace},
        {"position z", 2, 0, 0.3f, 0.4f},
        {"distance through a sine", 3, 2, 2.0f},
        {"scale length", 4, 0, 0.5f},
        {"random value", 7, 1},
        {"an unknown channel looks up 0", 9, 0},
        {"colour blend 0 keeps the colours", 6, 0, 1.0f, 0.0f, 0.0f},
    };
    Fwd::ColourRampNode ramp;
    MakeRamp(ramp);
    const std::vector<RampClone> records = RampKillRippleRecords();
    for (const RampCase& c : cases) {
        Fwd::ColourRampMoEffectorNode effector;
        RampRef::Settings s;
        s.falloffMode = c.falloffMode;
        s.falloff = 6;
        s.applyPosition = c.applyPosition;
        // Translation and scale are not zero, so the brightness of the looked-up colour shows in
        // the transform as well as in the colour.
        s.translation = {0.5f, 1, -0.5f};
        s.scale = {0.5f, 0, 0.25f};
        // Keeps falloff space apart from cloner space. In the third case a clone at x 1.5 is
        // looked up at 1.0 * 0.1 + 0.5 = 0.6; taken in cloner space it would be 0.65.
        s.effectorWorld = RampRef::Translation(0.5f, 0, 0);
        RampRef::Configure(effector, s);
        effector.m_sourceChannel = c.channel;
        effector.m_modulateFunction = c.modulate;
        effector.m_sourceScale.SetValue(c.sourceScale);
        effector.m_sourceOffset.SetValue(c.sourceOffset);
        effector.m_colourBlendAmount.SetValue(c.colourBlend);
        effector.m_colourRamp.AddLink(&ramp);
        const std::vector<RampClone> out = Run(effector, records, s.clonerTransform);
        ASSERT_EQ(out.size(), records.size());
        // Stops one short, because the last record lies past the count; it is compared by bytes
        // below, as is the killed one.
        for (size_t i = 0; i + 1 < records.size(); ++i)
            RampKillExpectNear(out[i], RampReference(c, s, ramp, records[i]), 3e-3f,
                             std::string(c.name) + ", record " + std::to_string(i));
        RampKillExpectUnchanged(out[5], records[5], std::string(c.name) + ": the killed record");
        RampKillExpectUnchanged(out.back(), records.back(), std::string(c.name) + ": the record past the count");
    }
}

// Fractal noise has no CPU form here: its values stay in the ramp, differ
// between clones and move with the animation time.
TEST_F(CloneRampKillRippleGpuTest, ColourRampFractalNoiseVariesOverClonesAndTime)
{
    Fwd::ColourRampNode ramp;
    MakeRamp(ramp);
    Fwd::ColourRampMoEffectorNode effector;
    RampRef::Settings s;
    s.falloffMode = RampEffector::kFalloffInfinite;
    s.channels = 0;
    RampRef::Configure(effector, s);
    effector.m_sourceChannel = Fwd::ColourRampMoEffectorNode::kSourceFractalNoise;
    effector.m_updateTimeMode = 0;
    effector.m_animationRate.SetValue(1.0f);
    effector.m_colourBlendAmount.SetValue(1.0f);
    effector.m_noiseSize.SetValue(1.0f);
    effector.m_lacunarity.SetValue(2.0f);
    effector.m_gain.SetValue(0.5f);
    effector.m_sourceScale.SetValue(1.0f);
    effector.m_colourRamp.AddLink(&ramp);
    const std::vector<RampClone> records = RampKillRippleRecords();
    // Both runs use the same effector and the same input records, so the time is the only thing
    // that differs between them.
    m_context->m_time = 0.0f;
    const std::vector<RampClone> first = Run(effector, records, s.clonerTransform);
    m_context->m_time = 0.7f;
    const std::vector<RampClone> later = Run(effector, records, s.clonerTransform);
    ASSERT_EQ(first.size(), records.size());
    ASSERT_EQ(later.size(), records.size());
    int differentClones = 0, movedInTime = 0;
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        // The killed record keeps its colour in both runs and says nothing about the noise.
        if (i == 5) continue;
        EXPECT_TRUE(std::isfinite(first[i].m_colour.x) && first[i].m_colour.x >= 0 && first[i].m_colour.x <= 1) << i;
        // Red rises between the first two colours and is 1 in both the second and the third, so
        // noise that lands between red and white shows no difference here. That leaves ten records
        // to count, and record 0 cannot differ from itself; at least four must.
        differentClones += std::fabs(first[i].m_colour.x - first[0].m_colour.x) > 0.01f;
        movedInTime += std::fabs(first[i].m_colour.x - later[i].m_colour.x) > 0.01f;
    }
    EXPECT_GT(differentClones, 3);
    EXPECT_GT(movedInTime, 3);
}

// Without a ramp texture nothing is dispatched: no link, a disabled or
// out-of-range ramp, a colour texture ramp without its image; nor with a
// procedural falloff source. A colour texture ramp with an image serves as
// the ramp.
TEST_F(CloneRampKillRippleGpuTest, ColourRampWithoutARampTextureLeavesTheRecords)
{
    const std::vector<RampClone> records = RampKillRippleRecords();
    Fwd::ColourRampNode disabled;
    MakeRamp(disabled);
    // The ramp is complete in every other way, so the flag alone decides. The next two nodes
    // likewise fail for a single reason each: a start that is too late, and a missing image.
    disabled.m_enabled = 0;
    Fwd::ColourRampNode later;
    MakeRamp(later);
    later.SetStartTime(1000);
    Fwd::ColourTextureRampNode noImage;
    noImage.SetEndTime(100000);
    const struct {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
    } cases[] = {{"no link", {}},
                 {"disabled", {&disabled}},
                 {"out of its time range", {&later}},
                 {"a texture ramp without an image", {&noImage}}};
    for (const auto& c : cases) {
        Fwd::ColourRampMoEffectorNode effector;
        RampRef::Settings s;
        s.falloffMode = RampEffector::kFalloffInfinite;
        RampRef::Configure(effector, s);
        effector.m_sourceChannel = 6;
        for (auto* link : c.links) effector.m_colourRamp.AddLink(link);
        const std::vector<RampClone> out = Run(effector, records, s.clonerTransform);
        ASSERT_EQ(out.size(), records.size());
        // Compares the whole buffer at once, the killed record and the one past the count
        // included.
        EXPECT_EQ(std::memcmp(out.data(), records.data(), records.size() * sizeof(RampClone)), 0) << c.name;
    }

    // In procedural falloff mode the source comes from "Procedural
    // Falloff", as for every effector: a linked source needs a generated
    // distance function, which nothing here makes, so the effector does not
    // act.
    {
        // Its type id is the plain node's id times the meshing root prime, so it is divisible by
        // both. It brings no distance function of its own.
        class RampMeshingRoot : public Tessarine::Scenegraph::Node {
        public:
            uint32_t GetTypeId() const override { return Node::kTypeId * RampEffector::kMeshingBaseRootPrime; }
        } source;
        source.SetEndTime(100000);
        Fwd::ColourRampNode ramp;
        MakeRamp(ramp);
        Fwd::ColourRampMoEffectorNode effector;
        RampRef::Settings s;
        s.falloffMode = RampEffector::kFalloffProcedural;
        RampRef::Configure(effector, s);
        effector.m_colourBlendAmount.SetValue(1.0f);
        // The ramp is a usable one, so the effector's standing still cannot be put down to a
        // missing ramp.
        effector.m_colourRamp.AddLink(&ramp);
        effector.m_proceduralFalloff.AddLink(&source);
        const std::vector<RampClone> out = Run(effector, records, s.clonerTransform);
        ASSERT_EQ(out.size(), records.size());
        EXPECT_EQ(std::memcmp(out.data(), records.data(), records.size() * sizeof(RampClone)), 0) << "procedural";
    }

    // The ramp node's texture through a colour texture ramp.
    Fwd::ColourRampNode source;
    MakeRamp(source);
    // The qualified name calls the texture class's own Update and passes by any override. The
    // source is not linked to the effector, so its texture is filled here, before it is handed to
    // the painted ramp.
    source.ColourRampTexture::Update();
    Fwd::ColourTextureRampNode painted;
    painted.SetEndTime(100000);
    painted.SetRampTexture(source.GetRampTexture());
    Fwd::ColourRampMoEffectorNode effector;
    RampRef::Settings s;
    s.falloffMode = RampEffector::kFalloffInfinite;
    s.channels = 0;
    RampRef::Configure(effector, s);
    effector.m_sourceChannel = 6;
    effector.m_colourBlendAmount.SetValue(1.0f);
    effector.m_sourceScale.SetValue(1.0f);
    // The ramp without an image comes first: the effector has to pass over it and take the next
    // link rather than give up.
    effector.m_colourRamp.AddLink(&noImage);
    effector.m_colourRamp.AddLink(&painted);
    const std::vector<RampClone> out = Run(effector, records, s.clonerTransform);
    ASSERT_EQ(out.size(), records.size());
    // Green tells white from red, as both have full red. The records start at a colour of (0.2,
    // 0.4, 0.6), so an effector that did nothing would fail both checks.
    EXPECT_NEAR(out[4].m_colour.y, 1.0f, 2e-3f) << "index 100 takes the last colour, white";
    EXPECT_NEAR(out[0].m_colour.x, 0.0f, 2e-3f) << "index 0 takes the first, black";
}

// ---- kill box

struct KillCase {
    // The defaults describe a sphere at the origin with a falloff of 10 and no inner radius. The
    // members are filled by position in the table below.
    const char* name;
    int32_t mode = RampEffector::kFalloffSphere;
    float falloff = 10.0f;
    float inner = 0.0f;
    int32_t invert = 0;
    RampV3 size = {1, 1, 1};
    RampV3 at = {0, 0, 0};
};

// Shared by the GPU and the CPU test, so both forms of the kill box are held to the same cases. In
// the fourth, record 2 sits at the sphere's centre, (0, 2, 0), and dies.
const KillCase kRampKillCases[] = {
        {"sphere: a clone on the edge (weight 0) survives"},
        {"infinite kills every clone", RampEffector::kFalloffInfinite},
        {"inverted with an inner radius: the inner clones survive", RampEffector::kFalloffSphere, 10, 1.6f, 1},
        {"small sphere moved off the origin", RampEffector::kFalloffSphere, 1.5f, 0, 0, {1, 1, 1}, {0, 2, 0}},
        {"box", RampEffector::kFalloffBox, 1.0f, 0, 0, {1.2f, 2.5f, 1}},
        {"linear -Y", RampEffector::kFalloffLinear, 3.0f, 0, 0, {1, 1, 1}, {0, 0, 0}},
};

RampRef::Settings KillBoxSettings(const KillCase& c)
{
    RampRef::Settings s;
    s.falloffMode = c.mode;
    s.falloff = c.falloff;
    s.inner = c.inner;
    s.invert = c.invert;
    s.size = c.size;
    // Set for all cases, though only the linear one names an axis.
    s.axis = 3;
    // With 0 here, a kill box that multiplied the blend into its weight would kill nothing, and
    // the count of killed clones below would fail.
    s.blend = 0.0f; // no influence on the kill
    s.effectorWorld = RampRef::Translation(c.at[0], c.at[1], c.at[2]);
    return s;
}

TEST_F(CloneRampKillRippleGpuTest, KillBoxKillsTheClonesInsideItsFalloff)
{
    const std::vector<RampClone> records = RampKillRippleRecords();
    for (const KillCase& c : kRampKillCases) {
        Fwd::KillBoxMoEffectorNode effector;
        const RampRef::Settings s = KillBoxSettings(c);
        RampRef::Configure(effector, s);
        const std::vector<RampClone> out = Run(effector, records, s.clonerTransform);
        ASSERT_EQ(out.size(), records.size());
        int killed = 0;
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            RampClone expected = records[i];
            // The weight must be strictly above the threshold, so a clone on the edge, with weight
            // 0, stays. Records killed beforehand are left out, which keeps the count to the
            // clones this box kills.
            const bool dies = records[i].m_index != RampRef::kKilled &&
                              RampRef::ReferenceWeight(s, RampKillClonePosition(s, records[i])) > 0.0001f;
            // A kill changes the index and nothing else; the byte comparison below would show any
            // other write.
            if (dies) expected.m_index = RampRef::kKilled;
            killed += dies;
            RampKillExpectUnchanged(out[i], expected, std::string(c.name) + ", record " + std::to_string(i));
        }
        // Guards against a case that passes because it touches no clone.
        EXPECT_GT(killed, 0) << c.name;
        RampKillExpectUnchanged(out.back(), records.back(), c.name);
    }
    // The sphere case's edge clone, spelled out.
    Fwd::KillBoxMoEffectorNode sphere;
    RampRef::Configure(sphere, RampRef::Settings{});
    const std::vector<RampClone> out = Run(sphere, records, RampRef::Translation(0, 0, 0));
    ASSERT_EQ(out.size(), records.size());
    // Record 9 keeps its index of 3 at distance 10. Record 10 dies at 9.99, or at 9.49 when its
    // parent's shift of 0.5 is counted; both are inside.
    EXPECT_EQ(out[9].m_index, 3u) << "at distance 10 of a falloff of 10";
    EXPECT_EQ(out[10].m_index, RampRef::kKilled) << "just inside";
}

// On the CPU (the pieces of a fracture node) the kill box takes the piece
// from every record the kernel would kill, under the same falloff.
TEST(CloneKillBoxCpuTest, TheCpuFormHidesTheRecordsTheKernelKills)
{
    const std::vector<RampClone> records = RampKillRippleRecords();
    // One node stands for the piece of every record, as the test only asks whether a record still
    // points to it.
    Tessarine::Scenegraph::Node piece;
    for (const KillCase& c : kRampKillCases) {
        Fwd::KillBoxMoEffectorNode effector;
        const RampRef::Settings s = KillBoxSettings(c);
        RampRef::Configure(effector, s);
        std::vector<Tessarine::Scenegraph::CpuCloneRecord> cpu(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            cpu[i].m_position[0] = records[i].m_position.x;
            cpu[i].m_position[1] = records[i].m_position.y;
            cpu[i].m_position[2] = records[i].m_position.z;
            cpu[i].m_node = &piece;
        }
        effector.ApplyToClonesOnCpu(cpu.data(), uint32_t(cpu.size()), s.clonerTransform);
        for (size_t i = 0; i < records.size(); ++i) {
            // The record for the CPU is given a position but no parent transform and no index. The
            // weight is therefore taken at the plain position, and the records that are killed or
            // past the count on the GPU are tested here like the others.
            const bool dies = RampRef::ReferenceWeight(s, RampRef::Get(records[i].m_position)) > 0.0001f;
            EXPECT_EQ(cpu[i].m_node == nullptr, dies) << c.name << ", record " << i;
            EXPECT_EQ(cpu[i].m_position[0], records[i].m_position.x) << "only the piece goes";
        }
    }
}

TEST_F(CloneRampKillRippleGpuTest, KillBoxesInAChainKillTheUnionAndLaterEffectorsSkipTheKilled)
{
    // The centres lie 3 apart with a falloff of 1.2 each, so the two regions do not meet, and the
    // clone at the origin, 1.5 from both, survives. Record 8 at (-2, -1, 0) is about 1.12 from the
    // left centre and dies.
    Fwd::KillBoxMoEffectorNode left, right;
    RampRef::Settings s;
    s.falloff = 1.2f;
    s.effectorWorld = RampRef::Translation(-1.5f, 0, 0);
    RampRef::Configure(left, s);
    RampRef::Settings t = s;
    t.effectorWorld = RampRef::Translation(1.5f, 0, 0);
    RampRef::Configure(right, t);
    Fwd::PlainMoEffectorNode lift;
    RampRef::Settings p;
    p.falloffMode = RampEffector::kFalloffInfinite;
    p.channels = 1;
    RampRef::Configure(lift, p);

    const std::vector<RampClone> records = RampKillRippleRecords();
    // One after another: each runs over what the one before wrote.
    const Tessarine::Core::Matrix44 cloner = RampRef::Translation(0, 0, 0);
    // Reads from the inside out: left, then right, then the lift. The lift has to come last, or it
    // would move clones before the boxes have killed them.
    const std::vector<RampClone> out = Run(lift, Run(right, Run(left, records, cloner), cloner), cloner);
    ASSERT_EQ(out.size(), records.size());
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        const RampV3 c = RampKillClonePosition(s, records[i]);
        // Both weights can be taken from the input position, because the left box changes only the
        // index and the right one still finds each clone in its place.
        const bool dies = records[i].m_index != RampRef::kKilled &&
                          (RampRef::ReferenceWeight(s, c) > 0.0001f || RampRef::ReferenceWeight(t, c) > 0.0001f);
        RampClone expected = records[i];
        if (dies) expected.m_index = RampRef::kKilled;
        // The expected lift is applied after the kill and only to survivors, so a plain effector
        // that moved a killed record would be caught.
        if (expected.m_index != RampRef::kKilled) expected = RampRef::Reference(p, expected);
        RampKillExpectNear(out[i], expected, 1e-5f, "record " + std::to_string(i));
        if (expected.m_index == RampRef::kKilled) RampKillExpectUnchanged(out[i], expected, "killed " + std::to_string(i));
    }
    EXPECT_EQ(out[1].m_index, RampRef::kKilled) << "inside the right box";
    EXPECT_EQ(out[8].m_index, RampRef::kKilled) << "inside the left box";
    EXPECT_EQ(out[0].m_index, 0u) << "between the boxes";
}

// ---- ripple

struct RippleCase {
    // The effector sits at x 0.25 by default, so the clones at x 0 are off its axis; the case that
    // wants them on the axis sets 0.
    const char* name;
    float time = 0.0f;
    int32_t direction = 0;
    float speed = 1.0f;
    float sharpness = 2.0f;
    float scale = 1.0f;
    float repeat = 5.0f;
    int32_t falloffMode = RampEffector::kFalloffInfinite;
    int32_t start = 0; // hundredths of a second
    RampV3 translation = {0.5f, 1, -0.25f};
    float effectorX = 0.25f;
};

// Gives the coordinates whose length the test uses as the wave's distance: the position itself,
// (angle, radius, z) for direction 1, or (angle, length, angle from z) for direction 2. The angles
// thus count as distance: (0, 2, 0) in direction 1 becomes (1.571, 2, 0), of length about 2.54.
RampV3 RipplePhasePosition(const RampV3& q, int32_t direction)
{
    if (direction == 1) {
        const float r = std::hypot(q[0], q[1]);
        // On the axis there is no direction to divide out, so +y stands in. The angle is then a
        // quarter turn, and a clone at the centre has a phase distance of about 1.57, not 0.
        const float dx = r > 0.001f ? q[0] / r : 0.0f, dy = r > 0.001f ? q[1] / r : 1.0f;
        return {std::atan2(dy, dx), r, q[2]};
    }
    if (direction == 2) {
        const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        const RampV3 e = l > 0.0001f ? RampV3{q[0] / l, q[1] / l, q[2] / l} : RampV3{0, 1, 0};
        // Rounding can leave a unit vector's z slightly beyond 1, where acos gives no number;
        // hence the clamp.
        return {std::atan2(e[1], e[0]), l, std::acos(std::clamp(e[2], -1.0f, 1.0f))};
    }
    return q;
}

RampV3 RippleTranslation(const RampV3& q, const RampV3& t, int32_t direction)
{
    if (direction == 1) {
        const float l = std::hypot(q[0], q[1]);
        const float dx = l > 0.0001f ? q[0] / l : 0.0f, dy = l > 0.0001f ? q[1] / l : 0.0f;
        return {t[0] * dx + t[1] * dy, t[0] * dy + t[1] * dx, t[2]};
    }
    if (direction == 2) {
        const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // Only the x of the translation counts here, as a distance outward from the centre; at the
        // centre itself there is no way out and no movement.
        return l > 0.0001f ? RampV3{t[0] * q[0] / l, t[0] * q[1] / l, t[0] * q[2] / l} : RampV3{0, 0, 0};
    }
    return t;
}

// Sums four waves, each with its own delay, frequency and sharpness, at distance d and time t. The
// result can be negative and reaches at most 4 in size.
float RippleReferenceAmount(const RippleCase& c, float d, float t)
{
    const float starts[4] = {0, 0.25f, 0.5f, 0.75f}, scales[4] = {4, 2, 1, 0.5f}, sharp[4] = {1, 0.9f, 0.8f, 0.6f};
    float period = c.repeat * c.speed;
    // Keeps the division below away from zero but keeps the sign; a period of exactly 0 becomes
    // 0.0001.
    if (std::fabs(period) < 0.0001f) period = period < 0 ? -0.0001f : 0.0001f;
    float amount = 0;
    for (int i = 0; i < 4; ++i) {
        // A wave that has not started yet has radius 0 but still adds to the sum. At time 0.3 and
        // speed 1 the radii are 0.3, 0.05, 0 and 0.
        const float radius = std::max(t - starts[i], 0.0f) * c.speed;
        const float wave = std::cos((d + radius * c.speed) * 6.23f * scales[i] * c.scale);
        // The fade is 1 where the clone is a whole number of periods from the wave's radius and
        // falls to about 0 halfway. With a period of 5, a gap of 2.5 gives sin(1.57) and a fade
        // near 0.
        const float fade = std::clamp(1.0f - std::fabs(std::sin(((radius - d) / period) * 3.141f)), 0.0f, 1.0f);
        const float power = sharp[i] * c.sharpness;
        // A power of 0 or less leaves the wave unfaded; a negative one would otherwise blow up
        // where the fade is 0.
        amount += wave * (power > 0 ? std::pow(fade, power) : 1.0f);
    }
    return amount;
}

TEST_F(CloneRampKillRippleGpuTest, RippleMatchesTheReferenceOverEveryRecord)
{
    const RippleCase cases[] = {
        {"at time 0 every wave has radius 0"},
        {"later, faster and finer, in a sphere falloff", 0.6f, 0, 1.5f, 1.5f, 0.7f, 3.0f,
         RampEffector::kFalloffSphere},
        {"the node's start is taken off the time", 1.1f, 0, 1.5f, 1.5f, 0.7f, 3.0f, RampEffector::kFalloffSphere, 50},
        {"radial", 0.3f, 1},
        {"radial about the clones on the axis", 0.3f, 1, 1.0f, 2.0f, 1.0f, 5.0f, RampEffector::kFalloffInfinite, 0,
         {0.5f, 1, -0.25f}, 0.0f},
        {"spherical", 0.9f, 2},
        {"repeat rate 0 is held at a magnitude of 1e-4", 0.4f, 0, 1.0f, 2.0f, 1.0f, 0.0f},
        {"no effector values: nothing moves", 0.4f, 0, 1.0f, 2.0f, 1.0f, 5.0f, RampEffector::kFalloffInfinite, 0,
         {0, 0, 0}},
    };
    const std::vector<RampClone> records = RampKillRippleRecords();
    for (const RippleCase& c : cases) {
        Fwd::RippleMoEffectorNode effector;
        RampRef::Settings s;
        s.falloffMode = c.falloffMode;
        s.falloff = 4;
        s.translation = c.translation;
        // With no translation the rotation and scale are cleared too, so the effector has nothing
        // at all to apply.
        const bool still = c.translation == RampV3{0, 0, 0};
        s.rotation = still ? RampV3{0, 0, 0} : RampV3{0.1f, 0.2f, -0.1f};
        s.scale = still ? RampV3{0, 0, 0} : RampV3{0.25f, -0.5f, 0};
        s.effectorWorld = RampRef::Translation(c.effectorX, 0, 0);
        RampRef::Configure(effector, s);
        effector.m_updateTimeMode = 0;
        effector.m_animationRate.SetValue(1.0f);
        // The start of 50 takes half a second off: 1.1 - 0.5 = 0.6. The third case is thereby
        // expected to give the same result as the second, which runs at 0.6 with no start.
        effector.SetStartTime(c.start);
        effector.m_direction = c.direction;
        effector.m_rippleSpeed.SetValue(c.speed);
        effector.m_ripplePeakSharpness.SetValue(c.sharpness);
        effector.m_rippleScale.SetValue(c.scale);
        effector.m_rippleRepeatRate.SetValue(c.repeat);
        m_context->m_time = c.time;
        const float t = c.time - float(c.start) * 0.01f;
        const std::vector<RampClone> out = Run(effector, records, s.clonerTransform);
        ASSERT_EQ(out.size(), records.size());
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            RampClone expected = records[i];
            if (expected.m_index != RampRef::kKilled) {
                const RampV3 position = RampKillClonePosition(s, records[i]);
                // The phase is measured on the converted coordinates, but the direction of
                // movement needs the plain falloff position, so both are kept.
                const RampV3 p = RampKillFalloffPosition(s, position);
                const RampV3 q = RipplePhasePosition(p, c.direction);
                const float a = RippleReferenceAmount(c, std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), t);
                const RampV3 move = RippleTranslation(p, s.translation, c.direction);
                // The sign of the amount turns the translation and rotation around, but the scale
                // takes its magnitude: at -0.5 a scale value of 0.25 adds as 0.125, as it would at
                // 0.5.
                expected = RampKillApply(s, records[i], {move[0] * a, move[1] * a, move[2] * a},
                                         {s.rotation[0] * a, s.rotation[1] * a, s.rotation[2] * a},
                                         {s.scale[0] * std::fabs(a), s.scale[1] * std::fabs(a), s.scale[2] * std::fabs(a)});
            }
            // A change of only 0.00005 in the distance takes the fade from 1 to 0 at this period,
            // far finer than the two evaluations can agree.
            if (c.repeat == 0.0f) {
                // Waves a period of 1e-4 long: only finite values can be asked for.
                for (float v : {out[i].m_position.x, out[i].m_position.y, out[i].m_rotation.z, out[i].m_scale.y})
                    EXPECT_TRUE(std::isfinite(v)) << c.name << ", record " << i;
                continue;
            }
            RampKillExpectNear(out[i], expected, 2e-3f, std::string(c.name) + ", record " + std::to_string(i));
            // With nothing to apply, being near is not enough: the record must come back byte for
            // byte.
            if (still) RampKillExpectUnchanged(out[i], records[i], c.name);
        }
        RampKillExpectUnchanged(out[5], records[5], std::string(c.name) + ": the killed record");
        RampKillExpectUnchanged(out.back(), records.back(), c.name);
    }
    // At time 0 the clone at the effector's centre gets the amount 4.
    EXPECT_FLOAT_EQ(RippleReferenceAmount(RippleCase{}, 0.0f, 0.0f), 4.0f);
}

} // namespace
