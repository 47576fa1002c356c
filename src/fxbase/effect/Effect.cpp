/*
 * Implements what node types share: identity, saving and loading as XML, binding of properties to
 * run-time values, and mouse editing in the viewport. Save writes one Effect element and Load
 * reads it child by child, both descending into the sub-nodes, with the context carrying the
 * stream or the current element. Type answers live in shared immutable descriptors, to which an
 * effect holds just a pointer. Viewport edits follow one path: convert the time, evaluate the
 * properties, let a helper compute new values and a bit mask, and write back the properties whose
 * bits are set.
 */
#include "fxbase/effect/Effect.h"

#include "fxbase/effect/PropertyRows.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/math/Matrix44.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/dragobject/DragObjectManager.h"
#include "fxbase/application/dragobject/ViewportInput.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/RootScene.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/effect/TransformGizmo.h"
#include "fxbase/effect/ViewportNavigation.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/Scene.h"
#include "scenegraph/SceneGetNodeInstancesTraversal.h"
#include "scenegraph/TransformChannelNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/Instance.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FXBase {

using XmlFormat::Escape;

static const char* const kSource = "Effect\\Effect";

namespace {

// The names of a run-time node's inputs and, unless ownInputsOnly, of its
// named resources.
void ListRuntimeInputNames(RuntimeNode* node, std::vector<std::string>& names, bool ownInputsOnly)
{
    // An effect without a bound run-time node passes null here and simply adds no names.
    if (!node) return;
    std::vector<RuntimeNodeInput*> inputs;
    node->GetNodeInputs(inputs);
    for (RuntimeNodeInput* input : inputs) {
        if (input->GetName().empty()) continue;
        if (ownInputsOnly && input->HasOwnerEnvelope()) continue;
        names.push_back(input->GetName());
    }
    // Resource names come after the inputs, so the order of the list stays inputs first, resources
    // second.
    if (ownInputsOnly) return;
    std::vector<std::string> resources;
    node->GetExposedResourceNames(resources);
    for (const std::string& name : resources)
        if (!name.empty()) names.push_back(name);
}

// The kind test comes before the static_cast and is what makes it valid. A missing property and
// one of another kind both give null, so callers need a single check.
PropertyNumber* FindNumber(Effect& effect, const std::string& groupName, const std::string& propertyName)
{
    Property* property = effect.FindProperty(groupName, propertyName);
    if (!property || property->GetPropertyType() != Property::KIND_NUMBER) return nullptr;
    return static_cast<PropertyNumber*>(property);
}

} // namespace

namespace {

// The one copy of a descriptor with these answers; copies are never freed
// (there are as many as node types and the class ids the types set).
const EffectDescriptor& SharedEffectDescriptor(const EffectDescriptor& descriptor)
{
    // The lock and the map are allocated once and not deleted, so they outlast static objects, and
    // a descriptor pointer held by an effect stays valid up to the end of the program.
    static std::mutex* lock = new std::mutex();
    static auto* copies = new std::unordered_multimap<std::string, std::unique_ptr<const EffectDescriptor>>();
    const std::lock_guard<std::mutex> guard(*lock);
    // Several descriptors can share one class id and differ in name or colour, hence a multimap
    // and a search through the whole range of equal keys.
    auto [first, last] = copies->equal_range(descriptor.m_classId);
    for (auto it = first; it != last; ++it) {
        const EffectDescriptor& copy = *it->second;
        // The class id already matches through the key, the other fields are compared here. A
        // field added to EffectDescriptor has to be added to this test, or effects that differ
        // only in it would end up sharing one copy.
        if (copy.m_name == descriptor.m_name && copy.m_group == descriptor.m_group &&
            copy.m_description == descriptor.m_description && copy.m_colour == descriptor.m_colour &&
            copy.m_nodeShape == descriptor.m_nodeShape)
            return copy;
    }
    return *copies->emplace(descriptor.m_classId, std::make_unique<const EffectDescriptor>(descriptor))->second;
}

// Packs the first eight characters into one word, padded with zeros: "AB" gives 'A', 'B' and six
// zero bytes. The word goes in and out by memcpy, so the byte order of the machine does not
// matter.
uint64_t ClassIdHead(const char* classId)
{
    char head[8] = {};
    for (size_t i = 0; i < sizeof head && classId[i]; ++i) head[i] = classId[i];
    uint64_t word;
    std::memcpy(&word, head, sizeof word);
    return word;
}

} // namespace

Effect::Effect()
{
    // The empty descriptor is looked up once for all effects. From here on m_descriptor is not
    // null, which lets the other methods read through it without a test.
    static const EffectDescriptor& none = SharedEffectDescriptor(EffectDescriptor());
    m_descriptor = &none;
}

Effect::~Effect() = default;

void Effect::SetDescriptor(const EffectDescriptor& descriptor)
{
    // The pointer and the head word have to change together, since HasClassId rejects an id on the
    // head word alone.
    m_descriptor = &SharedEffectDescriptor(descriptor);
    m_classIdHead = ClassIdHead(m_descriptor->m_classId.c_str());
}

void Effect::SetClassId(const char* classId)
{
    // The shared descriptor is const and may serve other effects, so the change is made on a local
    // copy, which SetDescriptor then looks up or adds. A null id is stored as an empty one.
    EffectDescriptor descriptor = *m_descriptor;
    descriptor.m_classId = classId ? classId : "";
    SetDescriptor(descriptor);
}

