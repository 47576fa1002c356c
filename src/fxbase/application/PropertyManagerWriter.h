#pragma once
// Writes a property manager as the PropertyManager element of the document
// format: its groups (GRP) with their properties (PRP), each property with
// its keyframe track, exposure, user range and record flag.

#include <cstdint>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

class Property;
class PropertyGroup;
class PropertyManager;

class PropertyManagerWriter {
public:
    // compact: name and value only, and properties holding their default
    // text are left out.
    static void Write(Core::Stream& stream, const PropertyManager& manager, int32_t indent, bool compact);
    static void WriteGroup(Core::Stream& stream, const PropertyGroup& group, int32_t indent, bool compact);
    static void WriteProperty(Core::Stream& stream, const Property& property, int32_t indent, bool compact);
    // Whether the property's value text equals its default text (a
    // single-channel number is compared as a number).
    static bool HoldsDefault(const Property& property);
};

} // namespace Tessarine::FXBase
