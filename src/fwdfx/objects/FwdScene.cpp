/*
 * Plays a loaded 3D scene as one effect node: the scene's nodes are copied, each copy becomes a
 * child record of this node, and object and spline copies get a settings group under "Nodes". A
 * change of the scene property runs RebuildSubNodes and then RebuildNodeGroups, in that order,
 * because the groups are made from the copies. Other edits mostly just mark the settings dirty,
 * and the next Activate or Update writes them into the copies through ApplySubNodeSettings. The
 * key in a record's m_uid ties scene item, copy and settings together and lets links, positions
 * and values outlive a rebuild. Object materials of one name also share a group, kept in step by a
 * push to its members and a pull from the first one, with flags that stop the two from setting
 * each other off.
 */
#include "fwdfx/objects/FwdScene.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/LogMessage.h"
#include "core/system/OwnedPointers.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objects/ObjectNodeMaterials.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fwdfx/base/ObjectLayerChoices.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdSceneFileResource.h"
#include "fwdfx/resources/FwdSceneResource.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/MaterialOverlay.h"
#include "fxbase/effect/MaterialTarget.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyResource.h"
#include "platform/os/QuitRequest.h"
#include "resource/MDDFile.h"
#include "resource/MDDNode.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/SubMaterial.h"
#include "resource/SplineDeformerNode.h"
#include "resource/lightwave/LwsScene.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/SplineNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Tessarine::FwdFX {

namespace {

const char* const kSource = "FwdFX\\FwdScene";
// These names are lookup keys as well as labels: OnPropertyChanged, DescribeProperty and the
// carrying over of earlier values compare against them, so a changed spelling has to reach every
// use through the constant.
constexpr const char* kSceneAttributes = "Attributes";
constexpr const char* kSceneProperty = "Lightwave Scene";
constexpr const char* kSceneShader = "Shader";
constexpr const char* kSceneReloadMaterials = "Reload Materials From LWS";
constexpr const char* kLockToFrameRate = "Lock to Frame Rate";
constexpr const char* kLockedFrameRate = "Locked Frame Rate";
constexpr const char* kAnimationSet = "Animation Set";
// Used for two settings in each object group; DescribeProperty fills their lists from the object's
// layer, which is why their rows in NodeGroupAnswers hold no choices.
constexpr const char* kSceneColourUvSet = "Colour Texture UV Set";
constexpr const char* kSceneDiffuseUvSet = "Diffuse Texture UV Set";
// Properties of the sub-node groups.
constexpr const char* kNormalMapMode = "Normal Map Mode";
constexpr const char* kSplineTimeMode = "Spline Time Mode";
constexpr const char* kTessellationEnabled = "Tessellation Enabled";
constexpr const char* kShowSpline = "Show Spline";
constexpr const char* kCastsShadows = "Casts Shadows";
constexpr const char* kLit = "Lit";
const char* const kNodes = "Nodes";
const char* const kMaterials = "Materials";
const char* const kSharedMaterials = "Shared Materials";

// The action names are both what ListActions offers and what RunAction compares with, so the two
// methods have to use the same constants.
const char* const kCreateNodes = "Create Nodes from Scene";
const char* const kAppendDummy = "Append dummy node to all objects";
const char* const kAppendEmitter = "Append mesh emitter node to all objects";
const char* const kBake = "Bake Scene to OBJ and MDD";

constexpr const char* kSceneUberShaderTypes[] = {"E7D95F1F-F293-4266-B369-EC3C5865317C", nullptr};
constexpr FXBase::PropertyChoice kLoopModes[] = {{0, "Repeat"}, {1, "One Shot"}};
// An FBX scene lists its takes in their place.
constexpr FXBase::PropertyChoice kDefaultAnimationSet[] = {{0, "<Default>"}};
using SceneRow = FXBase::PropertyRow<Scenegraph::LWSSceneRootNode, FwdScene>;

// The answers for the properties of the sub-node groups, which are built
// with the scene; the type's own properties answer through their rows.
const std::vector<PropertyAnswer>& NodeGroupAnswers()
{
    using R = FXBase::PropertyRequest;
    // Built once, on the first call, and then shared by all scene nodes; it holds nothing that
    // belongs to one instance.
    static const std::vector<PropertyAnswer> kAnswers = [] {
        const std::vector<PropertyChoice> noYes(std::begin(kNoYesChoices), std::end(kNoYesChoices));
        std::vector<PropertyAnswer> rows = {
            {kNormalMapMode, R::WIDGET_DROPDOWN,
             {{0, "Disabled"}, {1, "Normal Mapping"}, {2, "Parallax Mapping"}, {3, "Parallax Occlusion Mapping"}}, {}},
            {kSplineTimeMode, R::WIDGET_DROPDOWN, {{0, "Knots"}, {1, "Length"}}, {}},
            {kSceneColourUvSet, R::WIDGET_DROPDOWN, {}, {}},
            {kSceneDiffuseUvSet, R::WIDGET_DROPDOWN, {}, {}},
            {kTessellationEnabled, R::WIDGET_CHECKBOX, {}, {}},
            {kShowSpline, R::WIDGET_CHECKBOX, {}, {}},
        };
        for (const char* name : {kCastsShadows, kLit}) rows.push_back({name, R::WIDGET_CHECKBOX, noYes, {}});
        return rows;
    }();
    return kAnswers;
}

// Null counts as no camera, so callers can pass the result of a failed lookup straight in.
bool IsCamera(const Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(Scenegraph::CameraNode::kTypeId);
}

bool IsLight(const Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(Scenegraph::LightNode::kTypeId);
}

// Enables or disables a copy; a disabled camera is also no candidate for
// the scene's active camera, which is chosen without regard to the flag.
void EnableCopy(Scenegraph::BaseNode* copy, bool enabled)
{
    copy->m_enabled = enabled ? 1 : 0;
    if (IsCamera(copy)) static_cast<Scenegraph::CameraNode*>(copy)->m_notActiveCandidate = enabled ? 0 : 1;
}

// The group below a group of that name on the way up from the property
// (the material's own group), or null.
const FXBase::PropertyGroup* GroupBelow(const FXBase::Property* property, const char* name)
{
    // Climbs from the property and stops at the group whose parent bears the name. For a property
    // under "Nodes" / "0: Car" / "Materials" / "Paint", asking for "Materials" gives the "Paint"
    // group, also when the property sits in a group nested deeper inside "Paint". The whole name
    // is compared, so "Shared Materials" does not match "Materials".
    for (const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr; group;
         group = group->GetParent())
        if (group->GetParent() && group->GetParent()->GetName() == name) return group;
    return nullptr;
}

Scenegraph::BaseNode* CopyOf(const FXBase::Node::ChildNode* record)
{
    return record ? FXBase::SceneNodeOf(record->m_lightwaveNode) : nullptr;
}

// The kind is tested before the cast, so a missing record, a record without a copy and a copy of
// another kind all come back as null. Callers use this single test to pick out the objects among
// the sub-nodes.
Fwd::ObjectNode* ObjectCopyOf(const FXBase::Node::ChildNode* record)
{
    Scenegraph::BaseNode* copy = CopyOf(record);
    return copy && copy->IsKindOf(Fwd::ObjectNode::kTypeId) ? static_cast<Fwd::ObjectNode*>(copy) : nullptr;
}

// The copy's overlay of its object's material `index`, or null.
Fwd::ObjectNode::MaterialOverlay* CopyMaterialOf(const Fwd::ObjectNode& copy, size_t index)
{
    const TessarineResource::Object* model = copy.GetObject();
    // The index comes from a list kept beside the model, hence the bounds test. The overlay is
    // looked up by the material's first sub-material, so a material without any has none to offer.
    if (!model || index >= model->m_materials.size()) return nullptr;
    const TessarineResource::Material* material = model->m_materials[index];
    if (!material || material->m_subMaterials.empty()) return nullptr;
    return copy.FindMaterialOverlay(material->m_subMaterials[0]);
}

// The file name without folder and extension.
std::string BaseName(const std::string& path)
{
    // The folder is cut first so that a dot in a folder name is not taken for the extension.
    // "shots.old/intro.v2.lws" becomes "intro.v2", since only the last dot counts, and a name
    // without a dot is returned whole.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Every node of the subtree, parent before children, children in order;
// a node reached twice is listed once.
void CollectDepthFirst(Scenegraph::BaseNode* node, std::vector<Scenegraph::BaseNode*>& out)
{
    // The test for a node already listed also ends the recursion when links lead back to an
    // ancestor. The start node lands at index 0, and RebuildSubNodes relies on this order when it
    // lays out from the first record.
    if (!node || std::find(out.begin(), out.end(), node) != out.end()) return;
    out.push_back(node);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) CollectDepthFirst(node->GetChild(i), out);
}

// The kinds are tried in order, and a null node falls through every test to the last colour.
int32_t ObjectColour(const Scenegraph::BaseNode* node)
{
    if (dynamic_cast<const Scenegraph::LwCameraNode*>(node) || IsCamera(node)) return 0xE18C8C;
    if (IsLight(node)) return 0x8CE18C;
    if (node && node->IsKindOf(Fwd::ObjectNode::kTypeId)) return 0x8C8CE1;
    return 0x626262;
}

// What the graph shows beside a sub-node's name: an object's layer and
// file, a point cache's file.
std::string SubNodeInfo(const std::string& subNodeName, Scenegraph::BaseNode* copy)
{
    // A point cache is tested first and answers alone, with an empty text when it has no file.
    if (copy && copy->IsKindOf(TessarineResource::MDDNode::kTypeId)) {
        const TessarineResource::MDDFile* cache = static_cast<TessarineResource::MDDNode*>(copy)->GetMDDFile();
        if (!cache || cache->m_path.empty()) return std::string();
        const size_t slash = cache->m_path.find_last_of("/\\");
        return "MDD: " + (slash == std::string::npos ? cache->m_path : cache->m_path.substr(slash + 1));
    }
    auto* object = copy && copy->IsKindOf(Fwd::ObjectNode::kTypeId) ? static_cast<Fwd::ObjectNode*>(copy) : nullptr;
    const Fwd::ObjectLayer* layer = object ? object->GetCurrentLayer() : nullptr;
    const TessarineResource::Object* model = object ? object->GetObject() : nullptr;
    // Without a layer, a model or a model name there is nothing to show.
    if (!layer || !model || model->m_name.empty()) return std::string();
    // An unnamed layer is shown by its number. Layer 2 of "models/ship.lwo" under a sub-node
    // called "Hull" gives " : 2, ship"; without a sub-node name the leading " : " is left out and
    // the text is "2, ship".
    const std::string layerName = layer->m_name.empty() ? std::to_string(object->m_layerNumber) : layer->m_name;
    return (subNodeName.empty() ? "" : " : ") + layerName + ", " + BaseName(model->m_name);
}

} // namespace

