/*
 * Holds the channels of an integer or float property as floats and delivers them to a bound
 * member. Evaluate refreshes the values from the keyframe track, passes each through the modifiers
 * and writes the resulting 32-bit words; the stored values themselves stay unmodified. Setters
 * change the values, the track or both, and then report it through EvaluationChanged, or through
 * the parent group's RewriteEvaluation when only fixed words differ. Text conversion, curve
 * points, envelopes and recorded values work on the same channels. A bound property never writes
 * more words than its default text had values at creation.
 */
#include "fxbase/property/PropertyNumber.h"

#include "core/math/Keyframe.h"
#include "core/math/Truncate.h"
#include "core/system/Envelope.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/PropertyModifier.h"
#include "scenegraph/TransformChannelNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

namespace Tessarine::FXBase {

static const char* const kPropertyNumberSource = "Property\\PropertyNumber";

namespace {

namespace Channels = Scenegraph::TransformChannelNames;

// The comma-separated items of a text, empty ones skipped.
std::vector<std::string> SplitItems(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    // The last item sets start to one past the text size, which ends the loop. Because empty items
    // vanish, later ones move up: "1,,2" gives two items, with 2 at index 1.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool EqualsOneOfNoCase(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (strcasecmp(text.c_str(), name) == 0) return true;
    return false;
}

} // namespace

// A single value lives in the property itself, marked by m_hasOne, and two or more live in the
// outline. Each change of count must move values between the two places, so pointers from Values()
// must not be kept across a call.
void PropertyNumber::ResizeValues(size_t count, float fill)
{
    const size_t now = ValueCount();
    if (count == now) return;
    // Capacity and byte size are handled as 32-bit numbers, so the count times four bytes must fit
    // in 32 bits.
    if (count > std::numeric_limits<uint32_t>::max() / sizeof(float)) throw std::bad_array_new_length();
    if (count <= 1) {
        // From more than one: the first stays.
        if (count == 1 && now > 1) m_one = GetOutline()->Values()[0];
        if (count == 1 && now == 0) m_one = fill;
        // Just the count is reset; the outline keeps its buffer for a later growth.
        if (now > 1) GetOutline()->m_count = 0;
        m_hasOne = count == 1;
        return;
    }
    Outline& outline = OwnOutline();
    if (count > outline.m_capacity) {
        // Growth at least doubles the capacity: a ninth value with room for 8 gives room for 16,
        // so adding channels one by one does not reallocate each time.
        const uint32_t capacity = uint32_t(std::max<size_t>(count, size_t(outline.m_capacity) * 2));
        auto* grown = static_cast<float*>(Core::NodeMemory::Allocate(capacity * sizeof(float), alignof(float)));
        std::copy(outline.Values(), outline.Values() + outline.m_count, grown);
        // Only a capacity above kFewValues means that m_many was allocated. The old capacity is
        // needed to free it, so this comes before the new one is stored.
        if (outline.m_capacity > Outline::kFewValues)
            Core::NodeMemory::Free(outline.m_many, outline.m_capacity * sizeof(float), alignof(float));
        outline.m_many = grown;
        outline.m_capacity = capacity;
    }
    float* values = outline.Values();
    // The single value moves to the front before the fill starts. Growing from one value 7 to
    // three with fill 0 gives 7, 0, 0.
    if (m_hasOne) {
        values[0] = m_one;
        outline.m_count = 1;
        m_hasOne = false;
    }
    for (size_t i = outline.m_count; i < count; ++i) values[i] = fill;
    outline.m_count = uint32_t(count);
}

PropertyNumber::PropertyNumber() = default;

PropertyNumber::~PropertyNumber() = default;

bool PropertyNumber::CreateInt(const std::string& name, const std::string& defaultText, int* member)
{
    // Having values is the mark of a created property, so a second create is refused and leaves
    // the first binding intact.
    if (ValueCount() != 0) {
        TESS_LOG(2, kPropertyNumberSource, "m_numChannels == 0") << "property already created";
        return false;
    }
    m_member = member;
    return CreateChannels(name, defaultText, true);
}

bool PropertyNumber::CreateFloat(const std::string& name, const std::string& defaultText, float* member)
{
    if (ValueCount() != 0) {
        TESS_LOG(2, kPropertyNumberSource, "m_numChannels == 0") << "property already created";
        return false;
    }
    m_member = member;
    return CreateChannels(name, defaultText, false);
}

bool PropertyNumber::CreateChannels(const std::string& name, const std::string& defaultText, bool isInt)
{
    // Works on a copy of the description, which is stored once at the end; minimum and maximum
    // below are references into that copy.
    PropertyDescription described = Description();
    described.m_isInt = isInt;
    described.m_name = Core::SharedText(name);
    described.m_defaultText = Core::SharedText(defaultText);
    std::vector<std::string> items = SplitItems(defaultText);
    if (int32_t(items.size()) > kMaxDefaultChannels) {
        // Only the first 64 values are taken.
        TESS_LOG(2, kPropertyNumberSource, "nc < 64") << "";
        items.resize(size_t(kMaxDefaultChannels));
    }
    if (items.empty()) {
        // Name, type and default text are stored even though creation fails for lack of values.
        SetDescription(described);
        EvaluationChanged();
        TESS_LOG(2, kPropertyNumberSource, "nc > 0") << "num channels is zero";
        return false;
    }
    float& minimum = described.m_minimum;
    float& maximum = described.m_maximum;
    // The starting range depends on the type and the beginning of the name, ignoring case. Names
    // that match none of the cases keep the range from the description.
    if (isInt) {
        minimum = 0.0f;
        maximum = 20.0f;
    } else if (StartsWithNoCase(name, "Rotation")) {
        if (EqualsOneOfNoCase(name, {"Rotation", Channels::kByChannel[4], Channels::kByChannel[3],
                                     Channels::kByChannel[5]})) {
            minimum = -3.1415927f;
            maximum = 3.1415927f;
        }
    } else if (StartsWithNoCase(name, "Position")) {
        minimum = -10.0f;
        maximum = 10.0f;
    } else if (StartsWithNoCase(name, "Scale")) {
        if (EqualsOneOfNoCase(name, {"Scale", Channels::kByChannel[6], Channels::kByChannel[7],
                                     Channels::kByChannel[8]}))
            maximum = 5.0f;
    }
    ResizeValues(items.size());
    float* values = Values();
    for (size_t i = 0; i < items.size(); ++i) values[i] = float(std::atof(items[i].c_str()));
    // Fixes how many words may be written to the member. Later growth of a bound property is
    // checked against this number.
    described.m_memberChannels = m_member ? int32_t(items.size()) : 0;
    const float v = values[0];
    // Only the first value can widen the range. An integer default of -5 lies below the minimum 0
    // and changes the range 0 to 20 into -6 to 6, while a default of 25 just raises the maximum to
    // 25.
    if (v > maximum) {
        maximum = v;
    } else if (v < minimum) {
        if (v < -0.00001f) {
            minimum = -std::fabs(v) - 1.0f;
            maximum = std::fabs(v) + 1.0f;
        } else {
            minimum = v - 1.0f;
        }
    }
    SetDescription(described);
    EvaluationChanged();
    return true;
}

void PropertyNumber::SetRange(float minimum, float maximum)
{
    ChangeDescription([&](PropertyDescription& described) {
        described.m_minimum = minimum;
        described.m_maximum = maximum;
    });
}

void PropertyNumber::SetMinValue(float minimum)
{
    SetRange(minimum, GetMaxValue());
}

void PropertyNumber::SetMaxValue(float maximum)
{
    SetRange(GetMinValue(), maximum);
}

void PropertyNumber::Evaluate(float time, bool apply)
{
    // A held track supplies its hold values whatever the time; otherwise its keys are evaluated.
    // This happens even when apply is false, so the stored values then follow the track without
    // the member being written.
    if (Core::Keyframe* track = GetKeyframe()) {
        const float* source = track->IsHold() ? track->GetHoldValueArray() : track->Evaluate(time);
        // The track may have fewer channels than the property (channels
        // added from text, or more than a key holds).
        const size_t n = std::min(ValueCount(), size_t(track->GetNumChannels()));
        std::copy(source, source + n, Values());
    }
    if (!apply || !m_member || ValueCount() == 0) return;
    // If the property now has fewer channels than at creation, the remaining words of the member
    // are left alone.
    const int32_t written = std::min(GetNumChannels(), Description().m_memberChannels);
    for (int32_t j = 0; j < written; ++j) {
        const uint32_t word = MemberWord(j, Modify(j, time, Values()[size_t(j)]));
        // The member may be an int or a float array. Copying the bits of one 32-bit word serves
        // both without reading either as the wrong type.
        std::memcpy(static_cast<uint32_t*>(m_member) + j, &word, sizeof word);
    }
}

uint32_t PropertyNumber::MemberWord(int32_t channel, float value) const
{
    uint32_t word = 0;
    if (IsInt()) {
        const int32_t i = IntOfChannel(channel, value, true);
        std::memcpy(&word, &i, sizeof word);
    } else {
        std::memcpy(&word, &value, sizeof word);
    }
    return word;
}

bool PropertyNumber::GetFixedWrite(void*& member, std::vector<uint32_t>& bits) const
{
    // With a track or a modifier the result can depend on time, so no fixed words can be given. On
    // success the words are appended to the list, and on failure neither output is touched.
    if (GetKeyframe() || GetNumModifiers() != 0 || !m_member || ValueCount() == 0) return false;
    const int32_t written = std::min(GetNumChannels(), Description().m_memberChannels);
    if (written <= 0) return false;
    member = m_member;
    for (int32_t j = 0; j < written; ++j) bits.push_back(MemberWord(j, Values()[size_t(j)]));
    return true;
}

bool PropertyNumber::EvaluatesToNothing() const
{
    // A track counts as work even without a member, because Evaluate then still updates the stored
    // values.
    return !GetKeyframe() && (!m_member || ValueCount() == 0);
}

int32_t PropertyNumber::ChannelDefaultInt(int32_t channel) const
{
    // The default text is split anew here; a missing channel or a default that is not finite
    // counts as 0.
    const std::vector<std::string> items = SplitItems(GetDefaultText());
    if (channel < 0 || size_t(channel) >= items.size()) return 0;
    const double v = std::atof(items[size_t(channel)].c_str());
    return std::isfinite(v) ? Core::TruncateToInt(float(v)) : 0;
}

int32_t PropertyNumber::IntOfChannel(int32_t channel, float value, bool report) const
{
    // The upper bound is exclusive because 2147483648 no longer fits an int, and converting it
    // would be undefined. NaN fails both comparisons and so goes on to the handling below. In
    // range, the fraction is cut toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (value >= -2147483648.0f && value < 2147483648.0f) return int32_t(value);
    const int32_t result = std::isnan(value) ? ChannelDefaultInt(channel) : Core::TruncateToInt(value);
    // One warning per property is enough, as evaluation may meet the same value every frame.
    // Callers that only format text pass false, so they neither log nor use up the warning.
    if (report && !m_rangeReported) {
        m_rangeReported = true;
        const Node* node = GetOwnerNode();
        const std::string owner = node ? " of node \"" + node->GetName() + "\"" : std::string();
        TESS_LOG(Core::LogLevel::Warning, kPropertyNumberSource, "value in the integer range")
            << "property \"" << GetName() << "\"" << owner << ": value " << value
            << " is outside the integer range, " << result << " used";
    }
    return result;
}

float PropertyNumber::Modify(int32_t channel, float time, float value)
{
    // Without modifiers the value passes straight through and no context is built.
    if (GetNumModifiers() == 0) return value;
    const PropertyModifierManager& modifiers = static_cast<const Property&>(*this).GetModifiers();
    UpdateContext context;
    context.m_localTime = time;
    for (int32_t i = 0; i < modifiers.GetNumModifiers(); ++i) {
        PropertyModifier* modifier = modifiers.GetModifier(i);
        // Each modifier gets the result of the previous one, and those whose mask lacks this
        // channel are passed over.
        if (modifier->HasChannel(channel)) value = modifier->Modify(context, value);
    }
    return value;
}

void PropertyNumber::ToString(std::string& text) const
{
    text.clear();
    for (size_t i = 0; i < ValueCount(); ++i) {
        if (i) text += ',';
        // Floats are written with six decimals, so 1.5 and 2 become "1.500000,2.000000". Integers
        // are written as the number that would reach the member.
        text += IsInt() ? Core::FormatString("%d", IntOfChannel(int32_t(i), Values()[i], false))
                        : Core::FormatString("%f", double(Values()[i]));
    }
}

int32_t PropertyNumber::ChannelLimit() const
{
    // An unbound property has no member to overrun and can grow freely.
    return m_member ? Description().m_memberChannels : std::numeric_limits<int32_t>::max();
}

bool PropertyNumber::GrowForItem(int32_t count)
{
    // Growing is asked for one item at a time. A property bound to three floats accepts items 1 to
    // 3 and refuses the fourth, and the callers then stop with the first three already set.
    if (count <= GetNumChannels()) return true;
    if (count > ChannelLimit()) {
        TESS_LOG(2, kPropertyNumberSource, "i < Description().m_memberChannels")
            << "property " << GetName() << " holds " << Description().m_memberChannels << " values: extra values dropped";
        return false;
    }
    ResizeChannels(count);
    return true;
}

void PropertyNumber::FromString(const std::string& text)
{
    // Text that gives the values the property holds changes nothing, and
    // leaves the node's planned evaluation as it is: a node that shows a
    // value through a property every frame does not plan again each time.
    // More channels plan again through ResizeChannels.
    const std::vector<std::string> items = SplitItems(text);
    std::vector<float> values(items.size());
    // Text that is no number reads as 0.
    for (size_t i = 0; i < items.size(); ++i) values[i] = float(std::atof(items[i].c_str()));
    SetItemValues(values.data(), values.size());
}

void PropertyNumber::ShowValue(float value)
{
    const float shown = Core::SixDecimalsValue(value);
    // Only channel 0 is set; further channels keep their values.
    SetItemValues(&shown, 1);
}

void PropertyNumber::SetItemValues(const float* values, size_t count)
{
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        if (!GrowForItem(int32_t(i) + 1)) break;
        // The comparison comes before the store and looks at bits, so a NaN equal to the stored
        // one is no change, while 0 and -0 differ. Values() is fetched again each time because
        // growth may have moved the storage.
        changed = changed || std::memcmp(&values[i], &Values()[i], sizeof values[i]) != 0;
        Values()[i] = values[i];
    }
    if (changed) ValuesChanged();
}

