#include "player/DocumentPlayer.h"

#include "core/math/Colour.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/ProfilerCapture.h"
#include "core/system/FileUtils.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "fwd/input/PressureFloorHandler.h"
#include "fxbase/application/CommsManager.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/effect/BaseRootNode.h"
#include "platform/gpu/Context.h"
#include "platform/os/QuitRequest.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"
#include "player/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kDocumentPlayerSource = "Application\\DocumentPlayer";

// The file name of a path without its folder and extension.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Whether a layer answers a time query, asked once a layer for one pass over
// the node list: the question walks the layer's nodes, so asking it for
// every node made a frame of a long layer quadratic. Nothing a pass does
// between the questions changes the answer.
class LayerQueries {
public:
    explicit LayerQueries(double time) : m_time(time) {}

    // Whether any of the scene's layers answers: the nodes of the player's
    // list come from those layers, so when none does a pass over the list
    // has nothing to do and need not read every node.
    bool AnyOf(const FXBase::Scene& scene)
    {
        bool any = false;
        for (int32_t i = 0; i < scene.GetNumLayers(); ++i) any = At(scene.GetLayer(i)) || any;
        return any;
    }

    bool At(const FXBase::Layer* layer)
    {
        if (!layer) return false;
        auto found = m_answers.find(layer);
        if (found == m_answers.end()) found = m_answers.emplace(layer, layer->QueryAtTime(m_time)).first;
        return found->second;
    }

private:
    double m_time;
    std::unordered_map<const FXBase::Layer*, bool> m_answers;
};

} // namespace

DocumentPlayer::DocumentPlayer(Application* application) : m_application(application) {}

DocumentPlayer::~DocumentPlayer()
{
    if (!m_document) return;
    FXBase::Document::SetCurrentDocument(m_document);
    m_export.reset();
    m_nodes.clear();
    m_scene = nullptr;
    delete m_document;
    m_document = nullptr;
}

void DocumentPlayer::RefreshNodeList()
{
    if (!m_document || !m_scene || m_nodesVersion == m_document->GetStructureVersion()) return;
    m_nodes.clear();
    m_scene->CollectNodes(m_nodes);
    m_nodesVersion = m_document->GetStructureVersion();
}

bool DocumentPlayer::IsLooping() const
{
    if (!m_document) return false;
    return m_document->GetSettings().m_endBehavior == 1 ||
           (m_application && m_application->GetLaunchSettings().m_looping);
}

double DocumentPlayer::GetLoopEnd() const
{
    double end = m_sceneLength;
    if (m_document && m_scene && m_document->GetSettings().m_selectLayersSeparately) {
        for (int32_t i = 0; i < m_scene->GetNumLayers(); ++i) {
            const FXBase::Layer* layer = m_scene->GetLayer(i);
            if (layer && layer->GetSolo() && layer->GetVisible()) end = std::min(end, double(layer->GetTime().GetEnd()));
        }
    }
    return end;
}

bool DocumentPlayer::AdvanceClock()
{
    FXBase::Document::SetCurrentDocument(m_document);
    m_frameClock.Tick();
    const bool running = m_frameClock.IsRunning();
    double step = running ? m_frameClock.GetDelta() : 0.0;
    step *= m_speed;
    if (m_application && m_application->GetLaunchSettings().m_automatedTesting) step = kAutomatedTestingStep;
    if (running && !(m_document && m_document->IsPaused())) m_clock += step * 100.0;
    m_lastStep = step;

    if (IsLooping()) {
        const double loopEnd = GetLoopEnd();
        if (m_clock > loopEnd - 1.0) {
            m_clock = 1.0;
            if (m_scene) {
                FXBase::TimeLoopedEvent looped;
                looped.m_time = m_clock;
                m_scene->SendEvent(looped);
            }
        }
    }
    return true;
}

void DocumentPlayer::RenderScene()
{
    // The frame of the selected scene. Node types that draw do so from
    // their scene update and render; more passes join here as they come.
    FXBase::UpdateContext update;
    update.m_localTime = update.m_globalTime = update.m_localTime2 = update.m_globalTime2 = m_clock;
    update.m_step = m_lastStep;
    m_scene->Update(update);

    SendOutOfRange(false);

    // Recorded pressure floors play on the document clock.
    if (Fwd::PressureFloorHandler* floor = Fwd::PressureFloorHandler::Get()) floor->Advance(m_clock * 0.01);

    FXBase::FrameRenderInfo render;
    render.m_localTime = render.m_globalTime = render.m_localTime2 = render.m_globalTime2 = m_clock;
    render.m_step = m_lastStep;
    render.m_clockRunning = m_frameClock.IsRunning();
    m_scene->Render(render);
}

