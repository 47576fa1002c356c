#include "fwdfx/objects/FwdObjectNode.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNodeMaterials.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/CompiledUbershaderResource.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fwdfx/base/ObjectLayerChoices.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/Material.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::FwdFX {

namespace {

const char* const kExportCompiledUbershader = "Export Compiled Ubershader";

const char* const kAttributes = "Attributes";
const char* const kUvSets = "UV Sets";
const char* const kPointLevel = "Point-Level Animation";
const char* const kUvOutput = "UV Output";

const char* const kUberShaderResourceType = "E7D95F1F-F293-4266-B369-EC3C5865317C";
const char* const kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";
const char* const kTextureResourceType = "EC3727C4-3318-4a9d-81E5-BE1D25BC4259";

const std::vector<PropertyChoice> kNoYes = {{0, "No"}, {1, "Yes"}};

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = [] {
        std::vector<PropertyAnswer> rows = {
            {"Normal Map Mode", R::WIDGET_DROPDOWN,
             {{0, "Disabled"}, {1, "Normal Mapping"}, {2, "Parallax Mapping"}, {3, "Parallax Occlusion Mapping"}}, {}},
            {"Alpha Mode", R::WIDGET_DROPDOWN, {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}}, {}},
            {"Blend Mode", R::WIDGET_DROPDOWN, {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}}, {}},
            {"Deformer Normal Mode", R::WIDGET_DROPDOWN, {{0, "Smooth"}, {1, "Flat"}}, {}},
            {"Line Mode", R::WIDGET_DROPDOWN,
             {{0, "Show All"}, {1, "Silhouette"}, {2, "Normal Difference"}, {3, "Silhouette and Normal Difference"}},
             {}},
            {"Render To Shadows Only", R::WIDGET_CHECKBOX, {}, {}},
            {"Use Point-Level Animation", R::WIDGET_CHECKBOX, {}, {}},
            {"Thick Lines", R::WIDGET_CHECKBOX, {}, {}},
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Specular Colour", R::WIDGET_COLOUR, {}, {}},
            {"Lines Colour", R::WIDGET_COLOUR, {}, {}},
            {"Object", 0, {}, {FXBase::BaseObjectResource::kTypeId}},
            {"Shader", 0, {}, {kUberShaderResourceType}},
            {"Line Shader", 0, {}, {kUberShaderResourceType}},
            {"Deformer Shader", 0, {}, {kShaderResourceType}},
        };
        for (const char* name : {"Casts Shadows", "Lit", "Render Z Only", "Culling Enabled", "Subsurface Scatter Enabled",
                                 "Environment Map Enabled", "Reload Materials From LWO", "Tessellation Enabled",
                                 "Reflection Enabled", "Refraction Enabled"})
            rows.push_back({name, R::WIDGET_CHECKBOX, kNoYes, {}});
        for (const char* name : {"Colour Texture", "Normal Texture", "Specular Texture", "Diffuse Texture"})
            rows.push_back({name, 0, {}, {kImageResourceType, kTextureResourceType}});
        return rows;
    }();
    return kAnswers;
}

FXBase::PropertyListEntry Entry(int32_t value, const std::string& text)
{
    return {value, std::to_string(value), text};
}

// A material group's values into a run-time material, but for the
// facing: the group's default culls back faces, which would hide models
// that stored documents show from behind, so the material keeps the facing
// it was loaded with.
class OverlayTarget final : public FXBase::MaterialTarget {
public:
    explicit OverlayTarget(TessarineResource::MaterialParameters& parameters) : m_target(parameters) {}
    Core::Envelope* FindEnvelope(const char* name) override { return m_target.FindEnvelope(name); }
    void SetOption(const char* name, int32_t value) override
    {
        if (std::string(name) != "Backface Cull Mode") m_target.SetOption(name, value);
    }
    void SetValue(const char* name, float value) override { m_target.SetValue(name, value); }
    void SetShader(FXBase::Resource* shader) override { m_target.SetShader(shader); }
    void SetTexture(const char* map, FXBase::Resource* image) override { m_target.SetTexture(map, image); }

private:
    MaterialParametersTarget m_target;
};

bool InGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* parent = property ? property->GetParentGroup() : nullptr;
    return parent && parent->GetName() == group;
}

} // namespace

const char* const FwdObjectNode::kClassId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";

