// The clone helpers on the GPU: records to matrices (checked against a CPU
// evaluation of scale, rotation, position, parent and the cloner's inverse
// world), routing to children by index or hash, removed records, records
// multiplied under a parent cloner's clones, previous-frame matrices found
// by clone index, counts that never exceed what a buffer holds, and the
// normals' matrices of affine, other and singular clones.
// Outputs are appended in any order: every check goes by clone index.

#include "FwdTestSupport.h"

#include "core/math/MatrixFunctions.h"
#include "fwd/familybase/ObjectComputePass.h"

#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
using CloneInstance = Fwd::ShaderShared::CloneInstance;
using HelpersMatrix = std::array<float, 16>;

// Index value of a removed record, which must produce no matrix.
constexpr uint32_t kHelpersKilled = 0xFFFFFFFFu;

CloneInstance HelpersRecord(uint32_t index, std::array<float, 3> position, std::array<float, 3> rotation = {0, 0, 0},
                            std::array<float, 3> scale = {1, 1, 1})
{
    CloneInstance r{};
    // The value initialisation leaves the parent transform all zero, which would flatten the clone
    // to nothing, so the diagonal is set to make it an identity.
    for (int i = 0; i < 4; ++i) r.m_parentTransform.m[i][i] = 1.0f;
    r.m_position = {position[0], position[1], position[2]};
    r.m_rotation = {rotation[0], rotation[1], rotation[2]};
    r.m_scale = {scale[0], scale[1], scale[2]};
    r.m_index = index;
    // Red grows by 0.1 per index, so a colour read back from the GPU tells which record it came
    // from.
    r.m_colour = {0.1f * float(index), 0.5f, 1.0f, 1.0f};
    r.m_origPosition = r.m_position;
    r.m_origRotation = r.m_rotation;
    r.m_origScale = r.m_scale;
    return r;
}

Core::Matrix44 HelpersShared(const Fwd::ShaderShared::float4x4& s)
{
    Core::Matrix44 m;
    std::memcpy(m.m, s.m, sizeof(s.m));
    return m;
}

// What a record's matrix should be: inverse(world) x (scale x rotation,
// position) x parent, with negative scales taken as 0.
Core::Matrix44 HelpersReference(const CloneInstance& r, const Core::Matrix44& world)
{
    Core::Matrix44 rotation;
    // Bit 16 of the flags selects the quaternion; without it the Euler angles are used.
    if (r.m_clonedObjectIndexAndFlags & (1u << 16)) {
        const float x = r.m_rotQuat.x, y = r.m_rotQuat.y, z = r.m_rotQuat.z, w = r.m_rotQuat.w;
        rotation.SetIdentity();
        // Rows of the rotation for row vectors; the quaternion must have unit length. For 90
        // degrees about Y, y and w are both the root of 0.5, and the first row becomes (0, 0, -1).
        const float rows[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * (x * y + w * z), 2 * (x * z - w * y)},
                                  {2 * (x * y - w * z), 1 - 2 * x * x - 2 * z * z, 2 * (y * z + w * x)},
                                  {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * x * x - 2 * y * y}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rotation.m[i][j] = rows[i][j];
    } else {
        rotation = Core::MatrixRotationEuler(r.m_rotation.x, r.m_rotation.y, r.m_rotation.z);
    }
    Core::Matrix44 local;
    local.SetIdentity();
    const float s[3] = {std::max(r.m_scale.x, 0.0f), std::max(r.m_scale.y, 0.0f), std::max(r.m_scale.z, 0.0f)};
    // Each row is multiplied by its own factor, which scales along the clone's own axes before the
    // rotation turns them.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) local.m[i][j] = s[i] * rotation.m[i][j];
    local.m[3][0] = r.m_position.x;
    local.m[3][1] = r.m_position.y;
    local.m[3][2] = r.m_position.z;
    // The inverse world stands first, so it cancels a world matrix multiplied in front of the
    // result, leaving local times parent.
    return Core::MatrixInverse(nullptr, world) * local * HelpersShared(r.m_parentTransform);
}

void ExpectHelpersMatrixNear(const Core::Matrix44& actual, const Core::Matrix44& expected, const std::string& what)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], 1e-4f) << what << " [" << i << "][" << j << "]";
}

