/*
 * Keeps the nodes of a character's rig in fixed tables indexed by id and pairs each stored node
 * with a back-reference to the owning character. The setters drop the old node's back-reference,
 * write the slot, then register the new node, so table and nodes stay in step. Reset takes the
 * same removal path, while ReleaseNode goes the other way and clears a slot when the node itself
 * goes. LoadFromPlug and StoreToPlug translate between the tables and a plug's connections,
 * matching properties to ids by user tag.
 */
#include "sdk/fbx/character/FbxControlSet.h"

#include <cstring>

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxControlSetPlug.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

// The position is the effector id, so the order must not change: entry 0 is the hips and entry 43
// the last foot finger. Dropping a string would leave a null at the end, which GetEffectorId would
// hand to strcmp.
constexpr const char* kControlSetEffectorNames[FbxCharacterControlSet::kEffectorCount] = {
        "HipsEffector",
        "LeftAnkleEffector",
        "RightAnkleEffector",
        "LeftWristEffector",
        "RightWristEffector",
        "LeftKneeEffector",
        "RightKneeEffector",
        "LeftElbowEffector",
        "RightElbowEffector",
        "ChestOriginEffector",
        "ChestEndEffector",
        "LeftFootEffector",
        "RightFootEffector",
        "LeftShoulderEffector",
        "RightShoulderEffector",
        "HeadEffector",
        "LeftHipEffector",
        "RightHipEffector",
        "LeftHandEffector",
        "RightHandEffector",
        "LeftHandThumbEffector",
        "LeftHandIndexEffector",
        "LeftHandMiddleEffector",
        "LeftHandRingEffector",
        "LeftHandPinkyEffector",
        "LeftHandExtraFingerEffector",
        "RightHandThumbEffector",
        "RightHandIndexEffector",
        "RightHandMiddleEffector",
        "RightHandRingEffector",
        "RightHandPinkyEffector",
        "RightHandExtraFingerEffector",
        "LeftFootThumbEffector",
        "LeftFootIndexEffector",
        "LeftFootMiddleEffector",
        "LeftFootRingEffector",
        "LeftFootPinkyEffector",
        "LeftFootExtraFingerEffector",
        "RightFootThumbEffector",
        "RightFootIndexEffector",
        "RightFootMiddleEffector",
        "RightFootRingEffector",
        "RightFootPinkyEffector",
        "RightFootExtraFingerEffector",
};

// The effectors whose flags differ from show-only: hips, ankles and wrists.
struct ControlSetEffectorDefault {
    int32_t id;
    bool translationActive;
    bool rotationActive;
    bool candidateTranslationActive;
    bool candidateRotationActive;
};
// The hips have both active flags and no candidates, the ankles have all four, and the wrists have
// translation and its candidate only.
constexpr ControlSetEffectorDefault kControlSetEffectorDefaults[] = {
        {0, true, true, false, false}, {1, true, true, true, true},   {2, true, true, true, true},
        {3, true, false, true, false}, {4, true, false, true, false},
};

// LoadFromPlug counts and fetches with this one filter, so source indices number the connected
// nodes alone and other connected objects don't shift them.
FbxObjectQuery ControlSetNodeQuery() { return FbxObjectQuery::ObjectType(FbxNode::StaticClassId()); }

} // namespace

FbxCharacterControlSet::FbxCharacterControlSet(FbxCharacter* owner) : mOwner(owner) { ApplyEffectorDefaults(); }

FbxCharacterControlSet::~FbxCharacterControlSet() { Reset(); }

void FbxCharacterControlSet::AddUse(FbxNode* node, int32_t kind, int32_t index, int32_t subIndex) const
{
    // Const because only the node changes. A null node is accepted, which lets setters pass an
    // emptied slot without a check of their own.
    if (node != nullptr && mOwner != nullptr) node->AddCharacterLink(mOwner, kind, index, subIndex);
}

