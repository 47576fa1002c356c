#pragma once
// Meshing-kind tests: trees under a plain procedural root, compiled in front
// of tests/data/meshing/meshing-kinds-harness.fx (a compute technique that
// evaluates the generated distance function at given world positions), with
// the shared noise textures bound, evaluated at a list of points.
#include "MeshingNoiseReference.h"

#include "../FwdTestSupport.h"

#include "core/system/Ref.h"
#include "fwd/geometry/NoiseTextures.h"
#include "fwd/meshing/MeshingRootNode.h"
#include "fwd/meshing/ProceduralShaderGenerator.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "scenegraph/BaseNode.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace TessTest {

struct MeshingSample {
    float distance;
    std::array<float, 4> colour;
    std::array<float, 2> uv;
};

class MeshingKindsFixture : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const std::string source = ReadTestData("meshing/meshing-kinds-harness.fx");
        ASSERT_FALSE(source.empty());
        Fwd::ShaderInclude include;
        m_template.Reset(new Fwd::BaseShader());
        ASSERT_TRUE(m_template->Preprocess("meshing-kinds-harness.fx", source.c_str(), source.size(), &include, nullptr));
        m_noise = std::make_unique<Fwd::NoiseTextures>();
        m_context->m_time = 0.0f;
    }
    void TearDown() override
    {
        m_noise.reset();
        m_template.Reset();
        FwdGpuFixture::TearDown();
    }

    // Puts a node's time range around every time the tests use.
    static void AlwaysInRange(Tessarine::Scenegraph::BaseNode& node)
    {
        node.m_startTime = -100000;
        node.m_endTime = 100000;
    }

    // Rebuilds and compiles the tree when it changed; true when the compiled
    // effect has the harness technique.
    bool CompileTree(Fwd::MeshingBaseRootNode& root)
    {
        Fwd::ProceduralShaderGenerator& generator = root.GetGenerator();
        if (generator.NeedsRecompile(m_template, &root)) generator.CompileForChildren(m_template, &root, false, true);
        return generator.GetShader() && generator.GetShader()->GetTechnique("Evaluate");
    }

    // The tree's distance, colour and uv at each point (empty when it does
    // not compile).
    std::vector<MeshingSample> Evaluate(Fwd::MeshingBaseRootNode& root, const std::vector<std::array<float, 3>>& points)
    {
        if (!CompileTree(root)) {
            ADD_FAILURE() << "the tree does not compile: "
                          << (root.GetGenerator().GetShader() ? root.GetGenerator().GetShader()->GetErrors() : "");
            return {};
        }
        Fwd::BaseShader* shader = root.GetGenerator().GetShader();
        m_context->m_world.SetIdentity();
        root.GetGenerator().SetNodeParameters(m_context.get(), &root, nullptr);
        m_noise->Bind(shader);
        std::vector<float> float4s;
        for (const auto& p : points) float4s.insert(float4s.end(), {p[0], p[1], p[2], 1.0f});
        TestMesh buffers;
        D3D11::StructuredBuffer* input = buffers.Make(float4s);
        Tessarine::Core::Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
        if (!out->Create(uint32_t(points.size() * 2), 16, false, true, nullptr)) return {};
        shader->GetVariableByName("HarnessPoints")->SetStructuredBuffer(input);
        shader->GetVariableByName("HarnessOut")->SetUnorderedAccessView(out->GetUnorderedAccessView());
        shader->GetVariableByName("HarnessPointCount")->SetUInt(uint32_t(points.size()));
        if (!shader->SetTechnique(shader->GetTechnique("Evaluate"))) return {};
        shader->DispatchAllPasses(*m_context, uint32_t(points.size() + 63) / 64, 1, 1);
        const std::vector<uint8_t> bytes = ReadBuffer(out->GetBuffer());
        std::vector<float> v(bytes.size() / 4);
        std::memcpy(v.data(), bytes.data(), bytes.size());
        std::vector<MeshingSample> samples(points.size());
        for (size_t i = 0; i < samples.size() && 8 * i + 7 < v.size(); ++i)
            samples[i] = {v[8 * i], {v[8 * i + 1], v[8 * i + 2], v[8 * i + 3], v[8 * i + 6]}, {v[8 * i + 4], v[8 * i + 5]}};
        return samples;
    }

    // Volumes the render-target cache lends out now.
    int LentVolumes()
    {
        int n = 0;
        for (auto* entry : m_device->GetRenderTargetCache()->GetVolumeTextureList()) n += entry->IsLocked();
        return n;
    }

    // Points spread over the cube of half-size `extent` around the origin.
    static std::vector<std::array<float, 3>> SpreadPoints(size_t count, float extent)
    {
        std::vector<std::array<float, 3>> points;
        for (size_t i = 0; i < count; ++i) {
            const float t = float(i);
            points.push_back({(std::fmod(t * 0.618034f, 1.0f) * 2.0f - 1.0f) * extent,
                              (std::fmod(t * 0.414214f + 0.3f, 1.0f) * 2.0f - 1.0f) * extent,
                              (std::fmod(t * 0.732051f + 0.7f, 1.0f) * 2.0f - 1.0f) * extent});
        }
        return points;
    }

    Tessarine::Core::Ref<Fwd::BaseShader> m_template;
    std::unique_ptr<Fwd::NoiseTextures> m_noise;
};

} // namespace TessTest
