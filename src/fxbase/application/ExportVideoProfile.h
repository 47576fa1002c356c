#pragma once
// The settings of one video export: written as the ExportVideoProfile
// element inside a render-queue item, and inside Settings as the document's
// default export settings.

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::FXBase {

class SaveContext;

class ExportVideoProfile {
public:
    ExportVideoProfile() { Reset(); }
    virtual ~ExportVideoProfile() = default;

    // The values of a new profile; the text stays.
    void Reset();
    // The display name of an export type; "Unknown" for a value outside
    // 0 to 4.
    static const char* GetExportTypeName(int32_t type);

    // Writes the element on one line with the given indentation (tabs).
    bool Save(SaveContext* saveContext, int32_t indent) const;
    void Write(Core::Stream& stream, int32_t indent) const;
    // Reads every attribute it knows; others are ignored.
    void ReadAttributes(int32_t argc, const char* const* argv);

    bool operator==(const ExportVideoProfile& other) const;

    int32_t m_width;
    int32_t m_height;
    int32_t m_maxFrames;
    double m_fps;
    int32_t m_exportType;
    int32_t m_codec;
    int32_t m_quality;
    int32_t m_startTime;
    int32_t m_endTime;
    bool m_alphaEnabled;
    bool m_audioEnabled;
    int32_t m_audioOffset;
    int32_t m_motionBlurFrames;
    int32_t m_simulationRateScale;
    int32_t m_aaFrames;
    double m_motionBlurAmount;
    bool m_allowLooping;
    // Not saved.
    std::string m_text;
    int32_t m_number;
};

} // namespace Tessarine::FXBase
