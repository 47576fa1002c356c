// The "Cloner" node's frame on the GPU: it renders a child with a
// clone-instance context, its pre-render job generates the records of the
// current mode and turns them into matrices, its post-render job ends the
// frame. Each case of the table is checked against a CPU layout of the same
// parameters (position, rotation and scale per clone index); the matrices
// are read back and matched by clone index, since appends come in any
// order. Further cases: the split among children, effectors that do not
// act, bounded and bad counts, and a frame that maps no buffer.

#include "FwdTestSupport.h"

#include "core/math/MatrixFunctions.h"
#include "fwd/familybase/ObjectComputePass.h"

#include "fwd/cloners/ClonerNode.h"
#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwd/cloners/RandomClonerNode.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/MapStatistics.h"
#include "scenegraph/Node.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
namespace Scenegraph = Tessarine::Scenegraph;
using Cloner = Scenegraph::ClonerNode;
using GenerationVec = std::array<float, 3>;

// A clone as the CPU expects it. Rotations are in radians about X, Y and Z in that order. The
// defaults mean unturned at full size, so GridLayout fills in only the position.
struct GenerationClone {
    GenerationVec position;
    GenerationVec rotation = {0, 0, 0};
    GenerationVec scale = {1, 1, 1};
};

// ---- the CPU layout

std::map<uint32_t, GenerationClone> RadialLayout(uint32_t n, uint32_t first, float radius, float start, float end,
                                                 int plane, float cloneScale)
{
    // The angle step divides by n and not by n - 1, so a full circle does not put its last clone
    // on its first: a half ring of 3 stands at 0, 60 and 120 degrees. Clones before first are left
    // out, but the others keep their places: in a ring of 5 from 2, clone 2 is still at 144
    // degrees. With first at or past n the map is empty.
    std::map<uint32_t, GenerationClone> out;
    // The product is formed in double and rounded to float once, so the CPU angles carry no more
    // rounding than one conversion.
    const float a0 = float(double(start) * 0.017453292519943295), a1 = float(double(end) * 0.017453292519943295);
    for (uint32_t t = first; t < n; ++t) {
        const float a = a0 + (float(t) / float(n)) * (a1 - a0);
        const float s = std::sin(a), c = std::cos(a);
        GenerationClone g;
        // The sign of the turn follows the way the angle runs. In plane 1 it goes from +Y towards
        // +Z and in plane 2 from +Z towards +X, both positive turns. In the remaining plane it
        // goes from +Y towards +X, which is a negative turn about Z, hence the -a below.
        if (plane == 1) {
            g.position = {0, c * radius, s * radius};
            g.rotation = {a, 0, 0};
        } else if (plane == 2) {
            g.position = {s * radius, 0, c * radius};
            g.rotation = {0, a, 0};
        } else {
            g.position = {s * radius, c * radius, 0};
            g.rotation = {0, 0, -a};
        }
        g.scale = {cloneScale, cloneScale, cloneScale};
        out[t] = g;
    }
    return out;
}

// Builds the full box of clones first, then drops those outside the shape or too deep inside it.
// The type picks the shape: 1 is a sphere, 2 a cylinder along Y, anything else the box itself.
std::map<uint32_t, GenerationClone> GridLayout(std::array<uint32_t, 3> n, GenerationVec size, GenerationVec stagger,
                                               float fill, int type)
{
    std::map<uint32_t, GenerationClone> out;
    const uint32_t total = n[0] * n[1] * n[2];
    for (uint32_t t = 0; t < total; ++t) {
        // X runs fastest, then Y, then Z. In a 3 x 3 x 3 grid, index 14 is 14 % 3 = 2 on X, (14 /
        // 3) % 3 = 1 on Y and 14 / 9 = 1 on Z.
        const uint32_t i[3] = {t % n[0], (t / n[0]) % n[1], t / (n[0] * n[1])};
        float u[3];
        // Places run from -0.5 to 0.5 on each axis: three clones stand at -0.5, 0 and 0.5. An axis
        // with one clone has it in the middle, which also keeps n - 1 from being a divisor of
        // zero.
        for (int a = 0; a < 3; ++a) u[a] = n[a] > 1 ? float(i[a]) / float(n[a] - 1) - 0.5f : 0.0f;
        const float sphere = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        // Y is left out of this distance, which is what makes the cylinder stand along Y.
        const float radial = std::sqrt(u[0] * u[0] + u[2] * u[2]);
        bool inside = true;
        float d = 0;
        // Here d is the depth below the shape's surface in units of the grid's size: 0 on the
        // sphere and 0.5 at its centre. The shape is tested on u, before the size is applied, so a
        // grid of unequal sizes keeps the same clones as a cube.
        if (type == 1) {
            inside = sphere <= 0.5f;
            d = 0.5f - sphere;
        } else if (type == 2) {
            inside = radial <= 0.5f;
            // The depth is to the nearer of the side wall and the two caps, so the top and bottom
            // layers count as surface over their whole disc. With one clone on Y the cap depth is
            // 0, and the fill then drops nothing inside the radius.
            d = std::min(std::fabs(0.5f - radial), n[1] > 1 ? std::fabs(std::fabs(u[1]) - 0.5f) : 0.0f);
        } else {
            // Starts above any real depth so that the first axis replaces it; the result is the
            // depth to the nearest face. An axis with a single clone gives 0, so a flat grid is
            // surface throughout, whatever its fill.
            d = 1e9f;
            for (int a = 0; a < 3; ++a) d = std::min(d, n[a] > 1 ? std::fabs(std::fabs(u[a]) - 0.5f) : 0.0f);
        }
        // Doubling brings the depth from 0 .. 0.5 to 0 .. 1, the scale of the fill; a fill of 1
        // keeps the whole shape. In the 4 x 4 x 4 box of fill 0.2, the eight inner clones have u
        // of 1/6, so d = 1/3 and 2d = 0.67: they go and 56 stay.
        if (!inside || 2 * d > fill) continue;
        GenerationClone g;
        for (int a = 0; a < 3; ++a) g.position[a] = u[a] * size[a];
        // The odd rows of one axis shift along another: Y rows move on X, Z layers on Y, X columns
        // on Z. This comes after the shape test, so the stagger moves clones but does not change
        // which ones are kept.
        if (i[1] & 1) g.position[0] += stagger[0];
        if (i[2] & 1) g.position[1] += stagger[1];
        if (i[0] & 1) g.position[2] += stagger[2];
        // The key is the index in the full box, so dropped clones leave gaps. The sphere in 3 x 3
        // x 3 has the keys 4, 10, 12, 13, 14, 16 and 22, and the GPU has to give the same numbers
        // without closing them up.
        out[t] = g;
    }
    return out;
}

