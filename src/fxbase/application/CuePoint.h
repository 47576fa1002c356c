#pragma once
// A named point in a layer's time (hundredths of a second).

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class SaveContext;

class CuePoint {
public:
    CuePoint() = default;
    CuePoint(const CuePoint&) = default;
    CuePoint& operator=(const CuePoint&) = default;
    virtual ~CuePoint() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int32_t GetTime() const { return m_time; }
    void SetTime(int32_t time) { m_time = time; }

    CuePoint* Clone() const { return new CuePoint(*this); }
    // Writes the <CuePoint> element.
    bool Save(SaveContext* context) const;

private:
    std::string m_name;
    int32_t m_time = 0;
};

} // namespace Tessarine::FXBase
