/*
 * Runs the player from its command line to its exit. Init reads the arguments, OpenProjectFile
 * opens the archive and reads the project's settings, CreateRenderDevice makes the window and the
 * devices, LoadDocument turns the script into a player, and Run loops over events and frames until
 * a quit and then shuts down. The steps build on each other through shared members: the launch
 * settings, a copy of the project settings, the script text with its NUL, and the list of players.
 * Loading calls back into this object to draw the loading screen, and window events come back to
 * it through the window's listener list. Teardown goes the other way round: players before the
 * devices they draw with, the archive after them, the windows last.
 */
#include "player/Application.h"

#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/RenderDeviceSettings.h"
#include "core/system/ArtnetManager.h"
#include "core/video/DirectShowHandler.h"
#include "core/video/MediaFoundationHandler.h"
#include "core/sound/BaseSoundDevice.h"
#include "core/sound/SoundDevice.h"
#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/LogMessage.h"
#include "core/system/NotAvailableNotice.h"
#include "core/system/Stream.h"
#include "core/system/Unzipper.h"
#include "core/system/ZipUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderCache.h"
#include "fwd/geometry/EbayGraphSourceThread.h"
#include "fwd/geometry/EbayWebGui.h"
#include "fwd/input/PressureFloorHandler.h"
#include "fwd/modifiers/FPSValueModifierNode.h"
#include "fwd/objects/ParticleMeshData.h"
#include "fwdfx/base/NodeTypeEffects.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/cameras/FwdPanoramaCamera.h"
#include "fwdfx/objects/FwdObjectNode.h"
#include "fwdfx/raytrace/FwdBakeLightingNode.h"
#include "fwdfx/resources/FwdJavascriptResource.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/CommsManager.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/OutputFeedManager.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/WebGui.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/PlaySoundA.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/QuitRequest.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"
#include "player/ArchivePassword.h"
#include "player/ArgumentVector.h"
#include "player/CommandLine.h"
#include "player/DepthCameras.h"
#include "player/DocumentPlayer.h"
#include "player/LogFile.h"
#include "player/SetupDialog.h"
#include "player/SoundDeviceChoice.h"
#include "player/ViewportRule.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pthread.h>
#include <strings.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kSource = "Application\\Application";
// The name of the factory that makes the engine's render device.
constexpr const char* kRenderDeviceFactoryName = "Tessarine DirectX 11";

// Whether the document's light nodes are directional lights only: it holds
// a "Directional Light" and no node of the lighting group that can make a
// point or spot light (the ambient and area lights make neither). A guess
// from the text, before anything loads, for the permutation started early.
bool HoldsDirectionalLightsOnly(std::string_view document)
{
    // Class ids are looked for as plain text, so a hit anywhere in the script counts. A script
    // with the ids of the directional and the area light gives true; one more id from another
    // Lighting row gives false at once, and so does a script without a directional light.
    bool directional = false;
    for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows) {
        if (std::strcmp(row.m_group, "Lighting") != 0 || document.find(row.m_classId) == std::string_view::npos)
            continue;
        const std::string_view name = row.m_className;
        if (name == "FwdDirectionalLight") directional = true;
        else if (name != "FwdAmbientLight" && name != "FwdAreaLight") return false;
    }
    return directional;
}

// Parent folder of a path, with a final '/' (empty for a bare name).
std::string FolderOf(const std::string& path)
{
    // Both separators are accepted. "/opt/player/run" gives "/opt/player/", while "run" gives an
    // empty string, so a file name appended to the result then names a file in the working
    // directory.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads a whole stream into a new NUL-terminated memory stream.
bool ReadWhole(Core::Stream& stream, Core::MemStream& out)
{
    // The block has one byte more than the stream, zeroed, and that byte counts in the size of the
    // memory stream. A script of 100 bytes therefore reports 101, which is why the users of
    // m_documentText take 1 off its size before they parse it.
    const uint64_t size = stream.GetSize();
    auto* block = new (std::nothrow) uint8_t[size + 1];
    if (!block) return false;
    std::memset(block, 0, size + 1);
    // A short read counts as a failure. The block is freed here because the memory stream has not
    // been given it yet.
    if (stream.Read(block, size) != size) {
        delete[] block;
        return false;
    }
    return out.Open(block, size + 1, true);
}

// What the scenes' sound pass takes from the player: the playable sound of a
// "Play Sound" node's "Sound" resource and the sound device's capture input.
class PlayerSoundSource : public FXBase::SoundSource {
public:
    void* GetPlayableSound(FXBase::Node* playSoundNode) override
    {
        // The cast gives null for a null node as well as for a node of another type, so both end
        // as "no sound" instead of a wrong cast.
        auto* node = dynamic_cast<FXBase::PlaySoundA*>(playSoundNode);
        return node ? node->GetSound() : nullptr;
    }
    void* GetCaptureInput() override
    {
        // The global device is looked up at each call, so the source stays usable when
        // CreateSoundDevice replaces the device.
        auto* device = dynamic_cast<Core::SoundDevice*>(Core::g_soundDevice);
        return device ? device->GetCapture() : nullptr;
    }
};

// Holds no state of its own. CreateRenderDevice hands its address to the scenes and the destructor
// takes it back.
PlayerSoundSource s_playerSoundSource;

} // namespace

// The way back to the object for ReadReferencedDocument, which documents call as a plain function
// without an Application. It is the one constructed last.
Application* Application::s_instance = nullptr;

Application::Application() : m_executablePath(GetProgramPath())
{
    s_instance = this;
}

Application::~Application()
{
    // Covers a start that ended before Run could shut down. After a full Shutdown these members
    // are already empty and the same calls find nothing to free. The players go while the sound
    // device and the archive still exist.
    m_webGui.reset();
    DeletePlayers();
    Fwd::PressureFloorHandler::Destroy();
    FXBase::Scene::SetSoundSource(nullptr);
    delete m_soundDevice;
    m_soundDevice = nullptr;
    CloseProject();
    // Balances OpenProjectFile, which either added a reference to a manager that was there before
    // or made a new one.
    if (m_factoryManager) {
        m_factoryManager->Release();
        m_factoryManager = nullptr;
    }
    if (m_logCallbackRegistered) Core::UnregisterLogCallback(&LogFile::WriteLogFileCallback);
    FXBase::Document::SetReferenceReader(nullptr);
    // Only clears the pointer when it is still this object's: an Application constructed later has
    // put itself there and must stay reachable.
    if (s_instance == this) s_instance = nullptr;
}

