// The particle kinds against CPU references on tiny particle sets: the
// blob distance volume of three particles (hard minimum and smooth blend),
// the cell lists and rotations of particle shapes, the nearest-particle
// placeholder of empty cells above 65,535 particles, and both fragments
// through the compute harness.

#include "MeshingTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingParticleNodes.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "support/LogCapture.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace TessTest;

namespace {

// Life goes into the fourth component of the position buffer and total into that of the velocity
// buffer. The tests use life 1 of total 2, which is half-way through.
struct MeshingParticleSetup {
    float x, y, z, life, total;
    float motion[3];
};

class MeshingParticleNodesGpuTest : public MeshingHarnessGpuFixture {
protected:
    void TearDown() override
    {
        // The particle system is destroyed first, while the base fixture is still set up.
        m_system.reset();
        MeshingHarnessGpuFixture::TearDown();
    }

    // A particle system of n particles, all dead but the given ones (at
    // their indices), every particle of material 0 with size scale q and
    // shading factor 1.
    Fwd::ParticleGPUBufferSet* MakeSystem(uint32_t n, const std::vector<std::pair<uint32_t, MeshingParticleSetup>>& live,
                                          float q)
    {
        // A second call destroys the previous system together with its buffer set. Nodes linked to
        // the old one must be gone or unused by then; the blob test keeps its tree inside the loop
        // body for this.
        m_system = std::make_unique<Fwd::ParticleGPUNode>();
        m_system->SetEndTime(100000);
        m_system->SetParticleCount(n);
        Fwd::ParticleGPUBufferSet* set = m_system->GetBufferSet();
        EXPECT_NE(set, nullptr);
        // The function returns a value, so a fatal ASSERT cannot be used here. Callers get nullptr
        // and have to assert on it themselves.
        if (!set || !set->Allocate(n)) return nullptr;
        // Zero filling is what makes the unlisted particles dead, since their life stays 0.
        std::vector<float> positions(size_t(n) * 4, 0.0f), velocities(size_t(n) * 4, 0.0f), motion(size_t(n) * 4, 0.0f);
        std::vector<uint32_t> shaded(size_t(n) * 2, 0u);
        const uint32_t one = 0x3C00u << 16; // 1.0 as a half
        // Each particle has two words, four half floats. Shifting 0x3C00 by 16 bits and writing it
        // to the second word sets the fourth half to 1 and leaves the others at 0.
        for (uint32_t i = 0; i < n; ++i) shaded[i * 2 + 1] = one;
        for (const auto& [index, p] : live) {
            const float pl[4] = {p.x, p.y, p.z, p.life};
            // Indices in the live list must be below n, because nothing here checks them against
            // the arrays.
            std::memcpy(&positions[index * 4], pl, 16);
            velocities[index * 4 + 3] = p.total;
            for (int c = 0; c < 3; ++c) motion[index * 4 + c] = p.motion[c];
        }
        Context()->UpdateSubresource(set->m_positionLife->GetBuffer(), 0, nullptr, positions.data(), 0, 0);
        Context()->UpdateSubresource(set->m_velocityTime->GetBuffer(), 0, nullptr, velocities.data(), 0, 0);
        Context()->UpdateSubresource(set->m_shadedColour->GetBuffer(), 0, nullptr, shaded.data(), 0, 0);
        // The motion buffer may be absent, and then the motion given for a particle is dropped.
        if (set->m_motion) Context()->UpdateSubresource(set->m_motion->GetBuffer(), 0, nullptr, motion.data(), 0, 0);
        // The scale is written to the CPU copy of the material, so it has to be set before
        // UploadMaterials.
        set->m_materials[0].m_particleScale = q;
        EXPECT_TRUE(set->UploadMaterials());
        return set;
    }

    std::vector<uint8_t> ReadVolume(D3D11::VolumeTexture* volume)
    {
        // A null volume yields an empty vector, so a caller's size assertion fails instead of the
        // read crashing.
        return volume ? ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0) : std::vector<uint8_t>();
    }

    // Nodes link to this system by raw pointer, so the fixture keeps it alive for the whole test.
    std::unique_ptr<Fwd::ParticleGPUNode> m_system;
};

// ---- blobs

// The row lengths of the widened grid transform S (B the identity).
struct MeshingBlobGrid {
    uint32_t size;
    // For size 128 the scale is 1.015625. Grid then maps world 0 to about 0.5038, and world -1 and
    // 1 to about 0.0115 and 0.9962, so the whole world range stays inside 0..1.
    float Scale() const { return 1.0f + 2.0f / float(size); }
    // The particle's grid position (0..1).
    float Grid(float world) const { return ((world + 1.0f / float(size)) / Scale()) * 0.5f + 0.5f; }
};