bool Effect::HasClassId(const char* classId) const
{
    if (!classId) return false;
    // Most answers are "no" at the first character: the id's head is read
    // a character at a time against the kept word, and the whole id only
    // when all of the head matches.
    char head[sizeof m_classIdHead];
    std::memcpy(head, &m_classIdHead, sizeof head);
    // Stops at the first difference, so a short id is not read past its terminator. With a kept
    // "12345678", asking for "12" fails at index 2, where the terminator meets '3'. With a kept
    // "12" both sides are zero there, the loop ends early and the full comparison decides.
    for (size_t i = 0; i < sizeof head; ++i) {
        if (classId[i] != head[i]) return false;
        if (!classId[i]) break;
    }
    return m_descriptor->m_classId == classId;
}

std::string Effect::GetClassId() const
{
    return m_descriptor->m_classId;
}

// --- the Effect element ---------------------------------------------------------

namespace {

// Logs the message and returns false, so that a failing step can log and leave in one return
// statement.
bool Fail(const char* message)
{
    TESS_LOG(2, kSource, "false") << message;
    return false;
}

void WriteInputLink(Core::Stream& s, const InputLink& link)
{
    // A link needs both its guid and its input name; LoadInputLinks skips an element that lacks
    // either, so an incomplete link is not written at all.
    if (link.m_guid.empty() || link.m_inputName.empty()) return;
    const std::string guid = Escape(link.m_guid);
    const std::string input = Escape(link.m_inputName);
    const std::string child = Escape(link.m_childId);
    const std::string from = Escape(link.m_nodeInputName);
    // The two optional attributes are left out when empty, which gives the four forms below. All
    // strings were escaped above, so each form can print them directly.
    if (!link.m_childId.empty() && !link.m_nodeInputName.empty())
        s.Printf("\t\t<InputLink guid=\"%s\" childId=\"%s\" nodeInputName=\"%s\" inputName=\"%s\"/>\n", guid.c_str(),
                 child.c_str(), from.c_str(), input.c_str());
    else if (!link.m_nodeInputName.empty())
        s.Printf("\t\t<InputLink guid=\"%s\" nodeInputName=\"%s\" inputName=\"%s\"/>\n", guid.c_str(), from.c_str(),
                 input.c_str());
    else if (!link.m_childId.empty())
        s.Printf("\t\t<InputLink guid=\"%s\" childId=\"%s\" inputName=\"%s\"/>\n", guid.c_str(), child.c_str(),
                 input.c_str());
    else
        s.Printf("\t\t<InputLink guid=\"%s\" inputName=\"%s\"/>\n", guid.c_str(), input.c_str());
}

// Writes the child node records with the short tag and attribute names. The loading functions
// accept a short and a long spelling for these tags, so a name changed here has to be changed
// there as well.
void WriteChildNodes(Core::Stream& s, Node& node)
{
    if (node.GetNumChildNodes() == 0) return;
    s.Printf("\t<CNS>\n");
    for (int32_t i = 0; i < node.GetNumChildNodes(); ++i) {
        const Node::ChildNode* record = node.GetChildNode(i);
        s.Printf("\t\t<CN name=\"%s\" uid=\"%s\" visible=\"%d\" rl=\"%d\" rt=\"%d\" rr=\"%d\" rb=\"%d\">\n",
                 Escape(record->m_name).c_str(), Escape(record->m_uid).c_str(), int(record->m_visible),
                 record->m_rect.m_left, record->m_rect.m_top, record->m_rect.m_right, record->m_rect.m_bottom);
        // Empty lists get no wrapper element. Inside the list a link without a guid is dropped,
        // because LoadChildLinks would not find a target in it.
        if (!record->m_childLinks.empty()) {
            s.Printf("\t<CLS>\n");
            for (const ChildLink& link : record->m_childLinks)
                if (!link.m_guid.empty())
                    s.Printf("\t\t<CL guid=\"%s\" nid=\"%s\"/>\n", Escape(link.m_guid).c_str(),
                             Escape(link.m_subNodeId).c_str());
            s.Printf("\t</CLS>\n");
        }
        if (!record->m_inputLinks.empty()) {
            s.Printf("\t<ILS>\n");
            for (const InputLink& link : record->m_inputLinks) WriteInputLink(s, link);
            s.Printf("\t</ILS>\n");
        }
        s.Printf("\t\t</CN>\n");
    }
    s.Printf("\t</CNS>\n");
}

// Writes the links of the node itself, as opposed to those of its child node records. The wrapper
// of the child links has the short name and its entries the long one; IsOneOf matches either on
// reading.
void WriteLinks(Core::Stream& s, Node& node)
{
    if (node.GetNumChildLinks() > 0) {
        s.Printf("\t<CLS>\n");
        for (int32_t i = 0; i < node.GetNumChildLinks(); ++i) {
            // The cast selects the const form of GetChildLink, as the node is passed in as
            // non-const.
            const ChildLink& link = static_cast<const Node&>(node).GetChildLink(i);
            if (!link.m_guid.empty())
                s.Printf("\t\t<ChildLink guid=\"%s\" subNodeId=\"%s\"/>\n", Escape(link.m_guid).c_str(),
                         Escape(link.m_subNodeId).c_str());
        }
        s.Printf("\t</CLS>\n");
    }
    if (node.GetNumInputLinks() > 0) {
        s.Printf("\t<InputLinks>\n");
        for (int32_t i = 0; i < node.GetNumInputLinks(); ++i) WriteInputLink(s, node.GetInputLink(i));
        s.Printf("\t</InputLinks>\n");
    }
}

// An attribute of the element; false when absent.
bool Attribute(const Core::XmlNode* element, const char* name, std::string& value)
{
    return LoadContext::GetAttribute(element, name, value);
}

// The first of two attribute names present.
bool EitherAttribute(const Core::XmlNode* element, const char* first, const char* second, std::string& value)
{
    return Attribute(element, first, value) || Attribute(element, second, value);
}

// Matches an element by its long or its short tag name, so both spellings load through the same
// code.
bool IsOneOf(const Core::XmlNode* element, const char* first, const char* second)
{
    return LoadContext::IsNamed(element, first) || LoadContext::IsNamed(element, second);
}

// A leading sign and digits; anything else reads as 0.
int32_t LeadingInt(const std::string& text)
{
    return XmlFormat::ReadInt(text.c_str());
}

// Splits the text at single spaces into left, top, right and bottom. "10 20 130 60" fills all
// four; "10 20" leaves right and bottom at 0, because start moves past the end of the text after
// the second number. Two spaces in a row make an empty field, which reads as 0 and shifts the
// later numbers.
void LoadRect(const std::string& text, Node::GraphRect& rect)
{
    int32_t sides[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int32_t i = 0; i < 4 && start <= text.size(); ++i) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        sides[i] = LeadingInt(text.substr(start, end - start));
        start = end + 1;
    }
    rect.m_left = sides[0];
    rect.m_top = sides[1];
    rect.m_right = sides[2];
    rect.m_bottom = sides[3];
}

