/*
 * Shows one layer of a loaded object and lets a document override its materials. Property values
 * arrive in OnPropertyChanged; a new object, layer, collision layer or shader runs ApplyObject,
 * which equips the run-time node, and then RebuildMaterials, which reads the object back from that
 * node and so must come second. The apply step carries the other settings, the lines and the
 * material overlays to its target node. If no property has attached the object by the first
 * activation or update, AttachObjectOnce does it.
 */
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
#include "fwdfx/resources/ShaderResource.h"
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
#include "fxbase/effect/PropertyRows.h"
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

constexpr const char* kAttributes = "Attributes";
constexpr const char* kUvSets = "UV Sets";
constexpr const char* kPointLevel = "Point-Level Animation";
constexpr const char* kUvOutput = "UV Output";
constexpr const char* kObject = "Object";
constexpr const char* kLayerIndex = "Layer Index";
constexpr const char* kCollisionLayerIndex = "Collision Layer Index";
constexpr const char* kShader = "Shader";
constexpr const char* kDeformerShader = "Deformer Shader";
constexpr const char* kObjectDissolve = "Object Dissolve";
constexpr const char* kSubdivisionDistance = "Subdivision Distance";
constexpr const char* kReloadMaterials = "Reload Materials From LWO";
constexpr const char* kShowWeightmap = "Show Weightmap";
constexpr const char* kColourUvSet = "Colour Texture UV Set";
constexpr const char* kDiffuseUvSet = "Diffuse Texture UV Set";
constexpr const char* kLineShader = "Line Shader";

constexpr const char* kUberShaderResourceType = "E7D95F1F-F293-4266-B369-EC3C5865317C";
constexpr const char* kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";
constexpr const char* kTextureResourceType = "EC3727C4-3318-4a9d-81E5-BE1D25BC4259";
// The null pointer ends the list, as no length goes along with it.
constexpr const char* kUberShaderTypes[] = {kUberShaderResourceType, nullptr};

using ObjectNodeR = FXBase::PropertyRequest;
constexpr int32_t kCheckBox = ObjectNodeR::WIDGET_CHECKBOX;
constexpr int32_t kDropDown = ObjectNodeR::WIDGET_DROPDOWN;
constexpr FXBase::PropertyChoice kDeformerNormalModes[] = {{0, "Smooth"}, {1, "Flat"}};
using ObjectRow = FXBase::PropertyRow<Fwd::ObjectNode, FwdObjectNode>;

// The answers for the properties of the material overlays and the line
// group that those leave unanswered; the type's own properties answer
// through their rows.
const std::vector<PropertyAnswer>& OverlayAnswers()
{
    // Built once, on the first call. Each answer holds a property name, a widget, the choices and
    // the accepted resource kinds; the entries with widget 0 only name resource kinds.
    static const std::vector<PropertyAnswer> kAnswers = [] {
        const std::vector<PropertyChoice> noYes(std::begin(kNoYesChoices), std::end(kNoYesChoices));
        std::vector<PropertyAnswer> rows = {
            {"Normal Map Mode", ObjectNodeR::WIDGET_DROPDOWN,
             {{0, "Disabled"}, {1, "Normal Mapping"}, {2, "Parallax Mapping"}, {3, "Parallax Occlusion Mapping"}}, {}},
            {"Alpha Mode", ObjectNodeR::WIDGET_DROPDOWN, {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}}, {}},
            {"Blend Mode", ObjectNodeR::WIDGET_DROPDOWN, {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}}, {}},
            {"Line Mode", ObjectNodeR::WIDGET_DROPDOWN,
             {{0, "Show All"}, {1, "Silhouette"}, {2, "Normal Difference"}, {3, "Silhouette and Normal Difference"}},
             {}},
            {"Thick Lines", ObjectNodeR::WIDGET_CHECKBOX, {}, {}},
            {"Colour", ObjectNodeR::WIDGET_COLOUR, {}, {}},
            {"Specular Colour", ObjectNodeR::WIDGET_COLOUR, {}, {}},
            {"Lines Colour", ObjectNodeR::WIDGET_COLOUR, {}, {}},
            {kLineShader, 0, {}, {kUberShaderResourceType}},
        };
        for (const char* name :
             {"Subsurface Scatter Enabled", "Environment Map Enabled", "Reflection Enabled", "Refraction Enabled"})
            rows.push_back({name, ObjectNodeR::WIDGET_CHECKBOX, noYes, {}});
        for (const char* name : {"Colour Texture", "Normal Texture", "Specular Texture", "Diffuse Texture"})
            rows.push_back({name, 0, {}, {kImageResourceType, kTextureResourceType}});
        return rows;
    }();
    return kAnswers;
}

