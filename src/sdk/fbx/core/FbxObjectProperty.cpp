/*
 * Answers property questions through a light handle, a table pointer plus an index, and leaves
 * storage to ObjectKernel, which the methods call once the handle has been checked. Lookups that
 * fail give back an empty handle, so calls can be chained and tested once at the end. Typed
 * getters and setters funnel into GetValue and SetValue, which ask the owner object through
 * NotifyOwner before they touch the table. Creation, copying and destruction are built from the
 * same small calls on parent and child handles. Animation queries find a layer through object
 * connections and then hand over to a process-wide set of hooks, since the animation classes are
 * not called directly here.
 */
#include "sdk/fbx/core/FbxObjectProperty.h"

#include <cstring>
#include <functional>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectKernel.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPropertyTable.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueConvert.h"

namespace Tessarine::fbx {

namespace {

// Property notification types of FbxObject::PropertyNotify.
constexpr int32_t kNotifySetRequest = 0;
constexpr int32_t kNotifySet = 1;
// Taken from the class constant so that the number passed to PropertyNotify has one definition for
// this type.
constexpr int32_t kNotifyGet = FbxObjectProperty::kGetNotification;

// Slot arguments for ObjectKernel's limit functions. Setting, testing and reading a bound must use
// the same slot, so these two constants are shared by all of those methods.
constexpr int32_t kLowerBoundSlot = 0;
constexpr int32_t kUpperBoundSlot = 2;

// The property flags a shaped copy takes over, in the order they are copied.
constexpr uint32_t kLikeFlags[] = {1, 2, 4, 8, 16, 64, 32};

// Returns whether the operation may go on. No owner, or an owner without FlagPropertyNotify,
// counts as consent, so the virtual call is paid for only by objects that asked for it; otherwise
// the owner's answer is passed back unchanged.
bool NotifyOwner(const FbxObjectProperty& property, int32_t type)
{
    FbxObject* owner = property.GetOwnerObject();
    if (owner == nullptr || !owner->GetObjectFlags(FbxObject::FlagPropertyNotify)) return true;
    return owner->PropertyNotify(type, property);
}

// Scratch storage for one value of a basic type, freed on scope exit.
class PropertyScratchValue {
public:
    // The type is kept beside the value because DeleteValue needs the same type that NewValue was
    // given. NewValue may yield null, so users test Get() before reading into it.
    explicit PropertyScratchValue(int32_t type) : mType(type), mValue(NewValue(type)) {}
    ~PropertyScratchValue()
    {
        if (mValue != nullptr) DeleteValue(mType, mValue);
    }
    // Copying is ruled out because two holders of one pointer would both delete it.
    PropertyScratchValue(const PropertyScratchValue&) = delete;
    PropertyScratchValue& operator=(const PropertyScratchValue&) = delete;
    void* Get() const { return mValue; }

private:
    int32_t mType;
    void* mValue;
};

// T must be the C++ type that the basic type number stands for, as the kernel writes through an
// untyped pointer.
template <typename T>
T ReadTyped(const FbxObjectProperty& property, int32_t type)
{
    T value{};
    // A fresh T{} is returned rather than value, so a read that failed after writing part of it
    // cannot leak through. A caller can't tell this zero from a stored zero; GetValue itself
    // reports the difference.
    if (!property.GetValue(&value, type)) return T{};
    return value;
}

} // namespace

FbxObjectProperty::FbxObjectProperty(const FbxPropertyRef& ref) : mTable(ref.GetTable()), mIndex(ref.GetIndex()) {}

FbxPropertyRef FbxObjectProperty::ToRef() const { return FbxPropertyRef(mTable, mIndex); }

// Orders handles by table first and index second, which lets them serve as keys in sorted
// containers. With one table, index 5 comes before index 7; with two tables the indices are not
// looked at.
bool FbxObjectProperty::operator<(const FbxObjectProperty& other) const
{
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise.
    if (mTable != other.mTable) return std::less<const FbxPropertyTable*>()(mTable, other.mTable);
    return mIndex < other.mIndex;
}

// --- creation and destruction ---

FbxObjectProperty FbxObjectProperty::Create(FbxObject* owner, const FbxValueType& dataType, const char* name,
                                            const char* label, bool checkDuplicate, bool* wasFound)
{
    // Cleared before the owner check so that an early return also leaves a defined answer;
    // CreateChild clears it again for its direct callers.
    if (wasFound != nullptr) *wasFound = false;
    if (owner == nullptr) return {};
    return CreateChild(owner->RootProperty(), dataType, name, label, checkDuplicate, wasFound);
}

// With checkDuplicate set, a child whose name matches exactly, case included, is returned as it
// stands: dataType and label are not applied to it, and wasFound is how the caller learns of this.
// Without the check the kernel is asked to add a child straight away.
FbxObjectProperty FbxObjectProperty::CreateChild(const FbxObjectProperty& parent, const FbxValueType& dataType,
                                                 const char* name, const char* label, bool checkDuplicate,
                                                 bool* wasFound)
{
    if (wasFound != nullptr) *wasFound = false;
    if (!parent.IsValid() || name == nullptr) return {};
    if (checkDuplicate) {
        int32_t found = ObjectKernel::FindChild(parent.mTable, parent.mIndex, name, true);
        if (found != -1) {
            if (wasFound != nullptr) *wasFound = true;
            return {parent.mTable, found};
        }
    }
    return ConstructChild(parent, name, dataType, label);
}

// Makes no search for an existing name; CreateChild does that first when asked. A null label skips
// the SetLabel call, while an empty string is passed on.
FbxObjectProperty FbxObjectProperty::ConstructChild(const FbxObjectProperty& parent, const char* name,
                                                    const FbxValueType& dataType, const char* label)
{
    if (!parent.IsValid() || name == nullptr) return {};
    int32_t index = ObjectKernel::AddChild(parent.mTable, parent.mIndex, name, dataType);
    if (index == -1) return {};
    FbxObjectProperty child(parent.mTable, index);
    if (label != nullptr) child.SetLabel(label);
    return child;
}

FbxObjectProperty FbxObjectProperty::CreateLike(FbxObject* owner, const FbxObjectProperty& source, bool checkDuplicate)
{
    if (owner == nullptr) return {};
    return CreateChildLike(owner->RootProperty(), source, checkDuplicate);
}

// Adds a child under parent shaped after source, carrying over label, bounds, flags and enum
// names. Parent and source may lie in different tables, so each kernel call names the table it
// means.
FbxObjectProperty FbxObjectProperty::CreateChildLike(const FbxObjectProperty& parent, const FbxObjectProperty& source,
                                                     bool checkDuplicate)
{
    if (!parent.IsValid() || !source.IsValid()) return {};
    const char* name = ObjectKernel::Name(source.mTable, source.mIndex);
    if (checkDuplicate) {
        int32_t found = ObjectKernel::FindChild(parent.mTable, parent.mIndex, name, true);
        // An existing child of that name is returned untouched; nothing from source is copied onto
        // it.
        if (found != -1) return {parent.mTable, found};
    }
    int32_t index = ObjectKernel::AddChildLike(parent.mTable, parent.mIndex, name, source);
    if (index == -1) return {};
    FbxObjectProperty child(parent.mTable, index);
    child.SetLabel("");
    child.SetLabel(ObjectKernel::Label(source.mTable, source.mIndex));
    // Bounds are copied only where source has them, since GetLowerBound and GetUpperBound return a
    // plain number that would not show a missing bound.
    if (source.HasLowerBound() && child.SupportsBounds()) child.SetLowerBound(source.GetLowerBound());
    if (source.HasUpperBound() && child.SupportsBounds()) child.SetUpperBound(source.GetUpperBound());
    // Flags that are off in source are written as well, as false, so the child does not keep a
    // differing state of its own for the listed bits.
    for (uint32_t flag : kLikeFlags) child.ModifyFlag(flag, source.GetFlag(flag));
    int32_t enumCount = source.GetEnumCount();
    // Goes through the source indices in rising order, so the names are added in the order source
    // lists them.
    for (int32_t i = 0; i < enumCount; ++i) child.AddEnumValue(source.GetEnumValue(i));
    return child;
}

// On success or failure of the removal itself, this handle ends up empty; when the first check
// refuses, it stays as it was. Other handles holding the same table and index are not reset.
bool FbxObjectProperty::Destroy()
{
    // A property the object shares with its class stays, connections included.
    if (!IsValid() || !mTable->CanRemoveProperty(mIndex)) return false;
    // Connections are cut while the index still names the property, hence before Remove.
    DisconnectAllSrc();
    DisconnectAllDst();
    // Both members are still needed here, so the result is stored first and returned after the
    // handle has been emptied.
    bool removed = ObjectKernel::Remove(mTable, mIndex);
    *this = FbxObjectProperty();
    return removed;
}

// Children go first because they are reached through this property. The result is that of
// destroying the property itself; a child that refused to go is not reported separately.
bool FbxObjectProperty::DestroyRecursive()
{
    if (!IsValid()) return false;
    DestroyChildren();
    return Destroy();
}

bool FbxObjectProperty::DestroyChildren()
{
    if (!IsValid()) return false;
    // Depth first without recursion: destroy the deepest first child until none is left.
    for (;;) {
        // Looked up anew in each round, since the destroyed property may have been this very
        // child. For a child A holding B, followed by a child C, the order is B, A, C.
        FbxObjectProperty child = GetChild();
        if (!child.IsValid()) break;
        FbxObjectProperty deepest = child;
        for (FbxObjectProperty below = deepest.GetChild(); below.IsValid(); below = deepest.GetChild()) {
            deepest = below;
        }
        // A property that can't be removed ends the walk. Without this exit the next round would
        // find the same one again and never finish.
        if (!deepest.Destroy()) break;
    }
    return false;
}

// --- navigation ---

FbxObjectProperty FbxObjectProperty::GetParent() const
{
    if (!IsValid()) return {};
    int32_t parent = ObjectKernel::Parent(mTable, mIndex);
    return parent == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, parent);
}