void DocumentPlayer::SendOutOfRange(bool afterRender)
{
    RefreshNodeList();
    LayerQueries queries(m_clock);
    if (!m_scene || !queries.AnyOf(*m_scene)) return;
    for (FXBase::Node* node : m_nodes) {
        // The frame words first: most nodes were updated and go on
        // rendering, and their layer (a word further into the node, and a
        // look-up) is not read. AnyOf asked every layer already, so the
        // order asks nothing less of them.
        if (node->GetUpdatedThisFrame() && !(afterRender && node->StoppedRendering())) continue;
        if (!queries.At(node->GetLayer())) continue;
        FXBase::OutOfRangeEvent outOfRange;
        outOfRange.m_time = m_clock;
        outOfRange.m_sender = afterRender;
        node->OnEvent(outOfRange);
    }
}

bool DocumentPlayer::UpdateAndRender()
{
    FXBase::Document::SetCurrentDocument(m_document);
    m_framesSinceUpdate = 0;
    m_nodesReleased = false;
    if (m_application) m_application->CountPlayerFrames();

    m_frameTimer.Start();
    RefreshNodeList();

    m_selectedLayer = -1;
    if (m_document && m_scene) {
        for (int32_t i = 0; i < m_document->GetNumExposedProperties(); ++i) {
            FXBase::Document::BaseExposedProperty* property = m_document->GetExposedProperty(i);
            if (!property || property->GetKind() != 1 || m_scene->GetNumLayers() == 0) continue;
            auto* selection = static_cast<FXBase::Document::ExposedLayerProperty*>(property);
            for (int32_t l = 0; l < m_scene->GetNumLayers(); ++l) m_scene->GetLayer(l)->SetSolo(false);
            const int32_t index = std::clamp(selection->m_selectedLayer, 0, m_scene->GetNumLayers() - 1);
            m_scene->GetLayer(index)->SetSolo(true);
            m_selectedLayer = index;
        }
        if (m_selectedLayer >= 0 && m_scene->GetNumLayers() > 1 && m_selectedLayer != m_loggedSelectedLayer) {
            // Only one layer of several plays: say which, and why, once
            // (and again when the selection changes).
            TESS_LOG(0, kDocumentPlayerSource, "")
                    << "layer " << m_selectedLayer << " \"" << m_scene->GetLayer(m_selectedLayer)->GetName()
                    << "\" plays alone, of the scene's " << m_scene->GetNumLayers()
                    << " layers: the project's SelectLayersSeparately setting is on (its default), which plays the layer"
                       " its exposed \"Orvane Layer\" entry selects (layer 0 unless chosen); <SelectLayersSeparately"
                       " value=\"0\"/> in the Settings plays every layer";
            m_loggedSelectedLayer = m_selectedLayer;
        }
    }

    Core::BaseRenderDevice* device = m_application ? m_application->GetRenderDevice() : nullptr;
    if (device) {
        FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance();
        device->SetProfilingEnabled(comms && comms->WantsProfiling());
        if (comms && device->IsProfilingEnabled() && m_frameCounter % 20 == 0) {
            Core::ProfilerCapture capture;
            if (device->GetProfilerCapture(capture)) comms->SetProfilerCapture(capture);
        }
        if (device->BeginFrame()) {
            for (FXBase::Node* node : m_nodes) node->BeginFrame();
            if (m_document && !m_export && m_application->GetLaunchSettings().m_export) {
                m_export = std::make_unique<FXBase::DocumentExport>();
                TESS_LOG(0, kDocumentPlayerSource, "") << "export begun by " << m_export->Begin(*m_document) << " nodes";
            }
            if (m_scene) RenderScene();
            if (m_export) m_export->Frame(m_frameCounter);
            // "+debug 1": the device's statistics over the frame.
            if (m_application && m_application->GetLaunchSettings().m_debug) device->DrawStatistics(nullptr, 0);
            device->TrimRenderTargetCache(m_document ? m_document->GetSettings().m_vramBudget : -1);
            device->EndFrame();
            SendOutOfRange(true);
        }
    }

    m_frameTimer.Sample();
    m_lastClock = float(m_clock);
    m_lastFrameDuration = float(m_frameTimer.GetTotalSeconds());
    if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance())
        comms->SetDocumentTimes(m_document, float(m_clock), m_lastFrameDuration);

    const int32_t endBehavior = m_document ? m_document->GetSettings().m_endBehavior : 0;
    if (IsLooping()) {
        if (m_clock > m_sceneLength - 1.0) {
            const double period = m_sceneLength - 1.0;
            m_clock = period > 0.0 ? std::max(std::fmod(m_clock - 1.0, period) + 1.0, 0.0) : 1.0;
            if (m_scene) {
                FXBase::TimeLoopedEvent looped;
                looped.m_time = m_clock;
                m_scene->SendEvent(looped);
            }
        }
    } else if (endBehavior == 2) {
        if (m_clock >= m_sceneLength) m_quit = true;
    }
    if (m_document && m_document->IsExitRequested()) m_quit = true;

    m_framesSinceUpdate = 0;
    m_nodesReleased = false;

    if (m_application && m_application->GetLaunchSettings().m_automatedTesting && AutomatedTestingFrameDue()) {
        SaveAutomatedTestingFrame();
        if (m_application->GetLaunchSettings().m_automatedTestingPick) PickAutomatedTestingPoint();
        m_quit = true;
    } else if (m_application && m_application->GetLaunchSettings().m_automatedTesting) {
        const std::vector<int32_t>& also = m_application->GetLaunchSettings().m_automatedTestingAlso;
        if (std::find(also.begin(), also.end(), m_frameCounter) != also.end())
            SaveAutomatedTestingFrame("-" + std::to_string(m_frameCounter));
    }
    if (m_application && m_application->GetLaunchSettings().m_automatedTesting)
        PostAutomatedTestingKeys(m_frameCounter + 1);
    ++m_frameCounter;

    if (m_document && m_document->IsJumpPending()) {
        const int32_t target = m_document->GetJumpTarget();
        m_document->ClearJump();
        JumpToTime(double(target) * 0.01, 0.0);
        if (m_scene) {
            FXBase::TimeEvent time;
            time.m_time = m_clock;
            m_scene->SendEvent(time);
        }
        if (target == 0) ResetAllScenes();
    }
    return true;
}

