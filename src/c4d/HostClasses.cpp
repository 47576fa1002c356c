/*
 * Allocates the bridge's subclasses when the file library asks for elements, and does their work
 * when they are executed. The material executes fill a MaterialRecord and hand it to the scene
 * that C4DFile::GetLoadingScene answers, so they succeed only while a load is in progress. The
 * document, object and layer executes write log lines, which the helpers in the unnamed namespace
 * assemble from type numbers and parameter ids. Two process-wide counters number the layers and
 * plug-in materials, and the numbers keep rising from one document to the next.
 */
#include "c4d/HostClasses.h"

#include "c4d/BridgeSupport.h"
#include "c4d/C4DFile.h"
#include "c4d/Records.h"

#include "core/math/Truncate.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/DocumentPref.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

namespace
{

constexpr const char* kHostSource = "C4D\\HostClasses";

// Both counters hold how many numbers have been handed out. fetch_add answers the value before the
// increment, so the first layer gets 0 and the counter then reads 1; being atomic, the increment
// gives distinct numbers even if executes run on several threads.
std::atomic<int32_t> g_layerCounter{0};
std::atomic<int32_t> g_pluginMaterialCounter{0};

// The quoted flag affects real names only: an empty name gives <noname> without quotes either way.
std::string NameOrNoName(const BaseList2D& element, bool quoted)
{
    const std::string name = ToStdString(element.GetName());
    if (name.empty()) return "<noname>";
    return quoted ? "\"" + name + "\"" : name;
}

struct PluginMaterialKind
{
    int32_t type;
    const char* text;
};

constexpr PluginMaterialKind kPluginMaterialKinds[] = {
    {5703, "Cinema Material"},           {8803, "Fog Shader Material"},     {8808, "Terrain Shader Material"},
    {1011014, "Sketch & Toon Material"}, {1011117, "Daniel Shader Material"}, {1011118, "Banji Shader Material"},
    {1011119, "Banzi Shader Material"},  {1011120, "Cheen Shader Material"}, {1011121, "Mabel Shader Material"},
    {1011122, "Nukei Shader Material"},  {1011149, "Sky Material (hidden)"}, {1017730, "Hair Shader Material"},
    {1028461, "ArchiGrass Material"},
};

// Searches the table from the front and falls back to a fixed text, so the result is never null
// and can be streamed straight into the log.
const char* PluginMaterialKindText(int32_t type)
{
    for (const PluginMaterialKind& kind : kPluginMaterialKinds)
        if (kind.type == type) return kind.text;
    return "unknown plugin material";
}

// The text starts empty and the read's result is ignored, so a parameter that yields nothing
// simply shows as a blank in the log line.
std::string StringParameter(BaseList2D& element, int32_t id)
{
    std::string text;
    ReadStringParameter(&element, id, text);
    return text;
}

struct ObjectClassName
{
    int32_t type;
    const char* name;
};

constexpr ObjectClassName kObjectClassNames[] = {
    {5100, "AlienPolygonObjectData"},     {5101, "AlienSplineObject"},         {5102, "AlienLightObjectData"},
    {5103, "AlienCameraObjectData"},      {5104, "AlienFloorObjectData"},      {5105, "AlienSkyObjectData"},
    {5106, "AlienEnvironmentObjectData"}, {5108, "AlienFFDObjectData"},        {5116, "AlienExtrudeObjectData"},
    {5121, "AlienForegroundObjectData"},  {5122, "AlienBackgroundObjectData"}, {5126, "AlienInstanceObjectData"},
    {5140, "AlienNullObjectData"},        {1010865, "AlienBoolObjectData"},    {1011146, "AlienSkyShaderObjectData"},
    {1019362, "AlienCAJointObjectData"},  {1019363, "AlienCASkinObjectData"},  {1025766, "AlienXRefObjectData"},
};

// Types reported together as deformers. ObjectClassLine checks this list first and prints the
// type's name in the brackets, where the other classes print the type number.
constexpr int32_t kDeformerTypes[] = {5113, 5123, 5128, 5129, 5131, 5133, 5134, 5145, 5146, 5147,
                                      5148, 5149, 1001003, 1001253, 1002603, 1008796, 1008982};

// The class the object's data stands for, as the information lines name it.
std::string ObjectClassLine(BaseObject& object)
{
    // Tests run from deformers to the primitive range to the name table. Both ends of the range
    // count: 5159 and 5174 are primitives, while 5175 goes on to the table, is not found there and
    // gives an empty string. ExecuteObject takes an empty string to mean that nothing is logged
    // for the object.
    const int32_t type = object.GetType();
    for (int32_t deformer : kDeformerTypes)
        if (deformer == type) return std::string("AlienDeformerObjectData (") + GetTypeName(type) + ")";
    if (type >= 5159 && type <= 5174) return "AlienPrimitiveObjectData (" + std::to_string(type) + ")";
    for (const ObjectClassName& entry : kObjectClassNames)
        if (entry.type == type) return std::string(entry.name) + " (" + std::to_string(type) + ")";
    return std::string();
}

// The value is preset to the fallback and the read's result is ignored, so the fallback stands
// whenever the read writes nothing.
int32_t IntOr(BaseObject& object, int32_t id, int32_t fallback)
{
    int32_t value = fallback;
    ReadIntParameter(&object, id, value);
    return value;
}

// The further information lines of an object's class: the text that goes on
// the header line itself, and the lines after it.
std::string ObjectDetails(BaseObject& object, std::vector<std::string>& lines)
{
    using Core::FormatString;
    const int32_t type = object.GetType();
    Float3 vector{};
    switch (type) {
    case 5106: // environment
        // Components are scaled by 255 and cut off, not rounded: 0.5 becomes 127.5 and is logged
        // as 127. If the parameter can't be read, the header line gets no colour text at all.
        if (ReadVectorParameter(&object, 1000, vector))
            return FormatString(" - Color: %d / %d / %d", Core::TruncateToInt(vector.x * 255),
                                Core::TruncateToInt(vector.y * 255), Core::TruncateToInt(vector.z * 255));
        return std::string();
    case 1010865: // boolean
        return FormatString(" - Boolean Type: %d", IntOr(object, 1000, 0));
    case 5116: { // extrude
        Float3 movement{};
        // The read is not checked; movement starts at zero, so a missing parameter is logged as
        // 0.00 / 0.00 / 0.00.
        ReadVectorParameter(&object, 1002, movement);
        lines.push_back(FormatString("   - GetMovement(): %.2f / %.2f / %.2f", movement.x, movement.y, movement.z));
        lines.push_back(FormatString("   - GetEndCapSteps(): %d", IntOr(object, 2004, 0)));
        return std::string();
    }
    case 5126: { // instance
        lines.push_back(IntOr(object, 907, 0) != 0 ? "   - UseDisplayColor: ON (Automatic/Layer...)"
                                                   : "   - UseDisplayColor: OFF");
        // The link may be null, for example when the instance has no source; the header line then
        // ends after the object's name.
        BaseList2D* source = ReadLinkParameter(&object, 1001);
        return source != nullptr ? " - Source: " + NameOrNoName(*source, false) : std::string();
    }
    case 1025766: { // external reference
        GeValue value;
        // The value's type is tested before GetFilename, because the parameter could hold another
        // kind of value.
        if (object.GetParameterById(1000, value) && value.GetType() == ValueFilename)
            lines.push_back("   - external scene: " + ToStdString(value.GetFilename().GetName()));
        return std::string();
    }
    case 5103: { // camera
        const int32_t stereo = IntOr(object, 4200, 0);
        if (stereo != 0) lines.push_back(FormatString("   STEREO mode: %d", stereo));
        lines.push_back(FormatString("   White Balance Preset: %d", IntOr(object, 1310, 0)));
        if (IntOr(object, 1009, 0) != 0) lines.push_back("   Target object is used!");
        float fov = 0.0f;
        ReadFloatParameter(&object, 4600, fov);
        // The parameter is taken as radians and logged in degrees: 0.5 gives 28.647890.
        lines.push_back(FormatString("   Vertical FOV: %f", double(fov) * 180.0 / 3.14159265358979323846));
        return std::string();
    }
    case 5159: // cube
        if (ReadVectorParameter(&object, 1100, vector))
            lines.push_back(FormatString("   - Type: Cube - Len = %f / %f / %f", vector.x, vector.y, vector.z));
        return std::string();
    case 5101: { // spline
        static constexpr const char* kInterpolations[] = {
            "NONE", "NATURAL", "UNIFORM", "ADAPTIVE", "SUBDIV"};
        // The fallback of -1 lies outside the table, so an unreadable parameter leaves the
        // interpolation line out. The range test also guards the array index: 3 prints ADAPTIVE,
        // and 5 prints no line.
        const int32_t interpolation = IntOr(object, 1001, -1);
        if (interpolation >= 0 && interpolation <= 4)
            lines.push_back(std::string("   - Interpolation Type: SPLINEOBJECT_INTERPOLATION_") +
                            kInterpolations[interpolation]);
        lines.push_back(FormatString("   - SplineType: %d", IntOr(object, 1000, 0)));
        lines.push_back(FormatString("   - PointCount: %d", GetPointCount(&object)));
        lines.push_back(FormatString("   - SegmentCount: %d", GetSegmentCount(&object)));
        return std::string();
    }
    default: return std::string();
    }
}

} // namespace

