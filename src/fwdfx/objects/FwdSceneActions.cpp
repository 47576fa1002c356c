// The imported scene node's actions: document nodes from the scene, helper
// nodes beside every object, and the bake to OBJ and MDD.
#include "fwdfx/objects/FwdScene.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "fwd/objects/ObjectNode.h"
#include "fwdfx/objects/SceneBake.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fwdfx/resources/FwdSceneResource.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/TransformChannelNames.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"
#include "resource/MDDNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FwdFX {

namespace {

const char* const kCameraClass = "A1F00298-AE71-43C2-B044-72FFE4D19DB0";
const char* const kLightClass = "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6";
const char* const kObjectClass = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";
const char* const kNullClass = "7EA4164D-A7A7-4724-9179-75CDB318A845";
const char* const kMddClass = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";
const char* const kBoneClass = "4AA32E3F-8379-4DD2-BF36-18861BD96A5B";
const char* const kMeshEmitterClass = "988D2344-DE6D-416C-A6B6-FE38A86C0E5F";

// The node type a scene node becomes, by its kind in this order.
const char* DocumentClassOf(Scenegraph::BaseNode* node)
{
    // The dynamic_cast takes in LwCameraNode objects that the kind test does not match.
    if (node->IsKindOf(Scenegraph::CameraNode::kTypeId) || dynamic_cast<Scenegraph::LwCameraNode*>(node))
        return kCameraClass;
    if (node->IsKindOf(Scenegraph::LightNode::kTypeId)) return kLightClass;
    // An object node with no current layer has nothing to show, so it becomes a null that still
    // carries its transform and children.
    if (node->IsKindOf(Fwd::ObjectNode::kTypeId))
        return static_cast<Fwd::ObjectNode*>(node)->GetCurrentLayer() ? kObjectClass : kNullClass;
    if (node->IsKindOf(TessarineResource::MDDNode::kTypeId)) return kMddClass;
    if (node->IsKindOf(Scenegraph::Bone::kTypeId)) return kBoneClass;
    // Kinds without a counterpart, a plain scene root among them, also become nulls, so the
    // hierarchy below them has something to hang from.
    return kNullClass;
}

// The envelope's animation into the property: keys (seconds made
// hundredths) for a track of several keys, else one value.
void TransferEnvelope(Core::Envelope& envelope, FXBase::Property* property)
{
    // The cast also turns a null property into null, so callers may pass the result of a failed
    // lookup straight in.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(property);
    if (!number) return;
    const Core::Keyframe* track = envelope.GetTrack();
    const uint32_t keys = track ? track->GetNumKeys() : 0;
    if (keys == 0) {
        number->SetChannelValue(envelope.GetDefaultValue(), 0);
        return;
    }
    // A key holds four values and the envelope's channel picks one. A negative channel reads value
    // 0 and one above 3 reads value 3.
    const uint32_t channel = uint32_t(std::max(envelope.GetChannel(), 0));
    // A single key means a constant: its value is stored without a track and its time is dropped.
    if (keys == 1) {
        number->SetChannelValue(track->GetFirstKey()->m_values[std::min(channel, 3u)], 0);
        return;
    }
    if (!number->CreateKeyframes(false) || !number->GetKeyframe()) return;
    Core::Keyframe* into = number->GetKeyframe();
    for (const Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext()) {
        Core::KeyframeKey* copy = into->CreateKey();
        // The target track belongs to one number, so the chosen channel lands in value 0. With
        // channel 1, a source key at 2.5 seconds gives its m_values[1] to m_values[0] of a key at
        // 250.
        copy->m_values[0] = key->m_values[std::min(channel, 3u)];
        copy->m_interpolation = key->m_interpolation;
        copy->SetTime(key->GetFTime() * 100.0f);
        into->AddKey(copy, false);
    }
    into->UpdateKeyIndex();
    into->SortKeys();
}

// Unlike SetNumber, this tells the node about the change, so that it can react to a new object or
// layer at once. A missing property is skipped.
void SetText(FXBase::Node* node, const char* group, const char* name, const std::string& text)
{
    if (FXBase::Property* property = node->FindProperty(group, name)) {
        property->FromText(text.c_str());
        node->OnPropertyChanged(property);
    }
}

void SetNumber(FXBase::Node* node, const char* name, float value)
{
    if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", name)))
        number->SetChannelValue(value, 0);
}

// The caller takes over the new segment; CreateNodesFromScene hands it to the created node's time
// bar.
FXBase::TimeSegment* NewSegment(int32_t start, int32_t end)
{
    auto* segment = new FXBase::TimeSegment();
    segment->SetEnd(end);
    segment->SetStart(start);
    return segment;
}

} // namespace

