#pragma once
// Tests of the sampled, noise and point kinds: trees under a plain root
// whose nodes the test owns, evaluated through the meshing compute harness
// at short lists of points with the shared noise textures bound.
#include "MeshingNoiseReference.h"
#include "MeshingTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/NoiseTextures.h"
#include "scenegraph/BaseNode.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

using MeshingPoint = std::array<float, 3>;

class MeshingKindsFixture : public MeshingHarnessGpuFixture {
protected:
    void SetUp() override
    {
        MeshingHarnessGpuFixture::SetUp();
        m_noise = std::make_unique<Fwd::NoiseTextures>();
    }
    void TearDown() override
    {
        m_noise.reset();
        MeshingHarnessGpuFixture::TearDown();
    }

    // Puts a node's time range around every time the tests use.
    static void AlwaysInRange(Scenegraph::BaseNode& node)
    {
        node.m_startTime = -100000;
        node.m_endTime = 100000;
    }

    // Rebuilds and compiles the tree when it changed; true when the
    // compiled effect has the harness technique.
    bool CompileTree(Fwd::MeshingBaseRootNode& root)
    {
        Fwd::ProceduralShaderGenerator& generator = root.GetGenerator();
        if (generator.NeedsRecompile(m_template, &root)) generator.CompileForChildren(m_template, &root, false, true);
        return generator.GetShader() && generator.GetShader()->GetTechnique("Run");
    }

    // The tree's distance and colour at each point (empty, with a failure,
    // when it does not compile).
    std::vector<MeshingSample> Evaluate(Fwd::MeshingBaseRootNode& root, const std::vector<std::array<float, 3>>& points)
    {
        if (!CompileTree(root)) {
            Fwd::BaseShader* shader = root.GetGenerator().GetShader();
            ADD_FAILURE() << "the tree does not compile: " << (shader ? shader->GetErrors() : "");
            return {};
        }
        m_noise->Bind(root.GetGenerator().GetShader());
        std::vector<std::array<float, 4>> padded(kPoints, {0, 0, 0, 1});
        for (size_t i = 0; i < points.size() && i < kPoints; ++i)
            padded[i] = {points[i][0], points[i][1], points[i][2], 1.0f};
        std::vector<MeshingSample> samples = MeshingHarnessGpuFixture::Evaluate(root, padded);
        samples.resize(samples.empty() ? 0 : points.size());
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

    std::unique_ptr<Fwd::NoiseTextures> m_noise;
};

} // namespace TessTest
