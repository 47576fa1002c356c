#pragma once
// A character's control set: the forward-kinematics node of each catalogued character node, 44 inverse-kinematics
// effectors with five flags each and up to 14 auxiliary effectors per effector, plus a kind and three flags. It is
// a plain record owned by its character; the control-set plug (FbxControlSetPlug) carries the same content as
// properties and connections so files can store it like any object. Every node that enters the set gets a
// back-reference to the owning character (kind 1 node entry, 2 effector, 3 auxiliary effector); it goes when the
// node leaves.

#include <cstdint>

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxCharacter;
class FbxControlSetPlug;
class FbxNode;

// The node of one catalogue entry. Present when it has a node or a template name.
struct FbxControlSetNodeEntry {
    FbxNode* node = nullptr; // not owned
    FbxText templateName;

    bool IsPresent() const { return node != nullptr || !templateName.IsEmpty(); }
};

// One effector: its node and five flags. Without a node the effector counts as absent.
struct FbxControlSetEffector {
    FbxNode* node = nullptr; // not owned
    bool show = true;
    bool translationActive = false;
    bool rotationActive = false;
    bool candidateTranslationActive = false;
    bool candidateRotationActive = false;
};

class FbxCharacterControlSet {
public:
    static constexpr int32_t kNodeIdCount = 241;
    static constexpr int32_t kLastNodeId = 240;
    static constexpr int32_t kEffectorCount = 44;
    static constexpr int32_t kLastEffectorId = 43;
    // Auxiliary effectors are numbered 1 to 14.
    static constexpr int32_t kAuxiliaryCount = 14;

    // Kinds ("ControlSetType" of the plug).
    enum EKind : int32_t { eNone = 0, eFkIk = 1, eIkOnly = 2 };

    // Kind 0, use axis on, no locks, every entry empty and the effector defaults.
    explicit FbxCharacterControlSet(FbxCharacter* owner = nullptr);
    // Resets, so every back-reference goes.
    ~FbxCharacterControlSet();
    FbxCharacterControlSet(const FbxCharacterControlSet&) = delete;
    FbxCharacterControlSet& operator=(const FbxCharacterControlSet&) = delete;

    // The character whose nodes get back-references; none without an owner.
    FbxCharacter* GetOwner() const { return mOwner; }
    void SetOwner(FbxCharacter* owner) { mOwner = owner; }

    int32_t GetKind() const { return mKind; }
    void SetKind(int32_t kind) { mKind = kind; }
    bool GetUseAxis() const { return mUseAxis; }
    void SetUseAxis(bool useAxis) { mUseAxis = useAxis; }
    bool GetLockTransform() const { return mLockTransform; }
    void SetLockTransform(bool lock) { mLockTransform = lock; }
    bool GetLockPick() const { return mLockPick; }
    void SetLockPick(bool lock) { mLockPick = lock; }

    // Stores an entry (an entry that is not present clears the slot); false above 240.
    bool SetNodeEntry(int32_t id, const FbxControlSetNodeEntry& entry);
    // Copies the entry out when asked; false above 240 or when it is not present.
    bool GetNodeEntry(int32_t id, FbxControlSetNodeEntry* out) const;

    // With a node, stores node and flags; without one, the effector goes back to show on and the other four off.
    // False above 43.
    bool SetEffector(int32_t id, FbxNode* node, bool show, bool translationActive, bool rotationActive,
                     bool candidateTranslationActive, bool candidateRotationActive);
    // Copies the effector out when asked; false above 43 or without a node.
    bool GetEffector(int32_t id, FbxControlSetEffector* out) const;
    // Auxiliary effector 1 to 14 of an effector (null removes it); false out of range.
    bool SetAuxiliaryEffector(int32_t id, FbxNode* node, int32_t auxiliaryIndex);
    // False out of range or without a node.
    bool GetAuxiliaryEffector(int32_t id, FbxNode*& node, int32_t auxiliaryIndex) const;

    // The effector's name ("HipsEffector", ...), null above 43.
    static const char* GetEffectorName(int32_t id);
    // The first effector named exactly so (case-sensitive), or -1.
    static int32_t GetEffectorId(const char* name);

    // Kind 0 and no locks (use axis kept); node entries with a node lose node and name, entries holding only a
    // name stay; every effector and auxiliary effector emptied, then the effector defaults applied.
    void Reset();
    // Kind, use axis and the locks from the other; each node entry present there comes over without its node (an
    // entry with a node but no name clears the slot), each effector with a node there is reset here (show on, the
    // other four off). Auxiliary effectors stay.
    void CopyFrom(const FbxCharacterControlSet& other);
    // A node being destroyed: the entry a back-reference of the kind designates (1 node entry, 2 effector, 3
    // auxiliary effector with sub-index = auxiliary index - 1) lets go of it when it holds that node. The node's
    // own list is left alone.
    void ReleaseNode(const FbxNode* node, int32_t kind, int32_t index, int32_t subIndex);
    // Kind and use axis from the plug, Reset, then the entries and effectors from the plug's connections.
    void LoadFromPlug(const FbxControlSetPlug* plug);
    // Kind and use axis into the plug; each entry's and effector's property reconnected to this set's nodes.
    void StoreToPlug(FbxControlSetPlug* plug) const;

private:
    void ApplyEffectorDefaults();
    void AddUse(FbxNode* node, int32_t kind, int32_t index, int32_t subIndex) const;
    void RemoveUse(FbxNode* node, int32_t kind, int32_t index, int32_t subIndex) const;

    FbxCharacter* mOwner = nullptr;
    int32_t mKind = eNone;
    bool mUseAxis = true;
    bool mLockTransform = false;
    bool mLockPick = false;
    FbxControlSetNodeEntry mNodes[kNodeIdCount];
    FbxControlSetEffector mEffectors[kEffectorCount];
    FbxNode* mAuxiliary[kEffectorCount][kAuxiliaryCount] = {};
};

// The name other parts of the library use for the control set.
using FbxControlSet = FbxCharacterControlSet;

} // namespace Tessarine::fbx
