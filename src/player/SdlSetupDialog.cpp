#include "player/SdlSetupDialog.h"

#include "core/sound/SoundDevice.h"
#include "core/system/LogMessage.h"
#include "d3d11/FontFace.h"
#include "platform/os/QuitRequest.h"
#include "player/LaunchSettings.h"
#include "player/SetupDialog.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kSdlSetupDialogSource = "Setup";
// The dialog's font family (the desktop's sans-serif stands in for it) and
// its pixel height.
constexpr const char* kFontFamily = "Tahoma";
constexpr float kFontHeight = 15.0f;
// Frames drawn after each event: hover and keyboard highlights settle over
// two frames, and window size follows the contents one frame later.
constexpr int kFramesAfterEvent = 3;
// How often a dialog waiting for input looks for a quit request.
constexpr int kQuitPollMilliseconds = 100;

enum class Outcome { None, Run, Exit };

// The three GL calls of the frame that ImGui's renderer does not make.
struct FrameCalls {
    using Viewport = void (*)(int, int, int, int);
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    Viewport viewport = nullptr;
    ClearColor clearColor = nullptr;
    Clear clear = nullptr;

    bool Load()
    {
        viewport = reinterpret_cast<Viewport>(SDL_GL_GetProcAddress("glViewport"));
        clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
        clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
        return viewport && clearColor && clear;
    }
};
constexpr unsigned kColourBufferBit = 0x4000;

// A titled frame around a group of controls, as a dialog's group box.
class GroupBox {
public:
    GroupBox(const char* title, float width) : m_title(title), m_width(width)
    {
        m_start = ImGui::GetCursorScreenPos();
        ImGui::BeginGroup();
        ImGui::Dummy(ImVec2(width, ImGui::GetFontSize())); // the title's row
        ImGui::Indent(Padding());
    }

    ~GroupBox()
    {
        ImGui::Unindent(Padding());
        ImGui::Dummy(ImVec2(0.0f, Padding() * 0.5f));
        ImGui::EndGroup();
        const float bottom = ImGui::GetItemRectMax().y;
        const float top = m_start.y + ImGui::GetFontSize() * 0.5f;
        const float left = m_start.x, right = m_start.x + m_width;
        const float titleLeft = left + Padding();
        const float titleRight = titleLeft + ImGui::CalcTextSize(m_title).x;
        const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImU32 line = ImGui::GetColorU32(ImGuiCol_Border);
        draw->AddLine(ImVec2(left, top), ImVec2(titleLeft - gap, top), line);
        draw->AddLine(ImVec2(titleRight + gap, top), ImVec2(right, top), line);
        draw->AddLine(ImVec2(right, top), ImVec2(right, bottom), line);
        draw->AddLine(ImVec2(right, bottom), ImVec2(left, bottom), line);
        draw->AddLine(ImVec2(left, bottom), ImVec2(left, top), line);
        draw->AddText(ImVec2(titleLeft, m_start.y), ImGui::GetColorU32(ImGuiCol_Text), m_title);
    }

    GroupBox(const GroupBox&) = delete;
    GroupBox& operator=(const GroupBox&) = delete;

    static float Padding() { return ImGui::GetStyle().WindowPadding.x; }

private:
    const char* m_title;
    float m_width;
    ImVec2 m_start;
};

