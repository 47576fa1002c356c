#include "c4d/HostClasses.h"

#include "c4d/BridgeSupport.h"
#include "c4d/C4DFile.h"
#include "c4d/Records.h"

#include "core/system/LogMessage.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/DocumentPref.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"

#include <atomic>
#include <new>
#include <string>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

namespace
{

constexpr const char* kHostSource = "C4D\\HostClasses";

std::atomic<int32_t> g_layerCounter{0};
std::atomic<int32_t> g_pluginMaterialCounter{0};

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

const char* PluginMaterialKindText(int32_t type)
{
    for (const PluginMaterialKind& kind : kPluginMaterialKinds)
        if (kind.type == type) return kind.text;
    return "unknown plugin material";
}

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

constexpr int32_t kDeformerTypes[] = {5113, 5123, 5128, 5129, 5131, 5133, 5134, 5145, 5146, 5147,
                                      5148, 5149, 1001003, 1001253, 1002603, 1008796, 1008982};

// The class the object's data stands for, as the information lines name it.
std::string ObjectClassLine(BaseObject& object)
{
    const int32_t type = object.GetType();
    for (int32_t deformer : kDeformerTypes)
        if (deformer == type) return std::string("AlienDeformerObjectData (") + GetTypeName(type) + ")";
    if (type >= 5159 && type <= 5174) return "AlienPrimitiveObjectData (" + std::to_string(type) + ")";
    for (const ObjectClassName& entry : kObjectClassNames)
        if (entry.type == type) return std::string(entry.name) + " (" + std::to_string(type) + ")";
    return std::string();
}

} // namespace

int32_t GetLayerCounter() { return g_layerCounter.load(); }
int32_t GetPluginMaterialCounter() { return g_pluginMaterialCounter.load(); }

RootMaterial* BridgeHost::NewRootMaterial() { return new (std::nothrow) AlienRootMaterial; }
LayerObject* BridgeHost::NewLayer() { return new (std::nothrow) AlienLayer; }

NodeData* BridgeHost::AllocNodeData(int32_t type, int32_t& known)
{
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
    const int32_t fps = prefs.GetFrameRate();
    TESS_LOG(Core::LogLevel::Info, kHostSource, "")
        << " - Creator (Program): " << StringParameter(*this, kDocCreatorText)
        << " - Writer (Program): " << StringParameter(*this, kDocWriterText) << " - FPS: " << fps << " / "
        << int32_t(prefs.GetMinTime().ToSeconds() * fps) << " - " << int32_t(prefs.GetMaxTime().ToSeconds() * fps);
    return true;
}

bool AlienBaseDocument::ExecuteObject(BaseObject* object)
{
    if (object != nullptr) {
        const std::string line = ObjectClassLine(*object);
        if (!line.empty()) {
            std::string extra;
            if (object->GetType() == 5126) {
                BaseList2D* source = ReadLinkParameter(object, 1001);
                if (source != nullptr) extra = " - Source: " + NameOrNoName(*source, false);
            }
            TESS_LOG(Core::LogLevel::Info, kHostSource, "") << " - " << line << ": " << NameOrNoName(*object, true) << extra;
        }
    }
    return BaseDocument::ExecuteObject(object);
}

bool AlienLayer::Execute()
{
    const GeVector& colour = GetColor();
    TESS_LOG(Core::LogLevel::Info, kHostSource, "")
        << " - AlienLayer: " << NameOrNoName(*this, true) << " - S" << GetFlag(1000) << " V" << GetFlag(1001) << " R"
        << GetFlag(1002) << " M" << GetFlag(1003) << " L" << GetFlag(1004) << " A" << GetFlag(1008) << " G"
        << GetFlag(1005) << " D" << GetFlag(1006) << " E" << GetFlag(1007) << " C" << int32_t(colour.x * 255) << "/"
        << int32_t(colour.y * 255) << "/" << int32_t(colour.z * 255);
    m_layerNumber = g_layerCounter.fetch_add(1);
    return true;
}

bool AlienMaterial::Execute()
{
    C4DFile* scene = C4DFile::GetLoadingScene();
    if (scene == nullptr) return false;
    auto record = std::make_unique<MaterialRecord>();
    record->InitFromMaterial(this);
    m_record = scene->AddMaterial(std::move(record));
    return m_record != nullptr;
}

bool AlienBaseMaterial::Execute()
{
    TESS_LOG(Core::LogLevel::Info, kHostSource, "")
        << " - AlienPluginMaterial (" << GetType() << "): " << NameOrNoName(*this, false) << " - "
        << PluginMaterialKindText(GetType());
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
    m_convertedMesh = nullptr;
    return C4DFile::GetLoadingScene() != nullptr;
}

} // namespace Tessarine::TessarineC4D