std::string Application::GetProgramPath()
{
    // The link names the running program's file however it was started, by a relative path or
    // through PATH. When it cannot be read the result is empty, and the saved document is then
    // looked for in the working directory.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

void Application::ShowMessageBox(const std::string& text)
{
    ReportFailure(text);
}

void Application::ReportFailure(const std::string& text)
{
    // Said once on the terminal, in the message box's words; the log file
    // (when one is kept) has the record.
    std::fprintf(stderr, "%s: %s\n", kMessageBoxTitle, text.c_str());
    // Goes straight to the log file's writer and not through the registered callbacks, so it does
    // not depend on Init having registered one.
    LogFile::WriteLogFileCallback(Core::LogLevel::Error, kSource, __LINE__, "false", text);
}

// --- start-up step 1 ----------------------------------------------------------

bool Application::Init(const ArgumentVector& arguments)
{
    // Set before the parse, which receives the member by reference, so that the default stands
    // unless the command line replaces it.
    m_archivePassword = ArchivePassword::GetDefault();
    ParseCommandLine(arguments);
    // The verdict comes from the fields the parse filled, tested one after the other, and only the
    // first problem found is reported. With a stray "show.zip" after an unknown "+doc" the text
    // begins: "show.zip" is not an option (nor is "+doc").
    if (!m_launchSettings.m_strayArgument.empty()) {
        std::string text = "\"" + m_launchSettings.m_strayArgument + "\" is not an option";
        if (!m_launchSettings.m_unknownOptionBefore.empty())
            text += " (nor is \"" + m_launchSettings.m_unknownOptionBefore + "\")";
        ReportFailure(text + ": name the project archive with +document PATH; tessarine-player --help lists the options.");
        return false;
    }
    if (!m_launchSettings.m_unknownOption.empty()) {
        ReportFailure("\"" + m_launchSettings.m_unknownOption
                      + "\" is not an option: tessarine-player --help lists the options.");
        return false;
    }
    if (!m_launchSettings.m_refusedValueOption.empty()) {
        ReportFailure(m_launchSettings.m_refusedValueOption + " does not take \"" + m_launchSettings.m_refusedValue
                      + "\": it takes " + m_launchSettings.m_refusedValueTakes
                      + "; tessarine-player --help lists the options.");
        return false;
    }
    // Said only once the command line has passed the refusals above, so a refused start prints its
    // one reason and no warnings.
    SayUnreachableTestingFrames();
    // Without a named document the program file itself is opened as the archive, since a ZIP may
    // be appended to an executable. The cleared flag matters twice later: it picks the message
    // when the open fails, and it keeps DeleteSourceDocument from removing the program.
    if (m_launchSettings.m_documentPath.empty()) {
        m_launchSettings.m_documentPath = m_executablePath;
        m_launchSettings.m_documentFromCommandLine = false;
    }
    // The path is set before the callback is registered, so that the first record already finds
    // its file. A second Init may change the path but does not register the callback again, which
    // matches the single unregister in the destructor.
    if (!m_logFilePath.empty()) {
        LogFile::SetPath(m_logFilePath);
        if (!m_logCallbackRegistered) Core::RegisterLogCallback(&LogFile::WriteLogFileCallback);
        m_logCallbackRegistered = true;
    }
    return true;
}

bool Application::ParseCommandLine(const ArgumentVector& arguments)
{
    // On a failed parse nothing below is applied; the switches that follow reach beyond this
    // object, to node classes and the loading screen.
    if (!CommandLine::Parse(arguments, m_launchSettings, m_archivePassword, m_logFilePath)) return false;
    if (m_launchSettings.m_automatedTestingPick) FXBase::BaseRootNode::SetClickPicking(true);
    // An automated run's loading fade steps as its frames do.
    if (m_launchSettings.m_automatedTesting) m_loadingScreen.SetFixedStep(DocumentPlayer::kAutomatedTestingStep);
    // Frame-rate counters read the same fixed step between frames.
    if (m_launchSettings.m_automatedTesting)
        Fwd::FPSValueModifierNode::SetFixedLap(DocumentPlayer::kAutomatedTestingStep);
    return true;
}

void Application::SayUnreachableTestingFrames() const
{
    const LaunchSettings& settings = m_launchSettings;
    // Warns about requests that cannot be met and changes nothing. An empty list needs no word, a
    // list without an automated run is answered once as a whole, and otherwise each unreachable
    // frame is named.
    if (settings.m_automatedTestingAlso.empty()) return;
    if (!settings.m_automatedTesting) {
        TESS_LOG(1, kSource, "") << "+automatedtestingalso saves frames only in a run with +automatedtesting FRAME "
                                    "FOLDER: none will be written.";
        return;
    }
    // A run that waits for a hold file plays on past its frame number.
    if (!settings.m_automatedTestingHoldFile.empty()) return;
    // The final frame itself counts as unreachable for this list. With a run to frame 100 and the
    // list 50, 100, 200, the frames 100 and 200 are reported and 50 is not.
    for (const int32_t frame : settings.m_automatedTestingAlso)
        if (frame >= settings.m_automatedTestingFrame)
            TESS_LOG(1, kSource, "") << "+automatedtestingalso " << frame << " will not be written: the run ends at "
                                     << "its +automatedtesting frame " << settings.m_automatedTestingFrame << ".";
}

// --- start-up step 2 ----------------------------------------------------------

std::string Application::GetSavedDocumentPath() const { return FolderOf(m_executablePath) + kSavedDocumentName; }

bool Application::ReadDocumentScript(Core::MemStream* stream)
{
    if (!stream) return false;
    // With an archive current, a file stream opens entries of that archive. It is unset here so
    // that the saved document is looked for on disk beside the program, and it must be set again
    // on every way out of this block.
    Core::g_currentZipFile = nullptr;
    {
        Core::FileStream saved;
        // A document written by SaveDocument takes precedence over the archive's entry. When that
        // file exists but cannot be read the load fails; it does not fall back to the archive,
        // which would bring up an older state without a word.
        if (saved.OpenDirect(GetSavedDocumentPath(), true, false)) {
            const bool read = ReadWhole(saved, *stream);
            saved.Close();
            // Restored before the result is looked at, so that the failing return leaves the
            // archive current too.
            Core::g_currentZipFile = m_projectArchive;
            if (!read) {
                ShowMessageBox("Unable to open Tessarine.Script.");
                return false;
            }
            return true;
        }
    }
    Core::g_currentZipFile = m_projectArchive;
    Core::FileStream entry;
    // The tests run in this order and stop at the first failure: the entry opens, it is not empty,
    // and it is read in full.
    if (!entry.Open(kDocumentEntry, true, false) || entry.GetSize() == 0 || !ReadWhole(entry, *stream)) {
        entry.Close();
        // The archive is only searched after a failure, to make the message useful. Someone who
        // packed the folder "show" and not its contents is told that the script lies in that
        // folder.
        const std::string nested = FindNestedDocumentEntry();
        ShowMessageBox(nested.empty() ? std::string("Unable to open Tessarine.Script.")
                                      : "Unable to open Tessarine.Script. The archive holds it as \"" + nested
                                                + "\": pack the project's files at the top of the archive.");
        return false;
    }
    entry.Close();
    return true;
}

std::string Application::FindNestedDocumentEntry() const
{
    Core::CUnzipper archive;
    // Opens the archive a second time by its path, apart from the handle the project keeps. When
    // that fails the answer is simply "not found", and the caller falls back to the plain message.
    if (!m_projectArchive || !archive.Open(m_projectArchive->path)) return {};
    Core::CUnzipper::EntryInfo info;
    for (bool more = archive.GotoFirstEntry("script"); more; more = archive.GotoNextEntry("script")) {
        if (!archive.GetEntryInfo(info)) continue;
        // Entry names are split at a backslash here. A name without one lies at the top of the
        // archive and is skipped, as it is not the nested case. The last part is compared without
        // regard to case, so a differently spelt script is found as well.
        const size_t slash = info.name.find_last_of('\\');
        if (slash != std::string::npos && strcasecmp(info.name.c_str() + slash + 1, kDocumentEntry) == 0)
            return info.name;
    }
    return {};
}

bool Application::OpenProjectFile()
{
    Core::ZipUtils::ZipFile* archive = nullptr;
    // Opened quietly: the message says what is wrong, once.
    const std::string& path = m_launchSettings.m_documentPath;
    // The new archive stays in a local until it has opened. A path that cannot be opened thus
    // leaves the project that is open now untouched.
    if (!Core::ZipUtils::Open(path, &archive, true)) {
        if (m_launchSettings.m_documentFromCommandLine)
            ShowMessageBox(Core::FileExists(path) ? "Unable to open project file. " + path + " is no ZIP archive."
                                                  : "Unable to open project file. There is no file " + path + ".");
        else
            ShowMessageBox("Unable to open project file. No project archive is appended to this program: name one"
                           " with +document PATH (tessarine-player --help lists the options).");
        return false;
    }
    // From here on the old project is gone. The new archive belongs to m_projectArchive and is
    // deleted by CloseProject, and the password must be in place before the first entry is read.
    CloseProject();
    m_projectArchive = archive;
    m_projectArchive->password = m_archivePassword;
    FXBase::Document::SetReferenceReader(&Application::ReadReferencedDocument);

    // The text outlives this method: the settings are parsed from it below, and LoadDocument
    // parses it again in full. CloseProject frees it.
    m_documentText = new Core::MemStream();
    if (!ReadDocumentScript(m_documentText)) return false;

    // Done once per Application; a second project reuses the manager. A manager that exists
    // already is shared by taking a reference.
    if (!m_factoryManager) {
        if (FXBase::FactoryManager* existing = FXBase::FactoryManager::GetInstance()) {
            existing->AddRef();
            m_factoryManager = existing;
        } else {
            m_factoryManager = new FXBase::FactoryManager();
            if (!m_factoryManager->Initialise()) return false;
        }
        // The base plug-in's node types and importers first: the manager
        // asks the factories in the order they were added. Then the node
        // types registered in code and the engine's factory with its render
        // device.
        bool basePresent = false, present = false;
        // A shared manager may hold both plug-ins already, and adding them twice would double
        // their node types. The base plug-in is known by the address of its effect callback, the
        // engine's factory by its name.
        for (int32_t i = 0; i < m_factoryManager->GetNumFactories(); ++i) {
            const FXBase::Factory* factory = m_factoryManager->GetFactory(i);
            basePresent = basePresent || (factory && factory->GetEffectCallback() == &FXBase::DescribeBaseEffect);
            present = present || (factory && factory->GetName() == kRenderDeviceFactoryName);
        }
        if (!basePresent) {
            auto* base = new FXBase::Factory();
            FXBase::RegisterBasePlugin(base);
            m_factoryManager->AddFactory(base);
        }
        // Placed between the two factories on purpose, because the order of adding is the order of
        // asking.
        FXBase::NodeClassRegistry::GetInstance().AttachTo(m_factoryManager);
        if (!present) {
            auto* engine = new FXBase::Factory();
            engine->SetName(kRenderDeviceFactoryName);
            FwdFX::RegisterPlugin(engine);
            m_factoryManager->AddFactory(engine);
        }
    }

    // The project settings, read ahead of everything else.
    auto* document = new FXBase::Document();
    // A short-lived document that only receives the settings. The one that plays is made by
    // CreatePlayer, which copies m_projectSettings into it.
    document->Initialise();
    {
        FXBase::LoadContext context(nullptr);
        const char* text = reinterpret_cast<const char*>(m_documentText->GetData());
        // Leaves out the NUL that ReadWhole appended.
        const size_t length = size_t(m_documentText->GetSize()) - 1;
        FXBase::ParseDocumentXml(&context, document, text, length, FXBase::DocXmlInterface::MODE_SETTINGS_ONLY);
    }
    const FXBase::Settings& settings = document->GetSettings();
    // A copy, because the reference points into the document deleted below.
    m_projectSettings = settings;
    m_launchSettings.m_windowTitle = settings.m_title;
    m_launchSettings.m_widescreenMode = settings.m_widescreenMode;
    m_launchSettings.m_enumerateFlag = false;
    // The dialog needs both sides to agree: the project can switch it off, but cannot bring it up
    // when the command line has turned it off.
    if (m_launchSettings.m_showSetupDialog) m_launchSettings.m_showSetupDialog = settings.m_showSetup;
    // Has to come before m_webcamDevice is overwritten a few lines down. Here it still holds the
    // command line's value, where 0 or more means that a device was asked for.
    if (m_launchSettings.m_webcamDevice >= 0) Core::SayNotAvailableOnce(Core::NotAvailable::DirectShowDeviceOption);
    if (!m_launchSettings.m_ncamServer.empty()) Core::SayNotAvailableOnce(Core::NotAvailable::NcamServerOption);
    if (settings.m_ndiSenderEnabled) Core::SayNotAvailableOnce(Core::NotAvailable::NdiSender);
    m_launchSettings.m_webcamEnabled = settings.m_webcamEnabled;
    m_launchSettings.m_webcamDevice = settings.m_webcamEnabled ? 0 : -1;
    // A looping project forces looping on, even against +looping 0, which is then reported. The
    // other way round nothing is forced: with a different EndBehavior the command line's choice
    // stands.
    m_launchSettings.m_projectLoops = settings.m_endBehavior == 1;
    if (m_launchSettings.m_projectLoops) {
        if (m_launchSettings.m_loopingGiven && !m_launchSettings.m_looping)
            TESS_LOG(1, kSource, "") << "+looping 0 does not stop this project from looping: its EndBehavior is 1 (loop)";
        m_launchSettings.m_looping = true;
    }
    FXBase::Document::SetExposeColoursAsColours(m_launchSettings.m_exposeColoursAsColours);
    // Ends the life of the settings reference above; code added after this line must read
    // m_projectSettings.
    delete document;
    // The large entries the document names are inflated while the render
    // device is made; the document's resources take them from there.
    Core::ZipUtils::StartReadAhead(m_projectArchive,
                                   std::string(reinterpret_cast<const char*>(m_documentText->GetData()),
                                               size_t(m_documentText->GetSize()) - 1));
    return true;
}

bool Application::ReadReferencedDocument(const std::string& path, std::string& text)
{
    // Reads the script of another archive through a handle of its own, so the open project and the
    // current archive are not disturbed. It succeeds only for a non-empty entry read in full;
    // after a short read the text already has its full length, so callers must go by the result.
    Core::ZipUtils::ZipFile* archive = nullptr;
    if (!Core::ZipUtils::Open(path, &archive)) return false;
    // Referenced archives are opened with the running project's password, or with the default one
    // when no Application exists.
    archive->password = s_instance ? s_instance->m_archivePassword : ArchivePassword::GetDefault();
    Core::Stream* entry = nullptr;
    bool result = false;
    if (Core::ZipUtils::OpenEntryStream(archive, kDocumentEntry, &entry) && entry) {
        const uint64_t size = entry->GetSize();
        text.assign(size_t(size), '\0');
        result = size > 0 && entry->Read(text.data(), size) == size;
        // The stream goes before the archive it was opened from.
        delete entry;
    }
    delete archive;
    return result;
}

bool Application::CloseProject()
{
    // Can be called repeatedly, since each pointer is nulled after its delete. OpenProjectFile,
    // the teardown and the destructor all rely on that.
    delete m_documentText;
    m_documentText = nullptr;
    if (m_projectArchive) {
        // The global must not go on pointing at a deleted archive. It is left alone when another
        // archive is current.
        if (Core::g_currentZipFile == m_projectArchive) Core::g_currentZipFile = nullptr;
        delete m_projectArchive;
        m_projectArchive = nullptr;
    }
    return true;
}

// --- start-up step 3 ----------------------------------------------------------

Core::BaseRenderDevice* Application::CreateDeviceFromFactory()
{
    if (!m_factoryManager) return nullptr;
    // Looks for the device-making factory whose name the project asks for, and takes the first
    // device maker when there is none. With makers A and B, a project naming B gets B and one
    // naming C gets A. The search runs to the end, so of two factories with the same name the
    // later one wins.
    FXBase::Factory* chosen = nullptr;
    FXBase::Factory* first = nullptr;
    for (int32_t i = 0; i < m_factoryManager->GetNumFactories(); ++i) {
        FXBase::Factory* factory = m_factoryManager->GetFactory(i);
        if (!factory || !factory->HasRenderDeviceCreator()) continue;
        if (!first) first = factory;
        if (factory->GetName() == m_projectSettings.m_pluginName) chosen = factory;
    }
    if (!chosen) chosen = first;
    if (!chosen) return nullptr;
    auto* device = static_cast<Core::BaseRenderDevice*>(chosen->CreateRenderDevice());
    // The device makers that were not chosen are disabled. Factories without a device creator,
    // such as ones that only bring node types, keep their state.
    for (int32_t i = 0; i < m_factoryManager->GetNumFactories(); ++i) {
        FXBase::Factory* factory = m_factoryManager->GetFactory(i);
        if (factory && factory != chosen && factory->HasRenderDeviceCreator()) factory->m_enabled = false;
    }
    return device;
}

void Application::ChooseDisplaySettings(int32_t adapter, int32_t display)
{
    // Works on the global device instance and not on m_renderDevice. Without one the launch
    // settings stay as the command line left them.
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::m_instance;
    if (!device) return;
    // With a display the outputs' desktop rectangles come from the window
    // system, which must be up for that: otherwise a windowed run is centred
    // on the headless stand-in desktop, off a smaller screen. A failure here
    // is reported when the window is made.
    Platform::InitWindowSystem();
    DynamicArray<Core::AdapterInfo> adapters;
    device->EnumDevices(adapters, m_launchSettings.m_enumerateFlag);
    SetupDialog::ChooseDisplaySettings(m_launchSettings, adapters, adapter, display);
}

bool Application::CreateRenderDevice()
{
    // The device of an earlier call blocks a new one, even if that call failed further down,
    // because the pointer stays set until ReleaseDocumentAndDevices clears it.
    if (m_renderDevice) {
        ShowMessageBox("Renderdevice already allocated.");
        return false;
    }
    m_renderDevice = CreateDeviceFromFactory();
    if (!m_renderDevice) {
        ShowMessageBox("Unable to create renderdevice from plugin.");
        return false;
    }
    // The effects of the start, the device's and the first document's, are
    // counted and reported from here until the warm-up has made its frames.
    m_compileProgress.Start();
    // The first loading frame shows the built-in picture: its decode runs
    // while the display settings are chosen and the device opens. Headless
    // no loading frame is drawn (OnLoadingProgress).
    if (m_loadingScreenEnabled && Platform::HasDisplay()) m_loadingScreen.PrepareBuiltInPicture();
    // A negative limit means that none was given, and the script resource keeps its own. Zero is
    // passed on as a real value.
    if (m_launchSettings.m_scriptTimeLimit >= 0.0)
        FwdFX::FwdJavascriptResource::SetScriptTimeLimit(m_launchSettings.m_scriptTimeLimit);
    if (m_launchSettings.m_shaderCacheFromCommandLine)
        m_renderDevice->SetShaderCacheFolder(
            D3D11::ShaderCache::ChooseFolder(m_launchSettings.m_shaderCacheFolder.c_str(), nullptr, nullptr));
    // Without a display nothing is shown: say so once, with what such a run
    // is for.
    if (!Platform::HasDisplay() && !m_launchSettings.m_automatedTesting)
        TESS_LOG(1, kSource, "") << "No display (DISPLAY and WAYLAND_DISPLAY are unset): the project plays headless "
                                    "and nothing is shown. Save frames with +automatedtesting FRAME FOLDER; stop the "
                                    "player with Ctrl+C (SIGINT or SIGTERM).";
    // Both ways fill in the adapter, display and size that the record below is built from, so this
    // must come first. Leaving the dialog ends the start without a message, since it was the
    // user's own choice.
    if (!m_launchSettings.m_showSetupDialog) {
        ChooseDisplaySettings(-1, -1);
    } else if (ShowSetupDialog(m_launchSettings) == SetupDialog::kExit) {
        return false;
    }

    Core::RenderDeviceSettings record;
    record.m_adapterName = m_launchSettings.m_adapterName;
    record.m_outputName = m_launchSettings.m_displayName;
    // The lower bound comes before the conversion to unsigned: a width of -5 becomes 1, where a
    // bare cast would give 4294967291.
    record.m_width = uint32_t(std::max(m_launchSettings.m_width, 1));
    record.m_height = uint32_t(std::max(m_launchSettings.m_height, 1));
    record.m_fullscreen = !m_launchSettings.m_windowed;
    record.m_vsync = m_launchSettings.m_verticalSync;
    record.m_sampleCount = uint32_t(m_launchSettings.m_deviceValue1);
    record.m_playerOption = uint32_t(m_launchSettings.m_deviceValue2);
    record.m_reserved1 = 0;
    record.m_reserved2 = 3;
    record.m_aspectCode = uint32_t(m_launchSettings.m_widescreenMode);
    record.m_reserved4 = 0;

    // Stays at 0, 0 for a fullscreen start and when the monitor's rectangle is empty; only a
    // windowed start on a known monitor is placed.
    int32_t x = 0, y = 0;
    if (m_launchSettings.m_windowed) {
        const LaunchRect& monitor = m_launchSettings.m_monitorRect;
        if (monitor.GetWidth() >= 1)
            SetupDialog::PlaceWindow(monitor, int32_t(record.m_width), int32_t(record.m_height), x, y);
    }
    auto* window = new Core::Window();
    if (!window->Create(int32_t(record.m_width), int32_t(record.m_height), m_launchSettings.m_windowTitle.c_str(),
                        Core::Window::kStyleVisible, nullptr, x, y)) {
        // The window is not in m_windows yet, so it has to be released here; Shutdown would not
        // find it.
        window->Release();
        ShowMessageBox("Unable to create render window.");
        return false;
    }
    // Registered before InitLoader dispatches the first event, so that OnWindowMessage sees that
    // one too.
    window->AddEventListener(this);
    window->Focus();
    m_windows.PushBack(window);

    const std::vector<Core::Window*> windows(m_windows.begin(), m_windows.end());
    if (!m_renderDevice->Create(record, windows)) {
        // Undoes the window set-up. The listener goes before the reference, and the emptied list
        // keeps Shutdown from releasing the same windows again.
        for (Core::Window* w : m_windows) {
            w->RemoveEventListener(this);
            w->Release();
        }
        m_windows.SetCount(0);
        ShowMessageBox("Unable to create renderdevice.");
        return false;
    }
    m_renderDevice->AddListener(this);

    // The result is not looked at: a machine without working sound still gets its picture.
    CreateSoundDevice();
    FXBase::Scene::SetSoundSource(&s_playerSoundSource);
    // Runs after the device has been created, because the input handlers are made by the device,
    // which StartInputDevices uses without testing it.
    StartInputDevices();
    StartMotionCapture();
    StartRemoteControl();
    Fwd::EbayGraphSourceThread::SetAddress(m_launchSettings.m_boothFeedAddress, m_launchSettings.m_boothFeedPort);
    Fwd::EbayWebGui::Enable(m_launchSettings.m_boothPageAddress, m_launchSettings.m_boothPagePort);

    return InitLoader();
}

void Application::StartRemoteControl()
{
    // The project's network switch is on in every project: only the
    // command line opens the server.
    FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance();
    if (!m_launchSettings.m_remoteControl || !comms) return;
    // The address, port rule and limits are set before Start opens the server. Port 0 asks for
    // whichever port is free.
    comms->SetBindAddress(m_launchSettings.m_remoteControlAddress);
    comms->SetAnyPort(m_launchSettings.m_remoteControlPort == 0);
    const double timeout = m_launchSettings.m_remoteControlTimeout;
    // Seconds become milliseconds: 2.5 gives 2500. The clamp keeps a tiny positive setting such as
    // 0.0001 at 1, where the conversion would cut it to the 0 used for "zero or negative"; the
    // upper end is one day.
    comms->SetPeerTimeLimit(timeout > 0.0 ? uint32_t(std::clamp(timeout * 1000.0, 1.0, 86400000.0)) : 0u);
    const double budget = m_launchSettings.m_remoteControlBudgetMiB;
    // MiB become bytes: 0.5 gives 524288. Positive settings are held between 1024 bytes and
    // 1048576 MiB, so the product fits the 64-bit value.
    comms->SetReceiveBudget(budget > 0.0 ? uint64_t(std::clamp(budget, 1.0 / 1024.0, 1048576.0) * 1048576.0) : 0u);
    // The server is given the document's bare name: "/shows/lobby.zip" is passed as "lobby".
    comms->Start(nullptr, m_launchSettings.m_remoteControlPort,
                 std::filesystem::path(m_launchSettings.m_documentPath).stem().string());
}

void Application::StartArtnet()
{
    const FXBase::Settings& settings = m_projectSettings;
    // Per-layer universe shifts have no receiver to act on: the options are
    // refused aloud rather than dropped.
    if (m_launchSettings.m_artnetChangeOffset >= 0)
        TESS_LOG(1, kSource, "false") << "+artnetchangeoffset is not supported and is ignored";
    if (m_launchSettings.m_artnetOffsetCount > 0)
        TESS_LOG(1, kSource, "false") << "+artnetoffsetlist is not supported and is ignored";
    // Comes after the two warnings, so that an unsupported option is reported even if the project
    // has Art-Net off. A receiver that already runs is kept.
    if (!settings.m_artnetEnabled || m_artnet) return;
    // The project's address, or every interface: a lighting desk sends
    // from the network.
    m_artnet = std::make_unique<Core::ArtnetManager>();
    m_artnet->SetAddress(settings.m_artnetIpAddr);
    m_artnet->SetPort(m_launchSettings.m_artnetPort);
    // "+artnetoffset" replaces the project's universe offset.
    m_artnet->SetUniverseOffset(m_launchSettings.m_artnetOffset >= 0 ? m_launchSettings.m_artnetOffset
                                                                      : settings.m_artnetGlobalOffset);
    // A null m_artnet is how the rest of the program knows that nothing is received; Run tests the
    // pointer before each update.
    if (!m_artnet->Start()) {
        // Without a receiver envelopes keep their keyframes rather than
        // read a buffer nothing fills.
        TESS_LOG(1, kSource, "false") << "Art-Net is enabled but not receiving";
        m_artnet.reset();
    }
}

void Application::StartWebGui()
{
    if (!m_projectSettings.m_webGuiEnabled || m_webGui) return;
    // A port from the command line wins when it is 0 or more, a negative one means "not given".
    // With -1 and 8080 in the project the server starts on 8080.
    const int32_t port = m_launchSettings.m_webGuiPort >= 0 ? m_launchSettings.m_webGuiPort : m_projectSettings.m_webGuiPort;
    auto gui = std::make_unique<FXBase::WebGui>();
    gui->SetBindAddress(m_launchSettings.m_webGuiAddress);
    if (!gui->Start(port)) {
        TESS_LOG(1, kSource, "false") << "Web GUI: unable to listen on " << m_launchSettings.m_webGuiAddress << ":"
                                      << port;
        return;
    }
    // Logs the port the server reports, not the one requested, as the two can differ.
    TESS_LOG(0, kSource, "") << "Web GUI: listening on " << m_launchSettings.m_webGuiAddress << ":"
                             << gui->GetPort();
    // Stored only after a successful start, so a non-null m_webGui is a listening one. On the
    // failing return above the local pointer frees it.
    m_webGui = std::move(gui);
}

void Application::StartInputDevices()
{
    const FXBase::Settings& settings = m_projectSettings;
    StartArtnet();
    StartDepthCameraManagers(settings);
    // Each handler is made only when the project's settings switch it on.
    if (settings.m_kinectEnabled) m_renderDevice->CreateKinectHandler();
    if (settings.m_kinect2Enabled) m_renderDevice->CreateKinect2Handler();
    if (settings.m_realsenseEnabled) m_renderDevice->CreateRealsenseHandler();
    // An empty device name means that the project takes no live video, whatever its capture method
    // says.
    if (settings.m_videoInName.empty()) return;
    // Capture method 0 is DirectShow, any other Media Foundation.
    if (settings.m_videoInCaptureMethod == 0) {
        if (TessarineVideo::DirectShowHandler* handler = m_renderDevice->CreateDirectShowHandler())
            handler->Start(settings.m_videoInName);
    } else if (TessarineVideo::MediaFoundationHandler* handler = m_renderDevice->CreateMediaFoundationHandler()) {
        handler->Start(settings.m_videoInName);
    }
}

bool Application::InitLoader()
{
    // Done before the first loading frame, so that the cursor does not flash over it.
    if (!ShowsCursor()) Platform::SetCursorVisible(false);
    // The new window takes one message, so it has shown itself before the
    // first loading frame. Without a display only posted events exist, so
    // nothing is waited for; with one the wait is short, not endless. A
    // quit request taken here goes back on the queue for the main loop.
    Platform::WindowEvent event;
    const uint32_t wait = Platform::HasDisplay() ? 100 : 0;
    if (Platform::WaitWindowEvent(event, wait)) {
        if (event.kind == Platform::WindowEventKind::Quit)
            Platform::PostWindowEvent(event);
        else
            Platform::DispatchWindowEvent(event);
    }
    // Draws the first loading frame at progress 0, before the long work of loading begins.
    OnLoadingProgress(nullptr, 0.0f);
    return true;
}

bool Application::CreateSoundDevice()
{
    // Allows a second call; deleting a null pointer does nothing. The new device is stored before
    // Create runs, so it has an owner even if Create fails.
    delete m_soundDevice;
    auto* sound = new Core::SoundDevice();
    m_soundDevice = sound;
    // An automated run plays into nothing and listens to nothing, so that
    // what it renders never depends on the machine's sound; without a
    // display nobody hears the output.
    if (m_launchSettings.m_automatedTesting) return sound->Create(0, 44100, 0);
    std::vector<std::string> outputs, captures;
    Core::SoundDevice::EnumerateDevices(outputs);
    Core::SoundDevice::EnumerateCaptureDevices(captures);
    SoundDeviceChoice choice = SoundDeviceChoice::Choose(m_launchSettings, m_projectSettings, outputs, captures);
    // Only the output is dropped. The capture choice stays, because a headless run can still react
    // to sound that comes in.
    if (!Platform::HasDisplay()) choice.m_output = 0;
    return sound->Create(choice.m_output, 44100, choice.m_capture);
}

// --- loading screen ----------------------------------------------------------

void Application::OnLoadingFinished()
{
    if (!m_loadingScreenEnabled || !m_renderDevice) return;
    // The document that reports is the one of ours holding a loading scene.
    FXBase::Scene* loadingScene = nullptr;
    // There is no early exit: should several documents of this Application hold a loading scene,
    // the last one is used. With none, Finish gets a null scene.
    for (int32_t i = 0; i < FXBase::Document::GetNumDocuments(); ++i) {
        const FXBase::Document* document = FXBase::Document::GetDocument(i);
        if (document && document->GetResourceCallback() == this && document->GetLoadingScene())
            loadingScene = document->GetLoadingScene();
    }
    m_loadingScreen.Finish(m_renderDevice, m_projectSettings.m_fadeLoader, loadingScene, m_loadingScreenResource);
}

void Application::OnLoadingProgress(FXBase::Resource*, float progress)
{
    // Inside a frame that is already open (the warm-up's) the loading
    // screen draws into it and leaves ending and presenting it to its owner.
    // A device without a window shows it to nobody: its frames would be
    // begun, drawn and presented, and the warm-up's frame ends cleared to
    // black, so nothing is drawn (the picture's decode and upload and a
    // whole 1080p frame each are a good part of the start on a CPU
    // rasterizer).
    if (!m_loadingScreenEnabled || !m_renderDevice || !LoadingScreen::PresentsToAWindow(m_renderDevice)) return;
    m_loadingScreen.Draw(m_renderDevice, progress, m_loadingScreenResource, m_loadingScreenResource2);
}

void Application::ShowLoadingWhileCompiling()
{
    if (!m_loadingScreenEnabled || !m_renderDevice || !LoadingScreen::PresentsToAWindow(m_renderDevice)) return;
    int32_t frames = 0;
    // Ends when no compile runs or waits, or on a quit request, so that Ctrl+C does not have to
    // wait for the compiler. Running compiles count as well as waiting ones, because the first
    // frames would otherwise stall on them.
    while (!Platform::IsQuitRequested()) {
        const Platform::Gpu::EffectCompileCounts counts = Platform::Gpu::GetEffectCompileCounts();
        if (counts.running + counts.waiting == 0) break;
        if (m_loadingScreen.Draw(m_renderDevice, m_compileProgress.GetDoneFraction(), m_loadingScreenResource,
                                 m_loadingScreenResource2))
            ++frames;
        // The frames are drawn at most ten a second: in between, once the
        // screen shows, this thread takes a compile too, or waits a little
        // for the workers'.
        if (frames == 0 || !Platform::Gpu::RunWaitingEffectCompile())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (frames > 0)
        TESS_LOG(0, kSource, "") << "The loading screen drew " << frames << " frames while effects compiled.";
}

// --- start-up step 4 ----------------------------------------------------------

LaunchRect Application::GetViewportRect() const
{
    // The launch size serves until there is a device; after that the device's own size counts,
    // since it may differ from what was asked for, for example after a switch to fullscreen.
    int32_t width = m_launchSettings.m_width, height = m_launchSettings.m_height;
    if (m_renderDevice) {
        width = int32_t(m_renderDevice->GetSettings().m_width);
        height = int32_t(m_renderDevice->GetSettings().m_height);
    }
    return ViewportRule::GetViewportRect(m_launchSettings, m_projectSettings.m_widescreenMode,
                                         m_projectSettings.m_outputWidth, m_projectSettings.m_outputHeight, width,
                                         height);
}

void Application::UpdateViewport()
{
    // With a resize mode other than 0 the frame has the project's fixed output size, which
    // LoadDocument sets once and which does not follow the window.
    if (!m_renderDevice || m_projectSettings.m_outputResizeMode != 0) return;
    const LaunchRect rect = GetViewportRect();
    // Negative edges are raised to 0 before the conversion to unsigned, which would turn them into
    // huge values.
    m_renderDevice->SetViewportRect(uint32_t(std::max(rect.left, 0)), uint32_t(std::max(rect.top, 0)),
                                    uint32_t(std::max(rect.GetWidth(), 0)), uint32_t(std::max(rect.GetHeight(), 0)));
}

int32_t Application::LoadDocument()
{
    TESS_LOG(0, kSource, "") << "Loading document.";
    // Returns the new player's id, or 0 on failure. OpenProjectFile must have run. The text's size
    // counts its NUL, so even an empty script would have size 1, and a size of 0 means that
    // nothing was read.
    if (!m_documentText || m_documentText->GetSize() == 0) {
        ShowMessageBox("Invalid script in project file.");
        return 0;
    }
    // The player is not in m_players until AddPlayer takes it, so each failing return before that
    // has to delete it.
    DocumentPlayer* player = CreatePlayer();
    FXBase::Document* document = player->m_document;
    // Before the nodes load: they register their OSC addresses as they do.
    if (m_players.GetCount() == 0)
        m_midiOscInputs.Start(std::string_view(reinterpret_cast<const char*>(m_documentText->GetData()),
                                               size_t(m_documentText->GetSize()) - 1),
                              document->GetSettings(), m_launchSettings);
    {
        FXBase::LoadContext context(nullptr);
        const char* text = reinterpret_cast<const char*>(m_documentText->GetData());
        const size_t length = size_t(m_documentText->GetSize()) - 1;
        // The uber shader's permutations the document will draw with compile
        // on the effect compiler's workers while its resources load.
        if (m_renderDevice) {
            const std::string_view whole(text, length);
            const auto holds = [whole](const char* classId) { return whole.find(classId) != std::string_view::npos; };
            Core::BaseRenderDevice::ObjectDrawGuess guess;
            // The guess only decides what starts to compile early. The ids are searched in the raw
            // text, because no node exists yet to be asked.
            guess.m_objects = holds(FwdFX::FwdObjectNode::kClassId);
            guess.m_directionalLightsOnly = HoldsDirectionalLightsOnly(whole);
            guess.m_panoramaCamera = holds(FwdFX::FwdPanoramaCamera::kClassId);
            guess.m_bakedLighting = holds(FwdFX::FwdBakeLightingNode::kClassId);
            m_renderDevice->StartShaderPermutations(document->GetSettings().m_shaderCombinations, guess);
        }
        // A document with captured pressure-floor data plays it through the
        // handler, made before the data loads so that it takes the recording.
        if (std::string_view(text, length).find(FwdFX::LoadPressureFloorData::kClassId) != std::string_view::npos)
            Fwd::PressureFloorHandler::Create();
        if (!FXBase::ParseDocumentXml(&context, document, text, length,
                                      FXBase::DocXmlInterface::MODE_FULL_WITHOUT_SETTINGS)) {
            delete player;
            // A load stopped by a quit request is no fault of the project.
            if (!Platform::IsQuitRequested()) ShowMessageBox("Invalid script in project file.");
            return 0;
        }
    }
    // The parse can succeed and a quit still have arrived meanwhile. The player is dropped
    // silently, before the costly compiles and frame targets are started.
    if (Platform::IsQuitRequested()) {
        delete player;
        return 0;
    }

    if (m_renderDevice) {
        // The effects its nodes will ask for in their first frame compile
        // now, side by side on the compiler's workers.
        const int32_t started = FwdFX::StartNodeTypeEffectCompiles(document);
        if (started > 0)
            TESS_LOG(0, kSource, "") << "Started the compiles of " << started
                                     << " effects that the document's nodes will ask for.";
        // The permutations the document's author used compile now, not at
        // their first draw.
        m_renderDevice->PrecompileShaderPermutations(document->GetSettings().m_shaderCombinations);
        // Two ways to size the frame. With a resize mode the targets get the project's output
        // size; without one they follow the viewport rectangle that fits the window. The viewport
        // starts at 0, 0 in both, because inside the frame targets there are no borders.
        if (m_projectSettings.m_outputResizeMode != 0) {
            const int32_t w = std::max(m_projectSettings.m_outputWidth, 1);
            const int32_t h = std::max(m_projectSettings.m_outputHeight, 1);
            m_renderDevice->ResizeFrameTargets(uint32_t(w), uint32_t(h));
            m_renderDevice->SetViewportRect(0, 0, uint32_t(w), uint32_t(h));
        } else {
            const LaunchRect rect = GetViewportRect();
            const int32_t w = std::max(rect.GetWidth(), 1);
            const int32_t h = std::max(rect.GetHeight(), 1);
            m_renderDevice->ResizeFrameTargets(uint32_t(w), uint32_t(h));
            m_renderDevice->SetViewportRect(0, 0, uint32_t(w), uint32_t(h));
            // The scale is the frame's share of the window. A 1920x1080 viewport in a 1920x1200
            // window gives 1.0 across and 0.9 down. The divisor is at least 1, so a device of size
            // 0 does not divide by zero.
            const float scaleX = float(w) / float(std::max<uint32_t>(m_renderDevice->GetSettings().m_width, 1));
            const float scaleY = float(h) / float(std::max<uint32_t>(m_renderDevice->GetSettings().m_height, 1));
            m_renderDevice->SetOutputScale(scaleX, scaleY);
        }
    }
    TESS_LOG(0, kSource, "") << "Loading document completed.";

    return AddPlayer(player);
}

DocumentPlayer* Application::CreatePlayer()
{
    auto* player = new DocumentPlayer(this);
    // The id is only lent here; AddPlayer moves the counter on when it keeps the player. A failed
    // load therefore uses up no id, and the next attempt gets the same one.
    player->m_id = m_nextPlayerId;
    auto* document = new FXBase::Document();
    player->m_document = document;
    document->Initialise();
    // Makes this object receive the document's loading progress, and lets OnLoadingFinished tell
    // its own documents from others.
    document->SetResourceCallback(this);
    // Needed because LoadDocument parses the script without its settings; otherwise the document
    // would play with default ones.
    document->GetSettings() = m_projectSettings;
    document->SetFileName(m_launchSettings.m_documentPath);
    return player;
}

int32_t Application::AddPlayer(DocumentPlayer* player)
{
    // Takes over the player in either case: it is put in the list or deleted here, and the caller
    // must not touch it after a result of 0.
    if (!SelectScene(player)) {
        // No message box, but the reason goes to stderr and the log.
        const int32_t scenes = player->m_document ? player->m_document->GetNumScenes() : 0;
        // Built before the delete, as the count comes from the player's document. Asking for scene
        // 3 of a one-scene project gives "No scene 3 in the project: it holds 1 scene."
        ReportFailure("No scene " + std::to_string(m_launchSettings.m_scene) + " in the project: it holds " +
                      std::to_string(scenes) + (scenes == 1 ? " scene." : " scenes."));
        delete player;
        return 0;
    }
    m_players.PushBack(player);
    ++m_nextPlayerId;
    return player->m_id;
}

bool Application::SelectScene(DocumentPlayer* player)
{
    FXBase::Document* document = player->m_document;
    const int32_t sceneIndex = m_launchSettings.m_scene;
    // Scenes count from 0, so a project with two scenes accepts 0 and 1.
    if (!document || sceneIndex < 0 || sceneIndex >= document->GetNumScenes()) return false;
    player->m_scene = document->GetScene(sceneIndex);
    player->m_sceneLength = double(player->m_scene->GetEnd());
    // Cleared first, so that selecting again does not leave nodes of the former scene in the list.
    player->m_nodes.clear();
    document->RebuildExposedProperties();
    player->m_scene->CollectNodes(player->m_nodes);
    // Records which state of the document the node list was collected from, so that a later
    // structural change can be told from it.
    player->m_nodesVersion = document->GetStructureVersion();
    return true;
}

int32_t Application::LoadDocumentInstance()
{
    // The first player comes from the script, and further ones are copies of its content without
    // another parse. Called with no player yet, this makes two, the original and the copy, and
    // returns the copy's id.
    if (m_players.GetCount() == 0 && LoadDocument() == 0) return 0;
    DocumentPlayer* first = m_players[0];
    DocumentPlayer* player = CreatePlayer();
    player->m_document->CopyContentFrom(first->m_document);
    return AddPlayer(player);
}

bool Application::FlushDevice()
{
    if (m_renderDevice) m_renderDevice->FlushRenderTargetCache();
    return true;
}

bool Application::PinThreadToFirstProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Starts from the processors this process may use and does not assume number 0. In a container
    // limited to 4 to 7 the thread goes to 4, where a request for 0 would be refused. Only the
    // calling thread is pinned; threads it creates later inherit the setting.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t first;
        CPU_ZERO(&first);
        CPU_SET(cpu, &first);
        return pthread_setaffinity_np(pthread_self(), sizeof(first), &first) == 0;
    }
    return false;
}