TEST_F(MeshingParticleNodesGpuTest, BlobsOfThreeParticlesMatchTheReference)
{
    const MeshingParticleSetup particles[3] = {{-0.2f, 0.0f, 0.0f, 1, 2, {}},
                                              {0.05f, 0.05f, 0.0f, 1, 2, {}},
                                              {0.5f, 0.5f, 0.45f, 1, 2, {}}};
    const float q = 0.1f; // radius = q x Particle Size x shading
    for (int32_t mode : {Fwd::MeshingParticleNode2::kHardMinimum, Fwd::MeshingParticleNode2::kSmoothBlend}) {
        // 70 particles: the last six are not gathered (not a multiple of 64);
        // one of them is live and must not appear.
        Fwd::ParticleGPUBufferSet* set = MakeSystem(
                70, {{0, particles[0]}, {1, particles[1]}, {40, particles[2]}, {66, {0.8f, -0.8f, 0.0f, 1, 2, {}}}},
                q);
        ASSERT_NE(set, nullptr);
        MeshingTree owner;
        auto& node = owner.Add<Fwd::MeshingParticleNode2>(nullptr);
        node.m_fieldMode = mode;
        EXPECT_FALSE(node.HasGeneratorData()) << "no link yet";
        node.m_particleNode.AddLink(m_system.get());
        EXPECT_TRUE(node.HasGeneratorData());
        // The field mode and the link have to be set before this call, which builds the distance
        // volume from them. A grid of 128 yields 256 voxels per side.
        node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 0);
        ASSERT_NE(node.GetDistanceVolume(), nullptr);
        const auto texels = HalfFloatTexels(ReadVolume(node.GetDistanceVolume()), 1);
        std::vector<float> got(texels.size());
        for (size_t i = 0; i < got.size(); ++i) got[i] = texels[i][0];
        constexpr uint32_t kR = 256;
        ASSERT_EQ(got.size(), size_t(kR) * kR * kR);

        const MeshingBlobGrid grid{128};
        const float scale = grid.Scale();
        float e[3][4];
        for (int i = 0; i < 3; ++i)
            e[i][0] = grid.Grid(particles[i].x), e[i][1] = grid.Grid(particles[i].y), e[i][2] = grid.Grid(particles[i].z),
            e[i][3] = q;
        // Multiplying by the scale undoes the widening, so one unit here is two world units and
        // the value is negative inside a particle. From the centre of particle 0, particle 1 reads
        // about 0.1275 - 0.1 = 0.0275, so these two spheres overlap.
        auto distance = [&](const float p[3], int i) {
            const float dx = (p[0] - e[i][0]) * scale, dy = (p[1] - e[i][1]) * scale, dz = (p[2] - e[i][2]) * scale;
            return std::sqrt(dx * dx + dy * dy + dz * dz) - e[i][3];
        };
        const float blob = 0.5f / 0.9f;
        const float threshold = mode == Fwd::MeshingParticleNode2::kSmoothBlend ? blob : 1.2f * std::sqrt(3.0f) / 64.0f;
        // A particle is listed for a finest cell when it reaches the centre
        // of that cell and of its two parents.
        auto candidate = [&](uint32_t vx, uint32_t vy, uint32_t vz, int i) {
            // The shifts give grids of 4, 16 and 64 cells per side. Voxel 130 falls in cells 2, 8
            // and 32, with centres 0.625, 0.53125 and about 0.508. In hard minimum mode the limit
            // shrinks with the cell, from about 0.52 over 0.13 to 0.032.
            for (uint32_t shift : {6u, 4u, 2u}) {
                const float r = float(kR >> shift);
                const float c[3] = {(float(vx >> shift) + 0.5f) / r, (float(vy >> shift) + 0.5f) / r,
                                    (float(vz >> shift) + 0.5f) / r};
                if (!(distance(c, i) < (mode == Fwd::MeshingParticleNode2::kSmoothBlend
                                                ? threshold
                                                : 1.2f * std::sqrt(3.0f) / r)))
                    return false;
            }
            return true;
        };
        // Near the surfaces (within the particles' boxes) every voxel is
        // checked; far from them every fifth voxel along each axis.
        std::vector<uint8_t> near(got.size(), 0);
        for (int i = 0; i < 3; ++i) {
            int lo[3], hi[3];
            for (int c = 0; c < 3; ++c) {
                // The margin of 0.13 exceeds the radius of 0.1, so the box holds a single sphere's
                // whole surface and a band around it. Clamping keeps the indices inside the
                // volume.
                lo[c] = std::max(int((e[i][c] - 0.13f) * kR), 0);
                hi[c] = std::min(int((e[i][c] + 0.13f) * kR), int(kR) - 1);
            }
            for (int z = lo[2]; z <= hi[2]; ++z)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int x = lo[0]; x <= hi[0]; ++x) near[x + size_t(y) * kR + size_t(z) * kR * kR] = 1;
        }
        // The counts of checked and far voxels guard against a loop that passes because it
        // compared nothing. The failure count limits the output to five messages.
        int checked = 0, failures = 0, far = 0;
        for (uint32_t vz = 0; vz < kR; ++vz)
            for (uint32_t vy = 0; vy < kR; ++vy)
                for (uint32_t vx = 0; vx < kR; ++vx) {
                    const size_t at = vx + size_t(vy) * kR + size_t(vz) * kR * kR;
                    if (!near[at] && (vx % 5 || vy % 5 || vz % 5)) continue;
                    const float p[3] = {(vx + 0.5f) / kR, (vy + 0.5f) / kR, (vz + 0.5f) / kR};
                    // The nearest two are taken from the listed candidates, with 10000 standing
                    // for none. The exact minimum covers all three particles, so in hard minimum
                    // mode a particle wrongly left off a list shows up as a difference.
                    float d1 = 10000.0f, d2 = 10000.0f, r1 = 0.0f, r2 = 0.0f, exact = 10000.0f;
                    for (int i = 0; i < 3; ++i) {
                        const float d = distance(p, i);
                        exact = std::min(exact, d);
                        if (!candidate(vx, vy, vz, i)) continue;
                        if (d < d1) d2 = d1, r2 = r1, d1 = d, r1 = e[i][3];
                        else if (d < d2) d2 = d, r2 = e[i][3];
                    }
                    float expected = exact;
                    if (mode == Fwd::MeshingParticleNode2::kSmoothBlend) {
                        // With both radii 0.1, h is about 0.1757. Where d1 = d2 = 0.05, b equals h
                        // and the result is 0.05 - h / 4, about 0.006. A single candidate leaves
                        // d2 at 10000, so b is 0 and d1 stands; no candidate makes h 0, which must
                        // not be divided by.
                        const float h = blob * std::sqrt(std::max(r1, r2));
                        const float b = std::max(h - std::fabs(d1 - d2), 0.0f);
                        expected = h > 0.0f ? std::min(d1, d2) - b * b / (4.0f * h) : std::min(d1, d2);
                    }
                    const float value = got[at];
                    // This is also what catches particle 66: it lies more than 0.3 from the other
                    // three, so if it had been gathered its inside would read negative here.
                    if (exact > 0.3f && mode == Fwd::MeshingParticleNode2::kHardMinimum) {
                        ++far;
                        if (!(value > 0.0f) && failures++ < 5)
                            ADD_FAILURE() << "far voxel " << vx << "," << vy << "," << vz << " reads " << value;
                    }
                    // Exact values are compared just around the surface; farther away the sign
                    // test above is the one requirement.
                    if (std::fabs(expected) >= 0.01f) continue;
                    ++checked;
                    // The negated comparison also fails for a NaN, which a plain greater-than test
                    // would let through.
                    if (!(std::fabs(value - expected) <= 5e-4f) && failures++ < 5)
                        ADD_FAILURE() << "mode " << mode << " voxel " << vx << "," << vy << "," << vz << " " << value
                                      << " expected " << expected;
                }
        EXPECT_GT(checked, 1000) << mode;
        if (mode == Fwd::MeshingParticleNode2::kHardMinimum) {
            EXPECT_GT(far, 0);
        }

        // The fragment samples the volume through the inverse of the particle
        // grid transform: world points near the surfaces read the distance of
        // their grid position (trilinear and half precision: 1e-3), and points
        // far away read positive.
        std::vector<std::array<float, 4>> points(kPoints);
        // The value -1 marks points that are not compared. Real expectations lie within 0.004 of
        // zero, so they cannot collide with it.
        std::vector<float> expectedAt(kPoints, -1.0f);
        uint32_t state = 777u;
        auto next = [&state] {
            // A fixed starting state makes the points the same in every run. The top 24 bits
            // divided by 2^24 give values in [0, 1).
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24);
        };
        for (uint32_t i = 0; i < kPoints; ++i) {
            if (i < 2) {
                points[i] = i == 0 ? std::array<float, 4>{-0.8f, 0.8f, -0.8f, 1.0f}
                                   : std::array<float, 4>{0.9f, -0.9f, 0.9f, 1.0f};
                continue;
            }
            const int k = int(i % 3);
            float dir[3] = {next() * 2 - 1, next() * 2 - 1, next() * 2 - 1};
            const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]) + 1e-6f;
            // Points lie within 0.004 of the chosen sphere's surface. Dividing by the scale turns
            // a distance back into grid units, the inverse of what the distance lambda does.
            const float reach = (e[k][3] + (next() * 2 - 1) * 0.004f) / scale;
            float u[3];
            for (int c = 0; c < 3; ++c) {
                u[c] = e[k][c] + dir[c] / len * reach;
                // Solves MeshingBlobGrid::Grid for the world coordinate: a grid position of about
                // 0.5038 returns to world 0.
                points[i][c] = (2.0f * u[c] - 1.0f) * scale - 1.0f / float(grid.size);
            }
            points[i][3] = 1.0f;
            float exact = 10000.0f, second = 10000.0f;
            for (int j = 0; j < 3; ++j) {
                const float d = distance(u, j);
                // The second smallest must be updated before the smallest. For distances 0.3, 0.1,
                // 0.2 it goes from 10000 to 0.3 and then to 0.2, while the smallest ends at 0.1.
                second = std::min(second, std::max(exact, d));
                exact = std::min(exact, d);
            }
            // Away from the crease where two spheres meet (interpolating
            // across it reads below the minimum).
            if (mode == Fwd::MeshingParticleNode2::kHardMinimum && std::fabs(exact) < 0.004f && second - exact > 0.01f)
                expectedAt[i] = exact;
        }
        // The evaluation samples the volume prepared above, so it has to run before
        // ReleaseGridResources.
        const std::vector<MeshingSample> samples = Evaluate(owner, points);
        ASSERT_EQ(samples.size(), size_t(kPoints));
        EXPECT_GT(samples[0].distance, 0.1f);
        EXPECT_GT(samples[1].distance, 0.1f);
        int sampled = 0, sampleFailures = 0;
        for (uint32_t i = 2; i < kPoints && sampleFailures < 5; ++i) {
            if (expectedAt[i] == -1.0f) continue;
            ++sampled;
            if (!(std::fabs(samples[i].distance - expectedAt[i]) <= 1e-3f)) {
                ADD_FAILURE() << "point " << i << " reads " << samples[i].distance << " expected " << expectedAt[i];
                ++sampleFailures;
            }
        }
        // Smooth blend sets no expectations, so there the fragment is tested at the two far points
        // alone.
        if (mode == Fwd::MeshingParticleNode2::kHardMinimum) {
            EXPECT_GT(sampled, 1000);
        }
        node.ReleaseGridResources();
        EXPECT_EQ(node.GetDistanceVolume(), nullptr);
    }
}

