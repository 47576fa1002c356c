/*
 * Holds a character's links to scene nodes, its input, its control set and its roll settings. A
 * link lives in three places that must agree: the node in the record, a back-reference kept by
 * that node, and the connection of the link property. SetLink updates them from the record's side
 * and ConnectNotify follows changes made through connections. ConstructProperties must run first,
 * since it creates the control set and the link properties; Teardown undoes this through Reset.
 * Copying carries link values but no link nodes, and Clone then points the control set at cloned
 * nodes. The roll functions convert settings and their animation between the two conventions.
 */
#include "sdk/fbx/character/FbxCharacter.h"

#include "sdk/fbx/animation/FbxCloneManager.h"

#include <cstdio>
#include <map>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/character/FbxCharacterSettings.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCharacter, Character);

// ---- link records ----------------------------------------------------------------------------------------------

void FbxCharacterLinkRecord::CopyValues(const FbxCharacterLinkRecord& other)
{
    // The node is copied as a bare pointer; registering the back-reference is left to SetLink. The
    // property handles are left out because they belong to one character, and copying them would
    // tie this record to another character's properties.
    node = other.node;
    templateName = other.templateName;
    translationOffset = other.translationOffset;
    rotationOffset = other.rotationOffset;
    scalingOffset = other.scalingOffset;
    parentRotationOffset = other.parentRotationOffset;
    hasRotationSpace = other.hasRotationSpace;
    rotationLimits = other.rotationLimits;
    preRotation = other.preRotation;
    postRotation = other.postRotation;
    rotationOrder = other.rotationOrder;
    axisLength = other.axisLength;
}

// Forgets the node without telling it, so a caller holding a registered node must call
// ForgetLinkNode first, as Reset does.
void FbxCharacterLinkRecord::ResetValues() { CopyValues(FbxCharacterLinkRecord()); }

// ---- object ----------------------------------------------------------------------------------------------------

namespace {

// Deduces the handle type from the member, so reference and double settings share one helper.
template <typename Member>
void BindSetting(Member& member, const FbxObjectProperty& property)
{
    member = Member(property);
}

} // namespace

FbxCharacter::FbxCharacter(FbxManager* manager, const char* name) : FbxConstraint(manager, name) {}

FbxCharacter::~FbxCharacter()
{
    // Normally gone with Teardown; a character destroyed without it still frees its control set.
    delete mControlSet;
}

int32_t FbxCharacter::GetConstraintType() const { return eCharacter; }

void FbxCharacter::GetTypeFlags(FbxStringList& out) const { out.Add("Character"); }

void FbxCharacter::InitPropertyValues(bool force)
{
    FbxConstraint::InitPropertyValues(force);
    // The solver settings in their fixed order; the handles the character reads itself are bound to the settings
    // just made, so each setting has one declaration and one default.
    FbxCharacterSettings::InitPropertyValues(this, force);
    // The lookups go by name and must follow the two calls above, which set up the properties.
    // SetInput relies on the first handles and InvertRolls on the four roll handles.
    BindSetting(SourceObject, FindProperty("SourceObject"));
    BindSetting(DestinationObject, FindProperty("DestinationObject"));
    BindSetting(Actor, FindProperty("Actor"));
    BindSetting(Character, FindProperty("Character"));
    BindSetting(ControlSet, FindProperty("ControlSet"));
    BindSetting(LeftLegRoll, FindProperty("LeftLegRoll"));
    BindSetting(RightLegRoll, FindProperty("RightLegRoll"));
    BindSetting(LeftForeArmRoll, FindProperty("LeftForeArmRoll"));
    BindSetting(RightForeArmRoll, FindProperty("RightForeArmRoll"));
}

void FbxCharacter::ConstructProperties(const FbxObject* cloneSource)
{
    FbxConstraint::ConstructProperties(cloneSource);
    mVersion = kCurrentVersion;
    // A repeated call replaces the control set instead of leaking it; on the first call the
    // pointer is null and the delete does nothing.
    delete mControlSet;
    mControlSet = new FbxCharacterControlSet(this);
    FbxValueType& object = FbxDataTypeHandle(FbxDataTypeIndex::Object);
    for (int32_t id = 0; id < kNodeIdCount; ++id) {
        FbxCharacterLinkRecord& link = mLinks[id];
        link.ResetValues();
        // Starts as an empty string so that the formatting below has valid text even if the lookup
        // supplies no name.
        const char* nodeName = "";
        GetNodeName(id, nodeName);
        char name[256];
        std::snprintf(name, sizeof(name), "%sLink", nodeName);
        link.linkProperty = FbxObjectProperty::Create(this, object, name, "", true);
        // The tag is how ConnectNotify gets from a property back to its identifier. Identifier 67,
        // named "Reference", gets the property "ReferenceLink" with tag 1067; the tags run from
        // 1000 to 1240.
        link.linkProperty.SetUserTag(id + kLinkTagBase);
    }
}

