#pragma once
// Constraints: objects that name a constrained object, one or more weighted sources and a few settings, all held
// as properties and connections so that files carry them unchanged. Nothing in the library evaluates them.

#include <cstdint>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

// Base of every constraint kind: "Active", "Lock" and the overall "Weight", the kind number and the queries on the
// constrained object and the sources (the base has neither).
class FbxConstraint : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxConstraint);

    // Kind numbers, as GetConstraintType answers them.
    enum EConstraintType : int32_t {
        eUnknown = 0,
        ePosition = 1,
        eRotation = 2,
        eScale = 3,
        eParent = 4,
        eSingleChainIK = 5,
        eAim = 6,
        eCharacter = 7,
        eCustom = 8,
    };

    ~FbxConstraint() override;
    void InitPropertyValues(bool force) override;

    virtual int32_t GetConstraintType() const;
    virtual FbxObject* GetConstrainedObject() const;
    virtual int32_t GetConstraintSourceCount() const;
    virtual FbxObject* GetConstraintSource(int32_t index) const;

    // The source's weight property on the constraint: "<source's current name>.Weight", a "Number", animatable,
    // holding the weight in percent. Created or found (a second call for the same name reuses the property and
    // writes the new weight); nothing for a null constraint or source.
    static void CreateWeightProperty(FbxConstraint* constraint, FbxObject* source, double weight);
    // The source's current name followed by ".Weight"; empty for a null source.
    static FbxText GetWeightPropertyName(const FbxObject* source);

    FbxTypedProperty<double, kFbxDoubleType> Weight;
    FbxTypedProperty<bool, kFbxBoolType> Active;
    FbxTypedProperty<bool, kFbxBoolType> Lock;

protected:
    friend class FbxObject;
    FbxConstraint(FbxManager* manager, const char* name);

    // Makes the object the only source of an object-reference property: the owner is asked first (nothing happens
    // when it refuses), every object source goes, the object (none for null) is connected, the local value is
    // dropped so the property follows the connection and the owner is told. False when refused or when the
    // connection fails.
    static bool SetReference(const FbxObjectProperty& property, FbxObject* object);
    // The first object source of an object-reference property (the owner told of the read), or null.
    static FbxObject* GetReference(const FbxObjectProperty& property);
    // The index-th object source of a property; null outside 0 to count-1.
    static FbxObject* GetSourceAt(const FbxObjectProperty& property, int32_t index);
    // Connects a non-null source to the sources property and gives it its weight property; false for null.
    bool AddWeightedSource(const FbxObjectProperty& sources, FbxObject* source, double weight);
};

// A constraint of an application's own kind: the base's settings, kind 8.
class FbxConstraintCustom : public FbxConstraint {
public:
    FBX_DECLARE_CLASS(FbxConstraintCustom);

    ~FbxConstraintCustom() override;
    int32_t GetConstraintType() const override;

protected:
    friend class FbxObject;
    FbxConstraintCustom(FbxManager* manager, const char* name);
};

// Fills the constraint and character classes' creation routines into a table of FbxRegisteredClassCount callbacks.
void FbxInstallConstraintClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