// Blobs in both field modes and every shape type, each in every CSG mode,
// compile through the harness (the shapes once the shared quaternion
// functions are in the build).
TEST_F(MeshingParticleNodesGpuTest, EveryModeOfTheParticleKindsCompiles)
{
    ASSERT_NE(MakeSystem(64, {{0, {0, 0, 0, 1, 2, {}}}}, 0.1f), nullptr);
    // Compiles the tree and runs it once: the errors of the effect layer and
    // of the platform's compiler, empty when it ran.
    auto build = [this](MeshingTree& tree, int32_t firstMode, int32_t lastMode, auto add) {
        // The box comes first, so that the first particle node already has a field to combine
        // with.
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kBox);
        for (int32_t mode = firstMode; mode <= lastMode; ++mode) {
            Fwd::MeshingParticleBaseNode& node = add(tree, mode);
            node.m_particleNode.AddLink(m_system.get());
            // Modes 10 and 11 wrap round to CSG modes 0 and 1, so a range longer than ten still
            // gives valid values.
            node.m_csgMode = mode % 10;
            if (node.m_csgMode == Fwd::kCsgCustomCode) node.m_customCsgCode = "\t\tsdfValue = min(sdfValue, dist) * blendWeight;\n";
        }
        // The capture has to start before the shader is generated and run, because the platform
        // compiler's errors are found in the log and not in a return value.
        LogCapture log;
        tree.root.SetDocumentShader(m_template.Get());
        Fwd::BaseShader* shader = tree.root.PrepareGeneratedShader(false, true);
        // Without the technique there is nothing to run, so the effect layer's own errors are
        // returned at once.
        if (!shader || !shader->GetTechnique("Run")) return std::string(shader ? shader->GetErrors() : "no shader");
        Evaluate(tree, MeshingHarnessPoints(1.0f));
        return log.Output().find("does not compile") != std::string::npos ? log.Output() : std::string();
    };
    for (int32_t mode : {0, 1}) {
        MeshingTree tree;
        const std::string errors = build(tree, 0, 9, [mode](MeshingTree& t, int32_t) -> Fwd::MeshingParticleBaseNode& {
            auto& node = t.Add<Fwd::MeshingParticleNode2>(nullptr);
            node.m_fieldMode = mode;
            return node;
        });
        EXPECT_EQ(errors, "") << "blobs, field mode " << mode;
    }
    // The shape nodes of a tree share their two lists: twelve nodes keep
    // within the platform's sixteen storage blocks of a compute shader.
    for (auto [first, last] : {std::pair{0, 4}, std::pair{5, 9}, std::pair{0, 11}}) {
        // The first two ranges cover the ten CSG modes in two smaller trees. The third puts twelve
        // nodes into one tree, with each shape type appearing twice.
        MeshingTree shapes;
        const std::string errors = build(shapes, first, last, [](MeshingTree& t, int32_t mode) -> Fwd::MeshingParticleBaseNode& {
            auto& node = t.Add<Fwd::MeshingParticleSphereNode>(nullptr);
            node.m_primitiveType = mode % 6;
            return node;
        });
        // Checked before the comparison below, so that a build lacking the function skips the test
        // instead of failing it.
        if (errors.find("RotatePointByQuaternion") != std::string::npos)
            GTEST_SKIP() << "the shared quaternion functions of the generated code are not in this build";
        EXPECT_EQ(errors, "") << "shapes from mode " << first;
    }
}