void PropertyNumber::ValuesChanged()
{
    void* member = nullptr;
    // Values shown every frame come here every frame: the words are made
    // without an allocation of their own (nothing below comes back here).
    static thread_local std::vector<uint32_t> words;
    // GetFixedWrite appends, so words left from the previous call must go first.
    words.clear();
    // A property in a group whose output is fixed just has its planned words replaced. One with a
    // track, modifiers or no member has no such words and takes the general route.
    if (PropertyGroup* group = GetParentGroup(); group && GetFixedWrite(member, words))
        group->RewriteEvaluation(this, words);
    else
        EvaluationChanged();
}

float PropertyNumber::GetChannelValue(int32_t index) const
{
    if (index < 0 || index >= GetNumChannels()) {
        TESS_LOG(2, kPropertyNumberSource, "index < GetNumChannels()") << "index out of bounds";
        return 0.0f;
    }
    return Values()[size_t(index)];
}

void PropertyNumber::SetChannelValue(float value, int32_t channel)
{
    if (channel < 0 || channel >= GetNumChannels()) {
        TESS_LOG(2, kPropertyNumberSource, "channel < GetNumChannels()") << "channel out of bounds";
        return;
    }
    Values()[size_t(channel)] = value;
    EvaluationChanged();
    Core::Keyframe* track = GetKeyframe();
    // The hold values are updated too, since a held track would otherwise put the old value back
    // at the next Evaluate. Keys are not changed, and a channel the track does not have is
    // skipped.
    if (track && uint32_t(channel) < track->GetNumChannels()) track->GetHoldValueArray()[channel] = value;
}