bool DocumentPlayer::AutomatedTestingFrameDue() const
{
    const LaunchSettings& settings = m_application->GetLaunchSettings();
    if (settings.m_automatedTestingHoldFile.empty()) return m_frameCounter == settings.m_automatedTestingFrame;
    return m_frameCounter >= settings.m_automatedTestingFrame && Core::FileExists(settings.m_automatedTestingHoldFile);
}

void DocumentPlayer::SaveAutomatedTestingFrame(const std::string& suffix)
{
    const LaunchSettings& settings = m_application->GetLaunchSettings();
    std::string folder = settings.m_automatedTestingFolder;
    // The folder is made as needed, every missing level of it.
    if (!folder.empty()) {
        std::string levels = folder;
        Core::ToBackslashes(levels);
        Core::CreateDirectoryPath(levels);
    }
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    const std::string path = folder + BaseName(settings.m_documentPath) + suffix + ".png";
    Core::BaseRenderDevice* device = m_application->GetRenderDevice();
    const bool saved = device && device->SaveFrame(path.c_str());
    // The exit code tells of the last frame only; an earlier one is logged.
    if (suffix.empty()) m_automatedTestingFrameSaved = saved;
    if (!saved)
        TESS_LOG(2, kDocumentPlayerSource, "false") << "unable to save the automated-testing frame: " << path;
    else
        TESS_LOG(0, kDocumentPlayerSource, "") << "automated-testing frame saved: " << path;
}

void DocumentPlayer::PostAutomatedTestingKeys(int32_t frame)
{
    if (!m_application) return;
    for (const LaunchSettings::AutomatedTestingKey& key : m_application->GetLaunchSettings().m_automatedTestingKeys) {
        if (key.m_frame != frame) continue;
        Platform::WindowEvent event;
        event.kind = Platform::WindowEventKind::KeyDown;
        event.key = key.m_key;
        event.modifiers = key.m_modifiers;
        Platform::PostWindowEvent(event);
        TESS_LOG(0, kDocumentPlayerSource, "") << "automated-testing key " << key.m_key << " (modifiers " << key.m_modifiers
                                 << ") posted for frame " << frame;
    }
}

