// Typed property members and iterators over an object's sources and
// destinations of a class.
//
// A class declares its named properties as typed members and creates them in
// its property initialisation with StaticInit: create-or-find the property,
// write the default when the property is new (or when forced), and mark it as
// declared (flag 1).
#pragma once

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxObject;
class FbxValueType;

// The flag every declared property carries.
inline constexpr uint32_t kFbxPropertyDeclaredFlag = 1;

// What every typed member shares: creation as a declared property and the
// value as text.
class FbxDeclaredProperty : public FbxObjectProperty {
public:
    FbxDeclaredProperty() = default;
    explicit FbxDeclaredProperty(const FbxObjectProperty& property) : FbxObjectProperty(property) {}

    // The value as text (empty when it cannot be read), written into out.
    FbxText& GetText(FbxText& out) const;

protected:
    // Creates the property below the owner's root property (or finds the
    // child of that name); when it is new, or with force, sets the flags and
    // writes the default with the basic type (no equality check); always
    // sets flag 1.
    void Declare(FbxObject* owner, const char* name, const FbxValueType& dataType, const void* defaultValue,
                 int32_t basicType, bool force, uint32_t flags);
};

// A property handle whose values are read and written with one basic type.
template <typename T, int32_t BasicType>
class FbxTypedProperty : public FbxDeclaredProperty {
public:
    using ValueType = T;
    static constexpr int32_t kBasicType = BasicType;

    FbxTypedProperty() = default;
    explicit FbxTypedProperty(const FbxObjectProperty& property) : FbxDeclaredProperty(property) {}

    // See Declare. Answers this member.
    FbxTypedProperty& StaticInit(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                 const T* defaultValue, bool force = false, uint32_t flags = 0)
    {
        Declare(owner, name, dataType, defaultValue, BasicType, force, flags);
        return *this;
    }

    // The value with the member's type; false when it cannot be read.
    bool Get(T& out) const { return GetValue(&out, BasicType); }
    bool Set(const T& value, bool checkEqual = true) { return SetValue(&value, BasicType, checkEqual); }
};

using FbxIntProperty = FbxTypedProperty<int32_t, kFbxInt32Type>;
using FbxDoubleProperty = FbxTypedProperty<double, kFbxDoubleType>;
using FbxTextProperty = FbxTypedProperty<FbxText, kFbxTextType>;
using FbxTimeProperty = FbxTypedProperty<FbxTickTime, kFbxTimeType>;

// Three doubles: the value is an array of three.
class FbxDouble3Property : public FbxDeclaredProperty {
public:
    static constexpr int32_t kBasicType = kFbxDouble3Type;

    FbxDouble3Property() = default;
    explicit FbxDouble3Property(const FbxObjectProperty& property) : FbxDeclaredProperty(property) {}

    FbxDouble3Property& StaticInit(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                   const double* defaultValue, bool force = false, uint32_t flags = 0)
    {
        Declare(owner, name, dataType, defaultValue, kBasicType, force, flags);
        return *this;
    }
    // Zero when the value cannot be read.
    void Get(double out[3]) const { GetDouble3(out); }
    bool Set(const double value[3], bool checkEqual = true) { return SetValue(value, kBasicType, checkEqual); }
};

// ---- Iterators over sources and destinations of a class ----------------------

// The objects of a class (or a derived class) among a property's sources or
// destinations, counted by First; step with Next while it answers one.
class FbxConnectedObjectIterator {
public:
    // Counts the matching objects, sets the index to 0 and answers the first,
    // or null.
    FbxObject* First();
    // The next matching object after the current one, or null past the count.
    FbxObject* Next();
    int32_t GetCount() const { return count_; }
    int32_t GetIndex() const { return index_; }

protected:
    FbxConnectedObjectIterator(const FbxObjectProperty& property, const FbxClassHandle& classId, bool sources)
        : property_(property), classId_(classId), sources_(sources)
    {
    }

private:
    FbxObject* At(int32_t index) const;

    FbxObjectProperty property_;
    FbxClassHandle classId_;
    FbxObjectQuery query_;
    bool sources_;
    int32_t count_ = 0;
    int32_t index_ = 0;
};

class FbxSrcObjectIterator : public FbxConnectedObjectIterator {
public:
    FbxSrcObjectIterator(const FbxObjectProperty& property, const FbxClassHandle& classId)
        : FbxConnectedObjectIterator(property, classId, true)
    {
    }
};

class FbxDstObjectIterator : public FbxConnectedObjectIterator {
public:
    FbxDstObjectIterator(const FbxObjectProperty& property, const FbxClassHandle& classId)
        : FbxConnectedObjectIterator(property, classId, false)
    {
    }
};

} // namespace Tessarine::fbx
