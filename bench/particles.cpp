// A million live GPU particles (1,048,576 slots) of a 3D grid emitter,
// pushed by a velocity affector and drawn by the point renderer into a
// 640 x 360 target, as single-pixel points and as sprites. Each phase is
// waited for with an event query (llvmpipe runs the passes on the CPU's
// cores) and reported per particle:
//   Floor        one compute pass over the slots reading position-life and
//                velocity-time and writing position-life, the least an
//                update can cost;
//   Update       the system's step: affector, integration, respawn list,
//                emitters, shading (phase 0);
//   Draw         the point renderer's main pass: its records, view culling,
//                depth sort and the sorted draw, which the renderer does
//                together inside its draw (phase 1);
//   Both         the step and the main pass of one frame (phase 2).
// The measured phase's passes are reported from the GPU timer, in ms per
// step, with the step's time outside them (GpuSections.h).
// Births: 100,000 births a step into a system of 131,072 slots whose
// particles all die within the step, from the primitive emitter (a point),
// from a 1920 x 1080 image (every pixel passing) and from a mesh of
// 100,352 triangles (a 224 x 224 grid of quads), reported per birth; the
// whole step is timed, so the update's share is the same for the three.
#include "BenchDevice.h"
#include "GpuSections.h"
#include "core/math/Matrix44.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/Query.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUImageEmitterNode.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/shaders/particles/ParticlePointRecord.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwd/particles/ParticleGPUAttributeShadingNode.h"
#include "fwd/particles/ParticleGPUDensityShadingNode.h"
#include "fwd/particles/ParticleGPUDistanceShadingNode.h"
#include "fwd/particles/ParticleGPUImageShadingNode.h"
#include "fwd/particles/ParticleGPUKeyedColourShadingNode.h"
#include "fwd/particles/ParticleGPULifeColourAffectorNode.h"
#include "fwd/particles/ParticleGPULightingShadingNode.h"
#include "fwd/particles/ParticleGPUNoiseShadingNode.h"
#include "fwd/particles/ParticleGPUVolumeShadowShadingNode.h"
#include "fwd/particles/ParticleGPUVoxelConeShadingNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"
#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"
#include "fwd/particles/ParticleGPUForceAffectorNode.h"
#include "fwd/particles/ParticleGPUSplineAffectorNode.h"
#include "fwd/particles/ParticleGPUSpringAffectorNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

// 2^20, which factors as 1024 x 1024 and as 128 x 128 x 64, so the lattices laid out further down
// fill the slots without a remainder. It also divides evenly by 4 for the floor's cell count and
// by 64 for the group count of the cloth floor.
constexpr uint32_t kSlots = 1048576;
// 100 x 100 x 100, the cells of the grid emitter, and the default divisor of PerParticle. It
// leaves 48,576 of the kSlots slots without a particle in the emitter's scene.
constexpr uint32_t kLive = 1000000;
constexpr uint32_t kWidth = 640, kHeight = 360;
// Seconds. The same value drives the node system's clock, the time step handed to kernels and the
// TIMEDELTA of the floor passes, so a measured pass and its floor work on one step length.
constexpr float kStep = 1.0f / 60.0f;

// Puts each envelope of the node at its default value. It overwrites what was there, so the
// benchmarks call it first and set their own values afterwards; called later it would wipe those
// out.
void SettleEnvelopes(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
}

// The device, the manager, a 640 x 360 target and a camera 10 units back.
class ParticleBenchFrame {
public:
    // Builds the frame in dependency order: device, manager, targets, context, query, and at last
    // the push of the targets. It returns false at the first step that fails, and the benchmarks
    // then skip themselves with an error rather than measure anything.
    bool Create()
    {
        m_device = std::make_unique<D3D11::RenderDevice>();
        if (!TessBench::CreateBenchRenderDevice(*m_device) || !m_device->GetRenderTargetCache()) return false;
        // Taken here and handed back by Release in the destructor; the context below only keeps a
        // plain pointer to it.
        m_manager = Fwd::RenderManager::Acquire();
        m_target = Core::Ref<D3D11::RenderTarget>(new D3D11::RenderTarget());
        m_depth = Core::Ref<D3D11::DepthStencil>(new D3D11::DepthStencil());
        if (!m_target->Create(kWidth, kHeight, Gpu::FORMAT_R8G8B8A8_UNORM, 1)
            || !m_depth->Create(kWidth, kHeight, Gpu::FORMAT_D24_UNORM_S8_UINT, 1))
            return false;
        m_context = std::make_unique<Fwd::RenderContext>();
        m_context->BeginFrame();
        m_context->m_frameWidth = kWidth;
        m_context->m_frameHeight = kHeight;
        m_context->m_renderManager = m_manager;
        m_context->m_view.SetIdentity();
        // Vectors are rows here, so the translation sits in the fourth row. The world origin lands
        // at view depth 10, and the emitter's grid, which spans -2 to 2, at depths 8 to 12, well
        // inside the near and far planes of 0.1 and 100.
        m_context->m_view.m[3][2] = 10.0f;
        // With f at 1.5 and an aspect of 16:9, a point 2 units to the side at depth 10 gets x = 2
        // * 0.84375 / 10, about 0.169, which is 54 pixels from the centre of the 640. Two units up
        // give 0.3 of 180 rows, 54 pixels again.
        const float nearZ = 0.1f, farZ = 100.0f, f = 1.5f, aspect = float(kWidth) / float(kHeight);
        Core::Matrix44& p = m_context->m_projection;
        p.SetIdentity();
        p.m[0][0] = f / aspect;
        p.m[1][1] = f;
        // Together with m[3][2] this maps depth to 0..1. At z = 0.1 the two terms cancel to 0; at
        // z = 100 they give 10000 / 99.9 - 10 / 99.9 = 100, which the division by w = 100 turns
        // into 1.
        p.m[2][2] = farZ / (farZ - nearZ);
        // Copies the view depth into w for the perspective division. The 1 that SetIdentity left
        // in m[3][3] has to be cleared below, or w would be the depth plus one.
        p.m[2][3] = 1.0f;
        p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
        p.m[3][3] = 0.0f;
        m_context->UpdateViewMatrices();
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_done.Create(Gpu::QUERY_EVENT);
        D3D11::RenderTarget* target = m_target.Get();
        // The target and depth stay pushed for the life of the frame, so the draws of the
        // benchmarks land in them without binding anything themselves. The destructor takes them
        // off again.
        return m_device->PushRenderTargets(&target, 1, m_depth.Get(), false);
    }
    // The order matters: the targets are popped while they still exist, the context goes before
    // the manager it points to is released, and the references to target and depth are dropped
    // while the device is alive.
    ~ParticleBenchFrame()
    {
        if (m_device && m_target) m_device->PopRenderTargets();
        m_context.reset();
        if (m_manager) m_manager->Release();
        m_target.Reset();
        m_depth.Reset();
    }
    // Waits for everything issued so far.
    bool Wait() { return m_done.End() && m_done.GetResult(); }

    // Declared first and so destroyed last, after the query, the targets and the context made on
    // it.
    std::unique_ptr<D3D11::RenderDevice> m_device;
    // Null until Create has acquired it, which is what the destructor tests before releasing.
    Fwd::RenderManager* m_manager = nullptr;
    std::unique_ptr<Fwd::RenderContext> m_context;
    Core::Ref<D3D11::RenderTarget> m_target;
    Core::Ref<D3D11::DepthStencil> m_depth;
    // An event query that Wait ends and then reads. Reusing one query works because a wait is
    // finished before the next one begins.
    D3D11::Query m_done;
};

// One step of kStep: the system's part of the traversal, then its job.
void StepSystem(Fwd::ParticleGPUNode& system, float& time, Fwd::RenderContext* context, Fwd::RenderManager* manager)
{
    // The clock moves before the step, so the first step of a scene runs at time 1/60 and not at
    // 0.
    time += kStep;
    // The context is shared, the clock is the caller's. Writing the times before each step lets
    // two scenes with clocks of their own be stepped in turn on one context, as BM_Births does.
    context->m_time = context->m_absoluteTime = time;
    context->m_deltaTime = kStep;
    system.Render(context, nullptr);
    // The job comes from the system after its Render call and is run at once on this thread, so
    // when StepSystem returns the work has been issued but not waited for. Callers that time it
    // must call Wait themselves.
    system.GetPreRenderJob()->Execute(context, manager);
}

// The system: a 100 x 100 x 100 grid emitter, a velocity affector and the
// point renderer below it.
class ParticleBenchScene {
public:
    // Settles the envelopes of the four nodes first, then sets the values that differ from the
    // defaults, then joins the nodes and sizes the system. geometry picks points or sprites for
    // the renderer.
    explicit ParticleBenchScene(int32_t geometry)
    {
        // The casts give the list one element type; pointers to four different node classes could
        // not be deduced into a single initializer list.
        for (Scenegraph::BaseNode* node :
             {static_cast<Scenegraph::BaseNode*>(&m_system), static_cast<Scenegraph::BaseNode*>(&m_emitter),
              static_cast<Scenegraph::BaseNode*>(&m_affector), static_cast<Scenegraph::BaseNode*>(&m_renderer)}) {
            // An end time far out keeps the nodes from running out of their time range while a
            // benchmark steps them.
            node->SetEndTime(1000000);
            SettleEnvelopes(*node);
        }
        m_system.m_worldMatrix.SetIdentity();
        m_emitter.m_emitterType = Fwd::ParticleGPUPrimitiveEmitterNode::kGrid3D;
        m_emitter.m_maxParticleCount.SetValue(float(kLive));
        // 1000 seconds against steps of 1/60 is 60,000 steps before a particle dies. With no
        // randomness on the life, the live count stays level over a run, so iterations can be
        // compared.
        m_emitter.m_life.SetValue(1000.0f);
        m_emitter.m_lifeRandomness.SetValue(0.0f);
        m_emitter.m_size.SetValue(2.0f);
        // The whole budget in one step: the grid is full (a million live
        // particles) from the first step on, not a sixtieth more a step.
        m_emitter.m_emissionRate.SetValue(1.0f / kStep);
        m_affector.m_velocityAmount.SetValue(0.5f);
        // Well beyond the emitter's grid, whose corners lie about 3.5 from the centre, so the
        // affector has the whole grid within its radius.
        m_affector.m_radius.SetValue(20.0f);
        m_renderer.m_renderGeometryType = geometry;
        // The children are members of this class, not objects the system owns. The destructor
        // therefore has to take them out of the system before they go.
        m_system.AddChild(&m_emitter);
        m_system.AddChild(&m_affector);
        m_system.AddChild(&m_renderer);
        // Runs after the children are in place; a node added later would need another call for the
        // system to take it up.
        m_system.CollectNodes();
        m_system.SetParticleCount(kSlots);
    }
    // Members are destroyed in reverse order, so the child nodes go before m_system. Clearing the
    // children and collecting once more leaves the system with an empty list instead of pointers
    // to nodes that are gone. After that the renderer's and the system's buffers are released,
    // while the frame's device still exists.
    ~ParticleBenchScene()
    {
        m_system.ClearChildren();
        m_system.CollectNodes();
        m_renderer.ReleaseFrameResources();
        m_system.ReleaseSimulationBuffers();
    }
    void Update(Fwd::RenderContext* context, Fwd::RenderManager* manager)
    {
        StepSystem(m_system, m_time, context, manager);
    }
    // The scene's own clock, advanced by StepSystem and never reset, so a scene cannot be rewound
    // between the warm-up and the measured steps.
    float m_time = 0.0f;
    // Declared ahead of the nodes below it and so destroyed after them.
    Fwd::ParticleGPUNode m_system;
    Fwd::ParticleGPUPrimitiveEmitterNode m_emitter;
    Fwd::ParticleGPUVelocityAffectorNode m_affector;
    Fwd::ParticleGPUSortedPointRenderNode m_renderer;
};