FwdObjectNode::FwdObjectNode() : FwdBaseNode("Object")
{
    AddResourceProperty(kAttributes, "Object", "0", &m_objectResource);
    AddIntProperty(kAttributes, "Layer Index", "1", &m_layerIndex);
    AddIntProperty(kAttributes, "Collision Layer Index", "0", &m_collisionLayerIndex);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddResourceProperty(kAttributes, "Deformer Shader", "0", &m_deformerShaderResource);
    AddFloatProperty(kAttributes, "Object Dissolve", "0", &m_objectDissolve);
    AddFloatProperty(kAttributes, "Visible", "1", &m_visible);
    AddFloatProperty(kAttributes, "Fertilizer Value", "1", &m_fertilizerValue);
    AddFloatProperty(kAttributes, "Fertilizer Back Value", "0", &m_fertilizerBackValue);
    AddFloatProperty(kAttributes, "Motion Blur Velocity Scale", "1", &m_motionBlurVelocityScale);
    AddIntProperty(kAttributes, "Lit", "1", &m_lit);
    AddIntProperty(kAttributes, "Casts Shadows", "1", &m_castsShadows);
    AddIntProperty(kAttributes, "Render Z Only", "0", &m_renderZOnly);
    AddIntProperty(kAttributes, "Culling Enabled", "1", &m_cullingEnabled);
    AddIntProperty(kAttributes, "Render To Shadows Only", "0", &m_renderToShadowsOnly);
    AddIntProperty(kAttributes, "Subdivision Levels", "0", &m_subdivisionLevels);
    AddFloatProperty(kAttributes, "Smoothing Iterations", "0", &m_smoothingIterations);
    AddFloatProperty(kAttributes, "Deformer Temporal Smoothing", "0", &m_deformerTemporalSmoothing);
    AddIntProperty(kAttributes, "Deformer Normal Mode", "0", &m_deformerNormalMode);
    AddFloatProperty(kAttributes, "Deformer Normal Smoothing Angle", "89", &m_deformerNormalSmoothingAngle);
    AddIntProperty(kAttributes, "Tessellation Enabled", "0", &m_tessellationEnabled);
    AddFloatProperty(kAttributes, "Max Tessellation Factor", "1", &m_maxTessellationFactor);
    AddFloatProperty(kAttributes, "Subdivision Near Distance", "0", &m_subdivisionNearDistance);
    AddFloatProperty(kAttributes, "Subdivision Distance", "15", &m_subdivisionDistance);
    AddIntProperty(kAttributes, "Lightmap Width", "256", &m_lightmapWidth);
    AddIntProperty(kAttributes, "Lightmap Height", "256", &m_lightmapHeight);
    AddIntProperty(kAttributes, "Reload Materials From LWO", "0", &m_reloadMaterials);
    AddIntProperty(kAttributes, "Show Weightmap", "0", &m_showWeightmap);
    AddIntProperty(kUvSets, "Colour Texture UV Set", "0", &m_colourTextureUvSet);
    AddIntProperty(kUvSets, "Diffuse Texture UV Set", "0", &m_diffuseTextureUvSet);
    m_lines.AddProperties(this, "Lines", nullptr);
    AddIntProperty(kPointLevel, "Use Point-Level Animation", "0", &m_usePointLevelAnimation);
    AddFloatProperty(kPointLevel, "Point-Level Animation Blend Amount", "1", &m_pointLevelBlend);
    AddFloatProperty(kPointLevel, "Point-Level Animation Speed", "1", &m_pointLevelSpeed);
    AddFloatProperty(kPointLevel, "Point-Level Animation Offset", "0", &m_pointLevelOffset);
    AddFloatProperty(kUvOutput, "UV Scale X", "1", &m_uvScale[0]);
    AddFloatProperty(kUvOutput, "UV Scale Y", "1", &m_uvScale[1]);
    AddFloatProperty(kUvOutput, "UV Offset X", "0", &m_uvOffset[0]);
    AddFloatProperty(kUvOutput, "UV Offset Y", "0", &m_uvOffset[1]);
    for (const char* group : {kUvOutput, "Lines"})
        if (FXBase::PropertyGroup* found = FindGroup(group)) found->SetExpanded(false);
    BindSceneNode(&m_node);
    SetColour(0xAAAAFF);
    SetName("");
}

