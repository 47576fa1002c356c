// The drawing and compute helpers' effects, embedded from src/d3d11/shaders:
// each compiles with its headers served from the same table, and a name
// that is not there is refused with a record.
#include "ShaderTestSupport.h"

#include "d3d11/EffectDraw.h"
#include "d3d11/EmbeddedEffects.h"

#include <string_view>

using namespace TessTest;

namespace {

using EmbeddedEffectsGpuTest = ShaderGpuFixture;

TEST_F(EmbeddedEffectsGpuTest, EveryEffectCompilesWithItsHeaders)
{
    uint32_t count = 0;
    const D3D11::EmbeddedEffect* effects = D3D11::GetEmbeddedEffects(count);
    uint32_t compiled = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view name = effects[i].m_name;
        if (!name.ends_with(".fx")) continue; // a header
        SCOPED_TRACE(effects[i].m_name);
        Ref<D3D11::Shader> shader(new D3D11::Shader());
        EXPECT_TRUE(D3D11::CreateEmbeddedEffect(shader, "test", effects[i].m_name)) << shader->GetErrors();
        EXPECT_GT(shader->GetTechniqueCount(), 0u);
        ++compiled;
    }
    // The quad, overlay, both text kinds, mips, FFT, draw-call generation
    // and the movie decoder.
    EXPECT_GE(compiled, 8u);
}

TEST_F(EmbeddedEffectsGpuTest, MissingEffectIsRefusedWithARecord)
{
    LogCapture log(true);
    EXPECT_EQ(D3D11::CompileEffect("test", "NoSuchEffect.fx"), nullptr);
    Ref<D3D11::Shader> shader(new D3D11::Shader());
    EXPECT_FALSE(D3D11::CreateEmbeddedEffect(shader, "test", "NoSuchEffect.fx"));
    EXPECT_EQ(CountMessage(log, "no embedded effect NoSuchEffect.fx"), 2u);
}

} // namespace
