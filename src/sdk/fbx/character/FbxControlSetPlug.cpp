/*
 * Builds the object-reference properties through which a character's control set points at its
 * nodes and effectors. ConstructProperties empties and refills two property lists, and the getters
 * hand their entries out by position. A position in the node list is not a node identifier,
 * because some identifiers get no property; the user tag carries the identifier instead.
 */
#include "sdk/fbx/character/FbxControlSetPlug.h"

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxControlSet.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxControlSetPlug, ControlSetPlug);

namespace {

// The hips translation, the props, the game-mode parents (70 to 87) and the hand floor contacts (96, 97) are not
// driven through a control set.
bool ControlSetPlugHasNode(int32_t id) { return !(id >= 70 && id <= 87) && id != 96 && id != 97; }

} // namespace

FbxControlSetPlug::FbxControlSetPlug(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxControlSetPlug::~FbxControlSetPlug()
{
    mNodeProperties.Free();
    mEffectorProperties.Free();
}

void FbxControlSetPlug::GetTypeFlags(FbxStringList& out) const { out.Add("ControlSetPlug"); }

void FbxControlSetPlug::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    static const char* const kKindWords[] = {"Node", "FK IK", "IK Only"};
    const bool useAxis = true;
    const int32_t kind = FbxCharacterControlSet::eNone;
    UseAxis.StaticInit(this, "UseAxis", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &useAxis, force);
    ControlSetType.StaticInit(this, "ControlSetType", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &kind, force);
    // A word's place in the array is its enum value, so the words must keep the order of the
    // control set kinds.
    FbxAddEnumWords(ControlSetType, kKindWords, 3);
    Character.StaticInit(this, "Character", FbxDataTypeHandle(FbxDataTypeIndex::Object), nullptr, force);
}

void FbxControlSetPlug::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    const FbxValueType& object = FbxDataTypeHandle(FbxDataTypeIndex::Object);
    // Emptied first, so that a second call does not append a second set behind the old one.
    mNodeProperties.Free();
    mEffectorProperties.Free();
    for (int32_t id = 0; id <= FbxCharacter::kLastNodeId; ++id) {
        const char* name = nullptr;
        if (!ControlSetPlugHasNode(id) || !FbxCharacter::GetNodeName(id, name)) continue;
        FbxObjectProperty property = FbxObjectProperty::Create(this, object, name, "", true);
        if (!property.IsValid()) continue;
        // Identifier 88 gets tag 1088 but sits at index 70 or lower, since 70 to 87 are skipped.
        // Subtract kTagBase from the tag to get the identifier back.
        property.SetUserTag(id + kTagBase);
        mNodeProperties.Add(property);
    }
    for (int32_t id = 0; id <= FbxCharacterControlSet::kLastEffectorId; ++id) {
        FbxObjectProperty property =
                FbxObjectProperty::Create(this, object, FbxCharacterControlSet::GetEffectorName(id), "", true);
        if (!property.IsValid()) continue;
        property.SetUserTag(id + kTagBase);
        mEffectorProperties.Add(property);
    }
}

FbxObjectProperty FbxControlSetPlug::GetNodeProperty(int32_t index) const
{
    if (index < 0 || index >= mNodeProperties.GetCount()) return FbxObjectProperty();
    return mNodeProperties[index];
}

// No effector identifier is skipped on purpose, so index and identifier agree unless a property
// could not be created, which moves the later ones down.
FbxObjectProperty FbxControlSetPlug::GetEffectorProperty(int32_t index) const
{
    if (index < 0 || index >= mEffectorProperties.GetCount()) return FbxObjectProperty();
    return mEffectorProperties[index];
}

} // namespace Tessarine::fbx