// The three kinds of scene the "Lightwave Scene" property accepts. The first is read through
// BaseSceneResource and the others through SceneFileResource, which is why the code below often
// tries both classes.
const char* const FwdScene::kLightWaveSceneType = "AFAE406C-8FBD-4407-AFF9-3EE57EEBD242";
const char* const FwdScene::kCinema4DSceneType = "A32FB26E-BD3D-4D7C-B2C3-9E85B2C8F91B";
const char* const FwdScene::kFbxSceneType = "15FC53CD-F9BD-4953-9DCC-F343AB046BE9";

// Gives back the record's own reference to its group, the one left from creating it. Since the
// record holds that reference, its group and the values in it outlive their removal from the node,
// which RebuildNodeGroups needs to carry values over.
FwdScene::NodeProperty::~NodeProperty()
{
    if (m_group) m_group->Release();
}

// The kind of copy the settings belong to. RebuildNodeGroups matches earlier records by key and by
// this kind, so settings are not carried from, say, a spline to an object that now has the same
// key.
uint32_t FwdScene::NodeProperty::GetNodeKind() const
{
    return Scenegraph::BaseNode::kTypeId;
}

FwdScene::ObjectNodeProperty::ObjectNodeProperty() = default;

FwdScene::ObjectNodeProperty::~ObjectNodeProperty()
{
    // The overlays' groups go before the descriptions they were made from.
    m_overlays.clear();
}

FwdScene::SharedMaterial::SharedMaterial() = default;
FwdScene::SharedMaterial::~SharedMaterial() = default;

// Has to stay in step with the class: RebuildNodeGroups casts a record of this kind to
// ObjectNodeProperty without a further test.
uint32_t FwdScene::ObjectNodeProperty::GetNodeKind() const
{
    return Fwd::ObjectNode::kTypeId;
}

uint32_t FwdScene::SplineNodeProperty::GetNodeKind() const
{
    return Scenegraph::SplineNode::kTypeId;
}