// Appends to the list when one is given, otherwise adds to the node, so the caller passes exactly
// one of the two and null for the other.
void LoadChildLinks(const Core::XmlNode* element, std::vector<ChildLink>* links, Node* node)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!IsOneOf(child, "ChildLink", "CL")) continue;
        std::string guid;
        std::string subNodeId;
        // Without a guid the link has no target and is skipped. The sub-node id is optional and
        // stays empty when absent.
        if (!Attribute(child, "guid", guid)) continue;
        EitherAttribute(child, "subNodeId", "nid", subNodeId);
        if (links)
            links->push_back({guid, subNodeId});
        else
            node->AddChildLink(guid, subNodeId);
    }
}

// Has the same two targets as LoadChildLinks: a record's list or, when that is null, the node
// itself.
void LoadInputLinks(const Core::XmlNode* element, std::vector<InputLink>* links, Node* node)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!IsOneOf(child, "InputLink", "IL")) continue;
        std::string guid;
        std::string inputName;
        std::string childId;
        // Both attributes are required here, while a missing childId is kept as an empty string.
        if (!Attribute(child, "guid", guid) || !Attribute(child, "inputName", inputName)) continue;
        Attribute(child, "childId", childId);
        if (links)
            links->push_back({guid, childId, std::string(), inputName});
        else
            node->AddInputLink(guid, childId, inputName);
    }
}

void LoadChildNodes(const Core::XmlNode* element, Node& node)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        const Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!IsOneOf(child, "ChildNode", "CN")) continue;
        std::string name;
        std::string uid;
        // A record without a name or unique id is logged and passed over; the remaining records
        // still load, and the whole load does not fail because of it.
        if (!EitherAttribute(child, "nodeName", "name", name) || !EitherAttribute(child, "nodeUniqueId", "uid", uid)) {
            TESS_LOG(2, kSource, "childNodeName && childNodeUniqueId") << "";
            continue;
        }
        auto* record = new Node::ChildNode();
        record->m_name = name;
        record->m_uid = uid;
        // The default rectangle is set before the sides are read, so a side whose attribute is
        // missing keeps its default while the others are replaced.
        record->m_rect = {0, 30, 130, 60};
        std::string side;
        if (EitherAttribute(child, "rectLeft", "rl", side)) record->m_rect.m_left = LeadingInt(side);
        if (EitherAttribute(child, "rectTop", "rt", side)) record->m_rect.m_top = LeadingInt(side);
        if (EitherAttribute(child, "rectRight", "rr", side)) record->m_rect.m_right = LeadingInt(side);
        if (EitherAttribute(child, "rectBottom", "rb", side)) record->m_rect.m_bottom = LeadingInt(side);
        for (int32_t j = 0; j < LoadContext::GetNumChildren(child); ++j) {
            const Core::XmlNode* list = LoadContext::GetChild(child, j);
            // The links go into the record and not into the node: the list pointer is given and
            // the node pointer is null.
            if (IsOneOf(list, "ChildLinks", "CLS")) LoadChildLinks(list, &record->m_childLinks, nullptr);
            if (IsOneOf(list, "InputLinks", "ILS")) LoadInputLinks(list, &record->m_inputLinks, nullptr);
        }
        // The record is handed over once it is complete; nothing here frees it afterwards.
        node.AddChildNode(record);
    }
}

} // namespace

