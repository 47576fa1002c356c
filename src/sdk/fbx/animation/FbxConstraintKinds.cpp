/*
 * Defines the concrete constraint kinds, each as a set of named properties over the shared base.
 * InitPropertyValues declares those properties with their defaults and has to run before the
 * accessors can use them. Setters for a single object replace what was connected, while
 * AddConstraintSource accumulates sources and gives each a weight property. The parent kind also
 * keeps two offsets per source in properties found by the source's name. Position, rotation and
 * scale share one implementation and differ mainly in their kind number and in the name of their
 * offset property.
 */
#include "sdk/fbx/animation/FbxConstraintKinds.h"

#include <cstring>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

namespace {

// Among the declare helpers only DeclareVector passes this flag, so references, switches and enums
// are declared without it.
constexpr uint32_t kKindAnimatableFlag = 2;

FbxValueType& KindType(FbxDataTypeIndex index) { return FbxDataTypeHandle(index); }

// A reference has no default value. Its content is the connected object, which SetReference and
// GetReference handle.
void DeclareReference(FbxConstraintReference& member, FbxObject* owner, const char* name, bool force)
{
    member.StaticInit(owner, name, KindType(FbxDataTypeIndex::Object), nullptr, force);
}

void DeclareFlag(FbxConstraintFlag& member, FbxObject* owner, const char* name, bool value, bool force)
{
    member.StaticInit(owner, name, KindType(FbxDataTypeIndex::Bool), &value, force);
}

void DeclareEnum(FbxConstraintEnum& member, FbxObject* owner, const char* name, int32_t value, bool force)
{
    member.StaticInit(owner, name, KindType(FbxDataTypeIndex::Enum), &value, force);
}

// Packs the three components into the array of doubles that a vector property takes as its
// default.
void DeclareVector(FbxDouble3Property& member, FbxObject* owner, const char* name, double x, double y, double z,
                   bool force)
{
    const double value[3] = {x, y, z};
    member.StaticInit(owner, name, KindType(FbxDataTypeIndex::Vector), value, force, kKindAnimatableFlag);
}

} // namespace

FBX_IMPLEMENT_CLASS(FbxConstraintAim, ConstraintAim);
FBX_IMPLEMENT_CLASS(FbxConstraintParent, ConstraintParent);
FBX_IMPLEMENT_CLASS(FbxConstraintPosition, ConstraintPosition);
FBX_IMPLEMENT_CLASS(FbxConstraintRotation, ConstraintRotation);
FBX_IMPLEMENT_CLASS(FbxConstraintScale, ConstraintScale);
FBX_IMPLEMENT_CLASS(FbxConstraintSingleChainIK, ConstraintSingleChainIK);

// ---- aim -------------------------------------------------------------------------------------------------------

FbxConstraintAim::FbxConstraintAim(FbxManager* manager, const char* name) : FbxConstraint(manager, name) {}

FbxConstraintAim::~FbxConstraintAim() = default;

// The base settings are declared first, then the references, then the values. The property names
// are the keys under which the settings are found, so changing one cuts it off from data stored
// under the old name.
void FbxConstraintAim::InitPropertyValues(bool force)
{
    FbxConstraint::InitPropertyValues(force);
    DeclareReference(ConstrainedObject, this, "Constrained Object", force);
    DeclareReference(AimAtObject, this, "Aim At Object", force);
    DeclareReference(WorldUpObject, this, "World Up Object", force);
    DeclareEnum(WorldUpType, this, "WorldUpType", 4, force);
    DeclareVector(RotationOffset, this, "RotationOffset", 0.0, 0.0, 0.0, force);
    // By default the aim axis is +X (1, 0, 0), and both up vectors are +Y (0, 1, 0).
    DeclareVector(WorldUpVector, this, "WorldUpVector", 0.0, 1.0, 0.0, force);
    DeclareVector(UpVector, this, "UpVector", 0.0, 1.0, 0.0, force);
    DeclareVector(AimVector, this, "AimVector", 1.0, 0.0, 0.0, force);
    DeclareFlag(AffectX, this, "AffectX", true, force);
    DeclareFlag(AffectY, this, "AffectY", true, force);
    DeclareFlag(AffectZ, this, "AffectZ", true, force);
}

int32_t FbxConstraintAim::GetConstraintType() const { return eAim; }

FbxObject* FbxConstraintAim::GetConstrainedObject() const { return GetReference(ConstrainedObject); }

// Only the objects aimed at count as sources. The world-up object is a separate reference and
// never appears in the count or in GetConstraintSource.
int32_t FbxConstraintAim::GetConstraintSourceCount() const { return AimAtObject.GetSrcObjectCount(); }

FbxObject* FbxConstraintAim::GetConstraintSource(int32_t index) const { return GetSourceAt(AimAtObject, index); }

