/*
 * Changes a scene in place into the form the FBX 6 records need, and puts it back after the write.
 * Prepare converts shape weights, light angles, constraint connections, character rolls and, for
 * the legacy versions, textures, then hides what is not written as objects and makes names unique.
 * The helpers note their changes in the journal; hidden properties are kept in the writer's own
 * lists instead. Restore therefore needs the same writer and journal, and shows the properties
 * again before the journal runs. The objects touched must stay alive in between, as the undo steps
 * hold plain pointers.
 */
#include "sdk/fbx/writer/fbx6/FbxScenePrep6.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/animation/FbxLegacyCurve.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxRenamingStrategyFbx6.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#include <string>

namespace Tessarine::fbx {

namespace {

constexpr uint32_t kAnimatable = 2;

// Returns the first match in connection order, or null when there is none. A null object gives
// null as well, so lookups can be chained without a check between them.
FbxObject* FirstSourceOfClass(const FbxObject* object, const char* className)
{
    if (!object) return nullptr;
    const FbxObjectProperty& root = object->RootProperty();
    for (int i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (IsOfClass(source, className)) return source;
    }
    return nullptr;
}

// The same search in the other direction. NameObjects chains two of these calls, from a deformer
// to its attribute to the node, and relies on null passing through.
FbxObject* FirstDestinationOfClass(const FbxObject* object, const char* className)
{
    if (!object) return nullptr;
    const FbxObjectProperty& root = object->RootProperty();
    for (int i = 0; i < root.GetDstObjectCount(); ++i) {
        FbxObject* destination = root.GetDstObject(i);
        if (IsOfClass(destination, className)) return destination;
    }
    return nullptr;
}

// A missing name and an empty one count alike. The object itself must not be null.
bool IsEmptyName(const FbxObject* object) { return !object->GetName() || object->GetName()[0] == '\0'; }

// The curve nodes animating the property, one per layer, before a change.
std::vector<FbxObject*> CurveNodesOf(const FbxObjectProperty& property)
{
    std::vector<FbxObject*> nodes;
    if (!property.IsValid()) return nodes;
    for (int i = 0; i < property.GetSrcObjectCount(); ++i) {
        FbxObject* source = property.GetSrcObject(i);
        if (source && source->Is(FbxAnimCurveNode::StaticClassId())) nodes.push_back(source);
    }
    return nodes;
}

// After a change: the curve nodes of the property that were not there before are the preparation's.
void RecordNewCurveNodes(FbxScenePrepJournal& journal, const FbxObjectProperty& property,
                         const std::vector<FbxObject*>& before)
{
    // Compares against a list taken before the change. Nodes that were there already are not
    // handed to the journal as created, since they belong to the scene and must outlast the undo.
    for (FbxObject* node : CurveNodesOf(property)) {
        bool known = false;
        for (FbxObject* old : before) known = known || old == node;
        if (!known) journal.CreatedObject(node);
    }
}

} // namespace

// Gives the light a number property named target that carries the value and animation of source.
// If the light lacks source, the target property still exists afterwards, just without a copied
// value.
void AddLegacyLightAngle(FbxScenePrepJournal& journal, FbxObject* light, const char* target, const char* source,
                         FbxScene* scene)
{
    if (!light) return;
    FbxObjectProperty existing = light->FindProperty(target);
    // An existing property is saved before anything is written to it, so its old state comes back.
    // One that is missing is registered as created further down, once it really exists.
    if (existing.IsValid()) journal.SavePropertyState(light, target);
    bool found = false;
    FbxObjectProperty created = FbxObjectProperty::Create(light, FbxDataTypeHandle(FbxDataTypeIndex::Number), target,
                                                          "", true, &found);
    if (!created.IsValid()) return;
    // The creation call can hand back a property the light already had and reports that in found.
    // Only a new one may be registered as created.
    if (!found) journal.CreatedProperty(light, target);
    // Must be taken before the animation is copied; afterwards the added curve nodes could not be
    // told from the former ones.
    const std::vector<FbxObject*> before = CurveNodesOf(created);
    created.ModifyFlag(kAnimatable, true);
    const FbxObjectProperty from = light->FindProperty(source);
    if (!from.IsValid()) return;
    created.CopyValue(from);
    CopyPropertyAnimation(created, from, scene);
    RecordNewCurveNodes(journal, created, before);
}

// Turns the link to the constrained object around: the object that was a source of the property
// becomes its destination. Constraint types outside the cases below, the character constraint
// among them, keep their connections.
void ReverseConstraintConnections(FbxScenePrepJournal& journal, FbxScene* scene)
{
    std::vector<FbxObjectProperty> properties;
    for (FbxObject* object : SceneObjectsOfClass(scene, "FbxConstraint")) {
        const auto* constraint = static_cast<const FbxConstraint*>(object);
        switch (constraint->GetConstraintType()) {
        case FbxConstraint::ePosition:
        case FbxConstraint::eRotation:
        case FbxConstraint::eScale:
        case FbxConstraint::eAim: properties.push_back(object->FindProperty("Constrained Object")); break;
        // A parent constraint holds its object under a different property name than the four types
        // above.
        case FbxConstraint::eParent: properties.push_back(object->FindProperty("Constrained object (Child)")); break;
        // Two properties are turned for this type, one for each end of the chain.
        case FbxConstraint::eSingleChainIK:
            properties.push_back(object->FindProperty("First Joint"));
            properties.push_back(object->FindProperty("End Joint"));
            break;
        default: break;
        }
    }
    for (FbxObjectProperty& property : properties) {
        if (!property.IsValid()) continue;
        // Only the first source is turned around. An unconnected property is skipped and leaves no
        // journal entry.
        FbxObject* constrained = property.GetSrcObject(0);
        if (!constrained) continue;
        // Has to come before the first disconnect, since the journal can only give back the
        // connections it saw.
        journal.SaveConnections(property);
        property.DisconnectSrcObject(constrained);
        // Clears the former destinations so that the constrained object ends up as the only one,
        // at index 0.
        property.DisconnectAllDstObject();
        property.ConnectDstObject(constrained, 0);
    }
}

// SetVersionAndInvertRolls changes both the roll properties and the version, so the four rolls and
// the version number are saved before it is called.
void InvertCharacterRolls(FbxScenePrepJournal& journal, FbxScene* scene)
{
    for (FbxObject* object : SceneObjectsOfClass(scene, "FbxCharacter")) {
        auto* character = static_cast<FbxCharacter*>(object);
        for (const char* roll : {"LeftLegRoll", "RightLegRoll", "LeftForeArmRoll", "RightForeArmRoll"}) {
            journal.SavePropertyState(character, roll);
        }
        const int version = character->GetVersion();
        journal.Add([character, version] { character->SetVersion(version); });
        character->SetVersionAndInvertRolls(0);
    }
}

// Copies each channel's DeformPercent to a property of the geometry that is named after the
// channel's target shape. A shape "Smile" at 40 percent gives the geometry a number property
// "Smile" of 40, together with the curve if there is one.
void ConvertShapeWeights(FbxScenePrepJournal& journal, FbxScene* scene, bool hideSources)
{
    // FBX 7 files convert only a scene with animation; FBX 6 files take the values without a stack as well.
    FbxObject* stack = FirstSourceOfClass(scene, "FbxAnimStack");
    if (!stack && hideSources) return;
    // Animation is taken from the first layer of the first stack only. Without a layer the curve
    // stays null and just the value is copied.
    FbxObject* layer = stack ? FirstSourceOfClass(stack, "FbxAnimLayer") : nullptr;
    for (FbxObject* object : SceneObjectsOfClass(scene, "FbxGeometry")) {
        auto* geometry = static_cast<FbxGeometry*>(object);
        const int shapes = geometry->GetDeformerCount(FbxDeformer::eBlendShape);
        for (int d = 0; d < shapes; ++d) {
            auto* blendShape = static_cast<FbxBlendShape*>(geometry->GetDeformer(d, FbxDeformer::eBlendShape));
            if (!blendShape) continue;
            for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
                FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                if (!channel) continue;
                const FbxObjectProperty percent = channel->FindProperty("DeformPercent");
                FbxObject* curveNode = layer ? percent.GetCurveNodeInLayer(layer, false) : nullptr;
                FbxObject* curve = layer ? percent.GetChannelCurve(layer, nullptr, false) : nullptr;
                // The first target shape names the property; further target shapes of the channel
                // play no part. A channel without one is skipped.
                FbxShape* target = channel->GetTargetShape(0);
                if (!target) continue;
                const char* name = target->GetName();
                FbxObjectProperty weight = geometry->FindProperty(name);
                if (weight.IsValid()) {
                    // A property of that name may exist already, from the scene or from an earlier
                    // channel whose shape has the same name. Its state is saved and then
                    // overwritten, so the last channel's value stands.
                    journal.SavePropertyState(geometry, name);
                } else {
                    weight = FbxObjectProperty::Create(geometry, FbxDataTypeHandle(FbxDataTypeIndex::Number), name,
                                                       "", false);
                    if (!weight.IsValid()) continue;
                    journal.CreatedProperty(geometry, name);
                    weight.ModifyFlag(kAnimatable, true);
                    weight.SetDouble(0.0);
                }
                weight.CopyValue(percent);
                if (curve) {
                    // Taken before the next call, which may create a curve node for the weight
                    // along with the curve.
                    const std::vector<FbxObject*> before = CurveNodesOf(weight);
                    FbxObject* copied = weight.GetChannelCurve(layer, nullptr, true);
                    RecordNewCurveNodes(journal, weight, before);
                    // The comparison keeps a curve from being copied onto itself if the weight and
                    // the channel turn out to share it.
                    if (copied && copied != curve) {
                        copied->Copy(*curve);
                        journal.CreatedObject(copied);
                    }
                }
                // With hideSources the channel's own curve and curve node are kept out of the
                // file, as the geometry's property now holds the animation. Prepare passes false
                // because it hides all curves and curve nodes itself in a later step.
                if (hideSources) {
                    journal.SetSaveFlag(curve, false);
                    journal.SetSaveFlag(curveNode, false);
                }
            }
        }
    }
}

