#pragma once
// A number property: one or more channels, integer or floating.

#include "fxbase/property/Property.h"

#include <string>
#include <vector>

namespace Tessarine::Core {
class Envelope;
}

namespace Tessarine::FXBase {

struct CurvePoints;

class PropertyNumber : public Property {
public:
    // Channels beyond this many are not taken from document text.
    static constexpr int32_t kMaxChannels = 64;

    PropertyNumber(const std::string& name, const std::string& defaultText, bool integer);
    // Without channels; CreateInt or CreateFloat gives them once.
    PropertyNumber();

    // Reads the default text into integer (float) channels and binds the
    // member (one element per channel; null: unbound). False when the
    // property has channels already or the text holds no value.
    bool CreateInt(const std::string& name, const std::string& defaultText, int* member);
    bool CreateFloat(const std::string& name, const std::string& defaultText, float* member);
    void* GetBoundField() const { return m_integer ? static_cast<void*>(m_intMember) : static_cast<void*>(m_floatMember); }

    // The envelope reads the channel of the property's keyframe track (not
    // owned), with the channel value as default, time in hundredths of a
    // second, and the property's DMX channel and range.
    void FillEnvelope(int32_t channel, Core::Envelope* envelope);
    // The channel pairs as up to eight (x, y) points.
    void FillCurvePoints(CurvePoints* points) const;

    int GetKind() const override { return KIND_NUMBER; }
    int32_t GetNumChannels() const override { return int32_t(m_channels.size()); }
    bool IsInteger() const override { return m_integer; }
    bool Evaluate(double time, bool apply) override;
    bool CopyValuesFrom(const Property& source) override;
    // Comma-separated values fill the channels in order; channels are added
    // as needed.
    bool FromText(const char* text) override;
    // "%d" per channel for integer properties, "%f" otherwise, joined by ",".
    bool ToText(std::string& text) const override;

    double GetChannelValue(int32_t channel) const;
    void SetChannelValue(double value, int32_t channel);
    float GetSliderMin() const { return m_sliderMin; }
    float GetSliderMax() const { return m_sliderMax; }
    void SetSliderRange(float minimum, float maximum)
    {
        m_sliderMin = minimum;
        m_sliderMax = maximum;
    }

private:
    bool CreateChannels(const std::string& name, const std::string& defaultText, bool integer);

    bool m_integer = false;
    int* m_intMember = nullptr;
    float* m_floatMember = nullptr;
    std::vector<double> m_channels;
    float m_sliderMin = 0.0f;
    float m_sliderMax = 1.0f;
};

} // namespace Tessarine::FXBase