// Each call adds a further target beside the earlier ones. A null source is ignored.
void FbxConstraintAim::AddConstraintSource(FbxObject* source, double weight)
{
    AddWeightedSource(AimAtObject, source, weight);
}

// Replaces the previous object, and null just clears the reference. The success flag from
// SetReference is not passed on.
void FbxConstraintAim::SetConstrainedObject(FbxObject* object) { SetReference(ConstrainedObject, object); }

void FbxConstraintAim::SetWorldUpObject(FbxObject* object) { SetReference(WorldUpObject, object); }

FbxObject* FbxConstraintAim::GetWorldUpObject() const { return GetReference(WorldUpObject); }

// ---- parent ----------------------------------------------------------------------------------------------------

FbxConstraintParent::FbxConstraintParent(FbxManager* manager, const char* name) : FbxConstraint(manager, name) {}

FbxConstraintParent::~FbxConstraintParent() = default;

// Translation and rotation follow the source by default on all three axes, while scaling has to be
// switched on axis by axis.
void FbxConstraintParent::InitPropertyValues(bool force)
{
    FbxConstraint::InitPropertyValues(force);
    DeclareReference(ConstrainedChild, this, "Constrained object (Child)", force);
    DeclareReference(SourceParent, this, "Source (Parent)", force);
    DeclareFlag(AffectTranslationX, this, "AffectTranslationX", true, force);
    DeclareFlag(AffectTranslationY, this, "AffectTranslationY", true, force);
    DeclareFlag(AffectTranslationZ, this, "AffectTranslationZ", true, force);
    DeclareFlag(AffectRotationX, this, "AffectRotationX", true, force);
    DeclareFlag(AffectRotationY, this, "AffectRotationY", true, force);
    DeclareFlag(AffectRotationZ, this, "AffectRotationZ", true, force);
    DeclareFlag(AffectScalingX, this, "AffectScalingX", false, force);
    DeclareFlag(AffectScalingY, this, "AffectScalingY", false, force);
    DeclareFlag(AffectScalingZ, this, "AffectScalingZ", false, force);
}

int32_t FbxConstraintParent::GetConstraintType() const { return eParent; }

FbxObject* FbxConstraintParent::GetConstrainedObject() const { return GetReference(ConstrainedChild); }

int32_t FbxConstraintParent::GetConstraintSourceCount() const { return SourceParent.GetSrcObjectCount(); }

FbxObject* FbxConstraintParent::GetConstraintSource(int32_t index) const { return GetSourceAt(SourceParent, index); }

void FbxConstraintParent::SetConstrainedObject(FbxObject* object) { SetReference(ConstrainedChild, object); }

// Besides the weight, a parent source gets two offset properties of its own. A source called
// "Hips" ends up with "Hips.Weight", "Hips.Offset T" and "Hips.Offset R".
void FbxConstraintParent::AddConstraintSource(FbxObject* source, double weight)
{
    // Stops here for a null source, whose name is needed below.
    if (!AddWeightedSource(SourceParent, source, weight)) return;
    for (const char* suffix : {".Offset T", ".Offset R"}) {
        FbxText name(source->GetName());
        name += suffix;
        // Both offsets use the translation data type, the rotation one included, so WriteOffset
        // and ReadOffset can treat them alike as three doubles.
        FbxObjectProperty offset =
                FbxObjectProperty::Create(this, KindType(FbxDataTypeIndex::Translation), name.GetChars(), "", true);
        offset.ModifyFlag(kKindAnimatableFlag, true);
    }
    const FbxVec4d zero(0.0, 0.0, 0.0, 1.0);
    // The setters write only to properties that exist, so these calls must follow the loop. They
    // also mean that adding the same source again under the same name puts its offsets back to
    // zero.
    SetTranslationOffset(source, zero);
    SetRotationOffset(source, zero);
}

// Stores an offset under the source's current name. It never creates the property: without an
// earlier AddConstraintSource, or a property of that name from elsewhere, the call does nothing.
void FbxConstraintParent::WriteOffset(const FbxObject* source, const char* suffix, const FbxVec4d& offset)
{
    if (source == nullptr) return;
    FbxText name(source->GetName());
    name += suffix;
    FbxObjectProperty property = FindProperty(name.GetChars());
    if (!property.IsValid()) return;
    // Only x, y and z are stored. The fourth component is dropped, and ReadOffset puts 1 in its
    // place.
    const double value[3] = {offset.x, offset.y, offset.z};
    property.SetValue(value, kFbxDouble3Type, true);
}