FbxObjectProperty FbxObjectProperty::GetChild() const
{
    if (!IsValid()) return {};
    int32_t child = ObjectKernel::FirstChild(mTable, mIndex);
    return child == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, child);
}

FbxObjectProperty FbxObjectProperty::GetSibling() const
{
    if (!IsValid()) return {};
    int32_t sibling = ObjectKernel::NextSibling(mTable, mIndex);
    return sibling == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, sibling);
}

FbxObjectProperty FbxObjectProperty::FindChild(const char* name, bool caseSensitive) const
{
    if (!IsValid() || name == nullptr) return {};
    int32_t found = ObjectKernel::FindChild(mTable, mIndex, name, caseSensitive);
    return found == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, found);
}

FbxObjectProperty FbxObjectProperty::FindChildByPath(const char* path, bool caseSensitive) const
{
    if (!IsValid() || path == nullptr) return {};
    int32_t found = ObjectKernel::FindByPath(mTable, mIndex, path, caseSensitive);
    return found == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, found);
}

// Matches on data type as well as on name, so a property with the right name and another type does
// not satisfy the search.
FbxObjectProperty FbxObjectProperty::FindBelow(const char* name, const FbxValueType& dataType, bool caseSensitive) const
{
    if (!IsValid() || name == nullptr) return {};
    int32_t found = ObjectKernel::FindChildOfType(mTable, mIndex, name, dataType, caseSensitive);
    return found == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, found);
}

