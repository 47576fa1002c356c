#pragma once
// The player's spine: owns everything a running player needs (launch
// settings, a copy of the project settings, the project archive, the
// document text, the factory manager, the render device with its windows,
// the sound device and the document players) and runs the start-up steps,
// the main loop and the shutdown.
//
// Start-up, in this order; the first that fails ends the program with -1:
//   Init (command line), OpenProjectFile (archive, document text, project
//   settings), CreateRenderDevice (dialog, window, device, sound device),
//   LoadDocument (the first document player, id 1).
// Failures are reported as message boxes: the text always goes to stderr
// and the log.
#include "core/renderer/RenderDeviceListener.h"
#include "core/system/DynamicArray.h"
#include "core/system/HighResolutionTimer.h"
#include "core/system/Window.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Settings.h"
#include "player/CompileProgress.h"
#include "player/LaunchSettings.h"
#include "player/LoadingScreen.h"
#include "player/MidiOscInputs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace Tessarine::Core {
class ArtnetManager;
class BaseRenderDevice;
class BaseSoundDevice;
class MemStream;
namespace ZipUtils {
struct ZipFile;
}
} // namespace Tessarine::Core

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::FXBase {
class FactoryManager;
class Resource;
class WebGui;
} // namespace Tessarine::FXBase