// Writes the opening tag, then time, type-specific content, child records, links, properties and
// sub-nodes, and last the closing tag. The parts that take the context add to the same element. A
// failing step returns before the closing tag, so the output is complete only when this returns
// true.
bool Effect::Save(SaveContext* context)
{
    Core::Stream* stream = GetSaveStream(context, kSource);
    if (!stream) return false;
    Core::Stream& s = *stream;
    // Names, descriptions and GUIDs are escaped so that any text reads back
    // as it was written.
    const GraphRect& rect = GetOwnGraphRect();
    s.Printf("<Effect classId=\"%s\" expanded=\"%d\" thumbExpanded=\"%d\" visible=\"%d\"",
             Escape(GetSavedClassId()).c_str(), int(GetExpanded()), int(GetThumbExpanded()), int(GetVisible()));
    if (!GetExdesc().empty()) s.Printf(" exdesc=\"%s\"", Escape(GetExdesc()).c_str());
    s.Printf(" name=\"%s\" guid=\"%s\" displayGroupKey=\"%d\" rect=\"%d %d %d %d\" colour=\"%d\" keyframeColour=\"%d\" "
             ">\n",
             Escape(GetName()).c_str(), Escape(GetGuid()).c_str(), GetDisplayGroupKey(), rect.m_left, rect.m_top,
             rect.m_right, rect.m_bottom, GetColour(), GetKeyframeColour());
    if (!GetTime().Save(context)) return Fail("unable to save time");
    if (!SaveExtra(context)) return Fail("unable to save content");
    WriteChildNodes(s, *this);
    WriteLinks(s, *this);
    PropertyManager::Save(context);
    // Sub-nodes are written inside this element, each through its own Save, so the nesting of the
    // XML follows the node tree.
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i)
        if (!GetSubNode(i)->Save(context)) return Fail("unable to save node");
    s.Printf("</Effect>\n");
    return true;
}

// The hook for types that save under another id than their own; here the two are the same.
std::string Effect::GetSavedClassId() const
{
    return GetClassId();
}

// Reads the attributes first and then the child elements in document order. An absent attribute
// leaves the present value as it is, apart from the guid, which is replaced by a new one so that
// the effect does not go without an identity of its own.
bool Effect::Load(LoadContext* context)
{
    Core::XmlNode* element = GetLoadElement(context, kSource);
    if (!element) return false;
    std::string text;
    if (Attribute(element, "expanded", text)) SetExpanded(LeadingInt(text) != 0);
    if (Attribute(element, "visible", text)) SetVisible(LeadingInt(text) != 0);
    if (Attribute(element, "exdesc", text)) SetExdesc(text);
    if (Attribute(element, "guid", text))
        SetGuid(text);
    else
        AssignNewGuid();
    if (Attribute(element, "name", text)) SetName(text);
    if (Attribute(element, "rect", text)) {
        GraphRect rect;
        LoadRect(text, rect);
        SetGraphRect(rect);
    }
    const int32_t count = LoadContext::GetNumChildren(element);
    for (int32_t i = 0; i < count; ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) return Fail("invalid childNode");
        // The loaders called from LoadChild take only the context and find their element through
        // it, so the child is made current first. The parent element is restored before the result
        // is tested, so a failure leaves the context pointing at this element too.
        context->SetCurrentNode(child);
        const bool ok = LoadChild(context, child);
        context->SetCurrentNode(element);
        if (!ok) return false;
    }
    return true;
}

// Chooses a loader by tag name. An unknown tag falls through to true and is ignored, so an
// override can handle its own tags and leave the rest to this method. False stops the whole load.
bool Effect::LoadChild(LoadContext* context, Core::XmlNode* child)
{
    if (LoadContext::IsNamed(child, "Time")) {
        if (!GetTime().Load(context)) return Fail("unable to load time");
    } else if (IsOneOf(child, "ChildNodes", "CNS")) {
        LoadChildNodes(child, *this);
    } else if (IsOneOf(child, "ChildLinks", "CLS")) {
        LoadChildLinks(child, nullptr, this);
    } else if (IsOneOf(child, "InputLinks", "ILS")) {
        LoadInputLinks(child, nullptr, this);
    } else if (IsOneOf(child, "PropertyManager", "PMAN")) {
        if (!PropertyManager::Load(context)) return Fail("invalid propertyManager node");
    } else if (LoadContext::IsNamed(child, "Instance")) {
        // The instance is created with empty ids, unlike in CreateInstance, and gets its content
        // from the element through Load.
        Node* instance = NodeClassRegistry::GetInstance().CreateInstance(std::string(), std::string());
        if (!instance || !instance->Load(context)) {
            if (instance) instance->Release();
            return Fail("unable to load instance");
        }
        AddSubNode(instance);
        // Drops the reference held since creation. This has to follow AddSubNode, after which the
        // node belongs to this effect; on the failure path above the same reference is released
        // without adding.
        instance->Release();
    } else if (LoadContext::IsNamed(child, "Effect")) {
        Node* node = context->CreateEffectFromCurrentNode();
        if (!node) return Fail("unable to create effect");
        if (!node->Load(context)) {
            node->Release();
            return Fail("unable to load effect");
        }
        // The order matters: Load brings in the properties, evaluating them at time 0 gives them
        // current values, and Activate can then build on those. As Load descends into nested
        // elements, the inner effects are activated before the outer one.
        node->EvaluateProperties(0.0f, 0.0f);
        // An effect that cannot be activated makes the load fail and is released without ever
        // having become a sub-node.
        if (!node->Activate()) {
            node->Release();
            return Fail("unable to create/initialise effect");
        }
        AddSubNode(node);
        node->Release();
    }
    return true;
}