FbxObjectProperty FbxObjectProperty::GetFirstBelow() const
{
    if (!IsValid()) return {};
    int32_t found = ObjectKernel::FirstDescendant(mTable, mIndex);
    return found == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, found);
}

// Continues the walk begun by GetFirstBelow: pass the last result back in until an empty handle
// comes out. The previous handle must belong to the same table, because its index means nothing in
// another one.
FbxObjectProperty FbxObjectProperty::GetNextBelow(const FbxObjectProperty& previous) const
{
    if (!IsValid() || previous.mTable != mTable || previous.mIndex < 0) return {};
    int32_t found = ObjectKernel::NextDescendant(mTable, mIndex, previous.mIndex);
    return found == -1 ? FbxObjectProperty() : FbxObjectProperty(mTable, found);
}

// Tests the table alone, not IsValid(), so a handle with a table but no usable index can still
// name its owner.
FbxObject* FbxObjectProperty::GetOwnerObject() const { return mTable ? ObjectKernel::OwnerOf(mTable) : nullptr; }

// --- names and type ---

const char* FbxObjectProperty::GetNameChars() const
{
    if (!IsValid()) return "";
    // Index 0 is the root property, which goes by the name of its object while there is one.
    if (mIndex == 0) {
        if (FbxObject* owner = GetOwnerObject()) return owner->GetName();
    }
    return ObjectKernel::Name(mTable, mIndex);
}

FbxText FbxObjectProperty::GetName() const { return FbxText(GetNameChars()); }

// Builds the path from the leaf upwards by putting each parent in front. For X below Lcl below the
// root it starts with "X", becomes "Lcl|X" and stops, because the root at index 0 is left out.
// Called on the root itself, it gives the owner's name.
FbxText FbxObjectProperty::GetHierarchicalName() const
{
    if (!IsValid()) return FbxText();
    FbxText name(GetNameChars());
    for (FbxObjectProperty parent = GetParent(); parent.IsValid() && parent.mIndex != 0; parent = parent.GetParent()) {
        FbxText joined(parent.GetNameChars());
        joined += "|";
        joined += name;
        name = joined;
    }
    return name;
}

