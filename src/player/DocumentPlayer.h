#pragma once
// Plays one document: owns it, keeps the project clock (hundredths of a
// second) on the smoothed frame clock, and once per frame advances the
// clock, updates and renders the selected scene, handles the end of the
// scene (loop, stop or quit) and carries out the scripts' exit, jump and
// pause requests. Main thread only.
#include "core/system/FrameClock.h"
#include "core/system/HighResolutionTimer.h"
#include "fxbase/effect/DocumentExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Document;
class Node;
class Scene;
} // namespace Tessarine::FXBase

namespace Tessarine::FXApplication {

class Application;

class DocumentPlayer {
public:
    // The step of a frame under "+automatedtesting", in seconds.
    static constexpr double kAutomatedTestingStep = 1.0 / 30.0;
    // After this many frames without an update a player releases its nodes.
    static constexpr int32_t kReleaseAfterFrames = 100;

    explicit DocumentPlayer(Application* application);
    ~DocumentPlayer();

    DocumentPlayer(const DocumentPlayer&) = delete;
    DocumentPlayer& operator=(const DocumentPlayer&) = delete;

    bool AdvanceClock();
    bool UpdateAndRender();
    bool WarmUp();
    bool JumpToTime(double seconds, double stepSeconds);
    int32_t ReleaseUnusedNodes();
    void ResetAllScenes();
    // One frame of another player: past kReleaseAfterFrames the nodes are
    // released once.
    void CountFrame();

    // Host operations.
    void ResetClock();
    void SetPaused(bool paused);
    void StepForward();
    void StepBackward();
    void HalveSpeed() { m_speed *= 0.5; }
    void DoubleSpeed() { m_speed *= 2.0; }
    void ResetSpeed() { m_speed = 1.0; }
    int32_t GetSceneCount() const;
    bool GetLayerName(int32_t index, char* name) const; // at most 64 characters
    int32_t FindLayer(const std::string& name) const;

    // The loop end: the scene length, or with SelectLayersSeparately the
    // earliest end of a solo, visible layer when that is sooner.
    double GetLoopEnd() const;
    bool IsLooping() const;

    int32_t m_id = 0;
    Application* m_application;
    FXBase::Document* m_document = nullptr;
    Core::FrameClock m_frameClock;
    Core::HighResolutionTimer m_frameTimer{false};
    double m_sceneLength = 0.0;
    double m_speed = 1.0;
    int32_t m_framesSinceUpdate = 0;
    bool m_nodesReleased = false;
    int32_t m_frameCounter = 0;
    int32_t m_selectedLayer = -1;
    // The selected layer last named in the log (-1: none yet).
    int32_t m_loggedSelectedLayer = -1;
    FXBase::Scene* m_scene = nullptr;
    std::vector<FXBase::Node*> m_nodes;
    // The document's structure version m_nodes was collected at.
    uint64_t m_nodesVersion = 0;
    // Collects m_nodes again when nodes or layers came or went since (a
    // remote edit, a script): the list never holds a node that was freed.
    void RefreshNodeList();
    double m_clock = 0.0;    // hundredths of a second
    double m_lastStep = 0.0; // seconds
    bool m_quit = false;
    // The clock as float and the duration of the last update and render.
    float m_lastClock = 0.0f;
    float m_lastFrameDuration = 0.0f;
    // Whether "+automatedtesting" got its frame written.
    bool m_automatedTestingFrameSaved = false;
    // The document's export under "+export 1", begun with the first frame.
    std::unique_ptr<FXBase::DocumentExport> m_export;

    // Posts the automated-testing keys of the frame to the window event
    // queue, which the main loop empties before it plays the frame.
    void PostAutomatedTestingKeys(int32_t frame);

private:
    // Renders the selected scene's layers: the one place where the frame's
    // drawing grows with the node types.
    void RenderScene();
    // Sends the out-of-range event to the nodes, of layers that answer a
    // time query at the clock, that this frame did not update (after the
    // frame's render, also those that stopped rendering; the event then
    // names the player as its sender).
    void SendOutOfRange(bool afterRender);
    // Whether this frame is the automated-testing frame: its number, or
    // with a hold file the first from its number on once the file exists.
    bool AutomatedTestingFrameDue() const;
    // The suffix follows the project name in the file's name.
    void SaveAutomatedTestingFrame(const std::string& suffix = "");
    // Logs the node each layer's root picks at the automated-testing point.
    void PickAutomatedTestingPoint();
};

} // namespace Tessarine::FXApplication
