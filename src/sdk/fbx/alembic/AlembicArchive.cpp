// The Alembic archive model: metadata text, time samplings, samples and
// their conversions, the property and object trees and archives built in
// memory. Opening files is in AlembicOgawaReader.cpp.
#include "sdk/fbx/alembic/AlembicArchive.h"

#include "platform/os/ByteReader.h"
#include "sdk/fbx/alembic/AlembicOgawa.h"

#include <Imath/half.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace Tessarine::fbx {

namespace {

// Get returns a const reference, so a missing key needs a string that outlives the call; this one
// serves every such miss.
const std::string kEmptyText;

// Times closer than this count as the same sample time.
constexpr double kTimeEpsilon = 1e-5;

// Appends one code point as one to four UTF-8 bytes. For example 0xE9 takes the two-byte branch:
// 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void AppendUtf8(std::string& out, uint32_t c)
{
    // Surrogates and values past the Unicode range have no UTF-8 form, so they become U+FFFD and
    // the output stays well-formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}


// Decides in AddSample whether a new sample can share the previous slot. The comparison is on raw
// bytes, not on numeric values, so 0.0 and -0.0 count as different; the same bytes under other
// dimensions differ too.
bool SameSample(const AlembicSample& a, const AlembicSample& b)
{
    return a.GetDataType() == b.GetDataType() && a.GetElementCount() == b.GetElementCount() &&
           a.GetBytes() == b.GetBytes() && a.GetDimensions() == b.GetDimensions();
}

} // namespace

// ---------------------------------------------------------------- types

size_t AlembicPodSize(AlembicPod pod)
{
    // Text types have no fixed size and fall to the 0 of the default case. Callers use 0 to mean
    // "not a plain number type", so a new numeric type must be added here before the conversions
    // accept it.
    switch (pod) {
    case AlembicPod::Bool:
    case AlembicPod::UInt8:
    case AlembicPod::Int8: return 1;
    case AlembicPod::UInt16:
    case AlembicPod::Int16:
    case AlembicPod::Float16: return 2;
    case AlembicPod::UInt32:
    case AlembicPod::Int32:
    case AlembicPod::Float32: return 4;
    case AlembicPod::UInt64:
    case AlembicPod::Int64:
    case AlembicPod::Float64: return 8;
    default: return 0;
    }
}

bool AlembicPodIsFloat(AlembicPod pod)
{
    return pod == AlembicPod::Float16 || pod == AlembicPod::Float32 || pod == AlembicPod::Float64;
}

const char* AlembicPodName(AlembicPod pod)
{
    switch (pod) {
    case AlembicPod::Bool: return "bool_t";
    case AlembicPod::UInt8: return "uint8_t";
    case AlembicPod::Int8: return "int8_t";
    case AlembicPod::UInt16: return "uint16_t";
    case AlembicPod::Int16: return "int16_t";
    case AlembicPod::UInt32: return "uint32_t";
    case AlembicPod::Int32: return "int32_t";
    case AlembicPod::UInt64: return "uint64_t";
    case AlembicPod::Int64: return "int64_t";
    case AlembicPod::Float16: return "float16_t";
    case AlembicPod::Float32: return "float32_t";
    case AlembicPod::Float64: return "float64_t";
    case AlembicPod::String: return "string";
    case AlembicPod::WideString: return "wstring";
    // An unknown type gives an empty text rather than null, so the result can be used as a C
    // string without a check.
    default: return "";
    }
}

// ---------------------------------------------------------------- metadata

AlembicMetadata AlembicMetadata::Parse(std::string_view text)
{
    // Splits "key=value;key=value" text. A piece without '=' is skipped, and only the first '=' of
    // a piece separates, so "a=b=c" gives key "a" with value "b=c". When a key is repeated the
    // first one wins.
    AlembicMetadata metadata;
    std::unordered_set<std::string_view> seen; // keys point into `text`
    while (!text.empty()) {
        size_t end = text.find(';');
        std::string_view piece = text.substr(0, end);
        // Only the view moves forward; the characters stay where they are, which keeps the views
        // in the seen set valid.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = piece.substr(0, eq);
        if (seen.insert(key).second) metadata.m_pairs.emplace_back(std::string(key), std::string(piece.substr(eq + 1)));
    }
    return metadata;
}

// An absent key and a key with an empty value look the same here; Has tells them apart. The
// reference points into the pair list, so it must not be kept across a Set.
const std::string& AlembicMetadata::Get(std::string_view key) const
{
    for (const auto& pair : m_pairs)
        if (pair.first == key) return pair.second;
    return kEmptyText;
}

bool AlembicMetadata::Has(std::string_view key) const
{
    for (const auto& pair : m_pairs)
        if (pair.first == key) return true;
    return false;
}

// Replaces, adds or removes one pair. An empty value removes the key, and setting an empty value
// on an absent key does nothing.
void AlembicMetadata::Set(std::string_view key, std::string_view value)
{
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
        if (it->first != key) continue;
        if (value.empty())
            m_pairs.erase(it);
        else
            it->second = std::string(value);
        // Returning at once is required: after the erase the iterator is no longer valid and the
        // loop could not go on. Stopping at the first match suffices because Parse and Set keep
        // keys unique.
        return;
    }
    if (!value.empty()) m_pairs.emplace_back(std::string(key), std::string(value));
}