// Returns the whole file as bytes. A file that cannot be opened gives an empty string and no
// error, so the callers check the creation of the effect made from it.
std::string ReadBenchData(const std::string& name)
{
    // Binary mode keeps the length passed on with the source equal to the length on disk, with no
    // line-end translation on Windows.
    std::ifstream in(TessTest::TestDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds per live particle of one iteration (shown with its SI prefix).
void PerParticle(benchmark::State& state, uint32_t live = kLive)
{
    // The rate counter multiplies live by the iterations and divides by the elapsed time;
    // inverting it gives seconds per particle. An iteration of 50 ms over 1,000,000 particles
    // shows as 50n. Benchmarks registered with UseRealTime divide by wall time here too.
    state.counters["per_particle"] = benchmark::Counter(double(live), benchmark::Counter::kIsIterationInvariantRate
                                                                               | benchmark::Counter::kInvert);
}

// Measures the plain floor alone, one dispatch and one wait an iteration. The effect and buffers
// live in an inner block, so they are gone before the frame and its device are.
void BM_Floor(benchmark::State& state)
{
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        Fwd::ShaderInclude include;
        Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        const std::string source = ReadBenchData("fwd/particle-bench-floor.fx");
        // Each of the three holds 16 bytes a slot, 16 MiB in all. They get no initial data, since
        // the cost of moving the bytes is what counts here and not their values.
        Core::Ref<D3D11::StructuredBuffer> positions(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
        Core::Ref<D3D11::StructuredBuffer> velocities(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
        Core::Ref<D3D11::StructuredBuffer> output(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
        if (!effect->CreateFromSource("ParticleBenchFloor.fx", source.c_str(), source.size(), &include, nullptr, 0)
            || !positions || !velocities || !output) {
            state.SkipWithError("the floor pass cannot be made");
            return;
        }
        // Direct3D 11 allows at most 65,535 groups in one dimension, so a slot count is folded
        // into an x by y shape. The shader receives the same x as DISPATCHGROUPCOUNT; that
        // constant and the dispatch must come from one fold.
        const Fwd::ParticleDispatchSize size = Fwd::FoldParticleDispatch(kSlots);
        Fwd::ObjectCompute::Bind(effect.Get(), "POSITIONLIFEBUFFER", positions.Get());
        Fwd::ObjectCompute::Bind(effect.Get(), "VELOCITYTIMEBUFFER", velocities.Get());
        Fwd::ObjectCompute::Bind(effect.Get(), "RWPOSITIONLIFEBUFFER", output.Get());
        Fwd::ObjectCompute::BindUInt(effect.Get(), "DISPATCHGROUPCOUNT", size.x);
        Fwd::ObjectCompute::BindFloat(effect.Get(), "TIMEDELTA", kStep);
        effect->SetTechnique(effect->GetTechnique("Floor"));
        for (auto _ : state) {
            effect->DispatchAllPasses(*frame.m_context, size.x, size.y, 1);
            // Without the wait an iteration would time the submission only. SkipWithError marks
            // the run but does not leave the loop, hence the break.
            if (!frame.Wait()) {
                state.SkipWithError("the pass did not finish");
                break;
            }
        }
        // Takes the output off the effect before the reference to the buffer is dropped at the end
        // of the block.
        Fwd::ObjectCompute::Bind(effect.Get(), "RWPOSITIONLIFEBUFFER", nullptr);
    }
    PerParticle(state);
}

// One pass of the effect's technique over the slots, waited for: its
// milliseconds, negative when it did not finish.
double TimeFloorDispatch(ParticleBenchFrame& frame, Fwd::BaseShader* effect, const Fwd::ParticleDispatchSize& size)
{
    // Wall time from the submission to the end of the wait, so it holds the cost of issuing the
    // pass as well as of running it. Callers keep one-off work such as binding outside the call.
    const auto start = std::chrono::steady_clock::now();
    effect->DispatchAllPasses(*frame.m_context, size.x, size.y, 1);
    // A negative value cannot be a real duration, so the callers pass it up as the sign of failure
    // and check with a plain comparison to 0.
    if (!frame.Wait()) return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The floors of a step over a million slots: "Floor", one pass reading two
// buffers and writing one, "UpdateFloor", the buffer work and the emitter
// count the step's integration must do for each particle,
// "ShadingFloor", the particle buffers the shading pass that follows the
// emitters reads and writes, and the drawing's four ("RecordsFloor",
// "CullFloor", "PlaceFloor", then the device's draw of the entries,
// "PointsDrawFloor" or "SpritesDrawFloor": the bytes the point renderer's
// main pass moves for each particle and the device's least draw of them;
// the effect's own descriptions), over buffers of its own with every
// particle alive, at the places of the scene's grid and, for sprites, of
// the size of the scene's records.
class StepFloorPasses {
public:
    // 262,144 cells, four slots to a cell on average. It sizes the cell count and cell start
    // buffers.
    static constexpr uint32_t kFloorCells = kSlots / 4;
    // Selects what Run does. The first three are one dispatch each; kDrawing is three dispatches
    // followed by a device draw.
    enum Pass { kPlain, kUpdate, kShading, kDrawing };
    // spriteSize: the width and height (two halves) of the scene's records.
    bool Create(int32_t geometry, uint32_t spriteSize)
    {
        // Kept for RunDeviceDraw, which chooses the technique, the topology and the vertex count
        // from it.
        m_singlePixels = geometry == Fwd::ParticleGPUSortedPointRenderNode::kSinglePixelPoints;
        const std::string source = ReadBenchData("fwd/particle-bench-floor.fx");
        m_effect.Reset(new Fwd::BaseShader());
        if (!m_effect->CreateFromSource("ParticleBenchFloor.fx", source.c_str(), source.size(), &m_include, nullptr, 0))
            return false;
        // The grid emitter's places: 100 a side over -2..2 (its size 2).
        std::vector<float> living(size_t(kSlots) * 4, 0.0f);
        // All slots are filled, not just the million of the scene: past kLive the index wraps and
        // the places repeat from the first. Slot 1,048,575 gives k = 48,575, that is column 75,
        // row 85, layer 4, and so the place (1.03, 1.43, -1.84).
        for (uint32_t i = 0; i < kSlots; ++i) {
            const uint32_t k = i % kLive;
            living[4 * size_t(i) + 0] = (float(k % 100) / 99.0f * 2.0f - 1.0f) * 2.0f;
            living[4 * size_t(i) + 1] = (float((k / 100) % 100) / 99.0f * 2.0f - 1.0f) * 2.0f;
            living[4 * size_t(i) + 2] = (float(k / 10000) / 99.0f * 2.0f - 1.0f) * 2.0f;
            living[4 * size_t(i) + 3] = 1000.0f;
        }
        // Only the positions start with data. The two next buffers take the writes of the plain
        // and update floors, which leaves the starting places untouched, so each run of a floor
        // reads the same input.
        for (auto* b : {&m_positions, &m_velocities, &m_motion, &m_nextPositions, &m_nextVelocities})
            b->Reset(Fwd::ObjectCompute::Make(kSlots, 16, b == &m_positions ? living.data() : nullptr, true));
        m_counts.Reset(Fwd::ObjectCompute::Make(256, 4, nullptr, true));
        // Every particle of the first emitter, as in the scene.
        std::vector<uint32_t> firstEmitter(size_t(kSlots) * 4, 0u);
        // Only word 0 of each four-word record is set; the others stay 0.
        for (size_t i = 0; i < firstEmitter.size(); i += 4) firstEmitter[i] = 1u;
        m_properties.Reset(Fwd::ObjectCompute::Make(kSlots, 16, firstEmitter.data(), true));
        m_colours.Reset(Fwd::ObjectCompute::Make(kSlots, 8, nullptr, true));
        m_shaded.Reset(Fwd::ObjectCompute::Make(kSlots, 8, nullptr, true));
        // The drawing's: the particle buffers a record reads, the records
        // (thirteen words), the culled list with its cells and ranks, the
        // cells' counts and starts and the sorted list.
        m_displacements.Reset(Fwd::ObjectCompute::Make(kSlots, 8, nullptr, true));
        // The record's size comes from the normal buffer's second word.
        std::vector<uint32_t> normals(size_t(kSlots) * 2, 0u);
        // Starts at 1 and steps by 2 to reach the second word of each pair. The size arrives
        // already packed and is copied as it is.
        for (size_t i = 1; i < normals.size(); i += 2) normals[i] = spriteSize;
        m_normals.Reset(Fwd::ObjectCompute::Make(kSlots, 8, normals.data(), true));
        m_motionIn.Reset(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
        // 13 words of 4 bytes make the 52 bytes of a record, about 52 MiB over the slots and the
        // largest buffer of the class.
        m_records.Reset(Fwd::ObjectCompute::Make(kSlots, 52, nullptr, true));
        m_culled.Reset(Fwd::ObjectCompute::Make(kSlots, 4, nullptr, true));
        // Two words a slot, the cell and the rank within it, written by the cull floor and read by
        // the placing floor.
        m_cellRanks.Reset(Fwd::ObjectCompute::Make(kSlots, 8, nullptr, true));
        m_cellCounts.Reset(Fwd::ObjectCompute::Make(kFloorCells, 4, nullptr, true));
        m_cellStarts.Reset(Fwd::ObjectCompute::Make(kFloorCells, 4, nullptr, true));
        m_sorted.Reset(Fwd::ObjectCompute::Make(kSlots, 4, nullptr, true));
        // Buffer creation is checked here in one go. A buffer added to the class has to join this
        // list, or a failed creation would pass unnoticed until a floor binds it.
        for (auto* b : {&m_positions, &m_velocities, &m_motion, &m_properties, &m_nextPositions, &m_nextVelocities,
                        &m_counts, &m_colours, &m_shaded, &m_displacements, &m_normals, &m_motionIn, &m_records,
                        &m_culled, &m_cellRanks, &m_cellCounts, &m_cellStarts, &m_sorted})
            if (!*b) return false;
        m_size = Fwd::FoldParticleDispatch(kSlots);
        // The inputs that stay the same over the runs are bound once here. Run binds the outputs,
        // and the drawing stages bind the buffers that change between read and written.
        Fwd::ObjectCompute::Bind(m_effect.Get(), "POSITIONLIFEBUFFER", m_positions.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "VELOCITYTIMEBUFFER", m_velocities.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "PROPERTYBUFFER", m_properties.Get());
        Fwd::ObjectCompute::BindUInt(m_effect.Get(), "DISPATCHGROUPCOUNT", m_size.x);
        Fwd::ObjectCompute::BindFloat(m_effect.Get(), "TIMEDELTA", kStep);
        Fwd::ObjectCompute::Bind(m_effect.Get(), "COLOURBUFFER", m_colours.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "DISPLACEMENTBUFFER", m_displacements.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "PARTICLENORMALBUFFER", m_normals.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "MOTIONBUFFER", m_motionIn.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "FLOORCELLSTARTBUFFER", m_cellStarts.Get());
        // Looked up now so that a missing technique makes Create fail with a clear message,
        // instead of handing a null technique to SetTechnique in the middle of a measurement.
        for (const char* technique : {"Floor", "UpdateFloor", "ShadingFloor", "RecordsFloor", "CullFloor", "PlaceFloor",
                                      "PointsDrawFloor", "SpritesDrawFloor"})
            if (!m_effect->GetTechnique(technique)) return false;
        return true;
    }
    // The outputs are taken off the effect before the members release the buffers. There is
    // nothing to do when Create was never called, since there is no effect then.
    ~StepFloorPasses()
    {
        if (!m_effect) return;
        for (const char* target : {"RWPOSITIONLIFEBUFFER", "RWNEXTPOSITIONLIFEBUFFER", "RWNEXTVELOCITYTIMEBUFFER",
                                   "RWMOTIONBUFFER", "RWEMITTERPARTICLECOUNTSBUFFER", "RWSHADEDCOLOURBUFFER"})
            Fwd::ObjectCompute::Bind(m_effect.Get(), target, nullptr);
        UnbindDrawing();
    }
    // One pass, timed as TimeFloorDispatch; the drawing's four passes
    // together, each timed so.
    double Run(ParticleBenchFrame& frame, Pass pass)
    {
        // The device draw runs only when the compute stages finished, because it reads the sorted
        // list and the records they write. If either part fails the result is -1; otherwise 12 ms
        // of compute and 8 ms of drawing come back as 20.
        if (pass == kDrawing) {
            const double computed = RunDrawing(frame);
            const double drawn = computed >= 0.0 ? RunDeviceDraw(frame) : 0.0;
            // Stored even when the draw failed, so it may be negative. The caller tests the result
            // of Run before adding this to its sums.
            m_lastDeviceDrawMs = drawn;
            return computed < 0.0 || drawn < 0.0 ? -1.0 : computed + drawn;
        }
        // Each pass binds the outputs its technique writes. The update floor has four of them:
        // positions, velocities, motion and the emitters' counts.
        if (pass == kUpdate) {
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWNEXTPOSITIONLIFEBUFFER", m_nextPositions.Get());
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWNEXTVELOCITYTIMEBUFFER", m_nextVelocities.Get());
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWMOTIONBUFFER", m_motion.Get());
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWEMITTERPARTICLECOUNTSBUFFER", m_counts.Get());
        } else if (pass == kShading) {
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWSHADEDCOLOURBUFFER", m_shaded.Get());
        } else {
            // Writes to the next buffer and not over m_positions, which the same pass reads.
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWPOSITIONLIFEBUFFER", m_nextPositions.Get());
        }
        m_effect->SetTechnique(
                m_effect->GetTechnique(pass == kUpdate ? "UpdateFloor" : pass == kShading ? "ShadingFloor" : "Floor"));
        return TimeFloorDispatch(frame, m_effect.Get(), m_size);
    }

private:
    // Direct3D 11 does not let a buffer be bound for reading and for writing at the same time. The
    // drawing's buffers change from one role to the other between stages, so both names of each
    // are cleared in between. FLOORCELLSTARTBUFFER is not listed: Create binds it once and it
    // stays.
    void UnbindDrawing()
    {
        for (const char* s : {"RWFLOORRECORDBUFFER", "FLOORRECORDBUFFER", "RWFLOORCULLEDBUFFER", "FLOORCULLEDBUFFER",
                              "RWFLOORCELLRANKBUFFER", "FLOORCELLRANKBUFFER", "RWFLOORCELLCOUNTBUFFER",
                              "RWFLOORSORTEDBUFFER", "FLOORSORTEDBUFFER"})
            Fwd::ObjectCompute::Bind(m_effect.Get(), s, nullptr);
    }
    // Each pass binds what it writes and reads what the one before wrote.
    double RunDrawing(ParticleBenchFrame& frame)
    {
        // One row of the table below: a technique with up to two buffers it reads and two it
        // writes. A null name marks an unused place, which the empty braces produce.
        struct Stage {
            const char* technique;
            const char* read[2];
            D3D11::StructuredBuffer* readBuffers[2];
            const char* written[2];
            D3D11::StructuredBuffer* writtenBuffers[2];
        };
        // The order is the data flow: records first, then the culled list with its cells and ranks
        // made from the records, then the sorted list made from both. Reordering the rows would
        // make a stage read what the previous iteration left. The row index is also the index into
        // m_lastStageMs.
        const Stage stages[] = {
                {"RecordsFloor", {}, {}, {"RWFLOORRECORDBUFFER"}, {m_records.Get()}},
                {"CullFloor",
                 {"FLOORRECORDBUFFER"},
                 {m_records.Get()},
                 {"RWFLOORCULLEDBUFFER", "RWFLOORCELLRANKBUFFER"},
                 {m_culled.Get(), m_cellRanks.Get()}},
                {"PlaceFloor",
                 {"FLOORCULLEDBUFFER", "FLOORCELLRANKBUFFER"},
                 {m_culled.Get(), m_cellRanks.Get()},
                 {"RWFLOORSORTEDBUFFER"},
                 {m_sorted.Get()}},
        };
        const size_t count = std::size(stages);
        Fwd::ObjectCompute::Bind(m_effect.Get(), "RWFLOORCELLCOUNTBUFFER", m_cellCounts.Get());
        double total = 0.0;
        for (size_t s = 0; s < count; ++s) {
            const Stage& stage = stages[s];
            // Drops the write bindings of the stage before, whose outputs this stage may read. It
            // clears the cell counts as well, which is why they are bound again on the next line.
            UnbindDrawing();
            Fwd::ObjectCompute::Bind(m_effect.Get(), "RWFLOORCELLCOUNTBUFFER", m_cellCounts.Get());
            for (int k = 0; k < 2; ++k) {
                if (stage.read[k]) Fwd::ObjectCompute::Bind(m_effect.Get(), stage.read[k], stage.readBuffers[k]);
                if (stage.written[k])
                    Fwd::ObjectCompute::Bind(m_effect.Get(), stage.written[k], stage.writtenBuffers[k]);
            }
            m_effect->SetTechnique(m_effect->GetTechnique(stage.technique));
            const double ms = TimeFloorDispatch(frame, m_effect.Get(), m_size);
            // A failed stage ends the chain, as the next one would read its output. The entries of
            // m_lastStageMs from this stage on then keep their earlier values, so they mean
            // something only after a run that succeeded.
            if (ms < 0.0) return ms;
            m_lastStageMs[s] = ms;
            total += ms;
        }
        // Leaves the records and the sorted list free of write bindings, so that RunDeviceDraw can
        // bind them for reading.
        UnbindDrawing();
        return total;
    }
    // The sorted entries drawn as points or sprites into the frame's target
    // and depth with the frame's matrices, waited for: its milliseconds.
    double RunDeviceDraw(ParticleBenchFrame& frame)
    {
        Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        D3D11::ShaderTechnique* technique =
                m_effect->GetTechnique(m_singlePixels ? "PointsDrawFloor" : "SpritesDrawFloor");
        // Returns before anything is drawn when there is no GPU context or the technique cannot be
        // set, with the same -1 as a wait that failed.
        if (!gpu || !technique || !m_effect->SetTechnique(technique)) return -1.0;
        Fwd::ObjectCompute::Bind(m_effect.Get(), "FLOORSORTEDBUFFER", m_sorted.Get());
        Fwd::ObjectCompute::Bind(m_effect.Get(), "FLOORRECORDBUFFER", m_records.Get());
        // The matrices are set only if the effect has a parameter with that semantic, so a
        // technique that needs just some of them is served too. View comes first in the product
        // because vectors are rows.
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("FLOORVIEWPROJECTION"))
            p->SetMatrix(frame.m_context->m_view * frame.m_context->m_projection);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("FLOORVIEW")) p->SetMatrix(frame.m_context->m_view);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("FLOORPROJECTION"))
            p->SetMatrix(frame.m_context->m_projection);
        // The clock starts after the buffers and matrices are set, so the time covers the passes
        // of the effect and the wait but not the preparation.
        const auto start = std::chrono::steady_clock::now();
        const uint32_t passes = m_effect->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!m_effect->BeginPass(i)) break;
            // There is no vertex buffer and so no input layout. The vertex shader has the bound
            // structured buffers to fetch from, and the draw supplies nothing but vertex numbers.
            gpu->IASetInputLayout(nullptr);
            gpu->IASetPrimitiveTopology(m_singlePixels ? Gpu::PRIMITIVE_TOPOLOGY_POINTLIST
                                                       : Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            // One vertex an entry for points. Sprites take six, two triangles of three, so
            // 6,291,456 vertices for all slots. The count is fixed on the CPU and covers all
            // kSlots entries.
            gpu->Draw(m_singlePixels ? kSlots : 6 * kSlots, 0);
            m_effect->EndPass();
        }
        m_effect->End();
        // On failure the bindings are left as they are; RunDrawing and the destructor clear them
        // before the buffers are used again or released.
        if (!frame.Wait()) return -1.0;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Frees the records and the sorted list for the compute stages of the next run, which
        // write them.
        UnbindDrawing();
        return ms;
    }

    // Passed by address when the effect is created, and declared ahead of m_effect so that it
    // outlives it.
    Fwd::ShaderInclude m_include;
    Core::Ref<Fwd::BaseShader> m_effect;
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_velocities, m_motion, m_properties, m_nextPositions,
            m_nextVelocities, m_counts, m_colours, m_shaded, m_displacements, m_normals, m_motionIn, m_records,
            m_culled, m_cellRanks, m_cellCounts, m_cellStarts, m_sorted;
    // The folded shape of kSlots from Create, used for all the compute floors of this class, so
    // they dispatch the same number of groups.
    Fwd::ParticleDispatchSize m_size{};
    bool m_singlePixels = false;

public:
    // The device's draw of the last drawing floor, and its records, cull
    // and placing passes.
    double m_lastDeviceDrawMs = 0.0;
    // Milliseconds by stage: 0 records, 1 cull, 2 placing. RunDrawing overwrites them at each run,
    // so a caller that wants sums has to add them up after each one.
    double m_lastStageMs[3] = {0.0, 0.0, 0.0};
};

// phase 0 update, 1 records, culling, sort and draw, 2 both in one frame.
// After each measured step (untimed) the floors run: floor_ms and floors
// (the step over the plain floor), and implied_floor_ms and implied_floors
// (the step over the floors of the work the phase must do per particle:
// the update's integration and shading, the shading's share in
// shading_floor_ms; the drawing's records, cull, placing and draw, its
// share in drawing_floor_ms, of it the records' in records_floor_ms, the
// cull's and placing's in cull_floor_ms and the device's draw in
// device_draw_floor_ms).
void BM_Particles(benchmark::State& state)
{
    const int32_t geometry = int32_t(state.range(0));
    const int32_t phase = int32_t(state.range(1));
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        // Declared inside the block, as the floors are, so both are destroyed before the frame and
        // its device. On the heap since the scene holds four whole nodes by value.
        auto scene = std::make_unique<ParticleBenchScene>(geometry);
        Fwd::RenderContext* context = frame.m_context.get();
        // Fill the grid, then measure one phase of steady frames.
        for (int i = 0; i < 3; ++i) {
            scene->Update(context, frame.m_manager);
            // Runs between the step and the draw, here and in the loop below, so the warm-up
            // frames take the same path as the measured ones.
            scene->m_renderer.ExecutePostLighting(context, frame.m_manager);
            scene->m_renderer.DrawPass(context, 1);
        }
        // Empties the queue, so the warm-up is not charged to the first measured frame.
        frame.Wait();
        // The size of the scene's records, for the sprites' floor draw.
        uint32_t spriteSize = 0;
        // The renderer's parameters are set before records are generated outside its own draw,
        // where no draw has prepared them.
        scene->m_renderer.SetShaderParameters(context);
        // Reads back just the first record; the scene gives its one emitter a single size, and
        // that value is used for all the floor's sprites. If there are no records or they cannot
        // be locked, spriteSize stays 0.
        if (D3D11::StructuredBuffer* records = scene->m_renderer.GenerateRecords(context)) {
            using Record = Fwd::ShaderShared::ParticlePointRecord;
            if (const auto* first = static_cast<const Record*>(records->LockDebugBuffer())) {
                spriteSize = first->m_sizeXY;
                // Each successful lock is paired with an unlock, and the record buffer goes back
                // to the renderer below whether the lock worked or not.
                records->GetDebugBuffer()->Unlock();
            }
            scene->m_renderer.ReturnRecords(records);
        }
        StepFloorPasses floors;
        if (!floors.Create(geometry, spriteSize)) {
            state.SkipWithError("the floor passes cannot be made");
            return;
        }
        // Phase 0 updates only, phase 1 draws only, phase 2 does both. The two flags decide below
        // what is timed, what is run untimed and which floors are set against it.
        const bool updating = phase != 1, drawing = phase != 0;
        double measuredMs = 0.0, floorMs = 0.0, impliedMs = 0.0, shadingMs = 0.0;
        double drawingMs = 0.0, deviceDrawMs = 0.0, recordsMs = 0.0, cullMs = 0.0;
        // The measured phase's passes, each under the GPU timer.
        TessBench::GpuSections sections;
        for (auto _ : state) {
            state.PauseTiming();
            // When only the draw is measured, the system is still stepped, but with the timer
            // paused. Each measured draw thus gets the particles of a new step, as it would in a
            // running frame.
            if (!updating) {
                scene->Update(context, frame.m_manager);
                scene->m_renderer.ExecutePostLighting(context, frame.m_manager);
            }
            // Waits while the timer is paused; otherwise the untimed step still in the queue would
            // be paid for by the measured part.
            frame.Wait();
            state.ResumeTiming();
            // A second clock beside the benchmark's own. Its sum, measuredMs, is what the ratios
            // to the floors are taken from.
            const auto start = std::chrono::steady_clock::now();
            sections.BeginFrame();
            if (updating) scene->Update(context, frame.m_manager);
            // Timed only when the step and the draw belong to one frame. In phase 1 it has already
            // run untimed above, and in phase 0 nothing is drawn.
            if (updating && drawing) scene->m_renderer.ExecutePostLighting(context, frame.m_manager);
            if (drawing) scene->m_renderer.DrawPass(context, 1);
            if (!frame.Wait()) {
                state.SkipWithError("the frame did not finish");
                break;
            }
            // Closed after the wait, when the GPU work of the frame has finished.
            sections.EndFrame();
            measuredMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            // The floors run right after the step they are compared with, so both see the same
            // load on the machine. A floor that does not belong to the phase counts as 0 and adds
            // nothing to the implied sum.
            const double plain = floors.Run(frame, StepFloorPasses::kPlain);
            const double integration = updating ? floors.Run(frame, StepFloorPasses::kUpdate) : 0.0;
            const double shading = updating ? floors.Run(frame, StepFloorPasses::kShading) : 0.0;
            const double drawn = drawing ? floors.Run(frame, StepFloorPasses::kDrawing) : 0.0;
            state.ResumeTiming();
            if (plain < 0.0 || integration < 0.0 || shading < 0.0 || drawn < 0.0) {
                state.SkipWithError("a floor pass did not finish");
                break;
            }
            floorMs += plain;
            impliedMs += integration + shading + drawn;
            shadingMs += shading;
            drawingMs += drawn;
            // Still 0 in phase 0, where the drawing floor never runs.
            deviceDrawMs += floors.m_lastDeviceDrawMs;
            // Stage 0 is the records' share; stages 1 and 2, cull and placing, are reported as one
            // number.
            if (drawing) {
                recordsMs += floors.m_lastStageMs[0];
                cullMs += floors.m_lastStageMs[1] + floors.m_lastStageMs[2];
            }
        }
        // The filter accepts all section names, so no pass is left out of the report.
        sections.Report(state, [](const std::string&) { return true; });
        // Guards the divisions when the loop ended before a floor was timed. floors is a ratio of
        // sums: 100 ms of steps over 20 ms of floors reads as 5, whatever the number of
        // iterations.
        if (floorMs > 0.0 && state.iterations() > 0) {
            state.counters["floor_ms"] = floorMs / double(state.iterations());
            state.counters["floors"] = measuredMs / floorMs;
        }
        if (impliedMs > 0.0 && state.iterations() > 0) {
            // The mean over the iterations of the summed floors, so in phase 2 it holds
            // integration, shading and drawing together. implied_floors tells how many times that
            // least work the phase took.
            state.counters["implied_floor_ms"] = impliedMs / double(state.iterations());
            state.counters["implied_floors"] = measuredMs / impliedMs;
            if (updating) state.counters["shading_floor_ms"] = shadingMs / double(state.iterations());
            if (drawing) state.counters["drawing_floor_ms"] = drawingMs / double(state.iterations());
            if (drawing) state.counters["device_draw_floor_ms"] = deviceDrawMs / double(state.iterations());
            if (drawing) {
                state.counters["records_floor_ms"] = recordsMs / double(state.iterations());
                state.counters["cull_floor_ms"] = cullMs / double(state.iterations());
            }
        }
    }
    PerParticle(state);
}

// The slots, 2^17, exceed the births of a step by 31,072, so a full budget finds room once the
// previous step's particles have died.
constexpr uint32_t kBirthSlots = 131072, kBirths = 100000;
// 1920 x 1080 gives 2,073,600 candidate pixels for 100,000 births, and 224 x 224 quads give
// 100,352 triangles, just over one a birth.
constexpr uint32_t kImageWidth = 1920, kImageHeight = 1080, kGridQuads = 224;

// A mesh of kGridQuads x kGridQuads quads over the square -1..1, facing
// the camera.
class BirthBenchMesh : public Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    // Builds the vertices row by row and two triangles a quad, then uploads both. The CPU copies
    // are local and go away; the triangle count is kept because the buffers do not tell it
    // directly.
    BirthBenchMesh()
    {
        m_startTime = 0;
        m_endTime = 1000000;
        // One more vertex than quads along a side, 225, so 50,625 vertices. Vertex 0 lies at -1,
        // vertex 112 at 0 and vertex 224 at 1.
        const uint32_t side = kGridQuads + 1;
        std::vector<float> positions;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                positions.insert(positions.end(), {2.0f * float(x) / float(kGridQuads) - 1.0f,
                                                   2.0f * float(y) / float(kGridQuads) - 1.0f, 0.0f, 1.0f});
        std::vector<uint32_t> indices;
        for (uint32_t y = 0; y < kGridQuads; ++y)
            for (uint32_t x = 0; x < kGridQuads; ++x) {
                // a and b are neighbours in a row, c and d the same pair one row up. The first
                // quad has 0, 1, 225 and 226, giving the triangles 0, 1, 226 and 0, 226, 225. Both
                // run the same way round, so the mesh faces one side throughout.
                const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        m_triangles = uint32_t(indices.size() / 3);
        m_positions.Reset(Fwd::ObjectCompute::Make(side * side, 16, positions.data()));
        m_indices.Reset(Fwd::ObjectCompute::Make(uint32_t(indices.size()), 4, indices.data()));
    }
    // Reports the type of a 3D primitive, although the class derives from the plain base node, so
    // that it can stand in for one in an object link.
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kPrimitive3DNode; }
    // Shares the buffers by reference and copies no geometry. It returns false when either buffer
    // failed to be made, and the vertex count is then read only if the positions exist.
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        record.m_vertexBuffer = m_positions;
        record.m_triangleIndexBuffer = m_indices;
        record.m_triangleCount = m_triangles;
        record.m_vertexCount = m_positions ? m_positions->GetElementCount() : 0;
        return m_positions && m_indices;
    }
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_indices;
    uint32_t m_triangles = 0;
};