// Registers the node's own properties and prepares the root's clock: a linear track with two keys
// and the quantiser that WriteTimeController links to its input. The sub-nodes and their groups
// come later, when a scene is set.
FwdScene::FwdScene()
{
    SetColour(0xAAFFAA);
    SetNodeShape(11);
    using R = FXBase::PropertyRequest;
    using T = FwdScene;
    static const char* const kSceneTypes[] = {kLightWaveSceneType, kCinema4DSceneType, kFbxSceneType, nullptr};
    // The loop, rate and sub-node settings reach the root's time controller
    // and the copies through the type's own steps.
    static const SceneRow kRows[] = {
            SceneRow{kSceneAttributes, kSceneProperty, "0"}.Keeps(&T::m_sceneResource).Accepts(kSceneTypes),
            SceneRow{kSceneAttributes, kSceneShader, "0"}.Keeps(&T::m_shaderResource).Accepts(kSceneUberShaderTypes),
            SceneRow{kSceneAttributes, "Loop Start", "0"}.Keeps(&T::m_loopStart),
            SceneRow{kSceneAttributes, "Loop End", "100"}.Keeps(&T::m_loopEnd),
            SceneRow{kSceneAttributes, "Playback Speed", "1"}.Keeps(&T::m_playbackSpeed),
            SceneRow{kSceneAttributes, "Visible", "1"}.Drives(&Scenegraph::LWSSceneRootNode::m_visible),
            SceneRow{kSceneAttributes, "Loop Mode", "0"}.Keeps(&T::m_loopMode).NumberedChoices(kLoopModes),
            SceneRow{kSceneAttributes, kSceneReloadMaterials, "0"}
                    .Keeps(&T::m_reloadMaterials)
                    .Widget(R::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            SceneRow{kSceneAttributes, kLockToFrameRate, "0"}.Keeps(&T::m_lockToFrameRate).Widget(R::WIDGET_CHECKBOX),
            SceneRow{kSceneAttributes, kLockedFrameRate, "25"}.Keeps(&T::m_lockedFrameRate),
            SceneRow{kSceneAttributes, "Use Cameras", "0"}.Keeps(&T::m_useCameras).Widget(R::WIDGET_CHECKBOX),
            SceneRow{kSceneAttributes, "Use Lights", "0"}.Keeps(&T::m_useLights).Widget(R::WIDGET_CHECKBOX),
            SceneRow{kSceneAttributes, kAnimationSet, "0"}.Keeps(&T::m_animationSet).NumberedChoices(kDefaultAnimationSet),
            SceneRow{kSceneAttributes, "Deformer Shader", "0"}.Kind(FXBase::kRowResource).Accepts(kShaderResourceTypes),
    };
    // Of these rows only "Visible" is bound straight to a field of the root; loop, rate and the
    // other settings are written by Update, ApplyProperties and the methods they call.
    FXBase::AddPropertyRows(*this, kRows, m_node);

    auto* track = new Core::Keyframe();
    track->SetNumChannels(1, false);
    // Each key's value equals its time, which is what the default settings give as well: start 0,
    // end 100, speed 1. WriteTimeController moves these two keys and adds none, so the track has
    // to be created with both.
    for (float at : {0.0f, 100.0f}) {
        Core::KeyframeKey* key = track->CreateKey();
        key->SetTime(at);
        key->m_values[0] = at;
        key->m_interpolation = Core::kKeyframeLinear;
        track->AddKey(key, false);
    }
    track->SortKeys();
    m_node.m_timeController.SetTrack(track, 0);
    // A step of 0 is also what WriteTimeController writes while the frame rate is not locked. The
    // range reaches from 0 to the largest time.
    m_quantiser.m_step = 0.0f;
    m_quantiser.SetStartTime(0);
    m_quantiser.SetEndTime(INT_MAX);
}

// The shared materials go first because their member lists point at overlays owned by the node
// properties.
FwdScene::~FwdScene()
{
    m_sharedMaterials.clear();
    m_nodeProperties.clear();
    // The copies go with their records, before the root they hang below.
    ClearChildNodes();
    m_node.ClearChildren();
}

// --- time ------------------------------------------------------------------

void FwdScene::WriteTimeController(Scenegraph::LWSSceneRootNode& root)
{
    // Maps the clock's input to scene time with two keys: loop start at time 0 and loop end at the
    // far key. A track with fewer than two keys is left as it is.
    Core::Keyframe* track = root.m_timeController.GetTrack();
    if (track && track->GetNumKeys() >= 2) {
        Core::KeyframeKey* first = track->GetKey(0);
        Core::KeyframeKey* second = track->GetKey(1);
        if (first && second) {
            first->SetTime(0.0f);
            first->m_values[0] = m_loopStart;
            const float difference = m_loopEnd - m_loopStart;
            // The absolute difference keeps the key time from going negative when the loop runs
            // backwards. At speed 1, start 10 and end 40 put the second key at 30 with value 40;
            // start 40 and end 10 also put it at 30, but with value 10, so the scene plays in
            // reverse.
            const float length = std::fabs(difference) * m_playbackSpeed;
            second->SetTime(length);
            second->m_values[0] = m_loopEnd;
        }
        // Mode 0, "Repeat", loops the track on both sides of its keys; every other mode holds the
        // value of the nearest key, so before the first key the scene rests at loop start and
        // after the second at loop end.
        const int32_t behaviour = m_loopMode == 0 ? Core::kKeyframeRepeat : Core::kKeyframeConstant;
        track->SetPreBehaviour(behaviour);
        track->SetPostBehaviour(behaviour);
    }
    root.m_timeController.Input().AddLink(&m_quantiser);
    // The length of one frame at the locked rate: 25 gives 0.04. A rate of 0 or less counts as 1,
    // which avoids a division by zero.
    m_quantiser.m_step = m_lockToFrameRate != 0 ? 1.0f / float(std::max(m_lockedFrameRate, 1)) : 0.0f;
}

// --- the node's cycle ---------------------------------------------------------

bool FwdScene::Activate()
{
    FwdBaseNode::Activate();
    // Edits made before activation only left the dirty mark; one pass now writes them all, however
    // many there were.
    if (m_settingsDirty) {
        ApplySubNodeSettings(nullptr);
        m_settingsDirty = false;
    }
    // From here on, edits of shared materials are pushed to their members and
    // RegisterMaterialInputs has the layer's graph linked again. While a document is being read
    // both are held back.
    m_activated = true;
    return true;
}

// Runs every frame: writes pending settings first, then the clock, the time range and the enabled
// state of each copy. The latter are written without a dirty mark, so changes of visibility, loop
// or camera use show in the next frame.
void FwdScene::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    if (m_settingsDirty) {
        ApplySubNodeSettings(nullptr);
        m_settingsDirty = false;
    }
    // The root alone maps time for the scene; RefreshSubNodes clears the same flag on the copies,
    // so they do not map it a second time.
    m_node.m_remapsChildTime = 1;
    WriteTimeController(m_node);
    const int32_t start = GetTime().GetStart();
    const int32_t end = GetTime().GetEnd();
    m_node.SetStartTime(start);
    m_node.SetEndTime(end);
    for (int32_t i = 0; i < GetNumChildNodes(); ++i) {
        ChildNode* record = GetChildNode(i);
        Scenegraph::BaseNode* copy = CopyOf(record);
        if (!copy) continue;
        copy->SetStartTime(start);
        copy->SetEndTime(end);
        // A copy shows when both its own record and this node are visible. The camera and light
        // switches can then only take that away, not turn on a hidden copy. EnableCopy is called
        // in either case, so a copy comes back when its condition holds again.
        bool enabled = record->m_visible && GetVisible();
        if ((IsCamera(copy) && m_useCameras == 0) || (IsLight(copy) && m_useLights == 0)) enabled = false;
        EnableCopy(copy, enabled);
    }
}

void FwdScene::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // The root to write can be the given target instead of the node's own, so the steps below go
    // through this reference and not through m_node.
    Scenegraph::LWSSceneRootNode& root = FXBase::ApplyTargetOf<Scenegraph::LWSSceneRootNode>(target, m_node);
    root.m_remapsChildTime = 1;
    // Tested here although WriteTimeController tests the track too: that method links the
    // quantiser in any case, and a root without a track is to be left unlinked.
    if (root.m_timeController.GetTrack()) WriteTimeController(root);
    root.SetStartTime(GetTime().GetStart());
    root.SetEndTime(GetTime().GetEnd());
    // Set again because WriteTimeController, which also does it, was skipped if the root has no
    // track.
    m_quantiser.m_step = m_lockToFrameRate != 0 ? 1.0f / float(std::max(m_lockedFrameRate, 1)) : 0.0f;
    RefreshSubNodes(nullptr);
}

// Prepares the copies of this node or, when given, of an instance with its own child records. Time
// range, animation set and settings come from this node in both cases; only the copies written to
// differ.
void FwdScene::RefreshSubNodes(FXBase::Node* instance)
{
    FXBase::Node& owner = instance ? *instance : *this;
    for (int32_t i = 0; i < owner.GetNumChildNodes(); ++i) {
        Scenegraph::BaseNode* copy = CopyOf(owner.GetChildNode(i));
        if (!copy) continue;
        copy->SetStartTime(GetTime().GetStart());
        copy->SetEndTime(GetTime().GetEnd());
        // The copies leave the mapping of time to the root and name it as the owner of their time,
        // also when they belong to an instance.
        copy->m_remapsChildTime = 0;
        copy->m_timeOwner = &m_node;
        // The stored transforms belong to Scenegraph::Node, so other kinds of copy are passed over
        // before the cast.
        if (copy->IsKindOf(Scenegraph::Node::kTypeId))
            static_cast<Scenegraph::Node*>(copy)->SelectStoredTransform(m_animationSet);
    }
    ApplySubNodeSettings(instance);
}

// False as soon as the scene or any one object has a shader resource of its own, since such a
// shader may keep what it writes from one frame to the next. Spline records have no shader and do
// not count.
bool FwdScene::DrawsAfreshEachFrame() const
{
    if (m_shaderResource) return false;
    return std::none_of(m_nodeProperties.begin(), m_nodeProperties.end(), [](const auto& record) {
        const auto* object = dynamic_cast<const ObjectNodeProperty*>(record.get());
        return object && object->m_shaderResource;
    });
}

// Shows " : " and the file's bare name, so "shots/intro.lws" reads " : intro". Without a scene, or
// with a resource that is no BaseSceneResource, the text is empty.
std::string FwdScene::GetDescription() const
{
    auto* scene = dynamic_cast<FXBase::BaseSceneResource*>(m_sceneResource);
    if (!scene) return std::string();
    return " : " + BaseName(scene->GetFileName());
}

void FwdScene::ListActions(std::vector<FXBase::NodeAction>& actions)
{
    for (const char* name : {kCreateNodes, kAppendDummy, kAppendEmitter, kBake}) {
        FXBase::NodeAction action;
        action.m_name = name;
        action.m_flag1 = 1;
        action.m_flag2 = 0;
        // The bake is the one action listed with 0 here; it is also the one that RunAction hands
        // the owner window to.
        action.m_value = name == kBake ? 0 : 1;
        actions.push_back(action);
    }
}

void FwdScene::RunAction(const std::string& name, void* ownerWindow)
{
    // Compared by text, not by address, so the name may come from anywhere; an unknown name does
    // nothing.
    if (name == kCreateNodes) CreateNodesFromScene();
    else if (name == kAppendDummy) AppendDummyNodes();
    else if (name == kAppendEmitter) AppendMeshEmitterNodes();
    else if (name == kBake) BakeToObjAndMdd(ownerWindow);
}

// --- properties -------------------------------------------------------------