FXBase::Node* FwdScene::CreateHelperNode(const std::string& classId)
{
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    return document ? document->CreateEffect(classId) : nullptr;
}

// Works in passes that depend on each other: collect the scene nodes, create a document node for
// each, link them by guid, lay them out along those links, then activate them and add them to the
// layer. Nothing is created unless the resource, document, layer and loaded scene are all there.
void FwdScene::CreateNodesFromScene()
{
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    FXBase::Layer* layer = GetLayer();
    Scenegraph::Node* sceneRoot = FindSceneRoot();
    if (!m_sceneResource || !document || !layer || !sceneRoot) return;
    const int32_t start = GetTime().GetStart();
    const int32_t end = GetTime().GetEnd();

    std::vector<Scenegraph::BaseNode*> sceneNodes;
    std::vector<Scenegraph::BaseNode*> pending = {sceneRoot};
    // Depth first, parent before children, children in order.
    while (!pending.empty()) {
        Scenegraph::BaseNode* node = pending.back();
        pending.pop_back();
        // A node reached a second time is dropped, so each gets one document node and the walk
        // ends even if nodes refer back to each other.
        if (!node || std::find(sceneNodes.begin(), sceneNodes.end(), node) != sceneNodes.end()) continue;
        sceneNodes.push_back(node);
        // Children are pushed last to first because the stack pops from its end: child 0 comes out
        // first.
        for (uint32_t i = node->GetNumChildren(); i-- > 0;) pending.push_back(node->GetChild(i));
    }

    // Runs parallel to sceneNodes by index; an entry stays null where no node could be created,
    // and the later passes skip it.
    std::vector<FXBase::Node*> created(sceneNodes.size(), nullptr);
    for (size_t i = 0; i < sceneNodes.size(); ++i) {
        Scenegraph::BaseNode* sceneNode = sceneNodes[i];
        FXBase::Node* node = document->CreateEffect(DocumentClassOf(sceneNode));
        if (!node) continue;
        if (sceneNode->IsKindOf(Scenegraph::Node::kTypeId)) {
            auto* transformNode = static_cast<Scenegraph::Node*>(sceneNode);
            for (int32_t c = 0; c < Scenegraph::Node::kNumChannels; ++c)
                TransferEnvelope(*transformNode->GetTransformEnvelope(c),
                                 node->FindProperty("Transform", Scenegraph::TransformChannelNames::kByChannel[c]));
            node->SetName(transformNode->GetName());
        }
        Scenegraph::EnvelopeList envelopes;
        sceneNode->GetEnvelopes(envelopes);
        for (uint32_t e = 0; e < envelopes.GetCount(); ++e) {
            Core::Envelope* envelope = envelopes[e];
            if (!envelope || !envelope->GetName()) continue;
            FXBase::Property* property = node->FindProperty("Attributes", envelope->GetName());
            if (!property) continue;
            // The default goes in first, so the property still has a sensible value if
            // TransferEnvelope cannot make keyframes for it.
            if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property))
                number->SetChannelValue(envelope->GetDefaultValue(), 0);
            TransferEnvelope(*envelope, property);
        }
        // The guid must be final before the linking pass below, since both the links and
        // LayoutCreatedNodes identify nodes by it.
        node->AssignNewGuid();
        node->GetTime().AddSegment(NewSegment(start, end));
        // The rest pose and the weight map settings are read from the bone's own members, and the
        // rest direction is ordered heading, pitch, bank.
        if (sceneNode->IsKindOf(Scenegraph::Bone::kTypeId)) {
            auto* bone = static_cast<Scenegraph::Bone*>(sceneNode);
            if (FXBase::Property* name = node->FindProperty("Attributes", "Weightmap Name"))
                name->FromText(bone->m_weightMapName.c_str());
            SetNumber(node, "Active", float(bone->m_boneActive));
            SetNumber(node, "Weightmap Only", float(bone->m_weightMapOnly));
            SetNumber(node, "Bone Strength", bone->m_strength);
            SetNumber(node, "Rest Length", bone->m_restLength);
            SetNumber(node, "Rest Position X", bone->m_restPosition[0]);
            SetNumber(node, "Rest Position Y", bone->m_restPosition[1]);
            SetNumber(node, "Rest Position Z", bone->m_restPosition[2]);
            SetNumber(node, "Rest Heading", bone->m_restDirection[0]);
            SetNumber(node, "Rest Pitch", bone->m_restDirection[1]);
            SetNumber(node, "Rest Bank", bone->m_restDirection[2]);
        }
        if (sceneNode->IsKindOf(Fwd::ObjectNode::kTypeId)) {
            auto* object = static_cast<Fwd::ObjectNode*>(sceneNode);
            if (object->GetCurrentLayer()) {
                for (int32_t s = 0; s < m_sceneResource->GetNumSubResources(); ++s) {
                    auto* sub = dynamic_cast<FXBase::BaseObjectResource*>(m_sceneResource->GetSubResource(s));
                    // The sub-resource is recognised by sharing the very same loaded object, not
                    // by name. Without a match the node keeps its default object and layer.
                    if (!sub || sub->GetObject() != object->GetObject()) continue;
                    SetText(node, "Attributes", "Object", std::to_string(sub->GetId()));
                    // Layers count from zero in the scene node and from one in the property: layer
                    // number 0 is written as "1".
                    SetText(node, "Attributes", "Layer Index", std::to_string(object->m_layerNumber + 1));
                    break;
                }
            }
        }
        created[i] = node;
    }
    // Linking waits until all nodes exist, because a parent comes before its children in the list.
    // Children whose node could not be created get no link.
    for (size_t i = 0; i < sceneNodes.size(); ++i) {
        if (!created[i]) continue;
        for (uint32_t c = 0; c < sceneNodes[i]->GetNumChildren(); ++c)
            for (size_t j = 0; j < sceneNodes.size(); ++j)
                if (j != i && sceneNodes[j] == sceneNodes[i]->GetChild(c) && created[j])
                    created[i]->AddChildLink(created[j]->GetGuid());
    }
    std::vector<FXBase::Node*> list;
    for (FXBase::Node* node : created)
        if (node) list.push_back(node);
    // Entry 0 is the scene root's counterpart, and there is always one because the root was
    // checked above. The layout moves only what lies below it.
    if (created[0]) LayoutCreatedNodes(created[0], 0, 0, list);
    const GraphRect own = GetOwnGraphRect();
    for (FXBase::Node* node : list) {
        GraphRect rect = node->GetOwnGraphRect();
        // Both edges move by this node's left or top, which keeps the size: with this node's left
        // at 200, a rectangle from 0 to 80 ends up from 200 to 280.
        rect.m_left += own.m_left;
        rect.m_right += own.m_left;
        rect.m_top += own.m_top;
        rect.m_bottom += own.m_top;
        node->SetGraphRect(rect);
        node->EvaluateProperties(0.0f, 0.0f);
        // Only a node that activates joins the layer. The creation reference is given up in either
        // case.
        if (node->Activate()) layer->AddNode(node);
        node->Release();
    }
    // The graph is rebuilt once, after the whole set has been added, so that links between the new
    // nodes can find both ends.
    if (FXBase::Node* layerRoot = layer->FindRootNode()) layerRoot->RebuildGraph();
    FXBase::LayerChangeEvent change;
    change.m_layer = layer;
    document->SendEvent(change);
}

