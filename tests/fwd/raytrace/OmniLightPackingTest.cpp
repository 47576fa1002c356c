// The ray tracers' light buffer: which lights are packed, the cap of 128,
// and each record's grid-space position, direction and cone values.
#include "fwd/raytrace/OmniLightPacking.h"

#include "core/math/Matrix44.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessarine;
namespace SS = Tessarine::Fwd::ShaderShared;

namespace {

// Checks how light records become the ray tracers' light buffer. The helper builds a light at (x,
// 2, 3) and also stores x as its red value, which serves as a tag for tracing a packed record back
// to its source. One test uses the tags to check filtering by kind, order and the cap; the other
// packs single lights through a scaled and shifted grid matrix and checks the resulting fields.
Scenegraph::LightRecord OmniPackingLight(int32_t kind, float x)
{
    Scenegraph::LightRecord l;
    l.kind = kind;
    l.transform.SetTranslation(x, 2.0f, 3.0f);
    l.DeriveMatrices();
    l.colour[0] = x;
    l.innerAttenuation = 1.5f;
    l.attenuation = 4.0f;
    l.innerCone = 0.5f;
    l.cone = 1.0f;
    l.scatteringIntensity = 3.0f;
    return l;
}

} // namespace

TEST(OmniLightPacking, KeepsOmniLightsInOrderUpToTheCap)
{
    // Kinds 0 directional, 2 spot and 3 area never enter the omni buffer;
    // past 128 omni lights the rest are dropped.
    std::vector<Scenegraph::LightRecord> lights;
    lights.push_back(OmniPackingLight(0, 100.0f));
    lights.push_back(OmniPackingLight(2, 101.0f));
    lights.push_back(OmniPackingLight(3, 102.0f));
    // Tags 0 to 129 follow the rejected 100, 101 and 102. Finding tag i in slot i proves that
    // rejected lights leave no gaps and that the last two omni lights are the ones dropped.
    for (int i = 0; i < 130; ++i) lights.push_back(OmniPackingLight(1, float(i)));
    auto buffer = std::make_unique<SS::DeferredLightBufferStruct>();
    const Core::Matrix44 identity;
    EXPECT_EQ(Fwd::FillDeferredLightBuffer(*buffer, lights.data(), lights.size(), identity,
                                           Fwd::OmniLightKindMask),
              128u);
    EXPECT_EQ(buffer->NumDeferredLights, 128u);
    for (uint32_t i = 0; i < 128; ++i) EXPECT_EQ(buffer->DeferredLights[i].m_colour.x, float(i));

    // The count covers just the three lights that are not omni, and the buffer is reused, so
    // NumDeferredLights has to be overwritten from 128 to 0.
    EXPECT_EQ(Fwd::FillDeferredLightBuffer(*buffer, lights.data(), 3, identity, Fwd::OmniLightKindMask), 0u);
    EXPECT_EQ(buffer->NumDeferredLights, 0u);
    // The path tracer also takes spot and area lights.
    EXPECT_EQ(Fwd::FillDeferredLightBuffer(*buffer, lights.data(), 3, identity, Fwd::PathTracerLightKindMask),
              2u);
    EXPECT_EQ(buffer->DeferredLights[0].m_lightType, 1u); // spot
    EXPECT_EQ(buffer->DeferredLights[1].m_lightType, 0u);
}

TEST(OmniLightPacking, RecordIsInGridSpace)
{
    // Grid = world scaled by 0.5 and moved by (1, 0, 0); a spot light turned
    // so its z axis points along world x.
    Core::Matrix44 grid;
    // Vectors are rows here, so the translation sits in the last row. The light at (4, 2, 3) lands
    // at (4 * 0.5 + 1, 2 * 0.5, 3 * 0.5) = (3, 1, 1.5).
    grid.SetRows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 1, 0, 0, 1);
    const float cases[][2] = {{1.0f, 0.0f}, {2.0f, 1.0f}}; // kind, rotated
    for (const auto& c : cases) {
        Scenegraph::LightRecord l = OmniPackingLight(int32_t(c[0]), 4.0f);
        if (c[1] > 0) {
            Core::Matrix44 turn;
            turn.SetRotationY(-1.5707963f);
            // Turning first and translating second keeps the light in place; the other order would
            // swing it around the origin. The derived matrices must then be refreshed, since
            // position and direction are compared below.
            l.transform = turn * l.transform;
            l.DeriveMatrices();
        }
        // The record starts zeroed, so the zero checks below also hold for fields the packer
        // leaves alone.
        SS::DeferredLight out{};
        Fwd::PackDeferredLight(out, l, grid);
        SCOPED_TRACE(c[0]);
        EXPECT_NEAR(out.m_position.x, l.position.x * 0.5f + 1.0f, 1e-5f);
        EXPECT_NEAR(out.m_position.y, 1.0f, 1e-5f);
        EXPECT_NEAR(out.m_position.z, 1.5f, 1e-5f);
        const float len = std::sqrt(out.m_direction.x * out.m_direction.x + out.m_direction.y * out.m_direction.y
                                    + out.m_direction.z * out.m_direction.z);
        // The grid's 0.5 scale would shorten a transformed direction to 0.5, so unit length shows
        // that it is normalised.
        EXPECT_NEAR(len, 1.0f, 1e-5f);
        EXPECT_NEAR(out.m_direction.x, l.direction.x, 1e-5f);
        EXPECT_EQ(out.m_attenuationInner, 1.5f);
        EXPECT_EQ(out.m_attenuationOuter, 4.0f);
        // The scattering intensity is squared: 3 * 3 = 9.
        EXPECT_EQ(out.m_scatterAmount, 9.0f);
        // Cones are full angles and the record uses half of them: 1.0 gives tan(0.5), and the
        // inner 0.5 gives cos(0.25).
        EXPECT_NEAR(out.m_tanConeAngle, std::tan(0.5f), 1e-6f);
        if (c[0] == 1.0f) {
            EXPECT_EQ(out.m_coneAngleCosInner, 0.0f);
            EXPECT_EQ(out.m_coneAngleCosOuter, 0.0f);
        } else {
            EXPECT_NEAR(out.m_coneAngleCosInner, std::cos(0.25f), 1e-6f);
            EXPECT_NEAR(out.m_coneAngleCosOuter, std::cos(0.5f), 1e-6f);
            // Either sign passes, as the check concerns the axis.
            EXPECT_NEAR(std::fabs(out.m_direction.x), 1.0f, 1e-5f);
        }
        EXPECT_EQ(out.m_shadowAmount, 0.0f);
    }
}