void FbxCharacterControlSet::RemoveUse(FbxNode* node, int32_t kind, int32_t index, int32_t subIndex) const
{
    // While everything is destroyed at once the nodes may already be gone; their back-references go with them.
    if (node == nullptr || mOwner == nullptr || FbxObject::IsTeardownSuspended()) return;
    // The kind and indices must equal those given to AddUse, as they tell apart several uses of
    // one node by the same character.
    node->RemoveCharacterLink(mOwner, kind, index, subIndex);
}

// Writes flags only and leaves the nodes alone. Effectors 5 to 43 aren't touched, so they must
// already hold the struct's defaults, as they do after construction and after the loop in Reset.
void FbxCharacterControlSet::ApplyEffectorDefaults()
{
    for (const ControlSetEffectorDefault& row : kControlSetEffectorDefaults) {
        FbxControlSetEffector& effector = mEffectors[row.id];
        effector.show = true;
        effector.translationActive = row.translationActive;
        effector.rotationActive = row.rotationActive;
        effector.candidateTranslationActive = row.candidateTranslationActive;
        effector.candidateRotationActive = row.candidateRotationActive;
    }
}

bool FbxCharacterControlSet::SetNodeEntry(int32_t id, const FbxControlSetNodeEntry& entry)
{
    if (id < 0 || id > kLastNodeId) return false;
    FbxControlSetNodeEntry& slot = mNodes[id];
    // Must come before the slot is overwritten, since the old node is known only from there.
    // Storing the same node again removes its link and adds it back.
    RemoveUse(slot.node, FbxCharacter::eUseControlSetNode, id, 0);
    if (!entry.IsPresent()) {
        slot.node = nullptr;
        slot.templateName.Clear();
        return true;
    }
    slot.node = entry.node;
    slot.templateName = entry.templateName;
    AddUse(slot.node, FbxCharacter::eUseControlSetNode, id, 0);
    return true;
}

// With a null out this is a plain presence test. An entry holding only a template name also gives
// true, with a null node.
bool FbxCharacterControlSet::GetNodeEntry(int32_t id, FbxControlSetNodeEntry* out) const
{
    if (id < 0 || id > kLastNodeId || !mNodes[id].IsPresent()) return false;
    if (out != nullptr) {
        out->node = mNodes[id].node;
        out->templateName = mNodes[id].templateName;
    }
    return true;
}

bool FbxCharacterControlSet::SetEffector(int32_t id, FbxNode* node, bool show, bool translationActive,
                                         bool rotationActive, bool candidateTranslationActive,
                                         bool candidateRotationActive)
{
    if (id < 0 || id > kLastEffectorId) return false;
    FbxControlSetEffector& effector = mEffectors[id];
    RemoveUse(effector.node, FbxCharacter::eUseEffector, id, 0);
    if (node == nullptr) {
        // These are the struct's defaults, not those of the table: clearing effector 0 turns its
        // translation off, while Reset turns it on.
        effector = FbxControlSetEffector();
        return true;
    }
    effector.node = node;
    effector.show = show;
    effector.translationActive = translationActive;
    effector.rotationActive = rotationActive;
    effector.candidateTranslationActive = candidateTranslationActive;
    effector.candidateRotationActive = candidateRotationActive;
    AddUse(node, FbxCharacter::eUseEffector, id, 0);
    return true;
}

bool FbxCharacterControlSet::GetEffector(int32_t id, FbxControlSetEffector* out) const
{
    if (id < 0 || id > kLastEffectorId || mEffectors[id].node == nullptr) return false;
    if (out != nullptr) *out = mEffectors[id];
    return true;
}

bool FbxCharacterControlSet::SetAuxiliaryEffector(int32_t id, FbxNode* node, int32_t auxiliaryIndex)
{
    if (id < 0 || id > kLastEffectorId || auxiliaryIndex < 1 || auxiliaryIndex > kAuxiliaryCount) return false;
    // Callers count from 1, while the array and the back-reference count from 0: auxiliary 14
    // lives in slot 13 and is linked with sub-index 13, the form ReleaseNode expects.
    FbxNode*& slot = mAuxiliary[id][auxiliaryIndex - 1];
    RemoveUse(slot, FbxCharacter::eUseAuxiliaryEffector, id, auxiliaryIndex - 1);
    slot = node;
    AddUse(slot, FbxCharacter::eUseAuxiliaryEffector, id, auxiliaryIndex - 1);
    return true;
}