// The number appears twice, as value and as text: Entry(2, "Door") gives 2, "2" and "Door".
FXBase::PropertyListEntry Entry(int32_t value, const std::string& text)
{
    return {value, std::to_string(value), text};
}

// Looks at the direct parent group only. A null property or one without a group is in no group, so
// callers need no check of their own. Testing the group as well as the name keeps a property of
// the same name in another group from being taken for the type's own.
bool InGroup(const FXBase::Property* property, const char* group)
{
    const FXBase::PropertyGroup* parent = property ? property->GetParentGroup() : nullptr;
    return parent && parent->GetName() == group;
}

} // namespace

// Rows with Drives or Copies name a member of the run-time node. Rows with Keeps name a member of
// this class, and such a value reaches the run-time node only where a method here passes it on, as
// ApplyObject does for the layer and ApplyProperties for the lightmap size. A new Keeps row needs
// such a step too.
FwdObjectNode::FwdObjectNode()
{
    using N = Fwd::ObjectNode;
    using T = FwdObjectNode;
    static const char* const kObjectTypes[] = {FXBase::BaseObjectResource::kTypeId, nullptr};
    // The layer index also drives the run-time node's envelope, bound by
    // the type's apply step (a row holds an integer or drives an envelope);
    // the draw switches, lightmap size and subdivision levels are brought
    // into the run-time node's form there.
    static const ObjectRow kRows[] = {
            ObjectRow{kAttributes, kObject, "0"}.Keeps(&T::m_objectResource).Accepts(kObjectTypes),
            ObjectRow{kAttributes, kLayerIndex, "1"}.Keeps(&T::m_layerIndex).Widget(kDropDown),
            ObjectRow{kAttributes, kCollisionLayerIndex, "0"}.Kind(FXBase::kRowInt).Widget(kDropDown),
            ObjectRow{kAttributes, kShader, "0"}.Keeps(&T::m_shaderResource).Accepts(kUberShaderTypes),
            ObjectRow{kAttributes, kDeformerShader, "0"}.Keeps(&T::m_deformerShaderResource).Accepts(kShaderResourceTypes),
            ObjectRow{kAttributes, kObjectDissolve, "0"}.Drives(&N::m_objectDissolve),
            ObjectRow{kAttributes, "Visible", "1"}.Drives(&N::m_visible),
            ObjectRow{kAttributes, "Fertilizer Value", "1"}.Drives(&N::m_fertilizerTime),
            ObjectRow{kAttributes, "Fertilizer Back Value", "0"}.Drives(&N::m_fertilizerBackTime),
            ObjectRow{kAttributes, "Motion Blur Velocity Scale", "1"}.Kind(FXBase::kRowFloat),
            ObjectRow{kAttributes, "Lit", "1"}.Keeps(&T::m_lit).Widget(kCheckBox).NumberedChoices(kNoYesChoices),
            ObjectRow{kAttributes, "Casts Shadows", "1"}
                    .Keeps(&T::m_castsShadows)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            ObjectRow{kAttributes, "Render Z Only", "0"}
                    .Keeps(&T::m_renderZOnly)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            ObjectRow{kAttributes, "Culling Enabled", "1"}
                    .Keeps(&T::m_cullingEnabled)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            ObjectRow{kAttributes, "Render To Shadows Only", "0"}.Keeps(&T::m_renderToShadowsOnly).Widget(kCheckBox),
            ObjectRow{kAttributes, "Subdivision Levels", "0"}.Keeps(&T::m_subdivisionLevels),
            ObjectRow{kAttributes, "Smoothing Iterations", "0"}.Drives(&N::m_smoothingIterations),
            ObjectRow{kAttributes, "Deformer Temporal Smoothing", "0"}.Drives(&N::m_temporalSmoothing),
            ObjectRow{kAttributes, "Deformer Normal Mode", "0"}
                    .Copies(&N::m_deformerNormalMode)
                    .NumberedChoices(kDeformerNormalModes),
            ObjectRow{kAttributes, "Deformer Normal Smoothing Angle", "89"}.Drives(&N::m_normalSmoothingAngle),
            ObjectRow{kAttributes, "Tessellation Enabled", "0"}
                    .Copies(&N::m_tessellationEnabled)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            ObjectRow{kAttributes, "Max Tessellation Factor", "1"}.Drives(&N::m_maxTessellationFactor),
            ObjectRow{kAttributes, "Subdivision Near Distance", "0"}.Drives(&N::m_subdivisionNearDistance),
            ObjectRow{kAttributes, kSubdivisionDistance, "15"}.Drives(&N::m_subdivisionDistance),
            ObjectRow{kAttributes, "Lightmap Width", "256"}.Keeps(&T::m_lightmapWidth),
            ObjectRow{kAttributes, "Lightmap Height", "256"}.Keeps(&T::m_lightmapHeight),
            ObjectRow{kAttributes, kReloadMaterials, "0"}
                    .Keeps(&T::m_reloadMaterials)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            ObjectRow{kAttributes, kShowWeightmap, "0"}.Copies(&N::m_showWeightmap).Widget(kDropDown),
            ObjectRow{kUvSets, kColourUvSet, "0"}.Copies(&N::m_colourUVSet).Widget(kDropDown),
            ObjectRow{kUvSets, kDiffuseUvSet, "0"}.Copies(&N::m_diffuseUVSet).Widget(kDropDown),
    };
    // A second table, because the line group's properties are added between the two; with a single
    // table they could only come before or after all the rows.
    static const ObjectRow kLaterRows[] = {
            ObjectRow{kPointLevel, "Use Point-Level Animation", "0"}
                    .Copies(&N::m_usePointLevelAnimation)
                    .Widget(kCheckBox),
            ObjectRow{kPointLevel, "Point-Level Animation Blend Amount", "1"}.Drives(&N::m_plaBlend),
            ObjectRow{kPointLevel, "Point-Level Animation Speed", "1"}.Drives(&N::m_plaSpeed),
            ObjectRow{kPointLevel, "Point-Level Animation Offset", "0"}.Drives(&N::m_plaOffset),
            ObjectRow{kUvOutput, "UV Scale X", "1"}.Drives(&N::m_uvOutputScaleX),
            ObjectRow{kUvOutput, "UV Scale Y", "1"}.Drives(&N::m_uvOutputScaleY),
            ObjectRow{kUvOutput, "UV Offset X", "0"}.Drives(&N::m_uvOutputOffsetX),
            ObjectRow{kUvOutput, "UV Offset Y", "0"}.Drives(&N::m_uvOutputOffsetY),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_lines.AddProperties(this, "Lines", nullptr);
    FXBase::AddPropertyRows(*this, kLaterRows, m_node);
    // The groups come into being with the properties added above, so they can only be folded now.
    for (const char* group : {kUvOutput, "Lines"})
        if (FXBase::PropertyGroup* found = FindGroup(group)) found->SetExpanded(false);
    SetColour(0xAAAAFF);
    SetName("");
}

// The overlays were created from the descriptions in m_materials and with a pointer to this node.
// Clearing them in the body destroys them while all members still exist, whatever order the
// members are declared in.
FwdObjectNode::~FwdObjectNode() { m_overlays.clear(); }

bool FwdObjectNode::Activate()
{
    // The object is in place before the base class activates the node.
    AttachObjectOnce();
    return FwdBaseNode::Activate();
}

void FwdObjectNode::Update(FXBase::UpdateContext& context)
{
    // Repeated here so that a node updated without an activation still gets its object; after the
    // first pass this costs only a test.
    AttachObjectOnce();
    FwdBaseNode::Update(context);
}

void FwdObjectNode::AttachObjectOnce()
{
    // While a document is read, the object is attached when its "Object",
    // "Layer Index" or "Shader" value arrives. A document without them would
    // otherwise never show its object, so the first activation attaches it
    // when nothing has yet.
    if (!m_activated && !m_objectAttached) {
        ApplyObject();
        RebuildMaterials();
    }
    // Set even if the object was attached earlier. OnPropertyChanged reads it to tell a running
    // node from one whose document is still being read.
    m_activated = true;
}

// Null for an empty property as well as for a resource of another kind, so callers have to test
// the result.
FXBase::BaseObjectResource* FwdObjectNode::GetObjectResource() const
{
    return dynamic_cast<FXBase::BaseObjectResource*>(m_objectResource);
}

void FwdObjectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The target can be another run-time node than m_node, so everything below writes through this
    // reference; a write to m_node would miss such a target.
    Fwd::ObjectNode& node = FXBase::ApplyTargetOf<Fwd::ObjectNode>(target, m_node);
    BindEnvelope(kAttributes, kLayerIndex, 0, &node.m_layerIndex);
    LineMaterialTarget lines(node.m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
    // The properties hold integers and the options are on or off, so any value but 0 switches one
    // on.
    node.m_drawOptions[Fwd::ObjectNode::kOptionLit] = m_lit != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionCastsShadows] = m_castsShadows != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionCulling] = m_cullingEnabled != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionRenderZOnly] = m_renderZOnly != 0;
    node.m_drawOptions[Fwd::ObjectNode::kOptionShadowsOnly] = m_renderToShadowsOnly != 0;
    node.m_lightmapWidth = std::max(0, m_lightmapWidth);
    node.m_lightmapHeight = std::max(0, m_lightmapHeight);
    // The limit has to come before the cast: -1 becomes 0 here, while a direct cast to uint32_t
    // would ask for 4294967295 levels.
    node.m_subdivisionLevels = uint32_t(std::max(0, m_subdivisionLevels));
    node.m_deformerShader = ShaderResource::GetShaderOf(m_deformerShaderResource);
    ApplyMaterialOverlays(node);
}