// kind 0 the primitive emitter, 1 the image emitter, 2 the mesh emitter.
class BirthBenchScene {
public:
    // Configures the system, picks one of the three emitters, gives that one the common budget and
    // joins it to the system. The two others stay unused members, so the kinds differ in nothing
    // but the emitter.
    explicit BirthBenchScene(int32_t kind)
    {
        m_system.SetEndTime(1000000);
        SettleEnvelopes(m_system);
        m_system.m_worldMatrix.SetIdentity();
        Fwd::ParticleGPUEmitterNode* emitter = &m_primitive;
        if (kind == 1) {
            std::vector<uint32_t> texels(size_t(kImageWidth) * kImageHeight);
            // The OR forces full alpha, so each pixel is opaque, while the shifted product
            // scatters the colours. Pixel 0 becomes 0xFF000000 and pixel 1 becomes 0xFF9E3779.
            for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
            m_image = Core::Ref<D3D11::Texture>(new D3D11::Texture());
            if (m_image->Create(kImageWidth, kImageHeight, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(),
                                kImageWidth * 4, Gpu::Format(0), false, Gpu::Format(0)))
                m_imageEmitter.SetImage(m_image.Get(), false);
            emitter = &m_imageEmitter;
        } else if (kind == 2) {
            // m_mesh is declared ahead of the emitters and so outlives the link made here.
            m_meshEmitter.m_objectNodes.AddLink(&m_mesh);
            emitter = &m_meshEmitter;
        }
        emitter->SetEndTime(1000000);
        // Settled before the budget and the values below are set, for the defaults would replace
        // them.
        SettleEnvelopes(*emitter);
        emitter->m_maxParticleCount.SetValue(float(kBirths));
        Scenegraph::EnvelopeList envelopes;
        // Goes through the envelopes by name because emitter is a base pointer here and the three
        // kinds are set up by the same code. A name that does not match leaves its envelope at the
        // default.
        emitter->GetEnvelopes(envelopes);
        // Every particle lives less than a step: each step gives birth to the whole budget.
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
            const std::string name = envelopes[i]->GetName();
            // 0.001 s is far below the 1/60 s of a step, and with no randomness no particle
            // outlasts it. The slots are therefore free again for the next step's births.
            if (name == "Life") envelopes[i]->SetValue(0.001f);
            if (name == "Life Randomness") envelopes[i]->SetValue(0.0f);
            // The grid scene above needs a rate of 60 to emit its whole budget in a step of 1/60.
            // At 1000 the rate is far beyond that, which leaves m_maxParticleCount as the limit.
            if (name == "Emission Rate") envelopes[i]->SetValue(1000.0f);
        }
        m_system.AddChild(emitter);
        m_system.CollectNodes();
        m_system.SetParticleCount(kBirthSlots);
        // All three kinds run as a deterministic system, so the comparison between emitters is not
        // mixed with a difference in that mode.
        m_system.m_deterministic = 1;
    }
    // The emitter is a member and is destroyed before m_system, so it is taken out of the system
    // first; see ~ParticleBenchScene.
    ~BirthBenchScene()
    {
        m_system.ClearChildren();
        m_system.CollectNodes();
        m_system.ReleaseSimulationBuffers();
    }
    void Update(Fwd::RenderContext* context, Fwd::RenderManager* manager)
    {
        StepSystem(m_system, m_time, context, manager);
    }
    // Each scene has its own clock. The primitive scene that runs beside a measured one therefore
    // keeps its own even steps of 1/60.
    float m_time = 0.0f;
    // The texture handed to the image emitter. It is declared before the emitter, so it is still
    // held when the emitter is destroyed.
    Core::Ref<D3D11::Texture> m_image;
    BirthBenchMesh m_mesh;
    Fwd::ParticleGPUNode m_system;
    Fwd::ParticleGPUPrimitiveEmitterNode m_primitive;
    Fwd::ParticleGPUImageEmitterNode m_imageEmitter;
    Fwd::ParticleGPUMeshEmitterNode m_meshEmitter;
};