bool FwdScene::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    // The material groups are asked before the property is looked at, because they have answers of
    // their own and the first one that answers ends the search. They also see requests that carry
    // no property.
    for (const auto& record : m_nodeProperties)
        if (auto* object = dynamic_cast<ObjectNodeProperty*>(record.get()))
            for (const auto& overlay : object->m_overlays)
                if (overlay->GetGroup().DescribeProperty(request)) return true;
    for (const auto& shared : m_sharedMaterials)
        if (shared->m_overlay->GetGroup().DescribeProperty(request)) return true;
    FXBase::Property* property = request.m_property;
    if (!property) return FwdBaseNode::DescribeProperty(request);
    const std::string& name = property->GetName();
    if (request.m_code == R::REQUEST_LIST_ENTRIES &&
        (name == kSceneColourUvSet || name == kSceneDiffuseUvSet)) {
        for (const auto& record : m_nodeProperties) {
            // Every object group has properties of these names, so the right record is found by
            // the identity of the property's parent group.
            if (record->m_group != property->GetParentGroup()) continue;
            const Fwd::ObjectNode* object = ObjectCopyOf(FindChildNode(record->m_key));
            const Fwd::ObjectLayer* layer = object ? object->GetCurrentLayer() : nullptr;
            // An object without a current layer still counts as answered, with an empty list.
            if (!layer) return true;
            // Unnamed sets are left out but the others keep their number: with names only in
            // places 1 and 3, the list offers 1 and 3. The number is what the setting stores and
            // ApplyToSubNode hands to the copy.
            for (int32_t set = 0; set < 4; ++set)
                if (!layer->m_uvSetNames[set].empty())
                    request.m_listEntries.push_back({set, std::to_string(set), layer->m_uvSetNames[set]});
            return true;
        }
    }
    if (request.m_code == R::REQUEST_LIST_ENTRIES && name == kAnimationSet) {
        // An FBX scene offers its takes by number; every other scene the
        // single default set of the table.
        std::vector<std::string> sets;
        const auto* sceneFile = dynamic_cast<const SceneFileResource*>(m_sceneResource);
        if (sceneFile && sceneFile->GetKind() == SceneFileKind::Fbx && sceneFile->GetParsedFile())
            sceneFile->GetParsedFile()->GetAnimationSetNames(sets);
        if (!sets.empty()) {
            // The takes replace whatever entries the request already holds, so the default set is
            // not listed beside them.
            request.m_listEntries.clear();
            for (size_t i = 0; i < sets.size() && i <= size_t(INT32_MAX); ++i)
                request.m_listEntries.push_back({int32_t(i), std::to_string(i), sets[i]});
            return true;
        }
    }
    // The rate can be edited only while the lock is on; a lock property that cannot be found
    // counts as off.
    if (request.m_code == R::REQUEST_ENABLED && name == kLockedFrameRate) {
        const auto* lock = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kSceneAttributes, kLockToFrameRate));
        request.m_enabled = lock && lock->GetChannelValue(0) != 0.0f;
        return true;
    }
    // The parent group is tested as well because each object's group also has a "Shader", which is
    // not meant here.
    if (request.m_code == R::REQUEST_FLAG15 && (name == kSceneProperty || name == kSceneShader) &&
        property->GetParentGroup() && property->GetParentGroup()->GetName() == kSceneAttributes) {
        request.m_flag15 = false;
        return true;
    }
    // The rows answer before the sub-node groups' table, as the type's own.
    if (request.m_code != R::REQUEST_CHANNEL_NAMES
        && (FXBase::DescribePropertyRows(*this, request) || AnswerFromTable(request, NodeGroupAnswers())))
        return true;
    // Takes whatever no table answered, and requests for channel names, which are kept from the
    // tables on purpose.
    return FwdBaseNode::DescribeProperty(request);
}

// Sorts a change by its group and name. Two changes act at once, a new scene and a material
// reload; the rest leave a dirty mark for the next Update. The base class hears of the change
// after this node has dealt with it.
int FwdScene::OnPropertyChanged(FXBase::Property* property)
{
    if (!property) return 0;
    // Comes before the branches, which read members bound to the properties, such as
    // m_sceneResource and m_reloadMaterials.
    property->Evaluate(0.0f, true);
    // While RebuildNodeGroups creates properties and fills them with earlier values, the changes
    // it causes end here. It evaluates and applies everything itself when it is done.
    if (m_rebuildingGroups) return 0;
    const std::string& name = property->GetName();
    const FXBase::PropertyGroup* group = property->GetParentGroup();
    const std::string groupName = group ? group->GetName() : std::string();
    // An edit counts as shared only on an activated node and only when it is not one of the copies
    // made by the push, pull or rebuild steps, which would otherwise call one another in a circle.
    const bool sharedEdit = !m_buildingSharedMaterials && m_activated && GroupBelow(property, kSharedMaterials);
    if (sharedEdit) {
        PushSharedMaterials();
        m_settingsDirty = true;
    } else if (groupName == kSceneAttributes && name == kSceneProperty) {
        // The copies have to exist first: RebuildNodeGroups walks the child records and reads
        // model, layer and materials from the copies.
        RebuildSubNodes();
        RebuildNodeGroups();
    } else if (groupName == kSceneAttributes && name == kSceneReloadMaterials) {
        // Works like a button: a value other than 0 reloads once, and the property and its member
        // then return to 0. Should the reset arrive here as a change of its own, it finds 0 and
        // does nothing.
        if (m_reloadMaterials != 0) {
            ReloadMaterials();
            if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) number->SetChannelValueInt(0, 0);
            m_reloadMaterials = 0;
        }
    } else if (groupName != kSceneAttributes && groupName != "Transform") {
        // Groups other than "Attributes" and "Transform" hold settings of sub-nodes and materials,
        // which reach the copies through ApplySubNodeSettings.
        m_settingsDirty = true;
    } else if (name == kSceneShader) {
        m_settingsDirty = true;
    }
    const int result = FwdBaseNode::OnPropertyChanged(property);
    // An edit inside an object's "Materials" may concern the member a shared material mirrors, so
    // the shared group is brought up to date. This is skipped for shared edits, which have just
    // gone the other way.
    if (!sharedEdit && !m_buildingSharedMaterials)
        if (const FXBase::PropertyGroup* material = GroupBelow(property, kMaterials)) PullSharedMaterial(material);
    return result;
}

// --- sub-nodes --------------------------------------------------------------

Scenegraph::Node* FwdScene::FindSceneRoot() const
{
    // A BaseSceneResource answers alone, even with a null root; the parsed file is asked only when
    // the resource is of the other class.
    if (auto* scene = dynamic_cast<FXBase::BaseSceneResource*>(m_sceneResource)) return scene->GetScene();
    // A Cinema 4D or FBX scene: the root its parsed file built the nodes under.
    auto* sceneFile = dynamic_cast<SceneFileResource*>(m_sceneResource);
    return sceneFile && sceneFile->GetParsedFile() ? sceneFile->GetParsedFile()->GetRootNode() : nullptr;
}