void DocumentPlayer::PickAutomatedTestingPoint()
{
    const float* point = m_application->GetLaunchSettings().m_automatedTestingPickPosition;
    if (!m_scene) return;
    FXBase::Document::SetCurrentDocument(m_document);
    for (int32_t i = 0; i < m_scene->GetNumLayers(); ++i) {
        FXBase::Layer* layer = m_scene->GetLayer(i);
        auto* root = layer ? dynamic_cast<FXBase::BaseRootNode*>(layer->FindRootNode()) : nullptr;
        if (!root) continue;
        // A click at the point, as an editing host hands it over.
        root->PickAt(point[0], point[1]);
        FXBase::ViewportInput click(false, 0, false);
        click.m_firstButton = true;
        root->OnInput(&click);
        TESS_LOG(0, kDocumentPlayerSource, "") << "automated-testing pick at (" << point[0] << ", " << point[1] << ") in layer \""
                                 << layer->GetName() << "\": "
                                 << (click.m_pickedNode ? "\"" + click.m_pickedNode->GetName() + "\"" : "nothing");
    }
}

bool DocumentPlayer::JumpToTime(double seconds, double stepSeconds)
{
    FXBase::Document::SetCurrentDocument(m_document);
    double t = seconds;
    m_clock = t;
    m_lastStep = stepSeconds;
    if (IsLooping()) {
        const double loopEnd = GetLoopEnd() * 0.01;
        if (t > loopEnd - 0.1) {
            const double period = loopEnd - 0.2;
            t = period > 0.0 ? std::max(std::fmod(t - 0.1, period) + 0.1, 0.0) : 0.1;
            m_clock = t;
            if (m_scene) {
                FXBase::TimeLoopedEvent looped;
                looped.m_time = t * 100.0;
                m_scene->SendEvent(looped);
            }
        }
    }
    m_clock *= 100.0;
    if (stepSeconds < 0.0001 && seconds < 0.001 && m_scene) {
        FXBase::TimeEvent time;
        time.m_time = m_clock;
        m_scene->SendEvent(time);
    }
    return true;
}

namespace {

// Set to 1, the warm-up's unrasterized draws run whole, as they did before
// they were trimmed, each scene's first render rasterizes every layer and
// the black frames are presented headless too: the frames they lead to are
// the same, which the player tests compare.
const char* const kWholeWarmUpDraws = "TESSARINE_WARMUP_WHOLE_DRAWS";

bool WholeWarmUpDraws()
{
    const char* whole = std::getenv(kWholeWarmUpDraws);
    return whole && std::strcmp(whole, "1") == 0;
}

// Whether every node of the layer draws afresh each frame: then what its
// first render would rasterize, the first frame draws again anyway.
bool LayerDrawsAfresh(FXBase::Layer* layer, std::vector<FXBase::Node*>& nodes)
{
    nodes.clear();
    layer->CollectNodes(nodes);
    for (const FXBase::Node* node : nodes)
        if (!node->DrawsAfreshEachFrame()) return false;
    return true;
}

// While it lives, the device's draws make their state and resources but
// rasterize nothing; those that leave nothing behind but pixels run one
// primitive only.
class UnrasterizedDraws {
public:
    UnrasterizedDraws()
    {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        m_context = device ? device->GetContext() : nullptr;
        if (m_context && !m_context->GetDrawsRasterized()) m_context = nullptr;
        if (!m_context) return;
        m_context->SetDrawsRasterized(false);
        m_context->SetUnrasterizedDrawsTrimmed(!WholeWarmUpDraws());
    }
    ~UnrasterizedDraws()
    {
        if (!m_context) return;
        m_context->SetUnrasterizedDrawsTrimmed(false);
        m_context->SetDrawsRasterized(true);
    }
    UnrasterizedDraws(const UnrasterizedDraws&) = delete;
    UnrasterizedDraws& operator=(const UnrasterizedDraws&) = delete;

private:
    Platform::Gpu::Context* m_context = nullptr;
};

// The visible layers that a PrepareAndPark went over, and those of them
// whose draws it rasterized.
struct PreparedLayers {
    int32_t visible = 0;
    int32_t rasterized = 0;
};

// Lets every node of the visible layers prepare its rendering and then
// release what an out-of-range node does not need (time -1: before any
// node's start). In a scene's first render (`rasterized`), a layer's draws
// keep their pixels unless it draws afresh each frame; otherwise they
// rasterize nothing (as do all of a repeat's).
PreparedLayers PrepareAndPark(FXBase::Scene* scene, bool rasterized = false)
{
    PreparedLayers counts;
    std::vector<FXBase::Node*> nodes;
    const bool whole = rasterized && WholeWarmUpDraws();
    for (int32_t l = 0; l < scene->GetNumLayers(); ++l) {
        FXBase::Layer* layer = scene->GetLayer(l);
        if (!layer->GetVisible()) continue;
        ++counts.visible;
        {
            std::optional<UnrasterizedDraws> quiet;
            if (!rasterized || (!whole && LayerDrawsAfresh(layer, nodes))) quiet.emplace();
            else ++counts.rasterized;
            for (int32_t n = 0; n < layer->GetNumNodes(); ++n) layer->GetNode(n)->PrepareRender();
        }
        nodes.clear();
        layer->CollectNodes(nodes);
        for (FXBase::Node* node : nodes) {
            FXBase::OutOfRangeEvent outOfRange;
            outOfRange.m_time = -1.0;
            node->OnEvent(outOfRange);
        }
    }
    return counts;
}

} // namespace

