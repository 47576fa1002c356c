/*
 * Measures the GPU time per frame of a few built-in test scenes. For each test, Run builds the
 * scene, calls Measure several times, releases the scene and stores a trimmed mean in m_results.
 * Measure renders a fixed number of frames between two timestamp queries, which Run must have
 * created beforehand. The nodes of the current scene are kept in m_nodes, which ReleaseScene uses
 * to unlink and delete them.
 */
#include "fwd/device/Benchmark.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/TimeStampQuery.h"
#include "fwd/cameras/CameraNode.h"
#include "fwd/fields/FieldFluidAffectorNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwd/fields/FieldRenderNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/lights/LightNode.h"
#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/Scene.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "Benchmark";
// 500 is 5 seconds, which the scene clock reaches after 250 steps of kFrameStep.
constexpr int32_t kEndTime = 500; // hundredths of a second
constexpr float kFrameStep = 0.02f;
constexpr float kPi = 3.14159265358979f;

void SetTransform(Scenegraph::Node* node, Scenegraph::Node::Channel channel, float value)
{
    // Sets the channel's default value, so the transform is constant over the run.
    node->m_transformEnvelopes[channel].SetDefault(value);
}

void Place(Scenegraph::Node* node, float x, float y, float z)
{
    SetTransform(node, Scenegraph::Node::kPositionX, x);
    SetTransform(node, Scenegraph::Node::kPositionY, y);
    SetTransform(node, Scenegraph::Node::kPositionZ, z);
}

} // namespace

Benchmark::Benchmark() : Benchmark(Settings()) {}

Benchmark::Benchmark(const Settings& settings) : m_settings(settings)
{
    // Lower bounds for the caller's settings: a zero frame count, for instance, would make Measure
    // divide by zero, and zero measurements would leave nothing to average.
    m_settings.m_width = std::max(m_settings.m_width, 1);
    m_settings.m_height = std::max(m_settings.m_height, 1);
    m_settings.m_framesPerMeasurement = std::max(m_settings.m_framesPerMeasurement, 1u);
    m_settings.m_measurements = std::max(m_settings.m_measurements, 1u);
    m_settings.m_particleCount = std::max(m_settings.m_particleCount, 1u);
    m_settings.m_fieldSize = std::max(m_settings.m_fieldSize, 1);
}

Benchmark::~Benchmark()
{
    ReleaseScene();
    if (m_start) m_start->Release();
    if (m_end) m_end->Release();
}

std::string Benchmark::GetTestName(uint32_t index)
{
    static const char* const kNames[kTestCount] = {"Lighting", "Particles", "Fields"};
    return index < kTestCount ? kNames[index] : std::string();
}

// Averages what lies strictly between the smallest and the largest value, so each copy of an
// extreme is left out: {1, 2, 3, 10} gives (2 + 3) / 2 = 2.5. With fewer than three distinct
// values nothing lies between, and the result is 0.
double Benchmark::TrimmedMean(const std::vector<double>& values)
{
    // minmax_element returns the end iterator for an empty list, which must not be dereferenced
    // below.
    if (values.empty()) return 0.0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    double sum = 0.0;
    size_t count = 0;
    for (double v : values)
        if (v > *low && v < *high) {
            sum += v;
            ++count;
        }
    return count ? sum / double(count) : 0.0;
}

// Without a parent the node goes below the scene's root, so m_scene must exist by then. Recording
// it in m_nodes hands it over for deletion by ReleaseScene; a node attached by other means would
// be missed there.
void Benchmark::Add(Scenegraph::BaseNode* node, Scenegraph::BaseNode* parent)
{
    node->SetEndTime(kEndTime);
    (parent ? parent : m_scene->GetRoot())->AddChild(node);
    m_nodes.push_back(node);
}

