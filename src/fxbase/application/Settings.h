#pragma once
// The project-wide settings every document holds, written as the document's
// Settings element and read back by the streaming loader (full and
// settings-only readings).

#include "fxbase/application/ExportVideoProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

class LoadContext;
class SaveContext;

class Settings {
public:
    struct GridGuideSettings {
        int32_t m_secondsGridLines = 1;
        int32_t m_secondsGridSubdivs = 5;
        int32_t m_defaultBpm = 0;
        int32_t m_bpmSubdivs = 0;
        int32_t m_valueGridlines = 10;
        int32_t m_valueGridSubdivs = 5;
        int32_t m_timelineFps = 25;
        uint8_t m_flags[4] = {1, 1, 1, 1}; // not carried by the XML
        bool operator==(const GridGuideSettings&) const = default;
    };

    static constexpr int32_t kNumMidiMapEntries = 8;

    Settings();
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
    ~Settings() = default;

    // Defaults of every field except the device-capture, Art-Net channel,
    // capture-method, eye-level and export-profile fields; empties the authors.
    void Reset();

    // Writes the Settings element. The ids are the resources the document's
    // progress scene uses (ProgRes is written only when there are some).
    bool Save(SaveContext* saveContext, const std::vector<int32_t>* progressResources = nullptr) const;
    void Write(Core::Stream& stream, const std::vector<int32_t>* progressResources) const;
    // Reads the title, end behaviour, set-up, loader fade, music loop,
    // widescreen mode, progress resources and ping-pong pair from the
    // context's current Settings element of a parsed tree.
    bool Load(LoadContext* loadContext);

    // Applies one child element of Settings as the streaming loader meets it.
    // Answers false for a name that is not a settings child.
    bool ReadElement(const char* name, int32_t argc, const char* const* argv);
    static bool IsSettingsElement(const char* name);

    // Appends the name unless the list holds one equal without regard to case.
    void AddAuthor(const std::string& name);

    bool operator==(const Settings&) const = default;

    std::string m_title;
    int32_t m_endBehavior;
    bool m_showSetup;
    bool m_fadeLoader;
    std::vector<int32_t> m_progressResources;
    int32_t m_pingPong[2];
    bool m_loopMusic;
    int32_t m_widescreenMode;
    bool m_allowAA;
    bool m_allowPerformanceSettings;
    bool m_webcamEnabled;
    bool m_allowMultimonitor;
    int32_t m_loadingScreenResource;
    int32_t m_loadingScreenResource2;
    int32_t m_exeIconResource;
    int32_t m_renderDeviceId;
    bool m_anaglyph3dEnabled;
    bool m_networkEnabled;
    int32_t m_networkPort;
    bool m_export64Bit;
    bool m_saveThumbnail;
    bool m_enableLogging;
    bool m_webGuiEnabled;
    int32_t m_webGuiPort;
    bool m_ndiSenderEnabled;
    std::string m_ndiSenderName;
    bool m_exposeRotationsAsDegrees;
    bool m_selectLayersSeparately;
    bool m_videoCaptureInPlugin;
    std::string m_pluginName;
    std::string m_selectedLayer;
    int32_t m_outputWidth;
    int32_t m_outputHeight;
    int32_t m_outputResizeMode;
    int32_t m_minFrameRate;
    int32_t m_maxFrameRate;
    int32_t m_vramBudget;
    bool m_oscEnabled;
    bool m_oscTransportEnabled;
    int32_t m_oscPort;
    std::string m_oscAddress;
    std::string m_shaderCombinations;
    bool m_keyboardTransport;
    GridGuideSettings m_gridGuides;
    // Kinect
    bool m_kinectEnabled;
    int32_t m_maxNumKinects;
    bool m_kinectSkeletonEnabled;
    bool m_kinectNearModeEnabled;
    bool m_kinectColourEnabled;
    int32_t m_kinectDepthResolution;
    // Kinect 2
    bool m_kinect2Enabled;
    bool m_kinect2SkeletonEnabled;
    bool m_kinect2ColourEnabled;
    // RealSense
    bool m_realsenseEnabled;
    int32_t m_maxNumRealsenseSensors;
    bool m_realsenseColourEnabled;
    // Spout
    bool m_spoutSendEnabled;
    bool m_spoutReceiveEnabled;
    // Art-Net
    bool m_artnetEnabled;
    std::string m_artnetIpAddr;
    int32_t m_artnetGlobalOffset;
    int32_t m_artnetTransportEnabled;
    int32_t m_artnetTransportChannel;
    int32_t m_artnetLayerSelectionEnabled;
    int32_t m_artnetLayerSelectionChannel;
    // video-in device
    int32_t m_videoInCaptureMethod;
    std::string m_videoInName;
    int32_t m_videoInWidth;
    int32_t m_videoInHeight;
    int32_t m_videoInFps;
    // VR
    bool m_oculusEnabled;
    bool m_oculusTouchRequired;
    bool m_oculusUseEyeLevel;
    std::string m_oculusStoreAppId;
    bool m_openVREnabled;
    ExportVideoProfile m_exportProfile;
    // audio and MIDI map
    std::string m_playbackDevice;
    std::string m_captureDevice;
    std::string m_asioDevice;
    std::string m_exportedPlaybackDevice;
    std::string m_exportedCaptureDevice;
    std::string m_exportedAsioDevice;
    bool m_exportedUseAsio;
    int32_t m_midiMap[kNumMidiMapEntries];
    std::vector<std::string> m_authors;
    // tracking
    bool m_ncamEnabled;
    std::string m_ncamServerAddr;
    int32_t m_ncamPort;
    bool m_motiveEnabled;
    std::string m_motiveServerAddr;
    std::string m_motiveLocalAddr;
    int32_t m_motivePort;
};

} // namespace Tessarine::FXBase