// Looks the offset up under the current name, then under the initial name without its type prefix.
// A null source, a missing property or a failed read all give (0, 0, 0, 1), so a caller cannot
// tell them from a stored zero offset.
FbxVec4d FbxConstraintParent::ReadOffset(const FbxObject* source, const char* suffix) const
{
    FbxVec4d result(0.0, 0.0, 0.0, 1.0);
    if (source == nullptr) return result;
    // The setters write under the current name; files name the property after the initial name, which keeps
    // the type prefix ("Model::") the readers strip here. The current name comes first so that a renamed source
    // keeps its offsets.
    FbxText name(source->GetName());
    name += suffix;
    FbxObjectProperty property = FindProperty(name.GetChars());
    if (!property.IsValid()) {
        FbxText initial(source->GetInitialName());
        const FbxText prefix = source->GetTypePrefix();
        // An empty prefix is never searched for, and -1 leaves the initial name whole.
        const int at = prefix.IsEmpty() ? -1 : initial.Find(prefix.GetChars());
        // Cuts the prefix out wherever it was found. For "Model::Hips" with the prefix "Model::",
        // the position is 0 and the length 7, so nothing stays on the left, "Hips" stays on the
        // right, and the name looked up becomes "Hips.Offset T".
        if (at >= 0) initial = initial.Left(at) + initial.MidToEnd(at + prefix.GetLength());
        initial += suffix;
        property = FindProperty(initial.GetChars());
    }
    if (!property.IsValid()) return result;
    double value[3] = {0.0, 0.0, 0.0};
    if (!property.GetValue(value, kFbxDouble3Type)) return result;
    return FbxVec4d(value[0], value[1], value[2], 1.0);
}

// The suffix must match the one used in AddConstraintSource and in the getter, because it is all
// that separates the two offsets of a source.
void FbxConstraintParent::SetTranslationOffset(const FbxObject* source, const FbxVec4d& offset)
{
    WriteOffset(source, ".Offset T", offset);
}

void FbxConstraintParent::SetRotationOffset(const FbxObject* source, const FbxVec4d& offset)
{
    WriteOffset(source, ".Offset R", offset);
}

FbxVec4d FbxConstraintParent::GetTranslationOffset(const FbxObject* source) const
{
    return ReadOffset(source, ".Offset T");
}

FbxVec4d FbxConstraintParent::GetRotationOffset(const FbxObject* source) const
{
    return ReadOffset(source, ".Offset R");
}

// ---- position, rotation, scale ---------------------------------------------------------------------------------

FbxConstraintSingleChannel::FbxConstraintSingleChannel(FbxManager* manager, const char* name)
    : FbxConstraint(manager, name)
{
}

FbxConstraintSingleChannel::~FbxConstraintSingleChannel() = default;

// Does the whole set-up for position, rotation and scale, including the base settings, so their
// InitPropertyValues need only this one call. The offset property is the same member in all three
// and differs only in the name it is given.
void FbxConstraintSingleChannel::InitChannelProperties(bool force, const char* offsetName)
{
    FbxConstraint::InitPropertyValues(force);
    DeclareReference(ConstrainedObject, this, "Constrained Object", force);
    DeclareReference(Source, this, "Source", force);
    DeclareFlag(AffectX, this, "AffectX", true, force);
    DeclareFlag(AffectY, this, "AffectY", true, force);
    DeclareFlag(AffectZ, this, "AffectZ", true, force);
    // The offset starts at zero for all three kinds, scale included.
    DeclareVector(Offset, this, offsetName, 0.0, 0.0, 0.0, force);
}

FbxObject* FbxConstraintSingleChannel::GetConstrainedObject() const { return GetReference(ConstrainedObject); }

int32_t FbxConstraintSingleChannel::GetConstraintSourceCount() const { return Source.GetSrcObjectCount(); }

FbxObject* FbxConstraintSingleChannel::GetConstraintSource(int32_t index) const { return GetSourceAt(Source, index); }

// Sources accumulate on the one "Source" property, in contrast to the constrained object, which is
// replaced.
void FbxConstraintSingleChannel::AddConstraintSource(FbxObject* source, double weight)
{
    AddWeightedSource(Source, source, weight);
}

void FbxConstraintSingleChannel::SetConstrainedObject(FbxObject* object) { SetReference(ConstrainedObject, object); }

FbxConstraintPosition::FbxConstraintPosition(FbxManager* manager, const char* name)
    : FbxConstraintSingleChannel(manager, name)
{
}

FbxConstraintPosition::~FbxConstraintPosition() = default;

void FbxConstraintPosition::InitPropertyValues(bool force) { InitChannelProperties(force, "Translation"); }

int32_t FbxConstraintPosition::GetConstraintType() const { return ePosition; }

// Undoes the connection only, and the source's weight property stays on the constraint. True means
// that a source was given, not that it had been connected.
bool FbxConstraintPosition::RemoveConstraintSource(FbxObject* source)
{
    if (source == nullptr) return false;
    Source.DisconnectSrcObject(source);
    return true;
}