void BM_Births(benchmark::State& state)
{
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        auto scene = std::make_unique<BirthBenchScene>(int32_t(state.range(0)));
        Fwd::RenderContext* context = frame.m_context.get();
        // Three steps before anything is measured, so that buffers made on first use are there and
        // the births are in their steady state.
        for (int i = 0; i < 3; ++i) scene->Update(context, frame.m_manager);
        frame.Wait();
        // The births of a step, as the particles they made.
        uint32_t born = 0;
        // Reads the positions back to the CPU and counts the slots whose fourth float, the life
        // left, is above 0. This happens once, ahead of the timed loop, as a check on what a step
        // made; per_birth does not use it.
        if (D3D11::StructuredBuffer* positions = scene->m_system.GetBufferSet()->m_positionLife) {
            if (const auto* data = static_cast<const float*>(positions->LockDebugBuffer())) {
                for (uint32_t i = 0; i < positions->GetElementCount(); ++i) born += data[4 * i + 3] > 0.0f ? 1 : 0;
                positions->GetDebugBuffer()->Unlock();
            }
        }
        state.counters["births"] = double(born);
        // The image and mesh emitters' steps are set against the primitive
        // emitter's, stepped (untimed) after every measured step: the
        // counters primitive_ms and primitives compare the two at the load
        // of the same moments.
        std::unique_ptr<BirthBenchScene> primitive;
        // Kind 0 is the primitive emitter itself, so it gets no second scene; the null pointer
        // switches the comparison off below.
        if (state.range(0) != 0) {
            primitive = std::make_unique<BirthBenchScene>(0);
            // The second scene gets the same warm-up and wait as the first, so it is in the same
            // state when the two are compared.
            for (int i = 0; i < 3; ++i) primitive->Update(context, frame.m_manager);
            frame.Wait();
        }
        TessBench::GpuSections sections;
        double measuredMs = 0.0, primitiveMs = 0.0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            const auto start = Clock::now();
            sections.BeginFrame();
            // The two scenes share the context. StepSystem writes the time into it at each call,
            // so the step of one does not disturb the clock of the other.
            scene->Update(context, frame.m_manager);
            if (!frame.Wait()) {
                state.SkipWithError("the step did not finish");
                break;
            }
            sections.EndFrame();
            measuredMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // Nothing to compare with for kind 0. The continue comes before PauseTiming, so the
            // timer is never left paused.
            if (!primitive) continue;
            state.PauseTiming();
            const auto primitiveStart = Clock::now();
            primitive->Update(context, frame.m_manager);
            // Waits inside the second clock's span, so primitiveMs covers the whole step as
            // measuredMs does, and nothing is left in the queue when the timer resumes.
            frame.Wait();
            primitiveMs += std::chrono::duration<double, std::milli>(Clock::now() - primitiveStart).count();
            state.ResumeTiming();
        }
        sections.Report(state, [](const std::string&) { return true; });
        if (primitive && primitiveMs > 0.0 && state.iterations() > 0) {
            // primitives is the ratio of the two sums: 30 ms of mesh steps against 20 ms of
            // primitive steps reads 1.5.
            state.counters["primitive_ms"] = primitiveMs / double(state.iterations());
            state.counters["primitives"] = measuredMs / primitiveMs;
        }
    }
    // Divides by the budget kBirths, not by the births counted above. If the births counter
    // differs from 100,000, this value has to be read with that in mind.
    state.counters["per_birth"] = benchmark::Counter(double(kBirths), benchmark::Counter::kIsIterationInvariantRate
                                                                          | benchmark::Counter::kInvert);
}

// Most of an iteration is spent waiting for work done elsewhere than on the calling thread, so
// wall time is reported instead of that thread's CPU time. The same holds for the registrations
// that follow.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
// Six runs, two geometries by three phases. The argument order is the one BM_Particles reads:
// range 0 is the geometry, range 1 the phase.
BENCHMARK(BM_Particles)
        ->ArgNames({"sprites", "phase"})
        ->ArgsProduct({{Fwd::ParticleGPUSortedPointRenderNode::kSinglePixelPoints,
                        Fwd::ParticleGPUSortedPointRenderNode::kSprites},
                       {0, 1, 2}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
// DenseRange includes both ends, so this makes three runs, one for each emitter kind.
BENCHMARK(BM_Births)->ArgName("primitive_image_mesh")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Single-kernel affectors (force, spring, explode, spline attractor)
// over the 1,048,576 slots of a buffer set filled directly (a lattice of
// live particles), per particle, beside the floor pass above.

class AffectorBenchBuffers {
public:
    // Fills the data on the CPU, uploads it and then points the buffer set at the results. Any
    // failed buffer makes it return false before the set is touched.
    bool Create()
    {
        std::vector<float> positions(size_t(kSlots) * 4), velocities(size_t(kSlots) * 4, 0.0f);
        // A lattice of 128 x 128 x 64 points, 0.05 apart. Slot 16,513 is column 1, row 1, layer 1
        // and lies at (-3.15, -3.15, -1.55). x and y run from -3.2 to 3.15, z from -1.6 to 1.55.
        // BM_SourcedAffectors relies on this numbering for its springs.
        for (uint32_t i = 0; i < kSlots; ++i) {
            positions[i * 4 + 0] = float(i % 128) * 0.05f - 3.2f;
            positions[i * 4 + 1] = float((i / 128) % 128) * 0.05f - 3.2f;
            positions[i * 4 + 2] = float(i / 16384) * 0.05f - 1.6f;
            positions[i * 4 + 3] = 10.0f;
            velocities[i * 4 + 3] = 20.0f;
        }
        // One block of zero bits serves three buffers; zero words are also valid zero floats.
        const std::vector<uint32_t> zeros(size_t(kSlots) * 4, 0u);
        m_positions.Reset(Fwd::ObjectCompute::Make(kSlots, 16, positions.data(), true));
        m_velocities.Reset(Fwd::ObjectCompute::Make(kSlots, 16, velocities.data(), true));
        m_emitted.Reset(Fwd::ObjectCompute::Make(kSlots, 16, zeros.data(), true));
        m_properties.Reset(Fwd::ObjectCompute::Make(kSlots, 16, zeros.data(), true));
        m_displacements.Reset(Fwd::ObjectCompute::Make(kSlots, 16, zeros.data(), true));
        if (!m_positions || !m_velocities || !m_emitted || !m_properties || !m_displacements) return false;
        // The set takes plain pointers while the references below keep the buffers alive, so this
        // object must outlive any use of its set.
        m_set.m_positionLife = m_positions.Get();
        m_set.m_velocityTime = m_velocities.Get();
        m_set.m_emissionPosition = m_emitted.Get();
        m_set.m_property = m_properties.Get();
        // The buffer called m_displacements here is the set's affector velocity, and
        // MakeLatticeFloor passes the same one to the floor as its output.
        m_set.m_affectorVelocity = m_displacements.Get();
        m_set.m_particleCount = kSlots;
        // The set carries the step length itself, and the benchmarks also write it to the context.
        // Both are kStep and have to stay equal.
        m_set.m_stepDelta = kStep;
        return true;
    }
    // m_set is declared first and so destroyed last, after the references have let go of the
    // buffers. Its pointers are cleared here, while the buffers still exist.
    ~AffectorBenchBuffers()
    {
        // The buffers are this bench's own, not the cache's.
        m_set.m_positionLife = m_set.m_velocityTime = m_set.m_emissionPosition = nullptr;
        m_set.m_property = m_set.m_affectorVelocity = nullptr;
    }

    Fwd::ParticleGPUBufferSet m_set;
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_velocities, m_emitted, m_properties, m_displacements;
};

// The floor of an affector kernel: one pass over the slots reading
// position-life, velocity-time and properties and adding to the affector
// velocity (read and written once), the least work of an affector's shape.
class AffectorFloorPass {
public:
    // Binds the three inputs and selects the technique once, so Run has little left to do. It
    // takes plain pointers, so the caller must keep the buffers alive as long as the pass. Returns
    // false if the effect cannot be made or the technique cannot be set.
    bool Create(D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* velocities,
                D3D11::StructuredBuffer* properties, D3D11::StructuredBuffer* output)
    {
        const std::string source = ReadBenchData("fwd/particle-bench-floor.fx");
        m_effect.Reset(new Fwd::BaseShader());
        if (!m_effect->CreateFromSource("ParticleBenchFloor.fx", source.c_str(), source.size(), &m_include, nullptr, 0))
            return false;
        m_size = Fwd::FoldParticleDispatch(kSlots);
        // Only remembered here; Run binds it for writing.
        m_output = output;
        Fwd::ObjectCompute::Bind(m_effect.Get(), "POSITIONLIFEBUFFER", positions);
        Fwd::ObjectCompute::Bind(m_effect.Get(), "VELOCITYTIMEBUFFER", velocities);
        Fwd::ObjectCompute::Bind(m_effect.Get(), "PROPERTYBUFFER", properties);
        Fwd::ObjectCompute::BindUInt(m_effect.Get(), "DISPATCHGROUPCOUNT", m_size.x);
        Fwd::ObjectCompute::BindFloat(m_effect.Get(), "TIMEDELTA", kStep);
        // The technique stays selected from here on. This object has its own effect, so no other
        // pass can change the choice.
        return m_effect->SetTechnique(m_effect->GetTechnique("AffectorFloor"));
    }
    // Takes the output off the effect. The benchmarks declare the floor after the buffers, so this
    // runs while the buffer still exists.
    ~AffectorFloorPass()
    {
        if (m_effect) Fwd::ObjectCompute::Bind(m_effect.Get(), "RWAFFECTORVELOCITYBUFFER", nullptr);
    }
    // One pass, timed as TimeFloorDispatch.
    double Run(ParticleBenchFrame& frame)
    {
        Fwd::ObjectCompute::Bind(m_effect.Get(), "RWAFFECTORVELOCITYBUFFER", m_output);
        return TimeFloorDispatch(frame, m_effect.Get(), m_size);
    }

private:
    Fwd::ShaderInclude m_include;
    Core::Ref<Fwd::BaseShader> m_effect;
    Fwd::ParticleDispatchSize m_size{};
    D3D11::StructuredBuffer* m_output = nullptr;
};

// The floor over the lattice's buffers; false, the benchmark skipped, when
// it cannot be made.
bool MakeLatticeFloor(benchmark::State& state, const AffectorBenchBuffers& buffers, AffectorFloorPass& floor)
{
    // Reports the failure to the benchmark itself, so callers simply return when they get false.
    if (floor.Create(buffers.m_positions.Get(), buffers.m_velocities.Get(), buffers.m_properties.Get(),
                     buffers.m_displacements.Get()))
        return true;
    state.SkipWithError("the floor pass cannot be made");
    return false;
}

// An implied floor of the bench's floor effect: one of its techniques,
// the buffers bound by the caller, dispatched over a given shape and timed
// as TimeFloorDispatch.
class ImpliedFloorPass {
public:
    // Makes a separate effect for the one technique. The buffers are bound afterwards by the
    // caller, through Bind or directly on Effect(), and must be there before Run.
    bool Create(const char* technique)
    {
        const std::string source = ReadBenchData("fwd/particle-bench-floor.fx");
        m_effect.Reset(new Fwd::BaseShader());
        if (!m_effect->CreateFromSource("ParticleBenchFloor.fx", source.c_str(), source.size(), &m_include, nullptr, 0))
            return false;
        // Stores the pointer, not a copy of the text, so the name must outlive the pass. The
        // callers pass string literals.
        m_technique = technique;
        // Set once, for the folded shape of kSlots. A different size given to Run changes the
        // dispatch but not this constant.
        Fwd::ObjectCompute::BindUInt(m_effect.Get(), "DISPATCHGROUPCOUNT", Fwd::FoldParticleDispatch(kSlots).x);
        Fwd::ObjectCompute::BindFloat(m_effect.Get(), "TIMEDELTA", kStep);
        return m_effect->GetTechnique(technique) != nullptr;
    }
    // Clears the bindings recorded by Bind. Those set directly through Effect() are not recorded
    // and are not touched here.
    ~ImpliedFloorPass()
    {
        if (!m_effect) return;
        for (const char* name : m_bound) Fwd::ObjectCompute::Bind(m_effect.Get(), name, nullptr);
    }
    // Binds a buffer (unbound again with the pass).
    void Bind(const char* name, D3D11::StructuredBuffer* buffer)
    {
        // Also used to rebind a name to another buffer, as the cloth floor does between its
        // passes. The name is then listed more than once, and clearing it again in the destructor
        // changes nothing. As with the technique, only the pointer to the name is kept.
        Fwd::ObjectCompute::Bind(m_effect.Get(), name, buffer);
        m_bound.push_back(name);
    }
    Fwd::BaseShader* Effect() const { return m_effect.Get(); }
    // One pass over size (the slots' folded shape when none is given).
    double Run(ParticleBenchFrame& frame, Fwd::ParticleDispatchSize size = Fwd::FoldParticleDispatch(kSlots))
    {
        // Selects the technique at each run and gives -1, the same sign as a wait that failed,
        // when it cannot be set.
        if (!m_effect->SetTechnique(m_effect->GetTechnique(m_technique))) return -1.0;
        return TimeFloorDispatch(frame, m_effect.Get(), size);
    }

private:
    Fwd::ShaderInclude m_include;
    Core::Ref<Fwd::BaseShader> m_effect;
    const char* m_technique = nullptr;
    std::vector<const char*> m_bound;
};

// The affector floor's buffers of the lattice bound to an implied floor.
void BindLatticeFloorBuffers(ImpliedFloorPass& pass, const AffectorBenchBuffers& buffers)
{
    // The same four buffers under the same names as in AffectorFloorPass, so an implied floor
    // moves at least what the plain affector floor moves.
    pass.Bind("POSITIONLIFEBUFFER", buffers.m_positions.Get());
    pass.Bind("VELOCITYTIMEBUFFER", buffers.m_velocities.Get());
    pass.Bind("PROPERTYBUFFER", buffers.m_properties.Get());
    pass.Bind("RWAFFECTORVELOCITYBUFFER", buffers.m_displacements.Get());
}

// Runs once to settle, then once per iteration, each waited for, its
// passes under the GPU timer (GpuSections.h). With a floor, the floor pass runs (untimed) after every measured run, and the
// counters floor_ms (its mean) and floors (the measured runs' time over the
// floor's) compare the two at the load of the same moments. With an implied
// floor (the passes doing only the reads and writes the affector's
// definition asks of it, its milliseconds back, negative when one did not
// finish), it runs (untimed) after the floor: implied_floor_ms and
// implied_floors.
template <class Run>
void TimeAffectorRuns(benchmark::State& state, ParticleBenchFrame& frame, Run run, AffectorFloorPass* floor = nullptr,
                      const std::function<double()>& implied = {})
{
    // The first run makes whatever an affector builds on first use, and the wait keeps it out of
    // the first measured iteration.
    run();
    frame.Wait();
    double measuredMs = 0.0, floorMs = 0.0, impliedMs = 0.0;
    TessBench::GpuSections sections;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sections.BeginFrame();
        run();
        if (!frame.Wait()) {
            state.SkipWithError("the pass did not finish");
            break;
        }
        sections.EndFrame();
        measuredMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // With no floor the rest of the iteration is skipped, the implied floor included; an
        // implied floor passed without a floor would never run.
        if (!floor) continue;
        state.PauseTiming();
        // The timer is paused around the floor and resumed before the result is checked, so each
        // path out of the loop leaves it running.
        const double ms = floor->Run(frame);
        state.ResumeTiming();
        if (ms < 0.0) {
            state.SkipWithError("the floor pass did not finish");
            break;
        }
        floorMs += ms;
        // An empty std::function tests as false, which is how a caller without an implied floor
        // leaves it out.
        if (!implied) continue;
        state.PauseTiming();
        const double impliedPass = implied();
        state.ResumeTiming();
        if (impliedPass < 0.0) {
            state.SkipWithError("an implied floor pass did not finish");
            break;
        }
        impliedMs += impliedPass;
    }
    sections.Report(state, [](const std::string&) { return true; });
    // Both counters come from sums over the run. With 4 iterations, 120 ms measured and 40 ms of
    // floors, floor_ms is 10 and floors is 3.
    if (floor && floorMs > 0.0 && state.iterations() > 0) {
        state.counters["floor_ms"] = floorMs / double(state.iterations());
        state.counters["floors"] = measuredMs / floorMs;
    }
    // impliedMs stays 0 when there was no implied floor, so these counters are then missing from
    // the report instead of showing as 0.
    if (impliedMs > 0.0 && state.iterations() > 0) {
        state.counters["implied_floor_ms"] = impliedMs / double(state.iterations());
        state.counters["implied_floors"] = measuredMs / impliedMs;
    }
}

// 0 force, 1 spring, 2 explode (after emission), 3 spline attractor.
void BM_AffectorKernel(benchmark::State& state)
{
    const int64_t kind = state.range(0);
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        AffectorBenchBuffers buffers;
        if (!buffers.Create()) {
            state.SkipWithError("no buffers");
            return;
        }
        // The four affectors are all made and configured whatever the kind, and run picks one. The
        // setup is outside the timing, so the unused ones cost the result nothing.
        Fwd::ParticleGPUForceAffectorNode force;
        Fwd::ParticleGPUSpringAffectorNode spring;
        Fwd::ParticleGPUExplodeAffectorNode explode;
        Fwd::ParticleGPUSplineAffectorNode spline;
        Fwd::SplineNode curve;
        Scenegraph::SplineKnot knots[2];
        // A curve of one span from (-2, 0, 0) to (2, 1, 0) over the time 0 to 1, with tangents
        // along x. The second knot starts and ends at time 1 and has itself as its next position,
        // which closes the curve with a span of no length.
        knots[0].position = {-2, 0, 0};
        knots[0].nextPosition = knots[1].position = knots[1].nextPosition = {2, 1, 0};
        knots[0].tangent = knots[0].nextTangent = knots[1].tangent = knots[1].nextTangent = {1, 0, 0};
        knots[0].startTime = 0.0f;
        knots[0].endTime = knots[1].startTime = knots[1].endTime = 1.0f;
        curve.SetKnots(knots, 2);
        curve.SetEndTime(1000000);
        // The lattice's farthest corner lies 4.8 from the centre, so a radius of 20 contains all
        // of its particles and none can be skipped for its distance.
        force.m_radius.SetValue(20.0f);
        spring.m_springStrength.SetValue(0.1f);
        explode.m_affectedRadius.SetValue(20.0f);
        spline.m_radius.SetValue(20.0f);
        spline.m_splineRate.SetValue(0.1f);
        spline.m_splineNode.AddLink(&curve);
        Fwd::RenderContext* context = frame.m_context.get();
        context->m_deltaTime = kStep;
        // Captures by reference, so the nodes, the context and the buffers are used in place.
        // Explode is the one that goes through ApplyToEmittedParticles, since it acts on particles
        // after their emission.
        auto run = [&] {
            if (kind == 0) force.ApplyAffector(context, &buffers.m_set);
            else if (kind == 1) spring.ApplyAffector(context, &buffers.m_set);
            else if (kind == 2) explode.ApplyToEmittedParticles(context, &buffers.m_set);
            else spline.ApplyAffector(context, &buffers.m_set);
        };
        AffectorFloorPass floor;
        if (!MakeLatticeFloor(state, buffers, floor)) return;
        // The spline attractor's implied floor: the floor's buffers and the
        // spline values its target needs.
        ImpliedFloorPass splineFloor;
        // Stays empty for kinds 0 to 2, which TimeAffectorRuns takes as no implied floor.
        std::function<double()> implied;
        if (kind == 3) {
            // The curve must have its point buffer before the floor can bind it, so a missing
            // buffer is treated like a technique that cannot be made.
            if (!splineFloor.Create("SplineAffectorFloor") || !curve.GetPointBuffer()) {
                state.SkipWithError("the implied floor cannot be made");
                return;
            }
            BindLatticeFloorBuffers(splineFloor, buffers);
            splineFloor.Bind("SPLINEPOINTBUFFER", curve.GetPointBuffer());
            // Goes through Effect() because Bind takes buffers only. The count belongs to the
            // curve's buffer bound on the line above.
            Fwd::ObjectCompute::BindUInt(splineFloor.Effect(), "SPLINEPOINTCOUNT", curve.GetPointCount());
            implied = [&] { return splineFloor.Run(frame); };
        }
        TimeAffectorRuns(state, frame, run, &floor, implied);
        // curve is declared after spline and so is destroyed before it. Dropping the link here
        // keeps the affector from holding one to a node that no longer exists.
        spline.m_splineNode.ClearLinks();
    }
    PerParticle(state);
}