// Writes the pairs in key order, so the same metadata gives the same text whatever order it was
// set in. Pairs with empty values, which Parse can produce, are left out.
std::string AlembicMetadata::Serialize() const
{
    // Pointers are sorted instead of the pairs, which leaves the stored order alone and copies no
    // strings.
    std::vector<const std::pair<std::string, std::string>*> sorted;
    for (const auto& pair : m_pairs)
        if (!pair.second.empty()) sorted.push_back(&pair);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string text;
    for (const auto* pair : sorted) {
        if (!text.empty()) text += ';';
        text += pair->first;
        text += '=';
        text += pair->second;
    }
    return text;
}

AlembicGeoScope AlembicGetGeoScope(const AlembicMetadata& metadata)
{
    const std::string& scope = metadata.Get("geoScope");
    // Metadata without a scope counts as constant; only a text that is present but not recognised
    // gives Unknown.
    if (scope.empty() || scope == "con") return AlembicGeoScope::Constant;
    if (scope == "uni") return AlembicGeoScope::Uniform;
    if (scope == "var") return AlembicGeoScope::Varying;
    if (scope == "vtx") return AlembicGeoScope::Vertex;
    if (scope == "fvr") return AlembicGeoScope::FaceVarying;
    return AlembicGeoScope::Unknown;
}

// ---------------------------------------------------------------- time sampling

double AlembicTimeSampling::AcyclicTimePerCycle()
{
    // This value in the time-per-cycle field marks an acyclic sampling. FromStored compares the
    // bit pattern of exactly this quotient, so the two must be changed together.
    return DBL_MAX / 32.0;
}

// Like the other factories, this returns an object even for bad input and records the outcome in
// m_valid; the caller has to check IsValid.
AlembicTimeSampling AlembicTimeSampling::Uniform(double timePerCycle, double startTime)
{
    AlembicTimeSampling sampling;
    sampling.m_kind = Kind::Uniform;
    sampling.m_timePerCycle = timePerCycle;
    sampling.m_times = {startTime};
    sampling.m_valid = sampling.CheckValid();
    return sampling;
}

AlembicTimeSampling AlembicTimeSampling::Cyclic(double timePerCycle, std::vector<double> times)
{
    AlembicTimeSampling sampling;
    // A cycle of one time is the same as uniform sampling, so it is stored as such and takes the
    // simpler formula in GetSampleTime.
    sampling.m_kind = times.size() == 1 ? Kind::Uniform : Kind::Cyclic;
    sampling.m_timePerCycle = timePerCycle;
    sampling.m_times = std::move(times);
    sampling.m_valid = sampling.CheckValid();
    return sampling;
}

AlembicTimeSampling AlembicTimeSampling::Acyclic(std::vector<double> times)
{
    AlembicTimeSampling sampling;
    sampling.m_kind = Kind::Acyclic;
    sampling.m_timePerCycle = AcyclicTimePerCycle();
    sampling.m_times = std::move(times);
    sampling.m_valid = sampling.CheckValid();
    return sampling;
}

// Builds a sampling from its stored numbers. The output is assigned only when the result is valid,
// so on false the caller's object keeps its former value.
bool AlembicTimeSampling::FromStored(double timePerCycle, std::vector<double> times, AlembicTimeSampling& out)
{
    // The marker is compared by bits because it must match exactly; a merely huge time per cycle
    // is still treated as cyclic. The pattern is that of DBL_MAX / 32.
    AlembicTimeSampling sampling = std::bit_cast<uint64_t>(timePerCycle) == 0x7F9FFFFFFFFFFFFFull
                                       ? Acyclic(std::move(times))
                                       : Cyclic(timePerCycle, std::move(times));
    if (!sampling.IsValid()) return false;
    out = std::move(sampling);
    return true;
}

// Enforces what the index searches rely on: at least one time, all finite, strictly rising.
bool AlembicTimeSampling::CheckValid() const
{
    if (m_times.empty()) return false;
    for (size_t i = 0; i < m_times.size(); ++i) {
        if (!std::isfinite(m_times[i])) return false;
        if (i > 0 && !(m_times[i] > m_times[i - 1])) return false;
    }
    // Acyclic times stand alone, so the time per cycle is not examined for them.
    if (m_kind == Kind::Acyclic) return true;
    if (!std::isfinite(m_timePerCycle) || !(m_timePerCycle > 0.0)) return false;
    // The times of one cycle must span less than the cycle, or the next cycle would start at or
    // before the last time of this one. Times {0, 0.5} with a cycle of 0.5 are refused; with a
    // cycle of 1 they pass.
    if (m_kind == Kind::Cyclic && !(m_times.back() - m_times.front() < m_timePerCycle)) return false;
    return true;
}

double AlembicTimeSampling::GetSampleTime(int64_t index) const
{
    if (m_times.empty()) return 0.0;
    // A negative index is read as the first sample.
    if (index < 0) index = 0;
    switch (m_kind) {
    case Kind::Uniform: return m_times[0] + m_timePerCycle * double(index);
    case Kind::Cyclic: {
        int64_t k = int64_t(m_times.size());
        // The remainder picks the time within the cycle and the quotient counts whole cycles. With
        // times {0, 0.25} and a cycle of 1, index 5 gives 0.25 + 1 * 2 = 2.25.
        return m_times[size_t(index % k)] + m_timePerCycle * double(index / k);
    }
    // An index past the stored times repeats the last one, so times may be equal there but still
    // never go down.
    case Kind::Acyclic: return m_times[size_t(std::min<int64_t>(index, int64_t(m_times.size()) - 1))];
    }
    return 0.0;
}