// ---- shapes

// Rotations turn towards the motion by at most 3 x the frame step per axis;
// a capacity of 70 updates only the first 64 particles.
TEST_F(MeshingParticleNodesGpuTest, ShapeRotationsFollowTheMotion)
{
    Fwd::ParticleGPUBufferSet* set = MakeSystem(70,
                                                {{0, {0, 0, 0, 1, 2, {1, 0, 0}}},
                                                 {1, {0, 0, 0, 1, 2, {0, 0, 2}}},
                                                 {2, {0, 0, 0, 1, 2, {0, 3, 0}}},
                                                 {3, {0, 0, 0, 1, 2, {0.0001f, 0, 0}}},
                                                 {65, {0, 0, 0, 1, 2, {0, 0, 2}}}},
                                                0.1f);
    ASSERT_NE(set, nullptr);
    MeshingTree owner;
    auto& node = owner.Add<Fwd::MeshingParticleSphereNode>(nullptr);
    node.m_particleNode.AddLink(m_system.get());
    // The frame step must be set before the resources are prepared. With 0.1 the limit per axis is
    // 3 x 0.1 = 0.3, the value expected below.
    m_context->m_deltaTime = 0.1f;
    node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 1);
    ASSERT_NE(node.GetRotationBuffer(), nullptr);
    const std::vector<float> r = ReadBack<float>(node.GetRotationBuffer());
    // There are three angles for each of the 70 particles, including the six that are not updated.
    ASSERT_EQ(r.size(), size_t(70) * 3);
    // Motion along x needs no turn, along z it turns about y, and along y about x, both stopped at
    // 0.3. Particle 65 has the same motion as particle 1 but lies beyond the first 64, so it stays
    // at 0.
    const struct {
        uint32_t index;
        float x, y, z;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0.3f, 0}, {2, 0.3f, 0, 0}, {3, 0, 0, 0}, {65, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(r[c.index * 3 + 0], c.x, 1e-5f) << c.index;
        EXPECT_NEAR(r[c.index * 3 + 1], c.y, 1e-5f) << c.index;
        EXPECT_NEAR(r[c.index * 3 + 2], c.z, 1e-5f) << c.index;
    }
    node.ReleaseGridResources();
    EXPECT_EQ(node.GetCellVolume(), nullptr);
}