// Runs for the apply step's target and, from RebuildMaterials, for m_node. The object is taken
// from the node passed in, so a target that holds none is left alone.
void FwdObjectNode::ApplyMaterialOverlays(Fwd::ObjectNode& node)
{
    const TessarineResource::Object* object = node.GetObject();
    if (!object) return;
    // Group j stands for the object's material j, which the run-time node
    // overrides through the overlay of its first sub-material.
    for (size_t j = 0; j < m_overlays.size() && j < object->m_materials.size(); ++j) {
        const TessarineResource::Material* material = object->m_materials[j];
        // The first sub-material is the key for the overlay lookup, so a material without one
        // cannot be looked up and is passed over.
        if (!material || material->m_subMaterials.empty()) continue;
        if (Fwd::ObjectNode::MaterialOverlay* target = node.FindMaterialOverlay(material->m_subMaterials[0])) {
            LoadedFacingTarget parameters(target->m_parameters);
            m_overlays[j]->Apply(&parameters);
        }
    }
}

void FwdObjectNode::ApplyObject()
{
    // Set before the outcome is known: a missing or unloaded object counts as attached too, so the
    // first activation does not repeat the attempt.
    m_objectAttached = true;
    // Any handle the run-time node held goes back first.
    m_node.SetObject(nullptr, nullptr);
    FXBase::BaseObjectResource* resource = GetObjectResource();
    Fwd::ObjectLoaderHandler* handler = resource ? resource->GetLoaderHandler() : nullptr;
    Fwd::ObjectLoaderHandler::ObjectHandle handle = resource ? resource->GetObjectHandle() : nullptr;
    // Both levels are tested: the handle is the address of a slot, and the slot itself may hold no
    // object.
    if (handler && handle && *handle) {
        // The run-time node holds a use of the shared entry of its own.
        for (uint32_t i = 0; i < handler->GetObjectEntryCount(); ++i) {
            const auto* entry = handler->GetObjectEntry(i);
            // The handle is the address of an entry's m_resource, so the addresses are compared,
            // not the objects in them.
            if (&entry->m_resource != handle) continue;
            // The lookup returns a const entry, but counting a use changes it, hence the cast. The
            // use is counted before SetObject, so the node takes over one that already exists. If
            // no entry matches, the node keeps the null object set above.
            const_cast<Fwd::ObjectLoaderHandler::ObjectEntry*>(entry)->AddRef();
            m_node.SetObject(handler, handle);
            break;
        }
    }
    // The property counts layers from 1, the run-time node from 0: 1 gives 0 and 3 gives 2. An
    // index of 0 or less also gives 0, the first layer, because the limit is applied before the
    // cast to unsigned.
    m_node.SetLayerNumber(uint32_t(std::max(0, m_layerIndex - 1)));
    // A "Shader" of another kind leaves the built-in uber shader.
    m_node.SetShader(UberShaderResource::GetShaderOf(m_shaderResource));
}

