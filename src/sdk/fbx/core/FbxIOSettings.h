#pragma once
// FbxIOSettings: the option tree that importers, exporters, readers and writers read their options from. Every
// option is a property of the object; the object's root property is the tree's root "IOSRoot", and an option is
// addressed by the names from the root down joined with "|" ("Import|AdvOptGrp|Cache|CacheSize"). When the object
// builds its properties it asks its manager for the default trees: the import tree, the export tree, then the
// options of every registered reader and writer.

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxValueType;

class FbxIOSettings : public FbxObject {
public:
    // The name of the tree's root in option paths.
    static constexpr const char* kRootName = "IOSRoot";

    // Property flag bits set on options. Every entry made here carries kEntryFlag; an entry made with a false
    // first, second or third switch carries kSwitchAFlag, kSwitchBFlag or kSwitchCFlag.
    static constexpr uint32_t kEntryFlag = 1u << 16;
    static constexpr uint32_t kSwitchAFlag = 1u << 22;
    static constexpr uint32_t kSwitchBFlag = 1u << 6;
    static constexpr uint32_t kSwitchCFlag = 1u << 15;

    // The class id of "FbxIOSettings" (null while no manager is alive).
    static FbxClassHandle StaticClassId();
    // A new settings object through the manager, filled with the default trees; null without a manager.
    static FbxIOSettings* Create(FbxManager* manager, const char* name);
    static FbxIOSettings* CreateIn(FbxObject* container, const char* name);

    FbxClassHandle GetClassId() const override;
    // The base step, then (unless the properties are instanced from a clone source) the manager's trees.
    void ConstructProperties(const FbxObject* cloneSource) override;

    // ---- Building the tree ----
    // A top-level entry (a child of the root). Invalid for a null or empty name or an invalid type.
    FbxObjectProperty AddRoot(const char* name, const FbxValueType& dataType, const char* label = nullptr);
    // An entry below the parent; invalid when the parent is invalid or not this object's.
    FbxObjectProperty AddGroup(const FbxObjectProperty& parent, const char* name, const FbxValueType& dataType,
                               const char* label = nullptr, bool switchA = true, bool switchB = true,
                               bool switchC = true);
    // As AddGroup, with a default value: a pointer to a value of the data type's basic type (an FbxText for the
    // text types), or null to leave the value unset.
    FbxObjectProperty AddOption(const FbxObjectProperty& parent, const char* name, const FbxValueType& dataType,
                                const char* label = nullptr, const void* defaultValue = nullptr, bool switchA = true,
                                bool switchB = true, bool switchC = true);
    // As AddOption, and the option's value bounds.
    FbxObjectProperty AddOptionWithLimits(const FbxObjectProperty& parent, const char* name,
                                          const FbxValueType& dataType, const char* label, const void* defaultValue,
                                          double minimum, double maximum, bool switchA = true, bool switchB = true,
                                          bool switchC = true);

    // ---- Reading ----
    // The entry at a "|"-separated path from the root; a leading "IOSRoot|" is skipped and "IOSRoot" alone is the
    // root. Names compare with case. Invalid when a part is missing, for a null or empty path, and for empty parts.
    FbxObjectProperty FindOption(const char* path) const;
    // The option's value as text or as a double; the default when the option is absent or cannot be read so.
    FbxText GetTextOption(const char* path, const char* defaultValue = "") const;
    double GetDoubleOption(const char* path, double defaultValue = 0.0) const;

protected:
    friend class FbxObject;
    FbxIOSettings(FbxManager* manager, const char* name);
    ~FbxIOSettings() override;

private:
    FbxObjectProperty AddEntry(const FbxObjectProperty& parent, const char* name, const FbxValueType& dataType,
                               const char* label, const void* defaultValue, bool switchA, bool switchB, bool switchC);
};

} // namespace Tessarine::fbx