FbxText FbxObjectProperty::GetLabel(bool nameWhenEmpty) const
{
    if (!IsValid()) return FbxText();
    const char* label = ObjectKernel::Label(mTable, mIndex);
    // A null label and an empty one are treated alike here, and the name stands in only if the
    // caller asked for that.
    if ((label == nullptr || label[0] == '\0') && nameWhenEmpty) return GetName();
    return FbxText(label);
}

bool FbxObjectProperty::SetLabel(const char* label)
{
    return IsValid() && ObjectKernel::SetLabel(mTable, mIndex, label);
}

void FbxObjectProperty::GetDataType(FbxValueType& out) const
{
    // An invalid handle still makes the call, with a null table, so the kernel decides what out
    // receives.
    ObjectKernel::DataType(IsValid() ? mTable : nullptr, mIndex, out);
}

int32_t FbxObjectProperty::GetBasicType() const { return IsValid() ? ObjectKernel::BasicType(mTable, mIndex) : 0; }

// --- values ---

bool FbxObjectProperty::NotifySetRequest() const { return NotifyOwner(*this, kNotifySetRequest); }

bool FbxObjectProperty::NotifySet() const { return NotifyOwner(*this, kNotifySet); }

bool FbxObjectProperty::NotifyGet() const { return NotifyOwner(*this, kNotifyGet); }

// Runs in a fixed order: ask the owner, store, then tell the owner. A refusal at the first step
// leaves the table untouched. The result of the last notification is returned too, so false from
// there comes after the value has been stored.
bool FbxObjectProperty::SetValue(const void* value, int32_t basicType, bool checkEqual)
{
    if (!IsValid() || value == nullptr) return false;
    if (!NotifySetRequest()) return false;
    if (!ObjectKernel::SetValue(mTable, mIndex, value, basicType, checkEqual)) return false;
    return NotifySet();
}

bool FbxObjectProperty::GetValue(void* out, int32_t basicType) const
{
    if (!IsValid() || out == nullptr) return false;
    // The owner hears of the read before it happens and can refuse it; out is then not written by
    // this method.
    if (!NotifyGet()) return false;
    return ObjectKernel::GetValue(mTable, mIndex, out, basicType);
}

// Reads without notifying the owner, so code running inside a PropertyNotify handler can use it
// without triggering that handler again.
bool FbxObjectProperty::ReadValue(void* out, int32_t basicType) const
{
    if (!IsValid() || out == nullptr) return false;
    return ObjectKernel::GetValue(mTable, mIndex, out, basicType);
}

int8_t FbxObjectProperty::GetByte() const { return ReadTyped<int8_t>(*this, kFbxInt8Type); }
uint8_t FbxObjectProperty::GetUByte() const { return ReadTyped<uint8_t>(*this, kFbxUInt8Type); }
int16_t FbxObjectProperty::GetShort() const { return ReadTyped<int16_t>(*this, kFbxInt16Type); }
uint16_t FbxObjectProperty::GetUShort() const { return ReadTyped<uint16_t>(*this, kFbxUInt16Type); }
uint32_t FbxObjectProperty::GetUInteger() const { return ReadTyped<uint32_t>(*this, kFbxUInt32Type); }
int64_t FbxObjectProperty::GetLongLong() const { return ReadTyped<int64_t>(*this, kFbxInt64Type); }
uint64_t FbxObjectProperty::GetULongLong() const { return ReadTyped<uint64_t>(*this, kFbxUInt64Type); }
bool FbxObjectProperty::GetBool() const { return ReadTyped<bool>(*this, kFbxBoolType); }
int32_t FbxObjectProperty::GetInt() const { return ReadTyped<int32_t>(*this, kFbxInt32Type); }
float FbxObjectProperty::GetFloat() const { return ReadTyped<float>(*this, kFbxFloatType); }
double FbxObjectProperty::GetDouble() const { return ReadTyped<double>(*this, kFbxDoubleType); }

// Reads count doubles; zeros when the read is refused or fails.
static void ReadDoubles(const FbxObjectProperty& property, double* out, int count, int32_t type)
{
    // Sized for the largest reader, the 4x4 matrix with 16 doubles; count must not exceed that.
    double value[16] = {};
    // Wipes whatever a failed read may have left, so the caller gets all zeros and not a mixture.
    if (!property.GetValue(value, type)) std::memset(value, 0, sizeof(value));
    std::memcpy(out, value, sizeof(double) * static_cast<size_t>(count));
}