bool FbxCharacterControlSet::GetAuxiliaryEffector(int32_t id, FbxNode*& node, int32_t auxiliaryIndex) const
{
    if (id < 0 || id > kLastEffectorId || auxiliaryIndex < 1 || auxiliaryIndex > kAuxiliaryCount) return false;
    FbxNode* slot = mAuxiliary[id][auxiliaryIndex - 1];
    if (slot == nullptr) return false;
    node = slot;
    return true;
}

const char* FbxCharacterControlSet::GetEffectorName(int32_t id)
{
    if (id < 0 || id > kLastEffectorId) return nullptr;
    return kControlSetEffectorNames[id];
}

int32_t FbxCharacterControlSet::GetEffectorId(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t id = 0; id < kEffectorCount; ++id) {
        if (std::strcmp(kControlSetEffectorNames[id], name) == 0) return id;
    }
    return -1;
}

void FbxCharacterControlSet::Reset()
{
    mKind = eNone;
    mLockTransform = false;
    mLockPick = false;
    for (int32_t id = 0; id < kNodeIdCount; ++id) {
        FbxControlSetNodeEntry& entry = mNodes[id];
        // Skipping here is what lets an entry with only a template name survive a Reset.
        if (entry.node == nullptr) continue;
        RemoveUse(entry.node, FbxCharacter::eUseControlSetNode, id, 0);
        entry.node = nullptr;
        entry.templateName.Clear();
    }
    for (int32_t id = 0; id < kEffectorCount; ++id) {
        RemoveUse(mEffectors[id].node, FbxCharacter::eUseEffector, id, 0);
        mEffectors[id] = FbxControlSetEffector();
        for (int32_t aux = 0; aux < kAuxiliaryCount; ++aux) {
            RemoveUse(mAuxiliary[id][aux], FbxCharacter::eUseAuxiliaryEffector, id, aux);
            mAuxiliary[id][aux] = nullptr;
        }
    }
    // Has to follow the loop, which has just put every effector back to show only.
    ApplyEffectorDefaults();
}

void FbxCharacterControlSet::CopyFrom(const FbxCharacterControlSet& other)
{
    // Copying onto itself would otherwise strip the nodes from its own entries.
    if (&other == this) return;
    mKind = other.mKind;
    mUseAxis = other.mUseAxis;
    mLockTransform = other.mLockTransform;
    mLockPick = other.mLockPick;
    for (int32_t id = 0; id < kNodeIdCount; ++id) {
        if (!other.mNodes[id].IsPresent()) continue;
        // The node stays null, so no back-reference is made. With an empty name as well,
        // SetNodeEntry sees an absent entry and clears the slot. Slots absent in the other set
        // keep their content here.
        FbxControlSetNodeEntry entry;
        entry.templateName = other.mNodes[id].templateName;
        SetNodeEntry(id, entry);
    }
    for (int32_t id = 0; id < kEffectorCount; ++id) {
        if (other.mEffectors[id].node != nullptr) SetEffector(id, nullptr, true, false, false, false, false);
    }
}

void FbxCharacterControlSet::ReleaseNode(const FbxNode* node, int32_t kind, int32_t index, int32_t subIndex)
{
    if (node == nullptr) return;
    switch (kind) {
    case FbxCharacter::eUseControlSetNode:
        // The comparison keeps a slot that has since taken another node. Only the pointer is
        // cleared, so a template name remains and the entry can still count as present.
        if (index >= 0 && index <= kLastNodeId && mNodes[index].node == node) mNodes[index].node = nullptr;
        break;
    case FbxCharacter::eUseEffector:
        if (index >= 0 && index <= kLastEffectorId && mEffectors[index].node == node) mEffectors[index].node = nullptr;
        break;
    case FbxCharacter::eUseAuxiliaryEffector:
        if (index >= 0 && index <= kLastEffectorId && subIndex >= 0 && subIndex < kAuxiliaryCount
            && mAuxiliary[index][subIndex] == node) {
            mAuxiliary[index][subIndex] = nullptr;
        }
        break;
    default:
        break;
    }
}