void Application::SaveDocument()
{
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    if (!document) return;
    // The context owns the stream, which grows as the text is written.
    auto* out = new Core::MemStream();
    FXBase::SaveContext context(out);
    // The whole text is made in memory before a file is touched, so a failed or empty save leaves
    // an earlier saved document as it was.
    if (!document->Save(&context)) {
        TESS_LOG(2, kSource, "false") << "unable to save file: ";
        return;
    }
    if (out->GetSize() == 0) return;
    Core::ZipUtils::ZipFile* previous = Core::g_currentZipFile;
    // Unset for the same reason as in ReadDocumentScript: the file has to be created on disk
    // beside the program. The former archive is put back afterwards, whether or not the file could
    // be created.
    Core::g_currentZipFile = nullptr;
    Core::FileStream file;
    if (file.Create(GetSavedDocumentPath(), true, false)) {
        // Written as it is, with no NUL added; ReadWhole appends one when the file is read at the
        // next start.
        file.Write(out->GetData(), out->GetSize());
        file.Close();
    }
    Core::g_currentZipFile = previous;
}

// --- players ---------------------------------------------------------------------

void Application::DeletePlayers()
{
    // The pointers in the list are stale after this call, so the count must drop to 0 before
    // anything walks the list again.
    Core::DeleteOwned(m_players);
    m_players.SetCount(0);
}

