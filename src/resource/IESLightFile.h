#pragma once
// Photometric light profiles in the IESNA LM-63 text format: header,
// keywords and the numeric block read into plain tables. The renderer's
// subclass builds its look-up texture in OnDataLoaded.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::TessarineResource {

class IESLightFile : public Core::RefCounter {
public:
    ~IESLightFile() override = default;

    // Called once after the numeric block has been read.
    virtual bool OnDataLoaded() { return true; }

    // True when the file opens and its first line passes the header test.
    // Files whose tilt is not "NONE" load with empty tables and no hook.
    bool Load(const std::string& path);
    // The same on the file's text.
    bool Read(std::string_view text);

    std::string m_format;
    std::map<std::string, std::string> m_keywords;
    uint32_t m_numLamps = 0;
    double m_lumensPerLamp = 0.0;
    double m_candelaMultiplier = 0.0;
    uint32_t m_numVerticalAngles = 0;
    uint32_t m_numHorizontalAngles = 0;
    uint32_t m_photometricType = 0; // 1 C, 2 B, 3 A
    uint32_t m_unitsType = 0;       // 1 feet, 2 metres
    double m_width = 0.0;
    double m_length = 0.0;
    double m_height = 0.0;
    double m_ballastFactor = 0.0;
    double m_ballastLampPhotometricFactor = 0.0;
    double m_inputWatts = 0.0;
    std::vector<double> m_verticalAngles;
    std::vector<double> m_horizontalAngles;
    std::vector<std::vector<double>> m_candela; // per horizontal angle, per vertical angle
};

} // namespace Tessarine::TessarineResource