// Places the linked children side by side at y and each child's own children below it, and returns
// the next free x. From (0, 0), a childless child of 80 by 40 takes 0 to 80; its subtree would
// start at (90, 70), the recursion returns 90, and the next sibling starts at 100.
int32_t FwdScene::LayoutCreatedNodes(FXBase::Node* node, int32_t x, int32_t y,
                                     const std::vector<FXBase::Node*>& created)
{
    for (int32_t i = 0; i < node->GetNumChildLinks(); ++i) {
        const std::string guid = node->GetChildLink(i).m_guid;
        const auto found = std::find_if(created.begin(), created.end(),
                                        [&](const FXBase::Node* n) { return n->GetGuid() == guid; });
        // Links to nodes outside the created set are left alone, so existing nodes do not move.
        if (found == created.end()) continue;
        FXBase::Node* child = *found;
        GraphRect rect = child->GetOwnGraphRect();
        rect.m_left += x;
        rect.m_right += x;
        rect.m_top += y;
        rect.m_bottom += y;
        child->SetGraphRect(rect);
        x = LayoutCreatedNodes(child, rect.m_right + 10, rect.m_bottom + 30, created) + 10;
    }
    return x;
}

void FwdScene::AppendDummyNodes()
{
    AppendHelperNodes(kNullClass);
}