// Replaces all child records with copies of the current scene's nodes. It saves what belongs to
// the user, drops the old copies, gives every scene node a key, copies the nodes, points
// references between them at the copies and lays the graph out. Without a scene root or loader
// handler the node ends up with no sub-nodes, but its graph is still rebuilt and the document
// told.
void FwdScene::RebuildSubNodes()
{
    struct Saved {
        std::string m_name;
        std::string m_key;
        std::vector<FXBase::ChildLink> m_childLinks;
        std::vector<FXBase::InputLink> m_inputLinks;
        bool m_visible = true;
        GraphRect m_rect;
    };
    // Held by value because ClearChildNodes removes the records. Links derived from the scene are
    // not saved, as they are made afresh from the new nodes.
    std::vector<Saved> saved;
    for (int32_t i = 0; i < GetNumChildNodes(); ++i) {
        const ChildNode* record = GetChildNode(i);
        saved.push_back({record->m_name, record->m_uid, record->m_childLinks, record->m_inputLinks,
                         record->m_visible, record->m_rect});
    }
    m_node.ClearChildren();
    ClearChildNodes();
    // Filled again below under the new keys; RebuildNodeGroups reads it for the default
    // subdivision level.
    m_subpatchLevels.clear();

    auto* resource = dynamic_cast<FXBase::BaseSceneResource*>(m_sceneResource);
    auto* sceneFile = dynamic_cast<SceneFileResource*>(m_sceneResource);
    Scenegraph::Node* sceneRoot = FindSceneRoot();
    Fwd::ObjectLoaderHandler* handler = resource     ? resource->GetLoaderHandler()
                                        : sceneFile ? sceneFile->GetLoaderHandler()
                                                    : nullptr;
    if (sceneRoot && handler) {
        // A LightWave scene names its items by their ids; the nodes of other
        // scenes carry their unique paths.
        TessarineResource::LwsScene* scene = resource ? resource->GetScene() : nullptr;
        std::vector<Scenegraph::BaseNode*> sceneNodes;
        CollectDepthFirst(sceneRoot, sceneNodes);
        // Each scene node's key: the id the scene file gives the item, so
        // that the same scene read again gives the same keys.
        std::map<const Scenegraph::BaseNode*, std::string> keys;
        std::map<std::string, int32_t> used;
        // All keys are assigned before any node is copied, since child and input links name nodes
        // whose copies come later.
        for (size_t i = 0; i < sceneNodes.size(); ++i) {
            const TessarineResource::LwsItem* item = scene ? scene->FindItem(sceneNodes[i]) : nullptr;
            const auto* named = dynamic_cast<const Scenegraph::Node*>(sceneNodes[i]);
            // The first rule that fits gives the key: "Scene" for the root, the item's id in a
            // LightWave scene, the unique path in other scenes, else the position in the walk,
            // such as "#7". That last kind stays the same only as long as the nodes before it do.
            std::string key = sceneNodes[i] == sceneRoot                   ? "Scene"
                              : item && !item->m_itemIdText.empty()       ? item->m_itemIdText
                              : !scene && named && !named->GetUniquePath().empty() ? named->GetUniquePath()
                                                                          : "#" + std::to_string(i);
            // Makes repeated keys distinct in walk order: three nodes with the id "Lamp" become
            // "Lamp", "Lamp.1" and "Lamp.2".
            if (const int32_t n = used[key]++; n > 0) key += "." + std::to_string(n);
            keys[sceneNodes[i]] = key;
        }
        std::map<Scenegraph::BaseNode*, Scenegraph::Node*> copies;
        for (Scenegraph::BaseNode* baseNode : sceneNodes) {
            auto* sceneNode = dynamic_cast<Scenegraph::Node*>(baseNode);
            auto* record = new ChildNode();
            record->m_name = sceneNode ? sceneNode->GetName() : std::string();
            record->m_uid = keys[baseNode];
            record->m_rect = {0, 0, 140, 22};
            Scenegraph::Node* copy = handler->CopySceneNode(sceneNode);
            // A node that cannot be copied loses its record, but its children are still visited in
            // their own turn. Links that name its key find no record later and are passed over by
            // the layout.
            if (!copy) {
                TESS_LOG(2, kSource, "childNode->m_lightwaveNode") << "unable to copy scene node " << record->m_name;
                delete record;
                continue;
            }
            // The copy stands alone; its place in the hierarchy is kept as links by key in the
            // record, taken below from the scene node and not from the copy.
            copy->ClearChildren();
            copy->ClearParents();
            copies[baseNode] = copy;
            // Just LightWave items carry a subpatch level; for other nodes no entry is made and
            // the level counts as 0.
            if (const TessarineResource::LwsItem* item = scene ? scene->FindItem(baseNode) : nullptr)
                m_subpatchLevels[record->m_uid] = item->m_subpatchLevel;
            record->m_lightwaveNode = new FXBase::OwnedRuntimeNodeBinding(copy);
            // Applied at once, so an unwanted camera or light is already off before the first
            // Update, which repeats the test every frame.
            if ((m_useCameras == 0 && IsCamera(copy)) || (m_useLights == 0 && IsLight(copy))) EnableCopy(copy, false);
            record->m_colour = ObjectColour(baseNode);
            record->m_info = SubNodeInfo(record->m_name, copy);
            for (uint32_t c = 0; c < baseNode->GetNumChildren(); ++c)
                if (Scenegraph::BaseNode* child = baseNode->GetChild(c))
                    record->m_sceneChildLinks.push_back({GetGuid(), keys[child]});
            Scenegraph::NodeInputList inputs;
            baseNode->GetLinkableInputs(inputs);
            for (uint32_t n = 0; n < inputs.GetCount(); ++n) {
                if (!inputs[n]) continue;
                for (uint32_t l = 0; l < inputs[n]->GetNumLinks(); ++l) {
                    auto* linked = dynamic_cast<Scenegraph::Node*>(inputs[n]->GetLink(l).m_node);
                    // A link to a node outside the scene is dropped. Asking with count first also
                    // keeps the lookup on the next lines from adding an empty key for it.
                    if (!linked || !keys.count(linked)) continue;
                    FXBase::InputLink link;
                    link.m_guid = GetGuid();
                    link.m_childId = keys[linked];
                    link.m_inputName = inputs[n]->GetName() ? inputs[n]->GetName() : "";
                    record->m_sceneInputLinks.push_back(link);
                }
            }
            // A node with the same key as before gets back its added links, visibility and
            // position. The scene's own links sit in separate lists, so nothing is doubled.
            for (const Saved& old : saved) {
                if (old.m_key.empty() || old.m_key != record->m_uid) continue;
                record->m_childLinks.insert(record->m_childLinks.end(), old.m_childLinks.begin(), old.m_childLinks.end());
                record->m_inputLinks.insert(record->m_inputLinks.end(), old.m_inputLinks.begin(), old.m_inputLinks.end());
                record->m_visible = old.m_visible;
                record->m_rect = old.m_rect;
            }
            AddChildNode(record);
        }
        // References between scene nodes point at the copies.
        auto copyOf = [&](Scenegraph::BaseNode* node) -> Scenegraph::BaseNode* {
            if (!node) return nullptr;
            // Null stays null, and a node without a copy is logged and becomes null, so that no
            // copy refers back to a node of the loaded scene through these fields.
            const auto found = copies.find(node);
            if (found != copies.end()) return found->second;
            TESS_LOG(2, kSource, "goalIdx != -1") << "a scene node refers to a node outside its scene";
            return nullptr;
        };
        // A second pass, because a goal, target or pole may be a node that was copied after the
        // one that refers to it.
        for (auto& [sceneNode, copy] : copies) {
            auto* source = static_cast<Scenegraph::Node*>(sceneNode);
            copy->m_goalNode = copyOf(source->m_goalNode);
            copy->m_positionSource = copyOf(source->m_positionSource);
            if (const Scenegraph::ChannelFollow* follow = source->FindChannelFollow())
                copy->GetChannelFollow() = *follow;
            for (int k = 0; k < 3; ++k) copy->m_followNodes[k] = copyOf(source->m_followNodes[k]);
            const Scenegraph::NodeInput* targets = source->FindTargetNodeInput();
            // The copy's target links are emptied before the copies are linked in, so none of them
            // still names a node of the loaded scene. When neither side has a target input,
            // nothing is touched.
            if (targets || copy->FindTargetNodeInput()) copy->TargetNodeInput().ClearLinks();
            for (uint32_t l = 0; targets && l < targets->GetNumLinks(); ++l)
                if (Scenegraph::BaseNode* target = copyOf(targets->GetNode(l)))
                    copy->TargetNodeInput().AddLink(target);
            copy->SetPoleNode(copyOf(source->GetPoleNode()));
            if (copy->IsKindOf(Fwd::ObjectNode::kTypeId) && source->IsKindOf(Fwd::ObjectNode::kTypeId))
                static_cast<Fwd::ObjectNode*>(copy)->SetDefaultSkeletonRoot(
                    copyOf(static_cast<Fwd::ObjectNode*>(source)->GetDefaultSkeletonRoot()));
            // A spring node that is not the scene's is kept as it is.
            if (const Scenegraph::WSpringData* springs = std::as_const(*source).GetWSpringData()) {
                *copy->GetWSpringData() = *springs;
                // The data was just copied with the scene's pointers in it. copyOf is not used
                // here because it would log an outside node and turn it into null.
                for (Scenegraph::BaseNode*& spring : copy->GetWSpringData()->m_nodes)
                    if (const auto found = copies.find(spring); found != copies.end()) spring = found->second;
            }
            // A spline entry whose node is not the scene's keeps it.
            if (copy->IsKindOf(TessarineResource::SplineDeformerNode::kTypeId))
                for (TessarineResource::SplineControlPoint& point :
                     static_cast<TessarineResource::SplineDeformerNode*>(copy)->m_controlPoints)
                    if (const auto found = copies.find(point.m_node); found != copies.end()) point.m_node = found->second;
        }
        // The layout finds children by key, so the maps have to know the new records before it
        // starts.
        RebuildChildNodeMaps();
        if (GetNumChildNodes() > 0) {
            int32_t x = 180;
            int32_t y = 60;
            // The first record is the scene root's unless that could not be copied. It keeps the
            // position it was created with, and its children start at 180, 60.
            LayoutSubNodes(GetChildNode(0), x, y);
        }
        for (int32_t i = 0; i < GetNumChildNodes(); ++i) {
            ChildNode* record = GetChildNode(i);
            // The layout has just moved every record below the first, so saved positions are put
            // back after it. Name and key both have to match here: an item that kept its id but
            // was renamed stays where the layout put it.
            for (const Saved& old : saved)
                if (old.m_name == record->m_name && old.m_key == record->m_uid) record->m_rect = old.m_rect;
            record->CollectInputSlots(false);
        }
    }
    // Also reached without a scene, when the maps have to forget the records that were removed.
    RebuildChildNodeMaps();
    // These inputs fed material overlays of the copies just removed. The inputs are deleted and
    // the list emptied together, so no deleted one stays listed; RegisterMaterialInputs fills the
    // list again.
    Core::DeleteOwned(m_node.m_channelInputs);
    m_node.m_channelInputs.SetCount(0);
    // A node that is in no layer has no graph to rebuild and nobody to tell.
    if (FXBase::Layer* layer = GetLayer()) {
        if (FXBase::Node* layerRoot = layer->FindRootNode()) layerRoot->RebuildGraph();
        if (FXBase::Document* document = FXBase::Document::GetCurrentDocument()) {
            FXBase::LayerChangeEvent change;
            change.m_layer = layer;
            document->SendEvent(change);
        }
    }
}

