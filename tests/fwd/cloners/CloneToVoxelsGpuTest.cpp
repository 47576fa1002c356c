// The volume cloner's grid on the GPU, fed by a field of known density and
// flow: the smoothed voxel volume against a CPU evaluation (trilinear
// sampling at each cell's lowest corner, first build at full rate, a second
// build fading the coverage), the filled offsets against ranks counted on
// the CPU, and the generated clones (one per occupied cell, written at its
// rank, indexed by cell). The box, rate and factor rules are checked on the
// CPU.

#include "FwdTestSupport.h"
#include "support/LogCapture.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
namespace Scenegraph = Tessarine::Scenegraph;
namespace OC = Fwd::ObjectCompute;
using CloneInstance = Fwd::ShaderShared::CloneInstance;
using VoxelVec = std::array<float, 4>;

constexpr uint32_t kVoxelSide = 10;

// A volume of float4 texels, x fastest.
struct VoxelField {
    uint32_t n = kVoxelSide;
    std::vector<VoxelVec> texels = std::vector<VoxelVec>(size_t(kVoxelSide) * kVoxelSide * kVoxelSide, VoxelVec{});
    VoxelVec& At(uint32_t x, uint32_t y, uint32_t z) { return texels[(size_t(z) * n + y) * n + x]; }
    VoxelVec Clamped(int x, int y, int z) const
    {
        const auto c = [this](int v) { return size_t(std::clamp(v, 0, int(n) - 1)); };
        return texels[(c(z) * n + c(y)) * n + c(x)];
    }
    // Trilinear, clamped, at t in 0..1 (texel centres at (i + 0.5) / n).
    VoxelVec Sample(const std::array<float, 3>& t) const
    {
        std::array<int, 3> i0;
        std::array<float, 3> f;
        for (int a = 0; a < 3; ++a) {
            const float p = t[a] * float(n) - 0.5f;
            i0[a] = int(std::floor(p));
            f[a] = p - float(i0[a]);
        }
        VoxelVec r{};
        for (int corner = 0; corner < 8; ++corner) {
            float w = 1;
            int idx[3];
            for (int a = 0; a < 3; ++a) {
                const int bit = (corner >> a) & 1;
                w *= bit ? f[a] : 1 - f[a];
                idx[a] = i0[a] + bit;
            }
            const VoxelVec v = Clamped(idx[0], idx[1], idx[2]);
            for (int c = 0; c < 4; ++c) r[c] += w * v[c];
        }
        return r;
    }
};

// The smoothed voxel of each cell after one field build from previous.
std::vector<VoxelVec> VoxelFieldReference(const VoxelField& density, const VoxelField& velocity,
                                          const std::vector<VoxelVec>& previous, float rotationRate, float scaleRate)
{
    std::vector<VoxelVec> out(previous.size());
    const uint32_t n = density.n;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const std::array<float, 3> t = {float(x) / n, float(y) / n, float(z) / n};
                const VoxelVec v = velocity.Sample(t);
                const bool occupied = density.Sample(t)[3] > 0.0001f;
                const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                const size_t i = (size_t(z) * n + y) * n + x;
                const VoxelVec& p = previous[i];
                const float rate = p[3] > 0 ? rotationRate : 1.0f;
                VoxelVec r;
                for (int a = 0; a < 3; ++a) {
                    const float d = l > 0.000001f ? v[a] / l : v[a];
                    r[a] = occupied ? p[a] + rate * (d - p[a]) : p[a];
                }
                r[3] = p[3] + scaleRate * ((occupied ? 1.0f : 0.0f) - p[3]);
                const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                if (rl > 0.000001f)
                    for (int a = 0; a < 3; ++a) r[a] /= rl;
                out[i] = r;
            }
    return out;
}

class CloneToVoxelsGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Made once the device exists: the field's constructor takes its
        // shared quad only from a device.
        m_node = std::make_unique<Fwd::CloneToVoxelsNode>();
        m_field = std::make_unique<Fwd::FieldNode>();
        m_context->BeginFrame();
    }
    void TearDown() override
    {
        m_field.reset();
        m_node.reset();
        FwdGpuFixture::TearDown();
    }

    Core::Ref<D3D11::VolumeTexture> MakeVolume(const VoxelField& f)
    {
        Core::Ref<D3D11::VolumeTexture> v(new D3D11::VolumeTexture());
        EXPECT_TRUE(v->Create(f.n, f.n, f.n, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0, f.texels.data(), f.n * 16,
                              Gpu::FORMAT_R32G32B32A32_FLOAT, false));
        return v;
    }

    // One field build with the given rates; the field's volumes are the
    // test's own and are taken back from the field afterwards.
    void BuildFromField(D3D11::VolumeTexture* density, D3D11::VolumeTexture* velocity, float rotationRate,
                        float scaleRate)
    {
        Fwd::BaseShader* e = m_node->GetEffect();
        const float n = float(kVoxelSide);
        const float res[3] = {n, n, n}, inv[3] = {1 / n, 1 / n, 1 / n};
        e->GetVariableBySemantic("VOXELRESOLUTION")->SetFloat3(res);
        e->GetVariableBySemantic("INVVOXELRESOLUTION")->SetFloat3(inv);
        OC::BindFloat(e, "ROTATIONADAPTIONRATE", rotationRate);
        OC::BindFloat(e, "SCALEADAPTIONRATE", scaleRate);
        m_field->m_outputVolume = density;
        m_field->m_velocityVolume = velocity;
        m_node->UpdateVoxelBufferFromField(m_context.get(), m_field.get(), kVoxelSide, kVoxelSide, kVoxelSide);
        m_field->m_outputVolume = m_field->m_velocityVolume = nullptr;
    }

    std::vector<VoxelVec> ReadVoxels()
    {
        D3D11::VolumeTexture* v = m_node->GetVoxelVolume();
        EXPECT_NE(v, nullptr);
        if (!v) return {};
        const std::vector<std::array<float, 4>> t = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), v->GetTexture()));
        return std::vector<VoxelVec>(t.begin(), t.end());
    }

    std::unique_ptr<Fwd::CloneToVoxelsNode> m_node;
    std::unique_ptr<Fwd::FieldNode> m_field;
};