// The matrix of a clone: scale x rotation, then the position.
Core::Matrix44 GenerationMatrix(const GenerationClone& g)
{
    const Core::Matrix44 r = Core::MatrixRotationEuler(g.rotation[0], g.rotation[1], g.rotation[2]);
    Core::Matrix44 m;
    m.SetIdentity();
    // Scaling the rows of the rotation applies the scale before the turn, for row vectors with the
    // position in row 3. A negative scale counts as 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = std::max(g.scale[i], 0.0f) * r.m[i][j];
    for (int j = 0; j < 3; ++j) m.m[3][j] = g.position[j];
    return m;
}

// Runs one cloner with plain nodes as children and hands its matrices back to the tests. SetUp
// attaches the first child only; the test of the spawn modes adds the second itself.
class ClonerGenerationGpuTest : public FwdGpuFixture {
public:
    // Public because the table's setUp functions call it through a reference to this class: a
    // TEST_F body belongs to a derived class and could not reach a protected member that way. It
    // writes to whichever node m_cloner holds at the time of the call.
    void Set(Cloner::ClonerEnvelope which, float value) { m_cloner->GetClonerEnvelope(which).SetValue(value); }

protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_cloner = std::make_unique<Fwd::ClonerNode>();
        // With both matrices at identity, the records read back can be compared with the layouts
        // directly, with no placement of the cloner itself in them.
        m_cloner->m_worldMatrix.SetIdentity();
        m_cloner->m_clonerWorldTransform.SetIdentity();
        m_cloner->SetEndTime(100000);
        for (auto& child : m_children) child = std::make_unique<Scenegraph::Node>();
        m_cloner->AddChild(m_children[0].get());
    }
    void TearDown() override
    {
        // The node gives up its frame resources and the manager's frame is reset while the cloner
        // still exists; the base fixture goes last, since its SetUp ran before the cloner was
        // made.
        m_cloner->ReleaseFrameResources();
        m_manager->ResetFrame();
        m_cloner.reset();
        FwdGpuFixture::TearDown();
    }

    // One frame: render, generate; the records of this frame are read
    // before the clean-up moves them on.
    std::vector<std::map<uint32_t, Core::Matrix44>> Frame()
    {
        m_manager->ResetFrame();
        m_context->m_cloneInstances.Reset();
        m_cloner->RenderChildren(nullptr, m_context.get(), m_manager);
        m_manager->RenderPreRenderOperations(m_context.get());
        std::vector<std::map<uint32_t, Core::Matrix44>> sets;
        Fwd::CloneHelpers& helpers = m_cloner->GetCloneHelpers();
        m_capacities.clear();
        for (uint32_t i = 0; i < helpers.GetNumContexts(); ++i) {
            const Fwd::CloneInstanceContext* c = helpers.GetContext(i);
            // Kept for the test of trimmed draws, which compares the buffers' sizes as well as the
            // number of clones in them.
            m_capacities.push_back(c->m_transformBuffer->GetElementCount());
            // The first word of the arguments is the number of records written. The buffer may be
            // larger, and what lies past n does not belong to this frame, so it is not looked at.
            const uint32_t n = ReadStructuredBuffer<uint32_t>(c->m_argumentBuffer)[0];
            const auto all = ReadStructuredBuffer<std::array<float, 16>>(c->m_transformBuffer);
            std::map<uint32_t, Core::Matrix44> set;
            // An EXPECT and not an ASSERT, because this function returns a value. The loop
            // therefore limits itself to the buffer's size, so that a count that is too large is
            // reported and not read out of bounds.
            EXPECT_LE(n, all.size());
            for (uint32_t s = 0; s < std::min<size_t>(n, all.size()); ++s) {
                Core::Matrix44 m;
                std::memcpy(m.m, all[s].data(), 64);
                // The last element of a record carries the clone's index as a float. It is rounded
                // to the key and then set back to 1, which makes the rest an ordinary matrix to
                // compare.
                const uint32_t index = uint32_t(std::lround(m.m[3][3]));
                m.m[3][3] = 1.0f;
                // emplace leaves an existing entry as it is and reports it, so an index written
                // twice fails here and does not silently replace the first record.
                EXPECT_TRUE(set.emplace(index, m).second) << "clone " << index << " twice";
            }
            sets.push_back(set);
        }
        m_manager->RenderPostRenderOperations(m_context.get());
        return sets;
    }

    // The tests own the children and the cloner gets raw pointers to them. They are declared
    // before m_cloner, so they are destroyed after it.
    std::unique_ptr<Scenegraph::Node> m_children[2];
    std::unique_ptr<Fwd::ClonerNode> m_cloner;
    // The transform buffers' sizes of the last frame's sets.
    std::vector<uint32_t> m_capacities;
};