// Shared set-up for the helper tests, with three kinds of ownership: uploads held by reference in
// m_buffers, buffers borrowed from the render target cache in m_borrowed, and instance contexts
// that belong either to the helpers or to m_extraContexts. Each kind is let go in its own way in
// TearDown.
class CloneHelpersGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_world.SetIdentity();
        // The matrices derived from m_world have to be brought up to date after it is written;
        // tests that set another world repeat this call.
        m_context->UpdateWorldMatrices();
    }
    void TearDown() override
    {
        // The helpers' contexts are released while the helpers still exist. m_helpers refers to
        // the object that m_helpersOwner frees further down, so it must not be used after that
        // reset.
        m_helpers.ReleaseContexts();
        for (Fwd::CloneInstanceContext& c : m_extraContexts) c.Release();
        // Each listed buffer is given back exactly once. A test whose buffer was already given
        // back by the helpers has to take it off the list first.
        for (D3D11::StructuredBuffer* b : m_borrowed) Tessarine::Fwd::ObjectCompute::GiveBack(b);
        m_buffers.clear();
        m_helpersOwner.reset();
        FwdGpuFixture::TearDown();
    }

    // Returns the filled clone buffer and, as a side effect, points m_countBuffer at a new count.
    // Passing a count below the number of records leaves the last ones in the buffer but
    // uncounted. A second call replaces m_countBuffer, so a test using two sets must finish with
    // the first or keep its pointer.
    D3D11::StructuredBuffer* Records(const std::vector<CloneInstance>& records, uint32_t counted)
    {
        // Borrowed like a cloner's: the helpers give such buffers back.
        D3D11::StructuredBuffer* buffer =
            m_device->GetRenderTargetCache()->GetStructuredBuffer(uint32_t(records.size()), sizeof(CloneInstance),
                                                                  false, true);
        EXPECT_NE(buffer, nullptr);
        m_borrowed.push_back(buffer);
        // The borrowed buffer is filled by a copy from this upload, which m_buffers keeps alive
        // until TearDown.
        auto* upload = new D3D11::StructuredBuffer();
        EXPECT_TRUE(upload->Create(uint32_t(records.size()), sizeof(CloneInstance), false, true, records.data()));
        m_buffers.emplace_back(upload);
        Tessarine::Fwd::ObjectCompute::Copy(buffer, upload);
        m_countBuffer = Counts(counted);
        return buffer;
    }
    // Makes a four-word buffer whose first word is the count, borrowed and filled the same way as
    // the records.
    D3D11::StructuredBuffer* Counts(uint32_t count)
    {
        const uint32_t words[4] = {count, 0, 0, 0};
        auto* upload = new D3D11::StructuredBuffer();
        EXPECT_TRUE(upload->Create(4, 4, false, true, words));
        m_buffers.emplace_back(upload);
        D3D11::StructuredBuffer* buffer = m_device->GetRenderTargetCache()->GetStructuredBuffer(4, 4, false, false);
        m_borrowed.push_back(buffer);
        Tessarine::Fwd::ObjectCompute::Copy(buffer, upload);
        return buffer;
    }

    // A record of this frame with buffers for `capacity` instances.
    Fwd::CloneInstanceContext NewContext(uint32_t capacity, bool colours, bool previous)
    {
        Fwd::CloneInstanceContext c;
        EXPECT_TRUE(c.AllocateBuffers(capacity, colours, previous));
        m_helpers.AddContext(c);
        // The result is a copy of the record that the helpers store. They release its buffers in
        // ReleaseContexts, so a test must not release them itself.
        return *m_helpers.GetContext(m_helpers.GetNumContexts() - 1);
    }

    // The matrices of a record by clone index (the [3][3] entry), with that
    // entry set back to 1; also checks that no index comes twice.
    std::map<uint32_t, Core::Matrix44> Matrices(const Fwd::CloneInstanceContext& c, uint32_t* count = nullptr)
    {
        const std::vector<uint32_t> counts = ReadStructuredBuffer<uint32_t>(c.m_argumentBuffer);
        const std::vector<HelpersMatrix> all = ReadStructuredBuffer<HelpersMatrix>(c.m_transformBuffer);
        // The first word of the argument buffer is the number of instances written; an empty read
        // counts as none.
        const uint32_t n = counts.empty() ? 0 : counts[0];
        if (count) *count = n;
        std::map<uint32_t, Core::Matrix44> out;
        EXPECT_LE(n, all.size()) << "the count never passes the buffer's end";
        // The loop stops at the smaller of count and buffer size, so a count that is too high
        // fails the check above without reading past the end.
        for (uint32_t i = 0; i < std::min<size_t>(n, all.size()); ++i) {
            Core::Matrix44 m;
            std::memcpy(m.m, all[i].data(), 64);
            // The index is stored as a float, so it is rounded to the nearest integer and not cut
            // off.
            const uint32_t index = uint32_t(std::lround(m.m[3][3]));
            m.m[3][3] = 1.0f;
            // emplace reports false for an index already present, and the map keeps the first
            // matrix.
            EXPECT_TRUE(out.emplace(index, m).second) << "clone " << index << " written twice";
        }
        return out;
    }

    // The owner must be declared before the reference, because members are initialised in
    // declaration order and the reference binds to what the owner points at.
    std::unique_ptr<Fwd::CloneHelpers> m_helpersOwner = std::make_unique<Fwd::CloneHelpers>();
    Fwd::CloneHelpers& m_helpers = *m_helpersOwner;
    // Not owned here: the pointer is also in m_borrowed, which gives it back.
    D3D11::StructuredBuffer* m_countBuffer = nullptr;
    // Contexts a test allocated without adding them to the helpers, which therefore would not
    // release them.
    std::vector<Fwd::CloneInstanceContext> m_extraContexts;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_buffers;
    std::vector<D3D11::StructuredBuffer*> m_borrowed;
};