TEST_F(CloneToVoxelsGpuTest, FieldVoxelsOffsetsAndClonesMatchTheReference)
{
    m_node->SetEffect(m_node->AcquireClassEffect());
    Fwd::BaseShader* e = m_node->GetEffect();
    ASSERT_NE(e, nullptr);

    // Density at a few texels (the cells' corners see them blended with
    // their lower neighbours), flow along +x with a turn in one corner.
    VoxelField density, velocity;
    for (const auto& c : std::vector<std::array<uint32_t, 3>>{{3, 2, 1}, {0, 0, 0}, {7, 7, 7}, {9, 0, 5}, {5, 5, 0}})
        density.At(c[0], c[1], c[2]) = {0, 0, 0, 1};
    for (VoxelVec& v : velocity.texels) v = {2, 0, 0, 0};
    velocity.At(7, 7, 7) = {0, 0, -3, 0};
    Core::Ref<D3D11::VolumeTexture> densityVolume = MakeVolume(density);
    Core::Ref<D3D11::VolumeTexture> velocityVolume = MakeVolume(velocity);

    const size_t cells = size_t(kVoxelSide) * kVoxelSide * kVoxelSide;
    std::vector<VoxelVec> expected = VoxelFieldReference(density, velocity, std::vector<VoxelVec>(cells), 0.5f, 0.25f);
    BuildFromField(densityVolume.Get(), velocityVolume.Get(), 0.5f, 0.25f);
    std::vector<VoxelVec> voxels = ReadVoxels();
    ASSERT_EQ(voxels.size(), cells);
    size_t occupied = 0;
    for (size_t i = 0; i < cells; ++i) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(voxels[i][c], expected[i][c], 2e-3f) << "cell " << i << " channel " << c;
        if (expected[i][3] > 0) ++occupied;
    }
    // First build: covered cells take the flow at once and the scale rate.
    EXPECT_NEAR(voxels[123][3], 0.25f, 1e-3f);
    EXPECT_NEAR(voxels[123][0], 1.0f, 1e-3f);
    ASSERT_GT(occupied, 5u);

    // The filled offsets: each cell the occupied cells before it in scan order.
    m_node->BuildFilledOffsets(m_context.get(), kVoxelSide, kVoxelSide, kVoxelSide);
    ASSERT_NE(m_node->GetFilledOffsetVolume(), nullptr);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), m_node->GetFilledOffsetVolume()->GetTexture());
    ASSERT_EQ(bytes.size(), cells * 4);
    std::vector<uint32_t> offsets(cells);
    std::memcpy(offsets.data(), bytes.data(), bytes.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < cells; ++i) {
        EXPECT_EQ(offsets[i], rank) << "cell " << i;
        if (expected[i][3] > 0) ++rank;
    }

    // One clone per occupied cell, at its rank, indexed by its cell.
    Core::Matrix44 identity;
    identity.SetIdentity();
    e->GetVariableBySemantic("LAYERTRANSFORM")->SetMatrix(identity);
    e->GetVariableBySemantic("CHILDCLONERTRANSFORM")->SetMatrix(identity);
    const float layerScale[3] = {0.625f, 0.625f, 0.625f};
    e->GetVariableBySemantic("LAYERCLONESCALE")->SetFloat3(layerScale);
    OC::BindFloat(e, "CLONESCALE", 2.0f);
    OC::BindUInt(e, "SCALEAFFECTSCLONES", 1);
    OC::BindUInt(e, "ROTATIONAFFECTSCLONES", 1);
    m_context->m_world.SetIdentity();
    m_context->UpdateWorldMatrices();
    D3D11::StructuredBuffer* records = Fwd::CloneSetRendering::BorrowRecords(uint32_t(cells), true);
    ASSERT_NE(records, nullptr);
    records->ClearUnorderedAccessView(0u);
    e->GetVariableBySemantic("VOXELBUFFER")->SetVolumeTexture(m_node->GetVoxelVolume());
    e->GetVariableBySemantic("FILLEDOFFSET3DTEXTURE")->SetVolumeTexture(m_node->GetFilledOffsetVolume());
    OC::Bind(e, "RWCLONEINSTANCEBUFFER", records);
    ASSERT_TRUE(Fwd::CloneSetRendering::RunGroups(e, "GenerateVoxelClones", 3, 3, 3, m_context.get()));
    OC::Bind(e, "RWCLONEINSTANCEBUFFER", nullptr);
    const std::vector<CloneInstance> written = ReadBack<CloneInstance>(records);
    OC::GiveBack(records);
    uint32_t slot = 0;
    for (uint32_t i = 0; i < cells; ++i) {
        if (!(expected[i][3] > 0)) continue;
        const CloneInstance& r = written[slot++];
        const uint32_t x = i % kVoxelSide, y = (i / kVoxelSide) % kVoxelSide, z = i / (kVoxelSide * kVoxelSide);
        EXPECT_EQ(r.m_index, i) << "slot " << slot - 1;
        EXPECT_NEAR(r.m_position.x, 2.0f * x / kVoxelSide - 1, 1e-5f);
        EXPECT_NEAR(r.m_position.y, 2.0f * y / kVoxelSide - 1, 1e-5f);
        EXPECT_NEAR(r.m_position.z, 2.0f * z / kVoxelSide - 1, 1e-5f);
        // Scale by voxel size: coverage x clone scale x half extent / cells.
        EXPECT_NEAR(r.m_scale.x, 0.25f * 2.0f * 0.625f / kVoxelSide, 1e-4f);
        // Turned along the flow: +x is a heading of pi / 2, -z of pi.
        const float heading = std::atan2(expected[i][0], expected[i][2]);
        EXPECT_NEAR(r.m_rotation.y, heading, 2e-3f) << "cell " << i;
        EXPECT_NEAR(r.m_rotation.x, std::asin(-expected[i][1]), 2e-3f);
    }
    EXPECT_EQ(written[0].m_colour.w, 1.0f);

    // The layer transform places the box in the world already: the
    // cloner's own world matrix does not move the clones a second time.
    Core::Matrix44 moved;
    moved.SetIdentity();
    moved.m[3][0] = 3.0f;
    e->GetVariableBySemantic("LAYERTRANSFORM")->SetMatrix(moved);
    m_context->m_world.SetIdentity();
    m_context->m_world.m[3][0] = 5.0f;
    m_context->UpdateWorldMatrices();
    D3D11::StructuredBuffer* placed = Fwd::CloneSetRendering::BorrowRecords(uint32_t(cells), true);
    ASSERT_NE(placed, nullptr);
    placed->ClearUnorderedAccessView(0u);
    OC::Bind(e, "RWCLONEINSTANCEBUFFER", placed);
    ASSERT_TRUE(Fwd::CloneSetRendering::RunGroups(e, "GenerateVoxelClones", 3, 3, 3, m_context.get()));
    OC::Bind(e, "RWCLONEINSTANCEBUFFER", nullptr);
    const std::vector<CloneInstance> moves = ReadBack<CloneInstance>(placed);
    OC::GiveBack(placed);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(moves[i].m_position.x, written[i].m_position.x + 3.0f, 1e-5f) << "slot " << i;
    e->GetVariableBySemantic("LAYERTRANSFORM")->SetMatrix(identity);
    m_context->m_world.SetIdentity();
    m_context->UpdateWorldMatrices();

    // More occupied cells than the buffer holds: the records that fit are
    // written, the count names only those.
    ASSERT_GT(rank, 16u);
    D3D11::StructuredBuffer* small = Fwd::CloneSetRendering::BorrowRecords(16, true);
    D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
    ASSERT_TRUE(small && count);
    small->ClearUnorderedAccessView(0u);
    OC::Bind(e, "RWCLONEINSTANCEBUFFER", small);
    ASSERT_TRUE(Fwd::CloneSetRendering::RunGroups(e, "GenerateVoxelClones", 3, 3, 3, m_context.get()));
    OC::Bind(e, "RWCLONEINSTANCEBUFFER", nullptr);
    small->CopyCountTo(count);
    EXPECT_EQ(ReadBack<uint32_t>(count)[0], rank) << "the counter counts every occupied cell";
    OC::BindUInt(e, "CLONECOUNT", 16);
    OC::Bind(e, "RWCLONECOUNTBUFFER", count);
    ASSERT_TRUE(Fwd::CloneSetRendering::RunGroups(e, "ClampCloneCount", 1, 1, 1, m_context.get()));
    OC::Bind(e, "RWCLONECOUNTBUFFER", nullptr);
    EXPECT_EQ(ReadBack<uint32_t>(count)[0], 16u);
    const std::vector<CloneInstance> kept = ReadBack<CloneInstance>(small);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(kept[i].m_index, written[i].m_index) << "slot " << i;
    OC::GiveBack(small);
    OC::GiveBack(count);

    // A second build over an empty field: directions stay, coverage fades
    // by (1 - rate).
    VoxelField empty;
    Core::Ref<D3D11::VolumeTexture> emptyVolume = MakeVolume(empty);
    const std::vector<VoxelVec> before = ReadVoxels();
    BuildFromField(emptyVolume.Get(), velocityVolume.Get(), 0.5f, 0.25f);
    voxels = ReadVoxels();
    for (size_t i = 0; i < cells; ++i) {
        EXPECT_NEAR(voxels[i][3], before[i][3] * 0.75f, 2e-3f) << "cell " << i;
        EXPECT_NEAR(voxels[i][0], before[i][0], 2e-3f) << "cell " << i;
    }
}