// One row of the table. setUp gets both the fixture, for the envelopes, and the node, for its
// plain fields; expected is keyed by clone index.
struct GenerationCase {
    const char* what;
    std::function<void(ClonerGenerationGpuTest&, Fwd::ClonerNode&)> setUp;
    std::map<uint32_t, GenerationClone> expected;
};

TEST_F(ClonerGenerationGpuTest, EachModeLaysOutItsClonesAsTheCpuLayout)
{
    using E = Cloner;
    const auto grid = [](std::array<float, 3> counts, std::array<float, 3> size, float fill, int type,
                         GenerationVec stagger = {0, 0, 0}, int sizeMode = 0) {
        // Captures by copy, since the returned function outlives the parameters of the call that
        // made it.
        return [=](ClonerGenerationGpuTest& t, Fwd::ClonerNode& c) {
            c.m_mode = E::kModeGrid;
            c.m_gridType = type;
            c.m_gridSizeMode = sizeMode;
            for (int a = 0; a < 3; ++a) {
                // Adding the axis to the X enumerator relies on X, Y and Z standing next to each
                // other in the enum, for the counts, sizes and staggers alike.
                t.Set(E::ClonerEnvelope(E::kGridCountX + a), counts[a]);
                t.Set(E::ClonerEnvelope(E::kGridSizeX + a), size[a]);
                t.Set(E::ClonerEnvelope(E::kGridStaggerX + a), stagger[a]);
            }
            t.Set(E::kGridFill, fill);
        };
    };
    // The start angle and the clone scale are not set here, while the expected rings use 0 and 1:
    // the table thus also pins the node's defaults for both.
    const auto radial = [](float n, float first, float radius, float end, int plane) {
        return [=](ClonerGenerationGpuTest& t, Fwd::ClonerNode& c) {
            c.m_mode = E::kModeRadial;
            c.m_radialPlane = plane;
            t.Set(E::kNumClones, n);
            t.Set(E::kFirstClone, first);
            t.Set(E::kRadius, radius);
            t.Set(E::kRadialEndAngle, end);
        };
    };
    // Each clone repeats the step of the one before it: the heading grows by 0.25 and the scale by
    // a factor of 1.5 from the clone scale of 2, giving 2, 3, 4.5 and 6.75. No offset is set, so
    // the positions stay at the origin.
    std::map<uint32_t, GenerationClone> iterative;
    for (uint32_t t = 0; t < 4; ++t) {
        GenerationClone g;
        g.position = {0, 0, 0};
        g.rotation = {0, 0.25f * float(t), 0};
        const float s = 2.0f * std::pow(1.5f, float(t));
        g.scale = {s, s, s};
        iterative[t] = g;
    }
    // The case with a size per clone is expected as a whole grid of {4, 0, 3}: three clones on X
    // have two gaps of 2, the single one on Y has none, and two on Z have one gap of 3.
    const GenerationCase cases[] = {
        {"radial 5 from 2", radial(5, 2, 1, 360, 0), RadialLayout(5, 2, 1, 0, 360, 0, 1)},
        {"radial 4 of radius 2 in XY", radial(4, 0, 2, 360, 0), RadialLayout(4, 0, 2, 0, 360, 0, 1)},
        {"radial half ring in ZY", radial(3, 0, 1.5f, 180, 1), RadialLayout(3, 0, 1.5f, 0, 180, 1, 1)},
        {"radial in XZ", radial(6, 0, 1, 360, 2), RadialLayout(6, 0, 1, 0, 360, 2, 1)},
        {"grid 3x3x1 fill 0.5 keeps all nine", grid({3, 3, 1}, {4, 2, 7}, 0.5f, 0),
         GridLayout({3, 3, 1}, {4, 2, 7}, {0, 0, 0}, 0.5f, 0)},
        {"grid 3x3x3 spherical", grid({3, 3, 3}, {2, 2, 2}, 1, 1), GridLayout({3, 3, 3}, {2, 2, 2}, {0, 0, 0}, 1, 1)},
        {"grid 5x3x5 cylindrical shell", grid({5, 3, 5}, {4, 4, 4}, 0.3f, 2),
         GridLayout({5, 3, 5}, {4, 4, 4}, {0, 0, 0}, 0.3f, 2)},
        {"grid 4x4x4 cubic shell", grid({4, 4, 4}, {3, 3, 3}, 0.2f, 0),
         GridLayout({4, 4, 4}, {3, 3, 3}, {0, 0, 0}, 0.2f, 0)},
        {"grid staggered", grid({2, 2, 2}, {1, 1, 1}, 1, 0, {0.25f, 0.5f, 0.75f}),
         GridLayout({2, 2, 2}, {1, 1, 1}, {0.25f, 0.5f, 0.75f}, 1, 0)},
        {"grid size per clone, one clone on Y", grid({3, 1, 2}, {2, 5, 3}, 1, 0, {0, 0, 0}, 1),
         GridLayout({3, 1, 2}, {4, 0, 3}, {0, 0, 0}, 1, 0)},
        {"iterative: turned and grown once more per clone",
         [](ClonerGenerationGpuTest& t, Fwd::ClonerNode& c) {
             c.m_mode = E::kModeIterative;
             c.m_rotationValues[1] = 0.25f;
             for (float& s : c.m_scaleValues) s = 1.5f;
             t.Set(E::kNumClones, 4);
             t.Set(E::kCloneScale, 2);
         },
         iterative},
    };
    for (const GenerationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new node per case, so that no envelope or field carries over from the case before. It
        // has to be in m_cloner before setUp runs, because Set writes through that member.
        m_cloner = std::make_unique<Fwd::ClonerNode>();
        m_cloner->m_worldMatrix.SetIdentity();
        m_cloner->m_clonerWorldTransform.SetIdentity();
        m_cloner->SetEndTime(100000);
        m_cloner->AddChild(m_children[0].get());
        c.setUp(*this, *m_cloner);
        const auto sets = Frame();
        ASSERT_EQ(sets.size(), 1u);
        const auto& got = sets[0];
        std::set<uint32_t> expectedIndices, gotIndices;
        for (const auto& [k, g] : c.expected) expectedIndices.insert(k);
        for (const auto& [k, m] : got) gotIndices.insert(k);
        // The index sets are compared before the matrices, so a clone missing or too many is named
        // by its index. The loop below then skips the missing ones, for which at() would throw.
        EXPECT_EQ(gotIndices, expectedIndices);
        for (const auto& [k, g] : c.expected) {
            if (!got.count(k)) continue;
            const Core::Matrix44 e = GenerationMatrix(g);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(got.at(k).m[i][j], e.m[i][j], 2e-4f) << "clone " << k << " [" << i << "][" << j << "]";
        }
        m_cloner->ReleaseFrameResources();
    }
    // The layouts the cases pin.
    EXPECT_EQ(GridLayout({3, 3, 1}, {1, 1, 1}, {0, 0, 0}, 0.5f, 0).size(), 9u);
    // Checks the CPU layout itself against a count known by hand: the centre and the six face
    // centres lie within 0.5, while the edge midpoints are at 0.71 and the corners at 0.87.
    EXPECT_EQ(GridLayout({3, 3, 3}, {1, 1, 1}, {0, 0, 0}, 1, 1).size(), 7u);
    const auto ring = RadialLayout(4, 0, 2, 0, 360, 0, 1);
    // A ring of 4 and radius 2 steps by 90 degrees: clone 1 is at x = 2, clone 2 at y = -2, and
    // clone 3 is turned by -270 degrees, which is -4.712 radians.
    EXPECT_NEAR(ring.at(1).position[0], 2.0f, 1e-5f);
    EXPECT_NEAR(ring.at(2).position[1], -2.0f, 1e-5f);
    EXPECT_NEAR(ring.at(3).rotation[2], -4.712389f, 1e-5f);
}