void FwdScene::AppendMeshEmitterNodes()
{
    AppendHelperNodes(kMeshEmitterClass);
}

// Adds one helper to the layer root for each sub-node whose copy is an object node. Nulls are
// linked as children of the sub-node, whereas emitters take the sub-node as an input.
void FwdScene::AppendHelperNodes(const char* classId)
{
    FXBase::Layer* layer = GetLayer();
    FXBase::Node* layerRoot = layer ? layer->FindRootNode() : nullptr;
    if (!layerRoot) return;
    const GraphRect own = GetOwnGraphRect();
    for (int32_t i = 0; i < GetNumChildNodes(); ++i) {
        ChildNode* record = GetChildNode(i);
        Scenegraph::BaseNode* copy = FXBase::SceneNodeOf(record->m_lightwaveNode);
        if (!copy || !copy->IsKindOf(Fwd::ObjectNode::kTypeId)) continue;
        // Sub-node rectangles are relative to this node, so its position is added, then 100 to the
        // right and 20 up. With this node's left at 300 and the sub-node's at 50, the helper
        // starts at 450.
        GraphRect rect = record->m_rect;
        rect.m_left += own.m_left + 100;
        rect.m_right += own.m_left + 100;
        rect.m_top += own.m_top - 20;
        rect.m_bottom += own.m_top - 20;
        FXBase::Node* helper = CreateHelperNode(classId);
        if (!helper) continue;
        FXBase::TimeSegment* first = GetTime().GetNumSegments() > 0 ? GetTime().GetSegment(0) : nullptr;
        int64_t start = first ? first->GetStart() : 0;
        // Stays -1 until a key after time zero turns up in one of the copy's envelopes. Keys that
        // truncate to 0 hundredths do not count.
        int64_t earliest = -1;
        Scenegraph::EnvelopeList envelopes;
        copy->GetEnvelopes(envelopes);
        for (uint32_t e = 0; e < envelopes.GetCount(); ++e) {
            const Core::Keyframe* track = envelopes[e] ? envelopes[e]->GetTrack() : nullptr;
            for (const Core::KeyframeKey* key = track ? track->GetFirstKey() : nullptr; key; key = key->GetNext()) {
                const int64_t hundredths = int64_t(std::trunc(double(key->GetFTime()) * 100.0));
                if (hundredths > 0 && (earliest < 0 || hundredths < earliest)) earliest = hundredths;
            }
        }
        // The helper starts at the object's first later key, moved back by the loop start. A bar
        // starting at 1000, a first key at 3 seconds and a loop start of 1 give 1000 + 300 - 100 =
        // 1200, so the segment runs from 1200 to 1700.
        if (earliest > 0) start += std::min<int64_t>(earliest, 100000);
        start += int64_t(std::trunc(double(m_loopStart) * -100.0));
        // The sum is kept in 64 bits and clamped here so that adding 500 for the segment's end
        // cannot overflow.
        const int32_t t = int32_t(std::clamp<int64_t>(start, INT32_MIN + 1, INT32_MAX - 501));
        if (FXBase::TimeSegment* segment = helper->GetTime().GetNumSegments() > 0 ? helper->GetTime().GetSegment(0)
                                                                                  : nullptr) {
            segment->SetEnd(t + 500);
            segment->SetStart(t);
        }
        layerRoot->AddSubNode(helper);
        // The helper is still used below, which relies on the layer root holding its own reference
        // by now.
        helper->Release();
        helper->SetGraphRect(rect);
        // The null's link is stored in the sub-node's record, the emitter's in the emitter itself,
        // naming this node's guid and the sub-node's uid.
        if (std::string(classId) == kNullClass) record->m_childLinks.push_back({helper->GetGuid(), std::string()});
        else helper->AddInputLink(GetGuid(), record->m_uid, "Object Nodes");
    }
}

