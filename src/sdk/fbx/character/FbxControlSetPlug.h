#pragma once
// The control set of a character as an FBX object: kind and use-axis as properties, one object-reference property
// per catalogued character node (221 of them: the hips translation, the props, the game-mode parents and the hand
// floor contacts have none) and one per effector (44). A node property's first node source is the entry's node;
// an effector property's first node source is the effector's node and the following ones its auxiliary effectors
// 1, 2, ... Properties are tagged with their identifier plus 1000.

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"

namespace Tessarine::fbx {

class FbxControlSetPlug : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxControlSetPlug);

    // Node and effector properties carry their identifier plus this as their user tag.
    static constexpr int32_t kTagBase = 1000;

    ~FbxControlSetPlug() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;

    int32_t GetNodePropertyCount() const { return mNodeProperties.GetCount(); }
    // Invalid outside the list.
    FbxObjectProperty GetNodeProperty(int32_t index) const;
    int32_t GetEffectorPropertyCount() const { return mEffectorProperties.GetCount(); }
    FbxObjectProperty GetEffectorProperty(int32_t index) const;

    FbxTypedProperty<int32_t, kFbxEnumType> ControlSetType;
    FbxTypedProperty<bool, kFbxBoolType> UseAxis;
    FbxTypedProperty<FbxObject*, kFbxReferenceType> Character;

protected:
    friend class FbxObject;
    FbxControlSetPlug(FbxManager* manager, const char* name);

private:
    FbxDynArray<FbxObjectProperty> mNodeProperties;
    FbxDynArray<FbxObjectProperty> mEffectorProperties;
};

// Fills the creation routines of the control-set plug and character pose classes into a table of callbacks (one
// slot per FbxClassRow).
void FbxInstallCharsetClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
