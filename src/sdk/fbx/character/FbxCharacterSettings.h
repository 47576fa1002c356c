#pragma once
// The solver settings of a character: 320 ordinary properties created in a fixed order with their defaults, and
// the table of 243 legacy parameters through which the older character sections of FBX files name them. Each
// legacy parameter maps onto the property that holds its value and the property that holds its mode.

#include <cstdint>

namespace Tessarine::fbx {

class FbxObject;

class FbxCharacterSettings {
public:
    static constexpr int32_t kSettingCount = 320;
    static constexpr int32_t kParameterCount = 243;

    // The data type of a setting: "object", "Integer", "Enum", "Bool", "Number" or "Vector".
    enum class Kind : uint8_t { Object, Integer, Enum, Bool, Number, Vector };

    // One setting: name, type, default (an object setting has no source, a vector is zero on all components),
    // property flags and, for an enumeration, its texts (null-terminated).
    struct SettingRow {
        const char* name;
        Kind kind;
        double value;
        uint32_t flags;
        const char* const* enumWords;
    };

    // One legacy parameter: its name in the file, the property taking its mode and the one taking its value (null
    // when there is none), the vector component the value goes to and a unit code (0 flags, 5 enumerations; the
    // other codes are handed to the readers and writers unchanged).
    struct ParameterRow {
        const char* name;
        const char* modeProperty;
        const char* valueProperty;
        int32_t component;
        int32_t unit;
    };

    // The index-th setting in creation order; null outside 0 to 319.
    static const SettingRow* GetSettingRow(int32_t index);
    // Creates the settings on a character in order (create-or-find: an existing property keeps its value unless
    // force is set).
    static void InitPropertyValues(FbxObject* character, bool force);

    static int32_t GetParameterCount() { return kParameterCount; }
    // The outputs of a row. False, with the outputs untouched, outside 0 to 242.
    static bool GetParameterInfo(int32_t index, const char*& name, const char*& modeProperty,
                                 const char*& valueProperty, int32_t& component, int32_t& unit);
    // The first row named exactly so (case-sensitive). False, with the outputs untouched, when none is.
    static bool FindParameterInfo(const char* name, const char*& modeProperty, const char*& valueProperty,
                                  int32_t& component, int32_t& unit);
};

} // namespace Tessarine::fbx
