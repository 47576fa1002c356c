#pragma once
// Meshing tests: trees of modelling nodes under a plain root, stand-in
// nodes for kinds whose classes live elsewhere, and the compute harness that
// evaluates a tree's generated distance function at a list of points.

#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwd/meshingbase/MeshingDummyNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/meshing/MeshingRootNode.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

namespace Fwd = Tessarine::Fwd;
namespace Scenegraph = Tessarine::Scenegraph;

// A modelling node of any kind by its type-id factor: fills the options it
// is given and emits a fixed fragment.
class MeshingStandInNode : public Fwd::MeshingBaseNode {
public:
    explicit MeshingStandInNode(uint32_t factor) : m_typeId(Fwd::MeshingBaseNode::kTypeId * factor) {}
    uint32_t GetTypeId() const override { return m_typeId; }
    bool HasGeneratorData() const override { return m_hasData; }
    void FillGeneratorRecord(Fwd::MeshingNodeRecord& record) const override
    {
        record.option0 = m_options[0];
        record.option1 = m_options[1];
        record.option2 = m_options[2];
        record.texts[Fwd::MeshingNodeRecord::kEditableCode] = m_code;
    }
    std::string GenerateFragment(Fwd::ProceduralShaderGenerator&, const Fwd::MeshingNodeRecord&, bool) override
    {
        return m_fragment;
    }

    uint32_t m_typeId;
    bool m_hasData = true;
    int32_t m_options[3] = {0, 0, 0};
    std::string m_code;
    std::string m_fragment;
};

// A plain root and the nodes under it, owned here. Every node is in its
// time range (0 to 1000 s) unless a test moves it.
struct MeshingTree {
    Fwd::MeshingRootNode root;
    std::vector<std::unique_ptr<Scenegraph::BaseNode>> nodes;

    template <class T, class... Args>
    T& Add(Scenegraph::BaseNode* parent, Args&&... args)
    {
        nodes.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        T& node = static_cast<T&>(*nodes.back());
        node.SetEndTime(100000);
        // Envelopes hold their defaults until something evaluates them.
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        (parent ? parent : &root)->AddChild(&node);
        return node;
    }
    Fwd::MeshingPrimitiveNode& Primitive(Scenegraph::BaseNode* parent, int32_t shape, int32_t csgMode = 1)
    {
        auto& node = Add<Fwd::MeshingPrimitiveNode>(parent);
        node.m_primitiveType = shape;
        node.m_csgMode = csgMode;
        return node;
    }
    // The generated code of the root's enabled children.
    std::string Generate(Fwd::ProceduralShaderGenerator& generator, bool octree = false, bool worldSpace = true)
    {
        Fwd::ProceduralShaderGenerator::NodeList list;
        for (uint32_t i = 0; i < root.GetNumChildren(); ++i)
            if (root.GetChild(i)->m_enabled) list.PushBack(root.GetChild(i));
        std::string text;
        generator.GenerateShaderCode(text, list, octree, worldSpace);
        return text;
    }
};

// A primitive of a root's tree made by hand: in range (0 to 1000 s), its
// envelopes at their defaults, of the shape, united with the nodes before
// it, added under the root.
inline void MeshingAddPrimitive(Scenegraph::BaseNode& root, Fwd::MeshingPrimitiveNode& node, int32_t shape)
{
    node.SetEndTime(100000);
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    node.m_primitiveType = shape;
    node.m_csgMode = Fwd::kCsgUnion;
    root.AddChild(&node);
}

// The world matrix scale x rotation(heading about y) x translation, the way
// a node's transform composes.
inline Tessarine::Core::Matrix44 MeshingTransform(float scale, float heading, float tx, float ty, float tz)
{
    Tessarine::Core::Matrix44 m;
    const float c = std::cos(heading), s = std::sin(heading);
    m.m[0][0] = scale * c;
    m.m[0][2] = -scale * s;
    m.m[2][0] = scale * s;
    m.m[2][2] = scale * c;
    m.m[1][1] = scale;
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    m.m[3][2] = tz;
    return m;
}

// 4,096 points spread through the cube -r..r (fixed sequence).
inline std::vector<std::array<float, 4>> MeshingHarnessPoints(float r)
{
    std::vector<std::array<float, 4>> points(4096);
    uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (auto& p : points) p = {(next() * 2 - 1) * r, (next() * 2 - 1) * r, (next() * 2 - 1) * r, 1.0f};
    return points;
}

// A template effect known by its source only (never compiled on its own).
inline Tessarine::Core::Ref<Fwd::BaseShader> MeshingTemplate(const std::string& dataName)
{
    const std::string source = ReadTestData(dataName);
    Tessarine::Core::Ref<Fwd::BaseShader> shader(new Fwd::BaseShader());
    Fwd::ShaderInclude include;
    EXPECT_TRUE(shader->Preprocess(dataName, source.c_str(), source.size(), &include, nullptr)) << dataName;
    return shader;
}

// What the harness wrote for one point.
struct MeshingSample {
    float distance;
    std::array<float, 4> colour;
};

class MeshingHarnessGpuFixture : public FwdGpuFixture {
protected:
    static constexpr uint32_t kPoints = 4096;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_template = MeshingTemplate("meshing/distance-harness.fx");
        m_context->m_time = 1.0f;
    }
    void TearDown() override
    {
        m_template.Reset();
        FwdGpuFixture::TearDown();
    }

    // Compiles the tree (when it changed) and runs the harness at the
    // points; empty when there is no shader or technique.
    std::vector<MeshingSample> Evaluate(MeshingTree& tree, const std::vector<std::array<float, 4>>& points)
    {
        return Evaluate(tree.root, points);
    }
    std::vector<MeshingSample> Evaluate(Fwd::MeshingBaseRootNode& root, const std::vector<std::array<float, 4>>& points)
    {
        Fwd::ProceduralShaderGenerator& generator = root.GetGenerator();
        if (generator.NeedsRecompile(m_template.Get(), &root))
            generator.CompileForChildren(m_template.Get(), &root, false, true);
        Fwd::BaseShader* shader = generator.GetShader();
        if (!shader || !shader->GetTechnique("Run") || points.size() != kPoints) return {};
        m_context->m_world.SetIdentity();
        generator.SetNodeParameters(m_context.get(), &root, nullptr);

        Tessarine::Core::Ref<D3D11::StructuredBuffer> in(new D3D11::StructuredBuffer());
        Tessarine::Core::Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
        if (!in->Create(kPoints, 16, false, false, points.data())
            || !out->Create(kPoints * 2, 16, false, true, nullptr))
            return {};
        shader->GetVariableByName("HarnessPoints")->SetStructuredBuffer(in.Get());
        shader->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
        if (!shader->SetTechnique(shader->GetTechnique("Run"))) return {};
        shader->DispatchAllPasses(*m_context, kPoints / 64, 1, 1);
        const std::vector<uint8_t> bytes = ReadBuffer(out->GetBuffer());
        if (bytes.size() != size_t(kPoints) * 32) return {};
        std::vector<MeshingSample> samples(kPoints);
        for (uint32_t i = 0; i < kPoints; ++i) {
            std::memcpy(&samples[i].distance, bytes.data() + i * 32, 4);
            std::memcpy(samples[i].colour.data(), bytes.data() + i * 32 + 16, 16);
        }
        return samples;
    }

    Tessarine::Core::Ref<Fwd::BaseShader> m_template;
};

} // namespace TessTest