// Three spheres binned into 16 cells per side (grid -1..1): each cell
// lists the particles within two cell diagonals and a particle size of its
// lowest corner, and the generated code visits the particles listed for
// the sample's cell only.
TEST_F(MeshingParticleNodesGpuTest, ShapesMatchTheCellReference)
{
    const MeshingParticleSetup particles[3] = {{-0.3f, 0.1f, 0.0f, 1, 2, {}},
                                              {0.35f, -0.2f, 0.1f, 1, 2, {}},
                                              {0.0f, 0.5f, -0.4f, 1, 2, {}}};
    Fwd::ParticleGPUBufferSet* set = MakeSystem(64, {{3, particles[0]}, {17, particles[1]}, {50, particles[2]}}, 1.0f);
    ASSERT_NE(set, nullptr);
    MeshingTree tree;
    auto& node = tree.Add<Fwd::MeshingParticleSphereNode>(nullptr);
    node.m_particleNode.AddLink(m_system.get());
    node.m_particleSize.SetValue(0.15f);
    node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 1);
    ASSERT_NE(node.GetCellVolume(), nullptr);

    // A cell is 2 / 16 = 0.125 wide, so its diagonal e is sqrt(3) / 8, about 0.2165.
    const float e = std::sqrt(3.0f) / 8.0f, size = 0.15f;
    auto listedIn = [&](const int cell[3], const MeshingParticleSetup& p) {
        const float corner[3] = {cell[0] / 8.0f - 1.0f, cell[1] / 8.0f - 1.0f, cell[2] / 8.0f - 1.0f};
        const float dx = p.x - corner[0], dy = p.y - corner[1], dz = p.z - corner[2];
        // Rearranged, a particle is listed when its distance from the corner is below 2e + size,
        // about 0.583. The counts are compared exactly, so regrouping this sum could flip a
        // borderline cell through rounding.
        return std::sqrt(dx * dx + dy * dy + dz * dz) - (e + size) < e;
    };
    const std::vector<uint8_t> cells = ReadVolume(node.GetCellVolume());
    const std::vector<float> list = ReadBack<float>(node.GetParticleList());
    ASSERT_EQ(cells.size(), size_t(16 * 16 * 16) * 8);
    int listedCells = 0;
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int cell[3] = {x, y, z};
                uint32_t entry[2];
                // A cell is 8 bytes: the index of its first list entry, then its number of
                // entries. Cells are stored with x running fastest.
                std::memcpy(entry, &cells[(x + y * 16 + z * 256) * 8], 8);
                uint32_t expected = 0;
                for (const auto& p : particles) expected += listedIn(cell, p) ? 1u : 0u;
                ASSERT_EQ(entry[1], expected) << x << "," << y << "," << z;
                listedCells += expected ? 1 : 0;
                // The order of entries within a cell is not fixed, so each one may match any
                // listed particle. Positions are compared exactly because they should arrive
                // unchanged.
                for (uint32_t i = 0; i < entry[1]; ++i) {
                    const float* q = &list[(entry[0] + i) * 4];
                    bool found = false;
                    for (const auto& p : particles)
                        found = found || (q[0] == p.x && q[1] == p.y && q[2] == p.z && listedIn(cell, p));
                    EXPECT_TRUE(found) << x << "," << y << "," << z << " entry " << i;
                    EXPECT_FLOAT_EQ(q[3], size) << "half-way through its life a particle has its full size";
                }
            }
    EXPECT_GT(listedCells, 20);

    const auto points = MeshingHarnessPoints(0.9f);
    const std::vector<MeshingSample> samples = Evaluate(tree, points);
    // No samples means the shader did not run. The generator's errors decide whether that is a
    // skip or a failure.
    if (samples.empty()) {
        Fwd::BaseShader* shader = tree.root.GetGenerator().GetShader();
        const std::string errors = shader ? shader->GetErrors() : std::string();
        if (errors.find("RotatePointByQuaternion") != std::string::npos)
            GTEST_SKIP() << "the shared quaternion functions of the generated code are not in this build";
        FAIL() << errors;
    }
    int failures = 0;
    for (uint32_t i = 0; i < kPoints && failures < 5; ++i) {
        int cell[3];
        // Maps -1..1 to cells 0..15: a coordinate of 0.9 gives 15.2 and so cell 15. The clamp
        // covers points on or past the border.
        for (int c = 0; c < 3; ++c) cell[c] = std::clamp(int((points[i][c] * 0.5f + 0.5f) * 16.0f), 0, 15);
        float expected = 10000.0f;
        for (const auto& p : particles) {
            if (!listedIn(cell, p)) continue;
            const float dx = p.x - points[i][0], dy = p.y - points[i][1], dz = p.z - points[i][2];
            expected = std::min(expected, std::sqrt(dx * dx + dy * dy + dz * dz) - size);
        }
        // Where a cell lists nothing, the expected value stays 10000 and the relative term widens
        // the tolerance to about 0.1, since a float is coarser at that size.
        if (!(std::fabs(samples[i].distance - expected) <= 1e-4f + 1e-5f * std::fabs(expected))) {
            ADD_FAILURE() << "point " << i << " " << samples[i].distance << " expected " << expected;
            ++failures;
        }
    }
    node.ReleaseGridResources();
}

