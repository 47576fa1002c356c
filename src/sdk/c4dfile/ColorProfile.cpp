// Colour profiles and the four built-in ICC profiles. The profiles are made
// once, at first use, from their tag lists: ICC 4.2 monitor profiles in the
// XYZ connection space, every tag's data padded to four bytes, texts as
// NUL-terminated UTF-16 in one en-US record.
#include "sdk/c4dfile/ColorProfile.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Tessarine::c4dfile
{

namespace
{

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(Bytes& out, uint32_t value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

void PutSig(Bytes& out, const char* sig)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(sig[i]));
}

uint32_t Fixed(double value) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 65536.0))); }

Bytes XyzTag(double x, double y, double z)
{
    Bytes tag;
    PutSig(tag, "XYZ ");
    PutU32(tag, 0);
    PutU32(tag, Fixed(x));
    PutU32(tag, Fixed(y));
    PutU32(tag, Fixed(z));
    return tag;
}

Bytes TextTag(const char* text)
{
    const std::string chars(text);
    const uint32_t length = static_cast<uint32_t>((chars.size() + 1) * 2);
    Bytes tag;
    PutSig(tag, "mluc");
    PutU32(tag, 0);
    PutU32(tag, 1);  // records
    PutU32(tag, 12); // record size
    PutSig(tag, "enUS");
    PutU32(tag, length);
    PutU32(tag, 28);
    for (char c : chars) PutU16(tag, static_cast<uint8_t>(c));
    PutU16(tag, 0);
    return tag;
}

// The sRGB transfer curve (function type 3) or a linear one (type 0).
Bytes CurveTag(bool srgb)
{
    Bytes tag;
    PutSig(tag, "para");
    PutU32(tag, 0);
    PutU16(tag, srgb ? 3 : 0);
    PutU16(tag, 0);
    if (srgb) {
        for (uint32_t value : {0x00026666u, 0x0000F2A7u, 0x00000D59u, 0x000013D0u, 0x00000A5Bu}) PutU32(tag, value);
    } else {
        PutU32(tag, 0x00010000u);
    }
    return tag;
}

// Bradford adaptation from D65 to D50.
Bytes AdaptationTag()
{
    const double bradford[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    const double inverse[3][3] = {{0.9869929, -0.1470543, 0.1599627},
                                  {0.4323053, 0.5183603, 0.0492912},
                                  {-0.0085287, 0.0400428, 0.9684867}};
    const double d65[3] = {0.95047, 1.0, 1.08883};
    const double d50[3] = {0.9642, 1.0, 0.8249};
    double coneSource[3] = {};
    double coneTarget[3] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            coneSource[r] += bradford[r][c] * d65[c];
            coneTarget[r] += bradford[r][c] * d50[c];
        }
    Bytes tag;
    PutSig(tag, "sf32");
    PutU32(tag, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += inverse[r][k] * (coneTarget[k] / coneSource[k]) * bradford[k][c];
            PutU32(tag, Fixed(sum));
        }
    return tag;
}

