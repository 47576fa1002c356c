#pragma once
// Uber-shader tests: an effect whose compute pass writes back the defines
// it was compiled with, and the fixture that runs one of its permutations.

#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/Shader.h"
#include "fwd/render/ShaderInclude.h"

#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

// A compute effect that writes the defines it was compiled with as a mask.
inline std::string DefineMaskSource()
{
    std::string source = "RWStructuredBuffer<uint> Out;\nuint Mask()\n{\n    uint m = 0;\n";
    for (int bit = 0; bit < Fwd::Shader::kFeatureCount; ++bit)
        source += std::string("#ifdef ") + Fwd::Shader::kFeatureDefines[bit] + "\n    m |= " +
                  std::to_string(1u << bit) + "u;\n#endif\n";
    source += "    return m;\n}\n";
    return source + ReadTestData("fwd/define-mask-main.fxh");
}

// Effects from tests/data that include the renderer's headers by name and
// write what they compute into an "Out" buffer of float4 records.
class HeaderEffectGpuFixture : public FwdGpuFixture {
protected:
    // The effect compiled with the renderer's include handler; null (and a
    // test failure) when it does not compile.
    Tessarine::Core::Ref<Fwd::BaseShader> CompileDataEffect(const std::string& name)
    {
        const std::string source = ReadTestData(name);
        EXPECT_FALSE(source.empty()) << name;
        Fwd::ShaderInclude include;
        Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        const bool made = effect->CreateFromSource(name.c_str(), source.c_str(), source.size(), &include, nullptr, 0);
        EXPECT_TRUE(made) << effect->GetErrors();
        return made ? effect : Tessarine::Core::Ref<Fwd::BaseShader>();
    }

    // Runs the effect's "Run" technique once into a fresh "Out" buffer of
    // count records and returns their floats; empty when nothing came back.
    std::vector<float> RunIntoOut(Fwd::BaseShader* effect, int count)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
        if (!effect || !out->Create(uint32_t(count), 16, false, true, nullptr)) return {};
        effect->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
        if (!effect->SetTechnique(effect->GetTechnique("Run"))) return {};
        effect->DispatchAllPasses(*m_context, 1, 1, 1);
        const std::vector<uint8_t> bytes = ReadBuffer(out->GetBuffer());
        if (bytes.size() != size_t(count) * 16) return {};
        std::vector<float> values(size_t(count) * 4);
        std::memcpy(values.data(), bytes.data(), bytes.size());
        return values;
    }
};

class DefineMaskGpuFixture : public HeaderEffectGpuFixture {
protected:
    // The four words the permutation's compute pass writes.
    std::vector<uint32_t> Run(Fwd::ShaderPermutation* permutation)
    {
        Tessarine::Core::Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
        EXPECT_TRUE(out->Create(4, 4, false, true, nullptr));
        Fwd::BaseShader* shader = permutation->m_shader;
        shader->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
        shader->SetTechnique(permutation->GetTechniqueForPass(0));
        shader->DispatchAllPasses(*m_context, 1, 1, 1);
        std::vector<uint8_t> bytes = ReadBuffer(out->GetBuffer());
        std::vector<uint32_t> words(4);
        std::memcpy(words.data(), bytes.data(), 16);
        return words;
    }
};

} // namespace TessTest