// Two shapes prepared for one root append to the same lists: each one's
// cells point at its own entries (its particle size), none overwritten.
TEST_F(MeshingParticleNodesGpuTest, ShapesOfOneRootShareTheirListsWithoutOverwriting)
{
    ASSERT_NE(MakeSystem(64, {{3, {-0.3f, 0.1f, 0.0f, 1, 2, {}}}, {17, {0.35f, -0.2f, 0.1f, 1, 2, {}}}}, 1.0f), nullptr);
    MeshingTree owner;
    Fwd::MeshingParticleSphereNode* shapes[2] = {&owner.Add<Fwd::MeshingParticleSphereNode>(nullptr),
                                                 &owner.Add<Fwd::MeshingParticleSphereNode>(nullptr)};
    const float sizes[2] = {0.15f, 0.3f};
    // Both shapes are prepared before anything is read back, so entries of the first overwritten
    // by the second would show up below.
    for (int s = 0; s < 2; ++s) {
        shapes[s]->m_particleNode.AddLink(m_system.get());
        shapes[s]->m_particleSize.SetValue(sizes[s]);
        shapes[s]->PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 1);
        ASSERT_NE(shapes[s]->GetCellVolume(), nullptr);
    }
    ASSERT_NE(shapes[0]->GetParticleList(), nullptr);
    // Pointer equality proves that the lists are shared rather than equal copies.
    EXPECT_EQ(shapes[0]->GetParticleList(), shapes[1]->GetParticleList());
    EXPECT_EQ(shapes[0]->GetRotationList(), shapes[1]->GetRotationList());
    const std::vector<float> list = ReadBack<float>(shapes[0]->GetParticleList());
    for (int s = 0; s < 2; ++s) {
        const std::vector<uint8_t> cells = ReadVolume(shapes[s]->GetCellVolume());
        ASSERT_EQ(cells.size(), size_t(16 * 16 * 16) * 8);
        int listed = 0;
        for (size_t c = 0; c < cells.size() / 8; ++c) {
            uint32_t entry[2];
            std::memcpy(entry, &cells[c * 8], 8);
            // The fourth component holds the particle size, which differs between the two shapes
            // and so tells whose entry it is. An empty cell skips the loop.
            for (uint32_t i = 0; i < entry[1]; ++i, ++listed)
                ASSERT_FLOAT_EQ(list[(entry[0] + i) * 4 + 3], sizes[s]) << "shape " << s << " cell " << c;
        }
        EXPECT_GT(listed, 0) << "shape " << s;
    }
    for (auto* shape : shapes) shape->ReleaseGridResources();
    // Checked after both shapes have released their resources, since they use the same list.
    EXPECT_EQ(shapes[0]->GetParticleList(), nullptr);
}

