// Value types of animation curve nodes: how many double components a curve
// node's value has, its size, its base layout, the names of its components,
// its default, and its text form. The built-in types (47) and any registered
// later are kept in one process-wide registry sorted by name.
#pragma once

#include <cstdint>

namespace Tessarine::fbx {

class KFCurveNodeType {
public:
    // A base-layout type: size 0, no components, its own base. Registered when
    // asked. The name is not copied: it must outlive the type.
    explicit KFCurveNodeType(const char* name, bool registerType = false);
    virtual ~KFCurveNodeType() = default;
    KFCurveNodeType(const KFCurveNodeType&) = delete;
    KFCurveNodeType& operator=(const KFCurveNodeType&) = delete;

    // Writes the default value; false for a base-layout type.
    virtual bool SetDefault(void* value) const;
    // Reads a value from its text form; false when the text does not hold one
    // (components read before the failure stay written).
    virtual bool FromText(const char* text, void* value) const;
    // Prints the value into the buffer, cut to size - 1 characters and always
    // terminated; false for a null buffer or a size below 1.
    virtual bool ToText(char* buffer, int size, const void* value) const;
    // Name of a component ("x", "r", "U" ...); "?" past the named ones; null
    // for types whose components have no names.
    virtual const char* GetComponentName(int index) const;

    // The kinds: register a new type of the kind under the name (for the
    // lifetime of the process) and answer it; null when memory runs out or the
    // registry is full.
    static KFCurveNodeType* ConstructScalar(const char* name);
    static KFCurveNodeType* ConstructVector3(const char* name);
    static KFCurveNodeType* ConstructVector4(const char* name);
    static KFCurveNodeType* ConstructMatrix(const char* name);
    static KFCurveNodeType* ConstructTime(const char* name);

    // "Trigger" gives the "Action" type; other names are looked up exactly
    // (byte-wise, with case). Null when absent.
    static KFCurveNodeType* Find(const char* name);
    // Looks the type's name up (the answer is returned: the type registered
    // before under that name, or null), then adds the type and sorts the
    // registry again. The registry grows as needed up to kMaxRegistered
    // types; past that the type is not added.
    static KFCurveNodeType* Register(KFCurveNodeType* type);
    static int GetRegisteredCount();
    // The index-th type in name order; null out of range.
    static KFCurveNodeType* GetRegistered(int index);
    // Byte-wise comparison of the names as unsigned chars (<0, 0, >0).
    static int CompareNames(const KFCurveNodeType* a, const KFCurveNodeType* b);

    static constexpr int kMaxRegistered = 4096;

    const char* GetName() const { return name_; }
    int GetSize() const { return size_; }
    int GetComponentCount() const { return componentCount_; }
    KFCurveNodeType* GetBaseType() const { return base_; }
    void SetBaseType(KFCurveNodeType* base) { base_ = base; }

    // True for "Bool", "Action", "Integer", "Enum", "Camera Index" and "Visibility".
    bool IsDiscrete() const;
    // The "Time" type for "Time", the "Number" type for every other type.
    KFCurveNodeType* GetCurveValueType() const;
    // Component-wise within the tolerance for types with components (except
    // "Time"); byte equality of the values otherwise.
    bool IsEqual(const void* a, const void* b, double tolerance) const;

protected:
    KFCurveNodeType(const char* name, int size, int componentCount);

private:
    const char* name_;
    int size_ = 0;
    int componentCount_ = 0;
    KFCurveNodeType* base_;
};

} // namespace Tessarine::fbx