bool DocumentPlayer::WarmUp()
{
    // Every scene of the document, not only the one that plays, is built,
    // updated and rendered once at time 0 in each of four passes, so that
    // the first frames do not pay for the creation of resources: effects,
    // targets, buffers and the driver's programs for each draw's state.
    // Those come from the draws being made, not from their pixels, which
    // the frame's clear to black drops: only each scene's first render
    // rasterizes (and of it only the layers that keep something of what
    // they draw), the repeats do not, which on a CPU rasterizer were most
    // of the start of a large frame; and a repeat's draw that leaves
    // nothing behind runs one primitive, not its whole mesh through the
    // vertex stages (the same programs and driver variants are made), and a
    // cloner whose clones leave nothing behind either makes one clone.
    // A quit request (SIGINT, SIGTERM) stops the warm-up at its next step:
    // a long document takes a good part of a second for each.
    FXBase::Document::SetCurrentDocument(m_document);
    Core::BaseRenderDevice* device = m_application ? m_application->GetRenderDevice() : nullptr;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    if (device && m_document && device->BeginFrame()) {
        PreparedLayers firstRenders;
        for (int32_t pass = 0; pass < 4 && !Platform::IsQuitRequested(); ++pass) {
            for (int32_t s = 0; s < m_document->GetNumScenes() && !Platform::IsQuitRequested(); ++s) {
                FXBase::Scene* scene = m_document->GetScene(s);
                for (int32_t l = 0; l < scene->GetNumLayers() && !Platform::IsQuitRequested(); ++l) {
                    FXBase::Layer* layer = scene->GetLayer(l);
                    // The node maps rebuild the graph of a root that has its
                    // run-time scene; nothing changes before a second build.
                    layer->RebuildNodeMaps();
                    FXBase::Node* root = layer->FindRootNode();
                    if (root && layer->GetVisible() && !root->GetRootScene()) root->RebuildGraph();
                }
            }
            for (int32_t s = 0; s < m_document->GetNumScenes() && !Platform::IsQuitRequested(); ++s) {
                FXBase::Scene* scene = m_document->GetScene(s);
                for (int32_t l = 0; l < scene->GetNumLayers() && !Platform::IsQuitRequested(); ++l) {
                    FXBase::Layer* layer = scene->GetLayer(l);
                    if (!layer->GetVisible()) continue;
                    FXBase::UpdateContext update;
                    layer->Update(update);
                }
                if (Platform::IsQuitRequested()) break;
                // A scene's first render draws its pixels: what a node
                // draws once and keeps (a layer that updates no more) is
                // drawn then. A layer whose nodes all draw afresh each frame
                // is left to the first frame: on a CPU rasterizer a large
                // mesh's draw is a good part of the start.
                const PreparedLayers prepared = PrepareAndPark(scene, pass == 0);
                if (pass == 0) {
                    firstRenders.visible += prepared.visible;
                    firstRenders.rasterized += prepared.rasterized;
                }
                if (Platform::IsQuitRequested()) break;
                const UnrasterizedDraws repeats;
                FXBase::FrameRenderInfo render;
                scene->Render(render);
                PrepareAndPark(scene);
            }
            if (m_application && !Platform::IsQuitRequested()) m_application->OnLoadingProgress(nullptr, 1.0f);
        }
        // Black frames to present while the main loop starts (a begun
        // frame has its depth and stencil cleared already). Headless no
        // window shows them: the warm-up's own frame ends black and the
        // presented ones, each a clear and a copy of the whole frame (a good
        // part of the warm-up at 1080p on a CPU rasterizer), are left out,
        // unless the warm-up runs whole.
        const Core::Colour black(0.0f, 0.0f, 0.0f, 1.0f);
        device->ClearTarget(black);
        device->EndFrame();
        const int32_t blackFrames = Platform::HasDisplay() || WholeWarmUpDraws() ? 8 : 0;
        int32_t presented = 0;
        for (; presented < blackFrames && !Platform::IsQuitRequested(); ++presented) {
            if (device->BeginFrame()) {
                device->ClearTarget(black);
                device->EndFrame();
            }
            device->Present();
        }
        device->Flush();
        TESS_LOG(0, kDocumentPlayerSource, "") << "Warm-up took "
                                 << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                                 << " seconds.";
        TESS_LOG(0, kDocumentPlayerSource, "") << "Warm-up rasterized " << firstRenders.rasterized << " of "
                                 << firstRenders.visible << " visible layers in the first render.";
        TESS_LOG(0, kDocumentPlayerSource, "") << "Warm-up presented " << presented << " black frames.";
    }
    ResetClock();
    return true;
}

