#pragma once
// Uber-shader tests: an effect whose compute pass writes back the defines
// it was compiled with, and the fixture that runs one of its permutations.

#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/BaseShader.h"
#include "fwd/Shader.h"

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

class DefineMaskGpuFixture : public FwdGpuFixture {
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