FwdObjectNode::~FwdObjectNode()
{
    m_overlays.clear();
    BindSceneNode(nullptr);
}

bool FwdObjectNode::Activate()
{
    AttachObjectOnce();
    return FwdBaseNode::Activate();
}

void FwdObjectNode::Update(FXBase::UpdateContext& context)
{
    AttachObjectOnce();
    FwdBaseNode::Update(context);
}

void FwdObjectNode::AttachObjectOnce()
{
    // While a document is read, the object is attached when its "Shader"
    // value arrives. A document without that property (or listing it first)
    // would otherwise never show its object, so the first activation
    // attaches it when nothing has yet.
    if (!m_activated && !m_objectAttached) {
        ApplyObject();
        RebuildMaterials();
    }
    m_activated = true;
}

FXBase::BaseObjectResource* FwdObjectNode::GetObjectResource() const
{
    return dynamic_cast<FXBase::BaseObjectResource*>(m_objectResource);
}

void FwdObjectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ObjectNode& node = FXBase::ApplyTargetOf<Fwd::ObjectNode>(target, m_node);
    const struct {
        const char* m_group;
        const char* m_name;
        Core::Envelope* m_envelope;
    } kBindings[] = {
        {kAttributes, "Object Dissolve", &node.m_objectDissolve},
        {kAttributes, "Visible", &node.m_visible},
        {kAttributes, "Fertilizer Value", &node.m_fertilizerTime},
        {kAttributes, "Fertilizer Back Value", &node.m_fertilizerBackTime},
        {kAttributes, "Subdivision Distance", &node.m_subdivisionDistance},
        {kAttributes, "Subdivision Near Distance", &node.m_subdivisionNearDistance},
        {kAttributes, "Layer Index", &node.m_layerIndex},
        {kAttributes, "Max Tessellation Factor", &node.m_maxTessellationFactor},
        {kAttributes, "Smoothing Iterations", &node.m_smoothingIterations},
        {kAttributes, "Deformer Temporal Smoothing", &node.m_temporalSmoothing},
        {kAttributes, "Deformer Normal Smoothing Angle", &node.m_normalSmoothingAngle},
        {kUvOutput, "UV Scale X", &node.m_uvOutputScaleX},
        {kUvOutput, "UV Scale Y", &node.m_uvOutputScaleY},
        {kUvOutput, "UV Offset X", &node.m_uvOutputOffsetX},
        {kUvOutput, "UV Offset Y", &node.m_uvOutputOffsetY},
        {kPointLevel, "Point-Level Animation Blend Amount", &node.m_plaBlend},
        {kPointLevel, "Point-Level Animation Speed", &node.m_plaSpeed},
        {kPointLevel, "Point-Level Animation Offset", &node.m_plaOffset},
    };
    for (const auto& binding : kBindings) BindEnvelope(binding.m_group, binding.m_name, 0, binding.m_envelope);
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    node.m_drawOptions[Fwd::ObjectNode::kOptionLit] = m_lit != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionCastsShadows] = m_castsShadows != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionCulling] = m_cullingEnabled != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionRenderZOnly] = m_renderZOnly != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionShadowsOnly] = m_renderToShadowsOnly != 0;
    node.m_colourUVSet = m_colourTextureUvSet;
    node.m_diffuseUVSet = m_diffuseTextureUvSet;
    node.m_lightmapWidth = std::max(0, m_lightmapWidth);
    node.m_lightmapHeight = std::max(0, m_lightmapHeight);
    node.m_usePointLevelAnimation = m_usePointLevelAnimation != 0;
    node.m_deformerNormalMode = m_deformerNormalMode;
    node.m_subdivisionLevels = uint32_t(std::max(0, m_subdivisionLevels));
    node.m_tessellationEnabled = m_tessellationEnabled;
    node.m_showWeightmap = m_showWeightmap;
    ApplyMaterialOverlays(node);
}

void FwdObjectNode::ApplyMaterialOverlays(Fwd::ObjectNode& node)
{
    const TessarineResource::Object* object = node.GetObject();
    if (!object) return;
    // Group j stands for the object's material j, which the run-time node
    // overrides through the overlay of its first sub-material.
    for (size_t j = 0; j < m_overlays.size() && j < object->m_materials.size(); ++j) {
        const TessarineResource::Material* material = object->m_materials[j];
        if (!material || material->m_subMaterials.empty()) continue;
        if (Fwd::ObjectNode::MaterialOverlay* target = node.FindMaterialOverlay(material->m_subMaterials[0])) {
            OverlayTarget parameters(target->m_parameters);
            m_overlays[j]->Apply(&parameters);
        }
    }
}