// Evaluates the properties at time 0 before the base class activates. This version reports success
// in every case; an override can return false, which makes the LoadChild that called it fail.
bool Effect::Activate()
{
    EvaluateProperties(0.0f, 0.0f);
    Node::Activate();
    return true;
}

// Gives the wrapper only while a run-time node is bound. Callers have to expect null, as
// ListInputNames and CollectInputSlots do.
RuntimeNode* Effect::GetSceneNode()
{
    return m_boundNode ? &m_sceneNode : nullptr;
}

void Effect::WriteFrameToSceneNode()
{
    // The base class does the writing when the scene node is overridden or nothing is bound.
    // Otherwise the time bar and the visibility go straight to the bound node.
    if (m_overrideSceneNode || !m_boundNode) {
        Node::WriteFrameToSceneNode();
        return;
    }
    WriteTimeBarToBoundNode();
}

void Effect::WriteTimeBarToBoundNode()
{
    if (!m_boundNode) return;
    m_boundNode->SetStartTime(m_time.GetStart());
    m_boundNode->SetEndTime(m_time.GetEnd());
    // Visibility in the editor becomes the active flag of the run-time node, so a hidden effect is
    // marked inactive.
    m_boundNode->m_active = m_visible ? 1u : 0u;
}

// The names of the run-time node come first and those of the base class are appended, so the
// caller's list keeps what it already held.
void Effect::ListInputNames(std::vector<std::string>& names, bool ownInputsOnly)
{
    ListRuntimeInputNames(GetSceneNode(), names, ownInputsOnly);
    Node::ListInputNames(names, ownInputsOnly);
}

void Effect::ListChildNodeInputNames(std::vector<std::string>& names, ChildNode* record, bool ownInputsOnly)
{
    // The names come from the run-time node stored in the record and not from the effect's own
    // one. A null record adds nothing.
    if (record) ListRuntimeInputNames(record->m_lightwaveNode, names, ownInputsOnly);
}

// Without a run-time node the collected inputs are left as they were.
void Effect::CollectInputSlots(bool ownInputsOnly)
{
    if (RuntimeNode* node = GetSceneNode()) GetInputs().Collect(node, ownInputsOnly);
}

// The hook for types with content of their own. Save calls it after the time and before the child
// records, and stops when it returns false.
bool Effect::SaveExtra(SaveContext* /*context*/)
{
    return true;
}

Node* Effect::CreateInstance()
{
    Node* node = NodeClassRegistry::GetInstance().CreateInstance(GetClassId(), GetGuid());
    // The new instance stands for this effect.
    if (auto* instance = dynamic_cast<Instance*>(node)) instance->SetSource(this);
    return node;
}

// A missing or non-numeric property leaves the envelope untouched, and the caller is not told
// about it.
void Effect::BindEnvelope(const std::string& groupName, const std::string& propertyName, int32_t channel,
                          Core::Envelope* envelope)
{
    if (PropertyNumber* number = FindNumber(*this, groupName, propertyName))
        FillEnvelopeFromProperty(number, channel, envelope);
}

void Effect::BindEnvelope(const char* groupName, const char* propertyName, int32_t channel, Core::Envelope* envelope)
{
    // A std::string must not be built from a null pointer, so null names become empty ones before
    // the lookup.
    BindEnvelope(std::string(groupName ? groupName : ""), std::string(propertyName ? propertyName : ""), channel,
                 envelope);
}

void Effect::BindCurvePoints(const std::string& groupName, const std::string& propertyName, CurvePoints* points)
{
    FillCurvePointsFromProperty(FindNumber(*this, groupName, propertyName), points);
}

void Effect::BindCurvePoints(const char* groupName, const char* propertyName, CurvePoints* points)
{
    BindCurvePoints(std::string(groupName ? groupName : ""), std::string(propertyName ? propertyName : ""), points);
}

// Returns 1 when the envelope was filled and 0 when either pointer was null, in which case nothing
// is changed.
int32_t FillEnvelopeFromProperty(PropertyNumber* property, int32_t channel, Core::Envelope* envelope)
{
    if (!property || !envelope) return 0;
    property->FillEnvelope(channel, envelope);
    return 1;
}

void FillCurvePointsFromProperty(PropertyNumber* property, CurvePoints* points)
{
    // Callers pass the result of a lookup directly, so a null property is expected here and leaves
    // the points as they were.
    if (property) property->FillCurvePoints(points);
}

// --- editing viewport -----------------------------------------------------------------