TEST_F(ClonerGenerationGpuTest, SpawnModesSplitTheClonesAmongTheChildren)
{
    m_cloner->AddChild(m_children[1].get());
    m_cloner->m_mode = Cloner::kModeRadial;
    Set(Cloner::kNumClones, 5);
    Set(Cloner::kRadius, 1);
    Set(Cloner::kRadialEndAngle, 360);
    struct SpawnCase {
        int32_t mode;
        std::vector<std::set<uint32_t>> expected;
    };
    // The random split is expected to be whatever SelectChild gives on the CPU, so the case checks
    // that the GPU agrees with that function and not one particular split.
    std::vector<std::set<uint32_t>> hashed(2);
    for (uint32_t k = 0; k < 5; ++k) hashed[Cloner::SelectChild(k, 2, Cloner::kSpawnRandom)].insert(k);
    const SpawnCase cases[] = {
        {Cloner::kSpawnAll, {{0, 1, 2, 3, 4}}},
        {Cloner::kSpawnIterate, {{0, 2, 4}, {1, 3}}},
        {Cloner::kSpawnRandom, hashed},
    };
    // With kSpawnAll a single set is expected although there are two children: they share the same
    // clones. The other modes make one set per child, in the order of the children.
    for (const SpawnCase& c : cases) {
        m_cloner->m_spawnMode = c.mode;
        // The second frame runs with the sets and buffers of the first already there, and has to
        // give the same split.
        for (int frame = 0; frame < 2; ++frame) {
            const auto sets = Frame();
            ASSERT_EQ(sets.size(), c.expected.size()) << "mode " << c.mode;
            for (size_t i = 0; i < sets.size(); ++i) {
                std::set<uint32_t> got;
                for (const auto& [k, m] : sets[i]) got.insert(k);
                EXPECT_EQ(got, c.expected[i]) << "mode " << c.mode << ", child " << i << ", frame " << frame;
            }
        }
    }
}

TEST_F(ClonerGenerationGpuTest, EffectorsActOnlyWhenEnabledAndInTheirTimeRange)
{
    m_cloner->m_mode = Cloner::kModeRadial;
    Set(Cloner::kNumClones, 3);
    Set(Cloner::kRadius, 1);
    Set(Cloner::kRadialEndAngle, 360);
    const auto plain = Frame();

    Fwd::PlainMoEffectorNode lift;
    lift.m_worldMatrix.SetIdentity();
    lift.SetEndTime(100000);
    // A full blend, an infinite falloff and the position channel alone make the effect the same
    // for the whole ring: 2 more on Y, with nothing else changed.
    lift.m_blendAmount.SetValue(1.0f);
    lift.m_falloffMode = Scenegraph::BaseMoEffectorNode::kFalloffInfinite;
    lift.m_activeChannels = Scenegraph::BaseMoEffectorNode::kChannelPosition;
    lift.m_effectorEnvelopes[Scenegraph::BaseMoEffectorNode::kPositionY].SetValue(2.0f);
    m_cloner->m_effectors.AddLink(&lift);
    lift.m_enabled = 0;
    const auto disabled = Frame();
    lift.m_enabled = 1;
    // The effector is enabled again first, so that its time range is the only thing that can hold
    // it back in this frame.
    lift.SetStartTime(100000);
    const auto outOfRange = Frame();
    lift.SetStartTime(0);
    // The counterpart of the two frames before: without it they would also pass with an effector
    // that does not work at all.
    const auto lifted = Frame();
    // The link has to go before the ASSERTs, which may leave the test early: lift is a local and
    // is gone by the time TearDown uses the cloner.
    m_cloner->m_effectors.ClearLinks();

    ASSERT_EQ(plain.size(), 1u);
    for (const auto* other : {&disabled, &outOfRange, &lifted}) ASSERT_EQ(other->size(), 1u);
    for (const auto& [k, m] : plain[0]) {
        EXPECT_FLOAT_EQ(disabled[0].at(k).m[3][1], m.m[3][1]) << "disabled effector, clone " << k;
        EXPECT_FLOAT_EQ(outOfRange[0].at(k).m[3][1], m.m[3][1]) << "effector out of range, clone " << k;
        EXPECT_NEAR(lifted[0].at(k).m[3][1], m.m[3][1] + 2.0f, 1e-5f) << "lifted, clone " << k;
    }
}

