#pragma once
// Characters: a humanoid or quadruped skeleton described for a character solver. A fixed catalogue of 241 node
// identifiers (0 to 240; 67 is the reference node), one link record per identifier tying it to a scene node with
// the offsets and limits a solver needs, an input (another character or a control-set plug) and the solver
// settings as properties. A character is a constraint of kind 7 and only holds data.

#include <cstdint>

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacterSettings.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxCharacterControlSet;
class FbxNode;

// One catalogue entry: identifier, name and the catalogue version that introduced it.
struct FbxCharacterCatalogueEntry {
    int32_t id;
    const char* name;
    int32_t version;
};

// What a character knows of one catalogue entry. A record is present when it has a node or a template name.
struct FbxCharacterLinkRecord {
    FbxNode* node = nullptr; // not owned
    FbxText templateName;
    FbxVec4d translationOffset{0.0, 0.0, 0.0, 1.0};
    FbxVec4d rotationOffset{0.0, 0.0, 0.0, 1.0}; // degrees
    FbxVec4d scalingOffset{1.0, 1.0, 1.0, 1.0};
    FbxVec4d parentRotationOffset{0.0, 0.0, 0.0, 1.0};
    bool hasRotationSpace = false; // the rotation data below apply
    FbxTransformLimits rotationLimits;
    FbxVec4d preRotation{0.0, 0.0, 0.0, 1.0};
    FbxVec4d postRotation{0.0, 0.0, 0.0, 1.0};
    int32_t rotationOrder = 0;
    double axisLength = 1.0;
    // The character's link property of this identifier, and mirrors of the four offsets and the template name
    // that the readers write into when they are bound.
    FbxObjectProperty linkProperty;
    FbxObjectProperty translationOffsetProperty;
    FbxObjectProperty rotationOffsetProperty;
    FbxObjectProperty scalingOffsetProperty;
    FbxObjectProperty parentRotationOffsetProperty;
    FbxObjectProperty templateNameProperty;

    bool IsPresent() const { return node != nullptr || !templateName.IsEmpty(); }
    // Every field from the node to the axis length; the property handles stay.
    void CopyValues(const FbxCharacterLinkRecord& other);
    // Every field from the node to the axis length back to its default; the property handles stay.
    void ResetValues();
};

// The name the file readers and writers use for the same record.
using FbxCharacterLink = FbxCharacterLinkRecord;

class FbxCharacter : public FbxConstraint {
public:
    FBX_DECLARE_CLASS(FbxCharacter);

    static constexpr int32_t kNodeIdCount = 241;
    static constexpr int32_t kLastNodeId = 240;
    static constexpr int32_t kReferenceNodeId = 67;
    static constexpr int32_t kGroupCount = 13;
    // The version of the character data this library writes; below kLegacyRollVersion the four roll settings
    // are stored as 100 minus their value.
    static constexpr int32_t kCurrentVersion = 201650;
    static constexpr int32_t kLegacyRollVersion = 460;
    // Link properties carry the identifier plus this as their user tag.
    static constexpr int32_t kLinkTagBase = 1000;

    // Input kinds.
    enum EInputKind : int32_t { eInputCharacter = 1, eInputControlSetPlug = 2, eInputNone = 4 };
    // Kinds of the back-references a node keeps of the characters that use it.
    enum ENodeUse : int32_t { eUseLink = 0, eUseControlSetNode = 1, eUseEffector = 2, eUseAuxiliaryEffector = 3 };

    // --- the catalogue (13 groups; the reference node 67 belongs to none) ---
    // Entries of a group; 0 outside 0 to 12.
    static int32_t GetGroupCount(int32_t group);
    // The index-th entry of a group: false (or null) outside the group.
    static bool GetGroupNodeId(int32_t group, int32_t index, int32_t& id);
    static const char* GetGroupNodeName(int32_t group, int32_t index);
    static bool GetGroupNodeVersion(int32_t group, int32_t index, int32_t& version);
    // The first entry named exactly so (byte-wise), searching groups 0 up to and including group when limit is
    // set, all groups otherwise; sets group and index.
    static bool FindNodeByName(const char* name, bool limit, int32_t& group, int32_t& index);
    static bool FindNodeById(int32_t id, int32_t& group, int32_t& index);
    // The catalogue name and version of an identifier ("Reference" and 4000 for 67); false outside the catalogue.
    static bool GetNodeName(int32_t id, const char*& name);
    static bool GetNodeVersion(int32_t id, int32_t& version);
    // The identifier of a catalogue name ("Reference" gives 67); false for any other name.
    static bool GetNodeId(const char* name, int32_t& id);

    ~FbxCharacter() override;
    FbxObject& Copy(const FbxObject& other) override;
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;
    void GetTypeFlags(FbxStringList& out) const override;
    bool ConnectNotify(const FbxConnectEvent& event) override;
    int32_t GetConstraintType() const override;

