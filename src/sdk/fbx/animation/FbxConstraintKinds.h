#pragma once
// The six constraint kinds: aim, parent, position, rotation, scale and single-chain IK. Each holds its constrained
// object and sources as object-reference properties and its settings as typed properties; none computes a
// transform.

#include <cstdint>

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

using FbxConstraintReference = FbxTypedProperty<FbxObject*, kFbxReferenceType>;
using FbxConstraintFlag = FbxTypedProperty<bool, kFbxBoolType>;
using FbxConstraintEnum = FbxTypedProperty<int32_t, kFbxEnumType>;

// Orients the constrained object towards its aim sources.
class FbxConstraintAim : public FbxConstraint {
public:
    FBX_DECLARE_CLASS(FbxConstraintAim);

    ~FbxConstraintAim() override;
    void InitPropertyValues(bool force) override;
    int32_t GetConstraintType() const override;
    FbxObject* GetConstrainedObject() const override;
    int32_t GetConstraintSourceCount() const override;
    FbxObject* GetConstraintSource(int32_t index) const override;

    // Connects the source to "Aim At Object" with its weight property; nothing for null.
    void AddConstraintSource(FbxObject* source, double weight = 100.0);
    void SetConstrainedObject(FbxObject* object);
    void SetWorldUpObject(FbxObject* object);
    FbxObject* GetWorldUpObject() const;

    FbxDouble3Property RotationOffset;
    FbxConstraintReference AimAtObject;
    FbxConstraintReference ConstrainedObject;
    FbxConstraintEnum WorldUpType;
    FbxConstraintReference WorldUpObject;
    FbxDouble3Property WorldUpVector;
    FbxDouble3Property UpVector;
    FbxDouble3Property AimVector;
    FbxConstraintFlag AffectX;
    FbxConstraintFlag AffectY;
    FbxConstraintFlag AffectZ;

protected:
    friend class FbxObject;
    FbxConstraintAim(FbxManager* manager, const char* name);
};

// Makes the constrained object follow its parent sources, each with a translation and a rotation offset.
class FbxConstraintParent : public FbxConstraint {
public:
    FBX_DECLARE_CLASS(FbxConstraintParent);

    ~FbxConstraintParent() override;
    void InitPropertyValues(bool force) override;
    int32_t GetConstraintType() const override;
    FbxObject* GetConstrainedObject() const override;
    int32_t GetConstraintSourceCount() const override;
    FbxObject* GetConstraintSource(int32_t index) const override;

    // The per-source offset ("<source's current name>.Offset R"); nothing for a null source or a source without
    // offset properties. The fourth component is not stored.
    virtual void SetRotationOffset(const FbxObject* source, const FbxVec4d& offset);
    void SetTranslationOffset(const FbxObject* source, const FbxVec4d& offset);
    // The offsets with 1 as the fourth component; (0, 0, 0, 1) for a null source or one without offsets. The
    // property is looked up under the source's current name (the setters' name) and, failing that, under its
    // initial name without its type prefix, where files name it.
    FbxVec4d GetTranslationOffset(const FbxObject* source) const;
    FbxVec4d GetRotationOffset(const FbxObject* source) const;

    // Connects the source to "Source (Parent)" with its weight and two zero offsets; nothing for null.
    void AddConstraintSource(FbxObject* source, double weight = 100.0);
    void SetConstrainedObject(FbxObject* object);

    FbxConstraintFlag AffectTranslationX;
    FbxConstraintFlag AffectTranslationY;
    FbxConstraintFlag AffectTranslationZ;
    FbxConstraintFlag AffectRotationX;
    FbxConstraintFlag AffectRotationY;
    FbxConstraintFlag AffectRotationZ;
    FbxConstraintFlag AffectScalingX;
    FbxConstraintFlag AffectScalingY;
    FbxConstraintFlag AffectScalingZ;
    FbxConstraintReference SourceParent;
    FbxConstraintReference ConstrainedChild;

protected:
    friend class FbxObject;
    FbxConstraintParent(FbxManager* manager, const char* name);

private:
    void WriteOffset(const FbxObject* source, const char* suffix, const FbxVec4d& offset);
    FbxVec4d ReadOffset(const FbxObject* source, const char* suffix) const;
};