// The width the children of a node need side by side: 10 for each link plus at least 140 for its
// record. A leaf gives 0, a node with two leaves 300, and a parent with just that node 310. A link
// without a record still adds its 10.
int32_t FwdScene::SubNodeTreeWidth(ChildNode* node)
{
    int32_t width = 0;
    for (const FXBase::ChildLink& link : node->m_sceneChildLinks) {
        width += 10;
        if (ChildNode* child = FindChildNode(link.m_subNodeId)) width += std::max(SubNodeTreeWidth(child), 140);
    }
    return width;
}

// Places the children of a node, not the node itself. Both coordinates are changed for the caller:
// on return y lies below everything that was placed, which is how the next row learns where to
// start.
void FwdScene::LayoutSubNodes(ChildNode* node, int32_t& x, int32_t& y)
{
    const bool isRoot = GetNumChildNodes() > 0 && node == GetChildNode(0);
    int32_t maxY = y;
    for (const FXBase::ChildLink& link : node->m_sceneChildLinks) {
        ChildNode* child = FindChildNode(link.m_subNodeId);
        if (!child) continue;
        // At least 140, the width of one record: a leaf takes 130 + 10, and a child with two
        // leaves of its own 300 + 10.
        const int32_t width = std::max(SubNodeTreeWidth(child), 130) + 10;
        child->m_rect = {x, y, x + 140, y + 22};
        // Children of the root are stacked in rows, with their own children to the right; deeper
        // levels run from left to right with their children beneath. A leaf at y 60 reports 102
        // back, so the next row under the root starts at 106.
        int32_t childX = isRoot ? x + 140 : x + 10;
        int32_t childY = y + 42;
        LayoutSubNodes(child, childX, childY);
        maxY = std::max(maxY, childY);
        if (isRoot) y = childY + 4;
        else x += width;
    }
    y = maxY;
}

// --- settings groups ------------------------------------------------------------