void FbxObjectProperty::GetDouble3(double out[3]) const { ReadDoubles(*this, out, 3, kFbxDouble3Type); }
void FbxObjectProperty::GetVector2(double out[2]) const { ReadDoubles(*this, out, 2, kFbxDouble2Type); }
void FbxObjectProperty::GetVector4(double out[4]) const { ReadDoubles(*this, out, 4, kFbxDouble4Type); }
void FbxObjectProperty::GetMatrix(double out[16]) const { ReadDoubles(*this, out, 16, kFbxDouble4x4Type); }
FbxHalfFloat FbxObjectProperty::GetHalfFloat() const { return ReadTyped<FbxHalfFloat>(*this, kFbxHalfFloatType); }
FbxBlobValue FbxObjectProperty::GetBlob() const { return ReadTyped<FbxBlobValue>(*this, kFbxBlobType); }
FbxLengthValue FbxObjectProperty::GetDistance() const { return ReadTyped<FbxLengthValue>(*this, kFbxDistanceType); }

FbxDateTimeValue FbxObjectProperty::GetDateTime() const { return ReadTyped<FbxDateTimeValue>(*this, kFbxDateTimeType); }

bool FbxObjectProperty::SetHalfFloat(const FbxHalfFloat& value) { return SetValue(&value, kFbxHalfFloatType, true); }
// The array parameter is already a pointer, so it is passed without &; taking its address would
// hand over the pointer variable instead of the doubles.
bool FbxObjectProperty::SetVector2(const double value[2]) { return SetValue(value, kFbxDouble2Type, true); }
bool FbxObjectProperty::SetVector4(const double value[4]) { return SetValue(value, kFbxDouble4Type, true); }
bool FbxObjectProperty::SetMatrix(const double value[16]) { return SetValue(value, kFbxDouble4x4Type, true); }
bool FbxObjectProperty::SetBlob(const FbxBlobValue& value) { return SetValue(&value, kFbxBlobType, true); }
bool FbxObjectProperty::SetDistance(const FbxLengthValue& value) { return SetValue(&value, kFbxDistanceType, true); }
bool FbxObjectProperty::SetDateTime(const FbxDateTimeValue& value) { return SetValue(&value, kFbxDateTimeType, true); }

FbxText FbxObjectProperty::GetText() const
{
    FbxText value;
    if (!GetValue(&value, kFbxTextType)) return FbxText();
    return value;
}

FbxText FbxObjectProperty::GetString() const { return GetText(); }

FbxTickTime FbxObjectProperty::GetTime() const
{
    FbxTickTime value;
    if (!GetValue(&value, kFbxTimeType)) return FbxTickTime();
    return value;
}

bool FbxObjectProperty::SetBool(bool value) { return SetValue(&value, kFbxBoolType, true); }
bool FbxObjectProperty::SetInt(int32_t value) { return SetValue(&value, kFbxInt32Type, true); }
bool FbxObjectProperty::SetFloat(float value) { return SetValue(&value, kFbxFloatType, true); }
bool FbxObjectProperty::SetDouble(double value) { return SetValue(&value, kFbxDoubleType, true); }
bool FbxObjectProperty::SetDouble3(const double value[3]) { return SetValue(value, kFbxDouble3Type, true); }

bool FbxObjectProperty::SetText(const char* value)
{
    // The text type is exchanged as an FbxText object, not as a char pointer, so the characters
    // are wrapped first. GetText reads into the same type.
    FbxText text(value);
    return SetValue(&text, kFbxTextType, true);
}

bool FbxObjectProperty::SetTime(const FbxTickTime& value) { return SetValue(&value, kFbxTimeType, true); }

// Copies through a scratch value, so both owners are notified: the source of the read, this one of
// the write.
bool FbxObjectProperty::CopyValue(const FbxObjectProperty& source)
{
    if (!IsValid() || !source.IsValid()) return false;
    int32_t type = GetBasicType();
    // Compared before enums are mapped to integers below, so an enum property does not accept the
    // value of an int32 property, although both would travel as int32.
    if (type != source.GetBasicType()) return false;
    // Enums and string lists are carried by their number; the list of names is left alone.
    if (type == kFbxEnumType || type == kFbxStringListType) type = kFbxInt32Type;
    if (type == kFbxReferenceType || type == kFbxUndefinedType) return false;
    PropertyScratchValue scratch(type);
    if (scratch.Get() == nullptr) return false;
    // A read that fails writes nothing (it would otherwise store a zero value as the copy).
    if (!source.GetValue(scratch.Get(), type)) return false;
    return SetValue(scratch.Get(), type, true);
}