DocumentPlayer* Application::FindPlayer(int32_t id) const
{
    for (DocumentPlayer* player : m_players)
        if (player->m_id == id) return player;
    return nullptr;
}

bool Application::RemovePlayer(int32_t id)
{
    for (int32_t i = 0; i < m_players.GetCount(); ++i) {
        DocumentPlayer* player = m_players[i];
        if (player->m_id != id) continue;
        player->ReleaseUnusedNodes();
        delete player;
        // The later players move down one place instead of the last one filling the gap, because
        // order matters: removing 2 from 1, 2, 3 leaves 1, 3. Mouse events go to the last player
        // and LoadDocumentInstance copies from the first.
        for (int32_t j = i + 1; j < m_players.GetCount(); ++j) m_players[j - 1] = m_players[j];
        m_players.SetCount(m_players.GetCount() - 1);
        return true;
    }
    return false;
}

bool Application::UpdateAndRenderPlayer(int32_t id)
{
    if (!m_renderDevice) return false;
    DocumentPlayer* player = FindPlayer(id);
    if (!player) return false;
    return player->UpdateAndRender();
}

bool Application::RenderPlayerToTarget(D3D11::RenderTarget* target, int32_t id)
{
    return RenderPlayerToTarget(target, 0, id);
}

bool Application::RenderPlayerToTarget(D3D11::RenderTarget* target, uint32_t index, int32_t id)
{
    if (!m_renderDevice) return false;
    // The target is bound before the state is saved, so the restore brings back this target and
    // not the one bound before the call. The player may switch targets freely while it renders.
    BindRenderTarget(target, index);
    m_renderDevice->SaveRenderTargets();
    const bool rendered = UpdateAndRenderPlayer(id);
    m_renderDevice->RestoreRenderTargets();
    return rendered;
}