Bytes ChromaticityTag()
{
    Bytes tag;
    PutSig(tag, "chrm");
    PutU32(tag, 0);
    PutU16(tag, 3);
    PutU16(tag, 0);
    const double primaries[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    for (const auto& primary : primaries) {
        PutU32(tag, Fixed(primary[0]));
        PutU32(tag, Fixed(primary[1]));
    }
    return tag;
}

struct TaggedData {
    const char* signature;
    Bytes data;
};

Bytes BuildProfile(bool rgb, const std::vector<TaggedData>& tags)
{
    Bytes header;
    PutU32(header, 0); // size, patched below
    PutSig(header, "lcms");
    PutU32(header, 0x04200000u);
    PutSig(header, "mntr");
    PutSig(header, rgb ? "RGB " : "GRAY");
    PutSig(header, "XYZ ");
    for (uint32_t part : {2010u, 2u, 24u, 12u, 0u, 0u}) PutU16(header, part);
    PutSig(header, "acsp");
    PutSig(header, "MSFT");
    PutU32(header, 0);                  // flags
    PutU32(header, 0);                  // manufacturer
    PutU32(header, 0);                  // model
    PutU32(header, 0);                  // attributes
    PutU32(header, 0);
    PutU32(header, 0);                  // perceptual
    PutU32(header, Fixed(0.9642));
    PutU32(header, Fixed(1.0));
    PutU32(header, Fixed(0.8249));
    PutSig(header, "lcms");
    header.resize(128, 0); // profile id and reserved bytes stay zero

    Bytes table;
    PutU32(table, static_cast<uint32_t>(tags.size()));
    uint32_t offset = static_cast<uint32_t>(128 + 4 + 12 * tags.size());
    Bytes body;
    for (const TaggedData& tag : tags) {
        PutSig(table, tag.signature);
        PutU32(table, offset + static_cast<uint32_t>(body.size()));
        PutU32(table, static_cast<uint32_t>(tag.data.size()));
        body.insert(body.end(), tag.data.begin(), tag.data.end());
        while (body.size() % 4 != 0) body.push_back(0);
    }
    Bytes profile = header;
    profile.insert(profile.end(), table.begin(), table.end());
    profile.insert(profile.end(), body.begin(), body.end());
    const uint32_t size = static_cast<uint32_t>(profile.size());
    for (int i = 0; i < 4; ++i) profile[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return profile;
}

constexpr const char* kNotice = "No copyright, use freely";

Bytes BuildRgb(const char* name, bool srgbCurve)
{
    return BuildProfile(true, {{"desc", TextTag(name)},
                               {"cprt", TextTag(kNotice)},
                               {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
                               {"chad", AdaptationTag()},
                               {"rXYZ", XyzTag(0.43585, 0.22238, 0.01392)},
                               {"gXYZ", XyzTag(0.38533, 0.71704, 0.09714)},
                               {"bXYZ", XyzTag(0.14302, 0.06059, 0.71384)},
                               {"rTRC", CurveTag(srgbCurve)},
                               {"gTRC", CurveTag(srgbCurve)},
                               {"bTRC", CurveTag(srgbCurve)},
                               {"chrm", ChromaticityTag()}});
}

Bytes BuildGrey(const char* name, bool srgbCurve)
{
    return BuildProfile(false, {{"desc", TextTag(name)},
                                {"cprt", TextTag(kNotice)},
                                {"wtpt", XyzTag(0.95015, 1.0, 1.08826)},
                                {"kTRC", CurveTag(srgbCurve)}});
}

struct BuiltIn {
    int32_t selector;
    const char* name;
    Bytes bytes;
};

const std::array<BuiltIn, 4>& BuiltIns()
{
    static const std::array<BuiltIn, 4> profiles = {{
            {kProfileSrgb, "sRGB IEC61966-2.1", BuildRgb("sRGB IEC61966-2.1", true)},
            {kProfileLinear, "Linear Color Space", BuildRgb("Linear Color Space", false)},
            {kProfileGreyGamma22, "Grey Gamma 2.2", BuildGrey("Grey Gamma 2.2", true)},
            {kProfileLinearGrey, "Linear Color Space (Gray)", BuildGrey("Linear Color Space (Gray)", false)},
    }};
    return profiles;
}

const BuiltIn& FindBuiltIn(int32_t selector)
{
    for (const BuiltIn& profile : BuiltIns())
        if (profile.selector == selector) return profile;
    return BuiltIns()[0];
}

void* CreateProfile() { return NewColorProfileData(); }
void ReleaseProfile(void* object) { DeleteColorProfileData(static_cast<ColorProfileData*>(object)); }
int32_t CopyProfile(const void* source, void* destination, TransArray*)
{
    return CopyColorProfile(static_cast<const ColorProfileData*>(source), static_cast<ColorProfileData*>(destination))
                   ? 1
                   : 0;
}
int32_t CompareProfile(const void* first, const void* second)
{
    return CompareColorProfiles(static_cast<const ColorProfileData*>(first),
                                static_cast<const ColorProfileData*>(second)) == 0
                   ? 1
                   : 0;
}
int32_t ReadProfile(void* object, HyperFile& file, int32_t level)
{
    return object != nullptr && ReadColorProfile(*static_cast<ColorProfileData*>(object), file, level) ? 1 : 0;
}
int32_t WriteProfile(const void* object, HyperFile& file)
{
    return object != nullptr && WriteColorProfile(*static_cast<const ColorProfileData*>(object), file) ? 1 : 0;
}

} // namespace

const uint8_t* BuiltInProfileBytes(int32_t selector, int32_t& length)
{
    const BuiltIn& profile = FindBuiltIn(selector);
    length = static_cast<int32_t>(profile.bytes.size());
    return profile.bytes.data();
}

const char* BuiltInProfileName(int32_t selector) { return FindBuiltIn(selector).name; }

ColorProfileData::~ColorProfileData() { FreeData(); }

void ColorProfileData::FreeData()
{
    HostFree(data);
    length = 0;
}

bool ColorProfileData::SetBuiltIn(int32_t selector)
{
    FreeData();
    const BuiltIn& profile = FindBuiltIn(selector);
    name = GeString(profile.name, EncodingCodePage);
    auto* copy = static_cast<uint8_t*>(HostAlloc(static_cast<int64_t>(profile.bytes.size())));
    if (copy == nullptr) return false;
    std::memcpy(copy, profile.bytes.data(), profile.bytes.size());
    data = copy;
    length = static_cast<int32_t>(profile.bytes.size());
    return true;
}

ColorProfileData* NewColorProfileData() { return detail::NewValueObject<ColorProfileData>(); }

void DeleteColorProfileData(ColorProfileData* profile)
{
    if (profile == nullptr) return;
    profile->extra = 0;
    detail::DeleteValueObject(profile);
}

bool CopyColorProfile(const ColorProfileData* source, ColorProfileData* destination)
{
    if (source == nullptr || destination == nullptr || source->length <= 0 || source->data == nullptr) return false;
    if (source == destination) return true;
    if (destination->length < source->length || destination->data == nullptr) {
        destination->FreeData();
        destination->data = static_cast<uint8_t*>(HostAlloc(source->length));
        if (destination->data == nullptr) return false;
    }
    destination->length = source->length;
    destination->name = source->name;
    destination->extra = source->extra;
    std::memcpy(destination->data, source->data, static_cast<size_t>(source->length));
    return true;
}

int32_t CompareColorProfiles(const ColorProfileData* first, const ColorProfileData* second)
{
    if (first == nullptr || second == nullptr) return 0;
    if (first->length != second->length) return first->length < second->length ? -1 : 1;
    for (int32_t i = 0; i < first->length; ++i) {
        if (first->data[i] != second->data[i]) return first->data[i] < second->data[i] ? -1 : 1;
    }
    return 0;
}

bool ReadColorProfile(ColorProfileData& profile, HyperFile& file, int32_t level)
{
    if (level <= 0) return true;
    if (level >= 2 && !file.ReadInt32(profile.extra)) return false;
    void* bytes = nullptr;
    int32_t size = 0;
    if (!file.ReadMemory(bytes, size)) return false;
    profile.FreeData();
    profile.data = static_cast<uint8_t*>(bytes);
    profile.length = bytes != nullptr ? size : 0;
    return true;
}

bool WriteColorProfile(const ColorProfileData& profile, HyperFile& file)
{
    return file.WriteInt32(profile.extra) && file.WriteMemory(profile.data, profile.length);
}

CustomDataType ColorProfileDataType()
{
    CustomDataType type;
    type.id = kColorProfileDataId;
    type.create = CreateProfile;
    type.release = ReleaseProfile;
    type.copy = CopyProfile;
    type.compare = CompareProfile;
    type.read = ReadProfile;
    type.write = WriteProfile;
    return type;
}

} // namespace Tessarine::c4dfile