void FbxCharacter::Teardown(bool recursive)
{
    // Reset still needs the control set and the linked nodes, so it runs before the delete and
    // before the base class is torn down. Nulling the pointer afterwards keeps the destructor from
    // deleting it again.
    Reset();
    delete mControlSet;
    mControlSet = nullptr;
    FbxConstraint::Teardown(recursive);
}

void FbxCharacter::Reset()
{
    SetInitialName("");
    for (int32_t id = 0; id < kNodeIdCount; ++id) {
        // Must come before ResetValues, which clears the node pointer this call needs to find the
        // back-reference.
        ForgetLinkNode(id);
        mLinks[id].ResetValues();
        // With the handle unbound, SetLink stores records without touching a connection until
        // ConstructProperties makes the properties again.
        mLinks[id].linkProperty = FbxObjectProperty();
    }
    if (mControlSet != nullptr) mControlSet->Reset();
}

FbxObject& FbxCharacter::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxConstraint::Copy(other);
    const FbxCharacter& source = static_cast<const FbxCharacter&>(other);
    for (int32_t id = 0; id < kNodeIdCount; ++id) {
        // An identifier the source does not use leaves this character's own record as it was.
        if (!source.mLinks[id].IsPresent()) continue;
        FbxCharacterLinkRecord record;
        record.CopyValues(source.mLinks[id]);
        // The copy takes offsets, limits and the template name but not the source's node. A record
        // that had a node and no template name therefore does not count as present in the copy.
        record.node = nullptr;
        SetLink(id, record, false);
        // Removes whatever sources the property has, so that it agrees with the record, which now
        // has no node.
        mLinks[id].linkProperty.DisconnectAllSrcObject();
    }
    if (mControlSet != nullptr && source.mControlSet != nullptr) mControlSet->CopyFrom(*source.mControlSet);
    return *this;
}

FbxObject* FbxCharacter::Clone(int32_t cloneType, FbxObject* container, void* cloneSet) const
{
    // Only clone type 0 is handled here; other types go to the base class and skip the control set
    // step below.
    if (cloneType != 0) return FbxConstraint::Clone(cloneType, container, cloneSet);
    auto* set = static_cast<FbxCloneManager::CloneSet*>(cloneSet);
    FbxCloneSetEntry* own = nullptr;
    if (set != nullptr) {
        // The set is keyed by non-const pointers, so the cast serves the lookup only; this
        // character is not changed through it.
        const auto found = set->find(const_cast<FbxCharacter*>(this));
        if (found != set->end()) own = &found->second;
    }
    // A character already cloned through the set is not cloned again.
    if (own != nullptr && own->clone != nullptr && own->clone->Is(StaticClassId())) return own->clone;
    FbxManager* manager = GetManager();
    if (manager == nullptr) return nullptr;
    FbxObject* clone = manager->CreateObject(GetClassId(), GetName(), container, nullptr);
    if (clone == nullptr) return nullptr;
    clone->Copy(*this);
    // Recorded before the control set's nodes are cloned. If cloning one of them leads back to
    // this character with the same set, the test above returns this clone instead of making
    // another.
    if (own != nullptr) own->clone = clone;
    // The links stay without nodes after Copy; only the control set is given cloned nodes.
    if (clone->Is(StaticClassId())) CloneControlSetNodes(*static_cast<FbxCharacter*>(clone), container, cloneSet);
    return clone;
}