TEST_F(CloneHelpersGpuTest, RecordsBecomeMatricesOfTheirCloneIndex)
{
    // Each record covers one case: a plain move, a full turn and scale, a negative scale, a
    // removed record, a quaternion and a parent.
    std::vector<CloneInstance> records = {
        HelpersRecord(0, {1, 2, 3}),
        HelpersRecord(1, {-1, 0, 4}, {0.3f, -0.7f, 1.1f}, {2, 1, 0.5f}),
        HelpersRecord(2, {0, 0, 0}, {0, 0, 0}, {-2, 1, 1}),
        HelpersRecord(3, {5, 5, 5}),
        HelpersRecord(4, {0, 1, 0}),
        HelpersRecord(5, {2, 0, 0}),
    };
    records[3].m_index = kHelpersKilled;
    // Quaternion rotation: 90 degrees about Y.
    records[4].m_clonedObjectIndexAndFlags = 1u << 16;
    records[4].m_rotQuat = {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)};
    // A parent transform and a parent index.
    records[5].m_parentTransform.m[3][1] = 7.0f;
    // The clone index is the record's index plus its parent index, here 5 + 10 = 15.
    records[5].m_parentIndex = 10;
    // The last record lies past the count.
    records.push_back(HelpersRecord(6, {9, 9, 9}));

    Core::Matrix44 world;
    // A world other than identity shows whether its inverse is applied. Clone 0 at (1, 2, 3) must
    // end with the translation (0.5, 3, 1).
    world.SetTranslation(0.5f, -1.0f, 2.0f);
    m_context->m_world = world;
    m_context->UpdateWorldMatrices();
    D3D11::StructuredBuffer* clones = Records(records, uint32_t(records.size()) - 1);
    Fwd::CloneInstanceContext c = NewContext(16, true, false);
    // With child 0 of 1 no record is routed elsewhere, so the removed and the uncounted one are
    // the sole losses.
    m_helpers.GenerateCloneTransforms(m_context.get(), c, clones, 0, 1, m_countBuffer, true, 0);

    uint32_t count = 0;
    const std::map<uint32_t, Core::Matrix44> matrices = Matrices(c, &count);
    EXPECT_EQ(count, 5u) << "the removed record and the one past the count give no matrix";
    EXPECT_EQ(matrices.count(3), 0u);
    EXPECT_EQ(matrices.count(6), 0u);
    for (const CloneInstance& r : records) {
        const uint32_t index = r.m_index + r.m_parentIndex;
        // Record 6 is skipped because it lies past the count, the removed one because its index is
        // no clone index.
        if (r.m_index == kHelpersKilled || r.m_index == 6) continue;
        // This has to stop the test, since at() below throws for a missing index.
        ASSERT_EQ(matrices.count(index), 1u) << "clone " << index;
        ExpectHelpersMatrixNear(matrices.at(index), HelpersReference(r, world), "clone " + std::to_string(index));
    }
    // A negative scale component is drawn as 0.
    EXPECT_NEAR(matrices.at(2).m[0][0], 0.0f, 1e-6f);

    // Inverse transposes, colours and the previous-index table at the same slots.
    const std::vector<HelpersMatrix> transforms = ReadStructuredBuffer<HelpersMatrix>(c.m_transformBuffer);
    const std::vector<HelpersMatrix> inverses = ReadStructuredBuffer<HelpersMatrix>(c.m_inverseTransposeBuffer);
    const std::vector<std::array<float, 4>> colours = ReadStructuredBuffer<std::array<float, 4>>(c.m_colourBuffer);
    const std::vector<uint32_t> slots = ReadStructuredBuffer<uint32_t>(c.m_indexBuffer);
    // Slots come in no fixed order, so the clone is identified through the matrix in each slot
    // before its other outputs are compared.
    for (uint32_t slot = 0; slot < count; ++slot) {
        Core::Matrix44 m;
        std::memcpy(m.m, transforms[slot].data(), 64);
        const uint32_t index = uint32_t(std::lround(m.m[3][3]));
        if (index == 2) continue; // singular: no inverse
        // The index must leave this entry before the inversion: clone 0 would otherwise have 0
        // there and a singular matrix.
        m.m[3][3] = 1.0f;
        Core::Matrix44 expected;
        expected.SetTranspose(Core::MatrixInverse(nullptr, m));
        Core::Matrix44 actual;
        std::memcpy(actual.m, inverses[slot].data(), 64);
        ExpectHelpersMatrixNear(actual, expected, "inverse transpose of clone " + std::to_string(index));
        // Clone 15 was made from record 5, so its red is 0.1 * 5 and not 0.1 * 15.
        EXPECT_NEAR(colours[slot][0], index == 15 ? 0.5f : 0.1f * float(index), 1e-6f) << "colour of " << index;
        // The table has one entry per clone index it can hold; an index beyond its end has no
        // entry to check.
        if (index < slots.size()) {
            EXPECT_EQ(slots[index], slot) << "previous-index entry of clone " << index;
        }
    }
    EXPECT_EQ(slots[3], 0xFFFFFFFFu) << "no slot for the removed clone";
}

