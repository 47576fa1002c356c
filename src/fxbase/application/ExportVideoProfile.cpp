/*
 * Holds the defaults, the XML form and the comparison of one set of export settings. Write and
 * ReadAttributes use the same attribute names, so a profile written by one can be read back by the
 * other. A new saved setting therefore has to be added in four places: Reset, Write,
 * ReadAttributes and the equality operator.
 */
#include "fxbase/application/ExportVideoProfile.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"

#include <iterator>
#include <string>

namespace Tessarine::FXBase {

using namespace XmlFormat;

// The constructor relies on this to give the numeric and boolean members their first values, as
// they have no initialisers of their own. A member left out here would start out indeterminate.
void ExportVideoProfile::Reset()
{
    m_width = 0;
    m_height = 0;
    // 16777216 is 2 to the power of 24.
    m_maxFrames = 16777216;
    m_fps = 30.0;
    m_exportType = 0;
    m_codec = 0;
    m_quality = 900;
    m_startTime = 0;
    m_endTime = 0;
    m_alphaEnabled = false;
    m_audioEnabled = false;
    m_audioOffset = 0;
    m_motionBlurFrames = 0;
    m_simulationRateScale = 1;
    m_aaFrames = 0;
    m_motionBlurAmount = 0.0;
    m_allowLooping = false;
    m_number = 0;
}

const char* ExportVideoProfile::GetExportTypeName(int32_t type)
{
    // The position in the table is the stored exportType, so entries must keep their order: 2
    // gives "Windows Media (.avi)", while -1 and 5 give "Unknown".
    static const char* const kNames[] = {"Quicktime GPU (.mov)", "Quicktime for Windows (.mov)",
                                         "Windows Media (.avi)", "Image Frame Sequence (.png, .jpg, .bmp)",
                                         "Animated Gif (.gif)"};
    return type >= 0 && type < int32_t(std::size(kNames)) ? kNames[type] : "Unknown";
}

// Checks the context and its stream, then leaves the output to Write. True means that both were
// present; the result of the printing itself is not examined.
bool ExportVideoProfile::Save(SaveContext* saveContext, int32_t indent) const
{
    if (!saveContext) {
        TESS_LOG(2, "Application\\ExportVideoProfile", "false") << "invalid saveCtx";
        return false;
    }
    if (!saveContext->GetStream()) {
        TESS_LOG(2, "Application\\ExportVideoProfile", "false") << "invalid scriptStream";
        return false;
    }
    Write(*saveContext->GetStream(), indent);
    return true;
}

void ExportVideoProfile::Write(Core::Stream& stream, int32_t indent) const
{
    // A negative indent counts as 0, since converting it to size_t unchanged would ask for an
    // enormous string.
    const std::string tabs(size_t(indent < 0 ? 0 : indent), '\t');
    // The real values are printed with %f, which keeps six decimals: a rate of 30000/1001 goes out
    // as 29.970030 and so does not read back as exactly the same double.
    stream.Printf("%s<ExportVideoProfile width=\"%d\" height=\"%d\" maxFrames=\"%d\" fps=\"%f\" "
                  "exportType=\"%d\" codec=\"%d\" quality=\"%d\" startTime=\"%d\" endTime=\"%d\" "
                  "alphaEnabled=\"%d\" audioEnabled=\"%d\" audioOffset=\"%d\" motionBlurFrames=\"%d\" "
                  "simulationRateScale=\"%d\" aaFrames=\"%d\" motionBlurAmount=\"%f\" allowLooping=\"%d\" />\n",
                  tabs.c_str(), m_width, m_height, m_maxFrames, m_fps, m_exportType, m_codec, m_quality,
                  m_startTime, m_endTime, int(m_alphaEnabled), int(m_audioEnabled), m_audioOffset,
                  m_motionBlurFrames, m_simulationRateScale, m_aaFrames, m_motionBlurAmount,
                  int(m_allowLooping));
}

// An attribute that is absent leaves its member as it was. Defaults for missing attributes thus
// come from a fresh or Reset profile, and reading into a used one merges the two.
void ExportVideoProfile::ReadAttributes(int32_t argc, const char* const* argv)
{
    // Pairs an attribute name with a pointer to member, so that one loop can fill the integer
    // settings.
    struct IntField { const char* name; int32_t ExportVideoProfile::*field; };
    static const IntField ints[] = {
        {"width", &ExportVideoProfile::m_width},
        {"height", &ExportVideoProfile::m_height},
        {"maxFrames", &ExportVideoProfile::m_maxFrames},
        {"exportType", &ExportVideoProfile::m_exportType},
        {"codec", &ExportVideoProfile::m_codec},
        {"quality", &ExportVideoProfile::m_quality},
        {"startTime", &ExportVideoProfile::m_startTime},
        {"endTime", &ExportVideoProfile::m_endTime},
        {"audioOffset", &ExportVideoProfile::m_audioOffset},
        {"motionBlurFrames", &ExportVideoProfile::m_motionBlurFrames},
        {"simulationRateScale", &ExportVideoProfile::m_simulationRateScale},
        {"aaFrames", &ExportVideoProfile::m_aaFrames},
    };
    for (const IntField& f : ints) {
        if (const char* v = FindAttribute(argc, argv, f.name)) this->*f.field = ReadInt(v);
    }
    if (const char* v = FindAttribute(argc, argv, "fps")) m_fps = ReadReal(v);
    if (const char* v = FindAttribute(argc, argv, "motionBlurAmount")) m_motionBlurAmount = ReadReal(v);
    if (const char* v = FindAttribute(argc, argv, "alphaEnabled")) m_alphaEnabled = ReadBool(v);
    if (const char* v = FindAttribute(argc, argv, "audioEnabled")) m_audioEnabled = ReadBool(v);
    if (const char* v = FindAttribute(argc, argv, "allowLooping")) m_allowLooping = ReadBool(v);
}

// Compares the settings that Write puts out; m_text and m_number do not count. Real values must
// match exactly, without a tolerance.
bool ExportVideoProfile::operator==(const ExportVideoProfile& o) const
{
    return m_width == o.m_width && m_height == o.m_height && m_maxFrames == o.m_maxFrames &&
           m_fps == o.m_fps && m_exportType == o.m_exportType && m_codec == o.m_codec &&
           m_quality == o.m_quality && m_startTime == o.m_startTime && m_endTime == o.m_endTime &&
           m_alphaEnabled == o.m_alphaEnabled && m_audioEnabled == o.m_audioEnabled &&
           m_audioOffset == o.m_audioOffset && m_motionBlurFrames == o.m_motionBlurFrames &&
           m_simulationRateScale == o.m_simulationRateScale && m_aaFrames == o.m_aaFrames &&
           m_motionBlurAmount == o.m_motionBlurAmount && m_allowLooping == o.m_allowLooping;
}

} // namespace Tessarine::FXBase
