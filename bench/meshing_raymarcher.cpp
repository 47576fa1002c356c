// The ray-marching root at 1920 x 1080 on a tree of five shapes (sphere,
// box, torus, cylinder and cone side by side), into four G-buffer targets
// and a depth buffer, waited for with an event query (llvmpipe runs the
// passes on the CPU's cores):
//   Floor     one full-screen pass writing the same targets after a single
//             evaluation of the generated function per pixel;
//   RayMarch  the pre-pass at an eighth of the resolution and the
//             "RayMarchGBuffer" march. Aim: within 25 floors.
#include "ComputeBenchDevice.h"
#include "core/system/Ref.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/meshing/MeshingRaymarcherNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

// The colour targets, the depth buffer, the projection's aspect ratio and the floor's viewport all
// take their size from this pair, so a new resolution is set here alone.
constexpr uint32_t kRaymarchWidth = 1920, kRaymarchHeight = 1080;

// An unreadable file gives an empty string rather than an error, so the caller has to test for
// empty.
std::string ReadRaymarcherBenchData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds what both benchmarks share: the camera, the tree of five shapes, the floor effect built
// from that same tree, and the targets. Each benchmark makes its own frame, calls Create, then
// Push once before its timed loop, and pops the targets after it.
class RaymarcherBenchFrame : public TessBench::ComputeBenchDevice {
public:
    // Stops at the first step that fails and returns false. What was made up to then stays in the
    // members for the destructor, and the frame must not be drawn with.
    bool Create()
    {
        if (!ComputeBenchDevice::Create()) return false;
        // A camera 3 units before the shapes, zoom 1.6 (x scaled by the
        // aspect ratio).
        Core::Matrix44 view, projection;
        const float n = 0.5f, f = 20.0f;
        // Row 3 holds the translation, so a shape at world z = 0 lies at view z = 3.
        view.m[3][2] = 3.0f;
        // 1.6 * 1080 / 1920 = 0.9, against 1.6 for y, which keeps the shapes undistorted on the
        // wide target.
        projection.m[0][0] = 1.6f * float(kRaymarchHeight) / float(kRaymarchWidth);
        projection.m[1][1] = 1.6f;
        // With the term in row 3 this maps view depth n..f to 0..1. At z = 0.5: 0.5 * 1.0256 -
        // 0.5128 = 0. At z = 20: (20.5128 - 0.5128) / 20 = 1.
        projection.m[2][2] = f / (f - n);
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -n * f / (f - n);
        // Together with the 1 in m[2][3] this makes w exactly the view z; a 1 left here would give
        // z + 1 and spoil the perspective divide.
        projection.m[3][3] = 0.0f;
        m_context->m_view = view;
        m_context->m_projection = projection;
        m_context->m_nearPlane = n;
        m_context->m_farPlane = f;
        m_context->UpdateViewMatrices();
        m_context->m_time = 1.0f;

        m_root = std::make_unique<Fwd::MeshingRaymarcherNode>();
        const int32_t shapes[5] = {Fwd::MeshingPrimitiveNode::kSphere, Fwd::MeshingPrimitiveNode::kBox,
                                   Fwd::MeshingPrimitiveNode::kTorus, Fwd::MeshingPrimitiveNode::kCylinder,
                                   Fwd::MeshingPrimitiveNode::kCone};
        for (int i = 0; i < 5; ++i) {
            auto node = std::make_unique<Fwd::MeshingPrimitiveNode>();
            node->SetEndTime(100000);
            Scenegraph::EnvelopeList envelopes;
            node->GetEnvelopes(envelopes);
            for (uint32_t k = 0; k < envelopes.GetCount(); ++k) envelopes[k]->SetValue(envelopes[k]->GetDefaultValue());
            node->m_primitiveType = shapes[i];
            node->m_csgMode = Fwd::kCsgUnion;
            // A uniform scale of 0.3 on the diagonal, with the position in row 3 as in the view
            // matrix.
            node->m_worldMatrix.m[0][0] = node->m_worldMatrix.m[1][1] = node->m_worldMatrix.m[2][2] = 0.3f;
            // The centres come to x = -1.4, -0.7, 0, 0.7 and 1.4. The outermost project to 0.9 *
            // 1.4 / 3 = 0.42, well inside the screen edge at 1.
            node->m_worldMatrix.m[3][0] = float(i - 2) * 0.7f;
            // The root is handed a plain pointer while m_nodes keeps the ownership; moving the
            // unique_ptr afterwards leaves the node at the same address.
            m_root->AddChild(node.get());
            m_nodes.push_back(std::move(node));
        }
        // Has to follow the loop above, since the distance function is generated from the children
        // the root has at this point.
        if (!m_root->PrepareGeneratedShader(false, true)) return false;

        // The floor: its template compiled with the same tree.
        const std::string floor = ReadRaymarcherBenchData("meshing/raymarch-floor.fx");
        Fwd::ShaderInclude include;
        m_floorTemplate = Core::Ref<Fwd::BaseShader>(new Fwd::BaseShader());
        if (floor.empty()
            || !m_floorTemplate->Preprocess("raymarch-floor.fx", floor.c_str(), floor.size(), &include, nullptr))
            return false;
        // A second generator walks the same root, so the floor evaluates the same five shapes as
        // the march and the two times can be compared.
        m_floor.CompileForChildren(m_floorTemplate.Get(), m_root.get(), false, true);
        if (!m_floor.GetShader() || !m_floor.GetShader()->GetTechnique("Floor")) return false;

        // The order is the order of the target slots bound in Push. A pixel takes 4 + 8 + 4 + 8 =
        // 24 bytes, about 50 MB for the four targets.
        const Gpu::Format formats[4] = {Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                        Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R16G16B16A16_FLOAT};
        for (int i = 0; i < 4; ++i) {
            m_targets[i] = Core::Ref<D3D11::RenderTarget>(new D3D11::RenderTarget());
            if (!m_targets[i]->Create(kRaymarchWidth, kRaymarchHeight, formats[i], 1)) return false;
        }
        m_depth = Core::Ref<D3D11::DepthStencil>(new D3D11::DepthStencil());
        m_materials = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        // One zero-filled record, sized from the shared structure so that the buffer's stride
        // follows it if its fields change.
        std::vector<uint8_t> record(sizeof(Fwd::ShaderShared::MaterialProperties), 0);
        return m_depth->Create(kRaymarchWidth, kRaymarchHeight, Gpu::FORMAT_D32_FLOAT, 1)
               && m_materials->Create(1, uint32_t(record.size()), false, false, record.data());
    }
    // The root goes before the nodes it was given pointers to. The body runs before the base class
    // destructor, so these resources are released ahead of what the base holds.
    ~RaymarcherBenchFrame()
    {
        m_root.reset();
        m_nodes.clear();
        m_floorTemplate.Reset();
        m_materials.Reset();
        m_depth.Reset();
        for (auto& target : m_targets) target.Reset();
    }
    // The G-buffer bound with a cleared depth buffer.
    void Push()
    {
        // 1 is the depth of the far plane under the projection set in Create.
        m_depth->Clear(1.0f);
        D3D11::RenderTarget* targets[4] = {m_targets[0].Get(), m_targets[1].Get(), m_targets[2].Get(),
                                           m_targets[3].Get()};
        m_device->PushRenderTargets(targets, 4, m_depth.Get(), false);
    }