// The normals' matrix of each clone against the CPU's general inverse: a
// turned, scaled and moved clone (affine), one under a parent that is not
// affine, and a flattened one, whose matrix has no inverse (all zeros).
TEST_F(CloneHelpersGpuTest, NormalsMatricesAreTheInverseTransposeOfAffineAndOtherClones)
{
    std::vector<CloneInstance> records = {
        HelpersRecord(0, {3, -2, 7}, {0.4f, 1.3f, -0.6f}, {0.5f, 2, 3}),
        HelpersRecord(1, {1, 1, 1}, {0.2f, 0, 0}),
        HelpersRecord(2, {1, 2, 3}, {0.5f, 0.5f, 0.5f}, {1, 0, 1}),
    };
    // Values in the fourth column make w depend on the point, here 1 + 0.25x - 0.5z, so an inverse
    // that assumes an affine matrix would be wrong for this clone.
    records[1].m_parentTransform.m[0][3] = 0.25f;
    records[1].m_parentTransform.m[2][3] = -0.5f;
    Core::Matrix44 world;
    world.SetTranslation(0.5f, -1.0f, 2.0f);
    m_context->m_world = world;
    m_context->UpdateWorldMatrices();
    D3D11::StructuredBuffer* clones = Records(records, uint32_t(records.size()));
    Fwd::CloneInstanceContext c = NewContext(16, false, false);
    m_helpers.GenerateCloneTransforms(m_context.get(), c, clones, 0, 1, m_countBuffer, false, 0);

    uint32_t count = 0;
    // Called for the count and for its check on duplicate indices; the returned map is not needed.
    Matrices(c, &count);
    ASSERT_EQ(count, 3u);
    const std::vector<HelpersMatrix> transforms = ReadStructuredBuffer<HelpersMatrix>(c.m_transformBuffer);
    const std::vector<HelpersMatrix> inverses = ReadStructuredBuffer<HelpersMatrix>(c.m_inverseTransposeBuffer);
    for (uint32_t slot = 0; slot < count; ++slot) {
        Core::Matrix44 m;
        std::memcpy(m.m, transforms[slot].data(), 64);
        const uint32_t index = uint32_t(std::lround(m.m[3][3]));
        // The index is about to select a record, so a bad one ends the test here.
        ASSERT_LT(index, records.size());
        Core::Matrix44 expected;
        // The expected value starts from the CPU's matrix and not from the one read back, whose
        // [3][3] holds the clone index. For clone 1 the true entry is not 1, so it could not
        // simply be restored.
        expected.SetTranspose(Core::MatrixInverse(nullptr, HelpersReference(records[index], world)));
        // The zero Y scale leaves clone 2 without an inverse, so whatever the CPU function
        // returned is replaced by the zeros expected of the GPU.
        if (index == 2) std::memset(expected.m, 0, sizeof(expected.m));
        Core::Matrix44 actual;
        std::memcpy(actual.m, inverses[slot].data(), 64);
        ExpectHelpersMatrixNear(actual, expected, "normals' matrix of clone " + std::to_string(index));
    }
}

