/*
 * Walks a property manager from the top down and prints it as nested XML. Write emits the outer
 * element, WriteGroup prints a group's own properties before it recurses into the sub-groups, and
 * WriteProperty prints one property with its optional child elements. The indent grows by one for
 * each level, and a closing tag reuses the tabs of its opening tag. The compact flag is handed
 * down unchanged; it shortens the property tag and leaves out properties that HoldsDefault
 * accepts, while a property that is written keeps its child elements in both modes.
 */
#include "fxbase/application/PropertyManagerWriter.h"

#include "core/system/Stream.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"

#include <cstdlib>
#include <string>

namespace Tessarine::FXBase {

using namespace XmlFormat;

namespace {

std::string Tabs(int32_t indent)
{
    // A negative indent counts as 0; converted to size_t it would ask for an enormous string.
    return std::string(size_t(indent < 0 ? 0 : indent), '\t');
}

std::string ValueText(const Property& property)
{
    std::string text;
    property.ToText(text);
    return property.GetKind() == Property::KIND_STRING ? EncodeStringValue(text) : Escape(text);
}

std::string JoinReals(const float* values, size_t count)
{
    std::string text;
    char buffer[64];
    for (size_t i = 0; i < count; ++i) {
        // The comma precedes every value but the first: 0 and 0.5 give "0.000000,0.500000", and a
        // count of 0 gives an empty text.
        std::snprintf(buffer, sizeof buffer, i ? ",%f" : "%f", double(values[i]));
        text += buffer;
    }
    return text;
}

} // namespace

bool PropertyManagerWriter::HoldsDefault(const Property& property)
{
    std::string text;
    property.ToText(text);
    const std::string& defaultText = property.GetDefaultText();
    // Compared as numbers, "1" and "1.000000" are equal although their texts differ. For integers
    // atoll stops at the decimal point, and a text that does not start with a number reads as 0.
    if (property.GetKind() == Property::KIND_NUMBER && property.GetNumChannels() == 1) {
        if (property.IsInteger()) return std::atoll(text.c_str()) == std::atoll(defaultText.c_str());
        return std::strtod(text.c_str(), nullptr) == std::strtod(defaultText.c_str(), nullptr);
    }
    // Other kinds and numbers with several channels must match character by character.
    return text == defaultText;
}

void PropertyManagerWriter::Write(Core::Stream& stream, const PropertyManager& manager, int32_t indent,
                                  bool compact)
{
    const std::string tabs = Tabs(indent);
    stream.Printf("%s<PropertyManager>\n", tabs.c_str());
    for (int32_t g = 0; g < manager.GetNumGroups(); ++g)
        WriteGroup(stream, *manager.GetGroup(g), indent + 1, compact);
    stream.Printf("%s</PropertyManager>\n", tabs.c_str());
}

void PropertyManagerWriter::WriteGroup(Core::Stream& stream, const PropertyGroup& group, int32_t indent,
                                       bool compact)
{
    const std::string tabs = Tabs(indent);
    stream.Printf("%s<GRP name=\"%s\" expand=\"%d\">\n", tabs.c_str(), Escape(group.GetName()).c_str(),
                  int(group.m_expanded));
    for (int32_t p = 0; p < group.GetNumProperties(); ++p) {
        const Property& property = *group.GetProperty(p);
        // Only properties are left out in compact mode: a group whose properties all hold their
        // defaults still gets its element.
        if (compact && HoldsDefault(property)) continue;
        WriteProperty(stream, property, indent + 1, compact);
    }
    for (int32_t g = 0; g < group.GetNumGroups(); ++g) WriteGroup(stream, *group.GetGroup(g), indent + 1, compact);
    stream.Printf("%s</GRP>\n", tabs.c_str());
}

void PropertyManagerWriter::WriteProperty(Core::Stream& stream, const Property& property, int32_t indent,
                                          bool compact)
{
    const std::string tabs = Tabs(indent);
    const PropertyDocumentData& data = property.GetDocumentData();
    const std::string name = Escape(property.GetName());
    const std::string value = ValueText(property);
    if (compact) {
        stream.Printf("%s<PRP name=\"%s\" value=\"%s\">\n", tabs.c_str(), name.c_str(), value.c_str());
    } else {
        stream.Printf("%s<PRP name=\"%s\" propertyType=\"%d\" numChannels=\"%d\" value=\"%s\" locked=\"%d\" "
                      "groupVisible=\"%d\">\n",
                      tabs.c_str(), name.c_str(), property.GetKind(), property.GetNumChannels(), value.c_str(),
                      int(data.m_locked), int(data.m_groupVisible));
    }
    // The pointer is null for a property without a track, and then no Keyframe element is written.
    if (const PropertyKeyframes* track = data.m_keyframes.get()) {
        stream.Printf("%s\t<Keyframe pre=\"%d\" post=\"%d\">\n", tabs.c_str(), track->m_pre, track->m_post);
        for (const PropertyKey& key : track->GetKeys()) {
            // The number of values follows the key, whereas tangents and tcb are written with
            // fixed counts of 2 and 3.
            stream.Printf("%s\t\t<Key time=\"%d\" value=\"%s\" interp=\"%d\" tangents=\"%s\" tcb=\"%s\"/>\n",
                          tabs.c_str(), key.m_time, JoinReals(key.m_values.data(), key.m_values.size()).c_str(),
                          key.m_interpolation, JoinReals(key.m_tangents, 2).c_str(), JoinReals(key.m_tcb, 3).c_str());
        }
        stream.Printf("%s\t</Keyframe>\n", tabs.c_str());
    }
    const PropertyExposure& e = data.m_exposure;
    // A unique id or a location other than -1 is enough. The export flag is not part of the test,
    // so the settings of a property that is not exported are still kept.
    if (!e.m_uniqueId.empty() || e.m_artnetLocation != -1) {
        stream.Printf("%s\t<ExposedParameterSettings isExported=\"%d\" name=\"%s\" groupName=\"%s\" uniqueId=\"%s\" "
                      "artnetLocation=\"%d\" sortKey=\"%d\" dmxOffset=\"%d\" dmx16=\"%d\"/>\n",
                      tabs.c_str(), int(e.m_exported), Escape(e.m_name).c_str(), Escape(e.m_groupName).c_str(),
                      Escape(e.m_uniqueId).c_str(), e.m_artnetLocation, e.m_sortKey, e.m_dmxOffset, int(e.m_dmx16));
    }
    if (data.m_hasUserRange)
        stream.Printf("%s\t<UserMinMax min=\"%f\" max=\"%f\"/>\n", tabs.c_str(), double(data.m_userMin),
                      double(data.m_userMax));
    // The element's presence is what records the flag; its content is a single blank.
    if (data.m_recordValues) stream.Printf("%s\t<RecordPropertyValues> </RecordPropertyValues>\n", tabs.c_str());
    stream.Printf("%s</PRP>\n", tabs.c_str());
}

} // namespace Tessarine::FXBase
