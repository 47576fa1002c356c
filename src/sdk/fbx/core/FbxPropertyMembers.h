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

// A property handle whose values are read and written with one basic type.
template <typename T, int32_t BasicType>
class FbxTypedProperty : public FbxObjectProperty {
public:
    using ValueType = T;
    static constexpr int32_t kBasicType = BasicType;

    FbxTypedProperty() = default;
    explicit FbxTypedProperty(const FbxObjectProperty& property) : FbxObjectProperty(property) {}

    // Creates the property below the owner's root property (or finds the
    // child of that name); when it is new, or with force, sets the flags and
    // writes the default (no equality check); always sets flag 1. Answers
    // this member.
    FbxTypedProperty& StaticInit(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                 const T* defaultValue, bool force = false, uint32_t flags = 0)
    {
        bool found = false;
        static_cast<FbxObjectProperty&>(*this) = FbxObjectProperty::Create(owner, dataType, name, "", true, &found);
        if (!IsValid()) return *this;
        if (!found || force) {
            if (flags) ModifyFlag(flags, true);
            if (defaultValue) SetValue(defaultValue, BasicType, false);
        }
        ModifyFlag(kFbxPropertyDeclaredFlag, true);
        return *this;
    }

    // The value with the member's type; false when it cannot be read.
    bool Get(T& out) const { return GetValue(&out, BasicType); }
    bool Set(const T& value, bool checkEqual = true) { return SetValue(&value, BasicType, checkEqual); }

    // The value as text (empty when it cannot be read), written into out.
    FbxText& GetText(FbxText& out) const
    {
        if (!GetValue(&out, kFbxTextType)) out.Clear();
        return out;
    }
};

using FbxIntProperty = FbxTypedProperty<int32_t, kFbxInt32Type>;
using FbxDoubleProperty = FbxTypedProperty<double, kFbxDoubleType>;
using FbxTextProperty = FbxTypedProperty<FbxText, kFbxTextType>;
using FbxTimeProperty = FbxTypedProperty<FbxTickTime, kFbxTimeType>;

// Three doubles: the value is an array of three.
class FbxDouble3Property : public FbxObjectProperty {
public:
    static constexpr int32_t kBasicType = kFbxDouble3Type;

    FbxDouble3Property() = default;
    explicit FbxDouble3Property(const FbxObjectProperty& property) : FbxObjectProperty(property) {}

    FbxDouble3Property& StaticInit(FbxObject* owner, const char* name, const FbxValueType& dataType,
                                   const double* defaultValue, bool force = false, uint32_t flags = 0);
    // Zero when the value cannot be read.
    void Get(double out[3]) const;
    bool Set(const double value[3], bool checkEqual = true);
    FbxText& GetText(FbxText& out) const;
};

// ---- Iterators over sources and destinations of a class ----------------------

class FbxSrcObjectIterator {
public:
    FbxSrcObjectIterator(const FbxObjectProperty& property, const FbxClassHandle& classId)
        : property_(property), classId_(classId)
    {
    }
    // Counts the property's sources that are objects of the class (or a
    // derived class), sets the index to 0 and answers the first, or null.
    FbxObject* First();
    // The next such source after the current one, or null past the count.
    FbxObject* Next();
    int32_t GetCount() const { return count_; }
    int32_t GetIndex() const { return index_; }

private:
    FbxObjectProperty property_;
    FbxClassHandle classId_;
    FbxObjectQuery query_;
    int32_t count_ = 0;
    int32_t index_ = 0;
};

class FbxDstObjectIterator {
public:
    FbxDstObjectIterator(const FbxObjectProperty& property, const FbxClassHandle& classId)
        : property_(property), classId_(classId)
    {
    }
    FbxObject* First();
    FbxObject* Next();
    int32_t GetCount() const { return count_; }
    int32_t GetIndex() const { return index_; }

private:
    FbxObjectProperty property_;
    FbxClassHandle classId_;
    FbxObjectQuery query_;
    int32_t count_ = 0;
    int32_t index_ = 0;
};

} // namespace Tessarine::fbx