int32_t GetLayerCounter() { return g_layerCounter.load(); }
int32_t GetPluginMaterialCounter() { return g_pluginMaterialCounter.load(); }

// The nothrow form makes a failed allocation come back to the library as null instead of as an
// exception.
RootMaterial* BridgeHost::NewRootMaterial() { return new (std::nothrow) AlienRootMaterial; }
LayerObject* BridgeHost::NewLayer() { return new (std::nothrow) AlienLayer; }

NodeData* BridgeHost::AllocNodeData(int32_t type, int32_t& known)
{
    // Only this type gets a bridge class, and known is set to 1 to report it as handled. Every
    // other type is left to the base host, which then also decides known.
    if (type == 5100) {
        known = 1;
        return new (std::nothrow) AlienPolygonObjectData;
    }
    return Host::AllocNodeData(type, known);
}

BaseList2D* AlienRootMaterial::AllocElement(int32_t type)
{
    if (type == kMaterialStandard) return new (std::nothrow) AlienMaterial;
    if (type == kMaterialPlugin) return new (std::nothrow) AlienBaseMaterial(kMaterialPlugin, -1);
    return nullptr;
}

bool AlienBaseDocument::ExecuteBegin()
{
    const DocumentPref& prefs = GetPrefs();
    // Times are held in seconds, so multiplying by the frame rate gives frame numbers: 2.5 seconds
    // at 30 frames per second is logged as 75.
    const int32_t fps = prefs.GetFrameRate();
    TESS_LOG(Core::LogLevel::Info, kHostSource, "")
        << " - Creator (Program): " << StringParameter(*this, kDocCreatorText)
        << " - Writer (Program): " << StringParameter(*this, kDocWriterText) << " - FPS: " << fps << " / "
        << Core::TruncateToInt(prefs.GetMinTime().ToSeconds() * fps) << " - "
        << Core::TruncateToInt(prefs.GetMaxTime().ToSeconds() * fps);
    return true;
}