void Benchmark::BuildScene(Test test)
{
    // Drops the scene of an earlier test first, as m_scene and m_nodes hold one scene at a time.
    ReleaseScene();
    m_scene = new Scene();
    // These settings and the camera are the same for each test, so the results differ by the nodes
    // added in the switch.
    m_scene->m_settings.m_postProcessing = 1;
    m_scene->m_settings.m_deferredShading = 1;
    m_scene->m_settings.m_linearColour = 1;
    m_scene->m_settings.m_hdr = 1;
    m_scene->GetRoot()->SetEndTime(kEndTime);

    auto* camera = new CameraNode();
    SetTransform(camera, Scenegraph::Node::kPositionZ, -5.0f);
    Add(camera);

    switch (test) {
    case kLighting:
        for (int i = 0; i < 10; ++i) {
            auto* primitive = new Primitive3DNode();
            // The primitives stand one unit apart in a row, from x = -5 to x = 4.
            SetTransform(primitive, Scenegraph::Node::kPositionX, float(i - 5));
            primitive->m_subdivisionsX = primitive->m_subdivisionsY = 60;
            Add(primitive);
        }
        for (int i = 0; i < 10; ++i) {
            auto* light = new LightNode();
            // Ten area lights, 0.1 apart from x = -0.5 to 0.4, each turned by 45 degrees.
            Place(light, 0.1f * float(i) - 0.5f, 0.5f, -1.5f);
            SetTransform(light, Scenegraph::Node::kRotationHeading, kPi / 4.0f);
            light->m_lightKind = Scenegraph::kLightArea;
            light->m_brightness.SetDefault(2.0f);
            Add(light);
        }
        for (int i = 0; i < 4; ++i) {
            auto* light = new LightNode();
            // Four spot lights from x = -0.5 to -0.2, turned by 15 degrees; unlike the area
            // lights, they are set to cast shadows.
            Place(light, 0.1f * float(i) - 0.5f, 0.0f, -3.0f);
            SetTransform(light, Scenegraph::Node::kRotationHeading, kPi / 12.0f);
            light->m_lightKind = Scenegraph::kLightSpot;
            light->m_brightness.SetDefault(2.0f);
            light->m_shadowSoftness.SetDefault(1.0f);
            light->m_castsShadows = 1;
            Add(light);
        }
        break;
    case kParticles: {
        auto* system = new ParticleGPUNode();
        Add(system);
        auto* emitter = new ParticleGPUPrimitiveEmitterNode();
        emitter->m_emissionRate.SetDefault(2097152.0f);
        // The emitter, the affector and the renderer hang below the particle system rather than
        // the root. The system is added before them, which puts parents ahead of children in
        // m_nodes.
        Add(emitter, system);
        auto* curl = new ParticleGPUCurlNoiseAffectorNode();
        curl->m_amount.SetDefault(10.0f);
        Add(curl, system);
        Add(new ParticleGPUSortedPointRenderNode(), system);
        system->SetParticleCount(m_settings.m_particleCount);
        break;
    }
    case kFields: {
        auto* field = new FieldNode();
        // One setting gives all three sides, so doubling it makes eight times as many cells.
        field->m_width = field->m_height = field->m_depth = m_settings.m_fieldSize;
        Add(field);
        auto* emitter = new FieldPrimitiveEmitterNode();
        emitter->m_shapeType = FieldPrimitiveEmitterNode::kSphere;
        emitter->m_radiusOuter.SetDefault(0.5f);
        Add(emitter, field);
        auto* curl = new ParticleGPUCurlNoiseAffectorNode();
        curl->m_amount.SetDefault(0.1f);
        Add(curl, field);
        Add(new FieldFluidAffectorNode(), field);
        Add(new FieldRenderNode(), field);
        break;
    }
    default:
        break;
    }
    // Called on the root once the test's nodes are all attached below it.
    m_scene->GetRoot()->ResetInstanceCounts(nullptr);
    m_scene->GetRoot()->Initialise(nullptr);
}

void Benchmark::ReleaseNodeFrameResources()
{
    for (Scenegraph::BaseNode* node : m_nodes) node->ReleaseFrameResources();
}

