/*
 * Supplies what the constraint kinds share: the common settings, neutral answers to the queries,
 * and helpers for references and weighted sources. A constraint keeps its objects as connections
 * on its properties. SetReference leaves at most one object on a property, while AddWeightedSource
 * adds to those present and pairs each with a weight property. That pairing rests on the source's
 * name alone, through GetWeightPropertyName.
 */
#include "sdk/fbx/animation/FbxConstraint.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

namespace {

// Set on the overall weight and on the weight of each source.
constexpr uint32_t kConstraintAnimatableFlag = 2;

} // namespace

FBX_IMPLEMENT_CLASS(FbxConstraint, Constraint);
FBX_IMPLEMENT_CLASS(FbxConstraintCustom, ConstraintCustom);

// ---- base ------------------------------------------------------------------------------------------------------

FbxConstraint::FbxConstraint(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxConstraint::~FbxConstraint() = default;

// Derived kinds call this first and then declare their own properties, so these three exist on
// every kind.
void FbxConstraint::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const bool yes = true;
    const bool no = false;
    const double full = 100.0;
    Active.StaticInit(this, "Active", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &yes, force);
    Lock.StaticInit(this, "Lock", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Weight.StaticInit(this, "Weight", FbxDataTypeHandle(FbxDataTypeIndex::Weight), &full, force,
                      kConstraintAnimatableFlag);
}

int32_t FbxConstraint::GetConstraintType() const { return eUnknown; }

// The base has no property for a constrained object or sources, so the queries answer null and 0
// until a kind overrides them.
FbxObject* FbxConstraint::GetConstrainedObject() const { return nullptr; }

int32_t FbxConstraint::GetConstraintSourceCount() const { return 0; }

FbxObject* FbxConstraint::GetConstraintSource(int32_t index) const
{
    (void)index;
    return nullptr;
}

FbxText FbxConstraint::GetWeightPropertyName(const FbxObject* source)
{
    if (source == nullptr) return FbxText();
    // The name is read at the time of the call: a source called "Hips" gives "Hips.Weight", and
    // after a rename the result differs.
    FbxText name(source->GetName());
    name += ".Weight";
    return name;
}

void FbxConstraint::CreateWeightProperty(FbxConstraint* constraint, FbxObject* source, double weight)
{
    if (constraint == nullptr || source == nullptr) return;
    const FbxText name = GetWeightPropertyName(source);
    FbxObjectProperty property = FbxObjectProperty::Create(constraint, FbxDataTypeHandle(FbxDataTypeIndex::Number),
                                                           name.GetChars(), "", true);
    property.ModifyFlag(kConstraintAnimatableFlag, true);
    if (property.IsValid()) property.SetValue(&weight, kFbxDoubleType, true);
}

bool FbxConstraint::SetReference(const FbxObjectProperty& property, FbxObject* object)
{
    if (!property.IsValid() || !property.NotifySetRequest()) return false;
    // The parameter is const, so the changes go through a second handle to the same property.
    FbxObjectProperty reference = property;
    reference.DisconnectAllSrcObject();
    // The old sources are already gone here, so a failed connection leaves the reference empty.
    if (object != nullptr && !reference.ConnectSrcObject(object)) return false;
    reference.SetValueInheritance(0);
    return reference.NotifySet();
}

FbxObject* FbxConstraint::GetReference(const FbxObjectProperty& property)
{
    if (!property.IsValid()) return nullptr;
    property.NotifyGet();
    return property.GetSrcObject(0);
}

FbxObject* FbxConstraint::GetSourceAt(const FbxObjectProperty& property, int32_t index)
{
    // Checking the range here lets callers pass an index without asking for the count first.
    if (index < 0 || index >= property.GetSrcObjectCount()) return nullptr;
    return property.GetSrcObject(index);
}

bool FbxConstraint::AddWeightedSource(const FbxObjectProperty& sources, FbxObject* source, double weight)
{
    if (source == nullptr) return false;
    // The connection adds to the earlier sources instead of replacing them, which is how a
    // constraint comes to have several.
    FbxObjectProperty(sources).ConnectSrcObject(source);
    CreateWeightProperty(this, source, weight);
    return true;
}

// ---- custom ----------------------------------------------------------------------------------------------------

FbxConstraintCustom::FbxConstraintCustom(FbxManager* manager, const char* name) : FbxConstraint(manager, name) {}

FbxConstraintCustom::~FbxConstraintCustom() = default;

int32_t FbxConstraintCustom::GetConstraintType() const { return eCustom; }

} // namespace Tessarine::fbx