void FwdScene::RebuildNodeGroups()
{
    // Keeps OnPropertyChanged quiet until all groups are complete; it would otherwise react to
    // each value filled in below.
    m_rebuildingGroups = true;
    if (FXBase::PropertyGroup* old = FindGroup(kSharedMaterials)) RemoveAndReleaseGroup(old);
    if (FXBase::PropertyGroup* old = FindGroup(kNodes)) RemoveAndReleaseGroup(old);
    // The earlier records are kept aside until the end of the method. Their references keep the
    // removed groups alive, so values can still be read from them.
    std::vector<std::unique_ptr<NodeProperty>> previous = std::move(m_nodeProperties);
    m_nodeProperties.clear();
    auto* nodes = new FXBase::PropertyGroup();
    nodes->SetName(kNodes);
    AddGroup(nodes);
    nodes->Release(); // the manager holds it

    auto findPrevious = [&](const std::string& key, uint32_t kind) -> NodeProperty* {
        // Key and kind both have to match, which the cast to ObjectNodeProperty below depends on.
        for (const auto& record : previous)
            if (record->m_key == key && record->GetNodeKind() == kind) return record.get();
        return nullptr;
    };
    // The value, keys and modifiers of the earlier record's namesake.
    auto carry = [](FXBase::Property* into, const NodeProperty* from) {
        // Does nothing for a new sub-node or for a setting the earlier group did not have, which
        // then keeps its default.
        if (!into || !from || !from->m_group) return;
        if (const FXBase::Property* old = from->m_group->FindProperty(into->GetName())) old->CopyTo(into);
    };
    int32_t index = 0;
    for (int32_t i = 0; i < GetNumChildNodes(); ++i) {
        ChildNode* record = GetChildNode(i);
        Scenegraph::BaseNode* copy = CopyOf(record);
        if (!copy) continue;
        char title[512];
        // The number counts every copy, also cameras and lights that get no group, so the titles
        // may skip numbers: with an object, a camera and an object they are "0: ..." and "2: ...".
        // A very long name is cut to fit the buffer.
        std::snprintf(title, sizeof(title), "%d: %s", index++, record->m_name.c_str());
        // An object whose model is not there gets no group, since layer and materials could not be
        // described.
        if (Fwd::ObjectNode* object = ObjectCopyOf(record); object && object->GetObject()) {
            auto* before = static_cast<ObjectNodeProperty*>(findPrevious(record->m_uid, Fwd::ObjectNode::kTypeId));
            auto settings = std::make_unique<ObjectNodeProperty>();
            settings->m_key = record->m_uid;
            auto* group = new FXBase::PropertyGroup();
            group->SetName(title);
            nodes->AddSubGroup(group);
            settings->m_group = group; // the record's reference
            const auto found = m_subpatchLevels.find(record->m_uid);
            const int32_t level = found == m_subpatchLevels.end() ? 0 : found->second;
            // The scene's subpatch level less 3, but not below 0, is the default for subdivision
            // and smoothing: 6 gives 3, while 2 or a missing level gives 0.
            const std::string levels = std::to_string(std::max(level - 3, 0));
            const Fwd::ObjectLayer* layer = object->GetCurrentLayer();
            settings->m_colourTextureUvSet = layer ? int32_t(layer->m_diffuseUvChannel) : 0;
            settings->m_diffuseTextureUvSet = layer ? int32_t(layer->m_ambientUvChannel) : 0;
            // The properties keep the addresses of this record's fields. The record lives on the
            // heap, so moving its owning pointer into m_nodeProperties leaves them valid.
            ObjectNodeProperty& s = *settings;
            FXBase::Property* shader = group->AddResourceProperty(kSceneShader, "0", &s.m_shaderResource);
            FXBase::Property* subpatch = group->AddFloatProperty("Subpatch Distance", "15", &s.m_subpatchDistance);
            FXBase::PropertyNumber* shadows = group->AddIntProperty(kCastsShadows, "1", &s.m_castsShadows);
            FXBase::PropertyNumber* lit = group->AddIntProperty(kLit, "1", &s.m_lit);
            FXBase::PropertyNumber* normalMap = group->AddIntProperty(kNormalMapMode, "1", &s.m_normalMapMode);
            FXBase::Property* visible = group->AddFloatProperty("Visible", "1", &s.m_visible);
            FXBase::PropertyNumber* subdivision = group->AddIntProperty("Subdivision Levels", levels, &s.m_subdivisionLevels);
            FXBase::Property* smoothing = group->AddFloatProperty("Smoothing Iterations", levels, &s.m_smoothingIterations);
            carry(group->AddIntProperty(kTessellationEnabled, "0", &s.m_tessellationEnabled), before);
            carry(group->AddFloatProperty("Max Tessellation Factor", "16", &s.m_maxTessellationFactor), before);
            carry(group->AddFloatProperty("Subdivision Distance", "15", &s.m_subdivisionDistance), before);
            carry(group->AddIntProperty(kSceneColourUvSet, std::to_string(s.m_colourTextureUvSet),
                                        &s.m_colourTextureUvSet),
                  before);
            carry(group->AddIntProperty(kSceneDiffuseUvSet, std::to_string(s.m_diffuseTextureUvSet),
                                        &s.m_diffuseTextureUvSet),
                  before);
            FXBase::PropertyNumber* lightmapWidth = group->AddIntProperty("Lightmap Width", "256", &s.m_lightmapWidth);
            FXBase::PropertyNumber* lightmapHeight = group->AddIntProperty("Lightmap Height", "256", &s.m_lightmapHeight);
            // An object that brings a track of its own for this value keeps it: the two settings
            // are then not offered, and ApplyToSubNode tests the same flag before it writes.
            s.m_hasFertilizer = object->m_fertilizerTime.GetTrack() == nullptr;
            if (s.m_hasFertilizer) {
                carry(group->AddFloatProperty("Fertilizer Value", "1", &s.m_fertilizerValue), before);
                carry(group->AddFloatProperty("Fertilizer Back Value", "0", &s.m_fertilizerBackValue), before);
            }
            carry(group->AddFloatProperty("Normal Smoothing", "1", &s.m_normalSmoothing), before);
            if (before) {
                // These whole-number settings take over the earlier record's current value in
                // channel 0, where carry copies the property as a whole.
                const auto* p = before;
                const std::pair<FXBase::PropertyNumber*, int32_t> kept[] = {
                    {shadows, p->m_castsShadows},     {lit, p->m_lit},
                    {normalMap, p->m_normalMapMode},  {subdivision, p->m_subdivisionLevels},
                    {lightmapWidth, p->m_lightmapWidth}, {lightmapHeight, p->m_lightmapHeight},
                };
                for (const auto& [property, value] : kept)
                    if (property) property->SetChannelValueInt(value, 0);
                carry(subpatch, before);
                carry(visible, before);
                carry(smoothing, before);
                // A resource property is set from text that holds the resource's id, the same form
                // as its default "0".
                if (p->m_shaderResource && shader) shader->FromText(std::to_string(p->m_shaderResource->GetId()).c_str());
            }
            s.m_materials = DescribeObjectMaterials(object->GetObject());
            if (!s.m_materials.empty()) {
                auto* materials = new FXBase::PropertyGroup();
                materials->SetName(kMaterials);
                materials->SetExpanded(false);
                group->AddSubGroup(materials);
                materials->Release(); // the object group holds it
                // Lets the new groups take over values of earlier ones. These are plain pointers
                // into the earlier record, another reason why it is kept until the end.
                std::vector<FXBase::MaterialOverlay*> earlier;
                if (before)
                    for (const auto& overlay : before->m_overlays) earlier.push_back(overlay.get());
                // A model of a hundred thousand materials takes seconds here:
                // a quit request leaves the rest without their groups.
                for (const auto& material : s.m_materials) {
                    if (Platform::IsQuitRequested()) break;
                    FXBase::MaterialOverlay* overlay = FXBase::MaterialOverlay::Create(material.get(), this, materials, earlier);
                    if (!overlay) continue;
                    if (FXBase::PropertyGroup* own = overlay->GetGroup().GetGroup()) own->SetExpanded(false);
                    s.m_overlays.emplace_back(overlay);
                }
            }
            m_nodeProperties.push_back(std::move(settings));
        } else if (copy->IsKindOf(Scenegraph::SplineNode::kTypeId)) {
            NodeProperty* before = findPrevious(record->m_uid, Scenegraph::SplineNode::kTypeId);
            auto settings = std::make_unique<SplineNodeProperty>();
            settings->m_key = record->m_uid;
            auto* group = new FXBase::PropertyGroup();
            group->SetName(title);
            nodes->AddSubGroup(group);
            // The reference from creating the group passes to the record and is given back in its
            // destructor, so there is no Release here.
            settings->m_group = group;
            carry(group->AddIntProperty(kShowSpline, "1", &settings->m_showSpline), before);
            carry(group->AddIntProperty(kSplineTimeMode, "0", &settings->m_splineTimeMode), before);
            m_nodeProperties.push_back(std::move(settings));
        }
    }
    // The old shared materials point at overlays of the earlier records and so have to go before
    // them. The new ones are then built from the new overlays.
    m_sharedMaterials.clear();
    previous.clear();
    RebuildSharedMaterials();
    // The groups of a large model take seconds to evaluate: a quit request
    // leaves them unevaluated (the document is not played).
    if (!Platform::IsQuitRequested()) {
        RegisterMaterialInputs();
        EvaluateProperties(0.0f, 0.0f);
    }
    m_rebuildingGroups = false;
    // ApplyProperties below writes the settings at once; the mark makes the next Activate or
    // Update write them again.
    m_settingsDirty = true;
    ApplyProperties(GetSceneNode());
}

// Writes one settings record into its copy. It expects the scene's shader to be set already and is
// called by ApplySubNodeSettings for this node's copies as well as for those of an instance.
void FwdScene::ApplyToSubNode(ChildNode* record, NodeProperty* settings)
{
    Scenegraph::BaseNode* copy = CopyOf(record);
    if (!copy || !settings) return;
    auto number = [&](const char* name) {
        return dynamic_cast<FXBase::PropertyNumber*>(settings->m_group ? settings->m_group->FindProperty(name) : nullptr);
    };
    if (auto* object = dynamic_cast<ObjectNodeProperty*>(settings)) {
        if (!copy->IsKindOf(Fwd::ObjectNode::kTypeId)) return;
        auto* node = static_cast<Fwd::ObjectNode*>(copy);
        // An object's own shader replaces the scene's. Without one the call is left out, so the
        // scene's shader stays.
        if (Fwd::Shader* shader = UberShaderResource::GetShaderOf(object->m_shaderResource)) node->SetShader(shader);
        node->m_subpatchDistance = object->m_subpatchDistance;
        node->m_drawOptions[Fwd::ObjectNode::kOptionCastsShadows] = object->m_castsShadows != 0;
        node->m_drawOptions[Fwd::ObjectNode::kOptionLit] = object->m_lit != 0;
        // Clamped before the conversion, because -1 as an unsigned number would become 4294967295
        // levels.
        node->m_subdivisionLevels = uint32_t(std::max(0, object->m_subdivisionLevels));
        node->m_lightmapWidth = std::max(0, object->m_lightmapWidth);
        node->m_lightmapHeight = std::max(0, object->m_lightmapHeight);
        node->m_tessellationEnabled = object->m_tessellationEnabled;
        node->m_colourUVSet = object->m_colourTextureUvSet;
        node->m_diffuseUVSet = object->m_diffuseTextureUvSet;
        // Settings that can be animated are handed over as envelopes made from the property, not
        // as the member's momentary value, so the property has to be found by its name here.
        FXBase::FillEnvelopeFromProperty(number("Visible"), 0, &node->m_visible);
        FXBase::FillEnvelopeFromProperty(number("Smoothing Iterations"), 0, &node->m_smoothingIterations);
        FXBase::FillEnvelopeFromProperty(number("Max Tessellation Factor"), 0, &node->m_maxTessellationFactor);
        if (object->m_hasFertilizer) {
            FXBase::FillEnvelopeFromProperty(number("Fertilizer Value"), 0, &node->m_fertilizerTime);
            FXBase::FillEnvelopeFromProperty(number("Fertilizer Back Value"), 0, &node->m_fertilizerBackTime);
        }
        // The FBX library's scenes keep the facing their files give (double
        // sided), as a "3D Object" does; the other scenes' material groups
        // set it.
        const auto* sceneFile = dynamic_cast<const SceneFileResource*>(m_sceneResource);
        const bool loadedFacing = sceneFile && sceneFile->GetKind() == SceneFileKind::Fbx;
        for (size_t j = 0; j < object->m_overlays.size(); ++j)
            if (Fwd::ObjectNode::MaterialOverlay* material = CopyMaterialOf(*node, j)) {
                if (loadedFacing) {
                    LoadedFacingTarget parameters(material->m_parameters);
                    object->m_overlays[j]->Apply(&parameters);
                } else {
                    MaterialParametersTarget parameters(material->m_parameters);
                    object->m_overlays[j]->Apply(&parameters);
                }
            }
    } else if (auto* spline = dynamic_cast<SplineNodeProperty*>(settings)) {
        // The record was matched by key, so the kind of the copy is tested before the cast, as for
        // objects.
        if (!copy->IsKindOf(Scenegraph::SplineNode::kTypeId)) return;
        auto* node = static_cast<Scenegraph::SplineNode*>(copy);
        node->m_showSpline = spline->m_showSpline != 0;
        node->m_timeMode = spline->m_splineTimeMode;
    }
}