// Replaces the "Materials" group and its overlays with ones for the object that m_node holds now.
// Without an object, or with one that has no materials, the node ends up with no such group and
// both lists empty.
void FwdObjectNode::RebuildMaterials()
{
    if (FXBase::PropertyGroup* group = FindGroup("Materials")) RemoveAndReleaseGroup(group);
    // Moved aside, not destroyed, since the new overlays are created with the earlier ones at
    // hand. The descriptions the old overlays were made from are kept along with them.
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
        // Plain pointers into the old list, valid only until it is cleared below.
        std::vector<FXBase::MaterialOverlay*> earlier;
        for (const auto& overlay : old) earlier.push_back(overlay.get());
        for (auto& description : DescribeObjectMaterials(object)) {
            FXBase::MaterialOverlay* overlay = FXBase::MaterialOverlay::Create(description.get(), this, group, earlier);
            // Without an overlay the description is dropped too, so m_overlays and m_materials
            // keep the same length and order.
            if (!overlay) continue;
            if (FXBase::PropertyGroup* own = overlay->GetGroup().GetGroup()) own->SetExpanded(false);
            m_overlays.emplace_back(overlay);
            // Only the ownership moves; the description stays at its address, so the pointer given
            // to Create above remains valid.
            m_materials.push_back(std::move(description));
        }
    }
    // The old overlays go once Create no longer needs them; their descriptions outlive them until
    // the end of the method.
    old.clear();
    // Brings the new overlays into the own node at once, without waiting for the next apply step.
    // The input links are resolved last, when the new groups are in place.
    ApplyMaterialOverlays(m_node);
    ResolveInputLinks();
}