// Reads both values in this property's basic type and compares the results. Unlike CopyValue it
// does not demand equal types; a pair for which either read fails counts as unequal, and so do
// reference and undefined types.
bool FbxObjectProperty::ValueEquals(const FbxObjectProperty& other) const
{
    if (!IsValid() || !other.IsValid()) return false;
    int32_t type = GetBasicType();
    if (type == kFbxEnumType || type == kFbxStringListType) type = kFbxInt32Type;
    if (type == kFbxReferenceType || type == kFbxUndefinedType) return false;
    PropertyScratchValue mine(type);
    PropertyScratchValue theirs(type);
    if (mine.Get() == nullptr || theirs.Get() == nullptr) return false;
    if (!GetValue(mine.Get(), type) || !other.GetValue(theirs.Get(), type)) return false;
    return ValuesEqual(mine.Get(), theirs.Get(), type);
}

// --- value inheritance ---

bool FbxObjectProperty::IsValueInherited() const
{
    return IsValid() && ObjectKernel::IsValueInherited(mTable, mIndex, false);
}

// Not simply the negation of IsValueInherited: the last argument to the kernel differs, so both
// methods can return true for one property.
bool FbxObjectProperty::IsValueOverridden() const
{
    return IsValid() && !ObjectKernel::IsValueInherited(mTable, mIndex, true);
}

bool FbxObjectProperty::IsDefaultValue() const
{
    // Walks up the instance sources instead of recursing.
    FbxObjectProperty property = *this;
    for (;;) {
        // Reaching an invalid handle counts as default. That covers an empty handle at the start
        // as well as a source object that lacks the property.
        if (!property.IsValid() || ObjectKernel::IsValueInherited(property.mTable, property.mIndex, true)) return true;
        // The value is set on this very object, so the search ends with no. If neither test
        // decides, the value comes from the instance source and the loop goes on there.
        if (!ObjectKernel::IsValueInherited(property.mTable, property.mIndex, false)) return false;
        FbxObject* owner = property.GetOwnerObject();
        if (owner == nullptr) return false;
        FbxObject* source = owner->GetInstanceSource();
        if (source == nullptr) return true;
        FbxText path = property.GetHierarchicalName();
        // The lookup uses the path, since an index belongs to one table and the source object is
        // searched by name. For an object made from B, the next round asks the same question of
        // B's property.
        property = source->FindPropertyByPath(path.GetChars(), true);
    }
}

bool FbxObjectProperty::SetValueInheritance(int32_t state)
{
    // States other than 0 and 1 are refused here and never reach the kernel.
    if (!IsValid() || (state != 0 && state != 1)) return false;
    return ObjectKernel::SetValueInheritType(mTable, mIndex, state);
}

// --- flags and user words ---

uint32_t FbxObjectProperty::GetFlags() const { return IsValid() ? ObjectKernel::Flags(mTable, mIndex) : 0; }

// With several bits in mask, one match is enough: mask 3 against flags 2 gives true.
bool FbxObjectProperty::GetFlag(uint32_t mask) const { return (GetFlags() & mask) != 0; }

bool FbxObjectProperty::ModifyFlag(uint32_t mask, bool value)
{
    return IsValid() && ObjectKernel::SetFlag(mTable, mIndex, mask, value);
}

int32_t FbxObjectProperty::GetFlagInheritType(uint32_t flag) const
{
    return IsValid() ? ObjectKernel::FlagInheritType(mTable, mIndex, flag, false) : 0;
}

bool FbxObjectProperty::SetFlagInheritType(uint32_t flag, int32_t state)
{
    return IsValid() && ObjectKernel::SetFlagInheritType(mTable, mIndex, flag, state);
}

// Passes true as the last kernel argument where GetFlagInheritType passes false, so the two can
// differ for the same flag.
bool FbxObjectProperty::IsFlagOverridden(uint32_t flag) const
{
    return IsValid() && ObjectKernel::FlagInheritType(mTable, mIndex, flag, true) == 0;
}

bool FbxObjectProperty::SetUserTag(int32_t tag) { return IsValid() && ObjectKernel::SetUserTag(mTable, mIndex, tag); }

int32_t FbxObjectProperty::GetUserTag() const { return IsValid() ? ObjectKernel::UserTag(mTable, mIndex) : 0; }

bool FbxObjectProperty::SetUserDataPointer(void* data)
{
    return IsValid() && ObjectKernel::SetUserData(mTable, mIndex, data);
}

void* FbxObjectProperty::GetUserDataPointer() const
{
    return IsValid() ? ObjectKernel::UserData(mTable, mIndex) : nullptr;
}