// Writes every setting into the copies of this node or of the given instance. The order matters:
// each object first gets the scene's shader, and ApplyToSubNode may then replace it with the
// object's own.
void FwdScene::ApplySubNodeSettings(FXBase::Node* instance)
{
    FXBase::Node& owner = instance ? *instance : *this;
    owner.RebuildChildNodeMaps();
    Fwd::Shader* shader = UberShaderResource::GetShaderOf(m_shaderResource);
    for (int32_t i = 0; i < owner.GetNumChildNodes(); ++i)
        if (Fwd::ObjectNode* object = ObjectCopyOf(owner.GetChildNode(i))) object->SetShader(shader);
    // The records are this node's and the copies the owner's; the key joins the two. Settings
    // whose key the owner does not have are skipped.
    for (const auto& settings : m_nodeProperties)
        if (ChildNode* record = owner.FindChildNode(settings->m_key)) ApplyToSubNode(record, settings.get());
}

// Builds the root's channel inputs anew, with the overlays of the current copies as targets. It
// has to run again whenever the copies are replaced, because the targets point into them.
void FwdScene::RegisterMaterialInputs()
{
    Core::DeleteOwned(m_node.m_channelInputs);
    m_node.m_channelInputs.SetCount(0);
    for (const auto& record : m_nodeProperties) {
        auto* object = dynamic_cast<ObjectNodeProperty*>(record.get());
        Fwd::ObjectNode* copy = object ? ObjectCopyOf(FindChildNode(object->m_key)) : nullptr;
        if (!copy) continue;
        // Materials of one name, in whichever objects, are fed by one input.
        for (size_t j = 0; j < object->m_overlays.size(); ++j)
            if (Fwd::ObjectNode::MaterialOverlay* material = CopyMaterialOf(*copy, j))
                m_node.RegisterChannelTarget(object->m_overlays[j]->GetName(), &material->m_input);
    }
    // Comes after the registration, so that links can find the inputs just made.
    ResolveInputLinks();
    // An edit on a live node: the graph links the new inputs again (a
    // document being read is linked once it is complete).
    if (FXBase::Layer* layer = m_activated ? GetLayer() : nullptr)
        if (FXBase::Node* layerRoot = layer->FindRootNode()) layerRoot->RebuildGraph();
}

// --- shared materials ------------------------------------------------------------

void FwdScene::RebuildSharedMaterials()
{
    // Creating the overlays and copying values into them changes properties; the flag keeps
    // OnPropertyChanged from taking that for a user's edit and pushing or pulling half-built
    // materials.
    m_buildingSharedMaterials = true;
    if (FXBase::PropertyGroup* old = FindGroup(kSharedMaterials)) RemoveAndReleaseGroup(old);
    m_sharedMaterials.clear();
    auto* shared = new FXBase::PropertyGroup();
    shared->SetName(kSharedMaterials);
    shared->SetExpanded(false);
    // The shared material of each name, found by name: a model of a hundred
    // thousand materials was a quadratic search.
    std::unordered_map<std::string_view, SharedMaterial*> byName;
    for (const auto& record : m_nodeProperties) {
        auto* object = dynamic_cast<ObjectNodeProperty*>(record.get());
        if (!object) continue;
        for (size_t j = 0; j < object->m_overlays.size() && j < object->m_materials.size(); ++j) {
            if (Platform::IsQuitRequested()) break;
            FXBase::MaterialOverlay* member = object->m_overlays[j].get();
            // The first material of a name creates the shared entry and later ones just join it.
            // Materials "Paint", "Glass" and "Paint" give two entries, of which "Paint" has two
            // members.
            if (const auto found = byName.find(member->GetName()); found != byName.end()) {
                found->second->m_members.push_back(member);
                continue;
            }
            // No earlier overlays are passed: the values come from the first member, copied in
            // below, and that member has already taken over the earlier ones.
            FXBase::MaterialOverlay* overlay =
                FXBase::MaterialOverlay::Create(object->m_materials[j].get(), this, shared, {});
            if (!overlay) continue;
            if (FXBase::PropertyGroup* own = overlay->GetGroup().GetGroup()) own->SetExpanded(false);
            auto entry = std::make_unique<SharedMaterial>();
            entry->m_overlay.reset(overlay);
            entry->m_overlay->CopyFrom(member);
            entry->m_members.push_back(member);
            // The map's key is a view of a name, so it is taken from the entry's own overlay,
            // which m_sharedMaterials keeps alive for as long as the map is used.
            byName.emplace(entry->m_overlay->GetName(), entry.get());
            m_sharedMaterials.push_back(std::move(entry));
        }
    }
    // Added to the node once it is filled; the loop above works on a group the node does not list
    // yet.
    AddGroup(shared);
    shared->Release(); // the manager holds it
    m_buildingSharedMaterials = false;
}

// Copies every shared material to all its members, whichever of them was edited, so values a
// member had for itself are replaced. The caller marks the settings dirty, and the next Update
// brings them to the copies.
void FwdScene::PushSharedMaterials()
{
    // The earlier state is put back at the end instead of false, so a call made during a larger
    // step does not lift that step's block too early.
    const bool building = m_buildingSharedMaterials;
    m_buildingSharedMaterials = true;
    for (const auto& shared : m_sharedMaterials)
        for (FXBase::MaterialOverlay* member : shared->m_members) member->CopyFrom(shared->m_overlay.get());
    m_buildingSharedMaterials = building;
}

// The way back: an edit of a member's group is copied to the shared material, but only from the
// first member, whose values the shared group was created with. Edits of the other members leave
// it unchanged.
void FwdScene::PullSharedMaterial(const FXBase::PropertyGroup* group)
{
    const bool building = m_buildingSharedMaterials;
    m_buildingSharedMaterials = true;
    for (const auto& shared : m_sharedMaterials)
        if (!shared->m_members.empty() && shared->m_members[0]->GetGroup().GetGroup() == group)
            shared->m_overlay->CopyFrom(shared->m_members[0]);
    m_buildingSharedMaterials = building;
}

// Puts the sub-materials of every object's model back to their loaded state, refreshes the shared
// materials from their first members and then applies all settings to the copies. The flag is held
// throughout, so none of these changes is pushed or pulled on the way.
void FwdScene::ReloadMaterials()
{
    m_buildingSharedMaterials = true;
    for (const auto& record : m_nodeProperties) {
        auto* object = dynamic_cast<ObjectNodeProperty*>(record.get());
        const Fwd::ObjectNode* copy = object ? ObjectCopyOf(FindChildNode(object->m_key)) : nullptr;
        TessarineResource::Object* model = copy ? copy->GetObject() : nullptr;
        if (!model) continue;
        // Bounded by both lists, so materials that got no overlay, as after a quit request, are
        // not visited.
        for (size_t j = 0; j < object->m_overlays.size() && j < model->m_materials.size(); ++j)
            if (TessarineResource::Material* material = model->m_materials[j])
                for (TessarineResource::SubMaterial* subMaterial : material->m_subMaterials)
                    if (subMaterial) subMaterial->RestoreLoadedState();
    }
    for (const auto& shared : m_sharedMaterials)
        if (!shared->m_members.empty()) shared->m_overlay->CopyFrom(shared->m_members[0]);
    ApplySubNodeSettings(nullptr);
    m_buildingSharedMaterials = false;
}

} // namespace Tessarine::FwdFX