// A drop-down list of the entries; the selection changes with the user's
// choice.
void DropDownList(const char* id, const std::vector<const char*>& entries, int32_t& selection, float width)
{
    const bool valid = selection >= 0 && size_t(selection) < entries.size();
    ImGui::SetNextItemWidth(width);
    if (!ImGui::BeginCombo(id, valid ? entries[size_t(selection)] : "")) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool selected = int32_t(i) == selection;
        ImGui::PushID(int(i));
        if (ImGui::Selectable(entries[i], selected)) selection = int32_t(i);
        if (selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

std::vector<const char*> Entries(const std::vector<std::string>& list)
{
    std::vector<const char*> entries;
    for (const std::string& entry : list) entries.push_back(entry.c_str());
    return entries;
}

// The dialog's window: SDL window, GL context and ImGui context, made by
// Open and released by the destructor.
class DialogWindow {
public:
    explicit DialogWindow(SetupDialog& dialog) : m_dialog(dialog)
    {
        m_adapters = Entries(dialog.m_adapterEntries);
        m_displays = Entries(dialog.m_displayEntries);
        m_audio = Entries(dialog.m_audioEntries);
        m_webcams = Entries(dialog.m_webcamEntries);
        m_resolutions.assign(SetupDialog::kResolutions, SetupDialog::kResolutions + SetupDialog::kNumResolutions);
        m_aspects.assign(SetupDialog::kAspects, SetupDialog::kAspects + SetupDialog::kNumAspects);
        m_placed = dialog.PreselectedDisplayRect(m_display);
    }

    ~DialogWindow()
    {
        if (m_imgui) {
            if (m_rendererReady) ImGui_ImplOpenGL3_Shutdown();
            if (m_platformReady) ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(m_imgui);
        }
        if (m_context) {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window) SDL_DestroyWindow(m_window);
        // The render window that follows sets up its own context, and the
        // dialog's events (the closing key's release among them) are not
        // its events.
        SDL_GL_ResetAttributes();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    bool Open(const std::string& title)
    {
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 240,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) return false;
        const char* shaderVersion = "#version 150";
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            // Drivers without core profiles: any context that runs GLSL 1.30.
            SDL_GL_ResetAttributes();
            shaderVersion = "#version 130";
            m_context = SDL_GL_CreateContext(m_window);
        }
        if (!m_context || SDL_GL_MakeCurrent(m_window, m_context) != 0 || !m_calls.Load()) return false;
        SDL_GL_SetSwapInterval(1);

        m_imgui = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        ImGui::StyleColorsLight();
        // Framed controls on a borderless page, as a desktop dialog.
        ImGui::GetStyle().FrameBorderSize = 1.0f;
        ImGui::GetStyle().WindowBorderSize = 0.0f;
        const std::string font = D3D11::FontFace::FindFontFile(kFontFamily, false, false);
        if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), kFontHeight)) io.Fonts->AddFontDefault();
        m_platformReady = ImGui_ImplSDL2_InitForOpenGL(m_window, m_context);
        m_rendererReady = m_platformReady && ImGui_ImplOpenGL3_Init(shaderVersion);
        return m_rendererReady;
    }

    // Runs the dialog until "Run", "Exit", closing the window or a quit
    // request (SIGINT, SIGTERM), which count as "Exit".
    Outcome Run()
    {
        Outcome outcome = Outcome::None;
        int framesToDraw = kFramesAfterEvent;
        while (outcome == Outcome::None) {
            // SIGINT or SIGTERM while the dialog waits: end as "Exit" does.
            if (Platform::IsQuitRequested()) return Outcome::Exit;
            if (framesToDraw > 0) {
                --framesToDraw;
                outcome = DrawFrame();
                if (!m_shown && framesToDraw == 0) {
                    // The contents have found their size: show the window at it.
                    SDL_SetWindowSize(m_window, int(std::ceil(m_contentSize.x)), int(std::ceil(m_contentSize.y)));
                    PlaceOnDisplay();
                    SDL_ShowWindow(m_window);
                    SDL_RaiseWindow(m_window);
                    m_shown = true;
                    framesToDraw = kFramesAfterEvent;
                }
                continue;
            }
            // Waits in short steps so that a quit request is seen.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, kQuitPollMilliseconds) != 1) continue;
            // ImGui reads keys and buttons as held or not once a frame: each
            // press and each release gets its frames before the next event
            // is read, however fast they come. Other events are taken
            // together.
            do {
                outcome = HandleEvent(event);
                framesToDraw = kFramesAfterEvent;
            } while (outcome == Outcome::None && !IsPressOrRelease(event) && SDL_PollEvent(&event) == 1);
        }
        return outcome;
    }

