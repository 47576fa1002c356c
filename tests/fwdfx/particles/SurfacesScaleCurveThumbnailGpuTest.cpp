// The thumbnail of "Render Particles To Surfaces"' "Particle Scale Coeffs":
// the cubic Bezier curve of its four control values across the rectangle,
// over a dark fill, the range from min(0, least) at the bottom to max(1,
// greatest) at the top. Each column of the rectangle has a curve pixel
// where the CPU curve passes; the fill elsewhere; nothing outside.
#include "core/system/Ref.h"
#include "d3d11/DrawTestSupport.h"
#include "d3d11/RenderTarget.h"
#include "fwdfx/particles/FwdParticleGPURenderToSurfacesNode.h"
#include "fxbase/property/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

class SurfacesScaleCurveThumbnailGpuTest : public DrawGpuFixture {
protected:
    std::vector<Rgba> Drawn(Tessarine::FwdFX::FwdParticleGPURenderToSurfacesNode& node, const char* name,
                            const int32_t rect[4], bool expected)
    {
        m_target->Clear(0, 0, 0, 0);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        EXPECT_EQ(node.DrawPropertyThumbnail(name, rect), expected) << name;
        m_device->PopRenderTargets();
        return ReadPixels(m_target);
    }
};

float Bezier(const float c[4], float t)
{
    const float u = 1.0f - t;
    return u * u * u * c[0] + 3.0f * u * u * t * c[1] + 3.0f * u * t * t * c[2] + t * t * t * c[3];
}

TEST_F(SurfacesScaleCurveThumbnailGpuTest, TheCurvePassesThroughEachColumnWhereTheCpuCurveDoes)
{
    struct Case {
        const char* text;
        float c[4];
    } cases[] = {
            {"0,1,1,0", {0, 1, 1, 0}},     // a hump within 0..1
            {"2,-1,0,1", {2, -1, 0, 1}},   // the range widened both ways
            {"1,1,1,1", {1, 1, 1, 1}},     // the default: along the top
    };
    const int32_t rect[4] = {8, 8, 40, 40};
    const Rgba fill{26, 26, 26, 255}, line{255, 255, 255, 255};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Tessarine::FwdFX::FwdParticleGPURenderToSurfacesNode node;
        Tessarine::FXBase::Property* property = node.FindProperty("Attributes", "Particle Scale Coeffs");
        ASSERT_NE(property, nullptr);
        property->FromText(k.text);
        property->Evaluate(0.0f, true);
        const std::vector<Rgba> pixels = Drawn(node, "Particle Scale Coeffs", rect, true);

        // The CPU curve over the same 33 samples and range.
        float low = 0.0f, high = 1.0f;
        for (int i = 0; i <= 32; ++i) {
            low = std::min(low, Bezier(k.c, float(i) / 32.0f));
            high = std::max(high, Bezier(k.c, float(i) / 32.0f));
        }
        int onCurve = 0, columns = 0;
        for (int x = rect[0] + 1; x < rect[2] - 1; ++x) {
            const float t = (float(x) + 0.5f - float(rect[0]) - 0.5f) / float(rect[2] - rect[0] - 1);
            const float y = float(rect[3]) - 0.5f - float(rect[3] - rect[1] - 1) * (Bezier(k.c, t) - low) / (high - low);
            ++columns;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                const int py = int(std::floor(y)) + dy;
                if (py >= rect[1] && py < rect[3]) found = NearBy(Pixel(pixels, x, py), line, 40);
            }
            onCurve += found;
            // Well away from the curve: the fill.
            const int away = y > float(rect[1] + rect[3]) / 2.0f ? rect[1] + 1 : rect[3] - 2;
            if (std::abs(float(away) - y) > 4.0f) {
                EXPECT_TRUE(NearBy(Pixel(pixels, x, away), fill, 2)) << x << "," << away << " " << Pixel(pixels, x, away);
            }
        }
        EXPECT_EQ(onCurve, columns);
        for (const auto& [x, y] : {std::pair{4, 24}, std::pair{44, 24}, std::pair{24, 4}, std::pair{24, 44}})
            EXPECT_TRUE(NearBy(Pixel(pixels, x, y), Rgba{0, 0, 0, 0}, 0)) << x << "," << y << " " << Pixel(pixels, x, y);
    }
    // Other properties have no thumbnail and draw nothing.
    Tessarine::FwdFX::FwdParticleGPURenderToSurfacesNode node;
    const std::vector<Rgba> none = Drawn(node, "Particle Size", rect, false);
    EXPECT_TRUE(NearBy(Pixel(none, 24, 24), Rgba{0, 0, 0, 0}, 0));
}

} // namespace