int FwdObjectNode::OnPropertyChanged(FXBase::Property* property)
{
    // Comes first because ApplyObject reads the kept members, such as the object resource and the
    // layer index, which must already hold the new values.
    EvaluateProperties(0.0f, 0.0f);
    // A null property gives an empty name, which matches none of the cases below.
    const std::string name = property ? property->GetName() : std::string();
    const bool attributes = InGroup(property, kAttributes);
    const bool shader = attributes && name == kShader;
    // While a document is read as well: its "Materials" groups exist only
    // once the object is attached, and a document that gives "Object" but no
    // "Shader" before them would lose its material settings.
    if (attributes && (name == kObject || name == kLayerIndex || name == kCollisionLayerIndex || shader)) {
        ApplyObject();
        RebuildMaterials();
    }
    // Before the first activation or update, a reload switch read from a document keeps its value.
    if (m_activated) {
        if (attributes && name == kReloadMaterials && m_reloadMaterials != 0) {
            // A one-shot switch: the run-time materials keep what the object
            // loaded, so there is nothing to reset yet.
            if (property) property->FromText("0");
            // The kept member is reset beside the property, so that both read as off.
            m_reloadMaterials = 0;
        }
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

// Gives a message only if the path leads into "Materials", that group exists with at least one
// material, and the second name is not among its sub-groups. In all other cases the result is
// empty, meaning there is nothing to explain.
std::string FwdObjectNode::ExplainUnknownGroup(const std::vector<std::string>& groups) const
{
    const FXBase::PropertyGroup* materials = FindGroup("Materials");
    if (groups.size() < 2 || groups[0] != "Materials" || !materials || m_materials.empty()) return std::string();
    if (materials->FindSubGroup(groups[1])) return std::string();
    const FXBase::BaseObjectResource* resource = GetObjectResource();
    std::string names;
    // The opening quote depends on whether a name came before: the materials Body and Glass give
    // "Body", "Glass".
    for (const auto& material : m_materials) names += (names.empty() ? "\"" : ", \"") + material->m_name + "\"";
    return "\"3D Object\" node" + (GetName().empty() ? std::string() : " \"" + GetName() + "\"")
           + ": its \"Materials\" group \"" + groups[1] + "\" names no material of "
           + (resource ? resource->GetFileName() : std::string("its model")) + ", whose materials are " + names
           + "; the group's settings are not applied";
}

// A named node gets text to follow its name, an unnamed one gets text that stands alone. For layer
// 2 without a name and the file car.lwo that is " : 2, car" or "2, car"; a layer name takes the
// place of the number. Without a loaded object the result is empty for a named node and "Null
// Object" for an unnamed one.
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

// The first to answer wins: the material overlays, the line group, the cases written out here, the
// rows, the table of leftovers and at last the base class. A case that does not know the name
// breaks out of the switch, so the later ones still get their turn.
bool FwdObjectNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    for (const auto& overlay : m_overlays)
        if (overlay->GetGroup().DescribeProperty(request)) return true;
    if (m_lines.DescribeProperty(request)) return true;
    FXBase::Property* property = request.m_property;
    if (!property) return FwdBaseNode::DescribeProperty(request);
    const std::string& name = property->GetName();
    const FXBase::BaseObjectResource* resource = GetObjectResource();
    const TessarineResource::Object* object = resource ? resource->GetObject() : nullptr;
    // The layer comes from the run-time node and the object above from the resource; either can be
    // null, so each use allows for that.
    const Fwd::ObjectLayer* layer = m_node.GetCurrentLayer();
    switch (request.m_code) {
    case ObjectNodeR::REQUEST_LIST_ENTRIES:
        if (name == kLayerIndex || name == kCollisionLayerIndex) {
            ListObjectLayers(request.m_listEntries, object);
            return true;
        }
        // Entry 0 stands for no map, which moves the maps up by one: the names Soft and Hard are
        // listed as 1 and 2.
        if (name == kShowWeightmap) {
            request.m_listEntries = {Entry(0, "<None>")};
            if (layer && layer->m_weightMaps)
                for (size_t i = 0; i < layer->m_weightMaps->m_names.size(); ++i)
                    request.m_listEntries.push_back(Entry(int32_t(i + 1), layer->m_weightMaps->m_names[i]));
            return true;
        }
        // An entry keeps the number of its slot although unnamed slots are left out: with names in
        // slots 0 and 2 only, the values are 0 and 2. Numbering the entries in sequence would
        // select the wrong set.
        if (name == kColourUvSet || name == kDiffuseUvSet) {
            request.m_listEntries.clear();
            if (!layer) request.m_listEntries.push_back(Entry(0, "<None>"));
            else
                for (int32_t i = 0; i < 4; ++i)
                    if (!layer->m_uvSetNames[i].empty()) request.m_listEntries.push_back(Entry(i, layer->m_uvSetNames[i]));
            return true;
        }
        break;
    case ObjectNodeR::REQUEST_RANGE: {
        // These limits are only reported; nothing in this method holds a value to them. The layer
        // index may go down to 0, which ApplyObject treats like 1.
        const struct {
            const char* m_name;
            float m_min, m_max;
        } kRanges[] = {{kLayerIndex, 0, 64}, {kObjectDissolve, 0, 1}, {kSubdivisionDistance, 0, 1000}};
        for (const auto& range : kRanges)
            if (name == range.m_name) {
                request.m_rangeMin = range.m_min;
                request.m_rangeMax = range.m_max;
                return true;
            }
        break;
    }
    case ObjectNodeR::REQUEST_ENABLED:
        // The settings are enabled only if the current layer has point animation; with no layer
        // they are disabled. The second test covers a property that bears the group's own name.
        if (InGroup(property, kPointLevel) || name == kPointLevel) {
            request.m_enabled = layer && layer->m_pointAnimation;
            return true;
        }
        break;
    case ObjectNodeR::REQUEST_FLAG15:
        if (name == kObject || name == kLayerIndex || name == kShader || name == kLineShader ||
            name == kDeformerShader) {
            request.m_flag15 = false;
            return true;
        }
        break;
    default: break;
    }
    // The rows answer before the overlays' leftovers, as the type's own.
    if (FXBase::DescribePropertyRows(*this, request)) return true;
    if (AnswerFromTable(request, OverlayAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

void FwdObjectNode::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    // RunAction compares against this same constant, so the action shown and the action run cannot
    // drift apart.
    actions.push_back({kExportCompiledUbershader, 1, 0, 0});
}

void FwdObjectNode::RunAction(const std::string& name, void* ownerWindow)
{
    // The shader is looked for before the dialog opens, so the user is not asked for a path when
    // there is nothing to write. Cancelling the dialog ends the action without a file.
    if (name != kExportCompiledUbershader || !GetExportedShader()) return;
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "Compiled Ubershader Files (*.ubc)",
                                            kExportCompiledUbershader, ".ubc", path))
        return;
    ExportCompiledShader(path);
}

// The shader set on the node comes first, then the render manager's default. The result is null if
// there is no manager or it has no default, and both callers test for that.
Fwd::Shader* FwdObjectNode::GetExportedShader() const
{
    if (Fwd::Shader* own = m_node.GetShader()) return own;
    Fwd::RenderManager* manager = Fwd::RenderManager::GetInstance();
    return manager ? manager->GetDefaultUberShader() : nullptr;
}

bool FwdObjectNode::ExportCompiledShader(const std::string& path) const
{
    Fwd::Shader* shader = GetExportedShader();
    // Without a shader the result is false and nothing is written, as the pack writer is reached
    // only with a valid pointer to dereference.
    return shader && WriteCompiledShaderPack(*shader, path);
}

void FwdObjectNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                         const std::string& folder) const
{
    // One compiled resource in the list is enough, so a list that already holds one is left
    // unchanged.
    for (const FXBase::Resource* resource : exportResources)
        if (resource && resource->GetTypeId() == FwdCompiledUbershaderResource::kTypeId) return;
    // Unlike the overload that takes a path, this takes the built-in shader even if the node has
    // one of its own. The Ref holds it until the export call has returned.
    Core::Ref<Fwd::Shader> builtIn(Fwd::Shader::AcquireDefaultUberShader());
    ExportCompiledShaderResource(builtIn.Get(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