bool Application::BindRenderTarget(D3D11::RenderTarget* target, uint32_t index)
{
    // Without a device there is nothing to bind and the call counts as done. A device of another
    // class cannot take this kind of target and gives false.
    if (!m_renderDevice) return true;
    auto* device = dynamic_cast<D3D11::RenderDevice*>(m_renderDevice);
    return device ? device->BindRenderTarget(target, index) : false;
}

void Application::CountPlayerFrames()
{
    for (DocumentPlayer* player : m_players) player->CountFrame();
}

// --- main loop ---------------------------------------------------------------------

int32_t Application::OnWindowMessage(Core::Window*, const Platform::WindowEvent& event)
{
    using Platform::WindowEventKind;
    // Returns 1 for the messages that are taken here and 0 for the rest. Quitting and switching to
    // fullscreen are only requested; Run carries them out between events.
    switch (event.kind) {
    case WindowEventKind::KeyDown:
        if (event.key == Platform::VirtualKey::Escape) {
            // With a fixed viewport Escape does not end the player; Ctrl+Q still does.
            if (m_launchSettings.m_fixedViewport) return 0;
            Platform::PostQuitMessage(0);
            return 1;
        }
        if (event.key == 'Q') {
            if (!(event.modifiers & Platform::kModifierControl)) return 0;
            Platform::PostQuitMessage(0);
            return 1;
        }
        if (event.key == Platform::VirtualKey::F1 + 3) return 1; // F4 is swallowed
        if (event.key == Platform::VirtualKey::Return && (event.modifiers & Platform::kModifierAlt)) {
            // Only a flag, because the switch changes the window and the device, which should not
            // happen while one of the window's events is being handled. Run acts on it in its next
            // idle turn.
            m_fullscreenToggleRequest = true; // the Alt+Enter hot key
            return 1;
        }
        return 0;
    case WindowEventKind::Size:
        // Maximising the window is taken as a wish for fullscreen.
        if (event.sizeType == Platform::SizeType::Maximised) {
            m_fullscreenToggleRequest = true;
            return 1;
        }
        return event.sizeType == Platform::SizeType::Minimised ? 1 : 0;
    default:
        return 0;
    }
}

