// Effectors run over a buffer of clone records on the GPU. Each case sets a
// plain effector's falloff, apply modes, blend and space, runs it over the
// same small set of records (one of them removed, one past the count) and
// compares every record with a reference evaluation written here on the
// CPU. A second table pins weights at known distances, and the clone
// helpers' dispatch arguments are read back for a few counts.

#include "cloners/CloneEffectorTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwd/cloners/TargetMoEffectorNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace TessTest;

namespace {

using namespace CloneEffectorTest;

// Record i of the output is held against Reference for the same input record. The last record is
// outside the count and record 5 is the removed one, so both also get a bytewise check.
TEST_F(CloneEffectorGpuTest, PlainEffectorMatchesTheReferenceOverEveryRecord)
{
    // Starts from the default Settings and lets edit change a few, so each case below names just
    // what differs from the defaults. The edit parameter is generic because every lambda has its
    // own type.
    const auto make = [](const char* name, auto edit) {
        Settings s;
        s.name = name;
        edit(s);
        return s;
    };
    const Settings cases[] = {
        make("infinite", [](Settings& s) { s.falloffMode = Effector::kFalloffInfinite; }),
        make("infinite inverted stays full", [](Settings& s) {
            // Invert has no effect on the infinite falloff: the weight stays 1 instead of turning
            // into 0.
            s.falloffMode = Effector::kFalloffInfinite;
            s.invert = 1;
        }),
        make("sphere", [](Settings&) {}),
        make("sphere inner, power and inverted", [](Settings& s) {
            s.inner = 2;
            s.power = 2.5f;
            s.invert = 1;
        }),
        make("box sized", [](Settings& s) {
            s.falloffMode = Effector::kFalloffBox;
            s.falloff = 4;
            s.inner = 1;
            // The three sizes differ, so scaling a distance by the wrong axis would show in the
            // result.
            s.size = {2, 0.5f, 1};
        }),
        make("linear -Y", [](Settings& s) {
            s.falloffMode = Effector::kFalloffLinear;
            // The linear axis is an index in which 3 means -Y and 4, used in the next case, means
            // +Z.
            s.axis = 3;
            s.falloff = 4;
        }),
        make("linear +Z inner, power below the limit", [](Settings& s) {
            s.falloffMode = Effector::kFalloffLinear;
            s.axis = 4;
            s.inner = 1;
            s.power = 0;
        }),
        make("procedural without a source weighs by distance", [](Settings& s) {
            s.falloffMode = Effector::kFalloffProcedural;
            s.falloff = 8;
        }),
        make("a shape without a kernel weighs 1", [](Settings& s) { s.falloffMode = Effector::kFalloffTorus; }),
        make("multiply", [](Settings& s) {
            // One mode is set for all three channels, so position, rotation and scale are each
            // checked under multiplication in a single run.
            s.applyPosition = s.applyRotation = s.applyScale = Effector::kApplyMultiply;
            s.translation = {2, 0.5f, -1};
        }),
        make("replace", [](Settings& s) { s.applyPosition = s.applyRotation = s.applyScale = Effector::kApplyReplace; }),
        make("blend half", [](Settings& s) { s.blend = 0.5f; }),
        make("blend above 1 acts as 1", [](Settings& s) { s.blend = 1.5f; }),
        make("blend 0 changes nothing", [](Settings& s) { s.blend = 0; }),
        make("position only", [](Settings& s) { s.channels = 1; }),
        make("effector space, effector turned and moved", [](Settings& s) {
            // The offset runs along the effector's own X. Turning the effector by 0.7 radians
            // makes that direction differ from the cloner's X, so using the wrong space would give
            // another position.
            s.space = Effector::kSpaceEffector;
            s.translation = {1, 0, 0};
            s.effectorWorld = TurnY(0.7f, 1, 0, 0);
        }),
        make("object space follows the new rotation", [](Settings& s) {
            s.space = Effector::kSpaceObject;
            s.translation = {0, 0, 2};
        }),
        make("cloner transform and turned effector", [](Settings& s) {
            s.effectorWorld = TurnY(-0.4f, 0, 2, 0);
            // The cloner is moved as well as the effector, so distances come out right only if
            // both transforms enter the falloff.
            s.clonerTransform = Translation(1, 1, 0);
            s.falloffMode = Effector::kFalloffBox;
            s.size = {1, 2, 3};
            s.falloff = 5;
        }),
    };
    const std::vector<CloneInstance> records = MakeRecords();
    for (const Settings& s : cases) {
        // A fresh effector for each case keeps settings of the previous one from leaking in.
        Fwd::PlainMoEffectorNode effector;
        Configure(effector, s);
        // The cloner transform reaches the effector through this argument but reaches Reference
        // through the settings, so both must come from the same s.
        const std::vector<CloneInstance> out = Run(effector, records, s.clonerTransform);
        ASSERT_EQ(out.size(), records.size());
        // Written as i + 1 < size so the last record is skipped without subtracting from an
        // unsigned size.
        for (size_t i = 0; i + 1 < records.size(); ++i)
            ExpectNear(out[i], Reference(s, records[i]), std::string(s.name) + ", record " + std::to_string(i));
        // The record past the count and the removed one are left alone.
        EXPECT_EQ(std::memcmp(&out.back(), &records.back(), sizeof(CloneInstance)), 0) << s.name;
        // Compared byte for byte, since a removed record must not be rewritten even with nearly
        // equal values.
        EXPECT_EQ(std::memcmp(&out[5], &records[5], sizeof(CloneInstance)), 0) << s.name;
    }
}

// Weights at known distances: the effector lifts a record at rest by 1 x
// the weight (cloner space, position only, add).
TEST_F(CloneEffectorGpuTest, FalloffWeightsAtKnownDistances)
{
    // One row of the weight table. Between the inner radius and the falloff distance the weight
    // drops linearly, then power is applied: at distance 6 with inner 2 and falloff 10 it is (10 -
    // 6) / (10 - 2) = 0.5, and power 2 makes that 0.25. The box takes the largest axis distance,
    // so (1, -3, 2) with falloff 4 gives (4 - 3) / 4 = 0.25.
    struct Case {
        const char* name;
        int32_t mode;
        // Matters to the linear rows only. With -Y, a point at y = -2 is 2 units along the axis
        // and weighs (4 - 2) / 4 = 0.5, while points above the plane keep the full weight.
        int32_t axis;
        float inner, falloff, power;
        int32_t invert;
        V3 at;
        // The expected weight, which is also the expected rise in Y.
        float weight;
    } cases[] = {
        {"sphere inside the inner radius", Effector::kFalloffSphere, 0, 2, 10, 1, 0, {0, 0, 1.5f}, 1.0f},
        {"sphere halfway", Effector::kFalloffSphere, 0, 2, 10, 1, 0, {6, 0, 0}, 0.5f},
        {"sphere at the edge", Effector::kFalloffSphere, 0, 2, 10, 1, 0, {0, 0, -10}, 0.0f},
        {"sphere halfway squared", Effector::kFalloffSphere, 0, 2, 10, 2, 0, {6, 0, 0}, 0.25f},
        {"sphere halfway inverted", Effector::kFalloffSphere, 0, 0, 10, 1, 1, {0, 5, 0}, 0.5f},
        {"linear -Y above the plane", Effector::kFalloffLinear, 3, 0, 4, 1, 0, {0, 3, 0}, 1.0f},
        {"linear -Y at -2", Effector::kFalloffLinear, 3, 0, 4, 1, 0, {7, -2, 0}, 0.5f},
        {"linear -Y beyond -4", Effector::kFalloffLinear, 3, 0, 4, 1, 0, {0, -5, 0}, 0.0f},
        {"box by the farthest axis", Effector::kFalloffBox, 0, 0, 4, 1, 0, {1, -3, 2}, 0.25f},
        {"infinite far away", Effector::kFalloffInfinite, 0, 0, 1, 1, 1, {100, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        Fwd::PlainMoEffectorNode effector;
        Settings s;
        s.falloffMode = c.mode;
        s.axis = c.axis;
        s.inner = c.inner;
        s.falloff = c.falloff;
        s.power = c.power;
        s.invert = c.invert;
        // Position only, so rotation and scale offsets play no part in the measurement.
        s.channels = 1;
        Configure(effector, s);
        CloneInstance r{};
        // The record starts zeroed, so the parent transform needs its diagonal set to become the
        // identity. An all-zero matrix would collapse every position to one point and spoil the
        // distances.
        for (int k = 0; k < 4; ++k) r.m_parentTransform.m[k][k] = 1;
        Put(r.m_position, c.at);
        // The record is passed twice because Run leaves the last one out of the count; with a
        // single record nothing would be processed.
        const std::vector<CloneInstance> out = Run(effector, {r, r}, Translation(0, 0, 0));
        ASSERT_EQ(out.size(), 2u);
        // The start height is subtracted because some rows begin off the ground plane: the -Y row
        // at y = -2 should end at -1.5, a rise of 0.5.
        EXPECT_NEAR(out[0].m_position.y - c.at[1], c.weight, 1e-4f) << c.name;
    }
}

// Calls ApplyToClones directly instead of going through Run, with both records counted. The two
// effectors share one clone buffer, one counts buffer and one set of dispatch arguments.
TEST_F(CloneEffectorGpuTest, EffectorsLinkedOneAfterAnotherSeeEachOthersResults)
{
    // The second effector's object-space move follows the turn the first made.
    Fwd::PlainMoEffectorNode turn, move;
    Settings first;
    first.falloffMode = Effector::kFalloffInfinite;
    first.channels = 2;
    // A quarter turn of heading, in radians. It is large enough that a move along the clone's own
    // Z ends up wholly on another axis.
    first.rotation = {0, 1.5707963f, 0};
    Configure(turn, first);
    Settings second;
    second.falloffMode = Effector::kFalloffInfinite;
    second.channels = 1;
    // In object space the offset is taken along the clone's own axes, so the outcome depends on
    // the rotation already stored in the record.
    second.space = Effector::kSpaceObject;
    second.translation = {0, 0, 1};
    Configure(move, second);

    CloneInstance r{};
    for (int k = 0; k < 4; ++k) r.m_parentTransform.m[k][k] = 1;
    std::vector<CloneInstance> records = {r, r};
    D3D11::StructuredBuffer* clones = Buffer(2, sizeof(CloneInstance), records.data());
    const uint32_t count[4] = {2, 0, 0, 0};
    D3D11::StructuredBuffer* counts = Buffer(4, 4, count);
    D3D11::DrawIndirectArgumentBuffer* arguments = m_helpers->GetDispatchArguments(counts);
    ASSERT_NE(arguments, nullptr);
    // The order carries the test: the turn has to be in the buffer before the move reads it. With
    // the calls swapped the clone would still be unturned and would end at z = 1 instead of x = 1.
    turn.ApplyToClones(m_context.get(), clones, counts, arguments, Translation(0, 0, 0));
    move.ApplyToClones(m_context.get(), clones, counts, arguments, Translation(0, 0, 0));
    const std::vector<uint8_t> bytes = ReadBuffer(clones->GetBuffer());
    ASSERT_EQ(bytes.size(), 2 * sizeof(CloneInstance));
    CloneInstance out;
    std::memcpy(&out, bytes.data(), sizeof(out));
    // Heading 90 degrees turns +Z to +X.
    EXPECT_NEAR(out.m_position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(out.m_position.z, 0.0f, 1e-4f);
    EXPECT_NEAR(out.m_rotation.y, 1.5707963f, 1e-5f);
}

// One group covers 64 records and the count is rounded up, so 64 records need 1 group and 65 need
// 2. The group count stops at 16384, which is 1048576 / 64; 5000000 records would need 78125
// groups and are held to that limit.
TEST_F(CloneEffectorGpuTest, DispatchArgumentsCoverEveryRecordUpToTheLimit)
{
    const struct {
        uint32_t records, groups;
    } cases[] = {{0, 0}, {1, 1}, {64, 1}, {65, 2}, {1048576, 16384}, {5000000, 16384}};
    for (const auto& c : cases) {
        // The other three words are filled with 7 so that a result drawing on anything but the
        // first word would show.
        const uint32_t count[4] = {c.records, 7, 7, 7};
        D3D11::StructuredBuffer* counts = Buffer(4, 4, count);
        D3D11::DrawIndirectArgumentBuffer* arguments = m_helpers->GetDispatchArguments(counts);
        ASSERT_NE(arguments, nullptr);
        const std::vector<uint8_t> bytes = ReadBuffer(arguments->GetArgumentBuffer());
        ASSERT_GE(bytes.size(), 12u);
        // An indirect dispatch reads three words, the group counts in X, Y and Z. Only X varies
        // here; Y and Z must be 1, as a zero in either would dispatch nothing.
        uint32_t words[3];
        std::memcpy(words, bytes.data(), sizeof(words));
        EXPECT_EQ(words[0], c.groups) << c.records;
        EXPECT_EQ(words[1], 1u) << c.records;
        EXPECT_EQ(words[2], 1u) << c.records;
    }
    // Without a counts buffer there is nothing to build arguments from, and the helper answers
    // with null.
    EXPECT_EQ(m_helpers->GetDispatchArguments(nullptr), nullptr);
}

// The randomise effector's offsets come from the seed and the clone index
// only: the reference draws them with the same hash, and a seed 9 higher
// gives each clone the offsets of the next index.
TEST_F(CloneEffectorGpuTest, RandomiseOffsetsFollowTheSeedAndCloneIndex)
{
    using Randomise = Scenegraph::RandomiseMoEffectorNode;
    // Draws three values from consecutive hash inputs, one for each axis, scaled to the range a to
    // b.
    const auto triple = [](uint32_t n, float a, float b) {
        return V3{Randomise::RandomValue(n, a, b), Randomise::RandomValue(n + 1, a, b),
                  Randomise::RandomValue(n + 2, a, b)};
    };
    const struct {
        const char* name;
        int32_t seed;
        int32_t uniform;
    } cases[] = {{"seed 0", 0, 0}, {"seed 31", 31, 0}, {"uniform scale", 5, 1}};
    const std::vector<CloneInstance> records = MakeRecords();
    for (const auto& c : cases) {
        Fwd::RandomiseMoEffectorNode effector;
        Settings s;
        s.falloffMode = Effector::kFalloffInfinite;
        s.translation = {1, 2, 3};
        s.rotation = {0.5f, 1.0f, 1.5f};
        s.scale = {2, 3, 4};
        Configure(effector, s);
        effector.m_seed = c.seed;
        effector.m_useUniformScale = c.uniform;
        const std::vector<CloneInstance> out = Run(effector, records, Translation(0, 0, 0));
        ASSERT_EQ(out.size(), records.size());
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            // A removed record carries the kKilled marker in place of an index, so no draw can be
            // derived from it.
            if (records[i].m_index == kKilled) continue;
            // Each clone owns nine consecutive hash inputs: three for position, three for
            // rotation, three for scale. With seed 31 and index 2, n is 49, so position uses 49 to
            // 51, rotation 52 to 54 and scale 55 to 57.
            const uint32_t n = uint32_t(c.seed) + 9 * records[i].m_index;
            // Position offsets may go either way, from -1 to 1, whereas rotation and scale
            // fractions run from 0 to 1.
            const V3 tp = triple(n, -1, 1), tr = triple(n + 3, 0, 1);
            // With uniform scale the same draw, n + 6, serves all three axes. The scale setting
            // still differs by axis, so the resulting offsets are not equal.
            const V3 ts = c.uniform ? V3{Randomise::RandomValue(n + 6, 0, 1), Randomise::RandomValue(n + 6, 0, 1),
                                         Randomise::RandomValue(n + 6, 0, 1)}
                                    : triple(n + 6, 0, 1);
            // Once its fractions are multiplied into the settings, a randomised clone is an
            // ordinary plain effector case. Reference can therefore check it with a separate set
            // of settings for each clone.
            Settings plain = s;
            for (int a = 0; a < 3; ++a) {
                plain.translation[a] = s.translation[a] * tp[a];
                plain.rotation[a] = s.rotation[a] * tr[a];
                plain.scale[a] = s.scale[a] * ts[a];
            }
            ExpectNear(out[i], Reference(plain, records[i]), std::string(c.name) + ", record " + std::to_string(i));
        }
    }
    // Seed 9 on clone 0 is seed 0 on clone 1.
    Fwd::RandomiseMoEffectorNode effector;
    Settings s;
    s.falloffMode = Effector::kFalloffInfinite;
    s.channels = 1;
    Configure(effector, s);
    CloneInstance r{};
    for (int k = 0; k < 4; ++k) r.m_parentTransform.m[k][k] = 1;
    // Three records, so that the one at position 1 still falls inside the count that Run passes.
    std::vector<CloneInstance> pair = {r, r, r};
    pair[1].m_index = 1;
    effector.m_seed = 0;
    // Index 1 under seed 0 starts at 0 + 9 * 1 = 9, and index 0 under seed 9 starts at 9 + 9 * 0 =
    // 9. Both therefore take their Y offset from hash input 10.
    const float nextIndex = Run(effector, pair, Translation(0, 0, 0))[1].m_position.y;
    effector.m_seed = 9;
    const float nextSeed = Run(effector, pair, Translation(0, 0, 0))[0].m_position.y;
    EXPECT_FLOAT_EQ(nextIndex, nextSeed);
    // Two untouched records would also be equal, so this makes sure the effector really moved
    // them.
    EXPECT_NE(nextIndex, 0.0f);
}

// With "Replace", full weight and no link, each clone's +Z axis points at
// the effector; inverted, away from it. A linked node or the camera takes
// the effector's place.
TEST_F(CloneEffectorGpuTest, TargetTurnsClonesToFaceTheTarget)
{
    // Declared ahead of the loop so the node outlives every effector that links to it.
    Scenegraph::Node linked;
    linked.m_worldMatrix = Translation(-3, 0, 4);
    m_context->m_cameraPosition = Core::Vector3(0, 5, -5);
    // Rows pair a target source with the point the clones should face. The camera row also links
    // the node, which shows that the link is ignored when the camera is the source.
    const struct {
        const char* name;
        int32_t source;
        bool link;
        int32_t invert;
        V3 target;
    } cases[] = {
        {"the effector itself", Scenegraph::TargetMoEffectorNode::kTargetNode, false, 0, {1, 2, 3}},
        {"away from the effector", Scenegraph::TargetMoEffectorNode::kTargetNode, false, 1, {1, 2, 3}},
        {"the linked node", Scenegraph::TargetMoEffectorNode::kTargetNode, true, 0, {-3, 0, 4}},
        {"the camera", Scenegraph::TargetMoEffectorNode::kTargetCamera, true, 0, {0, 5, -5}},
    };
    std::vector<CloneInstance> records = MakeRecords();
    for (const auto& c : cases) {
        Fwd::TargetMoEffectorNode effector;
        Settings s;
        s.falloffMode = Effector::kFalloffInfinite;
        s.applyRotation = Effector::kApplyReplace;
        s.channels = 3; // pitch and heading
        // Puts the effector at (1, 2, 3), the target expected in the rows without a link.
        s.effectorWorld = Translation(1, 2, 3);
        Configure(effector, s);
        effector.m_invertDirection = c.invert;
        effector.m_targetSource = c.source;
        if (c.link) effector.m_targetNode.AddLink(&linked);
        const std::vector<CloneInstance> out = Run(effector, records, Translation(0, 0, 0));
        ASSERT_EQ(out.size(), records.size());
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            if (records[i].m_index == kKilled) continue;
            const V3 p = Get(records[i].m_position); // cloner space: the parent transform is not applied
            V3 towards = {c.target[0] - p[0], c.target[1] - p[1], c.target[2] - p[2]};
            // The direction is normalised below because a rotated unit axis can only be compared
            // with a unit vector. No counted record may sit exactly on the target, where the
            // length would be 0.
            const float length = std::sqrt(towards[0] * towards[0] + towards[1] * towards[1] + towards[2] * towards[2]);
            const float sign = c.invert ? -1.0f : 1.0f;
            const V3 angles = Get(out[i].m_rotation);
            EXPECT_NEAR(angles[2], records[i].m_rotation.z, 1e-6f) << c.name << ": bank kept";
            // Turning +Z by the resulting angles checks where the clone faces, rather than tying
            // the test to one particular pair of pitch and heading values.
            const V3 forward = RotateByAngles({0, 0, 1}, angles);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(forward[a], sign * towards[a] / length, 1e-3f) << c.name << ", record " << i << " axis " << a;
            // Twelve bytes are the three floats. They are compared exactly because the target
            // effector has no reason to write position or scale here.
            EXPECT_EQ(std::memcmp(&out[i].m_position, &records[i].m_position, 12), 0) << c.name << ": moved";
            EXPECT_EQ(std::memcmp(&out[i].m_scale, &records[i].m_scale, 12), 0) << c.name << ": scaled";
        }
    }
}

// The CPU forms, on CPU records: the plain one adds the weighted effector
// values (sphere weight, no inner falloff on this path); the randomise one
// draws its fractions by record order.
TEST(CloneEffectorCpuTest, CpuFormsAddWeightedValues)
{
    Fwd::PlainMoEffectorNode plain;
    Settings s;
    s.falloff = 4;
    s.inner = 3; // not used on this path
    s.translation = {1, 2, 0};
    s.rotation = {0.5f, 0.25f, 1};
    s.scale = {1, 0, -1};
    s.effectorWorld = Translation(0, 0, 1);
    Configure(plain, s);
    Scenegraph::CpuCloneRecord records[2];
    records[0].m_position[0] = 1; // moved onto the effector by the parent: weight 1
    records[0].m_position[2] = 1;
    records[1].m_position[0] = 5; // over 4 units off the effector: weight 0
    // The parent moves record 0 from (1, 0, 1) to (0, 0, 1), right onto the effector, and record 1
    // from (5, 0, 0) to (4, 0, 0), about 4.12 units away and so beyond the falloff of 4.
    plain.ApplyToClonesOnCpu(records, 2, Translation(-1, 0, 0));
    // The parent transform serves only to measure the distance. The offset is added to the
    // record's own position, giving 1 + 1 = 2.
    EXPECT_FLOAT_EQ(records[0].m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(records[0].m_position[1], 2.0f);
    EXPECT_FLOAT_EQ(records[0].m_rotation[0], 0.5f); // pitch
    EXPECT_FLOAT_EQ(records[0].m_rotation[1], 0.25f); // heading
    EXPECT_FLOAT_EQ(records[0].m_rotation[2], 1.0f); // bank
    // The record's scale starts at 1, and the full weight adds -1.
    EXPECT_FLOAT_EQ(records[0].m_scale[2], 0.0f);
    EXPECT_FLOAT_EQ(records[1].m_position[0], 5.0f);
    EXPECT_FLOAT_EQ(records[1].m_scale[0], 1.0f);

    // Linear +X, falloff 4: half weight 2 units along the axis (the weight
    // mirrors on the negative side on this path).
    s.falloffMode = Effector::kFalloffLinear;
    s.effectorWorld = Translation(0, 0, 0);
    Configure(plain, s);
    Scenegraph::CpuCloneRecord along[2];
    along[0].m_position[0] = 2;
    along[1].m_position[0] = -2;
    plain.ApplyToClonesOnCpu(along, 2, Translation(0, 0, 0));
    // Y gains 2 times the weight, so half weight gives 1 at x = 2, while the record at x = -2
    // receives the full 2.
    EXPECT_FLOAT_EQ(along[0].m_position[1], 1.0f);
    EXPECT_FLOAT_EQ(along[1].m_position[1], 2.0f);

    Fwd::RandomiseMoEffectorNode randomise;
    s.falloffMode = Effector::kFalloffInfinite;
    Configure(randomise, s);
    randomise.m_seed = 1000; // no seed on this path
    Scenegraph::CpuCloneRecord drawn[2];
    randomise.ApplyToClonesOnCpu(drawn, 2, Translation(0, 0, 0));
    using Randomise = Scenegraph::RandomiseMoEffectorNode;
    for (uint32_t i = 0; i < 2; ++i) {
        // Record i uses the nine inputs from 9 * i, laid out as on the GPU with seed 0: +1 is
        // position Y, +4 the second rotation angle and +6 scale X. For record 1 these are inputs
        // 10, 13 and 15.
        EXPECT_FLOAT_EQ(drawn[i].m_position[1], 2.0f * Randomise::RandomValue(9 * i + 1, -1, 1)) << i;
        EXPECT_FLOAT_EQ(drawn[i].m_rotation[1], 0.25f * Randomise::RandomValue(9 * i + 4, 0, 1)) << i;
        // The leading 1 is the record's starting scale, to which the drawn offset is added.
        EXPECT_FLOAT_EQ(drawn[i].m_scale[0], 1.0f + Randomise::RandomValue(9 * i + 6, 0, 1)) << i;
    }
}

// A procedural falloff needs a distance function generated from its linked
// source; no generator exists, so with a source linked the effector leaves
// the records alone (without one, procedural mode weighs by distance, as
// the table above shows).
TEST_F(CloneEffectorGpuTest, ProceduralSourceWithoutAGeneratorLeavesRecordsAlone)
{
    // A bare node whose type id is multiplied by the meshing root's prime, so that the effector
    // accepts it as a procedural source although it has nothing to generate a distance function
    // from.
    class MeshingRoot : public Scenegraph::Node {
    public:
        uint32_t GetTypeId() const override { return Scenegraph::Node::kTypeId * Effector::kMeshingBaseRootPrime; }
    } source;
    Fwd::PlainMoEffectorNode effector;
    Settings s;
    s.falloffMode = Effector::kFalloffProcedural;
    Configure(effector, s);
    // Gives the source a time bar that covers the frame's time; otherwise it would not count as
    // linked and the records would move.
    source.SetEndTime(1000);
    effector.m_proceduralFalloff.AddLink(&source);
    const std::vector<CloneInstance> records = MakeRecords();
    const std::vector<CloneInstance> out = Run(effector, records, Translation(0, 0, 0));
    ASSERT_EQ(out.size(), records.size());
    // All records are compared in one go, including the counted ones, since the effector must skip
    // its work altogether.
    EXPECT_EQ(std::memcmp(out.data(), records.data(), records.size() * sizeof(CloneInstance)), 0);
    // A source outside its time bar, or disabled, does not count.
    source.SetStartTime(500);
    const std::vector<CloneInstance> later = Run(effector, records, Translation(0, 0, 0));
    ASSERT_EQ(later.size(), records.size());
    // With the source out of its time bar the effector falls back to weighing by distance, so
    // record 0 is lifted again.
    EXPECT_NE(later[0].m_position.y, records[0].m_position.y);
    // The time bar is restored first, leaving the enabled flag as the only reason for the source
    // to be passed over.
    source.SetStartTime(0);
    source.m_enabled = 0;
    const std::vector<CloneInstance> moved = Run(effector, records, Translation(0, 0, 0));
    ASSERT_EQ(moved.size(), records.size());
    EXPECT_NE(moved[0].m_position.y, records[0].m_position.y);
}

// The run-time base: its kind, what it lists, its running clock and what a
// copy takes over.
TEST(BaseMoEffectorNodeTest, KindListsClockAndCopy)
{
    Fwd::PlainMoEffectorNode effector;
    EXPECT_TRUE(effector.IsKindOf(Effector::kTypeId));
    EXPECT_TRUE(effector.IsKindOf(1753));
    EXPECT_TRUE(effector.IsKindOf(Scenegraph::PlainMoEffectorNode::kTypeId));
    EXPECT_FALSE(Fwd::TargetMoEffectorNode().IsKindOf(Scenegraph::PlainMoEffectorNode::kTypeId));

    Scenegraph::EnvelopeList envelopes;
    // The first nine envelopes come ahead of the effector's own, so the loop below starts at 9 and
    // the 13 names bring the total to 22. The order of the names is part of the check.
    EXPECT_EQ(effector.GetEnvelopes(envelopes), 22);
    std::vector<std::string> names;
    for (uint32_t i = 9; i < envelopes.GetCount(); ++i) names.push_back(envelopes[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Falloff", "Inner Falloff", "Falloff Power", "Blend Amount",
                                               "Effector Position X", "Effector Position Y", "Effector Position Z",
                                               "Effector Rotation H", "Effector Rotation P", "Effector Rotation B",
                                               "Effector Scale X", "Effector Scale Y", "Effector Scale Z"}));
    Scenegraph::NodeInputList inputs;
    effector.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 1u);
    EXPECT_STREQ(inputs[0]->GetName(), "Procedural Falloff");
    EXPECT_FALSE(effector.UsesCloneColours());

    // The clock runs by the time step at every update and every processed frame.
    Fwd::RenderContext context;
    // Two calls each add 0.04, giving 0.08. The absolute time of 1 is set apart from that so a
    // clock that copied it would fail.
    context.m_deltaTime = 0.04f;
    context.m_absoluteTime = 1.0f;
    effector.ProcessFrame(&context, nullptr);
    effector.Update(nullptr, &context, nullptr);
    EXPECT_NEAR(effector.GetRunningClock(), 0.08, 1e-6);

    effector.m_falloffMode = Effector::kFalloffBox;
    effector.m_linearFalloffAxis = 4;
    effector.m_falloffSize[2] = 5;
    effector.m_spaceMode = Effector::kSpaceObject;
    effector.m_activeChannels = 3;
    effector.m_applyModeScale = Effector::kApplyReplace; // not copied
    Scenegraph::BaseNode* copy = effector.CreateClone();
    // The copy arrives as a base node pointer; the cast confirms that it is the run-time class and
    // not merely its scene graph base.
    auto* c = dynamic_cast<Fwd::PlainMoEffectorNode*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_falloffMode, Effector::kFalloffBox);
    EXPECT_EQ(c->m_linearFalloffAxis, 4);
    EXPECT_EQ(c->m_falloffSize[2], 5.0f);
    EXPECT_EQ(c->m_spaceMode, Effector::kSpaceObject);
    EXPECT_EQ(c->m_activeChannels, 3);
    // The original was set to replace, so finding add here shows that the copy kept its own
    // default for this field.
    EXPECT_EQ(c->m_applyModeScale, Effector::kApplyAdd);
    // The caller owns what CreateClone returns.
    delete copy;
}

} // namespace