namespace {

// Null when the node is in no layer, or when the layer's root is missing or of another type. The
// viewport methods below test for it before they use the root.
BaseRootNode* LayerRoot(const Node& node)
{
    Layer* layer = node.GetLayer();
    return layer ? dynamic_cast<BaseRootNode*>(layer->FindRootNode()) : nullptr;
}

// The nine "Transform" properties; false when one is missing.
bool FindTransformProperties(Node& node, PropertyNumber* out[TransformGizmo::kNumChannels])
{
    // The array is filled in channel order, the order in which TransformGizmo expects its values.
    // When this returns false the remaining entries are not set, so the array must not be read.
    for (int32_t c = 0; c < TransformGizmo::kNumChannels; ++c) {
        out[c] = dynamic_cast<PropertyNumber*>(
            node.FindProperty("Transform", Scenegraph::TransformChannelNames::Editing(c)));
        if (!out[c]) return false;
    }
    return true;
}

// Unlike the overload for Effect, this one accepts null names and gives null for them, so an entry
// missing from a camera name table turns into a missing property.
PropertyNumber* FindNumber(Node& node, const char* group, const char* name)
{
    return group && name ? dynamic_cast<PropertyNumber*>(node.FindProperty(group, name)) : nullptr;
}

// The instances of the run-time node in the root's scene at the layer-local
// time (hundredths).
void CollectInstances(BaseRootNode& root, Scenegraph::BaseNode* target, int64_t layerTime,
                      std::vector<Scenegraph::NodeInstance>& out)
{
    // The time arrives in 64 bits because it is a difference of two times; it is clamped instead
    // of being cut off, so a far value keeps its sign.
    const auto time = int32_t(std::clamp<int64_t>(layerTime, INT32_MIN, INT32_MAX));
    RootScene* rootScene = root.GetRuntimeScene();
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    if (!scene || !target) return;
    Scenegraph::SceneGetNodeInstancesTraversal traversal(target);
    scene->VisitActive(0, &traversal, time);
    // The results are appended. One run-time node can be met several times in the scene, each time
    // with its own parent matrix and local time.
    for (int32_t i = 0; i < traversal.m_instances.GetCount(); ++i) out.push_back(traversal.m_instances[i]);
}

} // namespace

// Converts in two steps, first into the layer's time and then into the node's, because the node's
// time bar is placed within the layer. A node without a layer does just the second step.
int32_t Effect::ToNodeLocalTime(int32_t documentTime) const
{
    int32_t time = documentTime;
    if (Layer* layer = GetLayer()) time = layer->GetTime().GlobalToLocal(time, false, nullptr);
    return GetTime().GlobalToLocal(time, false, nullptr);
}

Effect* Effect::FindViewportRoot()
{
    BaseRootNode* root = LayerRoot(*this);
    // A root counts only once it has a scene node; the camera navigation below uses this as its
    // test that there is something to navigate in.
    return root && root->GetSceneNode() ? root : nullptr;
}

void Effect::DrawViewportOverlay(DragObjectManager& manager, const Core::Matrix44& view,
                                 const Core::Matrix44& projection)
{
    BaseRootNode* root = LayerRoot(*this);
    // A root inherits this method, so it is excluded here; otherwise it would find itself and call
    // itself without end.
    if (root && root != this) root->DrawViewportOverlay(manager, view, projection);
}

Scenegraph::BaseCameraNode* Effect::GetViewportCamera()
{
    BaseRootNode* root = LayerRoot(*this);
    // The root is excluded for the same reason as in DrawViewportOverlay.
    return root && root != this ? root->GetViewportCamera() : nullptr;
}