// --- bake ---------------------------------------------------------------------

void FwdScene::CollectBakeObjects(std::vector<Fwd::ObjectNode*>& objects)
{
    std::vector<Scenegraph::BaseNode*> seen;
    std::vector<Scenegraph::BaseNode*> pending = {&m_node};
    while (!pending.empty()) {
        Scenegraph::BaseNode* node = pending.back();
        pending.pop_back();
        if (!node || std::find(seen.begin(), seen.end(), node) != seen.end()) continue;
        seen.push_back(node);
        // The order found here becomes the point order of both baked files. An object without a
        // layer is left out, but its children are still visited.
        if (node != &m_node && node->IsKindOf(Fwd::ObjectNode::kTypeId)
            && static_cast<Fwd::ObjectNode*>(node)->GetCurrentLayer())
            objects.push_back(static_cast<Fwd::ObjectNode*>(node));
        for (uint32_t i = node->GetNumChildren(); i-- > 0;) pending.push_back(node->GetChild(i));
    }
}

void FwdScene::WriteSceneMdd(const std::string& objPath, const std::vector<Fwd::ObjectNode*>& objects,
                             uint32_t pointCount, int32_t framesPerSecond)
{
    const int32_t start = GetTime().GetStart();
    // WriteMdd calls this before it reads a frame's points, passing seconds from the start of the
    // bar. Absolute time adds the bar's start: a start of 500 and 2 seconds give 7. The previous
    // time equals the current one, so no time passes within a frame.
    auto evaluate = [&](float seconds) {
        Scenegraph::RenderContext context;
        context.m_time = seconds;
        context.m_previousTime = seconds;
        context.m_absoluteTime = float(start) * 0.01f + seconds;
        m_node.EvaluateHierarchy(nullptr, &context);
    };
    WriteMdd(objPath, objects, pointCount, framesPerSecond, start, GetTime().GetEnd(), evaluate);
}

void FwdScene::BakeToObjAndMdd(void* ownerWindow)
{
    if (!m_sceneResource) return;
    std::string path;
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, "OBJ Files (*.obj)|*.obj|All Files (*.*)|*.*",
                                            "Bake Scene to OBJ + MDD", ".obj", path))
        return;
    // One list serves both files, as the cache matches points to the OBJ purely by their order.
    std::vector<Fwd::ObjectNode*> objects;
    CollectBakeObjects(objects);
    uint32_t vertices = 0;
    // True asks for world-space points, the space the cache uses too. The vertex count returned
    // fixes the points per MDD frame, so the OBJ has to succeed first.
    if (!WriteObj(path, objects, true, vertices)) return;
    // At 25 frames per second, a bar of 1000 hundredths gives 250 frames.
    WriteSceneMdd(path, objects, vertices, 25);
}

} // namespace Tessarine::FwdFX