// Lists too small for the frame: a cell whose entries do not fit lists
// none, and no entry lies beyond the list.
TEST_F(MeshingParticleNodesGpuTest, ShapeListsStayWithinTheirSize)
{
    ASSERT_NE(MakeSystem(64, {{3, {-0.3f, 0.1f, 0.0f, 1, 2, {}}}, {17, {0.35f, -0.2f, 0.1f, 1, 2, {}}}}, 1.0f), nullptr);
    MeshingTree owner;
    auto& node = owner.Add<Fwd::MeshingParticleSphereNode>(nullptr);
    node.m_particleNode.AddLink(m_system.get());
    node.m_particleSize.SetValue(0.15f);
    // 64 cells of about two entries each, in a list of 70.
    node.m_gridDimension = 4;
    // At about 128 wanted entries, a capacity of 70 is certain to run out. Both limits must be set
    // before preparing, when the list is created.
    node.m_listCapacity = 70;
    node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 1);
    ASSERT_NE(node.GetCellVolume(), nullptr);
    EXPECT_EQ(node.GetParticleList()->GetElementCount(), 70u);
    const std::vector<uint8_t> cells = ReadVolume(node.GetCellVolume());
    ASSERT_EQ(cells.size(), size_t(64) * 8);
    int listing = 0;
    for (uint32_t c = 0; c < 64; ++c) {
        uint32_t entry[2];
        std::memcpy(entry, &cells[c * 8], 8);
        // A cell without entries has no range to check, so its start index is ignored.
        if (entry[1] == 0) continue;
        ++listing;
        // The sum is formed in 64 bits, so a huge start index cannot wrap round and pass as small.
        EXPECT_LE(uint64_t(entry[0]) + entry[1], 70u) << c;
    }
    EXPECT_GT(listing, 0) << "the cells that fit still list their particles";
    node.ReleaseGridResources();
}