void FbxCharacter::CloneControlSetNodes(FbxCharacter& clone, FbxObject* container, void* cloneSet) const
{
    FbxCharacterControlSet* target = clone.mControlSet;
    if (mControlSet == nullptr || target == nullptr) return;
    auto* set = static_cast<FbxCloneManager::CloneSet*>(cloneSet);
    // Without a clone set each node is cloned with what it depends on, once however many entries use it; with one,
    // the set says which nodes are cloned: a node it records a clone for takes that clone, a node it holds without
    // one is cloned now (and recorded), and a node it does not hold gives no node.
    std::map<const FbxNode*, FbxNode*> clones;
    // Turns an original node into the one the clone should use, or null. The loops below use it
    // for node entries, effectors and auxiliary effectors, so a node shared between them ends up
    // as the same clone.
    const auto cloneOf = [&](const FbxNode* node) -> FbxNode* {
        if (node == nullptr) return nullptr;
        if (set != nullptr) {
            const auto found = set->find(const_cast<FbxNode*>(node));
            if (found == set->end()) return nullptr;
            FbxCloneSetEntry& entry = found->second;
            // Storing the result in the set's own entry makes later lookups of this node, here or
            // elsewhere with the same set, reuse it.
            if (entry.clone == nullptr) entry.clone = node->Clone(entry.cloneType, container, cloneSet);
            return FbxNode::Cast(entry.clone);
        }
        const auto found = clones.find(node);
        if (found != clones.end()) return found->second;
        // The node and what it depends on, cloned through the clone manager; the clone joins none of the node's
        // destinations (one of them is this character's link, which must keep its own node only).
        FbxCloneManager::CloneSet own;
        const FbxCloneSetEntry entry(FbxCloneManager::kConnectToClone | FbxCloneManager::kConnectToOriginal, 0, 0);
        own.emplace(const_cast<FbxNode*>(node), entry);
        // Fills the set with what the node depends on, so it has to run before the set is cloned.
        // The node's own entry then holds its clone.
        FbxCloneManager::AddDependents(own, node, entry);
        FbxCloneManager::Clone(own, container);
        FbxNode* copy = FbxNode::Cast(own[const_cast<FbxNode*>(node)].clone);
        // A null result is kept as well, so a node that could not be cloned is not tried again for
        // the next entry.
        clones.emplace(node, copy);
        return copy;
    };
    for (int32_t id = 0; id < FbxCharacterControlSet::kNodeIdCount; ++id) {
        FbxControlSetNodeEntry entry;
        if (!mControlSet->GetNodeEntry(id, &entry) || entry.node == nullptr) continue;
        // Only the node is exchanged; the other fields of the entry pass to the clone unchanged. A
        // node outside the clone set leaves the entry with a null node.
        entry.node = cloneOf(entry.node);
        target->SetNodeEntry(id, entry);
    }
    for (int32_t id = 0; id < FbxCharacterControlSet::kEffectorCount; ++id) {
        FbxControlSetEffector effector;
        if (mControlSet->GetEffector(id, &effector)) {
            // An effector without a node is still carried over, because its show and active flags
            // matter on their own; cloneOf gives null for it.
            target->SetEffector(id, cloneOf(effector.node), effector.show, effector.translationActive,
                                effector.rotationActive, effector.candidateTranslationActive,
                                effector.candidateRotationActive);
        }
        // Auxiliary effectors are numbered from 1, and their loop runs even when the effector
        // itself was not found.
        for (int32_t aux = 1; aux <= FbxCharacterControlSet::kAuxiliaryCount; ++aux) {
            FbxNode* node = nullptr;
            if (mControlSet->GetAuxiliaryEffector(id, node, aux)) target->SetAuxiliaryEffector(id, cloneOf(node), aux);
        }
    }
}

// ---- links -----------------------------------------------------------------------------------------------------

void FbxCharacter::ForgetLinkNode(int32_t id)
{
    FbxNode* node = mLinks[id].node;
    // While everything is destroyed at once the nodes may already be gone; their back-references go with them.
    if (node == nullptr || FbxObject::IsTeardownSuspended()) return;
    // The arguments must match those SetLink passed to AddCharacterLink, or the back-reference
    // would not be found. The record keeps its node pointer, which the caller then overwrites or
    // resets.
    node->RemoveCharacterLink(this, eUseLink, id, 0);
}

bool FbxCharacter::SetLink(int32_t id, const FbxCharacterLinkRecord& record, bool updateProperty)
{
    if (id < 0 || id > kLastNodeId) return false;
    // The old node is released before its pointer is overwritten. Storing the same node again
    // removes and re-adds its back-reference, so repeated calls do not pile up duplicates.
    ForgetLinkNode(id);
    FbxCharacterLinkRecord& link = mLinks[id];
    link.CopyValues(record);
    if (link.node != nullptr) link.node->AddCharacterLink(this, eUseLink, id, 0);
    // Connecting the property comes back through ConnectNotify, which stores the same node again.
    if (updateProperty && link.linkProperty.IsValid()) SetReference(link.linkProperty, link.node);
    return true;
}