private:
    // Centred on the display the settings name, as the player's window is;
    // SDL's own centring takes the first display.
    void PlaceOnDisplay()
    {
        if (!m_placed) {
            SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            return;
        }
        int width = 0, height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        int32_t x = 0, y = 0;
        SetupDialog::PlaceWindow(m_display, width, height, x, y);
        SDL_SetWindowPosition(m_window, x, y);
    }

    static bool IsPressOrRelease(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_TEXTINPUT: return true;
        default: return false;
        }
    }

    Outcome HandleEvent(SDL_Event& event)
    {
        if (event.type == SDL_QUIT) return Outcome::Exit;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Exit;
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
            if (event.type == SDL_KEYDOWN) {
                if (!m_listOpen) {
                    if (enter) return Outcome::Run;
                    if (key == SDLK_ESCAPE) return Outcome::Exit;
                }
                if (event.key.keysym.mod & KMOD_ALT) {
                    if (key == SDLK_r) return Outcome::Run;
                    if (key == SDLK_x) return Outcome::Exit;
                }
            }
            // In an open list Return picks the highlighted entry, as Space
            // does (its release follows it even when the list has closed).
            if (enter && (m_listOpen || m_returnAsSpace)) {
                m_returnAsSpace = event.type == SDL_KEYDOWN;
                event.key.keysym.scancode = SDL_SCANCODE_SPACE;
                event.key.keysym.sym = SDLK_SPACE;
            }
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        return Outcome::None;
    }

    Outcome DrawFrame()
    {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // Until the window is shown it takes the size of its contents:
        // give them room to find it.
        if (!m_shown) ImGui::GetIO().DisplaySize = ImVec2(4096.0f, 4096.0f);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::Begin("##setup", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        const Outcome outcome = DrawContents();
        m_contentSize = ImGui::GetWindowSize();
        m_listOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
        ImGui::End();
        ImGui::Render();

        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_window, &width, &height);
        m_calls.viewport(0, 0, width, height);
        const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
        m_calls.clearColor(background.x, background.y, background.z, 1.0f);
        m_calls.clear(kColourBufferBit);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(m_window);
        return outcome;
    }

    Outcome DrawContents()
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float labels = ImGui::CalcTextSize("Monitor Aspect Ratio:").x + style.ItemSpacing.x;
        const float listWidth = ImGui::GetFontSize() * 18.0f;
        const float checks = listWidth + style.ItemSpacing.x * 2.0f;
        const float checkWidth =
            ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Play Looped").x;
        const float boxWidth = labels + checks + checkWidth + GroupBox::Padding() * 2.0f;
        auto row = [&](const char* label, const char* id, const std::vector<const char*>& entries,
                       int32_t& selection) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(label);
            ImGui::SameLine(GroupBox::Padding() + labels);
            DropDownList(id, entries, selection, listWidth);
        };
        auto check = [&](const char* label, bool& value) {
            ImGui::SameLine(GroupBox::Padding() + labels + checks);
            ImGui::Checkbox(label, &value);
        };

        {
            GroupBox video("Video", boxWidth);
            row("Device:", "##adapter", m_adapters, m_dialog.m_adapter);
            check("Autodetect##video", m_dialog.m_adapterAutodetect);
            row("Resolution:", "##resolution", m_resolutions, m_dialog.m_resolution);
            check("Fullscreen", m_dialog.m_fullscreen);
            row("Display:", "##display", m_displays, m_dialog.m_display);
            check("VSync", m_dialog.m_verticalSync);
            row("Monitor Aspect Ratio:", "##aspect", m_aspects, m_dialog.m_aspect);
            // A project that loops by its end behaviour loops whatever the
            // box says: then it shows so, ticked and greyed.
            if (m_dialog.m_projectLoops) m_dialog.m_looping = true;
            ImGui::BeginDisabled(m_dialog.m_projectLoops);
            check("Play Looped", m_dialog.m_looping);
            ImGui::EndDisabled();
            if (m_dialog.m_projectLoops && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip("The project loops: its end behaviour is to loop.");
        }
        ImGui::Spacing();
        {
            GroupBox audio("Audio", boxWidth);
            // While "Autodetect" is ticked the list shows the device it
            // opens and takes no choice.
            const bool autodetect = m_dialog.m_audioAutodetect;
            int32_t pick = m_dialog.m_audioAutodetectPick;
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Device:");
            ImGui::SameLine(GroupBox::Padding() + labels);
            ImGui::BeginDisabled(autodetect);
            DropDownList("##audio", m_audio, autodetect ? pick : m_dialog.m_audio, listWidth);
            ImGui::EndDisabled();
            check("Autodetect##audio", m_dialog.m_audioAutodetect);
            ImGui::Dummy(ImVec2(0.0f, ImGui::GetFrameHeight()));
            check("No Sound", m_dialog.m_noSound);
        }
        ImGui::Spacing();
        {
            GroupBox webcam("Webcam", boxWidth);
            ImGui::BeginDisabled(!m_dialog.m_webcamListEnabled);
            row("Device:", "##webcam", m_webcams, m_dialog.m_webcam);
            ImGui::EndDisabled();
        }
        ImGui::Spacing();

        const float buttonWidth = ImGui::CalcTextSize("Exit").x * 3.0f;
        ImGui::SetCursorPosX(style.WindowPadding.x + boxWidth - buttonWidth * 2.0f - style.ItemSpacing.x);
        Outcome outcome = Outcome::None;
        if (ImGui::Button("Run", ImVec2(buttonWidth, 0.0f))) outcome = Outcome::Run;
        ImGui::SameLine();
        if (ImGui::Button("Exit", ImVec2(buttonWidth, 0.0f))) outcome = Outcome::Exit;
        return outcome;
    }

    SetupDialog& m_dialog;
    std::vector<const char*> m_adapters, m_displays, m_audio, m_webcams, m_resolutions, m_aspects;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    ImGuiContext* m_imgui = nullptr;
    bool m_platformReady = false;
    bool m_rendererReady = false;
    FrameCalls m_calls;
    ImVec2 m_contentSize = ImVec2(320.0f, 240.0f);
    LaunchRect m_display;
    bool m_placed = false;
    bool m_shown = false;
    bool m_listOpen = false;
    bool m_returnAsSpace = false;
};

} // namespace

