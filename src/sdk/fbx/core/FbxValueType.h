// Handle of a named data type: the root property {table, 0} of a data-type
// property table, whose property 0 carries the type's name and either a basic
// type code or a parent data type. The undefined type has no table.
#pragma once

#include <cstdint>

namespace Tessarine::fbx {

class FbxPropertyTable;
class FbxText;

class FbxValueType {
public:
    // The undefined type {null, -1}.
    FbxValueType() = default;
    FbxValueType(FbxPropertyTable* table, int32_t index) : table_(table), index_(index) {}
    FbxValueType(const FbxValueType&) = default;
    FbxValueType& operator=(const FbxValueType&) = default;
    ~FbxValueType() = default;

    // A new basic data type: a new root table whose property 0 has the name
    // and the basic type code. The undefined type when the table cannot be made.
    static FbxValueType CreateDefinition(const char* name, int32_t basicType);
    // A new data type derived from the parent: its basic type is the parent's
    // and the parent's child properties are expanded below its root.
    static FbxValueType CreateDerivedDefinition(const char* name, const FbxValueType& parent);
    // Destroys the type's table and makes this handle undefined; true.
    bool DestroyDefinition();

    // Basic type code of the root property (followed through parents); 0 for
    // the undefined type.
    int32_t GetType() const;
    // Name of the root property; the empty text for the undefined type.
    FbxText TypeNameText() const;
    // The same name as NUL-terminated characters ("" for the undefined type).
    const char* GetName() const;

    bool IsValid() const { return table_ != nullptr && index_ >= 0; }
    FbxPropertyTable* GetTable() const { return table_; }
    int32_t GetIndex() const { return index_; }

    bool operator==(const FbxValueType& other) const { return table_ == other.table_ && index_ == other.index_; }
    bool operator!=(const FbxValueType& other) const { return !(*this == other); }

private:
    FbxPropertyTable* table_ = nullptr;
    int32_t index_ = -1;
};

} // namespace Tessarine::fbx