TEST_F(CloneHelpersGpuTest, RecordsGoToTheChildTheirIndexOrHashSelects)
{
    // The loops below compare the GPU's choice with SelectChild, so they would not notice if both
    // changed together; this pins one value of the hash itself.
    EXPECT_EQ(Fwd::CloneHelpers::Hash(0), 688156294u);
    std::vector<CloneInstance> records;
    for (uint32_t i = 0; i < 20; ++i) records.push_back(HelpersRecord(i, {float(i), 0, 0}));
    D3D11::StructuredBuffer* clones = Records(records, 20);
    for (int32_t mode : {1, 2}) {
        std::set<uint32_t> seen;
        // One pass per child over the same records, each into a context of its own, as one cloner
        // with three children would need.
        for (uint32_t offset = 0; offset < 3; ++offset) {
            Fwd::CloneInstanceContext c = NewContext(32, false, false);
            m_helpers.GenerateCloneTransforms(m_context.get(), c, clones, offset, 3, m_countBuffer, false, mode);
            std::set<uint32_t> expected, actual;
            for (uint32_t k = 0; k < 20; ++k)
                if (Scenegraph::ClonerNode::SelectChild(k, 3, mode) == offset) expected.insert(k);
            for (const auto& [index, m] : Matrices(c)) actual.insert(index);
            EXPECT_EQ(actual, expected) << "mode " << mode << ", child " << offset;
            seen.insert(actual.begin(), actual.end());
        }
        // Together with the comparison per child this shows that no clone is lost. If SelectChild
        // named a child outside 0 to 2, expected and actual would both miss that clone and this
        // count would fall short.
        EXPECT_EQ(seen.size(), 20u) << "every clone goes to one child, mode " << mode;
    }
    // Written out by hand so that mode 1 is also checked without SelectChild: child 0 of 3 gets
    // the indices divisible by 3.
    const std::set<uint32_t> iterate0 = {0, 3, 6, 9, 12, 15, 18};
    std::set<uint32_t> first;
    for (uint32_t k = 0; k < 20; ++k)
        if (Scenegraph::ClonerNode::SelectChild(k, 3, 1) == 0) first.insert(k);
    EXPECT_EQ(first, iterate0);
}