void PropertyNumber::SetChannelValueInt(int32_t value, int32_t channel)
{
    if (channel < 0 || channel >= GetNumChannels()) {
        TESS_LOG(2, kPropertyNumberSource, "channel < GetNumChannels()") << "channel out of bounds";
        return;
    }
    // Channels are floats, so integers beyond 16777216 in size may be rounded: 16777217 is stored
    // as 16777216.
    Values()[size_t(channel)] = float(value);
    EvaluationChanged();
}

void PropertyNumber::ResizeChannels(int32_t count)
{
    // A negative count is treated as 0, and added channels start at 0.
    ResizeValues(size_t(std::max(count, 0)), 0.0f);
    EvaluationChanged();
}

void PropertyNumber::WidenRangeToValues()
{
    float minimum = GetMinValue();
    float maximum = GetMaxValue();
    const float* values = Values();
    for (size_t i = 0; i < ValueCount(); ++i) {
        const float v = values[i];
        // The range only grows: 0 to 1 with the values -2 and 3 becomes -2 to 3. NaN fails both
        // tests and leaves it as it is.
        if (v > maximum)
            maximum = v;
        else if (v < minimum)
            minimum = v;
    }
    SetRange(minimum, maximum);
}

void PropertyNumber::GetValuesAtTime(float time, float* values)
{
    if (!values) return;
    // The caller's array needs room for all channels. Stored values go in first and the track then
    // replaces those it covers, so with three channels and a two-channel track the third keeps its
    // stored value. The property itself is not changed.
    std::copy(Values(), Values() + ValueCount(), values);
    Core::Keyframe* track = GetKeyframe();
    if (!track) return;
    const float* source = track->IsHold() ? track->GetHoldValueArray() : track->Evaluate(time);
    const size_t n = std::min(ValueCount(), size_t(track->GetNumChannels()));
    std::copy(source, source + n, values);
}