    // --- links ---
    // Stores a record for an identifier: the old node's link back-reference goes, the new node's is added and,
    // when asked and the link property is bound, the new node becomes the property's only source. False above
    // 240.
    bool SetLink(int32_t id, const FbxCharacterLinkRecord& record, bool updateProperty = true);
    // Copies the record out when one is given; false above 240 or when the record is not present.
    bool GetLink(int32_t id, FbxCharacterLinkRecord* out) const;
    // The live record, which the file readers fill in place; null above 240. A node written here directly gets no
    // back-reference, so its destruction cannot clear it: nodes go in through SetLink or the link property.
    FbxCharacterLinkRecord* GetLinkRecord(int32_t id);
    // The character's control set, which it owns from ConstructProperties to Teardown.
    FbxCharacterControlSet* ControlSetObject() const { return mControlSet; }
    // A node being destroyed: the entry one of its back-references designates (kind 0 a link, 1 to 3 the control
    // set's node entry, effector and auxiliary effector) lets go of it. The node's own list is left alone.
    void ReleaseNode(const FbxNode* node, int32_t kind, int32_t index, int32_t subIndex);

    // --- input ---
    // Kind 1 takes a character, kind 2 a control-set plug: the object becomes the reference of "SourceObject" and
    // of "Character" (or "ControlSet"). Any other kind, or an object of the wrong class, changes nothing.
    void SetInput(int32_t kind, FbxObject* object);
    int32_t GetInputKind() const;
    FbxObject* GetInputObject() const;

    // --- version and roll convention ---
    int32_t GetVersion() const { return mVersion; }
    void SetVersion(int32_t version) { mVersion = version; }
    bool IsLegacyRollVersion() const { return mVersion < kLegacyRollVersion; }
    // Inverts the four roll settings when the version is legacy, then sets the current version.
    void UpgradeRollConvention();
    // Stores the version, then inverts the four roll settings whatever it is.
    void SetVersionAndInvertRolls(int32_t version);

    // --- legacy parameters: the table of the older files' character section (see FbxCharacterSettings) ---
    static int32_t GetParameterCount() { return FbxCharacterSettings::GetParameterCount(); }
    static bool GetParameterInfo(int32_t index, const char*& name, const char*& modeProperty,
                                 const char*& valueProperty, int32_t& component, int32_t& unit)
    {
        return FbxCharacterSettings::GetParameterInfo(index, name, modeProperty, valueProperty, component, unit);
    }
    static bool FindParameterInfo(const char* name, const char*& modeProperty, const char*& valueProperty,
                                  int32_t& component, int32_t& unit)
    {
        return FbxCharacterSettings::FindParameterInfo(name, modeProperty, valueProperty, component, unit);
    }

    // Empty names, every link cleared (back-references removed, handles unbound), the control set reset.
    void Reset();

    FbxTypedProperty<FbxObject*, kFbxReferenceType> SourceObject;
    FbxTypedProperty<FbxObject*, kFbxReferenceType> DestinationObject;
    FbxTypedProperty<FbxObject*, kFbxReferenceType> Actor;
    FbxTypedProperty<FbxObject*, kFbxReferenceType> Character;
    FbxTypedProperty<FbxObject*, kFbxReferenceType> ControlSet;
    // The four roll distributions whose meaning the legacy convention inverts.
    FbxTypedProperty<double, kFbxDoubleType> LeftLegRoll;
    FbxTypedProperty<double, kFbxDoubleType> RightLegRoll;
    FbxTypedProperty<double, kFbxDoubleType> LeftForeArmRoll;
    FbxTypedProperty<double, kFbxDoubleType> RightForeArmRoll;

protected:
    friend class FbxObject;
    FbxCharacter(FbxManager* manager, const char* name);

private:
    void InvertRolls();
    // Inverts the roll's value and, in every layer of every stack of the character's scene, its curve node's
    // channel 0 and every key of that channel's curves.
    void InvertRoll(FbxObjectProperty& roll);
    void InvertRollAnimation(const FbxObjectProperty& roll, bool negate);
    // Removes the link back-reference of the record's node, when there is one.
    void ForgetLinkNode(int32_t id);

    // Points the clone's control set at clones of this control set's nodes: those the clone set (an
    // FbxCloneManager::CloneSet) records or makes, or without one clones made through the clone manager, each node
    // cloned once.
    void CloneControlSetNodes(FbxCharacter& clone, FbxObject* container, void* cloneSet) const;

    int32_t mVersion = kCurrentVersion;
    FbxCharacterLinkRecord mLinks[kNodeIdCount];
    FbxCharacterControlSet* mControlSet = nullptr; // owned
};

} // namespace Tessarine::fbx
