/*
 * Moves baked lighting between a document and the light baker it holds. Update copies the settings
 * to the baker and then lets ApplyBakedResources hand over the probes, geometry or light map whose
 * resource has changed. The buttons arrive in OnPropertyChanged; a save turns the baker's results
 * into resources and points the "Resources" properties at them, from where a later Update picks
 * them up. The applied pointers remember what the baker last took, so saving and clearing have to
 * keep them in step with the kept values.
 */
#include "fwdfx/lights/FwdGameplayLightingNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyResource.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"
#include "resource/Object.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

const char* const kBakerSource = "FwdGameplayLightingNode";
const char* const kBakerGroup = "Attributes";
const char* const kBakerResources = "Resources";
const char* const kObjectResourceType = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
// The button rows and OnPropertyChanged share these strings; a label spelled differently in one
// place would leave its button without effect.
const char* const kRestartBake = "Restart Bake";
const char* const kSaveBakedData = "Save Baked Data";
const char* const kClearBakedData = "Clear Baked Data";
const char* const kLightmapWidth = "Lightmap Width";
const char* const kLightmapHeight = "Lightmap Height";
// These three also serve as lookup keys for FindProperty in the "Resources" group, so the rows and
// the save and clear steps must use the same constants.
const char* const kBakedProbes = "Baked Probes";
const char* const kBakedGeometry = "Baked Level Geometry";
const char* const kBakedLightmap = "Baked Lightmap";
using BakerRow = FwdGameplayLightingNode::Row;
constexpr int32_t kBakerButton = FXBase::PropertyRequest::WIDGET_BUTTON;
constexpr int32_t kBakerCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
const char* const kBakerProbeTypes[] = {FXBase::NodeGeneratedResource::kTypeId, nullptr};
const char* const kBakerGeometryTypes[] = {kObjectResourceType, nullptr};
const char* const kBakerImageTypes[] = {FXBase::Image::kTypeId, nullptr};

} // namespace

// The three button rows bind no field: Kind gives their value type, and a press is handled by name
// in OnPropertyChanged. The other defaults repeat the initial values in GameplayBakerValues and
// should change together with them.
const BakerRow FwdGameplayLightingNode::kRows[] = {
        Row{kBakerGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
        Row{kBakerGroup, "Octree Shader", "0"}.Keeps(&V::m_octreeShader).Accepts(kShaderResourceTypes),
        Row{kBakerGroup, kRestartBake, "0"}.Kind(FXBase::kRowInt).Widget(kBakerButton),
        Row{kBakerGroup, kSaveBakedData, "0"}.Kind(FXBase::kRowInt).Widget(kBakerButton),
        Row{kBakerGroup, kClearBakedData, "0"}.Kind(FXBase::kRowInt).Widget(kBakerButton),
        Row{kBakerGroup, "Visualise Results", "0"}.Keeps(&V::m_visualise).Widget(kBakerCheckBox),
        Row{kBakerGroup, "Bake Active", "1"}.Keeps(&V::m_bakeActive).Widget(kBakerCheckBox),
        Row{kBakerGroup, kLightmapWidth, "2048"}.Keeps(&V::m_lightmapWidth),
        Row{kBakerGroup, kLightmapHeight, "2048"}.Keeps(&V::m_lightmapHeight),
        Row{kBakerResources, kBakedProbes, "0"}.Keeps(&V::m_bakedProbes).Accepts(kBakerProbeTypes),
        Row{kBakerResources, kBakedGeometry, "0"}.Keeps(&V::m_bakedGeometry).Accepts(kBakerGeometryTypes),
        Row{kBakerResources, kBakedLightmap, "0"}.Keeps(&V::m_bakedLightmap).Accepts(kBakerImageTypes),
};

FwdGameplayLightingNode::FwdGameplayLightingNode() = default;

uint32_t FwdGameplayLightingNode::LightmapSize(int32_t value)
{
    // The cast comes first, so a negative value wraps to a large one and ends at the maximum: -1
    // becomes 4294967295 and then 4096. 5000 also gives 4096, while 0 stays 0.
    return std::min(uint32_t(value), Fwd::GameplayBake::kMaxLightmapSize);
}

void FwdGameplayLightingNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_activeShader = ShaderResource::GetShaderOf(m_shader);
    m_node.m_visualise = m_visualise != 0;
    m_node.m_bakeActive = m_bakeActive != 0;
    // Passes both the document's value and the limited one, for example 5000 and 4096, together
    // with the property's name and the range text.
    const auto size = [this](const char* name, int32_t value) {
        return uint32_t(RecordListedSize(*this, name, value, int32_t(LightmapSize(value)), "within 0..4096"));
    };
    m_node.m_lightmapWidth = size(kLightmapWidth, m_lightmapWidth);
    m_node.m_lightmapHeight = size(kLightmapHeight, m_lightmapHeight);
    // Comes last, so the baker already has this update's switches and sizes when resources are
    // handed to it.
    ApplyBakedResources();
}