int32_t SdlSetupDialog::Show(LaunchSettings& settings, const DynamicArray<Core::AdapterInfo>& adapters,
                             const std::string& wantedAudio)
{
    int32_t monitorWidth = 0, monitorHeight = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        monitorWidth = mode.w;
        monitorHeight = mode.h;
    }

    std::vector<SetupDialog::AudioDevice> audioDevices;
    std::vector<std::string> outputs;
    const bool audioListed = Core::SoundDevice::EnumerateDevices(outputs);
    for (size_t i = 0; i < outputs.size(); ++i) audioDevices.push_back({outputs[i], int32_t(i + 1)});

    SetupDialog dialog;
    dialog.Initialise(settings, adapters, monitorWidth, monitorHeight, audioListed ? &audioDevices : nullptr,
                      wantedAudio);

    Outcome outcome = Outcome::None;
    {
        DialogWindow window(dialog);
        if (window.Open(settings.m_windowTitle))
            outcome = window.Run();
        else
            TESS_LOG(2, kSdlSetupDialogSource, "false") << "unable to show the setup dialog: " << SDL_GetError();
    }
    switch (outcome) {
    case Outcome::Run: dialog.ApplyRun(settings, monitorWidth, monitorHeight); return SetupDialog::kRun;
    case Outcome::Exit: return SetupDialog::kExit;
    case Outcome::None: break;
    }
    // Nobody could be asked: choose as a start without the dialog does.
    SetupDialog::ChooseDisplaySettings(settings, adapters, -1, -1);
    return SetupDialog::kRun;
}

} // namespace Tessarine::FXApplication