// Four runs, one a kind; the numbers match the comment above BM_AffectorKernel and the branches of
// its lambda.
BENCHMARK(BM_AffectorKernel)->ArgName("kind")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The affector floor alone over the lattice above.
void BM_AffectorFloor(benchmark::State& state)
{
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        AffectorBenchBuffers buffers;
        AffectorFloorPass floor;
        if (!buffers.Create()) {
            state.SkipWithError("no buffers");
            return;
        }
        if (!MakeLatticeFloor(state, buffers, floor)) return;
        // The floor is timed as if it were the affector, with no second floor beside it, so the
        // result holds no ratio. Run's return value is not needed, since TimeAffectorRuns waits
        // and checks by itself.
        TimeAffectorRuns(state, frame, [&] { floor.Run(frame); });
    }
    PerParticle(state);
}

BENCHMARK(BM_AffectorFloor)->Unit(benchmark::kMillisecond)->UseRealTime();


// ---- displacement nodes: one displace-to-shape or image displacement pass
// over every slot (their offsets written into the displacement buffer),
// per particle, beside the floor pass above. 0 displace to shape, 1 image
// displacement (a 256 x 256 picture, luminance, add).
void BM_Displacement(benchmark::State& state)
{
    // Any argument but 1 means displace to shape; the registration passes 0 and 1.
    const bool image = state.range(0) == 1;
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        std::vector<float> positions(size_t(kSlots) * 4);
        // A flat sheet of 1024 x 1024 particles, x and y from -1 to 0.998 in steps of 1/512. z is
        // never written and keeps the 0 of the vector.
        for (uint32_t i = 0; i < kSlots; ++i) {
            positions[size_t(i) * 4 + 0] = float(i % 1024) / 512.0f - 1.0f;
            positions[size_t(i) * 4 + 1] = float(i / 1024) / 512.0f - 1.0f;
            positions[size_t(i) * 4 + 3] = 10.0f;
        }
        std::vector<uint32_t> properties(size_t(kSlots) * 4, 0u);
        // Word 0 of each property record is 1, as in StepFloorPasses, which marks the particle as
        // one of the first emitter.
        for (uint32_t i = 0; i < kSlots; ++i) properties[size_t(i) * 4] = 1;
        Core::Ref<D3D11::StructuredBuffer> positionLife(Fwd::ObjectCompute::Make(kSlots, 16, positions.data(), true));
        Core::Ref<D3D11::StructuredBuffer> property(Fwd::ObjectCompute::Make(kSlots, 16, properties.data(), true));
        Core::Ref<D3D11::StructuredBuffer> offsets(Fwd::ObjectCompute::Make(kSlots, 8, nullptr, true));
        std::vector<uint32_t> texels(256 * 256);
        // The product wraps at 32 bits and the shift leaves its upper 24 bits for the colour, with
        // alpha forced to 255 by the OR. Texel 1 is 0xFF9E3779 and texel 2 is 0xFF3C6EF3.
        for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> 8);
        Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
        if (!positionLife || !property || !offsets
            || !picture->Create(256, 256, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), 256 * 4,
                                Gpu::Format(0), false, Gpu::Format(0))) {
            state.SkipWithError("the buffers cannot be made");
            return;
        }
        // Only the fields this pass is given are filled; the set points at the buffers and the
        // references above own them.
        Fwd::ParticleGPUBufferSet buffers;
        buffers.m_positionLife = positionLife.Get();
        buffers.m_property = property.Get();
        buffers.m_displacement = offsets.Get();
        buffers.m_particleCount = kSlots;
        Fwd::ImagePlaneNode plane;
        // The picture reaches the displacement node through an image plane, which gets it as its
        // own texture. The plane's end time is put far out so that it stays active.
        plane.SetOwnTexture(picture.Get());
        plane.SetEndTime(100000);
        Fwd::ParticleGPUMappingDisplacementNode mapping;
        Fwd::ParticleGPUImageDisplacementNode imageDisplacement;
        imageDisplacement.m_imageNode.AddLink(&plane);
        imageDisplacement.m_colourBlendMode = Fwd::ParticleGPUImageDisplacementNode::kAdd;
        // Both nodes exist and the reference picks one, so the loop below is the same for the two.
        // The cast gives both branches of the conditional the base type.
        Fwd::ParticleGPUDisplacementNode& node = image ? static_cast<Fwd::ParticleGPUDisplacementNode&>(imageDisplacement)
                                                       : mapping;
        for (auto _ : state) {
            node.Displace(frame.m_context.get(), &buffers);
            if (!frame.Wait()) {
                state.SkipWithError("the pass did not finish");
                break;
            }
        }
    }
    PerParticle(state);
}

// Two runs, 0 the shape and 1 the image.
BENCHMARK(BM_Displacement)->ArgName("shape_image")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// ---- end of displacement nodes

} // namespace

// Defines main in the middle of the translation unit. BENCHMARK registers through static objects
// that are initialised before main runs, so the benchmarks registered below this line are found as
// well.
BENCHMARK_MAIN();

// ---- single-kernel affectors: vortex, primitive, turbulence, kill box,
// shockwave and scale over every slot, to set against BM_Floor.
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUKillBoxAffectorNode.h"
#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwd/particles/ParticleGPUScaleAffectorNode.h"
#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"
#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwd/particles/ParticleGPUVortexAffectorNode.h"