TEST_F(CloneToVoxelsGpuTest, ABoxSurfaceIsVoxelisedWithItsFaceNormals)
{
    // A box of half extent 0.4 in a 10-cell grid: its box is padded to
    // 0.52, so its faces fall inside cells 1 and 8 of each axis (x = 0.4 is
    // at grid 8.85). Faces mark their cells at full coverage (the rates are
    // 1) with their outward normal; inside and outside stay empty.
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    Fwd::Primitive3DNode box;
    box.m_primitiveType = Fwd::Primitive3DNode::kBox;
    box.m_sizeX = box.m_sizeY = box.m_sizeZ = 0.4f;
    RenderAtIdentity(box);
    m_manager->PrepareFrame(m_context.get());

    m_node->SetEffect(m_node->AcquireClassEffect());
    Fwd::BaseShader* e = m_node->GetEffect();
    ASSERT_NE(e, nullptr);
    OC::BindFloat(e, "ROTATIONADAPTIONRATE", 1.0f);
    OC::BindFloat(e, "SCALEADAPTIONRATE", 1.0f);
    m_node->m_sourceObject.AddLink(&box);
    m_node->BuildVoxelBox(m_context.get(), kVoxelSide, kVoxelSide, kVoxelSide);
    EXPECT_NEAR(m_node->GetLayerCloneScale()[0], 0.52f, 1e-5f);
    m_node->GenerateCloneToVoxels(m_context.get(), m_manager, m_node->GetLayerTransform(), kVoxelSide, kVoxelSide,
                                  kVoxelSide);
    m_node->m_sourceObject.RemoveLink(&box);
    const std::vector<VoxelVec> voxels = ReadVoxels();
    ASSERT_EQ(voxels.size(), size_t(kVoxelSide) * kVoxelSide * kVoxelSide);
    const auto at = [&](uint32_t x, uint32_t y, uint32_t z) { return voxels[(size_t(z) * kVoxelSide + y) * kVoxelSide + x]; };
    int shell = 0;
    for (uint32_t z = 0; z < kVoxelSide; ++z)
        for (uint32_t y = 0; y < kVoxelSide; ++y)
            for (uint32_t x = 0; x < kVoxelSide; ++x) {
                const uint32_t c[3] = {x, y, z};
                bool inside = true, onFace = false;
                for (uint32_t v : c) {
                    inside = inside && v >= 1 && v <= 8;
                    onFace = onFace || v == 1 || v == 8;
                }
                const bool expected = inside && onFace;
                shell += expected ? 1 : 0;
                EXPECT_NEAR(at(x, y, z)[3], expected ? 1.0f : 0.0f, 1e-3f) << x << "," << y << "," << z;
            }
    EXPECT_EQ(shell, 8 * 8 * 8 - 6 * 6 * 6);
    // Face middles: the outward normal of their face.
    for (int axis = 0; axis < 3; ++axis)
        for (uint32_t side : {1u, 8u}) {
            uint32_t c[3] = {4, 5, 4};
            c[axis] = side;
            const VoxelVec v = at(c[0], c[1], c[2]);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(v[a], a == axis ? (side == 8 ? 1.0f : -1.0f) : 0.0f, 0.02f)
                    << "face " << axis << " side " << side << " component " << a;
        }
}

