#pragma once
// The player's start-up choices: what the command line, the project's
// settings and the start-up dialog (or the display choice made without it)
// decide before the first frame. Read until shutdown.
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXApplication {

struct LaunchRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t GetWidth() const { return right - left; }
    int32_t GetHeight() const { return bottom - top; }
    bool operator==(const LaunchRect&) const = default;
};

struct LaunchSettings {
    static constexpr int32_t kMaxArtnetOffsets = 32;

    std::string m_documentPath;
    std::string m_windowTitle = "Tessarine-Corvel";
    bool m_windowed = true;
    bool m_showSetupDialog = true;
    bool m_deleteSource = false;
    bool m_debug = false;
    int32_t m_width = 640;
    int32_t m_height = 480;
    std::string m_adapterName;
    std::string m_displayName;
    LaunchRect m_monitorRect;
    std::vector<LaunchRect> m_outputRects;
    bool m_adapterAutodetect = false;
    bool m_verticalSync = true;
    int32_t m_deviceValue1 = 0;
    int32_t m_deviceValue2 = 0;
    int32_t m_audioDevice = 1; // 0: no sound
    bool m_audioAutodetect = true;
    bool m_noSound = false;
    int32_t m_scene = 0;
    int32_t m_widescreenMode = 1;
    bool m_webcamEnabled = false;
    bool m_enumerateFlag = false;
    int32_t m_webcamDevice = -1; // -1: none
    // Looping is the project's end behaviour or this flag: a project whose
    // EndBehavior is 1 loops whatever the flag says (m_projectLoops then
    // set), so "+looping 0" and the dialog's box only keep a project that
    // stops from looping. m_loopingGiven: "+looping" was on the command line.
    bool m_looping = false;
    bool m_loopingGiven = false;
    bool m_projectLoops = false;
    int32_t m_outputCount = 1;
    bool m_aspectCorrectViewport = true;
    bool m_fixedViewport = false;
    int32_t m_fixedViewportWidth = 256;
    int32_t m_fixedViewportHeight = 1024;
    // "+artnetoffset N": the Art-Net receiver's universe offset in place of
    // the project's globalOffset (-1: the project's).
    int32_t m_artnetOffset = -1;
    // "+artnetchangeoffset" and "+artnetoffsetlist": kept as given; the
    // player warns at start-up that it ignores them.
    int32_t m_artnetChangeOffset = -1;
    int32_t m_artnetOffsetList[kMaxArtnetOffsets] = {};
    int32_t m_artnetOffsetCount = 0;
    bool m_exposeColoursAsColours = false;
    bool m_automatedTesting = false;
    int32_t m_automatedTestingFrame = 0;
    std::string m_automatedTestingFolder;
    // "+automatedtestingalso N", as often as wanted: frame N, played on the
    // way to the automated-testing frame, is saved too, as
    // "<project name>-N.png" beside it.
    std::vector<int32_t> m_automatedTestingAlso;
    // "+automatedtestingholdfile PATH": the automated-testing frame is the
    // first at or after its number once the file exists; the document plays
    // on until then, so that a peer driving the player over the network
    // (and its test) decides when the frame is taken.
    std::string m_automatedTestingHoldFile;
    // "+automatedtestingpick x y": clicks pick nodes, and after the
    // automated-testing frame the node drawn at (x, y) (in [-1, 1], y up)
    // is asked of every layer of the scene and logged.
    // "+export 1": the document is exported while it plays (its nodes' export
    // steps: begun before the first frame, one step per played frame, ended
    // when the player stops), so that nodes that write files do so.
    bool m_export = false;
    bool m_automatedTestingPick = false;
    float m_automatedTestingPickPosition[2] = {0.0f, 0.0f};
    // "+automatedtestingkey FRAME KEY", as often as wanted: the key (a
    // character, "B" being Shift+B, after any of "shift+", "ctrl+" and
    // "alt+") is posted to the window event queue so that it reaches the
    // scene just before frame FRAME is played.
    struct AutomatedTestingKey {
        int32_t m_frame = 0;
        uint32_t m_key = 0;       // virtual-key code
        uint32_t m_modifiers = 0; // bits of the window events' modifiers
    };
    std::vector<AutomatedTestingKey> m_automatedTestingKeys;
    // "+shadercache FOLDER": where compiled effects persist between runs
    // ("", "0" or "off": nowhere); without it the render device's default
    // (TESSARINE_SHADER_CACHE, else the user's cache folder).
    bool m_shaderCacheFromCommandLine = false;
    std::string m_shaderCacheFolder;
    std::string m_ncamServer;
    int32_t m_ncamPort = 38860;
    // "+artnetport N": the UDP port the Art-Net receiver listens on (0: any
    // free one), when the project enables Art-Net.
    int32_t m_artnetPort = 6454;
    int32_t m_natNetCommandPort = 0; // the motion-capture server's command port (0: the default)
    // "+oscport N": the port the OSC listener takes when the project enables OSC.
    int32_t m_oscPort = 3333;
    // "+scripttimelimit SECONDS": how long one run of a document's script
    // may last before it is stopped (0: no limit); below 0 the engine's
    // default.
    double m_scriptTimeLimit = -1.0;
    // "+webguiaddress ADDRESS": where the project's web control page listens
    // (dotted IPv4; "0.0.0.0" every interface), loopback unless given.
    std::string m_webGuiAddress = "127.0.0.1";
    // "+webguiport N": the port it takes instead of the project's (0: any
    // free one, logged); -1 keeps the project's.
    int32_t m_webGuiPort = -1;

    // "+remotecontrol [ADDRESS:]PORT": the remote-control server listens
    // there (loopback unless an address is given; port 0: any free one).
    bool m_remoteControl = false;
    std::string m_remoteControlAddress = "127.0.0.1";
    int32_t m_remoteControlPort = 0;
    // "+remotecontroltimeout SECONDS": how long a remote-control peer may
    // take over one message before it is dropped, and how long a peer must
    // have been silent before a newcomer may take its slot when all are
    // taken; 10 by default (0 or less keeps the default).
    double m_remoteControlTimeout = 0.0;
    // "+remotecontrolbudget MIB": what the files remote-control peers send
    // may take in the receive folder (files held there count); 256 by
    // default (0 or less keeps the default).
    double m_remoteControlBudgetMiB = 0.0;

    // "+boothfeed [ADDRESS:]PORT": where the booth feed of "Ebay Graph
    // Source" nodes listens (loopback port 7500 unless given; port 0: any).
    std::string m_boothFeedAddress = "127.0.0.1";
    int32_t m_boothFeedPort = 7500;
    // "+boothpage [ADDRESS:]PORT": where the booth results pages are served
    // (loopback port 8910 unless given; port 0: any).
    std::string m_boothPageAddress = "127.0.0.1";
    int32_t m_boothPagePort = 8910;

    // Set when "+document" named the project (the archive is not the one
    // appended to the program).
    bool m_documentFromCommandLine = false;
    // The first argument that is no option and no option's value ("" when
    // none): start-up refuses it, since a project is named by "+document";
    // m_unknownOptionBefore is the unknown "+" option just before it, if any.
    std::string m_strayArgument;
    std::string m_unknownOptionBefore;
    // The first "+" argument that names no option ("" when none), and the
    // first value an option does not take: the option, the value and what
    // the option takes. Start-up refuses either.
    std::string m_unknownOption;
    std::string m_refusedValueOption;
    std::string m_refusedValue;
    std::string m_refusedValueTakes;
};

} // namespace Tessarine::FXApplication