namespace {

// Makes the affector for one argument of BM_ShapeAffectors and sets what it needs beyond its
// defaults. The radius of 200, where there is one, is far larger than the grid of about 2 units,
// so no particle falls outside. The caller owns the result.
std::unique_ptr<Fwd::ParticleGPUAffectorNode> MakeShapeBenchAffector(int64_t which)
{
    switch (which) {
    case 0: {
        auto a = std::make_unique<Fwd::ParticleGPUVortexAffectorNode>();
        a->m_radius.SetValue(200.0f);
        return a;
    }
    case 1: {
        auto a = std::make_unique<Fwd::ParticleGPUPrimitiveAffectorNode>();
        a->m_radius.SetValue(200.0f);
        a->m_velocityMode = Fwd::ParticleGPUPrimitiveAffectorNode::kAttract;
        return a;
    }
    case 2: {
        auto a = std::make_unique<Fwd::ParticleGPUTurbulenceAffectorNode>();
        a->m_radius.SetValue(200.0f);
        a->m_noiseScale.SetValue(1.0f);
        a->m_velocityMode = Fwd::ParticleGPUTurbulenceAffectorNode::kTurbulent;
        return a;
    }
    case 3: {
        auto a = std::make_unique<Fwd::ParticleGPUKillBoxAffectorNode>();
        // The one case with no radius set; the operation is chosen explicitly instead of being
        // left at the node's default.
        a->m_killOperation = Fwd::ParticleGPUKillBoxAffectorNode::kDecay;
        return a;
    }
    case 4: {
        auto a = std::make_unique<Fwd::ParticleGPUShockwaveAffectorNode>();
        a->m_radius.SetValue(200.0f);
        return a;
    }
    // Takes 5, and any number without a case of its own, so the function never returns null.
    default: {
        auto a = std::make_unique<Fwd::ParticleGPUScaleAffectorNode>();
        a->m_radius.SetValue(200.0f);
        return a;
    }
    }
}

// One affector kernel over 1,048,576 slots of a grid of particles.
void BM_ShapeAffectors(benchmark::State& state)
{
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        std::vector<float> positions(size_t(kSlots) * 4), velocities(size_t(kSlots) * 4, 0.0f);
        // Layers of 100 x 100 particles, 0.02 apart. 1,048,576 slots make 104 full layers and
        // 8,576 particles of another, so z runs from -1 to 1.08 and the last layer is only partly
        // filled.
        for (uint32_t i = 0; i < kSlots; ++i) {
            positions[i * 4 + 0] = float(i % 100) * 0.02f - 1.0f;
            positions[i * 4 + 1] = float((i / 100) % 100) * 0.02f - 1.0f;
            positions[i * 4 + 2] = float(i / 10000) * 0.02f - 1.0f;
            positions[i * 4 + 3] = 10.0f;
            velocities[i * 4 + 3] = 20.0f;
        }
        // 0x3C00 is 1 as a half float, so each word holds 0 in its low half and 1 in its high
        // half.
        std::vector<uint32_t> properties(size_t(kSlots) * 4, 0u), normals(size_t(kSlots) * 2, 0x3C000000u);
        Core::Ref<D3D11::StructuredBuffer> positionLife(Fwd::ObjectCompute::Make(kSlots, 16, positions.data(), true));
        Core::Ref<D3D11::StructuredBuffer> velocityTime(Fwd::ObjectCompute::Make(kSlots, 16, velocities.data(), true));
        Core::Ref<D3D11::StructuredBuffer> property(Fwd::ObjectCompute::Make(kSlots, 16, properties.data(), true));
        // The affector velocity, given no initial data. Both the measured affector and the floors
        // write to it.
        Core::Ref<D3D11::StructuredBuffer> output(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
        Core::Ref<D3D11::StructuredBuffer> normal(Fwd::ObjectCompute::Make(kSlots, 8, normals.data(), true));
        if (!positionLife || !velocityTime || !property || !output || !normal) {
            state.SkipWithError("the buffers cannot be made");
            return;
        }
        // The set has the buffers as plain pointers and is declared after the references, so it is
        // destroyed first.
        Fwd::ParticleGPUBufferSet buffers;
        buffers.m_positionLife = positionLife.Get();
        buffers.m_velocityTime = velocityTime.Get();
        buffers.m_property = property.Get();
        buffers.m_affectorVelocity = output.Get();
        buffers.m_particleNormal = normal.Get();
        buffers.m_particleCount = kSlots;
        buffers.m_stepDelta = kStep;
        buffers.m_systemTransform.SetIdentity();
        // Comes back as the base class, which is all the loop needs; the shockwave alone is cast
        // back further down to read its delay.
        std::unique_ptr<Fwd::ParticleGPUAffectorNode> affector = MakeShapeBenchAffector(state.range(0));
        affector->m_worldMatrix.SetIdentity();
        frame.m_context->m_deltaTime = kStep;
        AffectorFloorPass floor;
        // MakeLatticeFloor takes an AffectorBenchBuffers and these buffers are separate
        // references, so the floor is made here directly, from the same four kinds of buffer.
        if (!floor.Create(positionLife.Get(), velocityTime.Get(), property.Get(), output.Get())) {
            state.SkipWithError("the floor pass cannot be made");
            return;
        }
        // Turbulence and the shockwave: their definitions' arithmetic (the
        // noise's hashes, the sub-steps' roots, cosines and divisions) on
        // the floor's buffers as their implied floors.
        ImpliedFloorPass arithmetic;
        std::function<double()> implied;
        const int64_t which = state.range(0);
        // The other four kinds leave implied empty and report just the plain floor.
        if (which == 2 || which == 4) {
            if (!arithmetic.Create(which == 2 ? "TurbulenceFloor" : "ShockwaveFloor")) {
                state.SkipWithError("the implied floor cannot be made");
                return;
            }
            arithmetic.Bind("POSITIONLIFEBUFFER", positionLife.Get());
            arithmetic.Bind("VELOCITYTIMEBUFFER", velocityTime.Get());
            arithmetic.Bind("PROPERTYBUFFER", property.Get());
            arithmetic.Bind("RWAFFECTORVELOCITYBUFFER", output.Get());
            // The delay is read from the node itself, so the floor works with the value the
            // affector uses. The cast holds because kind 4 makes a shockwave affector above.
            if (which == 4)
                Fwd::ObjectCompute::BindFloat(
                        arithmetic.Effect(), "WAVEDELAY",
                        static_cast<Fwd::ParticleGPUShockwaveAffectorNode*>(affector.get())->m_waveDelay.GetValue());
            implied = [&] { return arithmetic.Run(frame); };
        }
        TimeAffectorRuns(state, frame, [&] { affector->ApplyAffector(frame.m_context.get(), &buffers); }, &floor,
                         implied);
    }
    PerParticle(state);
}

// Six runs. The argument's name lists the kinds with their numbers, which are the cases of
// MakeShapeBenchAffector.
BENCHMARK(BM_ShapeAffectors)
        ->ArgName("vortex0_primitive1_turbulence2_killbox3_shockwave4_scale5")
        ->DenseRange(0, 5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

} // namespace

// ---- FLIP fluid affector: one PIC step (splat, projection, vorticity,
// write-back) of 1,048,576 slots on a 128 x 128 x 128 grid.
#include "fwd/particles/ParticleGPUFlipAffectorNode.h"

namespace {

// Times whole steps, several passes each, without a floor beside them. It has its own loop, not
// TimeAffectorRuns, and so reports neither GPU sections nor ratios.
void BM_FlipStep(benchmark::State& state)
{
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        std::vector<float> positions(size_t(kSlots) * 4), velocities(size_t(kSlots) * 4, 0.0f);
        // 128 x 128 x 64 particles filling about -0.99 to 0.99 on each axis, 1/64 apart in x and y
        // and 1/32 in z. On the 2,097,152 cells of the grid set below that is one particle to two
        // cells on average.
        for (uint32_t i = 0; i < kSlots; ++i) {
            positions[i * 4 + 0] = float(i % 128) / 64.0f - 0.99f;
            positions[i * 4 + 1] = float((i / 128) % 128) / 64.0f - 0.99f;
            positions[i * 4 + 2] = float(i / 16384) / 32.0f - 0.99f;
            positions[i * 4 + 3] = 10.0f;
            velocities[i * 4 + 0] = 0.5f;
            velocities[i * 4 + 3] = 20.0f;
        }
        std::vector<float> previous = positions;
        // One step back along the velocity: 0.5 units a second for 1/60 s is 0.0083 in x. Previous
        // position, position and velocity thus agree with each other. The multiplication by 4
        // reaches x alone.
        for (uint32_t i = 0; i < kSlots; ++i) previous[i * 4] -= 0.5f * kStep;
        std::vector<uint32_t> properties(size_t(kSlots) * 4, 0u);
        Core::Ref<D3D11::StructuredBuffer> positionLife(Fwd::ObjectCompute::Make(kSlots, 16, positions.data(), true));
        Core::Ref<D3D11::StructuredBuffer> previousLife(Fwd::ObjectCompute::Make(kSlots, 16, previous.data(), true));
        Core::Ref<D3D11::StructuredBuffer> velocityTime(Fwd::ObjectCompute::Make(kSlots, 16, velocities.data(), true));
        Core::Ref<D3D11::StructuredBuffer> property(Fwd::ObjectCompute::Make(kSlots, 16, properties.data(), true));
        if (!positionLife || !previousLife || !velocityTime || !property) {
            state.SkipWithError("the buffers cannot be made");
            return;
        }
        Fwd::ParticleGPUBufferSet buffers;
        buffers.m_positionLife = positionLife.Get();
        buffers.m_previousPositionLife = previousLife.Get();
        buffers.m_velocityTime = velocityTime.Get();
        buffers.m_property = property.Get();
        buffers.m_particleCount = kSlots;
        buffers.m_stepDelta = kStep;
        buffers.m_systemTransform.SetIdentity();
        Fwd::ParticleGPUFlipAffectorNode flip;
        flip.m_worldMatrix.SetIdentity();
        // 128 cells a side, set before the first run so that the untimed run already works at this
        // size.
        flip.SetGridSize(128, 128, 128);
        frame.m_context->m_deltaTime = kStep;
        frame.m_context->m_time = 1.0f;
        // The frame's resources are released right after each step, inside the timed part, so an
        // iteration is the whole cycle of taking and returning them.
        auto run = [&] {
            flip.ApplyAffector(frame.m_context.get(), &buffers);
            flip.ReleaseFrameResources();
        };
        // The first step is run and waited for untimed, so one-off setup stays out of the three
        // measured steps.
        run();
        frame.Wait();
        for (auto _ : state) {
            run();
            if (!frame.Wait()) {
                state.SkipWithError("the pass did not finish");
                break;
            }
        }
        // The buffers belong to the references of this block. The set is destroyed first, so its
        // pointers are cleared before that.
        buffers.m_positionLife = buffers.m_previousPositionLife = buffers.m_velocityTime = buffers.m_property = nullptr;
    }
    PerParticle(state);
}

// The iteration count is fixed at 3; the library then does not search for one by repeating the
// whole setup with growing counts.
BENCHMARK(BM_FlipStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// ---- point, image and cloth affectors over every slot of the lattice
// above, per particle, beside the floor pass; then SPH and flock steps of
// 262,144 particles. Point: a source system of 4,096 points spread over the
// lattice, written once: the closest-point grid is made at the first
// update and kept (3: the same with the source marked changed every
// update, as a moving system's is, so the grid is made again every
// update). Image: a 256 x 256 picture with a filled pixel in every eighth
// row and column, the nearest-pixel pyramid kept likewise (4: made again
// every update). Cloth: four springs a particle to its lattice neighbours,
// twenty constraint passes an update.
#include "fwd/deformers/FindClosestPoints.h"
#include "fwd/particles/ParticleGPUClothAffectorNode.h"
#include "fwd/particles/ParticleGPUFlockAffectorNode.h"
#include "fwd/particles/ParticleGPUImageAffectorNode.h"
#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwd/particles/ParticleGPUSPHAffectorNode.h"

namespace {

// 64 x 64 x 64, a quarter of kSlots.
constexpr uint32_t kStepParticles = 262144;

// The source system of the point affector: count points on the lattice's
// extent, white and opaque.
std::unique_ptr<Fwd::ParticleGPUNode> MakeBenchPointSource(uint32_t count)
{
    // Allocates the system's buffers itself, without stepping the system, and copies the points
    // in. Returns null when the buffers cannot be made. The caller owns the system and has to keep
    // it as long as an affector is linked to it.
    auto system = std::make_unique<Fwd::ParticleGPUNode>();
    system->SetParticleCount(count);
    Fwd::ParticleGPUBufferSet& set = *system->GetBufferSet();
    if (!set.Allocate(count)) return nullptr;
    std::vector<float> positions;
    // With 4,096 points this is a 16 x 16 x 16 grid from -3 to 3 in x and y and -1.5 to 1.5 in z,
    // just inside the lattice. The fourth value, the life, is 1, so each point is alive.
    for (uint32_t i = 0; i < count; ++i)
        positions.insert(positions.end(), {float(i % 16) * 0.4f - 3.0f, float((i / 16) % 16) * 0.4f - 3.0f,
                                           float(i / 256) * 0.2f - 1.5f, 1.0f});
    const uint32_t white = 0x3C003C00u; // two halves of 1
    const std::vector<uint32_t> colours(size_t(count) * 2, white);
    // Upload buffers only: their contents are copied into the set's own buffers, and they go away
    // when the function returns.
    Core::Ref<D3D11::StructuredBuffer> p(Fwd::ObjectCompute::Make(count, 16, positions.data()));
    Core::Ref<D3D11::StructuredBuffer> c(Fwd::ObjectCompute::Make(count, 8, colours.data()));
    if (!p || !c) return nullptr;
    Fwd::ObjectCompute::Copy(set.m_positionLife, p.Get());
    Fwd::ObjectCompute::Copy(set.m_shadedColour, c.Get());
    return system;
}

// 0 point, 1 image, 2 cloth; 3 point and 4 image with their sources
// changing every update.
void BM_SourcedAffectors(benchmark::State& state)
{
    // Splits the argument into a kind and a flag: 3 becomes the point affector with a moving
    // source and 4 the image affector with one. Cloth has no moving variant.
    const bool moving = state.range(0) >= 3;
    const int64_t kind = moving ? state.range(0) - 3 : state.range(0);
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        AffectorBenchBuffers buffers;
        if (!buffers.Create()) {
            state.SkipWithError("no buffers");
            return;
        }
        Fwd::RenderContext* context = frame.m_context.get();
        context->m_deltaTime = kStep;
        buffers.m_set.m_systemTransform.SetIdentity();

        // The sources and nodes of all kinds are declared here, ahead of the branches, because the
        // lambdas below use them by reference long after the branch that filled them has ended.
        std::unique_ptr<Fwd::ParticleGPUNode> source;
        Fwd::ParticleGPUPointAffectorNode point;
        Core::Ref<D3D11::Texture> picture;
        Fwd::ParticleGPUImageAffectorNode image;
        Core::Ref<D3D11::StructuredBuffer> offsets, others, lengths;
        Fwd::ParticleGPUClothAffectorNode cloth;
        // Kept because the cloth affector changes which buffer the set's positions point to; the
        // end of the block puts this one back.
        D3D11::StructuredBuffer* ownPositions = buffers.m_set.m_positionLife;
        if (kind == 0) {
            source = MakeBenchPointSource(4096);
            if (!source) {
                state.SkipWithError("no point source");
                return;
            }
            point.m_pointSource.AddLink(source.get());
            point.m_radius.SetValue(20.0f);
            point.m_worldMatrix.SetIdentity();
        } else if (kind == 1) {
            std::vector<uint32_t> texels(256 * 256, 0u);
            // 32 x 32 filled texels, at the multiples of 8; all others are 0 and so transparent.
            // The nearest filled texel is therefore some way off for most of the picture.
            for (uint32_t y = 0; y < 256; y += 8)
                for (uint32_t x = 0; x < 256; x += 8) texels[y * 256 + x] = 0xFFFFFFFFu;
            picture.Reset(new D3D11::Texture());
            if (!picture->Create(256, 256, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), 256 * 4,
                                 Gpu::Format(0), false, Gpu::Format(0))) {
                state.SkipWithError("no picture");
                return;
            }
            image.SetImageTexture(picture.Get(), false);
            image.m_velocityMode = Fwd::ParticleGPUImageAffectorNode::kAttract;
            image.m_radius.SetValue(20.0f);
            image.m_worldMatrix.SetIdentity();
            // Scales the picture by 3.2 in x and y, the half width of the lattice.
            image.m_worldMatrix.m[0][0] = image.m_worldMatrix.m[1][1] = 3.2f;
        } else {
            // Springs to the lattice's x and y neighbours (0.05 apart), rest
            // length 0.06: every constraint pulls.
            std::vector<uint32_t> ranges(size_t(kSlots) * 2), targets;
            // Four targets a slot is the upper bound. The edges have fewer: 65,024 links in each
            // layer of 128 x 128, so 4,161,536 in all against the 4,194,304 reserved.
            targets.reserve(size_t(kSlots) * 4);
            for (uint32_t i = 0; i < kSlots; ++i) {
                // Each slot stores where its targets start and, once they are added, how many
                // there are. Slot 0 is a corner with the targets 1 and 128, so (0, 2); slot 1 has
                // 0, 2 and 129, so (2, 3).
                ranges[size_t(i) * 2] = uint32_t(targets.size());
                const uint32_t x = i % 128, y = (i / 128) % 128;
                // The tests on x and y stop links at the edges of a layer. Without them slot 127
                // would be tied to slot 128, which lies at the other end of the next row.
                if (x > 0) targets.push_back(i - 1);
                if (x < 127) targets.push_back(i + 1);
                if (y > 0) targets.push_back(i - 128);
                if (y < 127) targets.push_back(i + 128);
                ranges[size_t(i) * 2 + 1] = uint32_t(targets.size()) - ranges[size_t(i) * 2];
            }
            std::vector<float> restWeights;
            restWeights.reserve(targets.size() * 2);
            // One pair for each target, in the same order as the target list: the rest length,
            // then a weight of 1.
            for (size_t k = 0; k < targets.size(); ++k) restWeights.insert(restWeights.end(), {0.06f, 1.0f});
            offsets.Reset(Fwd::ObjectCompute::Make(kSlots, 8, ranges.data()));
            others.Reset(Fwd::ObjectCompute::Make(uint32_t(targets.size()), 4, targets.data()));
            lengths.Reset(Fwd::ObjectCompute::Make(uint32_t(targets.size()), 8, restWeights.data()));
            // The iterates are borrowed and given back: the positions start
            // in a borrowed buffer too.
            D3D11::StructuredBuffer* borrowed = Fwd::ObjectCompute::Borrow(kSlots, 16);
            if (!offsets || !others || !lengths || !borrowed) {
                state.SkipWithError("no constraint buffers");
                return;
            }
            // The borrowed buffer starts with the lattice's positions, and the lattice's own
            // buffer then serves as the previous positions. Current and previous are equal at the
            // start, so the particles begin at rest.
            Fwd::ObjectCompute::Copy(borrowed, ownPositions);
            buffers.m_set.m_positionLife = borrowed;
            buffers.m_set.m_previousPositionLife = ownPositions;
            buffers.m_set.m_constraintOffsetCounts = offsets.Get();
            buffers.m_set.m_constraints = others.Get();
            buffers.m_set.m_constraintLengths = lengths.Get();
            cloth.m_worldMatrix.SetIdentity();
        }
        // One update of the chosen kind. Marking the source's contents as changed, or releasing
        // the image affector's frame resources, comes before the update, so the grid or pyramid
        // has to be made again within it and is part of the time.
        auto run = [&] {
            if (kind == 0) {
                if (moving) source->GetBufferSet()->MarkContentsChanged();
                point.ApplyAffector(context, &buffers.m_set);
            } else if (kind == 1) {
                if (moving) image.ReleaseFrameResources();
                image.ApplyAffector(context, &buffers.m_set);
            } else cloth.ApplyAffector(context, &buffers.m_set);
        };
        AffectorFloorPass floor;
        if (!MakeLatticeFloor(state, buffers, floor)) return;
        // The implied floors. Point: the kernel's reads, and with a moving
        // source the closest-point grid's too (a grid of the same source
        // built here). Cloth: twenty
        // passes of a constraint pass's reads and writes, between two
        // buffers of the bench's own.
        Fwd::FindClosestPoints finder;
        Core::Ref<D3D11::StructuredBuffer> floorCells, clothA, clothB;
        ImpliedFloorPass cellFloor, kernelFloor, clothFloor;
        std::function<double()> implied;
        if (kind == 0) {
            // Builds a grid of the same source points apart from the affector's own, so the floor
            // can read such a grid without reaching into the affector.
            finder.BuildFromParticles(context, source->GetBufferSet());
            // 64 x 64 x 64 cells of 16 bytes, 4 MiB, as the target of the cell floor's writes.
            floorCells.Reset(Fwd::ObjectCompute::Make(64 * 64 * 64, 16, nullptr, true));
            if (!cellFloor.Create("CellPointsFloor") || !kernelFloor.Create("PointAffectorFloor") || !floorCells
                || !finder.GetCellGrid()) {
                state.SkipWithError("the implied floor cannot be made");
                return;
            }
            // Puts the finder's results on the effect itself, past Bind, so finder must stay alive
            // while the two floors run.
            finder.BindResults(cellFloor.Effect());
            cellFloor.Bind("RWFLOORCELLBUFFER", floorCells.Get());
            finder.BindResults(kernelFloor.Effect());
            BindLatticeFloorBuffers(kernelFloor, buffers);
            implied = [&] {
                // The cells' part counts only for a moving source, where the measured update makes
                // its grid again too. With a source kept still the grid is reused, and the floor
                // is the kernel alone.
                const double cells = moving ? cellFloor.Run(frame, Fwd::ParticleDispatchSize{16, 16}) : 0.0;
                const double kernel = kernelFloor.Run(frame);
                // If either pass failed the sum is replaced by -1, so a failure cannot hide behind
                // a positive time from the other pass.
                return cells < 0.0 || kernel < 0.0 ? -1.0 : cells + kernel;
            };
        } else if (kind == 2) {
            // Two scratch buffers for the passes to write in turn, so the floor does not overwrite
            // the positions the cloth affector works on.
            clothA.Reset(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
            clothB.Reset(Fwd::ObjectCompute::Make(kSlots, 16, nullptr, true));
            if (!clothFloor.Create("ClothFloor") || !clothA || !clothB) {
                state.SkipWithError("the implied floor cannot be made");
                return;
            }
            clothFloor.Bind("PREVIOUSPOSITIONLIFEBUFFER", ownPositions);
            clothFloor.Bind("PARTICLECONSTRAINTOFFSETCOUNTBUFFER", offsets.Get());
            clothFloor.Bind("PARTICLECONSTRAINTBUFFER", others.Get());
            clothFloor.Bind("PARTICLECONSTRAINTLENGTHBUFFER", lengths.Get());
            implied = [&] {
                double ms = 0.0;
                // As many passes as the affector's own iteration count. The first reads the set's
                // positions and writes A, the second reads A and writes B, the third reads B and
                // writes A, and so on. The set's pointer is read afresh at each run, since the
                // affector may have exchanged it in the meantime.
                for (uint32_t step = 0; step < Fwd::ParticleGPUClothAffectorNode::kIterations; ++step) {
                    clothFloor.Bind("POSITIONLIFEBUFFER", step == 0 ? buffers.m_set.m_positionLife
                                                                    : (step % 2 ? clothA.Get() : clothB.Get()));
                    clothFloor.Bind("RWPOSITIONLIFEBUFFER", step % 2 ? clothB.Get() : clothA.Get());
                    // 16,384 groups in one row, below the limit of 65,535, so no folding is needed
                    // here.
                    const double pass = clothFloor.Run(frame, Fwd::ParticleDispatchSize{kSlots / 64, 1});
                    // Leaves at the first pass that fails, as the next one would read what it
                    // should have written.
                    if (pass < 0.0) return -1.0;
                    ms += pass;
                }
                return ms;
            };
        }
        TimeAffectorRuns(state, frame, run, &floor, implied);
        // Tells how often the source's grid or pyramid was made over the whole run, so a report
        // shows whether it was kept or made again. Cloth has neither and shows 0.
        state.counters["source_builds"] = double(kind == 0 ? point.GetGridBuildCount()
                                                           : kind == 1 ? image.GetPyramidBuildCount() : 0);
        point.m_pointSource.ClearLinks();
        // The set holds a borrowed buffer at this point, whichever the last update left there, and
        // that is the one to give back. The lattice's buffer then returns to its place. The
        // previous positions and the constraint fields are cleared here because
        // ~AffectorBenchBuffers does not clear them.
        if (kind == 2) {
            Fwd::ObjectCompute::GiveBack(buffers.m_set.m_positionLife);
            buffers.m_set.m_positionLife = ownPositions;
            buffers.m_set.m_previousPositionLife = nullptr;
            buffers.m_set.m_constraintOffsetCounts = buffers.m_set.m_constraints = nullptr;
            buffers.m_set.m_constraintLengths = nullptr;
        }
    }
    PerParticle(state);
}

// Five runs: the three kinds and then the two moving variants, 3 and 4, which the argument's name
// does not list.
BENCHMARK(BM_SourcedAffectors)->ArgName("point0_image1_cloth2")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// One SPH (0 cell grid, 1 neighbour lists, 2 position-based) or flock (3)
// update of 262,144 particles in a 64 x 64 x 64 block 0.05 apart, each
// moving a little; reported per particle.
void BM_FluidAffectorSteps(benchmark::State& state)
{
    // Sets up both affectors, applies one and measures it without a floor, so the report has GPU
    // sections and per_particle but no ratios.
    const int64_t kind = state.range(0);
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        const uint32_t n = kStepParticles;
        std::vector<float> positions(size_t(n) * 4), velocities(size_t(n) * 4), motion(size_t(n) * 4, 0.0f);
        // Fills x first, then y, then z, from -1.6 to 1.55 on each axis. The x velocity goes
        // through seven values from -0.3 to 0.3, so neighbours in a row move against each other.
        for (uint32_t i = 0; i < n; ++i) {
            positions[size_t(i) * 4 + 0] = float(i % 64) * 0.05f - 1.6f;
            positions[size_t(i) * 4 + 1] = float((i / 64) % 64) * 0.05f - 1.6f;
            positions[size_t(i) * 4 + 2] = float(i / 4096) * 0.05f - 1.6f;
            positions[size_t(i) * 4 + 3] = 10.0f;
            velocities[size_t(i) * 4 + 0] = 0.1f * float(i % 7) - 0.3f;
            velocities[size_t(i) * 4 + 3] = 20.0f;
            // The motion buffer gets a direction along z for each particle, apart from the
            // velocities above.
            motion[size_t(i) * 4 + 2] = 1.0f;
        }
        const std::vector<uint32_t> zeros(size_t(n) * 4, 0u);
        Core::Ref<D3D11::StructuredBuffer> positionLife(Fwd::ObjectCompute::Make(n, 16, positions.data(), true));
        // Previous positions start equal to the current ones.
        Core::Ref<D3D11::StructuredBuffer> previousLife(Fwd::ObjectCompute::Make(n, 16, positions.data(), true));
        Core::Ref<D3D11::StructuredBuffer> velocityTime(Fwd::ObjectCompute::Make(n, 16, velocities.data(), true));
        Core::Ref<D3D11::StructuredBuffer> property(Fwd::ObjectCompute::Make(n, 16, zeros.data(), true));
        Core::Ref<D3D11::StructuredBuffer> pushes(Fwd::ObjectCompute::Make(n, 16, zeros.data(), true));
        Core::Ref<D3D11::StructuredBuffer> motions(Fwd::ObjectCompute::Make(n, 16, motion.data(), true));
        if (!positionLife || !previousLife || !velocityTime || !property || !pushes || !motions) {
            state.SkipWithError("the buffers cannot be made");
            return;
        }
        Fwd::ParticleGPUBufferSet buffers;
        buffers.m_positionLife = positionLife.Get();
        buffers.m_previousPositionLife = previousLife.Get();
        buffers.m_velocityTime = velocityTime.Get();
        buffers.m_property = property.Get();
        buffers.m_affectorVelocity = pushes.Get();
        buffers.m_motion = motions.Get();
        buffers.m_particleCount = n;
        buffers.m_stepDelta = kStep;
        buffers.m_deterministic = 1;
        buffers.m_systemTransform.SetIdentity();
        Fwd::ParticleGPUSPHAffectorNode sph;
        Fwd::ParticleGPUFlockAffectorNode flock;
        // Indexed by the benchmark's argument, so the order here has to match the kinds listed
        // above the function. Kind 3 never reaches this table.
        const int32_t modes[3] = {Fwd::ParticleGPUSPHAffectorNode::kModeSPH,
                                  Fwd::ParticleGPUSPHAffectorNode::kModeInterParticleForce,
                                  Fwd::ParticleGPUSPHAffectorNode::kModePositionBased};
        if (kind < 3) {
            sph.m_mode = modes[kind];
            // Twice the spacing of 0.05, so a cell of the starting block holds 2 x 2 x 2 = 8
            // particles. 64 cells of 0.1 span 6.4 units against the block's 3.2, which leaves room
            // around it.
            sph.m_cellSize.SetValue(0.1f);
            sph.SetGridResolution(64);
        } else {
            flock.m_cellSize.SetValue(0.1f);
            // The cohesion radius equals a cell, and the avoidance radius equals the spacing of
            // the particles.
            flock.m_cohesionRadius.SetValue(0.1f);
            flock.m_avoidanceRadius.SetValue(0.05f);
            flock.SetGridResolution(64);
        }
        // A reference to the base class lets the run and the timing below be written once for both
        // affectors.
        Fwd::ParticleGPUAffectorNode& affector =
            kind < 3 ? static_cast<Fwd::ParticleGPUAffectorNode&>(sph) : static_cast<Fwd::ParticleGPUAffectorNode&>(flock);
        affector.m_worldMatrix.SetIdentity();
        Fwd::RenderContext* context = frame.m_context.get();
        context->m_deltaTime = kStep;
        context->m_time = 1.0f;
        // The position-based mode swaps in borrowed iterates: the buffer
        // set's positions change hands.
        D3D11::StructuredBuffer* own = buffers.m_positionLife;
        auto run = [&] {
            affector.ApplyAffector(context, &buffers);
            // When the update has left another buffer in the set, its positions are copied into
            // the bench's own buffer, the borrowed one is given back and the own one is put in its
            // place. Without this each update would keep one more borrowed buffer, and the
            // references here would no longer match the set. The copy is part of the measured
            // time.
            if (buffers.m_positionLife != own) {
                Fwd::ObjectCompute::Copy(own, buffers.m_positionLife);
                Fwd::ObjectCompute::GiveBack(buffers.m_positionLife);
                buffers.m_positionLife = own;
            }
        };
        TimeAffectorRuns(state, frame, run);
        // The set is destroyed before the references that own the buffers, so its pointers are
        // cleared first.
        buffers.m_positionLife = buffers.m_previousPositionLife = buffers.m_velocityTime = nullptr;
        buffers.m_property = buffers.m_affectorVelocity = buffers.m_motion = nullptr;
    }
    // Passes its own count, since the default divisor is the million particles of the grid scene.
    PerParticle(state, kStepParticles);
}

// Four runs, the three SPH modes and the flock.
BENCHMARK(BM_FluidAffectorSteps)
        ->ArgName("sph0_lists1_pbf2_flock3")
        ->DenseRange(0, 3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

} // namespace

// ---- Ray collision affector: the 1,048,576 slots of a lattice 8 x 8
// units wide, each stepping down through a gently bumped grid of 10,000
// triangles (50 x 100 quads over -4..4), traced in sub-steps against the
// object collision database; per particle, with the database kept (0) or
// rebuilt at every pass (1). The births variant keeps the database and has
// every hit ask a "Particle Event" for a new particle (a quarter of the
// slots get one): taking slots through shared counters (0) or, as a
// "Deterministic" system does, ranking the asks in particle order (1).
#include "d3d11/RawBuffer.h"
#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"

#include <cmath>

namespace {

// The surface the particles hit: a grid of 101 x 51 vertices in the xz plane that serves as an
// object instance through FillObjectInstance. It never moves, so a rebuilt database costs time
// without changing its content.
class CollisionBenchMesh : public Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    CollisionBenchMesh()
    {
        m_startTime = 0;
        m_endTime = 1000000;
        const uint32_t columns = 100, rows = 50;
        std::vector<float> positions;
        for (uint32_t z = 0; z <= rows; ++z)
            for (uint32_t x = 0; x <= columns; ++x) {
                // u and v run from -4 to 4 in steps of 0.08 and 0.16. The height stays within 0.02
                // of zero, which keeps the surface between the start and the end of the particles'
                // fall, 0.06 and -0.06.
                const float u = 8.0f * float(x) / float(columns) - 4.0f, v = 8.0f * float(z) / float(rows) - 4.0f;
                positions.insert(positions.end(), {u, 0.02f * std::sin(3.0f * u) * std::cos(2.0f * v), v, 1.0f});
            }
        std::vector<uint32_t> indices;
        for (uint32_t z = 0; z < rows; ++z)
            for (uint32_t x = 0; x < columns; ++x) {
                // a and b lie along x, c and d one row further in z. The first quad is 0, 1, 101
                // and 102 and gives the triangles 0, 101, 102 and 0, 102, 1, both wound the same
                // way.
                const uint32_t a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, d, a, d, b});
            }
        // 100 x 50 quads of two triangles, 10,000; it is also what the triangles counter can be
        // checked against.
        m_triangles = uint32_t(indices.size() / 3);
        m_positions.Reset(Fwd::ObjectCompute::Make(uint32_t(positions.size() / 4), 16, positions.data()));
        m_indices.Reset(Fwd::ObjectCompute::Make(uint32_t(indices.size()), 4, indices.data()));
        m_world.SetIdentity();
    }
    uint32_t GetTypeId() const override { return Fwd::ObjectNodeInput::kPrimitive3DNode; }
    // Hands out shared references and the mesh's matrix. Without both buffers it returns false.
    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext&, bool, float) override
    {
        record.m_vertexBuffer = m_positions;
        record.m_triangleIndexBuffer = m_indices;
        record.m_triangleCount = m_triangles;
        record.m_vertexCount = m_positions ? m_positions->GetElementCount() : 0;
        // The previous matrix equals the current one, so the mesh counts as standing still during
        // the step.
        record.m_world = record.m_previousWorld = m_world;
        return m_positions && m_indices;
    }
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_indices;
    uint32_t m_triangles = 0;
    Core::Matrix44 m_world;
};