void Application::NormalisePointer(int32_t x, int32_t y, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height,
                                   float& nx, float& ny)
{
    // An empty viewport has no inside: the centre.
    nx = width ? 2.0f * (float(x) - float(x0)) / float(width) - 1.0f : 0.0f;
    // Maps the viewport to -1 to 1, with y pointing up. For a viewport at 100, 0 of 800x600, pixel
    // 500, 300 gives 0, 0; pixel 100, 0 gives -1, 1; and pixel 900, 600 gives 1, -1. Points
    // outside the viewport go beyond these limits and are not clamped.
    ny = height ? 1.0f - 2.0f * (float(y) - float(y0)) / float(height) : 0.0f;
}

namespace {

// How long a minimised player waits for an event before it looks again.
constexpr uint32_t kMinimisedWait = 100;

const char* QuitSignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a request";
    }
}

} // namespace

int32_t Application::Run()
{
    using Platform::WindowEventKind;
    // The loop drives the player with id 1. Without one it still handles events and quit requests
    // but advances no clock and renders no document.
    DocumentPlayer* main = FindPlayer(1);
    if (main && !Platform::IsQuitRequested()) {
        ShowLoadingWhileCompiling();
        main->WarmUp();
    }
    // Also reached when the warm-up was skipped, so the progress started in CreateRenderDevice is
    // ended in each case.
    m_compileProgress.Stop();
    if (main && m_launchSettings.m_automatedTesting) main->PostAutomatedTestingKeys(0);
    StartWebGui();

    int32_t exitCode = 0;
    bool quit = false;
    // Three things end the loop: a quit event, which brings its own exit code, the player's own
    // m_quit, and a quit request from outside. The last two leave the code at 0.
    while (!quit && !(main && main->m_quit)) {
        if (Platform::IsQuitRequested()) {
            TESS_LOG(0, kSource, "") << "Quit requested by " << QuitSignalName(Platform::GetQuitSignal()) << ".";
            break;
        }
        Platform::WindowEvent event;
        // While minimised, a turn without an event takes about 100 ms, so the document goes on at
        // a slow pace and not at full load.
        const bool minimised = m_windows.GetCount() > 0 && !m_windows[0]->IsVisible();
        // A minimised window waits for events, but not so long that a quit
        // request waits with it.
        const bool taken =
            minimised ? Platform::WaitWindowEvent(event, kMinimisedWait) : Platform::PollWindowEvent(event);
        // Each turn handles one event and starts over, so a frame is made only once the queue is
        // empty. That way a frame sees the input that arrived before it.
        if (taken) {
            if (event.kind == WindowEventKind::Quit) {
                exitCode = event.value;
                quit = true;
                continue;
            }
            if (event.kind == WindowEventKind::KeyDown) {
                if (main && main->m_scene) {
                    FXBase::KeyboardEvent keyboard;
                    keyboard.m_keyCode = int32_t(event.key & 0xFFFF);
                    keyboard.m_modifiers = int32_t(event.modifiers & 0x7u);
                    keyboard.m_sender = true;
                    // The scene gets the key before the window's listener does, so it also sees
                    // keys that end the player, such as Escape.
                    main->m_scene->SendEvent(keyboard);
                }
            } else if ((event.kind == WindowEventKind::MouseMove || event.kind == WindowEventKind::MouseButtonDown ||
                        event.kind == WindowEventKind::MouseButtonUp || event.kind == WindowEventKind::MouseWheel) &&
                       m_renderDevice) {
                uint32_t vx = 0, vy = 0, vw = 0, vh = 0;
                m_renderDevice->GetViewportRect(vx, vy, vw, vh);
                // Uses the viewport the device has at this moment, so the pointer fits the picture
                // after a resize as well.
                NormalisePointer(event.x, event.y, vx, vy, vw, vh, m_pointerX, m_pointerY);
                if (event.kind == WindowEventKind::MouseButtonDown || event.kind == WindowEventKind::MouseButtonUp) {
                    // The button state is kept between events: after a left press, the moves that
                    // follow carry m_leftButton as true until the release arrives.
                    const bool down = event.kind == WindowEventKind::MouseButtonDown;
                    if (event.button == Platform::kMouseLeft) m_leftButton = down;
                    if (event.button == Platform::kMouseRight) m_rightButton = down;
                }
                if (m_players.GetCount() > 0) {
                    // The mouse goes to the player added last, while keys go to the main one. With
                    // a single player both are the same.
                    DocumentPlayer* last = m_players[m_players.GetCount() - 1];
                    if (last->m_scene) {
                        FXBase::MouseEvent mouse;
                        mouse.m_x = m_pointerX;
                        mouse.m_y = m_pointerY;
                        mouse.m_leftButton = m_leftButton;
                        mouse.m_rightButton = m_rightButton;
                        mouse.m_wheel = event.kind == WindowEventKind::MouseWheel ? event.wheel : 0;
                        mouse.m_pixelX = event.x;
                        mouse.m_pixelY = event.y;
                        // The distance from the previous mouse event: from 100, 50 to 104, 47
                        // gives 4, -3.
                        mouse.m_moveX = event.x - m_lastPixelX;
                        mouse.m_moveY = event.y - m_lastPixelY;
                        mouse.m_sender = true;
                        last->m_scene->SendEvent(mouse);
                    }
                }
                // Updated even if no scene took the event, so that the next distance does not span
                // everything since the last one sent. It has to follow the subtraction above.
                m_lastPixelX = event.x;
                m_lastPixelY = event.y;
            }
            Platform::DispatchWindowEvent(event);
            continue;
        }

        // Idle turn.
        if (m_fullscreenToggleRequest) {
            if (m_renderDevice) m_renderDevice->ToggleFullscreen();
            // Cleared without a device too, so that an old request does not fire later.
            m_fullscreenToggleRequest = false;
        }
        if (m_launchSettings.m_remoteControl)
            if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance()) comms->PollConnections();
        if (main) {
            // The order makes outside input count in the same frame: MIDI and OSC first, then the
            // clock, then Art-Net and the web page's values, and the rendering last.
            m_midiOscInputs.BeforeUpdate();
            main->AdvanceClock();
            if (m_artnet) m_artnet->Update();
            if (m_webGui) m_webGui->ApplyQueuedValues();
            main->UpdateAndRender();
        }
        if (m_renderDevice) {
            // Runs after the main player has rendered, so that the feeds carry the new frame.
            // Without a document there is no feed manager and null is passed.
            m_renderDevice->PresentFeeds(main && main->m_document ? main->m_document->GetOutputFeedManager() : nullptr);
            if (m_launchSettings.m_debug) m_renderDevice->UpdateGPUFrameRate();
        }
    }
    // A script that renders a frame with the player learns from the exit
    // code whether the frame is there.
    if (m_launchSettings.m_automatedTesting && !(main && main->m_automatedTestingFrameSaved)) {
        ReportFailure("The automated-testing frame " + std::to_string(m_launchSettings.m_automatedTestingFrame) +
                      " was not written to \"" + m_launchSettings.m_automatedTestingFolder + "\".");
        // Replaces the code of a quit event as well. A Linux process that returns -1 ends with
        // status 255, which a calling script can test.
        exitCode = -1;
    }
    // Deletes the players, so main must not be used after this line; the test for the saved frame
    // has to stay above it.
    Shutdown();
    TESS_LOG(0, kSource, "") << "Player ended with exit code " << exitCode << ".";
    return exitCode;
}