// Hides the nodes of leaf-roll effectors, the markers that serve nothing else, the cached effects,
// and the caches that mainly feed such effects. All of it goes through save flags in the journal;
// no object is removed.
void FbxScenePrep6::HideMarkersAndCaches(FbxScene* scene)
{
    for (FbxObject* object : SceneObjectsOfClass(scene, "FbxMarker")) {
        auto* marker = static_cast<FbxMarker*>(object);
        if (marker->GetMarkerType() != FbxMarker::eEffectorFK) continue;
        int leafRollNodes = 0;
        for (int i = 0; i < marker->GetNodeCount(); ++i) {
            FbxNode* node = marker->GetNode(i);
            if (node && FbxFileWriter6::IsLeafRollNodeName(node->GetName())) {
                journal.SetSaveFlag(node, false);
                ++leafRollNodes;
            }
        }
        // The marker goes only if each of its nodes was a leaf roll. With two nodes of which one
        // matches, that node is hidden and the marker is still written. A marker without nodes is
        // hidden too, since 0 equals 0.
        if (leafRollNodes == marker->GetNodeCount()) journal.SetSaveFlag(marker, false);
    }
    for (FbxObject* effect : SceneObjectsOfClass(scene, "FbxCachedEffect")) journal.SetSaveFlag(effect, false);
    for (FbxObject* cache : SceneObjectsOfClass(scene, "FbxCache")) {
        const FbxObjectProperty& root = cache->RootProperty();
        int effects = 0;
        for (int i = 0; i < root.GetDstObjectCount(); ++i) effects += IsOfClass(root.GetDstObject(i), "FbxCachedEffect");
        // True when exactly one destination is something other than a cached effect. Three
        // destinations with two effects hide the cache; three with one effect leave it in the
        // file, because something else uses it.
        if (root.GetDstObjectCount() == effects + 1) journal.SetSaveFlag(cache, false);
    }
}