void FbxCharacterControlSet::LoadFromPlug(const FbxControlSetPlug* plug)
{
    if (plug == nullptr) return;
    // Held in a local because Reset sets the kind to eNone. Use axis can be stored at once, since
    // Reset keeps it.
    int32_t kind = eNone;
    plug->ControlSetType.Get(kind);
    bool useAxis = true;
    if (plug->UseAxis.Get(useAxis)) mUseAxis = useAxis;
    Reset();
    mKind = kind;
    const FbxObjectQuery nodes = ControlSetNodeQuery();
    for (int32_t i = 0; i < plug->GetNodePropertyCount(); ++i) {
        const FbxObjectProperty property = plug->GetNodeProperty(i);
        // The tag is the base plus the id, so base + 5 means entry 5. Ids above 240 are turned
        // away by SetNodeEntry.
        const int32_t id = property.GetUserTag() - FbxControlSetPlug::kTagBase;
        if (id < 0) continue;
        FbxControlSetNodeEntry entry;
        entry.node = FbxNode::Cast(property.GetSrcObjectMatching(nodes, 0));
        // Without a node the entry is absent, which also clears a name that outlived the Reset.
        SetNodeEntry(id, entry);
    }
    for (int32_t i = 0; i < plug->GetEffectorPropertyCount(); ++i) {
        const FbxObjectProperty property = plug->GetEffectorProperty(i);
        const int32_t id = property.GetUserTag() - FbxControlSetPlug::kTagBase;
        if (id < 0 || id > kLastEffectorId) continue;
        const int32_t count = property.GetSrcObjectCountMatching(nodes);
        // Source 0 is the effector and sources 1 to 14 are its auxiliaries, so at most 15 are read
        // and the source number serves directly as the auxiliary index.
        for (int32_t source = 0; source < count && source <= kAuxiliaryCount; ++source) {
            FbxNode* node = FbxNode::Cast(property.GetSrcObjectMatching(nodes, source));
            if (source == 0) {
                SetEffector(id, node, true, false, false, false, false);
            } else {
                SetAuxiliaryEffector(id, node, source);
            }
        }
    }
}

void FbxCharacterControlSet::StoreToPlug(FbxControlSetPlug* plug) const
{
    if (plug == nullptr) return;
    plug->ControlSetType.Set(mKind);
    plug->UseAxis.Set(mUseAxis);
    for (int32_t i = 0; i < plug->GetNodePropertyCount(); ++i) {
        FbxObjectProperty property = plug->GetNodeProperty(i);
        // Comes before the id and presence checks, so a property with nothing to store ends up
        // without sources instead of keeping old ones.
        property.DisconnectAllSrcObject();
        const int32_t id = property.GetUserTag() - FbxControlSetPlug::kTagBase;
        if (id < 0 || id > kLastNodeId || !mNodes[id].IsPresent()) continue;
        // An entry may be present by name alone and then has nothing to connect.
        if (mNodes[id].node != nullptr) property.ConnectSrcObject(mNodes[id].node);
    }
    for (int32_t i = 0; i < plug->GetEffectorPropertyCount(); ++i) {
        FbxObjectProperty property = plug->GetEffectorProperty(i);
        property.DisconnectAllSrcObject();
        const int32_t id = property.GetUserTag() - FbxControlSetPlug::kTagBase;
        if (id < 0 || id > kLastEffectorId) continue;
        // Connected ahead of the auxiliaries because LoadFromPlug tells the two apart by source
        // order alone.
        if (mEffectors[id].node != nullptr) property.ConnectSrcObject(mEffectors[id].node);
        for (FbxNode* auxiliary : mAuxiliary[id]) {
            if (auxiliary != nullptr) property.ConnectSrcObject(auxiliary);
        }
    }
}

} // namespace Tessarine::fbx