TEST_F(CloneToVoxelsGpuTest, AFieldOfDensitiesIsReadFromItsFirstChannel)
{
    // Alpha reads 1 everywhere in a field of densities: the density is the
    // first channel there, the alpha only in a colour field.
    m_node->SetEffect(m_node->AcquireClassEffect());
    VoxelField density, velocity;
    for (VoxelVec& v : density.texels) v = {0, 0, 0, 1};
    density.At(3, 2, 1) = {1, 0, 0, 1};
    for (VoxelVec& v : velocity.texels) v = {0, 1, 0, 0};
    Core::Ref<D3D11::VolumeTexture> densityVolume = MakeVolume(density);
    Core::Ref<D3D11::VolumeTexture> velocityVolume = MakeVolume(velocity);
    for (const auto& [mode, far] : std::vector<std::pair<int32_t, float>>{{1, 0.0f}, {0, 1.0f}}) {
        m_node->ReleaseFrameResources();
        m_field->m_densityFieldMode = mode;
        BuildFromField(densityVolume.Get(), velocityVolume.Get(), 1.0f, 1.0f);
        const std::vector<VoxelVec> voxels = ReadVoxels();
        ASSERT_EQ(voxels.size(), size_t(kVoxelSide) * kVoxelSide * kVoxelSide);
        EXPECT_NEAR(voxels[123][3], 1.0f, 1e-3f) << "mode " << mode;
        EXPECT_NEAR(voxels[999][3], far, 1e-3f) << "mode " << mode;
        EXPECT_NEAR(voxels[123][1], 1.0f, 1e-3f) << "turned along the flow";
    }
}

TEST_F(CloneToVoxelsGpuTest, RenderingsWithoutASourceOrVoxelsKeepOneJob)
{
    // Each rendering takes a job of the pool; the frame's clean-up rewinds
    // it even when nothing was drawn, so the pool does not grow.
    const float background[4] = {0, 0, 0, 1};
    Fwd::Primitive3DNode box;
    box.m_primitiveType = Fwd::Primitive3DNode::kBox;
    box.SetEndTime(100000);
    m_node->SetEndTime(100000);
    for (int frame = 0; frame < 4; ++frame) {
        BeginFrame({0, 1}, background);
        if (frame == 2) m_node->m_sourceObject.AddLink(&box); // a source, but no voxels
        m_node->RenderChildren(nullptr, m_context.get(), m_manager);
        RunFrame();
        EXPECT_EQ(m_node->GetJobPool().GetPoolSize(), 1u) << "frame " << frame;
        EXPECT_EQ(m_node->GetJobPool().GetUsedCount(), 0u) << "frame " << frame;
    }
    m_node->m_sourceObject.RemoveLink(&box);
}