// Gives unnamed attributes, deformers and clusters a name made from their node. Objects that have
// a name keep it, and the names need not be unique here, as Prepare settles clashes at its end.
void FbxScenePrep6::NameObjects(FbxScene* scene)
{
    int index = 0;
    for (FbxObject* attribute : SceneObjectsOfClass(scene, "FbxNodeAttribute")) {
        // The count also advances for attributes that have a name or a node. If the third
        // attribute is the first without either, it becomes "NodeAttribute 2".
        const int k = index++;
        if (!IsEmptyName(attribute)) continue;
        if (FbxObject* node = FirstDestinationOfClass(attribute, "FbxNode")) {
            journal.Rename(attribute, node->GetName());
        } else {
            journal.Rename(attribute, ("NodeAttribute " + std::to_string(k)).c_str());
        }
    }
    for (FbxObject* object : SceneObjectsOfClass(scene, "FbxDeformer")) {
        if (!IsEmptyName(object)) continue;
        FbxObject* attribute = FirstDestinationOfClass(object, "FbxNodeAttribute");
        // The deformer reaches its node through the attribute it deforms. If either link is
        // missing it stays unnamed.
        FbxObject* node = FirstDestinationOfClass(attribute, "FbxNode");
        if (!node) continue;
        const int type = static_cast<FbxDeformer*>(object)->GetDeformerType();
        // The skin of a node "Body" becomes "Skin Body". A deformer that is neither skin nor
        // vertex cache gets just the leading space, " Body".
        const char* prefix = type == FbxDeformer::eSkin ? "Skin " : type == FbxDeformer::eVertexCache ? "VertexCache " : " ";
        journal.Rename(object, (std::string(prefix) + node->GetName()).c_str());
    }
    for (FbxObject* cluster : SceneObjectsOfClass(scene, "FbxSubDeformer")) {
        if (!IsEmptyName(cluster)) continue;
        // Here the node is a source of the cluster, not a destination as for attributes and
        // deformers. A cluster without one stays unnamed.
        if (FbxObject* node = FirstSourceOfClass(cluster, "FbxNode"))
            journal.Rename(cluster, (std::string("Cluster ") + node->GetName()).c_str());
    }
}