// Returns the last sample at or before the time, clamped to the first and last sample. With one
// sample per second from 0, the time 0.999995 gives index 1 because sample 1 lies within the
// margin. No samples, an invalid sampling or a NaN time give 0, so callers must check the count
// before reading.
int64_t AlembicTimeSampling::GetFloorIndex(double time, int64_t sampleCount) const
{
    if (sampleCount <= 0 || !IsValid() || std::isnan(time)) return 0;
    // Sample times never decrease with the index, so a binary search finds
    // the last sample at or before the time (within the rounding margin).
    int64_t lo = 0, hi = sampleCount - 1;
    if (GetSampleTime(0) > time + kTimeEpsilon) return 0;
    while (lo < hi) {
        // The middle is rounded up because lo = mid keeps the middle. Rounded down, a range of two
        // would give mid == lo and the loop would never end.
        int64_t mid = lo + (hi - lo + 1) / 2;
        if (GetSampleTime(mid) <= time + kTimeEpsilon)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Starts from the floor index and moves on by one only if that sample lies before the time by more
// than the margin. A time before the first sample gives 0, and one after the last gives the last
// index.
int64_t AlembicTimeSampling::GetCeilIndex(double time, int64_t sampleCount) const
{
    int64_t a = GetFloorIndex(time, sampleCount);
    if (sampleCount <= 0) return 0;
    if (a + 1 < sampleCount && GetSampleTime(a) < time - kTimeEpsilon) return a + 1;
    return a;
}

// Compares the samples on either side of the time. On a tie the earlier one wins: with samples at
// 0 and 1, the time 0.5 gives index 0.
int64_t AlembicTimeSampling::GetNearestIndex(double time, int64_t sampleCount) const
{
    int64_t a = GetFloorIndex(time, sampleCount);
    if (sampleCount <= 0 || a + 1 >= sampleCount) return a;
    double before = std::fabs(time - GetSampleTime(a));
    double after = std::fabs(GetSampleTime(a + 1) - time);
    return before <= after ? a : a + 1;
}

// ---------------------------------------------------------------- samples

AlembicSample AlembicSample::FromValues(AlembicDataType type, const void* values, size_t elements)
{
    AlembicSample sample;
    size_t bytes = elements * type.ElementSize();
    std::vector<uint8_t> data(bytes);
    // With no bytes to copy the values pointer is not touched, so it may be null for an empty
    // sample.
    if (bytes) std::memcpy(data.data(), values, bytes);
    sample.Assign(type, std::move(data), {uint64_t(elements)});
    return sample;
}

// Packs the strings one after another, each with a zero terminator, which is the layout GetStrings
// reads back. The extent is 1 here; AddSample regroups the strings when the property has a larger
// extent.
AlembicSample AlembicSample::FromStrings(const std::vector<std::string>& strings)
{
    AlembicSample sample;
    std::vector<uint8_t> data;
    for (const std::string& s : strings) {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
    }
    sample.Assign({AlembicPod::String, 1}, std::move(data), {uint64_t(strings.size())});
    return sample;
}

// Takes over the bytes after checking them against the type. Members are written only once every
// check has passed, so a refused call leaves the sample unchanged. For text the dimensions decide
// the element count; for numbers the byte length does.
bool AlembicSample::Assign(AlembicDataType type, std::vector<uint8_t> bytes, std::vector<uint64_t> dimensions)
{
    if (type.extent == 0) return false;
    size_t elements = 0;
    if (type.pod == AlembicPod::String || type.pod == AlembicPod::WideString) {
        // The dimensions give the count; every string takes at least its
        // terminator, so a count the bytes cannot hold is corrupt.
        uint64_t product = 1;
        for (uint64_t d : dimensions) {
            // Checked before multiplying, since the product of corrupt dimensions could wrap round
            // to a small count that looks plausible.
            if (d != 0 && product > UINT64_MAX / d) return false;
            product *= d;
        }
        // Without dimensions, text data counts as one element, or none when there are no bytes.
        if (dimensions.empty()) product = bytes.empty() ? 0 : 1;
        size_t unit = type.pod == AlembicPod::String ? 1 : 4;
        // Dividing the byte count avoids a multiplication that could overflow. For wide strings
        // with extent 2, 40 bytes allow at most 40 / 4 / 2 = 5 elements.
        if (product > bytes.size() / unit / type.extent) return false;
        elements = size_t(product);
    } else {
        size_t elementSize = type.ElementSize();
        // A zero element size must be ruled out first, as it would be a division by zero; a
        // partial last element is refused.
        if (elementSize == 0 || bytes.size() % elementSize != 0) return false;
        elements = bytes.size() / elementSize;
        uint64_t product = 1;
        bool overflow = false;
        for (uint64_t d : dimensions) {
            if (d != 0 && product > UINT64_MAX / d) overflow = true;
            product *= d;
        }
        // Dimensions that disagree with the bytes are replaced by one flat dimension instead of
        // failing. For example 24 bytes with a 12-byte element hold 2 elements, so dimensions {3}
        // become {2}.
        if (dimensions.empty() || overflow || product != elements) dimensions = {uint64_t(elements)};
    }
    m_type = type;
    m_bytes = std::move(bytes);
    m_dimensions = std::move(dimensions);
    m_elements = elements;
    return true;
}

// Reads one value as a double; i counts single values, not elements. Text types and indexes past
// the end give 0. 64-bit integers beyond 2^53 may be rounded, which is why GetInt64s reads those
// types itself.
double AlembicSample::GetDouble(size_t i) const
{
    size_t size = AlembicPodSize(m_type.pod);
    if (size == 0 || i >= GetValueCount()) return 0.0;
    Platform::ByteReader in(m_bytes.data(), m_bytes.size());
    const size_t at = i * size;
    const uint8_t* p = m_bytes.data() + at;
    switch (m_type.pod) {
    case AlembicPod::Bool: return *p ? 1.0 : 0.0;
    case AlembicPod::UInt8: return *p;
    case AlembicPod::Int8: return int8_t(*p);
    case AlembicPod::UInt16: return in.LeAt<uint16_t>(at);
    case AlembicPod::Int16: return in.LeAt<int16_t>(at);
    case AlembicPod::UInt32: return in.LeAt<uint32_t>(at);
    case AlembicPod::Int32: return in.LeAt<int32_t>(at);
    case AlembicPod::UInt64: return double(in.LeAt<uint64_t>(at));
    case AlembicPod::Int64: return double(in.LeAt<int64_t>(at));
    case AlembicPod::Float16: {
        Imath::half h;
        h.setBits(in.LeAt<uint16_t>(at));
        return float(h);
    }
    case AlembicPod::Float32: return in.LeAt<float>(at);
    case AlembicPod::Float64: return in.LeAt<double>(at);
    default: return 0.0;
    }
}

bool AlembicSample::GetFloats(std::vector<float>& out) const
{
    if (AlembicPodSize(m_type.pod) == 0) return false;
    size_t n = GetValueCount();
    out.resize(n);
    // Floats are copied in one block; all other numeric types go through GetDouble value by value.
    if (m_type.pod == AlembicPod::Float32) {
        Platform::ByteReader(m_bytes.data(), m_bytes.size()).LeArray(out.data(), n);
        return true;
    }
    for (size_t i = 0; i < n; ++i) out[i] = float(GetDouble(i));
    return true;
}

bool AlembicSample::GetDoubles(std::vector<double>& out) const
{
    if (AlembicPodSize(m_type.pod) == 0) return false;
    size_t n = GetValueCount();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = GetDouble(i);
    return true;
}

// Converts each value to a 64-bit integer and fails only for text types. Fractions are cut towards
// zero, so 2.9 gives 2 and -2.9 gives -2.
bool AlembicSample::GetInt64s(std::vector<int64_t>& out) const
{
    size_t size = AlembicPodSize(m_type.pod);
    if (size == 0) return false;
    size_t n = GetValueCount();
    out.resize(n);
    Platform::ByteReader in(m_bytes.data(), m_bytes.size());
    for (size_t i = 0; i < n; ++i) {
        const size_t at = i * size;
        switch (m_type.pod) {
        // Unsigned values above the signed maximum keep their bits and come out negative.
        case AlembicPod::UInt64: out[i] = int64_t(in.LeAt<uint64_t>(at)); break;
        case AlembicPod::Int64: out[i] = in.LeAt<int64_t>(at); break;
        default: {
            double d = GetDouble(i);
            // Converting a double outside the int64 range is undefined in C++. The limit lies just
            // below 2^63, and infinities, NaN and larger values become 0.
            out[i] = std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(d) : 0;
        }
        }
    }
    return true;
}

bool AlembicSample::GetInt32s(std::vector<int32_t>& out) const
{
    // Both 32-bit types are copied as they are, so the unsigned value 4294967295 arrives as -1.
    if (m_type.pod == AlembicPod::Int32 || m_type.pod == AlembicPod::UInt32) {
        size_t n = GetValueCount();
        out.resize(n);
        Platform::ByteReader(m_bytes.data(), m_bytes.size()).LeArray(out.data(), n);
        return true;
    }
    std::vector<int64_t> wide;
    if (!GetInt64s(wide)) return false;
    out.resize(wide.size());
    // Wider values keep their low 32 bits: 4294967297 becomes 1.
    for (size_t i = 0; i < wide.size(); ++i) out[i] = int32_t(wide[i]);
    return true;
}

// Unpacks the text into one UTF-8 string per value. For text types the output always has exactly
// the sample's value count; for other types it is left empty and the result is false.
bool AlembicSample::GetStrings(std::vector<std::string>& out) const
{
    out.clear();
    size_t wanted = GetValueCount();
    if (m_type.pod == AlembicPod::String) {
        size_t pos = 0;
        while (out.size() < wanted) {
            // When the bytes run out early the remaining strings are added empty, which keeps the
            // promised count.
            if (pos >= m_bytes.size()) {
                out.emplace_back();
                continue;
            }
            const uint8_t* start = m_bytes.data() + pos;
            const void* zero = std::memchr(start, 0, m_bytes.size() - pos);
            // A last string without a terminator runs to the end of the bytes.
            size_t len = zero ? size_t(static_cast<const uint8_t*>(zero) - start) : m_bytes.size() - pos;
            out.emplace_back(reinterpret_cast<const char*>(start), len);
            pos += len + 1;
        }
        return true;
    }
    if (m_type.pod == AlembicPod::WideString) {
        // Wide characters take four bytes each; leftover bytes that do not fill a unit are
        // ignored.
        size_t units = m_bytes.size() / 4, pos = 0;
        while (out.size() < wanted) {
            std::string text;
            while (pos < units) {
                uint32_t c = Platform::ByteReader(m_bytes.data(), m_bytes.size()).U32At(pos * 4);
                ++pos;
                // The terminator has already been passed, so the next string starts right after
                // it. Once the units are used up, the strings still wanted come out empty.
                if (c == 0) break;
                AppendUtf8(text, c);
            }
            out.push_back(std::move(text));
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- properties

AlembicProperty::AlembicProperty(AlembicObject* object, AlembicProperty* parent, Kind kind, std::string name,
                                 AlembicMetadata metadata, AlembicDataType type, uint32_t timeSampling)
    : m_object(object), m_parent(parent), m_kind(kind), m_name(std::move(name)), m_metadata(std::move(metadata)),
      m_type(type), m_timeSampling(timeSampling)
{
}

AlembicProperty* AlembicProperty::GetProperty(size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

AlembicProperty* AlembicProperty::FindProperty(std::string_view name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name) return child.get();
    return nullptr;
}

// Takes ownership without checking the name; the Add methods do that before calling. The returned
// pointer stays valid as siblings are added, because the list holds pointers and not the
// properties themselves.
AlembicProperty* AlembicProperty::Adopt(std::unique_ptr<AlembicProperty> property)
{
    m_children.push_back(std::move(property));
    return m_children.back().get();
}

namespace {

// The slash separates names in full paths, so a name containing one could never be found by
// AlembicArchive::FindObject.
bool UsableName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos;
}

} // namespace

AlembicProperty* AlembicProperty::AddCompound(std::string_view name, AlembicMetadata metadata)
{
    // Only compounds have children, and sibling names must be unique because FindProperty returns
    // the first match. Refusal gives null.
    if (!IsCompound() || !UsableName(name) || FindProperty(name)) return nullptr;
    return Adopt(std::make_unique<AlembicProperty>(m_object, this, Kind::Compound, std::string(name),
                                                   std::move(metadata)));
}

AlembicProperty* AlembicProperty::AddScalar(std::string_view name, AlembicDataType type, uint32_t timeSampling,
                                            AlembicMetadata metadata)
{
    // Beyond the name rules, the type needs a non-zero extent and a known kind. Text types are
    // allowed by name because their size is 0. The time sampling index is not checked here;
    // GetTimeSampling falls back to the default for an index the archive does not have.
    if (!IsCompound() || !UsableName(name) || FindProperty(name) || type.extent == 0 ||
        (AlembicPodSize(type.pod) == 0 && type.pod != AlembicPod::String && type.pod != AlembicPod::WideString))
        return nullptr;
    return Adopt(std::make_unique<AlembicProperty>(m_object, this, Kind::Scalar, std::string(name),
                                                   std::move(metadata), type, timeSampling));
}

AlembicProperty* AlembicProperty::AddArray(std::string_view name, AlembicDataType type, uint32_t timeSampling,
                                           AlembicMetadata metadata)
{
    if (!IsCompound() || !UsableName(name) || FindProperty(name) || type.extent == 0 ||
        (AlembicPodSize(type.pod) == 0 && type.pod != AlembicPod::String && type.pod != AlembicPod::WideString))
        return nullptr;
    return Adopt(std::make_unique<AlembicProperty>(m_object, this, Kind::Array, std::string(name),
                                                   std::move(metadata), type, timeSampling));
}

// Looks the index up in the archive on each call. The reference points into the archive's list and
// must not be kept while time samplings are added, since the list may move.
const AlembicTimeSampling& AlembicProperty::GetTimeSampling() const
{
    static const AlembicTimeSampling kDefault;
    const AlembicArchive* archive = m_object ? m_object->GetArchive() : nullptr;
    const AlembicTimeSampling* sampling = archive ? archive->GetTimeSampling(m_timeSampling) : nullptr;
    return sampling ? *sampling : kDefault;
}

double AlembicProperty::GetSampleTime(uint32_t index) const
{
    return GetTimeSampling().GetSampleTime(index);
}

// Without samples this gives 0, which is not a readable index then; ReadSample refuses it.
uint32_t AlembicProperty::GetNearestIndex(double seconds) const
{
    return uint32_t(GetTimeSampling().GetNearestIndex(seconds, m_sampleCount));
}

uint32_t AlembicProperty::GetFloorIndex(double seconds) const
{
    return uint32_t(GetTimeSampling().GetFloorIndex(seconds, m_sampleCount));
}

// Maps a sample index to its stored slot. Slot 0 serves all samples before the first change, each
// sample from the first to the last change has its own slot, and later ones share the last slot.
// With changes from 2 to 4, samples 0 to 5 map to slots 0, 0, 1, 2, 3, 3.
uint64_t AlembicProperty::GetSlot(uint32_t index) const
{
    // Both marks at 0 mean that the value never changes, since sample 0 cannot itself be a change.
    if (m_firstChanged == 0 && m_lastChanged == 0) return 0;
    if (index < m_firstChanged) return 0;
    if (index >= m_lastChanged) return uint64_t(m_lastChanged) - m_firstChanged + 1;
    return uint64_t(index) - m_firstChanged + 1;
}

uint64_t AlembicProperty::GetSlotCount() const
{
    if (m_sampleCount == 0) return 0;
    if (m_firstChanged == 0 && m_lastChanged == 0) return 1;
    // One slot for each sample from first to last change plus slot 0: changes from 2 to 4 need 4 -
    // 2 + 2 = 4 slots.
    return uint64_t(m_lastChanged) - m_firstChanged + 2;
}

// Hands out a copy of the slot's sample, either from the attached source or from the slots in
// memory. Compounds and indexes at or past the sample count fail.
bool AlembicProperty::ReadSample(uint32_t index, AlembicSample& out) const
{
    if (IsCompound() || index >= m_sampleCount) return false;
    uint64_t slot = GetSlot(index);
    if (m_source) return m_source->ReadSlot(*this, slot, out);
    if (slot >= m_slots.size()) return false;
    out = m_slots[size_t(slot)];
    return true;
}

bool AlembicProperty::ReadNearestSample(double seconds, AlembicSample& out) const
{
    if (m_sampleCount == 0) return false;
    return ReadSample(GetNearestIndex(seconds), out);
}

bool AlembicSampleSource::ReadSlotValues(const AlembicProperty& property, uint64_t slot, void* out, size_t size) const
{
    AlembicSample sample;
    // The size must match exactly, not just be large enough. The caller's buffer is written only
    // after both checks pass.
    if (!ReadSlot(property, slot, sample) || sample.GetBytes().size() != size) return false;
    if (size > 0) std::memcpy(out, sample.GetBytes().data(), size); // the sample's checked bytes as they are
    return true;
}

// Reads the whole slot just to learn its length, so the cost is that of a full read.
bool AlembicSampleSource::SlotValueBytes(const AlembicProperty& property, uint64_t slot, uint64_t& bytes) const
{
    AlembicSample sample;
    if (!ReadSlot(property, slot, sample)) return false;
    bytes = sample.GetBytes().size();
    return true;
}

// Gives the byte size that ReadNearestSampleValues demands for the same time; both choose the slot
// the same way. Only numeric arrays qualify, because text has no fixed size per value.
bool AlembicProperty::GetNearestSampleValueBytes(double seconds, uint64_t& bytes) const
{
    const bool text = m_type.pod == AlembicPod::String || m_type.pod == AlembicPod::WideString;
    if (!IsArray() || text || m_sampleCount == 0) return false;
    const uint64_t slot = GetSlot(GetNearestIndex(seconds));
    if (m_source) return m_source->SlotValueBytes(*this, slot, bytes);
    if (slot >= m_slots.size()) return false;
    bytes = m_slots[size_t(slot)].GetBytes().size();
    return true;
}

// Copies the nearest sample straight into the caller's buffer. A null buffer is accepted only with
// size 0, and any mismatch between size and stored bytes fails without copying from the memory
// slots.
bool AlembicProperty::ReadNearestSampleValues(double seconds, void* out, size_t size) const
{
    const bool text = m_type.pod == AlembicPod::String || m_type.pod == AlembicPod::WideString;
    if (!IsArray() || text || m_sampleCount == 0 || (out == nullptr && size > 0)) return false;
    const uint64_t slot = GetSlot(GetNearestIndex(seconds));
    if (m_source) return m_source->ReadSlotValues(*this, slot, out, size);
    if (slot >= m_slots.size() || m_slots[size_t(slot)].GetBytes().size() != size) return false;
    if (size > 0) std::memcpy(out, m_slots[size_t(slot)].GetBytes().data(), size); // the slot's bytes as they are
    return true;
}

bool AlembicProperty::AddSample(const void* values, size_t elements)
{
    return AddSample(AlembicSample::FromValues(m_type, values, elements));
}

// Appends a sample and stores it only if it differs from the one before. For the values A, A, B,
// B, C the slots become A, B, B, C with the change marks at 2 and 4, which is the layout GetSlot
// expects.
bool AlembicProperty::AddSample(const AlembicSample& sample)
{
    // Properties backed by a source cannot be extended, and the count must not wrap round to 0.
    if (IsCompound() || m_source || m_sampleCount == UINT32_MAX) return false;
    AlembicDataType type = sample.GetDataType();
    bool text = m_type.pod == AlembicPod::String || m_type.pod == AlembicPod::WideString;
    // Text may arrive with another extent because FromStrings always uses 1; numeric samples must
    // match the property's type exactly.
    if (type.pod != m_type.pod || (!text && type.extent != m_type.extent)) return false;
    AlembicSample stored = sample;
    if (text && type.extent != m_type.extent) {
        // Strings built one per element: regroup them by the extent.
        std::vector<uint8_t> bytes = sample.GetBytes();
        size_t count = sample.GetValueCount();
        // The strings must fill whole elements: with extent 3, six strings make two elements and
        // seven are refused.
        if (count % m_type.extent != 0) return false;
        if (!stored.Assign(m_type, std::move(bytes), {uint64_t(count / m_type.extent)})) return false;
    }
    // Checked after the regrouping, so a scalar of several strings is counted as one element.
    if (IsScalar() && stored.GetElementCount() != 1) return false;
    uint32_t n = m_sampleCount;
    if (n == 0) {
        m_slots.push_back(std::move(stored));
    } else {
        // This reference is only valid until the next push into the slots, so the comparison has
        // to come first.
        const AlembicSample& previous = m_slots[size_t(GetSlot(n - 1))];
        if (!SameSample(previous, stored)) {
            // Still 0 means no sample has differed so far. Here n is at least 1, so a real change
            // never sets the mark to 0.
            if (m_firstChanged == 0) {
                m_firstChanged = n;
            } else {
                // Samples after the last change equalled it; they become
                // stored slots now that a later sample differs.
                AlembicSample last = m_slots.back();
                // Fills the gap between the old last change and this sample. In the example above,
                // C at index 4 first needs a second B slot for index 3; without it GetSlot(4)
                // would point past the stored slots.
                for (uint32_t i = m_lastChanged + 1; i < n; ++i) m_slots.push_back(last);
            }
            m_lastChanged = n;
            m_slots.push_back(std::move(stored));
        }
    }
    // Counted even when no slot was added, so repeated values still have their own index and time.
    m_sampleCount = n + 1;
    return true;
}

// Switches the property to samples read on demand and drops those in memory. The source is only
// pointed to, not owned, so it must outlive the property's reads. The marks have the same meaning
// as in GetSlot.
void AlembicProperty::SetStoredSamples(const AlembicSampleSource* source, uint32_t count, uint32_t firstChanged,
                                       uint32_t lastChanged, uint64_t location)
{
    m_source = source;
    m_sampleCount = count;
    m_firstChanged = firstChanged;
    m_lastChanged = lastChanged;
    m_location = location;
    m_slots.clear();
}

// ---------------------------------------------------------------- objects

AlembicObject::AlembicObject(AlembicArchive* archive, AlembicObject* parent, std::string name,
                             AlembicMetadata metadata)
    : m_archive(archive), m_parent(parent), m_name(std::move(name)), m_metadata(std::move(metadata))
{
    // The parent's path is prepended only when the parent is not the top object, whose own path is
    // already "/". This gives "/a" and "/a/b" rather than "//a", and the top's own name never
    // appears in a path.
    if (parent && parent->m_parent) m_fullName = parent->m_fullName;
    m_fullName.push_back('/');
    if (parent) m_fullName.append(m_name);
    // Every object gets a nameless root compound, so code that walks properties needs no null
    // check for it.
    m_properties = std::make_unique<AlembicProperty>(this, nullptr, AlembicProperty::Kind::Compound, std::string(),
                                                     AlembicMetadata());
}

AlembicObject* AlembicObject::GetChild(size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

AlembicObject* AlembicObject::FindChild(std::string_view name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name) return child.get();
    return nullptr;
}

// Adds a child under a name no sibling uses; an unusable or repeated name gives null. The child
// gets the same archive pointer as this object.
AlembicObject* AlembicObject::AddChild(std::string_view name, AlembicMetadata metadata)
{
    if (!UsableName(name) || FindChild(name)) return nullptr;
    return Adopt(std::make_unique<AlembicObject>(m_archive, this, std::string(name), std::move(metadata)));
}

AlembicObject* AlembicObject::Adopt(std::unique_ptr<AlembicObject> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

const std::string& AlembicObject::GetSchema() const
{
    return m_metadata.Get("schema");
}

// Accepts the schema in any of three forms: the object title "title:compound", the same text under
// the schema key, or the bare title.
bool AlembicObject::MatchesSchema(std::string_view title) const
{
    std::string objectTitle(title);
    objectTitle.push_back(':');
    objectTitle.append(AlembicSchemaCompoundName(title));
    const std::string& schema = m_metadata.Get("schema");
    return m_metadata.Get("schemaObjTitle") == objectTitle || schema == objectTitle || schema == title;
}

AlembicProperty* AlembicObject::GetSchemaCompound() const
{
    // A schema without a known compound name gives an empty text, so there is nothing to look up.
    // A property of that name that is not a compound is treated as absent.
    const char* name = AlembicSchemaCompoundName(GetSchema());
    if (!*name) return nullptr;
    AlembicProperty* compound = m_properties->FindProperty(name);
    return compound && compound->IsCompound() ? compound : nullptr;
}

// The one place that ties a schema to the name of the compound holding its data. Object titles are
// built from it too, so changing an entry changes both what is found and what is written.
const char* AlembicSchemaCompoundName(std::string_view title)
{
    if (title == kAlembicXformSchema) return ".xform";
    if (title == kAlembicFaceSetSchema) return ".faceset";
    if (title == kAlembicMaterialSchema) return ".material";
    if (title == kAlembicPolyMeshSchema || title == kAlembicSubDSchema || title == kAlembicCurvesSchema ||
        title == kAlembicNuPatchSchema || title == kAlembicPointsSchema || title == kAlembicCameraSchema ||
        title == "AbcGeom_Light_v1")
        return ".geom";
    return "";
}

namespace {

// Tells which schemas get the geometry base type in their metadata. Transform, material, camera
// and light schemas do not, although camera and light data also sits in a ".geom" compound.
bool IsGeometrySchema(std::string_view title)
{
    return title == kAlembicPolyMeshSchema || title == kAlembicSubDSchema || title == kAlembicCurvesSchema ||
           title == kAlembicNuPatchSchema || title == kAlembicPointsSchema || title == kAlembicFaceSetSchema;
}

} // namespace

AlembicMetadata AlembicSchemaObjectMetadata(std::string_view title)
{
    AlembicMetadata metadata;
    metadata.Set("schema", title);
    if (IsGeometrySchema(title)) metadata.Set("schemaBaseType", kAlembicGeomBaseType);
    // Joins title and compound name with a colon, the form MatchesSchema compares against;
    // "AbcGeom_Light_v1" gives "AbcGeom_Light_v1:.geom".
    std::string objectTitle(title);
    objectTitle.push_back(':');
    objectTitle.append(AlembicSchemaCompoundName(title));
    metadata.Set("schemaObjTitle", objectTitle);
    return metadata;
}

// Metadata for the compound inside the object; unlike the object's it carries no object title.
AlembicMetadata AlembicSchemaCompoundMetadata(std::string_view title)
{
    AlembicMetadata metadata;
    metadata.Set("schema", title);
    if (IsGeometrySchema(title)) metadata.Set("schemaBaseType", kAlembicGeomBaseType);
    return metadata;
}

// ---------------------------------------------------------------- archive

AlembicArchive::AlembicArchive()
{
    Clear();
}

// Returns the archive to an empty, valid state that can be built up in memory. All pointers to its
// former objects, properties and time samplings become invalid.
void AlembicArchive::Clear()
{
    // The top object keeps a pointer to this archive, and so do all children added below it, so
    // the archive must stay at its address while they are in use.
    m_top = std::make_unique<AlembicObject>(this, nullptr, "ABC", AlembicMetadata());
    // Index 0 always holds the default sampling; samplings added later start at 1.
    m_timeSamplings.assign(1, AlembicTimeSampling());
    m_backing.reset();
    m_path.clear();
    m_formatVersion = 0;
    m_libraryVersion = 10812;
    m_valid = true;
}

// Walks down the tree one name at a time. "/" gives the top object, a slash at the end is ignored,
// and a path that does not start with a slash gives null.
AlembicObject* AlembicArchive::FindObject(std::string_view fullName) const
{
    if (fullName.empty() || fullName[0] != '/') return nullptr;
    AlembicObject* object = m_top.get();
    std::string_view rest = fullName.substr(1);
    while (!rest.empty() && object) {
        size_t slash = rest.find('/');
        object = object->FindChild(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return object;
}

// The pointer is valid only until the list changes, as adding a sampling may move its elements.
const AlembicTimeSampling* AlembicArchive::GetTimeSampling(size_t index) const
{
    return index < m_timeSamplings.size() ? &m_timeSamplings[index] : nullptr;
}

// Returns the index to pass to AddScalar or AddArray. Equal samplings are not merged; each call
// adds a new entry.
uint32_t AlembicArchive::AddTimeSampling(const AlembicTimeSampling& sampling)
{
    m_timeSamplings.push_back(sampling);
    return uint32_t(m_timeSamplings.size() - 1);
}

// Finds the time span in order of preference: samplings with several samples, then those with
// exactly one, then the default at index 0. A single sample at 5 therefore does not stretch an
// animation running from 0 to 2. With no samples at all it returns false and both times are 0.
bool AlembicArchive::GetTimeRange(double& start, double& end) const
{
    start = end = 0.0;
    auto scan = [&](bool wantMany, bool includeDefault) {
        bool found = false;
        for (size_t i = includeDefault ? 0 : 1; i < m_timeSamplings.size(); ++i) {
            const AlembicTimeSampling& ts = m_timeSamplings[i];
            uint32_t count = ts.GetMaxSampleCount();
            // Either mode skips a count of 0, so the last index below is never negative.
            if (wantMany ? count <= 1 : count != 1) continue;
            double first = ts.GetSampleTime(0), last = ts.GetSampleTime(int64_t(count) - 1);
            // The first match replaces the initial zeros; otherwise a range from 3 to 5 would
            // wrongly start at 0.
            if (!found || first < start) start = first;
            if (!found || last > end) end = last;
            found = true;
        }
        return found;
    };
    if (scan(true, false) || scan(false, false)) return true;
    if (!m_timeSamplings.empty() && m_timeSamplings[0].GetMaxSampleCount() > 0) {
        const AlembicTimeSampling& ts = m_timeSamplings[0];
        start = ts.GetSampleTime(0);
        end = ts.GetSampleTime(int64_t(ts.GetMaxSampleCount()) - 1);
        return true;
    }
    return false;
}

// Takes over a finished tree and its samplings, leaving path, backing and validity as they are.
// The objects must have been created with this archive as their owner, or their properties would
// look up time samplings elsewhere.
void AlembicArchive::SetStructure(std::unique_ptr<AlembicObject> top, std::vector<AlembicTimeSampling> samplings,
                                  int32_t formatVersion, int32_t libraryVersion)
{
    m_top = std::move(top);
    m_timeSamplings = std::move(samplings);
    // Keeps the rule that a default sampling exists at index 0.
    if (m_timeSamplings.empty()) m_timeSamplings.emplace_back();
    m_formatVersion = formatVersion;
    m_libraryVersion = libraryVersion;
}

// ---------------------------------------------------------------- geometry parameters

AlembicGeomParam AlembicFindGeomParam(const AlembicProperty& compound, std::string_view name)
{
    AlembicGeomParam param;
    const AlembicProperty* property = compound.FindProperty(name);
    if (!property) return param;
    if (property->IsArray()) {
        param.values = property;
        param.owner = property;
    } else if (property->IsCompound()) {
        const AlembicProperty* values = property->FindProperty(".vals");
        const AlembicProperty* indices = property->FindProperty(".indices");
        if (!values || !values->IsArray()) return param;
        param.values = values;
        // Indices that are not an array are ignored, and the parameter is then read as not
        // indexed.
        param.indices = indices && indices->IsArray() ? indices : nullptr;
        param.owner = property;
    } else {
        return param;
    }
    param.scope = AlembicGetGeoScope(param.owner->GetMetadata());
    // In the compound form the scope normally sits on the compound; only when it is missing there
    // is the one on the values used.
    if (param.owner != param.values && !param.owner->GetMetadata().Has("geoScope"))
        param.scope = AlembicGetGeoScope(param.values->GetMetadata());
    return param;
}

// Reads the values nearest to the time as floats and, on request, resolves the indices into one
// entry per index. Without expansion the caller gets the values as stored and must apply the
// indices itself.
bool AlembicReadGeomParam(const AlembicGeomParam& param, double seconds, bool expand, std::vector<float>& out,
                          size_t& components)
{
    out.clear();
    components = 0;
    if (!param.values) return false;
    AlembicSample values;
    if (!param.values->ReadNearestSample(seconds, values) || !values.GetFloats(out)) return false;
    components = values.GetDataType().extent;
    if (!expand || !param.indices) return true;
    AlembicSample indexSample;
    std::vector<int64_t> indices;
    // Values and indices each choose their nearest sample with their own time sampling, so their
    // sample counts may differ.
    if (!param.indices->ReadNearestSample(seconds, indexSample) || !indexSample.GetInt64s(indices)) return false;
    std::vector<float> expanded;
    size_t count = values.GetElementCount();
    expanded.reserve(indices.size() * components);
    for (int64_t index : indices) {
        // One index outside the values fails the whole read, since the copy below would otherwise
        // run past the array.
        if (index < 0 || uint64_t(index) >= count) return false;
        // Each index copies a whole element. With two components, values {1, 2, 3, 4} and indices
        // {1, 0} give {3, 4, 1, 2}.
        expanded.insert(expanded.end(), out.begin() + size_t(index) * components,
                        out.begin() + (size_t(index) + 1) * components);
    }
    out = std::move(expanded);
    return true;
}

} // namespace Tessarine::fbx