// The event's target: takes emit lists and emits nothing, so only the
// collision pass and the listing are timed.
class CollisionBenchTarget : public Fwd::ParticleGPUEmitterNode {
public:
    // Sets the fields of the target directly; it is never a child of a system, so nothing else
    // prepares it.
    CollisionBenchTarget()
    {
        m_materialIndex = 5;
        m_flags = 1;
    }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
    // Answers that it can take particles from an event. The overrides that would emit do nothing,
    // so no births follow.
    bool CanEmitFromParticles() override { return true; }
    void EmitFromParticles(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*, D3D11::StructuredBuffer*,
                           D3D11::DrawIndirectArgumentBuffer*) override
    {
    }
};

// births: -1 none, else the "Deterministic" flag of a system whose hits ask
// for new particles.
void RayCollisionBench(benchmark::State& state, bool rebuilt, int births)
{
    // Shared body of the two collision benchmarks. The buffers and the mesh are the same for both,
    // and births adds the respawn list, the event and its target.
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        std::vector<float> previous(size_t(kSlots) * 4), current(size_t(kSlots) * 4), velocities(size_t(kSlots) * 4);
        for (uint32_t i = 0; i < kSlots; ++i) {
            // 1024 x 1024 columns of particles, 1/128 apart, starting at -3.99. The last column
            // and the last row end at 4.002, just past the mesh's edge at 4; the others lie above
            // it.
            const float x = float(i % 1024) / 128.0f - 3.99f, z = float(i / 1024) / 128.0f - 3.99f;
            // Previous and current positions are 0.12 apart in y, and 0.12 in 1/60 s is the speed
            // of 7.2 downwards. The segment from one to the other passes through the surface,
            // whose height stays within 0.02 of zero.
            const float p[4] = {x, 0.06f, z, 10.0f}, c[4] = {x, -0.06f, z, 10.0f}, v[4] = {0.0f, -7.2f, 0.0f, 20.0f};
            for (int k = 0; k < 4; ++k) {
                previous[i * 4 + k] = p[k];
                current[i * 4 + k] = c[k];
                velocities[i * 4 + k] = v[k];
            }
        }
        const std::vector<uint32_t> properties(size_t(kSlots) * 4, 0u);
        Core::Ref<D3D11::StructuredBuffer> positionLife(Fwd::ObjectCompute::Make(kSlots, 16, current.data(), true));
        Core::Ref<D3D11::StructuredBuffer> previousLife(Fwd::ObjectCompute::Make(kSlots, 16, previous.data(), true));
        Core::Ref<D3D11::StructuredBuffer> velocityTime(Fwd::ObjectCompute::Make(kSlots, 16, velocities.data(), true));
        Core::Ref<D3D11::StructuredBuffer> property(Fwd::ObjectCompute::Make(kSlots, 16, properties.data(), true));
        if (!positionLife || !previousLife || !velocityTime || !property) {
            state.SkipWithError("the buffers cannot be made");
            return;
        }
        Fwd::ParticleGPUBufferSet buffers;
        buffers.m_positionLife = positionLife.Get();
        buffers.m_previousPositionLife = previousLife.Get();
        buffers.m_velocityTime = velocityTime.Get();
        buffers.m_property = property.Get();
        buffers.m_particleCount = kSlots;
        buffers.m_stepDelta = kStep;
        CollisionBenchMesh mesh;
        Fwd::ParticleGPUCollisionAffectorNode collision;
        collision.m_objectNode.AddLink(&mesh);
        // The flag that asks for the database to be made again at each pass; left at 0, the one
        // from the first run is kept.
        collision.m_dynamic = rebuilt ? 1 : 0;
        collision.m_collisionVelocityScale.SetValue(0.5f);
        frame.m_context->m_deltaTime = kStep;
        // Every slot listed free, the offset word cleared before each pass.
        std::vector<uint32_t> freeSlots(kSlots);
        for (uint32_t i = 0; i < kSlots; ++i) freeSlots[i] = i;
        Core::Ref<D3D11::StructuredBuffer> respawnList(Fwd::ObjectCompute::Make(kSlots, 4, freeSlots.data(), true));
        // Four words taken from the start of the slot list, merely to give the buffer its size.
        // run clears them before a pass reads them.
        Core::Ref<D3D11::StructuredBuffer> respawnOffsets(Fwd::ObjectCompute::Make(4, 4, freeSlots.data(), true));
        Fwd::ParticleGPUEventNode event;
        CollisionBenchTarget target;
        if (births >= 0) {
            Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
            // Locks the buffer only if it was created, so word is null for either failure and one
            // test covers both.
            uint32_t* word = count->Create(16, false, true) ? static_cast<uint32_t*>(count->Lock()) : nullptr;
            if (!word || !respawnList || !respawnOffsets) {
                state.SkipWithError("the respawn buffers cannot be made");
                return;
            }
            // The number of free slots, which here is all of them, so a shortage of slots never
            // limits the births.
            word[0] = kSlots;
            count->Unlock();
            buffers.m_respawnCount = count;
            buffers.m_respawnList = respawnList.Get();
            buffers.m_respawnOffsets = respawnOffsets.Get();
            // 0 or 1 by now, because the branch is entered only for births of 0 or more.
            buffers.m_deterministic = uint32_t(births);
            // Settled before the event's end time and kind are set, in the same order as for the
            // other nodes.
            SettleEnvelopes(event);
            event.SetEndTime(1000000);
            event.m_eventKind = Fwd::ParticleGPUEventNode::kEmitNew;
            event.m_targetEmitter.AddLink(&target);
            collision.m_collisionEventNodes.AddLink(&event);
        }
        auto run = [&] {
            // Starts the taking of slots from the beginning at each pass, so each iteration finds
            // the same free list. Without births the pointer is null and there is nothing to
            // clear.
            if (buffers.m_respawnOffsets) buffers.m_respawnOffsets->ClearUnorderedAccessView(0);
            collision.ApplyCollision(frame.m_context.get(), &buffers);
        };
        // The first pass builds the database even when it is to be kept, so the count of triangles
        // can be read right after and the kept variant never pays for the build in its measured
        // passes.
        run();
        frame.Wait();
        state.counters["triangles"] = double(collision.GetDatabase().GetTriangleCount());
        for (auto _ : state) {
            run();
            if (!frame.Wait()) {
                state.SkipWithError("the pass did not finish");
                break;
            }
        }
        collision.ReleaseFrameResources();
        // The event and its target are declared after collision and are destroyed before it, so
        // the links between them are taken apart by hand while all of them still exist.
        collision.m_objectNode.ClearLinks();
        if (births >= 0) {
            collision.m_collisionEventNodes.RemoveLink(&event);
            event.m_targetEmitter.RemoveLink(&target);
        }
        // The set must not hold the buffers of this block when it is destroyed. The respawn count
        // is let go the same way.
        buffers.m_positionLife = buffers.m_previousPositionLife = buffers.m_velocityTime = buffers.m_property = nullptr;
        buffers.m_respawnList = buffers.m_respawnOffsets = nullptr;
        buffers.m_respawnCount = nullptr;
    }
    PerParticle(state);
}