namespace {

// The key at exactly that time, or a new one added in time order.
Core::KeyframeKey* KeyAt(Core::Keyframe& track, int32_t time, int32_t interpolation, bool create)
{
    // An existing key is returned with its own interpolation; the argument applies only to a new
    // key.
    if (Core::KeyframeKey* key = track.FindKeyAtTime(time)) return key;
    if (!create) return nullptr;
    Core::KeyframeKey* key = track.CreateKey();
    key->SetTime(time);
    key->m_interpolation = interpolation;
    track.AddKey(key, false);
    track.SortKeys();
    return key;
}

void SetKeyValues(Core::Keyframe& track, Core::KeyframeKey& key, const float* values, int32_t numChannels)
{
    // The caller, the track and the key may each have a different channel count, so the smallest
    // one limits the copy.
    const int32_t n = std::min<int32_t>({numChannels, int32_t(track.GetNumChannels()), int32_t(key.GetNumChannels())});
    std::copy(values, values + n, key.m_values);
}

} // namespace

void PropertyNumber::SetValuesAtTime(int32_t time, const float* values, bool keyIfAnimated, int32_t interpolation,
                                     bool addKey)
{
    if (!values) {
        TESS_LOG(2, kPropertyNumberSource, "values != 0") << "invalid values";
        return;
    }
    PropertyRequest request(PropertyRequest::REQUEST_ANIMATABLE, this);
    // A request that nobody answers counts as not animatable.
    const bool animatable = Describe(request) && request.m_animatable;
    // Without a track, and without leave to start one, the values are simply stored. The array
    // must hold GetNumChannels() floats.
    if (!animatable || (!GetKeyframe() && !keyIfAnimated)) {
        std::copy(values, values + GetNumChannels(), Values());
    } else {
        if (!GetKeyframe()) CreateKeyframes(false);
        Core::Keyframe& track = *GetKeyframe();
        if (Core::KeyframeKey* key = KeyAt(track, time, interpolation, addKey)) {
            SetKeyValues(track, *key, values, GetNumChannels());
            // Hold is lifted so that evaluation reads the keys, including the one just written.
            track.SetHold(false);
        } else {
            // With no key at this time and addKey false, the values are shown without altering the
            // animation: they go into the hold array, and hold makes Evaluate use them instead of
            // the keys.
            std::copy(values, values + GetNumChannels(), Values());
            const size_t n = std::min(ValueCount(), size_t(track.GetNumChannels()));
            std::copy(values, values + n, track.GetHoldValueArray());
            track.SetHold(true);
        }
    }
    EvaluationChanged();
    NotifyOwner();
}