bool AlienBaseDocument::ExecuteObject(BaseObject* object)
{
    // Logging is a side step: a null object or an unlisted class skips it, and the base class
    // receives the object in every case and decides the result.
    if (object != nullptr) {
        const std::string line = ObjectClassLine(*object);
        if (!line.empty()) {
            std::vector<std::string> details;
            // The details are collected before anything is logged, because the returned text
            // belongs on the header line while the collected lines must follow it.
            const std::string extra = ObjectDetails(*object, details);
            const int32_t type = object->GetType();
            // These classes name the object as it is, without quotes.
            const bool plainName = type == 5116 || type == 5101 || type == 1025766 || (type >= 5159 && type <= 5174);
            TESS_LOG(Core::LogLevel::Info, kHostSource, "")
                << " - " << line << ": "
                << (plainName ? ToStdString(object->GetName()) : NameOrNoName(*object, true)) << extra;
            for (const std::string& detail : details) TESS_LOG(Core::LogLevel::Info, kHostSource, "") << detail;
        }
    }
    return BaseDocument::ExecuteObject(object);
}

bool AlienLayer::Execute()
{
    // Flags are printed in the order of the letters, not of their ids: A reads 1008 and comes
    // before G, which reads 1005.
    const GeVector& colour = GetColor();
    TESS_LOG(Core::LogLevel::Info, kHostSource, "")
        << " - AlienLayer: " << NameOrNoName(*this, true) << " - S" << GetFlag(1000) << " V" << GetFlag(1001) << " R"
        << GetFlag(1002) << " M" << GetFlag(1003) << " L" << GetFlag(1004) << " A" << GetFlag(1008) << " G"
        << GetFlag(1005) << " D" << GetFlag(1006) << " E" << GetFlag(1007) << " C" << Core::TruncateToInt(colour.x * 255)
        << "/" << Core::TruncateToInt(colour.y * 255) << "/" << Core::TruncateToInt(colour.z * 255);
    m_layerNumber = g_layerCounter.fetch_add(1);
    return true;
}

bool AlienMaterial::Execute()
{
    // Without a loading scene there is no owner for a record, so none is made and m_record keeps
    // its former value.
    C4DFile* scene = C4DFile::GetLoadingScene();
    if (scene == nullptr) return false;
    auto record = std::make_unique<MaterialRecord>();
    record->InitFromMaterial(this);
    // Ownership goes to AddMaterial with the move; m_record is a plain pointer that must not be
    // deleted here. The record is filled first because the local pointer is empty afterwards.
    m_record = scene->AddMaterial(std::move(record));
    return m_record != nullptr;
}

bool AlienBaseMaterial::Execute()
{
    TESS_LOG(Core::LogLevel::Info, kHostSource, "")
        << " - AlienPluginMaterial (" << GetType() << "): " << NameOrNoName(*this, false) << " - "
        << PluginMaterialKindText(GetType());
    // The number is taken before the scene is looked up, so an execute that then answers false has
    // still used one up.
    m_pluginMaterialNumber = g_pluginMaterialCounter.fetch_add(1);
    C4DFile* scene = C4DFile::GetLoadingScene();
    if (scene == nullptr) return false;
    auto record = std::make_unique<MaterialRecord>();
    record->InitFromPluginMaterial(this);
    m_record = scene->AddMaterial(std::move(record));
    return m_record != nullptr;
}

bool AlienPolygonObjectData::Execute()
{
    // The cache is cleared before the scene test, so no pointer from an earlier conversion remains
    // even when the answer is false.
    m_convertedMesh = nullptr;
    return C4DFile::GetLoadingScene() != nullptr;
}

} // namespace Tessarine::TessarineC4D