void Effect::FindViewportCameraProperties(Scenegraph::BaseNode* camera, ViewportCameraProperties& out)
{
    // Cleared first, so that each early return leaves the caller with null pointers and not with
    // the properties of an earlier camera.
    out = ViewportCameraProperties();
    BaseRootNode* root = LayerRoot(*this);
    if (!root || !root->GetRuntimeScene() || !camera || !camera->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return;
    const int32_t kind = root->GetEditorCameraKind(camera);
    const ViewportNavigation::CameraPropertyNames& names = ViewportNavigation::GetCameraPropertyNames(kind);
    Node* owner = root;
    // Depending on the camera kind, the properties sit on the root or on the node that drives the
    // camera. In the second case the layer's nodes are searched for the one whose scene node is
    // this camera, and without a match nothing is filled in.
    if (!names.onRootNode) {
        owner = nullptr;
        std::vector<Node*> nodes;
        GetLayer()->CollectNodes(nodes);
        for (Node* node : nodes)
            if (SceneNodeOf(node->GetSceneNode()) == camera) {
                owner = node;
                break;
            }
        if (!owner) return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        out.position[i] = FindNumber(*owner, names.group, names.position[i]);
        out.rotation[i] = FindNumber(*owner, names.group, names.rotation[i]);
    }
    out.zoomOrDistance = FindNumber(*owner, names.zoomGroup, names.zoomOrDistance);
    // A camera on a node with a zoom or distance property gives no third rotation, which fits
    // NavigateOrbitCamera: it takes two rotations and a distance.
    if (!names.onRootNode && out.zoomOrDistance) out.rotation[2] = nullptr;
}

// Bit c of the mask stands for properties[c] and values[c]: a mask of 37 (binary 100101) writes
// entries 0, 2 and 5. Entries whose bit is clear are not read, so the helpers may leave them
// unset, but each set bit needs a valid property.
void Effect::WriteNavigated(PropertyNumber* const* properties, const float* values, uint32_t written, int32_t time,
                            const ViewportInput& input, bool notify)
{
    for (int32_t c = 0; c < 32; ++c) {
        if (!(written & (1u << c))) continue;
        WriteEditedValue(properties[c], values[c], time, input);
        if (notify) OnPropertyChanged(properties[c]);
    }
}

void Effect::WriteEditedValue(PropertyNumber* property, float value, int32_t time, const ViewportInput& input)
{
    // The property is written with all its channels at once, so the others are read back and only
    // channel 0 takes the new value. At least one element is allocated, which keeps channels[0]
    // valid even for a channel count of 0.
    std::vector<float> channels(size_t(std::max(property->GetNumChannels(), 1)));
    for (size_t j = 0; j < channels.size(); ++j) channels[j] = property->GetChannelValue(int32_t(j));
    channels[0] = value;
    property->SetValuesAtTime(time, channels.data(), input.m_keyframingFlag1, input.m_keyframingValue,
                              input.m_keyframingFlag2);
}

namespace {
// The six properties a camera navigation moves, evaluated at the time;
// false when one of them is missing.
bool ReadNavigatedProperties(PropertyNumber* const (&properties)[6], int32_t time, float* values, bool* locked)
{
    for (int32_t c = 0; c < 6; ++c) {
        if (!properties[c]) return false;
        // The value has to be evaluated at this time before it is read, as GetChannelValue takes
        // no time itself. If a later property is missing, the arrays are only partly filled, which
        // is why callers return on false.
        properties[c]->Evaluate(float(time), false);
        values[c] = properties[c]->GetChannelValue(0);
        locked[c] = properties[c]->GetLocked();
    }
    return true;
}
} // namespace

void Effect::NavigateFreeCamera(const ViewportInput& input, Scenegraph::BaseCameraNode* camera, int32_t,
                                PropertyNumber* positionX, PropertyNumber* positionY, PropertyNumber* positionZ,
                                PropertyNumber* rotationX, PropertyNumber* rotationY, PropertyNumber* rotationZ)
{
    // The slot order is the contract with NavigateFree and WriteNavigated: three positions, then
    // three rotations, with the mask bits counted the same way.
    PropertyNumber* const properties[6] = {positionX, positionY, positionZ, rotationX, rotationY, rotationZ};
    float values[6];
    bool locked[6];
    const int32_t time = ToNodeLocalTime(input.m_time);
    // This comes before any use of values or locked, which are uninitialised until it returns
    // true.
    if (!ReadNavigatedProperties(properties, time, values, locked)) return;
    if (!camera || !FindViewportRoot()) return;
    float out[6];
    const uint32_t written =
        ViewportNavigation::NavigateFree(ViewportNavigation::FromViewportInput(input), camera->m_worldMatrix,
                                         camera->m_parentMatrix, GetViewportNavigationSpeed(), values, locked, out);
    // Camera moves are written without calling OnPropertyChanged, unlike the gizmo edits in
    // ManipulateTransform.
    WriteNavigated(properties, out, written, time, input, false);
}

void Effect::NavigateOrbitCamera(const ViewportInput& input, Scenegraph::BaseCameraNode* camera, int32_t,
                                 PropertyNumber* positionX, PropertyNumber* positionY, PropertyNumber* positionZ,
                                 PropertyNumber* rotationX, PropertyNumber* rotationY, PropertyNumber* distance)
{
    // The sixth slot holds the distance in place of the third rotation, so bit 5 of the mask means
    // the distance here.
    PropertyNumber* const properties[6] = {positionX, positionY, positionZ, rotationX, rotationY, distance};
    float values[6];
    bool locked[6];
    const int32_t time = ToNodeLocalTime(input.m_time);
    if (!ReadNavigatedProperties(properties, time, values, locked)) return;
    if (!camera || !FindViewportRoot()) return;
    float out[6];
    const uint32_t written = ViewportNavigation::NavigateOrbit(ViewportNavigation::FromViewportInput(input),
                                                               camera->m_worldMatrix, values, locked, out);
    WriteNavigated(properties, out, written, time, input, false);
    // Applies the properties to the scene node right after the write; NavigateFreeCamera and
    // NavigateOrthographicCamera do not take this step.
    ApplyProperties(GetSceneNode());
}

void Effect::NavigateOrthographicCamera(const ViewportInput& input, Scenegraph::BaseCameraNode* camera,
                                        PropertyNumber* positionX, PropertyNumber* positionY,
                                        PropertyNumber* positionZ, PropertyNumber* zoom)
{
    // Four slots and no locks: NavigateOrthographic is given no lock states, so a locked property
    // gets no special treatment on this path.
    PropertyNumber* const properties[4] = {positionX, positionY, positionZ, zoom};
    float values[4];
    const int32_t time = ToNodeLocalTime(input.m_time);
    for (int32_t c = 0; c < 4; ++c) {
        if (!properties[c]) return;
        // The zoom keeps the value last written.
        if (c < 3) properties[c]->Evaluate(float(time), false);
        values[c] = properties[c]->GetChannelValue(0);
    }
    // Tested after the properties have been evaluated, so a call without a camera or root still
    // refreshes the positions but writes nothing.
    if (!camera || !FindViewportRoot()) return;
    float out[4];
    const uint32_t written = ViewportNavigation::NavigateOrthographic(
        ViewportNavigation::FromViewportInput(input), camera->m_worldMatrix, GetViewportNavigationSpeed(), values, out);
    WriteNavigated(properties, out, written, time, input, false);
}

// Rebuilds the drag objects from nothing on each call. They are cleared before the visibility
// test, so a hidden node, or one without a usable root, leaves no handles of an earlier call
// behind.
void Effect::DrawTransformGizmo()
{
    DragObjectManager& manager = GetDragObjectManager();
    manager.Clear();
    if (!GetVisible()) return;
    PropertyNumber* properties[TransformGizmo::kNumChannels];
    const bool haveTransform = FindTransformProperties(*this, properties);
    Scenegraph::BaseCameraNode* camera = GetViewportCamera();
    Layer* layer = GetLayer();
    if (!layer) return;
    BaseRootNode* root = LayerRoot(*this);
    if (!root || !root->GetSceneNode()) return;
    RootRenderContext* context = root->GetRenderContext();
    // The context gives seconds and the document counts hundredths: 2.5 seconds become 250, and in
    // a layer starting at 100 the layer time is 150. Without a render context time 0 is used.
    const int32_t documentTime = context ? int32_t(context->GetCurrentTime() * 100.0) : 0;
    const int64_t layerTime = int64_t(documentTime) - layer->GetTime().GetStart();
    Scenegraph::BaseNode* runtime = GetRuntimeNode();
    std::vector<Scenegraph::NodeInstance> instances;
    CollectInstances(*root, runtime, layerTime, instances);

    Core::Matrix44 view, projection;
    if (camera) {
        view = camera->m_view;
        projection = camera->m_projection;
    }
    // The editing host's device viewport is not known here: the default
    // 1280 x 720 one.
    const Core::ViewportRect viewport{0, 0, 1280, 720};
    // The name exists only on Scenegraph::Node, so the type is tested before the casts, which go
    // by way of the common base BaseNode. Otherwise the label ends with an empty name.
    const std::string cameraName = camera && camera->IsKindOf(Scenegraph::Node::kTypeId)
                                       ? static_cast<Scenegraph::Node*>(static_cast<Scenegraph::BaseNode*>(camera))->m_name
                                       : std::string();
    manager.m_label = "node : " + GetName() + " ; camera : " + cameraName;
    manager.m_colour = 0xFFFFFF;

    // When the viewport looks through this very node there is nothing to grab, so no handles are
    // added: just the rectangle, marked as the camera's own, and the overlay if the camera has a
    // single view.
    if (camera && runtime == camera) {
        if (camera->GetViewCount() == 1) DrawViewportOverlay(manager, view, projection);
        TransformGizmo::AddViewportRectangle(manager, viewport, true);
        return;
    }
    if (haveTransform) {
        // Without a camera the matrices were not filled in above, so no handles can be projected;
        // the overlay and the rectangle are still added.
        if (camera) {
            for (size_t i = 0; i < instances.size(); ++i) {
                // Each instance has its own local time, so the properties are evaluated again for
                // each before their values are copied. After the loop they hold the values of the
                // last instance.
                EvaluateProperties(float(instances[i].time), 0.0f);
                TransformGizmo::Instance instance;
                instance.parent = instances[i].parentMatrix;
                for (int32_t c = 0; c < TransformGizmo::kNumChannels; ++c)
                    instance.values[c] = properties[c]->GetChannelValue(0);
                TransformGizmo::AddInstanceHandles(manager, int32_t(i), instance, view, projection, viewport);
            }
        }
        DrawViewportOverlay(manager, view, projection);
    }
    TransformGizmo::AddViewportRectangle(manager, viewport, false);
}

// Turns one mouse step into new transform values. It needs all nine properties, a layer, a root
// with a scene node and at least one instance in the scene, and otherwise returns without writing.
void Effect::ManipulateTransform(const ViewportInput& input, void*)
{
    PropertyNumber* properties[TransformGizmo::kNumChannels];
    if (!FindTransformProperties(*this, properties)) return;
    const int32_t nodeTime = ToNodeLocalTime(input.m_time);
    for (PropertyNumber* property : properties) property->Evaluate(float(nodeTime), false);
    Layer* layer = GetLayer();
    BaseRootNode* root = LayerRoot(*this);
    if (!layer || !root || !root->GetSceneNode()) return;
    std::vector<Scenegraph::NodeInstance> instances;
    CollectInstances(*root, GetRuntimeNode(), int64_t(input.m_time) - layer->GetTime().GetStart(), instances);
    if (instances.empty()) return;
    // The first instance stands for the node when there are several. Its time and parent matrix
    // are used together, so the properties are evaluated again at that time, which can differ from
    // nodeTime.
    const int32_t time = instances[0].time;
    EvaluateProperties(float(time), 0.0f);

    float values[TransformGizmo::kNumChannels];
    bool locked[TransformGizmo::kNumChannels];
    // Values and locks are copied in channel order after that evaluation, so the manipulation
    // starts from what the first instance shows.
    for (int32_t c = 0; c < TransformGizmo::kNumChannels; ++c) {
        values[c] = properties[c]->GetChannelValue(0);
        locked[c] = properties[c]->GetLocked();
    }
    TransformGizmo::Step step;
    step.mouseX = input.m_mouseStep.m_x;
    step.mouseY = input.m_mouseStep.m_y;
    step.firstButton = input.m_firstButton;
    step.secondButton = input.m_secondButton;
    step.speed = GetViewportNavigationSpeed();
    float out[TransformGizmo::kNumChannels];
    const uint32_t written = TransformGizmo::Manipulate(step, instances[0].parentMatrix, values, locked, out);
    // Leaves before the capture, so a mouse step that changes nothing does not reach the document.
    if (written == 0) return;
    // Comes before the write, while the properties still hold their old values.
    if (Document* document = Document::GetCurrentDocument()) document->CaptureEffect(this);
    // Writes at the first instance's time, the time the starting values were taken at, and reports
    // each changed property through OnPropertyChanged.
    WriteNavigated(properties, out, written, time, input, true);
}

} // namespace Tessarine::FXBase