void BM_RayCollision(benchmark::State& state)
{
    // The argument decides on rebuilding; -1 leaves out the event and the respawn buffers.
    RayCollisionBench(state, state.range(0) != 0, -1);
}

void BM_RayCollisionBirths(benchmark::State& state)
{
    // The database is kept, so the time shows the births and not the build. The argument becomes
    // the deterministic flag.
    RayCollisionBench(state, false, int(state.range(0)));
}

// Two runs of three iterations each, the kept database first and the rebuilt one second.
BENCHMARK(BM_RayCollision)->ArgName("rebuilt")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RayCollisionBirths)
        ->ArgName("deterministic")
        ->DenseRange(0, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);

} // namespace

namespace {

// ---- particle shading: one shading node's pass over every slot (its
// grids and chains included), per particle, beside the floor pass above.
// Kinds: 0 life colour, 1 keyed colour, 2 image, 3 noise (four octaves),
// 4 attribute, 5 density, 6 distance, 7 lighting (ambient, a point and a
// spot light), 8 volume shadow (a spot light), 9 voxel cone (a point
// light).
void BM_ShadingPass(benchmark::State& state)
{
    // Selects the node by its place in the nodes table near the end. All ten nodes and their
    // inputs are set up for each kind, outside the timed loop.
    const int64_t kind = state.range(0);
    ParticleBenchFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        std::vector<float> positions(size_t(kSlots) * 4), velocities(size_t(kSlots) * 4);
        // The lattice of 128 x 128 x 64 over about -1 to 1. The life left runs from 5 to 11 with
        // the slot number, below the 12 stored with the velocity, and the x velocity goes through
        // -2 to 2, so shading that depends on either sees different values from slot to slot.
        for (uint32_t i = 0; i < kSlots; ++i) {
            positions[size_t(i) * 4 + 0] = float(i % 128) / 64.0f - 1.0f;
            positions[size_t(i) * 4 + 1] = float((i / 128) % 128) / 64.0f - 1.0f;
            positions[size_t(i) * 4 + 2] = float(i / 16384) / 32.0f - 1.0f;
            positions[size_t(i) * 4 + 3] = 5.0f + float(i % 7);
            velocities[size_t(i) * 4 + 0] = float(i % 5) - 2.0f;
            velocities[size_t(i) * 4 + 3] = 12.0f;
        }
        // 0x3C003C00 is two half floats of 1, so the colour and shaded colour buffers start white
        // and opaque. The normals take the same bits.
        std::vector<uint32_t> properties(size_t(kSlots) * 4, 0u), halves(size_t(kSlots) * 2, 0x3C003C00u);
        for (uint32_t i = 0; i < kSlots; ++i) properties[size_t(i) * 4] = 1;
        auto make = [](const void* data, uint32_t size) {
            return Core::Ref<D3D11::StructuredBuffer>(Fwd::ObjectCompute::Make(kSlots, size, data, true));
        };
        // The motion buffer is a second upload of the velocity data, separate from velocityTime so
        // that each can be bound on its own.
        Core::Ref<D3D11::StructuredBuffer> positionLife = make(positions.data(), 16), velocityTime = make(velocities.data(), 16),
                                           motion = make(velocities.data(), 16), property = make(properties.data(), 16),
                                           shaded = make(halves.data(), 8), colour = make(halves.data(), 8),
                                           displacement = make(nullptr, 8), normal = make(halves.data(), 8);
        std::vector<uint32_t> texels(256 * 256);
        for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> 8);
        Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
        if (!positionLife || !velocityTime || !motion || !property || !shaded || !colour || !displacement || !normal
            || !picture->Create(256, 256, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), 256 * 4,
                                Gpu::Format(0), false, Gpu::Format(0))) {
            state.SkipWithError("the buffers cannot be made");
            return;
        }
        Fwd::ParticleGPUBufferSet buffers;
        buffers.m_positionLife = positionLife.Get();
        // The same buffer as the current positions, so the particles count as not having moved.
        buffers.m_previousPositionLife = positionLife.Get();
        buffers.m_velocityTime = velocityTime.Get();
        buffers.m_motion = motion.Get();
        buffers.m_property = property.Get();
        buffers.m_shadedColour = shaded.Get();
        buffers.m_colour = colour.Get();
        buffers.m_displacement = displacement.Get();
        buffers.m_particleNormal = normal.Get();
        buffers.m_particleCount = kSlots;
        // Fills each material record, not just the one the particles use, with a white colour and
        // a fade-out time of 1.
        for (Fwd::ParticleMaterialRecord& r : buffers.m_materials) {
            for (float& c : r.m_colour) c = 1.0f;
            r.m_fadeOutTime = 1.0f;
        }
        // Called after the records are filled. The material buffer it leaves in the set is taken
        // out again at the end of the block.
        buffers.UploadMaterials();

        // Lights: the frame's records (lighting, volume shadow) and light
        // nodes (voxel cone).
        Scenegraph::LightNode spotNode, pointNode;
        pointNode.m_lightKind = Scenegraph::kLightOmni;
        pointNode.m_worldMatrix.SetIdentity();
        pointNode.m_worldMatrix.m[3][0] = -2.0f;
        pointNode.SetEndTime(1000000);
        SettleEnvelopes(pointNode);
        // Set after SettleEnvelopes, which would put it back to its default.
        pointNode.m_attenuationDistance.SetValue(10.0f);
        Fwd::RenderContext& context = *frame.m_context;
        // Starts from an empty list, so the frame has the three lights added below and no others.
        context.m_lights.SetCount(0);
        for (int32_t lightKind : {4, 1, 2}) {
            Scenegraph::LightRecord light;
            light.kind = lightKind;
            light.lightNode = &spotNode;
            light.colour[0] = light.colour[1] = light.colour[2] = 0.5f;
            light.position = {0.0f, 0.0f, -4.0f};
            light.direction = {0.0f, 0.0f, 1.0f};
            light.attenuation = 10.0f;
            light.cone = light.innerCone = 1.0f;
            // The light stands at z = -4 and looks along +z. Its view matrix therefore moves the
            // world by +4, which puts the lattice's centre 4 units in front of it.
            light.view.SetIdentity();
            light.view.m[3][2] = 4.0f;
            // Borrows the camera's projection, so the light sees depths from 0.1 to 100 at the
            // frame's aspect.
            light.projection = context.m_projection;
            context.m_lights.PushBack(light);
        }
        // Comes after the list is complete, as lights pushed later would not be in this upload.
        frame.m_manager->UploadLights(&context);

        Fwd::ImagePlaneNode plane;
        plane.SetOwnTexture(picture.Get());
        plane.SetEndTime(100000);
        Fwd::ParticleGPULifeColourAffectorNode lifeColour;
        Fwd::ParticleGPUKeyedColourShadingNode keyedColour;
        Fwd::ParticleGPUImageShadingNode imageShading;
        imageShading.m_imageNode.AddLink(&plane);
        Fwd::ParticleGPUNoiseShadingNode noise;
        // Four octaves, each at twice the frequency and half the strength of the one before, by
        // the lacunarity of 2 and the gain of 0.5 set below.
        noise.m_numOctaves = 4;
        noise.m_noiseScale.SetValue(1.0f);
        noise.m_lacunarity.SetValue(2.0f);
        noise.m_gain.SetValue(0.5f);
        noise.m_intensityScale.SetValue(1.0f);
        Fwd::ParticleGPUAttributeShadingNode attribute;
        attribute.m_inputChannel = Fwd::ParticleGPUAttributeShadingNode::kVelocityMagnitude;
        Fwd::ParticleGPUDensityShadingNode density;
        Fwd::ParticleGPUDistanceShadingNode distance;
        Fwd::ParticleGPULightingShadingNode lighting;
        Fwd::ParticleGPUVolumeShadowShadingNode volumeShadow;
        volumeShadow.m_lightNode.AddLink(&spotNode);
        Fwd::ParticleGPUVoxelConeShadingNode voxelCone;
        voxelCone.m_lights.AddLink(&pointNode);
        // The order is the meaning of the benchmark's argument and has to match the kinds listed
        // above the function and the registration's range of 0 to 9. There is no check, so a kind
        // outside that range would read past the table.
        Fwd::ParticleGPUShadingNode* const nodes[] = {&lifeColour, &keyedColour, &imageShading, &noise, &attribute,
                                                      &density, &distance, &lighting, &volumeShadow, &voxelCone};
        Fwd::ParticleGPUShadingNode& node = *nodes[kind];
        node.m_worldMatrix.SetIdentity();
        // Issues one shading pass an iteration and waits for it. There is no untimed run before,
        // so what a node makes on its first use falls into the first iteration.
        for (auto _ : state) {
            node.Apply(&context, &buffers, Fwd::ParticleGPUShadingNode::kShadingPass);
            if (!frame.Wait()) {
                state.SkipWithError("the pass did not finish");
                break;
            }
        }
        // The links made above are removed by the same pairs, while both ends still exist.
        imageShading.m_imageNode.RemoveLink(&plane);
        volumeShadow.m_lightNode.RemoveLink(&spotNode);
        voxelCone.m_lights.RemoveLink(&pointNode);
        // The buffers are this function's, not the cache's: the set must not give them back.
        buffers.m_materialBuffer = nullptr;
        // Goes over the addresses of the fields, not their values, so that the assignment clears
        // the set's own pointers. A field filled above has to be in this list.
        for (D3D11::StructuredBuffer** b : {&buffers.m_positionLife, &buffers.m_previousPositionLife, &buffers.m_velocityTime,
                                            &buffers.m_motion, &buffers.m_property, &buffers.m_shadedColour,
                                            &buffers.m_colour, &buffers.m_displacement, &buffers.m_particleNormal})
            *b = nullptr;
    }
    PerParticle(state);
}

// Ten runs, one for each entry of the nodes table.
BENCHMARK(BM_ShadingPass)->ArgName("kind")->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();
// ---- end of particle shading

} // namespace