namespace {

// The nodes of the scene whose attribute holds layers.
std::vector<std::pair<FbxNode*, FbxLayerContainer*>> LayeredNodes(FbxScene* scene)
{
    std::vector<std::pair<FbxNode*, FbxLayerContainer*>> out;
    for (FbxObject* object : SceneObjectsOfClass(scene, "FbxNode")) {
        auto* node = static_cast<FbxNode*>(object);
        // A geometry used by two nodes appears twice, once with each. Callers that work on the
        // node need both pairs; for saving layer state the second pass merely records the same
        // state again.
        if (FbxGeometry* geometry = node->GetGeometry())
            out.emplace_back(node, static_cast<FbxLayerContainer*>(static_cast<FbxNodeAttribute*>(geometry)));
    }
    return out;
}

// Records what moving textures into the layers changes: the materials' channel connections, the nodes' sources,
// and every layer's UV and texture elements and material list, each restored exactly (layers added are dropped).
void SaveTextureLayout(FbxScenePrepJournal& journal, FbxScene* scene)
{
    for (FbxObject* material : SceneObjectsOfClass(scene, "FbxSurfaceMaterial"))
        for (int32_t k = 0; k < FbxMaterialRemapper::kChannelCount; ++k) {
            const FbxObjectProperty channel = material->FindProperty(FbxMaterialRemapper::ChannelPropertyName(k));
            // Every material's, used by a node or not: the conversion takes the textures off all of them.
            if (channel.IsValid()) journal.SaveConnections(channel);
        }
    // Holds pointers to the elements, not copies of their data. The undo can put back which
    // element sits in which channel, but not edits made inside an element.
    struct LayerState {
        std::vector<FbxUVChannel*> uvs;
        std::vector<FbxTextureChannel*> textures;
        std::vector<FbxObject*> materials;
    };
    for (auto [node, geometry] : LayeredNodes(scene)) {
        std::vector<LayerState> layers;
        for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
            const FbxGeometryLayer* layer = geometry->GetLayer(i);
            LayerState state;
            for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
                // A missing layer or element is stored as null, which keeps every list at one
                // entry per channel. The undo depends on this when it finds an entry by channel
                // number minus the first channel.
                state.uvs.push_back(layer ? layer->GetUVs(c) : nullptr);
                state.textures.push_back(layer ? layer->GetTextures(c) : nullptr);
            }
            const FbxMaterialChannel* materials = layer ? layer->GetMaterials() : nullptr;
            const FbxLayerChannelArray* direct = materials ? materials->GetDirectArray() : nullptr;
            for (int32_t m = 0; direct != nullptr && m < direct->GetCount(); ++m)
                state.materials.push_back(static_cast<FbxObject*>(direct->GetReferenceAt(m)));
            layers.push_back(std::move(state));
        }
        // A plain local is needed because a structured binding cannot be captured by name in a
        // lambda before C++20. The saved layers are captured by value, as they must outlive this
        // function.
        FbxLayerContainer* container = geometry;
        journal.Add([container, layers] {
            // The former setting is kept and put back at the end, so an undo that runs while the
            // hooks are already suspended does not switch them on.
            const bool suspended = MaterialStorageHooksSuspended();
            MaterialStorageHooksSuspended() = true;
            // Bounded by both counts, as the container may have gained or lost layers since the
            // state was saved.
            for (int32_t i = 0; i < container->GetLayerCount() && i < static_cast<int32_t>(layers.size()); ++i) {
                FbxGeometryLayer* layer = container->GetLayer(i);
                if (layer == nullptr) continue;
                const LayerState& state = layers[static_cast<size_t>(i)];
                for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
                    const size_t at = static_cast<size_t>(c - kFbxLayerFirstChannel);
                    // Only channels that hold a different element than before are written;
                    // untouched ones are left alone.
                    if (layer->GetUVs(c) != state.uvs[at]) layer->StoreUVElement(state.uvs[at], c);
                    if (layer->GetTextures(c) != state.textures[at]) layer->SetTextures(c, state.textures[at]);
                }
                FbxMaterialChannel* materials = layer->GetMaterials();
                FbxLayerChannelArray* direct = materials ? materials->GetDirectArray() : nullptr;
                if (direct == nullptr) continue;
                // The material list is rebuilt from scratch, even if nothing changed. It is
                // resized first because SetAt fills slots by index; if that fails, this layer's
                // list is left and the next layer is handled.
                direct->Clear();
                if (!direct->Resize(static_cast<int32_t>(state.materials.size()))) continue;
                for (size_t m = 0; m < state.materials.size(); ++m) {
                    FbxObject* material = state.materials[m];
                    direct->SetAt(static_cast<int32_t>(m), &material, kFbxReferenceType);
                }
            }
            // With one layer saved and three present now, this removes those at index 1 and 2,
            // which the conversion added.
            container->RemoveLayersFrom(static_cast<int32_t>(layers.size()));
            MaterialStorageHooksSuspended() = suspended;
        });
    }
}