void PropertyNumber::SetKeyedValuesAtTime(int32_t time, const float* values, bool keyIfAnimated,
                                          int32_t interpolation)
{
    if (!values) {
        TESS_LOG(2, kPropertyNumberSource, "values != 0") << "invalid values";
        return;
    }
    PropertyRequest request(PropertyRequest::REQUEST_ANIMATABLE, this);
    const bool animatable = Describe(request) && request.m_animatable;
    if (animatable && (GetKeyframe() || keyIfAnimated)) {
        if (!GetKeyframe()) CreateKeyframes(false);
        Core::Keyframe& track = *GetKeyframe();
        // Creation is requested here, so a key is added when none exists at this time. Unlike
        // SetValuesAtTime, this leaves the track's hold state as it was.
        SetKeyValues(track, *KeyAt(track, time, interpolation, true), values, GetNumChannels());
    } else {
        std::copy(values, values + GetNumChannels(), Values());
    }
    EvaluationChanged();
    NotifyOwner();
}

void PropertyNumber::FillEnvelope(int32_t channel, Core::Envelope* envelope)
{
    if (!envelope || channel < 0 || channel >= GetNumChannels()) return;
    envelope->SetTrackRef(GetKeyframe(), Values()[size_t(channel)], channel, 100.0f, 0.0f);
    const int32_t location = GetArtnetLocation();
    // The test for -1 must come first, because -1 has every bit set and would otherwise be taken
    // for a location with the 16-bit flag.
    if (location == -1) {
        envelope->SetDmxChannel(Core::Envelope::kNoDmxChannel);
    } else {
        const Document* document = Document::GetCurrentDocument();
        const int32_t offset = document ? document->GetDmxChannelOffset() : 0;
        // The offset is added to the low 31 bits alone and the 16-bit flag is joined on
        // afterwards. Location 5 without the flag and an offset of 10 gives 15.
        const uint32_t word = ((uint32_t(location) & 0x7FFFFFFFu) + uint32_t(offset)) |
                              (uint32_t(location) & Core::Envelope::kDmx16Bit);
        envelope->SetDmxChannel(int32_t(word));
    }
    if (GetUseUserMinMax())
        envelope->SetDmxRange(GetUserMin(), GetUserMax());
    else
        envelope->SetDmxRange(0.0f, 1.0f);
}