// --- shutdown ------------------------------------------------------------------------

void Application::ReleaseAll()
{
    // The large stores freed here give their pages back together, on
    // several threads, once everything is released: the process's exit
    // then has little left to free on its one thread.
    if (const size_t taken = Platform::Os::TakenPageBytes())
        TESS_LOG(0, kSource, "") << "Fresh stores took " << (taken >> 20) << " MiB of pages given back before them.";
    // Opened before the release, so that the large blocks freed meanwhile are collected in it.
    // Close then returns their pages, and the time logged covers that step alone, not the release
    // itself.
    Platform::Os::PageReturnBatch pages;
    ReleaseDocumentAndDevices();
    const auto start = std::chrono::steady_clock::now();
    const Platform::Os::PageReturnBatch::Returned returned = pages.Close();
    if (returned.blocks != 0)
        TESS_LOG(0, kSource, "") << "Teardown gave back the pages of " << returned.blocks << " large blocks ("
                                 << (returned.bytes >> 20) << " MiB) in "
                                 << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                                 << " ms.";
}

void Application::ReleaseDocumentAndDevices()
{
    // The order is what matters here. The remote connection and the motion capture stop first, so
    // that nothing new reaches the document. The players go next, while the devices their nodes
    // use still exist, and the receivers follow.
    if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance()) comms->Shutdown();
    StopMotionCapture();
    m_webGui.reset();
    DeletePlayers();
    m_artnet.reset();
    m_midiOscInputs.Stop();
    // Mesh records hold GPU buffers: they go before the device.
    Fwd::ParticleGPUMeshDataCache::Clear();
    m_loadingScreen.Release();
    if (m_renderDevice) {
        // The device closes while this object is still on its listener list; the listener is taken
        // off before the delete.
        m_renderDevice->Close();
        m_renderDevice->RemoveListener(this);
        delete m_renderDevice;
        m_renderDevice = nullptr;
    }
    delete m_soundDevice;
    m_soundDevice = nullptr;
    CloseProject();
    // Comes after CloseProject, so that the archive is no longer open when its file is removed.
    DeleteSourceDocument();
}