// Index and workload lists too small for the frame: fewer cells are
// refined, the volume stays finite and positive far from the particles,
// and what was refined is still exact.
TEST_F(MeshingParticleNodesGpuTest, BlobListsStayWithinTheirSize)
{
    ASSERT_NE(MakeSystem(64, {{0, {-0.2f, 0.0f, 0.0f, 1, 2, {}}}, {1, {0.3f, 0.2f, 0.1f, 1, 2, {}}}}, 0.1f), nullptr);
    MeshingTree owner;
    auto& node = owner.Add<Fwd::MeshingParticleNode2>(nullptr);
    node.m_particleNode.AddLink(m_system.get());
    // Both capacities are set before PrepareGridResources, which has to stay within them while it
    // refines the cells.
    node.m_indexCapacity = 64;
    node.m_workloadCapacity = 24;
    node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 0);
    ASSERT_NE(node.GetDistanceVolume(), nullptr);
    const auto texels = HalfFloatTexels(ReadVolume(node.GetDistanceVolume()), 1);
    ASSERT_EQ(texels.size(), size_t(256) * 256 * 256);
    size_t nonFinite = 0, negative = 0;
    for (const auto& t : texels) {
        // Finiteness is counted separately because a NaN also fails the negative test and would
        // otherwise go unnoticed.
        nonFinite += std::isfinite(t[0]) ? 0 : 1;
        negative += t[0] < 0.0f ? 1 : 0;
    }
    EXPECT_EQ(nonFinite, 0u);
    EXPECT_GT(negative, 0u) << "some cells inside the particles were still refined";
    node.ReleaseGridResources();
}

// Above 65,535 particles an empty cell's placeholder still names the
// nearest live particle (here the only one, at index 65,537).
TEST_F(MeshingParticleNodesGpuTest, EmptyCellPlaceholderKeepsLargeIndices)
{
    // Index 65,537 cut to 16 bits would be 1, a dead particle at the origin, so a lost high bit
    // shows up as position 0 instead of 0.7. The multiple of 64 ensures that the last group, which
    // holds the live particle, is processed.
    constexpr uint32_t kCount = 70016; // a multiple of 64
    Fwd::ParticleGPUBufferSet* set = MakeSystem(kCount, {{65537, {0.7f, 0.7f, 0.7f, 1, 2, {}}}}, 1.0f);
    ASSERT_NE(set, nullptr);
    MeshingTree owner;
    auto& node = owner.Add<Fwd::MeshingParticleSphereNode>(nullptr);
    // Four cells per side with a small particle leave many cells out of its reach, and those are
    // the ones this test needs.
    node.m_gridDimension = 4;
    node.m_particleSize.SetValue(0.05f);
    node.m_particleNode.AddLink(m_system.get());
    node.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 128, 128, 128, 0, 1);
    ASSERT_NE(node.GetCellVolume(), nullptr);
    const std::vector<uint8_t> cells = ReadVolume(node.GetCellVolume());
    ASSERT_EQ(cells.size(), size_t(64) * 8);
    const std::vector<float> list = ReadBack<float>(node.GetParticleList());
    int empty = 0;
    for (uint32_t c = 0; c < 64; ++c) {
        uint32_t entry[2];
        std::memcpy(entry, &cells[c * 8], 8);
        // A count of 0 marks the cell as empty, yet its first word still has to point at a valid
        // list entry: the placeholder.
        if (entry[1] != 0) continue;
        ++empty;
        // The fatal assertion comes first because the next lines index the list with this value.
        ASSERT_LT(size_t(entry[0]) * 4 + 3, list.size());
        EXPECT_NEAR(list[entry[0] * 4 + 0], 0.7f, 1e-6f) << c;
        EXPECT_NEAR(list[entry[0] * 4 + 1], 0.7f, 1e-6f) << c;
        EXPECT_NEAR(list[entry[0] * 4 + 2], 0.7f, 1e-6f) << c;
    }
    EXPECT_GT(empty, 10);
    node.ReleaseGridResources();
}

} // namespace
