#pragma once

// Colour profiles: an ICC profile kept as raw bytes with a display name, a
// custom data type of the generic value. Four profiles are built in.

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeString.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

inline constexpr int32_t kColorProfileDataId = 200000266;

// The built-in profiles, selected by their exact byte length.
enum : int32_t {
    kProfileSrgb = 664,
    kProfileLinear = 620,
    kProfileGreyGamma22 = 372,
    kProfileLinearGrey = 376,
};

struct ColorProfileData {
    uint8_t* data = nullptr; // from the host's allocation hook; null when empty
    int32_t length = 0;
    GeString name;
    int32_t extra = 0; // stored from record level 2 on, not interpreted

    ColorProfileData() = default;
    ColorProfileData(const ColorProfileData&) = delete;
    ColorProfileData& operator=(const ColorProfileData&) = delete;
    ~ColorProfileData();

    // The built-in profile whose length is the selector (sRGB for any other
    // value); false (left empty) when memory runs out.
    bool SetBuiltIn(int32_t selector);
    void FreeData();
};

// The bytes of a built-in profile (sRGB for an unknown selector); the
// length through `length`. Static storage.
const uint8_t* BuiltInProfileBytes(int32_t selector, int32_t& length);
const char* BuiltInProfileName(int32_t selector);

// The data type's operations. Copy fails for null operands or an empty
// source; Compare orders by length, then by unsigned bytes (-1, 0, 1; a null
// operand compares equal).
ColorProfileData* NewColorProfileData();
void DeleteColorProfileData(ColorProfileData* profile);
bool CopyColorProfile(const ColorProfileData* source, ColorProfileData* destination);
int32_t CompareColorProfiles(const ColorProfileData* first, const ColorProfileData* second);
bool ReadColorProfile(ColorProfileData& profile, HyperFile& file, int32_t level);
bool WriteColorProfile(const ColorProfileData& profile, HyperFile& file);
// The operations as the custom data registry holds them.
CustomDataType ColorProfileDataType();

} // namespace Tessarine::c4dfile