void PropertyNumber::FillCurvePoints(CurvePoints* points) const
{
    if (!points) return;
    const int32_t n = GetNumChannels();
    // Channels are read in pairs, x then y. Five channels give two points and the fifth is
    // ignored.
    points->m_count = n < 16 ? n / 2 : CurvePoints::kMaxPoints;
    if (n < 2) return;
    for (int32_t i = 0; i < points->m_count; ++i) {
        points->m_x[i] = Values()[size_t(2 * i)];
        points->m_y[i] = Values()[size_t(2 * i + 1)];
    }
    if (points->m_count >= CurvePoints::kMaxPoints) return;
    // At least one point exists here, so the index is valid: three points read channel 5. The
    // unused slots are then filled with x = 1 and this y.
    const float lastY = Values()[size_t(2 * points->m_count - 1)];
    for (int32_t i = points->m_count; i < CurvePoints::kMaxPoints; ++i) {
        points->m_x[i] = 1.0f;
        points->m_y[i] = lastY;
    }
}

bool PropertyNumber::ToDisplayText(char* buffer, int32_t size, bool inDegrees) const
{
    if (!buffer || size <= 0 || ValueCount() == 0) return false;
    std::string text;
    // At most four channels are displayed, however many there are.
    const size_t shown = std::min<size_t>(ValueCount(), 4);
    for (size_t i = 0; i < shown; ++i) {
        if (i) text += ',';
        if (IsInt()) {
            text += Core::FormatString("%d", IntOfChannel(int32_t(i), Values()[i], false));
        } else {
            const double v = inDegrees ? double(Values()[i]) * 57.29577951308232 : double(Values()[i]);
            text += Core::FormatString("%.8f", v);
        }
    }
    // One byte is kept for the terminator. With a size of 4, "12345" becomes "123" and the result
    // is false, which tells the caller that the text was cut.
    const size_t length = std::min(text.size(), size_t(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return length == text.size();
}

bool PropertyNumber::FromDisplayText(const char* text, bool inDegrees)
{
    if (!text) return false;
    bool changed = false;
    const std::vector<std::string> items = SplitItems(text);
    for (size_t i = 0; i < items.size(); ++i) {
        if (int32_t(i) >= GetNumChannels()) {
            // Items past the current channels add new ones where the member allows it; otherwise
            // the values set so far stay and the rest are dropped.
            if (!GrowForItem(int32_t(i) + 1)) break;
            changed = true;
        }
        double v = std::atof(items[i].c_str());
        // Typed degrees are kept as radians, so 180 becomes about 3.14159.
        if (inDegrees) v *= 0.017453292519943295;
        if (std::fabs(v - double(Values()[i])) > 1e-9) changed = true;
        Values()[i] = float(v);
    }
    EvaluationChanged();
    // Integer and animated properties report true even if no value differed.
    return IsInt() || GetKeyframe() || changed;
}

void PropertyNumber::RecordValue(int32_t time, float value)
{
    Outline& outline = OwnOutline();
    if (!outline.m_recorded) outline.m_recorded = new RecordedValues();
    if (time < 0) return;
    const size_t slot = size_t(time / 5);
    std::vector<RecordedValues::Slot>& slots = outline.m_recorded->m_slots;
    // The length is rounded up to a multiple of 128 with another 128 added, so slot 0 gives 128
    // slots and slot 4 gives 256. The four slots after the current one therefore always fit.
    const size_t length = (slot + 127) / 128 * 128 + 128;
    slots.resize(length);
    // Each slot covers 5 time units. The next four are marked as not recorded, so an older
    // recording just ahead no longer answers for its time.
    for (size_t s = slot + 1; s <= slot + 4 && s < length; ++s) slots[s] = {value, 0};
    slots[slot] = {value, 1};
}

float PropertyNumber::GetRecordedValue(int32_t time) const
{
    const RecordedValues* recorded = GetOutline() ? GetOutline()->m_recorded : nullptr;
    if (!recorded || time < 0) return 0.0f;
    const std::vector<RecordedValues::Slot>& slots = recorded->m_slots;
    const int64_t slot = time / 5;
    if (slot >= int64_t(slots.size())) return 0.0f;
    // Searches outward up to four slots, the later one first at equal distance. Time 50 is slot 10
    // and tries 10, 11, 9, 12, 8 and so on; if none is recorded the answer is 0.
    for (int64_t i = 0; i <= 4; ++i) {
        if (slot + i < int64_t(slots.size()) && slots[size_t(slot + i)].m_recorded) return slots[size_t(slot + i)].m_value;
        if (slot - i >= 0 && slots[size_t(slot - i)].m_recorded) return slots[size_t(slot - i)].m_value;
    }
    return 0.0f;
}

void PropertyNumber::CopyValueInto(Property& destination, bool withDefault, bool withRange) const
{
    if (destination.GetPropertyType() != KIND_NUMBER) return;
    auto& number = static_cast<PropertyNumber&>(destination);
    if (withDefault) number.SetDefaultText(GetDefaultText());
    if (withRange) number.SetRange(GetMinValue(), GetMaxValue());
    // Default and range are harmless to set on itself, but std::copy must not be given its own
    // source as the destination.
    if (&number == this) return;
    // A bound destination keeps to its member, as with text.
    const int32_t count = std::min(GetNumChannels(), number.ChannelLimit());
    // A source with fewer channels shrinks the destination. Four channels copied into a property
    // bound to three give three.
    number.ResizeChannels(count);
    std::copy(Values(), Values() + count, number.Values());
    // Reported again because the values were written after ResizeChannels had already given its
    // notice.
    number.EvaluationChanged();
}

} // namespace Tessarine::FXBase