TEST_F(ClonerGenerationGpuTest, BadCountsDrawNothingOrAreCut)
{
    // All five envelopes are part of a case because the cases run on the same cloner; a value left
    // out would be the one of the case before.
    struct CountCase {
        const char* what;
        int32_t mode;
        float numClones, first, gridX, gridY, gridZ;
        size_t expectedClones;
    };
    const float nan = std::nanf("");
    // A first clone that is not a number counts as 0, and such a grid count as 1, which leaves 1 x
    // 2 x 1 = 2 clones. The cut cases start just below the limit to keep few clones: from 262140,
    // a billion cut to 262144 leaves 4. The grid cases have a clone number of 0, which a grid does
    // not look at.
    const CountCase cases[] = {
        {"no clones", Cloner::kModeRadial, 0, 0, 1, 1, 1, 0},
        {"negative", Cloner::kModeRadial, -5, 0, 1, 1, 1, 0},
        {"not a number", Cloner::kModeRadial, nan, 0, 1, 1, 1, 0},
        {"first clone past the count", Cloner::kModeRadial, 3, 3, 1, 1, 1, 0},
        {"first clone not a number", Cloner::kModeRadial, 3, nan, 1, 1, 1, 3},
        {"a billion, cut", Cloner::kModeRadial, 1e9f, 262140, 1, 1, 1, 4},
        {"grid counts overflowing 32 bits, cut", Cloner::kModeGrid, 0, 262143, 1e9f, 1e9f, 1e9f, 1},
        {"grid counts not a number", Cloner::kModeGrid, 0, 0, nan, 2, 1, 2},
    };
    for (const CountCase& c : cases) {
        m_cloner->m_mode = c.mode;
        Set(Cloner::kNumClones, c.numClones);
        Set(Cloner::kFirstClone, c.first);
        Set(Cloner::kGridCountX, c.gridX);
        Set(Cloner::kGridCountY, c.gridY);
        Set(Cloner::kGridCountZ, c.gridZ);
        const auto sets = Frame();
        size_t n = 0;
        // Summed over the sets, so that a frame without clones passes whether it has no set or an
        // empty one.
        for (const auto& set : sets) n += set.size();
        EXPECT_EQ(n, c.expectedClones) << c.what;
        EXPECT_LE(m_cloner->GetCounts().m_clones, int64_t(Cloner::kMaxClones)) << c.what;
    }
    // Frames with nothing to draw take no render job: the pool stays.
    Set(Cloner::kNumClones, 0);
    // The last case left the cloner in grid mode, where the number of clones has no say, so the
    // mode has to change for the frames to be empty.
    m_cloner->m_mode = Cloner::kModeRadial;
    const uint32_t pool = m_cloner->GetJobPool().GetPoolSize();
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(m_cloner->GetJobPool().GetPoolSize(), pool);
    m_cloner->ReleaseFrameResources();
}

TEST_F(ClonerGenerationGpuTest, AClonerFrameMapsNoBuffer)
{
    m_cloner->m_mode = Cloner::kModeGrid;
    for (Cloner::ClonerEnvelope e : {Cloner::kGridCountX, Cloner::kGridCountY, Cloner::kGridCountZ}) Set(e, 4);
    Fwd::PlainMoEffectorNode lift;
    lift.m_worldMatrix.SetIdentity();
    lift.SetEndTime(100000);
    lift.m_blendAmount.SetValue(1.0f);
    lift.m_activeChannels = Scenegraph::BaseMoEffectorNode::kChannelPosition;
    m_cloner->m_effectors.AddLink(&lift);
    // Motion blur makes the set keep its previous matrices too, so that the work for them is
    // included in the count.
    m_manager->m_motionBlur = true;
    // A first frame makes the buffers; the next ones borrow the same.
    auto frame = [&] {
        // Frame() is not used here, as it also reads the buffers back and the count is meant for
        // the cloner's own work.
        m_manager->ResetFrame();
        m_cloner->RenderChildren(nullptr, m_context.get(), m_manager);
        m_manager->RenderPreRenderOperations(m_context.get());
        m_manager->RenderPostRenderOperations(m_context.get());
    };
    frame();
    const uint64_t before = Tessarine::Platform::Gpu::GetMapCallCount();
    frame();
    frame();
    EXPECT_EQ(Tessarine::Platform::Gpu::GetMapCallCount(), before);
    m_manager->m_motionBlur = false;
    m_cloner->m_effectors.ClearLinks();

    // What the frames lent goes back with the node's frame resources.
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    // The baseline is taken with the node's resources already given back. One more frame and
    // release must return to the same number; a buffer kept by the frame would show as one more
    // lent.
    m_cloner->ReleaseFrameResources();
    const int lent = CountLent(*cache);
    frame();
    m_cloner->ReleaseFrameResources();
    EXPECT_EQ(CountLent(*cache), lent);
}