bool FbxCharacter::GetLink(int32_t id, FbxCharacterLinkRecord* out) const
{
    // With a null out pointer this is a plain test for presence. A record without a node still
    // counts when it has a template name.
    if (id < 0 || id > kLastNodeId || !mLinks[id].IsPresent()) return false;
    if (out != nullptr) out->CopyValues(mLinks[id]);
    return true;
}

void FbxCharacter::ReleaseNode(const FbxNode* node, int32_t kind, int32_t index, int32_t subIndex)
{
    if (node == nullptr) return;
    if (kind == eUseLink) {
        // The comparison protects a link that has since moved to another node. The pointer is
        // cleared directly, without RemoveCharacterLink, because the node is working through its
        // own list.
        if (index >= 0 && index <= kLastNodeId && mLinks[index].node == node) mLinks[index].node = nullptr;
    } else if (mControlSet != nullptr) {
        mControlSet->ReleaseNode(node, kind, index, subIndex);
    }
}

FbxCharacterLinkRecord* FbxCharacter::GetLinkRecord(int32_t id)
{
    if (id < 0 || id > kLastNodeId) return nullptr;
    // Returned whether or not the record is present, so that an empty one can be filled in.
    return &mLinks[id];
}

// Reacts to connections arriving at this character. A connection to the object itself may set the
// input; one to a link property updates the matching record. Apart from a refused duplicate,
// events go on to the base class.
bool FbxCharacter::ConnectNotify(const FbxConnectEvent& event)
{
    const FbxObjectProperty& own = event.destination;
    if (own.IsValid() && own.GetOwnerObject() == this) {
        FbxObject* other = event.source.IsValid() ? event.source.GetOwnerObject() : nullptr;
        if (own.IsRoot()) {
            // Refuses a second connection from a source that is already connected, before it is
            // made.
            if (event.kind == FbxConnectEvent::ConnectRequest && own.IsConnectedSrc(event.source)) return false;
            // The source must be a whole object, not one of its properties, and not this
            // character, which therefore cannot become its own input this way.
            const bool connected = event.kind == FbxConnectEvent::Connected && event.source.IsRoot() && other != nullptr
                                   && other != this;
            if (connected && other->Is(StaticClassId())) SetInput(eInputCharacter, other);
            // A control-set plug fills the control set and becomes the input.
            if (connected && other->Is(FbxRegisteredClassId(FbxClassRow::ControlSetPlug))) {
                if (mControlSet != nullptr) mControlSet->LoadFromPlug(static_cast<const FbxControlSetPlug*>(other));
                SetInput(eInputControlSetPlug, other);
            }
        } else {
            // Tag 1067 gives 67. A property whose tag lies outside 1000 to 1240, such as an
            // untagged one with 0, falls outside the range and is ignored.
            const int32_t id = own.GetUserTag() - kLinkTagBase;
            if (id >= 0 && id <= kLastNodeId) {
                FbxNode* node = event.source.IsRoot() ? FbxNode::Cast(other) : nullptr;
                FbxCharacterLinkRecord record;
                // Starting from the current values keeps the offsets, limits and template name
                // when only the node changes.
                record.CopyValues(mLinks[id]);
                if (node != nullptr && event.kind == FbxConnectEvent::Connected) record.node = node;
                // Only the node that leaves clears the link: a stale second source leaves the current one alone.
                if (node != nullptr && event.kind == FbxConnectEvent::Disconnecting && record.node == node) {
                    record.node = nullptr;
                }
                // The property is not updated because this call is itself the result of a change
                // to its connections; updating it would start another round.
                SetLink(id, record, false);
            }
        }
    }
    return FbxConstraint::ConnectNotify(event);
}

// ---- input -----------------------------------------------------------------------------------------------------

void FbxCharacter::SetInput(int32_t kind, FbxObject* object)
{
    if (object == nullptr) return;
    if (kind == eInputCharacter) {
        if (!object->Is(StaticClassId())) return;
        // SourceObject names the current input whatever its kind, and the second property records
        // it by kind. Changing kind leaves the other kind's property as it was, which does no harm
        // to GetInputKind because that reads SourceObject alone.
        SetReference(SourceObject, object);
        SetReference(Character, object);
    } else if (kind == eInputControlSetPlug) {
        if (!object->Is(FbxRegisteredClassId(FbxClassRow::ControlSetPlug))) return;
        SetReference(SourceObject, object);
        SetReference(ControlSet, object);
    }
}

FbxObject* FbxCharacter::GetInputObject() const { return SourceObject.GetSrcObject(0); }