    std::unique_ptr<Fwd::MeshingRaymarcherNode> m_root;
    std::vector<std::unique_ptr<Fwd::MeshingPrimitiveNode>> m_nodes;
    Fwd::ProceduralShaderGenerator m_floor;
    Core::Ref<Fwd::BaseShader> m_floorTemplate;
    Core::Ref<D3D11::RenderTarget> m_targets[4];
    Core::Ref<D3D11::DepthStencil> m_depth;
    Core::Ref<D3D11::StructuredBuffer> m_materials;
};

void BM_RaymarcherFloor(benchmark::State& state)
{
    RaymarcherBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device, tree shader or floor effect");
        return;
    }
    Fwd::BaseShader* shader = frame.m_floor.GetShader();
    frame.Push();
    const float viewport[2] = {float(kRaymarchWidth), float(kRaymarchHeight)};
    for (auto _ : state) {
        // Inside the loop, so the cost of setting the tree's parameters counts towards the floor.
        frame.m_floor.SetNodeParameters(frame.m_context.get(), frame.m_root.get(), nullptr);
        Fwd::MeshingPass::SetViewportSize(shader, viewport);
        Fwd::MeshingPass::DrawFullScreen(frame.m_context.get(), shader, "Floor");
        // Without the wait an iteration would time little more than the submission of the draw.
        frame.Wait();
    }
    frame.m_device->PopRenderTargets();
}
// Real time is used because the passes run on the rasterizer's worker threads, which the CPU time
// of the calling thread would not show.
BENCHMARK(BM_RaymarcherFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RaymarcherRayMarch(benchmark::State& state)
{
    RaymarcherBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no device, tree shader or floor effect");
        return;
    }
    Fwd::BaseShader* shader = frame.m_root->GetGenerator().GetShader();
    // The march uses the root's own generated effect, not the floor's, and the material buffer is
    // bound to it once, ahead of the timing.
    shader->GetVariableBySemantic("MATERIALPARAMETERSBUFFER")->SetStructuredBuffer(frame.m_materials.Get());
    frame.Push();
    for (auto _ : state) {
        // The pre-pass comes first and is timed together with the march; an eighth of the
        // resolution is 240 x 135.
        frame.m_root->EvaluatePreRay(frame.m_context.get());
        frame.m_root->RayMarchMeshing(frame.m_context.get(), -5);
        frame.Wait();
    }
    frame.m_device->PopRenderTargets();
}
BENCHMARK(BM_RaymarcherRayMarch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