// A set keeps a buffer of last frame's matrices only in frames that draw
// motion; there it holds each clone's previous matrix (a still grid's are
// its matrices of this frame).
TEST_F(ClonerGenerationGpuTest, PreviousMatricesAreKeptOnlyForFramesThatDrawMotion)
{
    m_cloner->m_mode = Cloner::kModeGrid;
    for (Cloner::ClonerEnvelope e : {Cloner::kGridCountX, Cloner::kGridCountY, Cloner::kGridCountZ}) Set(e, 3);
    Fwd::CloneHelpers& helpers = m_cloner->GetCloneHelpers();
    // The frames without motion come first, so no buffer from a frame with motion can be there
    // when its absence is checked.
    for (const bool motion : {false, true}) {
        m_manager->m_motionBlur = motion;
        // Only the second frame is checked, because the first one of a setting has no frame before
        // it with the same setting.
        for (int frame = 0; frame < 2; ++frame) {
            m_manager->ResetFrame();
            m_context->m_cloneInstances.Reset();
            m_cloner->RenderChildren(nullptr, m_context.get(), m_manager);
            m_manager->RenderPreRenderOperations(m_context.get());
            ASSERT_EQ(helpers.GetNumContexts(), 1u);
            const Fwd::CloneInstanceContext* c = helpers.GetContext(0);
            if (frame == 1 && !motion) {
                EXPECT_EQ(c->m_previousTransformBuffer, nullptr) << "no motion drawn";
            }
            if (frame == 1 && motion) {
                ASSERT_NE(c->m_previousTransformBuffer, nullptr) << "motion drawn";
                const uint32_t n = ReadStructuredBuffer<uint32_t>(c->m_argumentBuffer)[0];
                ASSERT_EQ(n, 27u);
                const auto now = ReadStructuredBuffer<std::array<float, 16>>(c->m_transformBuffer);
                const auto before = ReadStructuredBuffer<std::array<float, 16>>(c->m_previousTransformBuffer);
                // Compared slot by slot and not by clone index: the previous matrix of a clone has
                // to stand in the same slot as its current one.
                for (uint32_t i = 0; i < n; ++i) {
                    // Word 15 is left out, as it holds the clone index in the current records and
                    // is no part of the matrix.
                    for (int k = 0; k < 15; ++k) {
                        EXPECT_FLOAT_EQ(before[i][k], now[i][k]) << "slot " << i << " word " << k;
                    }
                }
            }
            m_manager->RenderPostRenderOperations(m_context.get());
        }
    }
    m_manager->m_motionBlur = false;
    m_cloner->ReleaseFrameResources();
}

// An effector that does nothing but says it keeps each clone's state.
class KeepingGenerationEffector : public Fwd::PlainMoEffectorNode {
public:
    bool KeepsCloneState() const override { return true; }
};

TEST_F(ClonerGenerationGpuTest, ARehearsalWithTrimmedDrawsMakesOneCloneUnlessTheClonesAreKept)
{
    // A grid of 4 x 4 x 4 from clone 5 on: 59 clones in a frame. A render
    // whose draws are trimmed (the warm-up's repeats) makes clone 5 alone
    // in buffers of the frame's size, unless something keeps the clones
    // past the frame; the next frame makes all of them again.
    m_cloner->m_mode = Cloner::kModeGrid;
    for (Cloner::ClonerEnvelope e : {Cloner::kGridCountX, Cloner::kGridCountY, Cloner::kGridCountZ}) Set(e, 4);
    Set(Cloner::kFirstClone, 5);
    KeepingGenerationEffector keeping;
    keeping.m_worldMatrix.SetIdentity();
    keeping.SetEndTime(100000);
    // At a blend of 0 the effector moves nothing, so its answer to KeepsCloneState is all that
    // sets its case apart.
    keeping.m_blendAmount.SetValue(0.0f);
    Tessarine::Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    ASSERT_NE(gpu, nullptr);
    struct RehearsalCase {
        const char* what;
        bool rasterized, trimmed, motionBlur, keepingEffector;
        size_t clones;
    };
    // Only the second row makes a single clone: its draws are unrasterized and trimmed, and
    // nothing keeps the clones. The other rows change one of these conditions at a time and get
    // the full 64 - 5 = 59.
    const RehearsalCase cases[] = {
            {"a frame", true, false, false, false, 59},
            {"a rehearsal with trimmed draws", false, true, false, false, 1},
            {"a rehearsal with whole draws", false, false, false, false, 59},
            {"a trimmed rehearsal keeping previous transforms", false, true, true, false, 59},
            {"a trimmed rehearsal with an effector keeping clones", false, true, false, true, 59},
            {"the frame after a trimmed rehearsal", true, false, false, false, 59},
    };
    uint32_t frameCapacity = 0;
    for (const RehearsalCase& c : cases) {
        if (c.keepingEffector) m_cloner->m_effectors.AddLink(&keeping);
        m_manager->m_motionBlur = c.motionBlur;
        gpu->SetDrawsRasterized(c.rasterized);
        gpu->SetUnrasterizedDrawsTrimmed(c.trimmed);
        const auto sets = Frame();
        // The context and the manager are put back before the first ASSERT, so a failing case does
        // not leave trimmed draws to whatever runs next.
        gpu->SetUnrasterizedDrawsTrimmed(false);
        gpu->SetDrawsRasterized(true);
        m_manager->m_motionBlur = false;
        m_cloner->m_effectors.ClearLinks();
        ASSERT_EQ(sets.size(), 1u) << c.what;
        EXPECT_EQ(sets[0].size(), c.clones) << c.what;
        // The single clone has to be the first one asked for, not index 0.
        EXPECT_EQ(sets[0].count(5), 1u) << c.what;
        ASSERT_EQ(m_capacities.size(), 1u) << c.what;
        // The first row is a whole frame and sets the size for the others; 0 means not taken yet.
        // The order of the rows therefore matters.
        if (frameCapacity == 0) frameCapacity = m_capacities[0];
        EXPECT_EQ(m_capacities[0], frameCapacity) << c.what;
    }
}