// The older records name a layer's textures by their place among the node's sources: each texture a layer uses
// becomes a source of its node, for the write only.
void ConnectLayerTextures(FbxScenePrepJournal& journal, FbxScene* scene)
{
    for (auto [node, geometry] : LayeredNodes(scene))
        for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
            const FbxGeometryLayer* layer = geometry->GetLayer(i);
            for (int32_t c = kFbxLayerFirstChannel; layer != nullptr && c <= kFbxLayerLastChannel; ++c) {
                const FbxTextureChannel* textures = layer->GetTextures(c);
                const FbxLayerChannelArray* direct = textures ? textures->GetDirectArray() : nullptr;
                for (int32_t t = 0; direct != nullptr && t < direct->GetCount(); ++t) {
                    auto* texture = static_cast<FbxObject*>(direct->GetReferenceAt(t));
                    // A texture that is already a source is skipped. That connects one used in
                    // several channels just once, and it keeps the undo from cutting a connection
                    // the scene had before.
                    if (texture == nullptr || node->RootProperty().IsConnectedSrcObject(texture)) continue;
                    node->RootProperty().ConnectSrcObject(texture);
                    journal.Add([node = node, texture] { node->RootProperty().DisconnectSrcObject(texture); });
                }
            }
        }
}

} // namespace

// Changes a LightType of 3 to 0 and leaves other types alone. It also copies the two angles to
// HotSpot and Cone angle; for legacy versions ExcludeUnsupportedProperties later hides InnerAngle
// and OuterAngle.
void FbxScenePrep6::PrepareLights(FbxScene* scene)
{
    for (FbxObject* light : SceneObjectsOfClass(scene, "FbxLight")) {
        FbxObjectProperty type = light->FindProperty("LightType");
        if (type.IsValid() && type.GetInt() == 3) journal.SetIntValue(light, "LightType", 0);
        AddLegacyLightAngle(journal, light, "HotSpot", "InnerAngle", scene);
        AddLegacyLightAngle(journal, light, "Cone angle", "OuterAngle", scene);
    }
}