// The layout shared by the position, rotation and scale constraints: sources on "Source", the constrained object,
// three affect flags and an offset vector named by the kind ("Translation", "Rotation" or "Scaling").
class FbxConstraintSingleChannel : public FbxConstraint {
public:
    ~FbxConstraintSingleChannel() override;
    FbxObject* GetConstrainedObject() const override;
    int32_t GetConstraintSourceCount() const override;
    FbxObject* GetConstraintSource(int32_t index) const override;

    // Connects the source to "Source" with its weight property; nothing for null.
    void AddConstraintSource(FbxObject* source, double weight = 100.0);
    void SetConstrainedObject(FbxObject* object);

    FbxConstraintFlag AffectX;
    FbxConstraintFlag AffectY;
    FbxConstraintFlag AffectZ;
    // "Translation", "Rotation" or "Scaling".
    FbxDouble3Property Offset;
    FbxConstraintReference Source;
    FbxConstraintReference ConstrainedObject;

protected:
    FbxConstraintSingleChannel(FbxManager* manager, const char* name);
    // The properties after the base's, with the offset vector's name.
    void InitChannelProperties(bool force, const char* offsetName);
};

class FbxConstraintPosition : public FbxConstraintSingleChannel {
public:
    FBX_DECLARE_CLASS(FbxConstraintPosition);

    ~FbxConstraintPosition() override;
    void InitPropertyValues(bool force) override;
    int32_t GetConstraintType() const override;
    // Disconnects the source from "Source" (its weight property stays); false for null.
    bool RemoveConstraintSource(FbxObject* source);

protected:
    friend class FbxObject;
    FbxConstraintPosition(FbxManager* manager, const char* name);
};

class FbxConstraintRotation : public FbxConstraintSingleChannel {
public:
    FBX_DECLARE_CLASS(FbxConstraintRotation);

    ~FbxConstraintRotation() override;
    void InitPropertyValues(bool force) override;
    int32_t GetConstraintType() const override;

protected:
    friend class FbxObject;
    FbxConstraintRotation(FbxManager* manager, const char* name);
};

class FbxConstraintScale : public FbxConstraintSingleChannel {
public:
    FBX_DECLARE_CLASS(FbxConstraintScale);

    ~FbxConstraintScale() override;
    void InitPropertyValues(bool force) override;
    int32_t GetConstraintType() const override;

protected:
    friend class FbxObject;
    FbxConstraintScale(FbxManager* manager, const char* name);
};

// A two-joint IK chain: first and end joints, the effector and weighted pole-vector objects. Its pole-vector
// objects are not constraint sources: the base's queries answer 0 and null.
class FbxConstraintSingleChainIK : public FbxConstraint {
public:
    FBX_DECLARE_CLASS(FbxConstraintSingleChainIK);

    ~FbxConstraintSingleChainIK() override;
    void InitPropertyValues(bool force) override;
    int32_t GetConstraintType() const override;

    // Connects the source to "Pole Vector Object" with its weight property; nothing for null.
    void AddConstraintSource(FbxObject* source, double weight = 100.0);
    int32_t GetPoleVectorObjectCount() const;
    FbxObject* GetPoleVectorObject(int32_t index) const;
    // The value of the source's weight property; 100 for null or a source without one.
    double GetSourceWeight(const FbxObject* source) const;

    void SetFirstJointObject(FbxObject* object);
    FbxObject* GetFirstJointObject() const;
    void SetEndJointObject(FbxObject* object);
    FbxObject* GetEndJointObject() const;
    void SetEffectorObject(FbxObject* object);
    FbxObject* GetEffectorObject() const;

    FbxConstraintEnum PoleVectorType;
    FbxConstraintEnum SolverType;
    FbxConstraintEnum EvaluateTSAnim;
    FbxConstraintReference PoleVectorObjects;
    FbxDouble3Property PoleVector;
    FbxTypedProperty<double, kFbxDoubleType> Twist;
    FbxConstraintReference FirstJointObject;
    FbxConstraintReference EndJointObject;
    FbxConstraintReference EffectorObject;

protected:
    friend class FbxObject;
    FbxConstraintSingleChainIK(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