namespace Tessarine::FXApplication {

class ArgumentVector;
class DocumentPlayer;

class Application : public Core::Window::EventListener,
                    public Core::RenderDeviceListener,
                    public FXBase::ResourceCallback {
public:
    static constexpr const char* kMessageBoxTitle = "Orvane Application";
    static constexpr const char* kDocumentEntry = "Tessarine.script";
    static constexpr const char* kSavedDocumentName = "savedDocument.script";

    Application();
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // --- window listener and the application's own slots ------------------
    int32_t OnWindowMessage(Core::Window* window, const Platform::WindowEvent& event) override;
    // 1 Run, 2 Exit.
    virtual int32_t ShowSetupDialog(LaunchSettings& settings) = 0;
    virtual void ShowShaderModelError() = 0;
    virtual bool ShowsCursor() { return false; }
    // The main loop; answers the exit code. It quits on a quit event (its
    // code), Escape or Ctrl+Q (0), the main player's end, and a quit
    // request (SIGINT, SIGTERM: 0), which it also honours before the
    // warm-up. An automated-testing run whose frame was not written answers
    // -1 whatever ended it.
    virtual int32_t Run();
    // A start-up failure: the text goes to stderr and to the log.
    virtual void ShowMessageBox(const std::string& text);
    // A failure that shows no message box: stderr and the log only.
    void ReportFailure(const std::string& text);

    // --- device listener --------------------------------------------------
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // --- resource callback (loading screen) -------------------------------
    void OnLoadingFinished() override;
    void OnLoadingProgress(FXBase::Resource* resource, float progress) override;
    void OnLoadingScreenImage(FXBase::Resource* resource) override { m_loadingScreenResource = resource; }
    void OnLoadingScreenImage2(FXBase::Resource* resource) override { m_loadingScreenResource2 = resource; }

    // --- start-up steps ---------------------------------------------------
    // Reads the command line; false (reported) for an argument that is no
    // option, such as a path given without "+document".
    bool Init(const ArgumentVector& arguments);
    bool ParseCommandLine(const ArgumentVector& arguments);
    // Warns at start of each "+automatedtestingalso" frame the run will
    // never reach.
    void SayUnreachableTestingFrames() const;
    // The document entry of an archive packed a folder (or more) down, as
    // the archive names it; "" when there is none.
    std::string FindNestedDocumentEntry() const;
    bool OpenProjectFile();
    bool ReadDocumentScript(Core::MemStream* stream);
    bool CreateRenderDevice();
    // The last of the device's start-up: hides the cursor unless the
    // application shows it, lets the new window take one message and draws
    // the loading screen at progress 0.
    bool InitLoader();
    Core::BaseRenderDevice* CreateDeviceFromFactory();
    void ChooseDisplaySettings(int32_t adapter, int32_t display);
    // The sound device with the output and capture device that the launch
    // and project settings choose; false when not even the silent output
    // opens.
    bool CreateSoundDevice();
    // The depth cameras and the video-in device the project's settings ask for.
    void StartInputDevices();
    // The Art-Net receiver, when the project enables it.
    // "+remotecontrol": the remote-control server.
    void StartRemoteControl();
    void StartArtnet();
    // With the project's MotiveSettings enabled: the motion-capture manager's
    // Init and Connect on a worker thread (a discovery waits seconds; the
    // first frame never waits for it). Stop cancels the wait, joins the
    // worker and shuts the manager down.
    void StartMotionCapture();
    void StopMotionCapture();
    // With the project's WebGui setting: the web control page on its port
    // (or "+webguiport"), on loopback unless "+webguiaddress" names an
    // address; the main loop applies its values before every frame.
    void StartWebGui();
    FXBase::WebGui* GetWebGui() const { return m_webGui.get(); }
    // The id of the new player, 0 on failure.
    int32_t LoadDocument();
    // In a window, the loading screen goes on while the effects the loaded
    // document will ask for compile (this thread compiling between its
    // frames), so that the warm-up finds them made; headless nothing is
    // shown and the warm-up takes them up as they come.
    void ShowLoadingWhileCompiling();

    // --- shutdown ---------------------------------------------------------
    void Shutdown();
    void ReleaseAll();
    void ReleaseDocumentAndDevices(); // ReleaseAll's steps

    // --- players ----------------------------------------------------------
    DocumentPlayer* FindPlayer(int32_t id) const;
    bool RemovePlayer(int32_t id);
    bool UpdateAndRenderPlayer(int32_t id);
    // Renders the player with that id into the target (bound at the index,
    // 0 in the first form), then restores the device's targets; false
    // without a device or player.
    bool RenderPlayerToTarget(D3D11::RenderTarget* target, int32_t id);
    bool RenderPlayerToTarget(D3D11::RenderTarget* target, uint32_t index, int32_t id);
    // Forwards to the device's render-target binding; true without a device.
    bool BindRenderTarget(D3D11::RenderTarget* target, uint32_t index);
    void CountPlayerFrames();
    int32_t GetNumPlayers() const { return m_players.GetCount(); }

    // A further player whose document copies the first player's (loading
    // the first when none exists); its id, 0 on failure.
    int32_t LoadDocumentInstance();

    // --- other operations -------------------------------------------------
    bool CloseProject();
    // Asks the device to flush its render-target cache; true.
    bool FlushDevice();
    // Binds the calling thread to the lowest processor it may run on; false
    // when its processors cannot be read.
    static bool PinThreadToFirstProcessor();
    std::string GetSavedDocumentPath() const;
    void SaveDocument();
    void UpdateViewport();
    // The viewport of the device's back buffer (see ViewportRule).
    LaunchRect GetViewportRect() const;

    // --- accessors --------------------------------------------------------
    LaunchSettings& GetLaunchSettings() { return m_launchSettings; }
    const LaunchSettings& GetLaunchSettings() const { return m_launchSettings; }
    FXBase::Settings& GetProjectSettings() { return m_projectSettings; }
    const FXBase::Settings& GetProjectSettings() const { return m_projectSettings; }
    Core::BaseRenderDevice* GetRenderDevice() const { return m_renderDevice; }
    Core::ZipUtils::ZipFile* GetProjectArchive() const { return m_projectArchive; }
    Core::MemStream* GetDocumentText() const { return m_documentText; }
    const std::string& GetArchivePassword() const { return m_archivePassword; }
    const std::string& GetLogFilePath() const { return m_logFilePath; }
    // The running program's file (the archive appended to it is the default
    // project); tests point it elsewhere.
    const std::string& GetExecutablePath() const { return m_executablePath; }
    void SetExecutablePath(const std::string& path) { m_executablePath = path; }
    bool IsLoadingScreenEnabled() const { return m_loadingScreenEnabled; }
    // The project's loading-screen resources (0 the first, 1 the second),
    // null until the document names them.
    FXBase::Resource* GetLoadingScreenResource(int32_t index) const
    {
        return index == 0 ? m_loadingScreenResource : index == 1 ? m_loadingScreenResource2 : nullptr;
    }
    bool IsFullscreenToggleRequested() const { return m_fullscreenToggleRequest; }

    // A pointer position in client pixels as [-1, 1] over the viewport
    // (x0, y0, width, height), y pointing up.
    static void NormalisePointer(int32_t x, int32_t y, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height,
                                 float& nx, float& ny);

    // The process's application, or null.
    static Application* GetInstance() { return s_instance; }
    // The path of the running program.
    static std::string GetProgramPath();

protected:
    void DeletePlayers();
    // A new player (with the next id) holding a new, initialised document
    // with the project settings.
    DocumentPlayer* CreatePlayer();
    // Selects the launch settings' scene in the player's document, takes
    // its length and collects its nodes; false when there is no such scene.
    bool SelectScene(DocumentPlayer* player);
    // Selects the scene and lists the player: its id; without the scene the
    // player is deleted and the answer is 0.
    int32_t AddPlayer(DocumentPlayer* player);
    // Deletes the document file after shutdown when "+deleteSource" asks
    // for it, never the program itself.
    void DeleteSourceDocument();
    // Opens a referenced project the way the main project is opened.
    static bool ReadReferencedDocument(const std::string& path, std::string& text);

    LaunchSettings m_launchSettings;
    FXBase::Settings m_projectSettings;
    std::thread m_motionCaptureWorker;
    Core::BaseSoundDevice* m_soundDevice = nullptr;
    DynamicArray<Core::Window*> m_windows;
    Core::BaseRenderDevice* m_renderDevice = nullptr;
    Core::ZipUtils::ZipFile* m_projectArchive = nullptr;
    FXBase::FactoryManager* m_factoryManager = nullptr;
    Core::MemStream* m_documentText = nullptr;
    bool m_fullscreenToggleRequest = false;
    bool m_leftButton = false;
    bool m_rightButton = false;
    float m_pointerX = 0.0f;
    float m_pointerY = 0.0f;
    int32_t m_lastPixelX = 0;
    int32_t m_lastPixelY = 0;
    LoadingScreen m_loadingScreen;
    CompileProgress m_compileProgress;
    MidiOscInputs m_midiOscInputs;
    std::string m_logFilePath;
    std::string m_archivePassword;
    FXBase::Resource* m_loadingScreenResource = nullptr;
    FXBase::Resource* m_loadingScreenResource2 = nullptr;
    bool m_loadingScreenEnabled = false;
    DynamicArray<DocumentPlayer*> m_players;
    int32_t m_nextPlayerId = 1;
    std::string m_executablePath;
    bool m_logCallbackRegistered = false;
    std::unique_ptr<Core::ArtnetManager> m_artnet;
    std::unique_ptr<FXBase::WebGui> m_webGui;

    static Application* s_instance;
};

} // namespace Tessarine::FXApplication