// Compares pointers, so the costly hand-over happens when a property names another resource and
// not on every update. New contents inside the same resource object do not count as a change.
void FwdGameplayLightingNode::ApplyBakedResources()
{
    if (m_bakedProbes != m_appliedProbes) {
        // Recorded before loading, so probes that fail to load are reported once instead of on
        // every update. An emptied property loads nothing and leaves the baker's probes in place.
        m_appliedProbes = m_bakedProbes;
        if (auto* probes = dynamic_cast<FXBase::NodeGeneratedResource*>(m_bakedProbes))
            if (!m_node.LoadProbes(probes->GetData(), probes->GetSize()))
                TESS_LOG(Core::LogLevel::Warning, kBakerSource, "LoadProbes")
                        << "\"Baked Probes\" " << probes->GetFileName() << " holds no probes; the probes stay";
    }
    if (m_bakedGeometry != m_appliedGeometry) {
        m_appliedGeometry = m_bakedGeometry;
        auto* geometry = dynamic_cast<FXBase::BaseObjectResource*>(m_bakedGeometry);
        // A resource made from the baker's own object (by saving) keeps its
        // baked nodes.
        if (!geometry || geometry->GetObject() != m_node.GetBakedObject())
            m_node.SetBakedObject(geometry ? geometry->GetLoaderHandler() : nullptr,
                              geometry ? geometry->GetObject() : nullptr);
    }
    if (m_bakedLightmap != m_appliedLightmap) {
        m_appliedLightmap = m_bakedLightmap;
        auto* image = dynamic_cast<FXBase::Image*>(m_bakedLightmap);
        // Unlike the probes, an emptied property or a resource of another type is passed on as
        // null and so replaces the earlier light map.
        m_node.SetLoadedLightmap(image ? image->GetTexture() : nullptr);
    }
}

int FwdGameplayLightingNode::OnPropertyChanged(FXBase::Property* property)
{
    // A null property gives an empty name, which matches no button; the call still goes on to the
    // base class.
    const std::string name = property ? property->GetName() : std::string();
    if (name == kRestartBake) m_node.RestartBake();
    else if (name == kSaveBakedData) SaveBakedData();
    else if (name == kClearBakedData) ClearBakedData();
    return FwdBaseModifier::OnPropertyChanged(property);
}

// Saves the probes, then the geometry if the baker has an object, then the light map. The file
// names are made from the node's name and GUID, so saving again under the same name reuses the
// resource already held, while a different name leads to a new one.
void FwdGameplayLightingNode::SaveBakedData()
{
    const std::string part1 = GetName(), part2 = GetGuid();
    std::vector<uint8_t> probes = m_node.SaveProbes();
    const std::string probeName = FXBase::MakeNodeFileName(part1, part2, ".probe");
    auto* held = dynamic_cast<FXBase::NodeGeneratedResource*>(m_bakedProbes);
    // The resource needs a heap block of its own, since the vector's storage ends with this
    // function.
    auto* block = new uint8_t[probes.size()];
    std::memcpy(block, probes.data(), probes.size());
    if (held && held->GetFileName() == probeName) {
        held->SetData(block, uint32_t(probes.size()), "");
    } else {
        const int32_t id = FXBase::CreateNodeGeneratedResource(part1, part2, ".probe", block, uint32_t(probes.size()), "");
        // An id of 0 means no resource was created to take the block, so it is freed here;
        // otherwise it must not be.
        if (id == 0) delete[] block;
        SetResourceProperty(kBakedProbes, id);
    }
    if (TessarineResource::Object* object = m_node.GetBakedObject()) SaveLevelGeometry(part1, part2, object);
    SaveLightmap(part1, part2);
}

// Resolves the id in the property itself through the current document, instead of using the kept
// pointer. An id of 0, a missing property or no open document gives null.
FXBase::Resource* FwdGameplayLightingNode::HeldResource(const char* name)
{
    auto* property = dynamic_cast<FXBase::PropertyResource*>(FindProperty(kBakerResources, name));
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    FXBase::ResourceManager* manager = document ? document->GetResourceManager() : nullptr;
    return property && manager && property->GetValue() != 0 ? manager->GetResourceById(property->GetValue()) : nullptr;
}