TEST_F(CloneHelpersGpuTest, NestedRecordsAreMultipliedByTheParentsClones)
{
    // The parent cloner's three clones: moves along X, clone indices 0..2.
    Fwd::CloneInstanceContext parent;
    ASSERT_TRUE(parent.AllocateBuffers(16, false, false));
    // Listed right after the allocation, so TearDown releases the buffers even when an assertion
    // ends the test early.
    m_extraContexts.push_back(parent);
    std::vector<HelpersMatrix> parents;
    for (int p = 0; p < 3; ++p) {
        // Laid out like the helpers' own output, with the translation in the fourth row and the
        // clone index in the last entry: clone 2 has x = 20 and ends in 2.
        HelpersMatrix m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.0f * float(p), 0, 0, float(p)};
        parents.push_back(m);
    }
    // The upload reads 16 matrices, so the list is filled up with zeros; the count of 3 keeps them
    // from being used.
    parents.resize(16);
    D3D11::StructuredBuffer* upload = new D3D11::StructuredBuffer();
    ASSERT_TRUE(upload->Create(16, 64, false, true, parents.data()));
    m_buffers.emplace_back(upload);
    Tessarine::Fwd::ObjectCompute::Copy(parent.m_transformBuffer, upload);
    D3D11::StructuredBuffer* parentCount = Counts(3);
    Tessarine::Fwd::ObjectCompute::Copy(parent.m_argumentBuffer, parentCount);

    std::vector<CloneInstance> records;
    // Generated under an identity parent transform, as a cloner's records are.
    for (uint32_t i = 0; i < 4; ++i) {
        records.push_back(HelpersRecord(i, {0, float(i), 0}));
        records.back().m_clonedObjectIndexAndFlags = CLONE_PARENT_IDENTITY;
    }
    D3D11::StructuredBuffer* clones = Records(records, 4);
    // CloneClones replaces the pointers passed to it. This separate variable receives the new
    // count buffer while m_countBuffer still names the old one, which is needed for the clean-up
    // below.
    D3D11::StructuredBuffer* counts = m_countBuffer;
    Core::Matrix44 child;
    child.SetTranslation(0, 0, 5);
    D3D11::StructuredBuffer* before = clones;
    // The outputs are borrowed; the inputs, ours, are no cache entries.
    m_helpers.CloneClones(m_context.get(), clones, counts, child, parent);
    ASSERT_NE(clones, before);
    // The helpers gave the inputs back and lent the outputs.
    std::erase(m_borrowed, before);
    std::erase(m_borrowed, m_countBuffer);
    m_borrowed.push_back(clones);
    m_borrowed.push_back(counts);
    const std::vector<uint32_t> n = ReadStructuredBuffer<uint32_t>(counts);
    // Must hold before the loop reads 12 entries of the output.
    ASSERT_EQ(n[0], 12u) << "4 records under 3 parent clones";
    const std::vector<CloneInstance> out = ReadStructuredBuffer<CloneInstance>(clones);
    bool found = false;
    for (uint32_t i = 0; i < 12; ++i) {
        const CloneInstance& r = out[i];
        // The parent index is the parent's clone index times the 4 records under it, which keeps
        // the sums unique: parent 2 with record 1 gives 8 + 1 = 9, and the twelve sums run from 0
        // to 11.
        EXPECT_EQ(r.m_parentIndex % 4, 0u);
        const uint32_t p = r.m_parentIndex / 4;
        EXPECT_NEAR(r.m_parentTransform.m[3][0], 10.0f * float(p), 1e-5f) << "child transform, then the parent";
        EXPECT_NEAR(r.m_parentTransform.m[3][2], 5.0f, 1e-5f);
        // The parent's matrix carries its clone index in this entry; it has to be back to 1 here,
        // or the index would scale the clones' positions.
        EXPECT_NEAR(r.m_parentTransform.m[3][3], 1.0f, 1e-6f);
        EXPECT_EQ(r.m_clonedObjectIndexAndFlags & CLONE_PARENT_IDENTITY, 0u)
            << "the parent transform is no identity any more, so the matrices read it";
        if (p == 2 && r.m_index == 1) {
            found = true;
            EXPECT_EQ(r.m_parentIndex, 8u);
            EXPECT_EQ(r.m_index + r.m_parentIndex, 9u);
        }
    }
    // Without this the checks for parent 2 and record 1 would pass unseen if that pair never
    // appeared.
    EXPECT_TRUE(found);
}