void FwdObjectNode::ApplyObject()
{
    m_objectAttached = true;
    // Any handle the run-time node held goes back first.
    m_node.SetObject(nullptr, nullptr);
    FXBase::BaseObjectResource* resource = GetObjectResource();
    Fwd::ObjectLoaderHandler* handler = resource ? resource->GetLoaderHandler() : nullptr;
    Fwd::ObjectLoaderHandler::ObjectHandle handle = resource ? resource->GetObjectHandle() : nullptr;
    if (handler && handle && *handle) {
        // The run-time node holds a use of the shared entry of its own.
        for (uint32_t i = 0; i < handler->GetObjectEntryCount(); ++i) {
            const auto* entry = handler->GetObjectEntry(i);
            if (&entry->m_resource != handle) continue;
            const_cast<Fwd::ObjectLoaderHandler::ObjectEntry*>(entry)->AddRef();
            m_node.SetObject(handler, handle);
            break;
        }
    }
    m_node.SetLayerNumber(uint32_t(std::max(0, m_layerIndex - 1)));
    // A "Shader" of another kind leaves the built-in uber shader.
    m_node.SetShader(UberShaderResource::GetShaderOf(m_shaderResource));
}

void FwdObjectNode::RebuildMaterials()
{
    if (FXBase::PropertyGroup* group = FindGroup("Materials")) RemoveAndReleaseGroup(group);
    std::vector<std::unique_ptr<FXBase::MaterialOverlay>> old = std::move(m_overlays);
    std::vector<std::unique_ptr<FXBase::MaterialDescription>> oldMaterials = std::move(m_materials);
    m_overlays.clear();
    m_materials.clear();
    const TessarineResource::Object* object = m_node.GetObject();
    if (object && !object->m_materials.empty()) {
        auto* group = new FXBase::PropertyGroup();
        group->SetName("Materials");
        group->SetExpanded(false);
        AddGroup(group);
        group->Release(); // the node holds it
        std::vector<FXBase::MaterialOverlay*> earlier;
        for (const auto& overlay : old) earlier.push_back(overlay.get());
        for (auto& description : DescribeObjectMaterials(object)) {
            FXBase::MaterialOverlay* overlay = FXBase::MaterialOverlay::Create(description.get(), this, group, earlier);
            if (!overlay) continue;
            if (FXBase::PropertyGroup* own = overlay->GetGroup().GetGroup()) own->SetExpanded(false);
            m_overlays.emplace_back(overlay);
            m_materials.push_back(std::move(description));
        }
    }
    old.clear();
    ApplyMaterialOverlays(m_node);
    ResolveInputLinks();
}

int FwdObjectNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    const std::string name = property ? property->GetName() : std::string();
    const bool attributes = InGroup(property, kAttributes);
    const bool shader = attributes && name == "Shader";
    if (m_activated) {
        if (attributes && (name == "Object" || name == "Layer Index" || name == "Collision Layer Index" || shader)) {
            ApplyObject();
            RebuildMaterials();
        }
        if (attributes && name == "Reload Materials From LWO" && m_reloadMaterials != 0) {
            // A one-shot switch: the run-time materials keep what the object
            // loaded, so there is nothing to reset yet.
            if (property) property->FromText("0");
            m_reloadMaterials = 0;
        }
    } else if (shader) {
        ApplyObject();
        RebuildMaterials();
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

std::string FwdObjectNode::GetDescription() const
{
    const FXBase::BaseObjectResource* resource = GetObjectResource();
    const bool named = !GetName().empty();
    if (!resource || !resource->GetObject()) return named ? std::string() : "Null Object";
    std::string layerText = std::to_string(m_layerIndex);
    if (const Fwd::ObjectLayer* layer = m_node.GetCurrentLayer(); layer && !layer->m_name.empty())
        layerText = layer->m_name;
    std::string drive, directory, file, extension;
    Core::SplitPath(resource->GetFileName(), drive, directory, file, extension);
    return (named ? " : " : "") + layerText + ", " + file;
}

bool FwdObjectNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    for (const auto& overlay : m_overlays)
        if (overlay->GetGroup().DescribeProperty(request)) return true;
    if (m_lines.DescribeProperty(request)) return true;
    FXBase::Property* property = request.m_property;
    if (!property) return FwdBaseNode::DescribeProperty(request);
    const std::string& name = property->GetName();
    const FXBase::BaseObjectResource* resource = GetObjectResource();
    const TessarineResource::Object* object = resource ? resource->GetObject() : nullptr;
    const Fwd::ObjectLayer* layer = m_node.GetCurrentLayer();
    switch (request.m_code) {
    case R::REQUEST_LIST_ENTRIES:
        if (name == "Layer Index" || name == "Collision Layer Index") {
            ListObjectLayers(request.m_listEntries, object);
            return true;
        }
        if (name == "Show Weightmap") {
            request.m_listEntries = {Entry(0, "<None>")};
            if (layer && layer->m_weightMaps)
                for (size_t i = 0; i < layer->m_weightMaps->m_names.size(); ++i)
                    request.m_listEntries.push_back(Entry(int32_t(i + 1), layer->m_weightMaps->m_names[i]));
            return true;
        }
        if (name == "Colour Texture UV Set" || name == "Diffuse Texture UV Set") {
            request.m_listEntries.clear();
            if (!layer) request.m_listEntries.push_back(Entry(0, "<None>"));
            else
                for (int32_t i = 0; i < 4; ++i)
                    if (!layer->m_uvSetNames[i].empty()) request.m_listEntries.push_back(Entry(i, layer->m_uvSetNames[i]));
            return true;
        }
        break;
    case R::REQUEST_WIDGET_KIND:
        if (name == "Show Weightmap" || name == "Layer Index" || name == "Collision Layer Index" ||
            name == "Colour Texture UV Set" || name == "Diffuse Texture UV Set") {
            request.m_widgetKind = R::WIDGET_DROPDOWN;
            return true;
        }
        break;
    case R::REQUEST_RANGE: {
        const struct {
            const char* m_name;
            float m_min, m_max;
        } kRanges[] = {{"Layer Index", 0, 64}, {"Object Dissolve", 0, 1}, {"Subdivision Distance", 0, 1000}};
        for (const auto& range : kRanges)
            if (name == range.m_name) {
                request.m_rangeMin = range.m_min;
                request.m_rangeMax = range.m_max;
                return true;
            }
        break;
    }
    case R::REQUEST_ENABLED:
        if (InGroup(property, kPointLevel) || name == kPointLevel) {
            request.m_enabled = layer && layer->m_pointAnimation;
            return true;
        }
        break;
    case R::REQUEST_FLAG15:
        if (name == "Object" || name == "Layer Index" || name == "Shader" || name == "Line Shader" ||
            name == "Deformer Shader") {
            request.m_flag15 = false;
            return true;
        }
        break;
    default: break;
    }
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

void FwdObjectNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    actions.push_back({kExportCompiledUbershader, 1, 0, 0});
}

void FwdObjectNode::RunAction(const std::string& name, void* ownerWindow)
{
    if (name != kExportCompiledUbershader || !GetExportedShader()) return;
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "Compiled Ubershader Files (*.ubc)",
                                            kExportCompiledUbershader, ".ubc", path))
        return;
    ExportCompiledShader(path);
}

Fwd::Shader* FwdObjectNode::GetExportedShader() const
{
    if (Fwd::Shader* own = m_node.GetShader()) return own;
    Fwd::RenderManager* manager = Fwd::RenderManager::GetInstance();
    return manager ? manager->GetDefaultUberShader() : nullptr;
}

bool FwdObjectNode::ExportCompiledShader(const std::string& path) const
{
    Fwd::Shader* shader = GetExportedShader();
    return shader && WriteCompiledShaderPack(*shader, path);
}

void FwdObjectNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                         const std::string& folder) const
{
    for (const FXBase::Resource* resource : exportResources)
        if (resource && resource->GetTypeId() == FwdCompiledUbershaderResource::kTypeId) return;
    Core::Ref<Fwd::Shader> builtIn(Fwd::Shader::AcquireDefaultUberShader());
    ExportCompiledShaderResource(builtIn.Get(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
