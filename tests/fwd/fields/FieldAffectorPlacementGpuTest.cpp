// Where the 2D affectors act: an emitter and an affector placed at the same
// off-centre point of a 2D field act on the same cells (the top row at field
// y = +1 for both, as the renderer shows it), and a repelling affector
// pushes away from that point in the velocity target's grid frame (y along
// the rows), the way the solver carries the field.
#include "fields/FieldTestSupport.h"

#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"
#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "platform/gpu/GpuTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

constexpr int kPlacementSide = 32;
constexpr float kPlacementX = 0.35f, kPlacementY = 0.45f, kPlacementRadius = 0.3f;

Tessarine::Core::Matrix44 PlacementMatrix()
{
    Tessarine::Core::Matrix44 m;
    m.SetIdentity();
    m.m[3][0] = kPlacementX;
    m.m[3][1] = kPlacementY;
    return m;
}

class FieldAffectorPlacementGpuTest : public FieldGpuFixture {
protected:
    void SetUp() override
    {
        FieldGpuFixture::SetUp();
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
    }
};

TEST_F(FieldAffectorPlacementGpuTest, AnEmitterAndAnAffectorAtOnePointActOnTheSameCells)
{
    // The emitter's circle at the point, with a hard edge.
    Fwd::FieldPrimitiveEmitterNode emitter;
    emitter.m_shapeType = 0;
    emitter.m_radiusOuter.SetValue(kPlacementRadius);
    emitter.m_hardness.SetValue(10.0f);
    emitter.m_amount.SetValue(1.0f);
    emitter.m_blendMode = 0;
    const float white[4] = {1, 1, 1, 1};
    std::copy(white, white + 4, emitter.m_colour);
    emitter.m_worldMatrix = PlacementMatrix();
    D3D11::RenderTarget* colour = Fwd::BorrowFieldTarget(kPlacementSide, kPlacementSide, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(colour, nullptr);
    colour->Clear(0, 0, 0, 0);
    emitter.Emit2D(m_context.get(), &colour, nullptr);
    const std::vector<FieldTexel> emitted = ReadField(colour);
    Fwd::ReturnFieldTarget(colour);
    ASSERT_EQ(emitted.size(), size_t(kPlacementSide * kPlacementSide));

    enum Kind { kVelocityAffector, kParticleAffector, kCollisionAffector };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"velocity affector, repel", kVelocityAffector},
        {"particle velocity affector's field pass, repel", kParticleAffector},
        {"primitive collision affector, circle", kCollisionAffector},
    };
    const float start[2] = {0.3f, 0.2f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11::RenderTarget* velocity = Fwd::BorrowFieldTarget(kPlacementSide, kPlacementSide, Gpu::FORMAT_R16G16_FLOAT);
        ASSERT_NE(velocity, nullptr);
        const bool collision = c.kind == kCollisionAffector;
        // The field's transform, as the field sets it before each affector.
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        velocity->Clear(collision ? start[0] : 0.0f, collision ? start[1] : 0.0f, 0, 0);
        if (c.kind == kVelocityAffector) {
            Fwd::FieldVelocityAffectorNode affector;
            affector.m_worldMatrix = PlacementMatrix();
            affector.m_velocityMode = 1;
            affector.m_falloffShape = 0;
            affector.m_innerRadius.SetValue(0.0f);
            affector.m_radius.SetValue(kPlacementRadius);
            affector.m_velocityAmount.SetValue(1.0f);
            affector.Apply2D(m_context.get(), nullptr, &velocity, 0);
        } else if (c.kind == kParticleAffector) {
            Fwd::ParticleGPUVelocityAffectorNode affector;
            affector.m_worldMatrix = PlacementMatrix();
            affector.m_velocityMode = Fwd::ParticleGPUVelocityAffectorNode::kRepel;
            affector.m_innerRadius.SetValue(0.0f);
            affector.m_radius.SetValue(kPlacementRadius);
            affector.ApplyToField2D(m_context.get(), velocity);
        } else {
            Fwd::FieldPrimitiveCollisionAffectorNode affector;
            affector.m_worldMatrix = PlacementMatrix();
            affector.m_shapeType = 0;
            affector.m_radiusOuter.SetValue(kPlacementRadius);
            affector.m_collisionVelocity.SetValue(1.0f);
            affector.Apply2D(m_context.get(), nullptr, &velocity, 0);
        }
        const std::vector<FieldTexel> pushed = ReadField(velocity);
        Fwd::ReturnFieldTarget(velocity);
        ASSERT_EQ(pushed.size(), emitted.size());

        int wrong = 0, inside = 0;
        std::string first;
        for (int r = 0; r < kPlacementSide; ++r)
            for (int col = 0; col < kPlacementSide; ++col) {
                const auto p = FieldTexelPoint(col, r, 0, kPlacementSide, kPlacementSide, 1);
                const float dx = p[0] - kPlacementX, dy = p[1] - kPlacementY;
                const float distance = std::sqrt(dx * dx + dy * dy);
                const FieldTexel& e = emitted[size_t(r * kPlacementSide + col)];
                const FieldTexel& v = pushed[size_t(r * kPlacementSide + col)];
                const float vx = v[0] - (collision ? start[0] : 0.0f), vy = v[1] - (collision ? start[1] : 0.0f);
                // Above the half floats' rounding of the start.
                const bool changed = std::fabs(vx) > 1e-3f || std::fabs(vy) > 1e-3f;
                const bool emittedHere = e[3] > 0.5f;
                // A cell's width either side of the circle may fall either way.
                const float band = 2.0f / float(kPlacementSide);
                bool ok = true;
                if (std::fabs(distance - kPlacementRadius) > band) {
                    ok = emittedHere == (distance < kPlacementRadius);
                    // The collision's shell may keep a velocity that already leaves the obstacle.
                    if (collision) ok = ok && (changed ? emittedHere : distance > kPlacementRadius - 2.0f * band);
                    else ok = ok && changed == emittedHere;
                }
                // Away from the point on the screen: y along the rows is -dy.
                if (!collision && changed && distance > band) ok = ok && vx * dx - vy * dy > 0.0f;
                inside += emittedHere;
                if (!ok && wrong++ == 0)
                    first = "cell (" + std::to_string(col) + ", " + std::to_string(r) + "): emitted " +
                            std::to_string(e[3]) + ", velocity change (" + std::to_string(vx) + ", " +
                            std::to_string(vy) + ")";
            }
        // On failure, a map of the cells: X both, e only emitted, v only affected.
        std::string map;
        for (int r = 0; r < kPlacementSide; ++r) {
            for (int col = 0; col < kPlacementSide; ++col) {
                const FieldTexel& v = pushed[size_t(r * kPlacementSide + col)];
                const bool affected = std::fabs(v[0] - (collision ? start[0] : 0.0f)) > 1e-3f ||
                                      std::fabs(v[1] - (collision ? start[1] : 0.0f)) > 1e-3f;
                const bool emittedHere = emitted[size_t(r * kPlacementSide + col)][3] > 0.5f;
                map += affected ? (emittedHere ? 'X' : 'v') : (emittedHere ? 'e' : '.');
            }
            map += "\n";
        }
        EXPECT_EQ(wrong, 0) << first << "\n" << map;
        EXPECT_GT(inside, 40);
    }
}

} // namespace
