#include "fwdfx/lights/FwdGameplayLightingNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/Property.h"
#include "resource/Object.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

const char* const kBakerSource = "FwdGameplayLightingNode";
const char* const kBakerGroup = "Attributes";
const char* const kBakerResources = "Resources";
const char* const kShaderResourceType = "758CADC4-212C-43dc-BC58-25A46F00C252";
const char* const kObjectResourceType = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";

const std::vector<PropertyAnswer>& BakerAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Octree Shader", 0, {}, {kShaderResourceType}},
        {"Restart Bake", R::WIDGET_BUTTON, {}, {}},
        {"Save Baked Data", R::WIDGET_BUTTON, {}, {}},
        {"Clear Baked Data", R::WIDGET_BUTTON, {}, {}},
        {"Visualise Results", R::WIDGET_CHECKBOX, {}, {}},
        {"Bake Active", R::WIDGET_CHECKBOX, {}, {}},
        {"Baked Probes", 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
        {"Baked Level Geometry", 0, {}, {kObjectResourceType}},
        {"Baked Lightmap", 0, {}, {FXBase::Image::kTypeId}},
    };
    return answers;
}

} // namespace

FwdGameplayLightingNode::FwdGameplayLightingNode() : FwdBaseModifier("Gameplay Light Baker")
{
    BindSceneNode(&m_node);
    SetColour(0x808080);
    SetName("Gameplay Light Baker");
    AddResourceProperty(kBakerGroup, "Shader", "0", &m_shader);
    AddResourceProperty(kBakerGroup, "Octree Shader", "0", &m_octreeShader);
    AddPlainIntProperty(kBakerGroup, "Restart Bake");
    AddPlainIntProperty(kBakerGroup, "Save Baked Data");
    AddPlainIntProperty(kBakerGroup, "Clear Baked Data");
    AddIntProperty(kBakerGroup, "Visualise Results", "0", &m_visualise);
    AddIntProperty(kBakerGroup, "Bake Active", "1", &m_bakeActive);
    AddIntProperty(kBakerGroup, "Lightmap Width", "2048", &m_lightmapWidth);
    AddIntProperty(kBakerGroup, "Lightmap Height", "2048", &m_lightmapHeight);
    AddResourceProperty(kBakerResources, "Baked Probes", "0", &m_bakedProbes);
    AddResourceProperty(kBakerResources, "Baked Level Geometry", "0", &m_bakedGeometry);
    AddResourceProperty(kBakerResources, "Baked Lightmap", "0", &m_bakedLightmap);
}

FwdGameplayLightingNode::~FwdGameplayLightingNode()
{
    BindSceneNode(nullptr);
}

uint32_t FwdGameplayLightingNode::LightmapSize(int32_t value)
{
    return std::min(uint32_t(value), Fwd::GameplayBake::kMaxLightmapSize);
}

void FwdGameplayLightingNode::ApplySize(const char* name, int32_t value, uint32_t& size, int32_t& recorded)
{
    size = LightmapSize(value);
    if (value != recorded && uint32_t(value) > Fwd::GameplayBake::kMaxLightmapSize)
        TESS_LOG(Core::LogLevel::Warning, kBakerSource, "size <= 4096")
                << "\"" << name << "\" " << value << " is above 4096; " << size << " is used";
    recorded = value;
}

void FwdGameplayLightingNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_activeShader = ShaderResource::GetShaderOf(m_shader);
    m_node.m_visualise = m_visualise != 0;
    m_node.m_bakeActive = m_bakeActive != 0;
    ApplySize("Lightmap Width", m_lightmapWidth, m_node.m_lightmapWidth, m_recordedWidth);
    ApplySize("Lightmap Height", m_lightmapHeight, m_node.m_lightmapHeight, m_recordedHeight);
    ApplyBakedResources();
}

void FwdGameplayLightingNode::ApplyBakedResources()
{
    if (m_bakedProbes != m_appliedProbes) {
        m_appliedProbes = m_bakedProbes;
        if (auto* probes = dynamic_cast<FXBase::NodeGeneratedResource*>(m_bakedProbes))
            if (!m_node.LoadProbes(probes->GetData(), probes->GetSize()))
                TESS_LOG(Core::LogLevel::Warning, kBakerSource, "LoadProbes")
                        << "\"Baked Probes\" " << probes->GetFileName() << " holds no probes; the probes stay";
    }
    if (m_bakedGeometry != m_appliedGeometry) {
        m_appliedGeometry = m_bakedGeometry;
        auto* geometry = dynamic_cast<FXBase::BaseObjectResource*>(m_bakedGeometry);
        m_node.SetBakedObject(geometry ? geometry->GetLoaderHandler() : nullptr,
                              geometry ? geometry->GetObject() : nullptr);
    }
    if (m_bakedLightmap != m_appliedLightmap) {
        m_appliedLightmap = m_bakedLightmap;
        auto* image = dynamic_cast<FXBase::Image*>(m_bakedLightmap);
        m_node.SetLoadedLightmap(image ? image->GetTexture() : nullptr);
    }
}

int FwdGameplayLightingNode::OnPropertyChanged(FXBase::Property* property)
{
    const std::string name = property ? property->GetName() : std::string();
    if (name == "Restart Bake")
        m_node.RestartBake();
    else if (name == "Save Baked Data")
        SaveBakedData();
    else if (name == "Clear Baked Data")
        ClearBakedData();
    return FwdBaseModifier::OnPropertyChanged(property);
}

void FwdGameplayLightingNode::SaveBakedData()
{
    const std::string part1 = GetName(), part2 = GetGuid();
    std::vector<uint8_t> probes = m_node.SaveProbes();
    const std::string probeName = FXBase::MakeNodeFileName(part1, part2, ".probe");
    auto* held = dynamic_cast<FXBase::NodeGeneratedResource*>(m_bakedProbes);
    auto* block = new uint8_t[probes.size()];
    std::memcpy(block, probes.data(), probes.size());
    if (held && held->GetFileName() == probeName) {
        held->SetData(block, uint32_t(probes.size()), "");
    } else {
        const int32_t id = FXBase::CreateNodeGeneratedResource(part1, part2, ".probe", block, uint32_t(probes.size()), "");
        if (id == 0) delete[] block;
        if (FXBase::Property* p = FindProperty(kBakerResources, "Baked Probes")) p->FromText(std::to_string(id).c_str());
    }
    if (TessarineResource::Object* object = m_node.GetBakedObject()) {
        const std::string path = FXBase::MakeDocumentFilePath(FXBase::MakeNodeFileName(part1, part2, ".dob"));
        if (path.empty() || !object->SaveDOB(path))
            TESS_LOG(Core::LogLevel::Error, kBakerSource, "SaveDOB") << "Baked level geometry not saved to " << path;
    }
}

void FwdGameplayLightingNode::ClearBakedData()
{
    for (const char* name : {"Baked Probes", "Baked Level Geometry", "Baked Lightmap"})
        if (FXBase::Property* p = FindProperty(kBakerResources, name)) p->FromText("0");
    m_node.m_probes.m_probes.clear();
    m_node.SetBakedObject(nullptr, nullptr);
    m_node.SetLoadedLightmap(nullptr);
    m_bakedProbes = m_bakedGeometry = m_bakedLightmap = nullptr;
    m_appliedProbes = m_appliedGeometry = m_appliedLightmap = nullptr;
}

bool FwdGameplayLightingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, BakerAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