TEST_F(ClonerGenerationGpuTest, ACloneOfAParentClonerMultipliesItsClones)
{
    // A ring of 3 whose child is a ring of 4: the inner cloner draws 12
    // instances, clone indices 0 .. 11, each of its clones carried by the
    // parent's clone of index div 4.
    m_cloner->RemoveChild(m_children[0].get());
    Fwd::ClonerNode inner;
    inner.SetEndTime(100000);
    inner.m_worldMatrix.SetIdentity();
    inner.m_clonerWorldTransform.SetIdentity();
    inner.AddChild(m_children[0].get());
    m_cloner->AddChild(&inner);
    // The inner cloner's envelopes are evaluated when the parent renders
    // it: their values are given as their defaults.
    const auto setInner = [&inner](Cloner::ClonerEnvelope which, float value) {
        inner.GetClonerEnvelope(which).SetDefaultValue(value);
        inner.GetClonerEnvelope(which).SetValue(value);
    };
    m_cloner->m_mode = inner.m_mode = Cloner::kModeRadial;
    Set(Cloner::kRadialEndAngle, 360);
    Set(Cloner::kNumClones, 3);
    Set(Cloner::kRadius, 10);
    setInner(Cloner::kRadialEndAngle, 360);
    setInner(Cloner::kNumClones, 4);
    setInner(Cloner::kRadius, 1);

    // The steps are written out because Frame() reads the sets of m_cloner, while the matrices of
    // interest are those of the inner node.
    m_manager->ResetFrame();
    m_cloner->RenderChildren(nullptr, m_context.get(), m_manager);
    m_manager->RenderPreRenderOperations(m_context.get());
    ASSERT_EQ(inner.GetCloneHelpers().GetNumContexts(), 1u);
    const Fwd::CloneInstanceContext* c = inner.GetCloneHelpers().GetContext(0);
    const uint32_t n = ReadStructuredBuffer<uint32_t>(c->m_argumentBuffer)[0];
    const auto all = ReadStructuredBuffer<std::array<float, 16>>(c->m_transformBuffer);
    ASSERT_EQ(n, 12u);
    std::set<uint32_t> indices;
    // An index splits into k / 4 for the parent's clone and k % 4 for the inner one: clone 6 is
    // inner clone 2 carried by parent clone 1.
    const auto outer = RadialLayout(3, 0, 10, 0, 360, 0, 1);
    const auto ring = RadialLayout(4, 0, 1, 0, 360, 0, 1);
    for (uint32_t s = 0; s < n; ++s) {
        const uint32_t k = uint32_t(std::lround(all[s][15]));
        indices.insert(k);
        // The inner clone's position in the parent clone's space, then the
        // parent clone's turn and place.
        Core::Matrix44 expected = GenerationMatrix(ring.at(k % 4)) * GenerationMatrix(outer.at(k / 4));
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(all[s][12 + j], expected.m[3][j], 1e-4f) << "clone " << k << " axis " << j;
    }
    EXPECT_EQ(indices.size(), 12u);
    // Twelve different indices with 11 as the largest can only be 0 to 11, so no combination is
    // missing.
    EXPECT_EQ(*indices.rbegin(), 11u);
    m_manager->RenderPostRenderOperations(m_context.get());
    // The inner node is a local: it gives up its resources and leaves its parent here, before it
    // is destroyed and TearDown uses the parent.
    inner.ReleaseFrameResources();
    m_cloner->RemoveChild(&inner);
}

// ---- the random cloner