// Runs once before the write and must be paired with Restore. The order matters in places: layouts
// and names are saved before they change, and steps that read results come after the ones that
// make them.
void FbxScenePrep6::Prepare(FbxFileWriter6& writer, FbxScene* scene)
{
    if (!scene) return;
    ConvertShapeWeights(journal, scene, false);
    // The weights were copied to the geometry just above, so the blend shapes, their channels and
    // their shapes can be left out of the objects.
    for (const char* hidden : {"FbxBlendShape", "FbxBlendShapeChannel", "FbxShape", "FbxLine", "FbxProceduralTexture"})
        for (FbxObject* object : SceneObjectsOfClass(scene, hidden)) journal.SetSaveFlag(object, false);
    HideMarkersAndCaches(scene);
    NameObjects(scene);
    PrepareLights(scene);
    ReverseConstraintConnections(journal, scene);
    const char* version = writer.FileVersion().GetChars();
    if (FbxFileWriter6::IsLegacyVersion(version)) {
        // Needed only for the listed older versions; others keep these properties visible and
        // their textures on the materials.
        writer.ExcludeUnsupportedProperties(scene, true, FileVersionStrToInt(version));
        // Textures move from the material connections into the geometry layers for the older records; the layers
        // and the channel connections of every material are put back as they were (converting back would make new
        // materials, and would only reconnect the materials a node uses).
        SaveTextureLayout(journal, scene);
        // Must sit between its two neighbours: the layout has to be saved while it is untouched,
        // and ConnectLayerTextures reads the textures this call puts into the layers.
        FbxMaterialRemapper(scene->GetManager()).ConvertNodeTree(scene);
        ConnectLayerTextures(journal, scene);
    }
    // Done for every version, legacy or not. Properties the step above has hidden already are
    // passed over by ExcludeProperty.
    for (FbxObject* character : SceneObjectsOfClass(scene, "FbxCharacter"))
        for (const std::string& name : FbxFileWriter6::CharacterExclusionNames()) {
            FbxObjectProperty property = character->FindProperty(name.c_str());
            if (property.IsValid()) writer.ExcludeProperty(character, property);
        }
    InvertCharacterRolls(journal, scene);
    for (FbxObject* plug : SceneObjectsOfClass(scene, "FbxControlSetPlug"))
        for (const std::string& name : FbxFileWriter6::LeafRollNames()) {
            FbxObjectProperty property = plug->FindProperty(name.c_str());
            if (property.IsValid()) writer.ExcludeProperty(plug, property);
        }
    // Animation is written by the takes section, never as objects.
    for (const char* kind : {"FbxAnimStack", "FbxAnimLayer", "FbxAnimCurveNode", "FbxAnimCurve", "FbxAudioLayer",
                             "FbxAudio"})
        for (FbxObject* object : SceneObjectsOfClass(scene, kind)) journal.SetSaveFlag(object, false);
    // Clashing names get a numbered suffix for the write.
    for (const char* const* className = FbxRenamingStrategyFbx6::ClassNames(); *className; ++className)
        for (FbxObject* object : SceneObjectsOfClass(scene, *className)) journal.SaveName(object);
    // Comes last so that the names given by NameObjects are covered as well.
    FbxRenamingStrategyFbx6().MakeSceneNamesUnique(scene);
}

// Undoes Prepare. The return value says nothing about success: it is true for versions below
// 200900, so 200611 gives true and 200900 gives false.
bool FbxScenePrep6::Restore(FbxFileWriter6& writer, FbxScene* scene)
{
    int number = FileVersionStrToInt(writer.FileVersion().GetChars());
    // A version string that does not convert is treated as 6100, which lies below the limit and so
    // returns true.
    if (number == -1) number = 6100;
    // Before the journal, which may destroy created properties that the writer's records still
    // point to.
    writer.ExcludeUnsupportedProperties(scene, false, number);
    journal.Restore();
    return number < 200900;
}

} // namespace Tessarine::fbx