TEST(CloneToVoxelsNodeTest, RatesFactorsAndBoxes)
{
    const struct {
        float stiffness, dt, rate;
    } rates[] = {{0.1f, 0.04f, 0.4f}, {1.0f, 0.04f, 1.0f}, {0.0f, 0.04f, 0.00001f}, {1.0f, 0.0f, 1.0f},
                 {0.5f, 0.0f, 0.00001f}, {-2.0f, 0.04f, 0.00001f}};
    for (const auto& r : rates)
        EXPECT_NEAR(Fwd::CloneToVoxelsNode::AdaptionRate(r.stiffness, r.dt), r.rate, 1e-6f) << r.stiffness << " " << r.dt;
    EXPECT_EQ(Fwd::CloneToVoxelsNode::FineFactor(40, 40, 16), 4u);
    EXPECT_EQ(Fwd::CloneToVoxelsNode::FineFactor(32, 64, 32), 2u);
    EXPECT_FLOAT_EQ(Fwd::CloneToVoxelsNode::PaddedHalfExtent(-0.5f, 0.5f), 0.625f);

    Fwd::CloneToVoxelsNode node;
    for (const auto& [value, voxels] : std::vector<std::pair<float, uint32_t>>{
             {16.7f, 16}, {0.0f, 0}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e9f, 256}}) {
        node.m_numVoxelsZ.SetValue(value);
        EXPECT_EQ(node.GetVoxelsZ(), voxels) << value;
    }
}

TEST(CloneToVoxelsNodeTest, TheBoxComesFromTheLastSourceAtTheFirstSourcesPlace)
{
    Fwd::CloneToVoxelsNode node;
    // A field source is the cube -1..1: half extent 1.15 about the first
    // source's place.
    Fwd::FieldNode field;
    field.m_worldMatrix.SetIdentity();
    field.m_worldMatrix.m[3][0] = 3.0f;
    node.m_sourceObject.AddLink(&field);
    node.BuildVoxelBox(nullptr, 8, 8, 8);
    EXPECT_NEAR(node.GetLayerCloneScale()[0], 1.15f, 1e-5f);
    EXPECT_NEAR(node.GetLayerTransform().m[0][0], 1.15f, 1e-5f);
    EXPECT_NEAR(node.GetLayerTransform().m[3][0], 3.0f, 1e-5f);

    // A "Bounding Box" node replaces the transform, not the clone scale.
    Scenegraph::Node box;
    box.m_worldMatrix.SetScale(2, 3, 4);
    node.m_boundingBox.AddLink(&box);
    node.BuildVoxelBox(nullptr, 8, 8, 8);
    EXPECT_FLOAT_EQ(node.GetLayerTransform().m[1][1], 3.0f);
    EXPECT_NEAR(node.GetLayerCloneScale()[1], 1.15f, 1e-5f);
    node.m_boundingBox.RemoveLink(&box);
    node.m_sourceObject.RemoveLink(&field);
}

TEST(CloneToVoxelsNodeTest, EachKindOfSourceGivesItsOwnBox)
{
    // A primitive without a mesh yet is the cube -1..1, a text without
    // characters an empty box at the origin; a node of no source kind gives
    // none, and the voxels fill the cube -1..1 unpadded, with a warning.
    Fwd::Primitive3DNode primitive;
    Fwd::TextNode text;
    Scenegraph::Node plain;
    const struct {
        const char* kind;
        Scenegraph::BaseNode* source;
        float scale;
        size_t warnings;
    } cases[] = {
        {"primitive", &primitive, 1.15f, 0},
        {"text", &text, 0.1f, 0},
        {"plain node", &plain, 1.0f, 1},
    };
    for (const auto& c : cases) {
        Fwd::CloneToVoxelsNode node;
        node.m_sourceObject.AddLink(c.source);
        LogCapture log;
        node.BuildVoxelBox(nullptr, 4, 4, 4);
        EXPECT_EQ(log.Count(Tessarine::Core::LogLevel::Warning), c.warnings) << c.kind;
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(node.GetLayerCloneScale()[a], c.scale, 1e-5f) << c.kind << " " << a;
        node.m_sourceObject.RemoveLink(c.source);
    }
}

TEST(CloneToVoxelsNodeTest, WithoutASourceBoxTheVoxelsFillTheCubeOfTheSourceOnce)
{
    // An object node without a loaded object yields no box: rather than an
    // inverted box, the cube -1..1 under the source's transform, said once.
    Fwd::CloneToVoxelsNode node;
    Fwd::ObjectNode object;
    object.m_worldMatrix.SetIdentity();
    object.m_worldMatrix.m[3][1] = -2.0f;
    node.m_sourceObject.AddLink(&object);
    LogCapture log;
    node.BuildVoxelBox(nullptr, 4, 4, 4);
    node.BuildVoxelBox(nullptr, 4, 4, 4);
    EXPECT_EQ(log.Count(Tessarine::Core::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no source gives a box"));
    const Core::Matrix44& m = node.GetLayerTransform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], -2.0f);
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(node.GetLayerCloneScale()[a], 1.0f);
    node.m_sourceObject.RemoveLink(&object);
}

} // namespace