void FwdGameplayLightingNode::SetResourceProperty(const char* name, int32_t id)
{
    // Sets the property through its text form, so id 12 is given as "12"; a property that is not
    // found is passed over.
    if (FXBase::Property* p = FindProperty(kBakerResources, name)) p->FromText(std::to_string(id).c_str());
}

void FwdGameplayLightingNode::SaveLevelGeometry(const std::string& part1, const std::string& part2,
                                                TessarineResource::Object* object)
{
    const std::string name = FXBase::MakeNodeFileName(part1, part2, ".dob");
    const std::string path = FXBase::MakeDocumentFilePath(name);
    // An empty path counts as a failed save. The early return leaves the property and the resource
    // it names as they were.
    if (path.empty() || !object->SaveDOB(path)) {
        TESS_LOG(Core::LogLevel::Error, kBakerSource, "SaveDOB") << "Baked level geometry not saved to " << path;
        return;
    }
    auto* held = dynamic_cast<FXBase::BaseObjectResource*>(HeldResource(kBakedGeometry));
    if (held && held->GetFileName() == name) {
        // The file is already written; the held resource is reloaded only if it wraps a different
        // object from the one just saved.
        if (held->GetObject() != object) held->LoadFromObject(name, object);
        // Marks the resource as applied, so that the next Update does not take it for a change and
        // hand the baker its own object again.
        m_appliedGeometry = held;
        return;
    }
    FXBase::BaseObjectResource* resource = FXBase::BaseObjectResource::CreateFromObject(name, object);
    if (!resource) return;
    SetResourceProperty(kBakedGeometry, resource->GetId());
    resource->Release(); // the document's resource manager holds it
}

void FwdGameplayLightingNode::SaveLightmap(const std::string& part1, const std::string& part2)
{
    auto* lightmap = dynamic_cast<D3D11::Texture*>(m_node.GetLightmapTexture());
    auto* held = dynamic_cast<FXBase::Image*>(HeldResource(kBakedLightmap));
    // Nothing is written without a device texture, or when the held image already supplies this
    // very texture, since the light map then came from that resource and not from a new bake.
    if (!lightmap || !lightmap->GetTexture() || (held && held->GetTexture() == lightmap)) return;
    const std::string name = FXBase::MakeNodeFileName(part1, part2, ".dds");
    // One level and slice of the target's own format, read back through a
    // staging copy.
    std::vector<uint8_t> file;
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Each step needs the one before it, and empty data is never written. Whichever fails, the
    // return comes before the property is set, so it goes on naming the earlier light map.
    if (!gpu ||
        !Platform::Gpu::SUCCEEDED(Platform::Gpu::SaveTextureToMemory(gpu, lightmap->GetTexture(), Platform::Gpu::IFF_DDS, file)) ||
        file.empty() || !FXBase::WriteNodeFile(name, file.data(), uint32_t(file.size()))) {
        TESS_LOG(Core::LogLevel::Error, kBakerSource, "SaveTextureToFile")
                << "Baked light map not saved to " << FXBase::MakeDocumentFilePath(name);
        return;
    }
    if (held && held->GetTexture() && held->GetTexture()->GetName() == name) return;
    // The resource holds a texture of its own, read from the saved file: the
    // baker's target goes back to the cache when a bake restarts.
    Core::Ref<D3D11::Texture> copy(new D3D11::Texture());
    if (!copy->CreateFromFileInMemory(file.data(), uint32_t(file.size()))) return;
    FXBase::Image* image = FXBase::CreateImageResource(name, copy.Get());
    if (!image) return;
    SetResourceProperty(kBakedLightmap, image->GetId());
    image->Release();
}

// Empties the properties, the baker and this node's own record together; leaving one of them out
// would let old data return or remain.
void FwdGameplayLightingNode::ClearBakedData()
{
    for (const char* name : {kBakedProbes, kBakedGeometry, kBakedLightmap})
        if (FXBase::Property* p = FindProperty(kBakerResources, name)) p->FromText("0");
    // Has to be done directly, because ApplyBakedResources does not remove probes when their
    // property becomes empty.
    m_node.m_probes.m_probes.clear();
    m_node.SetBakedObject(nullptr, nullptr);
    m_node.SetLoadedLightmap(nullptr);
    // The kept and applied pointers are cleared as pairs, so they compare equal and
    // ApplyBakedResources has nothing to do until a new resource is set.
    m_bakedProbes = m_bakedGeometry = m_bakedLightmap = nullptr;
    m_appliedProbes = m_appliedGeometry = m_appliedLightmap = nullptr;
}

} // namespace Tessarine::FwdFX