// --- bounds ---

bool FbxObjectProperty::SupportsBounds() const
{
    int32_t type = GetBasicType();
    // Relies on the numeric order of the type constants: types below kFbxDouble4Type and above
    // kFbxDateTimeType take bounds, and those between do not, apart from the enum type.
    // Renumbering or inserting a type can change the answer.
    if (type < kFbxDouble4Type) return true;
    if (type == kFbxEnumType) return true;
    return type > kFbxDateTimeType;
}

bool FbxObjectProperty::SetLowerBound(double value)
{
    return IsValid() && SupportsBounds() && ObjectKernel::SetLimit(mTable, mIndex, kLowerBoundSlot, value);
}

bool FbxObjectProperty::SetUpperBound(double value)
{
    return IsValid() && SupportsBounds() && ObjectKernel::SetLimit(mTable, mIndex, kUpperBoundSlot, value);
}

bool FbxObjectProperty::SetBounds(double lower, double upper)
{
    // Both calls are made before the results are joined; written as one && expression, a failed
    // lower bound would skip the upper one. When false is returned, one of the two may still have
    // been set.
    bool lowerSet = SetLowerBound(lower);
    bool upperSet = SetUpperBound(upper);
    return lowerSet && upperSet;
}

bool FbxObjectProperty::HasLowerBound() const
{
    return IsValid() && ObjectKernel::HasLimit(mTable, mIndex, kLowerBoundSlot);
}

bool FbxObjectProperty::HasUpperBound() const
{
    return IsValid() && ObjectKernel::HasLimit(mTable, mIndex, kUpperBoundSlot);
}

double FbxObjectProperty::GetLowerBound() const
{
    // 0.0 is also a possible bound, so HasLowerBound is the way to learn whether there is one.
    return IsValid() ? ObjectKernel::Limit(mTable, mIndex, kLowerBoundSlot) : 0.0;
}

double FbxObjectProperty::GetUpperBound() const
{
    return IsValid() ? ObjectKernel::Limit(mTable, mIndex, kUpperBoundSlot) : 0.0;
}

// --- enum names ---

int32_t FbxObjectProperty::AddEnumValue(const char* name)
{
    // && binds tighter than ?:, so an invalid handle or a null name gives -1.
    return IsValid() && name ? ObjectKernel::EnumAdd(mTable, mIndex, name) : -1;
}

int32_t FbxObjectProperty::InsertEnumValue(int32_t index, const char* name)
{
    return IsValid() && name ? ObjectKernel::EnumInsert(mTable, mIndex, index, name) : -1;
}

int32_t FbxObjectProperty::GetEnumCount() const { return IsValid() ? ObjectKernel::EnumCount(mTable, mIndex) : 0; }

int32_t FbxObjectProperty::SetEnumValue(int32_t index, const char* name)
{
    return IsValid() && name ? ObjectKernel::EnumSet(mTable, mIndex, index, name) : -1;
}

bool FbxObjectProperty::RemoveEnumValue(int32_t index)
{
    return IsValid() && ObjectKernel::EnumRemove(mTable, mIndex, index);
}

const char* FbxObjectProperty::GetEnumValue(int32_t index) const
{
    if (!IsValid()) return "";
    const char* name = ObjectKernel::EnumGet(mTable, mIndex, index);
    // Null becomes an empty string, so CreateChildLike can pass the result straight to
    // AddEnumValue.
    return name ? name : "";
}

// --- animation: answered through the hooks the animation classes install ---

namespace {

// One set for the whole process, with no lock around it, so it should be installed before other
// threads ask about animation. Any hook may be null, and each use tests for that.
FbxPropertyAnimationHooks gAnimationHooks;

// The first layer of a stack, or null.
FbxObject* FirstLayerOf(const FbxObject* stack)
{
    if (stack == nullptr) return nullptr;
    return stack->RootProperty().GetSrcObjectMatching(
            FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::AnimLayer)), 0);
}

// Unlike FirstLayerOf it takes no null; both callers have checked the scene by then.
FbxObject* FirstStackOf(const FbxObject* scene)
{
    return scene->RootProperty().GetSrcObjectMatching(
            FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::AnimStack)), 0);
}

} // namespace

FbxObject* FbxObjectProperty::GetAnimationEvaluator() const
{
    FbxObject* owner = GetOwnerObject();
    if (owner == nullptr || owner->GetManager() == nullptr) return nullptr;
    if (FbxObject* scene = owner->GetScene()) {
        // An object in a scene gets null when no hook is installed; the manager's default
        // evaluator serves objects outside a scene.
        return gAnimationHooks.sceneEvaluator != nullptr ? gAnimationHooks.sceneEvaluator(scene) : nullptr;
    }
    return owner->GetManager()->GetDefaultEvaluator();
}