void DocumentPlayer::ResetClock()
{
    m_frameClock.Restart(false);
    for (int32_t i = 0; i < 200; ++i) m_frameClock.Tick();
}

int32_t DocumentPlayer::ReleaseUnusedNodes()
{
    if (!m_document) return 0;
    for (int32_t s = 0; s < m_document->GetNumScenes(); ++s) {
        FXBase::Scene* scene = m_document->GetScene(s);
        for (int32_t l = 0; l < scene->GetNumLayers(); ++l) {
            FXBase::Layer* layer = scene->GetLayer(l);
            layer->RebuildNodeMaps();
            if (!layer->FindRootNode()) continue;
            std::vector<FXBase::Node*> nodes;
            layer->CollectNodes(nodes);
            for (FXBase::Node* node : nodes) {
                FXBase::OutOfRangeEvent outOfRange;
                outOfRange.m_time = -1.0;
                node->OnEvent(outOfRange);
            }
        }
    }
    m_nodesReleased = true;
    return m_document->GetNumScenes();
}

void DocumentPlayer::CountFrame()
{
    ++m_framesSinceUpdate;
    if (m_framesSinceUpdate > kReleaseAfterFrames && !m_nodesReleased) ReleaseUnusedNodes();
}

void DocumentPlayer::ResetAllScenes()
{
    if (!m_document) return;
    for (int32_t s = 0; s < m_document->GetNumScenes(); ++s) {
        FXBase::ResetStateEvent reset;
        reset.m_time = 0.0;
        reset.m_sender = false;
        m_document->GetScene(s)->SendEvent(reset);
    }
}

void DocumentPlayer::SetPaused(bool paused)
{
    if (m_frameClock.IsRunning() == !paused) return;
    m_frameClock.Toggle();
    if (!m_scene) return;
    if (!paused) {
        FXBase::TimeEvent time;
        time.m_time = m_clock;
        m_scene->SendEvent(time);
    }
    FXBase::StateEvent state;
    state.m_time = m_clock;
    state.SetState(paused ? FXBase::StateEvent::STATE_PAUSED : FXBase::StateEvent::STATE_PLAYING);
    m_scene->SendEvent(state);
}

void DocumentPlayer::StepForward()
{
    m_clock += 25.0;
    if (!m_scene) return;
    FXBase::TimeEvent time;
    time.m_time = m_clock;
    m_scene->SendEvent(time);
}

void DocumentPlayer::StepBackward()
{
    m_clock = std::max(m_clock - 25.0, 0.0);
    if (!m_scene) return;
    FXBase::TimeEvent time;
    time.m_time = m_clock;
    m_scene->SendEvent(time);
}

int32_t DocumentPlayer::GetSceneCount() const { return m_document ? m_document->GetNumScenes() : 0; }

bool DocumentPlayer::GetLayerName(int32_t index, char* name) const
{
    if (!m_scene || !name || index < 0 || index >= m_scene->GetNumLayers()) return false;
    const std::string& text = m_scene->GetLayer(index)->GetName();
    const size_t length = std::min<size_t>(text.size(), 63);
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return true;
}

int32_t DocumentPlayer::FindLayer(const std::string& name) const
{
    if (!m_scene) return -1;
    for (int32_t i = 0; i < m_scene->GetNumLayers(); ++i)
        if (m_scene->GetLayer(i)->GetName() == name) return i;
    return -1;
}

} // namespace Tessarine::FXApplication
