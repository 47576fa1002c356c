// The tone map before the resolve in a whole frame: a layer of linear
// colour (a flat grey clear) is turned into display values by the resolve
// unless a tone pass ran before it; an out-of-range mode converts nothing
// itself and so leaves the conversion to the resolve. Deferred and forward
// frames, single and multisampled layers.

#include "FwdTestSupport.h"

#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/postfx/ToneMapPostProcess.h"

#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

class ToneMapResolveGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        if (m_manager && m_manager->GetDeferredRenderer()) m_manager->GetDeferredRenderer()->SetOutputIsLinear(false);
        FwdGpuFixture::TearDown();
    }
};

TEST_F(ToneMapResolveGpuTest, TheResolveConvertsOnlyWhatNoTonePassConverted)
{
    const int converted = int(std::lround(255.0 * std::pow(0.25, 1.0 / 2.2)));
    const int direct = 64;
    struct Case {
        const char* name;
        bool deferred, multisampled;
        int mode; // -2: no tone map
        int grey;
    } cases[] = {
            {"no tone map: the resolve converts", true, false, -2, converted},
            {"a direct tone pass: left as it is", true, false, 0, direct},
            {"an out-of-range mode: the resolve converts", true, false, 8, converted},
            {"multisampled, direct: the resolve converts nothing", true, true, 0, direct},
            {"multisampled, no tone map", true, true, -2, converted},
            {"forward frame, direct", false, false, 0, direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::ToneMapPostProcess tone;
        tone.m_mode = c.mode;
        const float background[4] = {0.25f, 0.25f, 0.25f, 1};
        BeginFrame(c.deferred ? std::vector<int32_t>{-5, 1} : std::vector<int32_t>{0, 1}, background);
        if (c.multisampled) {
            ASSERT_GE(m_manager->GetMSAASampleCount(), 2u) << "the device has no multisampling";
            m_manager->m_msaa = true;
            m_layer->m_multisample = 1;
        } else {
            m_layer->m_multisample = 0;
        }
        // Linear lighting: the direct operator passes the colour through.
        m_manager->m_linearColour = 1;
        m_manager->GetDeferredRenderer()->SetOutputIsLinear(true);
        m_context->m_time = 1.0f;
        if (c.mode != -2) tone.Render(m_context.get(), m_manager);
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_PRED3(NearBy, Pixel(pixels, 20, 20), (Rgba{c.grey, c.grey, c.grey, 255}), 2) << Pixel(pixels, 20, 20);
        m_manager->m_linearColour = 0;
        m_manager->ResetFrame();
    }
}

} // namespace