// Replaces the whole set, so to change one hook, start from a copy of
// FbxGetPropertyAnimationHooks().
void FbxSetPropertyAnimationHooks(const FbxPropertyAnimationHooks& hooks) { gAnimationHooks = hooks; }

const FbxPropertyAnimationHooks& FbxGetPropertyAnimationHooks() { return gAnimationHooks; }

FbxObject* FbxObjectProperty::GetCurveNode(bool create) const
{
    FbxObject* owner = GetOwnerObject();
    if (!IsValid() || owner == nullptr) return nullptr;
    FbxObject* scene = owner->GetScene();
    if (scene == nullptr) return nullptr;
    FbxObject* layer = nullptr;
    // A property of an animation layer looks for its curve node in that same layer, whatever stack
    // is current.
    if (owner->Is(FbxRegisteredClassId(FbxClassRow::AnimLayer))) {
        layer = owner;
    } else {
        FbxObject* stack = gAnimationHooks.currentStack != nullptr ? gAnimationHooks.currentStack(scene) : nullptr;
        // Without a hook or a current stack, the first stack connected to the scene is used. If
        // there is none either, layer stays null and GetCurveNodeInLayer answers null.
        if (stack == nullptr) stack = FirstStackOf(scene);
        layer = FirstLayerOf(stack);
    }
    return GetCurveNodeInLayer(layer, create);
}

FbxObject* FbxObjectProperty::GetCurveNode(FbxObject* animStack, bool create) const
{
    FbxObject* owner = GetOwnerObject();
    if (!IsValid() || owner == nullptr) return nullptr;
    FbxObject* scene = owner->GetScene();
    if (scene == nullptr) return nullptr;
    // A null animStack means the scene's first stack; the current stack is not consulted in this
    // overload.
    FbxObject* stack = animStack != nullptr ? animStack : FirstStackOf(scene);
    return GetCurveNodeInLayer(FirstLayerOf(stack), create);
}

FbxObject* FbxObjectProperty::GetCurveNodeInLayer(FbxObject* layer, bool create) const
{
    if (!IsValid() || layer == nullptr || GetOwnerObject() == nullptr) return nullptr;
    const FbxObjectQuery curveNodes = FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::AnimCurveNode));
    const int32_t count = GetSrcObjectCountMatching(curveNodes);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* node = GetSrcObjectMatching(curveNodes, i);
        // A property can have one curve node per layer, so a node counts only if it is connected
        // to the asked layer too. With N1 in layer L1 and N2 in L2, asking for L2 passes over N1
        // and returns N2.
        if (node != nullptr && layer->RootProperty().IsConnectedSrcObject(node)) return node;
    }
    return create ? CreateCurveNode(layer) : nullptr;
}

FbxObject* FbxObjectProperty::GetCurve(FbxObject* layer, const char* curveNodeName, const char* channelName,
                                       bool create) const
{
    if (layer == nullptr || curveNodeName == nullptr || curveNodeName[0] == '\0') return nullptr;
    FbxObject* node = GetCurveNodeInLayer(layer, create);
    if (node == nullptr || gAnimationHooks.channelCurve == nullptr) return nullptr;
    return gAnimationHooks.channelCurve(node, curveNodeName, channelName, create);
}

FbxObject* FbxObjectProperty::GetChannelCurve(FbxObject* layer, const char* channelName, bool create) const
{
    // The property's own name serves as the curve node name; if it is empty, GetCurve returns
    // null.
    return GetCurve(layer, GetNameChars(), channelName, create);
}

FbxObject* FbxObjectProperty::CreateCurveNode(FbxObject* layer) const
{
    if (!IsValid() || layer == nullptr || GetOwnerObject() == nullptr || gAnimationHooks.createCurveNode == nullptr) {
        return nullptr;
    }
    return gAnimationHooks.createCurveNode(*this, layer);
}

bool FbxObjectProperty::IsAnimated(FbxObject* layer) const
{
    // Passes false for create so that asking does not add a node. A null layer means the one
    // GetCurveNode picks by default.
    const FbxObject* node = layer != nullptr ? GetCurveNodeInLayer(layer, false) : GetCurveNode(false);
    return node != nullptr && gAnimationHooks.isAnimated != nullptr && gAnimationHooks.isAnimated(node);
}

} // namespace Tessarine::fbx