int32_t FbxCharacter::GetInputKind() const
{
    // The kind is not stored but derived from the class of the connected object, so it follows
    // connections changed outside SetInput.
    const FbxObject* input = GetInputObject();
    if (input == nullptr) return eInputNone;
    if (input->Is(StaticClassId())) return eInputCharacter;
    if (input->Is(FbxRegisteredClassId(FbxClassRow::ControlSetPlug))) return eInputControlSetPlug;
    return eInputNone;
}

// ---- version and roll convention -------------------------------------------------------------------------------

void FbxCharacter::UpgradeRollConvention()
{
    // The version must be tested before it is overwritten. Version 459 inverts and 460 does not;
    // since the current version is then set, a second call changes nothing.
    if (IsLegacyRollVersion()) InvertRolls();
    mVersion = kCurrentVersion;
}

void FbxCharacter::SetVersionAndInvertRolls(int32_t version)
{
    mVersion = version;
    // For percentages the inversion undoes itself: a roll of 30 stored with version 459 becomes
    // 70, and UpgradeRollConvention later brings it back to 30.
    InvertRolls();
}

void FbxCharacter::InvertRolls()
{
    InvertRoll(LeftLegRoll);
    InvertRoll(RightLegRoll);
    InvertRoll(LeftForeArmRoll);
    InvertRoll(RightForeArmRoll);
}

void FbxCharacter::InvertRoll(FbxObjectProperty& roll)
{
    if (!roll.IsValid()) return;
    bool negate = false;
    // The type is asked of the property itself, because it can be a switch even though the member
    // is declared as a double. Other types are left alone, animation included.
    switch (roll.GetBasicType()) {
    case kFbxDoubleType: {
        double value = 0.0;
        if (!roll.GetValue(&value, kFbxDoubleType)) return;
        // A roll of 30 becomes 70, while 50 stays as it is.
        value = 100.0 - value;
        roll.SetValue(&value, kFbxDoubleType, true);
        break;
    }
    case kFbxBoolType: {
        bool value = false;
        if (!roll.GetValue(&value, kFbxBoolType)) return;
        value = !value;
        roll.SetValue(&value, kFbxBoolType, true);
        // Tells the animation step to flip on and off instead of subtracting from 100.
        negate = true;
        break;
    }
    default:
        return;
    }
    // Reached only after the value was read and inverted, so a failed read leaves the animation in
    // the old convention together with the value.
    InvertRollAnimation(roll, negate);
}

void FbxCharacter::InvertRollAnimation(const FbxObjectProperty& roll, bool negate)
{
    FbxObject* scene = GetScene();
    // A character outside a scene has its stored value inverted but no animation to search.
    if (scene == nullptr) return;
    // A double becomes 100 minus itself; a switch is negated (any non-zero value counts as on).
    const auto inverted = [negate](double value) { return negate ? (value != 0.0 ? 0.0 : 1.0) : 100.0 - value; };
    FbxSrcObjectIterator stacks(scene->RootProperty(), FbxAnimStack::StaticClassId());
    for (FbxObject* stack = stacks.First(); stack != nullptr; stack = stacks.Next()) {
        FbxSrcObjectIterator layers(stack->RootProperty(), FbxAnimLayer::StaticClassId());
        for (FbxObject* layer = layers.First(); layer != nullptr; layer = layers.Next()) {
            FbxObject* found = roll.GetCurveNodeInLayer(layer, false);
            // Layers that do not animate this roll are skipped.
            if (found == nullptr || !found->Is(FbxAnimCurveNode::StaticClassId())) continue;
            FbxAnimCurveNode* curveNode = static_cast<FbxAnimCurveNode*>(found);
            // The channel's own value is inverted along with the keys below, so the two stay in
            // the same convention.
            curveNode->SetChannelValue(0, inverted(curveNode->GetChannelValue(0, 0.0f)));
            for (int32_t c = 0; c < curveNode->CountCurves(0); ++c) {
                FbxAnimCurve* curve = curveNode->GetCurve(0, c);
                if (curve == nullptr) continue;
                curve->KeyModifyBegin();
                // Key values change in place while the number of keys stays the same: keys of 0,
                // 25 and 100 become 100, 75 and 0. The surrounding begin and end calls mark the
                // loop as one edit of the curve.
                for (int32_t k = 0; k < curve->KeyGetCount(); ++k)
                    curve->KeySetValue(k, static_cast<float>(inverted(curve->KeyGetValue(k))));
                curve->KeyModifyEnd();
            }
        }
    }
}

} // namespace Tessarine::fbx
