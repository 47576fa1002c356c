#include "fxbase/application/Settings.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "core/system/XmlNode.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

namespace Tessarine::FXBase {

using namespace XmlFormat;

namespace {

enum class Kind { Bool, Int, Text };

struct Field {
    const char* attribute;
    Kind kind;
    bool Settings::*b;
    int32_t Settings::*i;
    std::string Settings::*s;
};

constexpr Field B(const char* a, bool Settings::*m) { return {a, Kind::Bool, m, nullptr, nullptr}; }
constexpr Field I(const char* a, int32_t Settings::*m) { return {a, Kind::Int, nullptr, m, nullptr}; }
constexpr Field T(const char* a, std::string Settings::*m) { return {a, Kind::Text, nullptr, nullptr, m}; }

// One child element of Settings. A single-value element is applied only when
// its first attribute is the named one; the others take every attribute
// they know, in any order.
struct ElementRule {
    const char* name;
    bool singleValue;
    Field fields[7];
    int32_t numFields;
};

using S = Settings;

const ElementRule kRules[] = {
    {"Title", true, {T("value", &S::m_title)}, 1},
    {"EndBehavior", true, {I("value", &S::m_endBehavior)}, 1},
    {"ShowSetup", true, {B("value", &S::m_showSetup)}, 1},
    {"FadeLoader", true, {B("value", &S::m_fadeLoader)}, 1},
    {"LoopMusic", true, {B("value", &S::m_loopMusic)}, 1},
    {"WidescreenMode", true, {I("value", &S::m_widescreenMode)}, 1},
    {"AllowAA", true, {B("value", &S::m_allowAA)}, 1},
    {"AllowPerformanceSettings", true, {B("value", &S::m_allowPerformanceSettings)}, 1},
    {"WebcamEnabled", true, {B("value", &S::m_webcamEnabled)}, 1},
    {"AllowMultimonitor", true, {B("value", &S::m_allowMultimonitor)}, 1},
    {"LoadingScreenResource", true, {I("value", &S::m_loadingScreenResource)}, 1},
    {"LoadingScreenResource2", true, {I("value", &S::m_loadingScreenResource2)}, 1},
    {"ExeIconResource", true, {I("value", &S::m_exeIconResource)}, 1},
    {"RenderDeviceId", true, {I("value", &S::m_renderDeviceId)}, 1},
    {"Analglyph3dEnabled", true, {B("value", &S::m_anaglyph3dEnabled)}, 1},
    {"Export64Bit", true, {B("value", &S::m_export64Bit)}, 1},
    {"SaveThumbnail", true, {B("value", &S::m_saveThumbnail)}, 1},
    {"EnableLogging", true, {B("value", &S::m_enableLogging)}, 1},
    {"ExposeRotationsAsDegrees", true, {B("enabled", &S::m_exposeRotationsAsDegrees)}, 1},
    {"SelectLayersSeparately", true, {B("value", &S::m_selectLayersSeparately)}, 1},
    {"VideoCaptureInPlugin", true, {B("value", &S::m_videoCaptureInPlugin)}, 1},
    {"PluginName", true, {T("value", &S::m_pluginName)}, 1},
    {"SelectedLayer", true, {T("value", &S::m_selectedLayer)}, 1},
    {"OutputWidth", true, {I("value", &S::m_outputWidth)}, 1},
    {"OutputHeight", true, {I("value", &S::m_outputHeight)}, 1},
    {"OutputResizeMode", true, {I("value", &S::m_outputResizeMode)}, 1},
    {"VramBudget", true, {I("value", &S::m_vramBudget)}, 1},
    {"ShaderCombinations", true, {T("entries", &S::m_shaderCombinations)}, 1},
    {"KeyboardTransport", true, {B("enabled", &S::m_keyboardTransport)}, 1},
    {"KinectEnabled", true, {B("value", &S::m_kinectEnabled)}, 1},
    {"MaxNumKinects", true, {I("value", &S::m_maxNumKinects)}, 1},
    {"KinectSkeletonEnabled", true, {B("value", &S::m_kinectSkeletonEnabled)}, 1},
    {"KinectNearModeEnabled", true, {B("value", &S::m_kinectNearModeEnabled)}, 1},
    {"KinectColourEnabled", true, {B("value", &S::m_kinectColourEnabled)}, 1},
    {"KinectDepthResolution", true, {I("value", &S::m_kinectDepthResolution)}, 1},
    {"Kinect2Enabled", true, {B("value", &S::m_kinect2Enabled)}, 1},
    {"Kinect2SkeletonEnabled", true, {B("value", &S::m_kinect2SkeletonEnabled)}, 1},
    {"Kinect2ColourEnabled", true, {B("value", &S::m_kinect2ColourEnabled)}, 1},
    {"RealsenseEnabled", true, {B("value", &S::m_realsenseEnabled)}, 1},
    {"MaxNumRealsenseSensors", true, {I("value", &S::m_maxNumRealsenseSensors)}, 1},
    {"RealsenseColourEnabled", true, {B("value", &S::m_realsenseColourEnabled)}, 1},
    {"SpoutSendEnabled", true, {B("value", &S::m_spoutSendEnabled)}, 1},
    {"SpoutReceiveEnabled", true, {B("value", &S::m_spoutReceiveEnabled)}, 1},
    {"OscSettings", false,
     {B("enabled", &S::m_oscEnabled), B("transportEnabled", &S::m_oscTransportEnabled),
      I("port", &S::m_oscPort), T("address", &S::m_oscAddress)}, 4},
    {"NetworkEnabled", false, {B("value", &S::m_networkEnabled), I("port", &S::m_networkPort)}, 2},
    {"ArtnetEnabled", false,
     {B("value", &S::m_artnetEnabled), T("ipAddr", &S::m_artnetIpAddr),
      I("globalOffset", &S::m_artnetGlobalOffset)}, 3},
    {"ArtnetTransport", false,
     {I("enabled", &S::m_artnetTransportEnabled), I("channel", &S::m_artnetTransportChannel)}, 2},
    {"ArtnetLayerSelection", false,
     {I("enabled", &S::m_artnetLayerSelectionEnabled), I("channel", &S::m_artnetLayerSelectionChannel)}, 2},
    {"VideoInDevice", false,
     {I("captureMethod", &S::m_videoInCaptureMethod), T("name", &S::m_videoInName),
      I("width", &S::m_videoInWidth), I("height", &S::m_videoInHeight), I("fps", &S::m_videoInFps)}, 5},
    {"FrameRateLimits", false, {I("minRate", &S::m_minFrameRate), I("maxRate", &S::m_maxFrameRate)}, 2},
    {"WebGui", false, {B("enabled", &S::m_webGuiEnabled), I("port", &S::m_webGuiPort)}, 2},
    {"OculusSettings", false,
     {B("oculusEnabled", &S::m_oculusEnabled), B("touchRequired", &S::m_oculusTouchRequired),
      B("useEyeLevel", &S::m_oculusUseEyeLevel), T("storeAppId", &S::m_oculusStoreAppId)}, 4},
    {"OpenVRSettings", false, {B("openVREnabled", &S::m_openVREnabled)}, 1},
    {"NdiSettings", false,
     {B("senderEnabled", &S::m_ndiSenderEnabled), T("senderName", &S::m_ndiSenderName)}, 2},
    {"AudioSettings", false,
     {T("playbackDevice", &S::m_playbackDevice), T("captureDevice", &S::m_captureDevice),
      T("asioDevice", &S::m_asioDevice), T("exportedPlaybackDevice", &S::m_exportedPlaybackDevice),
      T("exportedCaptureDevice", &S::m_exportedCaptureDevice),
      T("exportedAsioDevice", &S::m_exportedAsioDevice), B("exportedUseAsio", &S::m_exportedUseAsio)}, 7},
    {"NCAMSettings", false,
     {B("enabled", &S::m_ncamEnabled), T("serverAddr", &S::m_ncamServerAddr), I("port", &S::m_ncamPort)}, 3},
    {"MotiveSettings", false,
     {B("enabled", &S::m_motiveEnabled), T("serverAddr", &S::m_motiveServerAddr),
      T("localAddr", &S::m_motiveLocalAddr), I("port", &S::m_motivePort)}, 4},
};

// Elements read by their own code below.
const char* const kSpecialElements[] = {"PingPong", "ProgRes", "MIDIMapDevice", "GridGuideSettings"};

void Apply(Settings& settings, const Field& field, const char* value)
{
    switch (field.kind) {
    case Kind::Bool: settings.*field.b = ReadBool(value); break;
    case Kind::Int: settings.*field.i = ReadInt(value); break;
    case Kind::Text: settings.*field.s = value; break;
    }
}

const ElementRule* FindRule(const char* name)
{
    for (const ElementRule& rule : kRules)
        if (strcasecmp(rule.name, name) == 0) return &rule;
    return nullptr;
}

std::string Esc(const std::string& text)
{
    return Escape(text);
}

} // namespace

Settings::Settings()
{
    // Fields that Reset leaves alone get their defaults here.
    m_kinectEnabled = false;
    m_maxNumKinects = 4;
    m_kinectSkeletonEnabled = false;
    m_kinectNearModeEnabled = false;
    m_kinectColourEnabled = true;
    m_kinectDepthResolution = 640;
    m_kinect2Enabled = false;
    m_kinect2SkeletonEnabled = false;
    m_kinect2ColourEnabled = true;
    m_realsenseEnabled = false;
    m_maxNumRealsenseSensors = 4;
    m_realsenseColourEnabled = true;
    m_spoutSendEnabled = false;
    m_spoutReceiveEnabled = false;
    m_artnetTransportChannel = 1;
    m_artnetLayerSelectionChannel = 0;
    m_videoInCaptureMethod = 1;
    m_oculusUseEyeLevel = true;
    m_exportProfile.Reset();
    Reset();
}

void Settings::Reset()
{
    m_title = "Untitled Project";
    m_endBehavior = 1;
    m_showSetup = true;
    m_fadeLoader = true;
    m_progressResources.clear();
    m_pingPong[0] = 0;
    m_pingPong[1] = 500;
    m_loopMusic = false;
    m_widescreenMode = 12;
    m_allowAA = true;
    m_allowPerformanceSettings = false;
    m_webcamEnabled = false;
    m_allowMultimonitor = false;
    m_loadingScreenResource = 0;
    m_loadingScreenResource2 = 0;
    m_exeIconResource = 0;
    m_renderDeviceId = 0;
    m_anaglyph3dEnabled = false;
    m_networkEnabled = true;
    m_networkPort = 3776;
    m_export64Bit = false;
    m_saveThumbnail = false;
    m_enableLogging = true;
    m_webGuiEnabled = false;
    m_webGuiPort = 8910;
    m_ndiSenderEnabled = false;
    m_ndiSenderName = "Orvane NDI Sender";
    m_exposeRotationsAsDegrees = true;
    m_selectLayersSeparately = true;
    m_videoCaptureInPlugin = false;
    m_pluginName = "Tessarine Lightwave - DirectX 9";
    m_selectedLayer.clear();
    m_outputWidth = 1920;
    m_outputHeight = 1080;
    m_outputResizeMode = 0;
    m_minFrameRate = 0;
    m_maxFrameRate = 1000;
    m_vramBudget = -1;
    m_oscEnabled = false;
    m_oscTransportEnabled = false;
    m_oscPort = 4000;
    m_oscAddress = "127.0.0.1";
    m_shaderCombinations.clear();
    m_keyboardTransport = false;
    m_gridGuides = GridGuideSettings();
    m_artnetEnabled = false;
    m_artnetIpAddr.clear();
    m_artnetGlobalOffset = 0;
    m_artnetTransportEnabled = 0;
    m_artnetLayerSelectionEnabled = 0;
    m_videoInName.clear();
    m_videoInWidth = 0;
    m_videoInHeight = 0;
    m_videoInFps = 0;
    m_oculusEnabled = true;
    m_oculusTouchRequired = false;
    m_oculusStoreAppId.clear();
    m_openVREnabled = true;
    m_playbackDevice.clear();
    m_captureDevice.clear();
    m_asioDevice.clear();
    m_exportedPlaybackDevice.clear();
    m_exportedCaptureDevice.clear();
    m_exportedAsioDevice.clear();
    m_exportedUseAsio = false;
    for (int32_t i = 0; i < kNumMidiMapEntries; ++i) m_midiMap[i] = i;
    m_authors.clear();
    m_ncamEnabled = false;
    m_ncamServerAddr = "127.0.0.1";
    m_ncamPort = 38860;
    m_motiveEnabled = false;
    m_motiveServerAddr = "127.0.0.1";
    m_motiveLocalAddr = "127.0.0.1";
    m_motivePort = 1511;
}

void Settings::AddAuthor(const std::string& name)
{
    for (const std::string& author : m_authors)
        if (Core::CompareNoCase(author, name) == 0) return;
    m_authors.push_back(name);
}

bool Settings::IsSettingsElement(const char* name)
{
    if (!name) return false;
    if (FindRule(name)) return true;
    for (const char* special : kSpecialElements)
        if (strcasecmp(special, name) == 0) return true;
    return false;
}

bool Settings::ReadElement(const char* name, int32_t argc, const char* const* argv)
{
    if (!name) return false;
    if (const ElementRule* rule = FindRule(name)) {
        if (rule->singleValue) {
            if (argc >= 2 && argv && argv[0] && strcasecmp(argv[0], rule->fields[0].attribute) == 0)
                Apply(*this, rule->fields[0], argv[1]);
            return true;
        }
        for (int32_t f = 0; f < rule->numFields; ++f) {
            if (const char* v = FindAttribute(argc, argv, rule->fields[f].attribute))
                Apply(*this, rule->fields[f], v);
        }
        return true;
    }
    if (strcasecmp(name, "PingPong") == 0) {
        if (argc >= 2 && argv && argv[0] && strcasecmp(argv[0], "value") == 0) {
            int32_t values[2];
            const int32_t n = ReadIntList(argv[1], values, 2);
            for (int32_t i = 0; i < n; ++i) m_pingPong[i] = values[i];
        }
        return true;
    }
    if (strcasecmp(name, "MIDIMapDevice") == 0) {
        const int32_t index = ReadInt(FindAttribute(argc, argv, "index"), 0);
        const char* device = FindAttribute(argc, argv, "device");
        // The map has eight entries; other indices are ignored.
        if (device && index >= 0 && index < kNumMidiMapEntries) m_midiMap[index] = ReadInt(device);
        return true;
    }
    if (strcasecmp(name, "GridGuideSettings") == 0) {
        struct G { const char* a; int32_t GridGuideSettings::*m; };
        static const G fields[] = {
            {"secondsGridLines", &GridGuideSettings::m_secondsGridLines},
            {"secondsGridSubdivs", &GridGuideSettings::m_secondsGridSubdivs},
            {"defaultBpm", &GridGuideSettings::m_defaultBpm},
            {"bpmSubdivs", &GridGuideSettings::m_bpmSubdivs},
            {"valueGridlines", &GridGuideSettings::m_valueGridlines},
            {"valueGridSubdivs", &GridGuideSettings::m_valueGridSubdivs},
            {"timelineFps", &GridGuideSettings::m_timelineFps},
        };
        for (const G& g : fields)
            if (const char* v = FindAttribute(argc, argv, g.a)) m_gridGuides.*g.m = ReadInt(v);
        return true;
    }
    // ProgRes is recognised but not read by the streaming loader.
    return strcasecmp(name, "ProgRes") == 0;
}

bool Settings::Load(LoadContext* loadContext)
{
    static const char* const kSource = "Application\\Settings";
    if (!loadContext) {
        TESS_LOG(2, kSource, "false") << "invalid loadContext";
        return false;
    }
    const Core::XmlNode* element = loadContext->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kSource, "false") << "invalid xmlNode";
        return false;
    }
    static const char* const kValueElements[] = {"Title",    "EndBehavior",    "ShowSetup", "FadeLoader",
                                                 "LoopMusic", "WidescreenMode", "ProgRes",   "PingPong"};
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kSource, "false") << "invalid childNode";
            return false;
        }
        const char* const* known = std::find_if(std::begin(kValueElements), std::end(kValueElements),
                                                [child](const char* name) { return LoadContext::IsNamed(child, name); });
        if (known == std::end(kValueElements)) continue;
        std::string value;
        if (!LoadContext::GetAttribute(child, "value", value)) {
            TESS_LOG(2, kSource, "false") << (LoadContext::IsNamed(child, "Title") ? "invalid title node"
                                                                                    : "invalid attribute");
            return false;
        }
        if (LoadContext::IsNamed(child, "ProgRes")) {
            m_progressResources.clear();
            for (size_t start = 0; start <= value.size();) {
                size_t end = value.find(',', start);
                if (end == std::string::npos) end = value.size();
                if (end > start) m_progressResources.push_back(ReadInt(value.substr(start, end - start).c_str()));
                start = end + 1;
            }
        } else if (LoadContext::IsNamed(child, "PingPong")) {
            // Fewer than two entries leave the rest as they were.
            int32_t values[2];
            const int32_t n = ReadIntList(value.c_str(), values, 2);
            for (int32_t k = 0; k < n; ++k) m_pingPong[k] = values[k];
        } else {
            Apply(*this, FindRule(*known)->fields[0], value.c_str());
        }
    }
    return true;
}