FbxConstraintRotation::FbxConstraintRotation(FbxManager* manager, const char* name)
    : FbxConstraintSingleChannel(manager, name)
{
}

FbxConstraintRotation::~FbxConstraintRotation() = default;

void FbxConstraintRotation::InitPropertyValues(bool force) { InitChannelProperties(force, "Rotation"); }

int32_t FbxConstraintRotation::GetConstraintType() const { return eRotation; }

FbxConstraintScale::FbxConstraintScale(FbxManager* manager, const char* name)
    : FbxConstraintSingleChannel(manager, name)
{
}

FbxConstraintScale::~FbxConstraintScale() = default;

void FbxConstraintScale::InitPropertyValues(bool force) { InitChannelProperties(force, "Scaling"); }

int32_t FbxConstraintScale::GetConstraintType() const { return eScale; }

// ---- single-chain IK -------------------------------------------------------------------------------------------

FbxConstraintSingleChainIK::FbxConstraintSingleChainIK(FbxManager* manager, const char* name)
    : FbxConstraint(manager, name)
{
}

FbxConstraintSingleChainIK::~FbxConstraintSingleChainIK() = default;

// Joints, effector and pole vector objects are all declared as references, but only the pole
// vector property is filled by AddConstraintSource and can hold several objects.
void FbxConstraintSingleChainIK::InitPropertyValues(bool force)
{
    FbxConstraint::InitPropertyValues(force);
    DeclareReference(FirstJointObject, this, "First Joint", force);
    DeclareReference(EndJointObject, this, "End Joint", force);
    DeclareReference(EffectorObject, this, "Effector", force);
    DeclareReference(PoleVectorObjects, this, "Pole Vector Object", force);
    DeclareEnum(SolverType, this, "SolverType", 0, force);
    DeclareEnum(PoleVectorType, this, "PoleVectorType", 0, force);
    DeclareEnum(EvaluateTSAnim, this, "EvaluateTSAnim", 0, force);
    // The pole vector points along +Y unless it is changed.
    DeclareVector(PoleVector, this, "PoleVector", 0.0, 1.0, 0.0, force);
    // Twist is a single number, so it is declared directly, with the animatable flag that
    // DeclareVector gives to vectors.
    const double noTwist = 0.0;
    Twist.StaticInit(this, "Twist", KindType(FbxDataTypeIndex::Number), &noTwist, force, kKindAnimatableFlag);
}

int32_t FbxConstraintSingleChainIK::GetConstraintType() const { return eSingleChainIK; }

// The weighted sources of this kind are its pole vector objects. The joints and the effector have
// setters of their own and get no weight property.
void FbxConstraintSingleChainIK::AddConstraintSource(FbxObject* source, double weight)
{
    AddWeightedSource(PoleVectorObjects, source, weight);
}

int32_t FbxConstraintSingleChainIK::GetPoleVectorObjectCount() const { return PoleVectorObjects.GetSrcObjectCount(); }

// Null for an index outside 0 to count-1, through the check in GetSourceAt.
FbxObject* FbxConstraintSingleChainIK::GetPoleVectorObject(int32_t index) const
{
    return GetSourceAt(PoleVectorObjects, index);
}

// Reads back the weight that AddConstraintSource stored, in percent. Anything without a readable
// weight counts as full: a null source, one never added, or one renamed since, because the name is
// built from the current one.
double FbxConstraintSingleChainIK::GetSourceWeight(const FbxObject* source) const
{
    if (source == nullptr) return 100.0;
    const FbxObjectProperty property = FindProperty(GetWeightPropertyName(source).GetChars());
    double weight = 100.0;
    if (!property.IsValid() || !property.GetValue(&weight, kFbxDoubleType)) return 100.0;
    return weight;
}

// The three setters below each keep at most one object, and passing null clears the reference. The
// getters return the first connected object, or null when the reference is empty.
void FbxConstraintSingleChainIK::SetFirstJointObject(FbxObject* object) { SetReference(FirstJointObject, object); }
FbxObject* FbxConstraintSingleChainIK::GetFirstJointObject() const { return GetReference(FirstJointObject); }
void FbxConstraintSingleChainIK::SetEndJointObject(FbxObject* object) { SetReference(EndJointObject, object); }
FbxObject* FbxConstraintSingleChainIK::GetEndJointObject() const { return GetReference(EndJointObject); }
void FbxConstraintSingleChainIK::SetEffectorObject(FbxObject* object) { SetReference(EffectorObject, object); }
FbxObject* FbxConstraintSingleChainIK::GetEffectorObject() const { return GetReference(EffectorObject); }

} // namespace Tessarine::fbx