void Application::DeleteSourceDocument()
{
    if (!m_launchSettings.m_deleteSource || m_launchSettings.m_documentPath.empty()) return;
    // Only a project named by "+document" is ever deleted: without it the
    // project is the program itself.
    if (!m_launchSettings.m_documentFromCommandLine) return;
    const std::string& path = m_launchSettings.m_documentPath;
    std::error_code error;
    // Compares with the path noted at construction and with the one the system gives now, skipping
    // whichever is empty.
    for (const std::string& program : {m_executablePath, GetProgramPath()}) {
        if (program.empty()) continue;
        // The comparison is by file and not by spelling, so a symbolic or hard link to the program
        // is recognised too. With the error argument a missing file gives false and does not
        // throw; the plain string test then still catches the same path.
        if (std::filesystem::equivalent(path, program, error) || path == program) {
            TESS_LOG(1, kSource, "false") << "not deleting the player's own program: " << path;
            return;
        }
    }
    if (::unlink(path.c_str()) != 0) TESS_LOG(1, kSource, "false") << "unable to delete document: " << path;
}

void Application::Shutdown()
{
    // The devices go before the windows, since the render device was created on these windows.
    ReleaseAll();
    for (Core::Window* window : m_windows) {
        window->RemoveEventListener(this);
        window->Release();
    }
    // The emptied list keeps a second call from releasing the windows again.
    m_windows.SetCount(0);
}

} // namespace Tessarine::FXApplication