bool Settings::Save(SaveContext* saveContext, const std::vector<int32_t>* progressResources) const
{
    if (!saveContext) {
        TESS_LOG(2, "Application\\Settings", "false") << "invalid saveCtx";
        return false;
    }
    if (!saveContext->GetStream()) {
        TESS_LOG(2, "Application\\Settings", "false") << "invalid scriptStream";
        return false;
    }
    Write(*saveContext->GetStream(), progressResources);
    return true;
}

void Settings::Write(Core::Stream& s, const std::vector<int32_t>* progressResources) const
{
    auto value = [&s](const char* name, int32_t v) { s.Printf("\t\t<%s value=\"%d\"/>\n", name, v); };
    auto text = [&s](const char* name, const std::string& v) {
        s.Printf("\t\t<%s value=\"%s\"/>\n", name, Esc(v).c_str());
    };
    s.Printf("\t<Settings>\n");
    text("Title", m_title);
    value("EndBehavior", m_endBehavior);
    value("ShowSetup", m_showSetup);
    value("FadeLoader", m_fadeLoader);
    s.Printf("\t\t<PingPong value=\"%d,%d\"/>\n", m_pingPong[0], m_pingPong[1]);
    value("LoopMusic", m_loopMusic);
    value("WidescreenMode", m_widescreenMode);
    value("AllowAA", m_allowAA);
    value("AllowPerformanceSettings", m_allowPerformanceSettings);
    value("AllowMultimonitor", m_allowMultimonitor);
    value("WebcamEnabled", m_webcamEnabled);
    value("Analglyph3dEnabled", m_anaglyph3dEnabled);
    value("LoadingScreenResource", m_loadingScreenResource);
    value("LoadingScreenResource2", m_loadingScreenResource2);
    value("RenderDeviceId", m_renderDeviceId);
    s.Printf("\t\t<OscSettings enabled=\"%d\" address=\"%s\" port=\"%d\" transportEnabled=\"%d\"/>\n",
             int(m_oscEnabled), Esc(m_oscAddress).c_str(), m_oscPort, int(m_oscTransportEnabled));
    s.Printf("\t\t<NetworkEnabled value=\"%d\" port=\"%d\"/>\n", int(m_networkEnabled), m_networkPort);
    text("PluginName", m_pluginName);
    text("SelectedLayer", m_selectedLayer);
    value("OutputWidth", m_outputWidth);
    value("OutputHeight", m_outputHeight);
    value("OutputResizeMode", m_outputResizeMode);
    value("SelectLayersSeparately", m_selectLayersSeparately);
    value("VideoCaptureInPlugin", m_videoCaptureInPlugin);
    s.Printf("\t\t<FrameRateLimits minRate=\"%d\" maxRate=\"%d\"/>\n", m_minFrameRate, m_maxFrameRate);
    value("Export64Bit", m_export64Bit);
    value("VramBudget", m_vramBudget);
    value("SaveThumbnail", m_saveThumbnail);
    s.Printf("\t\t<ExposeRotationsAsDegrees enabled=\"%d\"/>\n", int(m_exposeRotationsAsDegrees));
    s.Printf("\t\t<KeyboardTransport enabled=\"%d\"/>\n", int(m_keyboardTransport));
    s.Printf("\t\t<WebGui enabled=\"%d\" port=\"%d\"/>\n", int(m_webGuiEnabled), m_webGuiPort);
    s.Printf("\t\t<NdiSettings senderEnabled=\"%d\" senderName=\"%s\"/>\n", int(m_ndiSenderEnabled),
             Esc(m_ndiSenderName).c_str());
    s.Printf("\t\t<ShaderCombinations entries=\"%s\"/>\n", Esc(m_shaderCombinations).c_str());
    value("EnableLogging", m_enableLogging);
    value("ExeIconResource", m_exeIconResource);

    if (progressResources && !progressResources->empty()) {
        std::string ids;
        for (size_t i = 0; i < progressResources->size(); ++i) {
            if (i) ids += ',';
            ids += std::to_string((*progressResources)[i]);
        }
        s.Printf("\t\t<ProgRes value=\"%s\"/>\n", ids.c_str());
    }

    value("KinectEnabled", m_kinectEnabled);
    value("MaxNumKinects", m_maxNumKinects);
    value("KinectSkeletonEnabled", m_kinectSkeletonEnabled);
    value("KinectNearModeEnabled", m_kinectNearModeEnabled);
    value("KinectColourEnabled", m_kinectColourEnabled);
    value("KinectDepthResolution", m_kinectDepthResolution);
    value("Kinect2Enabled", m_kinect2Enabled);
    value("Kinect2SkeletonEnabled", m_kinect2SkeletonEnabled);
    value("Kinect2ColourEnabled", m_kinect2ColourEnabled);
    value("SpoutSendEnabled", m_spoutSendEnabled);
    value("SpoutReceiveEnabled", m_spoutReceiveEnabled);
    s.Printf("\t\t<ArtnetEnabled value=\"%d\" ipAddr=\"%s\" globalOffset=\"%d\"/>\n", int(m_artnetEnabled),
             Esc(m_artnetIpAddr).c_str(), m_artnetGlobalOffset);
    s.Printf("\t\t<ArtnetTransport enabled=\"%d\" channel=\"%d\"/>\n", m_artnetTransportEnabled,
             m_artnetTransportChannel);
    s.Printf("\t\t<ArtnetLayerSelection enabled=\"%d\" channel=\"%d\"/>\n", m_artnetLayerSelectionEnabled,
             m_artnetLayerSelectionChannel);
    s.Printf("\t\t<VideoInDevice captureMethod=\"%d\" name=\"%s\" width=\"%d\" height=\"%d\" fps=\"%d\"/>\n",
             m_videoInCaptureMethod, Esc(m_videoInName).c_str(), m_videoInWidth, m_videoInHeight, m_videoInFps);
    value("RealsenseEnabled", m_realsenseEnabled);
    value("MaxNumRealsenseSensors", m_maxNumRealsenseSensors);
    value("RealsenseColourEnabled", m_realsenseColourEnabled);
    s.Printf("\t\t<OculusSettings oculusEnabled=\"%d\" touchRequired=\"%d\" useEyeLevel=\"%d\" storeAppId=\"%s\"/>\n",
             int(m_oculusEnabled), int(m_oculusTouchRequired), int(m_oculusUseEyeLevel),
             Esc(m_oculusStoreAppId).c_str());
    s.Printf("\t\t<OpenVRSettings openVREnabled=\"%d\"/>\n", int(m_openVREnabled));
    m_exportProfile.Write(s, 2);
    const GridGuideSettings& g = m_gridGuides;
    s.Printf("\t\t<GridGuideSettings secondsGridLines=\"%d\" secondsGridSubdivs=\"%d\" defaultBpm=\"%d\" "
             "bpmSubdivs=\"%d\" valueGridlines=\"%d\" valueGridSubdivs=\"%d\" timelineFps=\"%d\"/>\n",
             g.m_secondsGridLines, g.m_secondsGridSubdivs, g.m_defaultBpm, g.m_bpmSubdivs, g.m_valueGridlines,
             g.m_valueGridSubdivs, g.m_timelineFps);
    s.Printf("\t\t<NCAMSettings enabled=\"%d\" serverAddr=\"%s\" port=\"%d\"/>\n", int(m_ncamEnabled),
             Esc(m_ncamServerAddr).c_str(), m_ncamPort);
    s.Printf("\t\t<MotiveSettings enabled=\"%d\" serverAddr=\"%s\" localAddr=\"%s\" port=\"%d\"/>\n",
             int(m_motiveEnabled), Esc(m_motiveServerAddr).c_str(), Esc(m_motiveLocalAddr).c_str(), m_motivePort);
    s.Printf("\t\t<AudioSettings playbackDevice=\"%s\" captureDevice=\"%s\" asioDevice=\"%s\" "
             "exportedPlaybackDevice=\"%s\" exportedCaptureDevice=\"%s\" exportedAsioDevice=\"%s\" "
             "exportedUseAsio=\"%d\">\n",
             Esc(m_playbackDevice).c_str(), Esc(m_captureDevice).c_str(), Esc(m_asioDevice).c_str(),
             Esc(m_exportedPlaybackDevice).c_str(), Esc(m_exportedCaptureDevice).c_str(),
             Esc(m_exportedAsioDevice).c_str(), int(m_exportedUseAsio));
    for (int32_t i = 0; i < kNumMidiMapEntries; ++i)
        s.Printf("\t\t\t<MIDIMapDevice index=\"%d\" device=\"%d\"/>\n", i, m_midiMap[i]);
    s.Printf("\t\t</AudioSettings>\n");
    if (!m_authors.empty()) {
        s.Printf("\t\t<AuthorData>\n");
        for (const std::string& author : m_authors)
            s.Printf("\t\t\t<Author name=\"%s\"/>\n", Esc(author).c_str());
        s.Printf("\t\t</AuthorData>\n");
    }
    s.Printf("\t</Settings>\n");
}

} // namespace Tessarine::FXBase