TEST_F(CloneHelpersGpuTest, PreviousMatricesAreFoundByCloneIndex)
{
    // Last frame: clones 0 and 1. This frame: clones 1 and 2, moved.
    Fwd::CloneInstanceContext last = NewContext(16, false, false);
    D3D11::StructuredBuffer* lastClones = Records({HelpersRecord(0, {1, 0, 0}), HelpersRecord(1, {2, 0, 0})}, 2);
    m_helpers.GenerateCloneTransforms(m_context.get(), last, lastClones, 0, 1, m_countBuffer, false, 0);
    // Ending the frame turns this frame's context into a previous one, which is where the
    // remapping below takes it from.
    m_helpers.EndFrame();
    ASSERT_EQ(m_helpers.GetNumPreviousContexts(), 1u);

    Fwd::CloneInstanceContext now = NewContext(16, false, true);
    // Clone 2 stands first here, where clone 0 stood last frame. Matching by position in the
    // buffer would give it the old matrix of clone 0, with y = 0, and fail the check for 3.
    D3D11::StructuredBuffer* nowClones = Records({HelpersRecord(2, {0, 3, 0}), HelpersRecord(1, {0, 4, 0})}, 2);
    m_helpers.GenerateCloneTransforms(m_context.get(), now, nowClones, 0, 1, m_countBuffer, false, 0);
    // Comes after the matrices of this frame are generated, since it pairs the two frames through
    // their clone indices.
    m_helpers.RemapToCurrentFrameIndices(m_context.get(), now, *m_helpers.GetPreviousContext(0));

    const std::vector<HelpersMatrix> current = ReadStructuredBuffer<HelpersMatrix>(now.m_transformBuffer);
    const std::vector<HelpersMatrix> previous = ReadStructuredBuffer<HelpersMatrix>(now.m_previousTransformBuffer);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const uint32_t index = uint32_t(std::lround(current[slot][15]));
        // Previous matrices carry a plain 1 here, unlike the current ones, which carry the clone
        // index.
        EXPECT_FLOAT_EQ(previous[slot][15], 1.0f);
        if (index == 1) {
            EXPECT_FLOAT_EQ(previous[slot][12], 2.0f) << "clone 1 where it was last frame";
            EXPECT_FLOAT_EQ(previous[slot][13], 0.0f);
        } else {
            EXPECT_EQ(index, 2u);
            EXPECT_FLOAT_EQ(previous[slot][13], 3.0f) << "a new clone does not move";
        }
    }
}

TEST_F(CloneHelpersGpuTest, CountsHoldNoMoreThanTheBufferHolds)
{
    std::vector<CloneInstance> records;
    for (uint32_t i = 0; i < 100; ++i) records.push_back(HelpersRecord(i, {0, 0, float(i)}));
    D3D11::StructuredBuffer* clones = Records(records, 100);
    Fwd::CloneInstanceContext c = NewContext(16, false, false);
    // The real size is read from the buffer instead of assuming the 16 asked for, as the cache may
    // lend a larger one.
    const uint32_t capacity = c.m_transformBuffer->GetElementCount();
    // If the buffer held all 100 records nothing would overflow and the checks below would prove
    // nothing.
    ASSERT_LT(capacity, 100u);
    uint32_t count = 0;
    m_helpers.GenerateCloneTransforms(m_context.get(), c, clones, 0, 1, m_countBuffer, false, 0);
    const std::map<uint32_t, Core::Matrix44> after = Matrices(c, &count);
    EXPECT_EQ(count, capacity);
    // Distinct indices in every slot show that the surplus was dropped and did not overwrite
    // earlier clones.
    EXPECT_EQ(after.size(), capacity);
}

TEST_F(CloneHelpersGpuTest, ReleasingGivesEveryBufferBack)
{
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    // Compared against a starting number, because the fixture may already have buffers on loan.
    const int lent = CountLent(*cache);
    for (int frame = 0; frame < 3; ++frame) {
        // Previous matrices are requested from the second frame on, when there is an earlier
        // frame. The returned copies can be dropped because the helpers keep the contexts.
        NewContext(16, true, frame > 0);
        NewContext(32, false, false);
        m_helpers.EndFrame();
    }
    // Shows that contexts still hold buffers after EndFrame, so the equality below is not met by
    // having nothing to release.
    EXPECT_GT(CountLent(*cache), lent);
    m_helpers.ReleaseContexts();
    EXPECT_EQ(CountLent(*cache), lent);
    // Both counts are unsigned, so a sum of 0 means that neither list has an entry left.
    EXPECT_EQ(m_helpers.GetNumContexts() + m_helpers.GetNumPreviousContexts(), 0u);
}

} // namespace
