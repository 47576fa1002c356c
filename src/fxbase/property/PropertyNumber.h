#pragma once
// A number property: one or more channels, all integers or all floats (a
// number, a boolean or list choice, a position, a colour, a list of
// values). It is bound to a member array of its node and writes one value
// per channel there on every evaluation, after taking them from its
// keyframe track when animated and running them through its modifiers. It
// hands its track, default, DMX channel and range to run-time envelopes,
// and can record the run-time value over time.

#include "core/system/NodeMemory.h"
#include "fxbase/property/Property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Envelope;
}

namespace Tessarine::FXBase {

struct CurvePoints;

// What a node recorded of a property's run-time value: one slot per 5
// hundredths of a second of node time.
struct RecordedValues {
    struct Slot {
        float m_value = 0.0f;
        int32_t m_recorded = 0;
    };
    std::vector<Slot> m_slots;
};

class PropertyNumber : public Property {
public:
    // Values beyond this many are not taken from a default text.
    static constexpr int32_t kMaxDefaultChannels = 64;

    // Without channels; CreateInt or CreateFloat gives them once.
    PropertyNumber();
    ~PropertyNumber() override;

    // Reads the default text into integer (float) channels and binds the
    // member (one element per channel; null: unbound). False when the
    // property has channels already or the text holds no value.
    bool CreateInt(const std::string& name, const std::string& defaultText, int* member);
    bool CreateFloat(const std::string& name, const std::string& defaultText, float* member);

    int GetPropertyType() const override { return KIND_NUMBER; }
    int32_t GetNumChannels() const override { return int32_t(ValueCount()); }
    // Track (or held values) into the channels; with apply, each channel
    // through the modifiers that take it into the member.
    void Evaluate(float time, bool apply) override;
    // "%d" per integer channel, "%f" per float channel, joined by ",".
    void ToString(std::string& text) const override;
    // Comma-separated items set channels in order, adding channels as
    // needed; empty items are skipped, channels are never removed. A bound
    // property never grows past its member: extra items are dropped with a
    // record.
    void FromString(const std::string& text) override;
    // The value the text would give, without the text: nodes show their
    // values every frame.
    void ShowValue(float value) override;
    void* GetBoundField() const override { return m_member; }

    bool IsInt() const { return Description().m_isInt; }
    // When an evaluation can only write the channel values (no track, no
    // modifiers): the member and the bits it writes there, one 32-bit word
    // a channel, appended to bits. False when evaluation depends on time
    // or writes nothing.
    bool GetFixedWrite(void*& member, std::vector<uint32_t>& bits) const;
    // An evaluation changes nothing: no track to take values from, and no
    // member (or no channel) to write.
    bool EvaluatesToNothing() const;
    // The bound member is written by this property alone (no other code
    // writes it), so it holds what the property last wrote: the settings'
    // plans write its words only when they change, where they set other
    // members back every evaluation.
    void KeepMember() { m_memberKept = true; }
    bool KeepsMember() const { return m_memberKept; }
    // The same for a property just added, which may be missing.
    static void KeepMemberOf(PropertyNumber* property)
    {
        if (property) property->KeepMember();
    }

    // Out-of-range channels are logged; nothing outside the channels is
    // read or written.
    float GetChannelValue(int32_t index) const;
    // Also the track's held value of the channel.
    void SetChannelValue(float value, int32_t channel);
    void SetChannelValueInt(int32_t value, int32_t channel);
    // New count, the first values kept, new channels 0. Evaluation still
    // writes no more channels than the bound member holds.
    void ResizeChannels(int32_t count);

    float GetMinValue() const { return Description().m_minimum; }
    float GetMaxValue() const { return Description().m_maximum; }
    void SetMinValue(float minimum);
    void SetMaxValue(float maximum);
    void WidenRangeToValues();

    // numChannels values: held, else the track at the time, else the
    // channel values. The output must hold GetNumChannels floats.
    void GetValuesAtTime(float time, float* values);
    // Writes values (GetNumChannels of them) as the user sets them at a
    // time in hundredths: into a key when the property is animatable and
    // animated (or keyIfAnimated), else into the channels; see the source.
    void SetValuesAtTime(int32_t time, const float* values, bool keyIfAnimated, int32_t interpolation, bool addKey);
    void SetKeyedValuesAtTime(int32_t time, const float* values, bool keyIfAnimated, int32_t interpolation);

    // The envelope reads the channel of the property's keyframe track (not
    // owned), with the channel value as default, time in hundredths of a
    // second, and the property's DMX channel and range.
    void FillEnvelope(int32_t channel, Core::Envelope* envelope);
    // The channel pairs as up to eight (x, y) points.
    void FillCurvePoints(CurvePoints* points) const;

    // The value as shown to and typed by a user (at most four values;
    // angles in degrees with inDegrees). FromDisplayText answers whether
    // anything changed (always true for integers or animated properties).
    bool ToDisplayText(char* buffer, int32_t size, bool inDegrees) const;
    bool FromDisplayText(const char* text, bool inDegrees);

    // Time in hundredths of a second of node time.
    void RecordValue(int32_t time, float value);
    float GetRecordedValue(int32_t time) const;

protected:
    void CopyValueInto(Property& destination, bool withDefault, bool withRange) const override;

private:
    bool CreateChannels(const std::string& name, const std::string& defaultText, bool isInt);
    // An integer channel's value as its member takes it: truncated towards
    // zero, clamped to the int range, and the channel's default for nan (0
    // when the default text has no number for the channel). With report,
    // the first value out of range is logged with the property and node.
    int32_t IntOfChannel(int32_t channel, float value, bool report) const;
    // The 32 bits a member element takes for a channel's value: the int
    // above, or the float.
    uint32_t MemberWord(int32_t channel, float value) const;
    int32_t ChannelDefaultInt(int32_t channel) const;
    // The value with the modifiers of the channel applied.
    float Modify(int32_t channel, float time, float value);
    // How many channels text may give the property: all it asks for when
    // unbound, at most the member's elements when bound.
    int32_t ChannelLimit() const;
    // Channels up to count for item index count - 1 of a text; false (with
    // a record) when the bound member has no element for it.
    bool GrowForItem(int32_t count);
    // What FromString does with the items once read as numbers.
    void SetItemValues(const float* values, size_t count);
    // After a change of values alone: plans that copy the property's words
    // take the new ones in place, so that a value shown every frame does
    // not plan the node's settings again; otherwise they plan again.
    void ValuesChanged();

    // The channel values: a single one inside the property (a setting of
    // a "Null" has one), more in its outline.
    size_t ValueCount() const
    {
        if (m_hasOne) return 1;
        const Outline* outline = GetOutline();
        return outline ? outline->m_count : 0;
    }
    float* Values() { return m_hasOne ? &m_one : (GetOutline() ? GetOutline()->Values() : &m_one); }
    const float* Values() const { return m_hasOne ? &m_one : (GetOutline() ? GetOutline()->Values() : &m_one); }
    // New values are the fill; the first ones are kept.
    void ResizeValues(size_t count, float fill = 0.0f);
    void SetRange(float minimum, float maximum);

    bool m_memberKept : 1 = false;
    // An out-of-range integer value has been logged (once a property).
    mutable bool m_rangeReported : 1 = false;
    // The property has exactly one channel, held in m_one.
    bool m_hasOne : 1 = false;
    float m_one = 0.0f;
    void* m_member = nullptr;
};

} // namespace Tessarine::FXBase