void Benchmark::ReleaseScene()
{
    // Makes repeated calls harmless: Run, BuildScene and the destructor each call this without
    // checking whether a scene is left.
    if (!m_scene && m_nodes.empty()) return;
    // Has to happen while the nodes still exist and are linked.
    ReleaseNodeFrameResources();
    if (m_scene) m_scene->GetRoot()->ClearChildren();
    // Unlinked first, so that no node is deleted while another still names it.
    for (Scenegraph::BaseNode* node : m_nodes) {
        node->ClearChildren();
        node->ClearParents();
    }
    // Goes backwards through the list, so children, which were added after their parents, are
    // deleted before them.
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) delete *it;
    m_nodes.clear();
    delete m_scene;
    m_scene = nullptr;
}

// Returns seconds per frame, or -1 when there is no target or the timestamps give no usable span.
// Run recognises failure by the negative sign.
double Benchmark::Measure()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* target = device->GetRenderTargetCache()->GetRenderTarget(
        m_settings.m_width, m_settings.m_height, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!target) {
        TESS_LOG(1, kSource, "") << "no " << m_settings.m_width << " x " << m_settings.m_height
                                 << " target to measure in";
        return -1.0;
    }
    // Done before the start timestamp, so that releasing what an earlier measurement left is not
    // part of the measured commands.
    ReleaseNodeFrameResources();
    m_start->Issue();
    // Scene time starts at 0 for each measurement and advances by a fixed step, not by the real
    // clock, so each one renders the same moments: frame 3 is at 0.06 s however long the frames
    // take.
    float time = 0.0f;
    for (uint32_t frame = 0; frame < m_settings.m_framesPerMeasurement; ++frame) {
        target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        D3D11::RenderTarget* output = target;
        device->PushRenderTargets(&output, 1, nullptr, false);
        RenderContext context;
        context.BeginFrame();
        context.m_time = time;
        context.m_time2 = time;
        context.m_deltaTime = kFrameStep;
        context.m_frameWidth = uint32_t(m_settings.m_width);
        context.m_frameHeight = uint32_t(m_settings.m_height);
        m_scene->RenderScene(&context, false);
        device->PopRenderTargets();
        m_scene->EndFrame();
        time += kFrameStep;
    }
    m_end->Issue();
    double seconds = -1.0;
    // Both timestamps must resolve, the frequency must be positive because it is a divisor, and
    // the end must not precede the start. As an example, 50,000,000 ticks at 100,000,000 per
    // second over 100 frames give 0.5 / 100 = 0.005 s.
    if (m_start->Resolve() && m_end->Resolve() && m_end->GetFrequency() > 0 && m_end->GetTime() >= m_start->GetTime())
        seconds = double(m_end->GetTime() - m_start->GetTime()) / double(m_end->GetFrequency()) /
                  double(m_settings.m_framesPerMeasurement);
    // Hands the target back to the cache on both outcomes of the timing; the early return above
    // has no target to hand back.
    device->GetRenderTargetCache()->UnlockRenderTarget(target);
    ReleaseNodeFrameResources();
    return seconds;
}

void Benchmark::Run()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Without a device or a frame target the results stay as they were.
    if (!device || !D3D11::RenderDevice::GetFrameRenderTarget()) return;
    // The two queries are created once and serve all later measurements; the destructor releases
    // them.
    if (!m_start) {
        m_start = new D3D11::TimeStampQuery();
        m_end = new D3D11::TimeStampQuery();
        if (!m_start->Create() || !m_end->Create()) {
            TESS_LOG(1, kSource, "") << "no GPU timestamps: nothing measured";
            return;
        }
    }
    for (uint32_t test = 0; test < kTestCount; ++test) {
        BuildScene(Test(test));
        std::vector<double> measurements;
        for (uint32_t i = 0; i < m_settings.m_measurements; ++i) {
            const double seconds = Measure();
            // Failed measurements are dropped rather than averaged in. If none succeeds, the list
            // is empty and the result is 0.
            if (seconds >= 0.0) measurements.push_back(seconds);
        }
        ReleaseScene();
        // Stored in seconds; the log line multiplies by 1000, so 0.005 reads as 5 ms.
        m_results[test] = TrimmedMean(measurements);
        TESS_LOG(0, kSource, "") << GetTestName(test) << ": " << m_results[test] * 1000.0 << " ms per frame";
    }
}

} // namespace Tessarine::Fwd