// The kernel's random numbers: n = (s << 13) ^ s, then
// (n (n n 15731 + 789221) + 1376312589) & 0x7FFFFFFF over 2^31 - 1.
float RandomClonerRand(uint32_t s)
{
    // Unsigned arithmetic wraps modulo 2^32, which this formula depends on; signed integers would
    // overflow. The mask clears the top bit, so the result lies in 0 .. 1 with both ends included.
    // A seed of 0 gives 1376312589 / 2147483647, about 0.641.
    const uint32_t n = (s << 13) ^ s;
    return float((n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu) / 2147483647.0f;
}

// The defaults leave a clone at the origin, unturned and at scale 1, so a case sets only what it
// is about.
struct RandomClonerSettings {
    float spread[3] = {0, 0, 0};
    float rotationSpread[3] = {0, 0, 0}; // pitch, heading, bank in degrees
    float scale = 1, randomness = 0;
    int32_t rotate = 1, scaleClones = 1;
};

GenerationClone RandomClonerReference(uint32_t i, const RandomClonerSettings& r)
{
    // A clone takes seven numbers in a row: s to s + 2 for the position, s + 3 for the scale and s
    // + 4 to s + 6 for the rotation. Stepping by 7 gives neighbouring clones separate seeds. The
    // count is not involved, which is why a 21st clone leaves the first 20 as they were.
    const uint32_t s = 7u * i + Fwd::RandomClonerNode::kSeed;
    GenerationClone g;
    // 2r - 1 turns 0 .. 1 into -1 .. 1, so a spread reaches equally far to both sides of the
    // origin.
    for (int a = 0; a < 3; ++a) g.position[a] = (2.0f * RandomClonerRand(s + uint32_t(a)) - 1.0f) * r.spread[a];
    // The randomness only shrinks: at 0.5 with a scale of 2, clones lie between 1 and 2. Above 1
    // the difference can go below zero and is held at 0; at 3 this happens for random numbers over
    // 1/3.
    const float sc = std::max(0.0f, 1.0f - r.randomness * RandomClonerRand(s + 3)) * r.scale;
    // With scaleClones off, the clone scale is ignored along with the randomness.
    g.scale = r.scaleClones ? GenerationVec{sc, sc, sc} : GenerationVec{1, 1, 1};
    for (int a = 0; a < 3; ++a)
        g.rotation[a] = r.rotate ? (2.0f * RandomClonerRand(s + 4 + uint32_t(a)) - 1.0f) *
                                       float(double(r.rotationSpread[a]) * 0.017453292519943295)
                                 : 0.0f;
    return g;
}

TEST_F(ClonerGenerationGpuTest, RandomClonesFollowTheSeedAndTheSpreads)
{
    struct RandomCase {
        const char* what;
        uint32_t count;
        RandomClonerSettings settings;
    };
    RandomClonerSettings spread;
    spread.spread[0] = 3;
    spread.spread[1] = 2;
    spread.spread[2] = 1;
    spread.rotationSpread[1] = 180;
    spread.rotationSpread[2] = 45;
    spread.randomness = 0.5f;
    spread.scale = 2;
    // Copies the spreads, the scale and the randomness and turns off only the two switches, so the
    // case shows that they are ignored while their values are set.
    RandomClonerSettings still = spread;
    still.rotate = 0;
    still.scaleClones = 0;
    RandomClonerSettings atOrigin;
    atOrigin.randomness = 0;
    atOrigin.scale = 1.5f;
    RandomClonerSettings shrinking = spread;
    shrinking.randomness = 3;
    const RandomCase cases[] = {
        {"spread, turned and shrunk", 20, spread},
        {"one more clone keeps the others", 21, spread},
        {"neither turned nor scaled", 20, still},
        {"no spread: all at the origin, at the clone scale", 5, atOrigin},
        {"randomness above 1: some scales are 0", 40, shrinking},
    };
    // Declared outside the loop, so that it outlives the node made in each round, which holds only
    // a pointer to it.
    Scenegraph::Node child;
    child.SetEndTime(100000);
    for (const RandomCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fwd::RandomClonerNode random;
        random.SetEndTime(100000);
        random.m_worldMatrix.SetIdentity();
        random.AddChild(&child);
        random.m_numClones.SetValue(float(c.count));
        Scenegraph::Envelope* spreads[3] = {&random.m_spreadX, &random.m_spreadY, &random.m_spreadZ};
        Scenegraph::Envelope* turns[3] = {&random.m_spreadPitch, &random.m_spreadHeading, &random.m_spreadBank};
        // The pointer arrays follow the order of the settings: X, Y, Z for the spread and pitch,
        // heading, bank for the turn.
        for (int a = 0; a < 3; ++a) {
            spreads[a]->SetValue(c.settings.spread[a]);
            turns[a]->SetValue(c.settings.rotationSpread[a]);
        }
        random.m_cloneScale.SetValue(c.settings.scale);
        random.m_scaleRandomness.SetValue(c.settings.randomness);
        random.m_rotateClones = c.settings.rotate;
        random.m_scaleClones = c.settings.scaleClones;

        m_manager->ResetFrame();
        m_context->m_cloneInstances.Reset();
        // The matrices are read straight after this call, with no pre-render operations in
        // between: this node has to have filled its buffers by the time it returns.
        random.RenderChildren(nullptr, m_context.get(), m_manager);
        ASSERT_EQ(random.GetCloneHelpers().GetNumContexts(), 1u);
        const Fwd::CloneInstanceContext* set = random.GetCloneHelpers().GetContext(0);
        const uint32_t n = ReadStructuredBuffer<uint32_t>(set->m_argumentBuffer)[0];
        const auto all = ReadStructuredBuffer<std::array<float, 16>>(set->m_transformBuffer);
        ASSERT_EQ(n, c.count);
        std::set<uint32_t> indices;
        int zeroScales = 0;
        for (uint32_t s = 0; s < n; ++s) {
            const uint32_t k = uint32_t(std::lround(all[s][15]));
            indices.insert(k);
            Core::Matrix44 got;
            std::memcpy(got.m, all[s].data(), 64);
            got.m[3][3] = 1.0f;
            const Core::Matrix44 expected = GenerationMatrix(RandomClonerReference(k, c.settings));
            // The rows of a rotation have length 1, so a first row of zeros means a scale of 0. It
            // is counted on the expected side, to make sure that the case with a randomness of 3
            // really reaches the limit.
            zeroScales += expected.m[0][0] == 0.0f && expected.m[0][1] == 0.0f && expected.m[0][2] == 0.0f;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(got.m[i][j], expected.m[i][j], 2e-4f) << "clone " << k << " [" << i << "][" << j << "]";
        }
        // As many different indices as records means that no clone was written twice.
        EXPECT_EQ(indices.size(), c.count);
        if (c.settings.randomness > 1) {
            EXPECT_GT(zeroScales, 0);
        }
        m_manager->RenderPostRenderOperations(m_context.get());
        // Both calls come before the end of the round, while the node still exists.
        random.ReleaseFrameResources();
        m_manager->ResetFrame();
    }
}

} // namespace
