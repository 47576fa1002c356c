/*
 * Stores, answers, copies, saves and loads the settings of a light. Parameter requests meet the
 * specially handled ids first, then go to the lens block for 80000 to 80016, and last to a switch
 * generated from the header's parameter table. Write and ReadData are a positional pair: no value
 * is written with an id, so each must touch the same values in the same order. ReadData also
 * accepts older layouts and passes values that no longer have a member to ConvertBefore9420.
 * Profile and gradient work goes through one table of function pointers shared by all lights,
 * whose entries are tested for null before use.
 */
#include "sdk/c4dfile/LightObjectData.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::c4dfile
{

namespace
{

LightServices g_lightServices;

constexpr const char* kLightSource = "source\\c4d_file";

constexpr int32_t kGradientDataId = 1000481;

// The kVector values are second-level parameter ids that pick a component of a vector. The
// kContainer values are keys in the owner's container; 90037, 90042 and 90044 also arrive as
// parameter ids in SetParameter, while the other three are written only by ConvertBefore9420.
enum : int32_t {
    kVectorWhole = 0,
    kVectorX = 1000,
    kVectorY = 1001,
    kVectorZ = 1002,
    kContainerSpotSamples = 100006,
    kContainerGradientA = 100025,
    kContainerGradientB = 100026,
    kContainer90037 = 90037,
    kContainer90042 = 90042,
    kContainer90044 = 90044,
};

// Lower bound for the half width when it is set through kLightWidth.
constexpr double kMinimumHalfWidth = 0.00001;

// Answers for one member of the parameter table.
bool GetMember(int32_t& member, int32_t, GeValue& out)
{
    out = GeValue(member);
    return true;
}
bool GetMember(double& member, int32_t, GeValue& out)
{
    out = GeValue(member);
    return true;
}
// The overloads are chosen by the member's type, so the generated switch can call GetMember for
// every kind of parameter. Only vectors look at the second-level id: 0 answers the whole vector,
// 1001 just its y as a float.
bool GetMember(GeVector& member, int32_t sub, GeValue& out)
{
    switch (sub) {
    case kVectorWhole: out = GeValue(member); break;
    case kVectorX: out = GeValue(member.x); break;
    case kVectorY: out = GeValue(member.y); break;
    case kVectorZ: out = GeValue(member.z); break;
    default: break; // other components: handled, nothing answered
    }
    return true;
}

bool SetMember(int32_t& member, int32_t, const GeValue& value)
{
    member = value.GetInt32();
    return true;
}
bool SetMember(double& member, int32_t, const GeValue& value)
{
    member = value.GetFloat();
    return true;
}
// An unknown component changes nothing but still counts as handled, as in GetMember.
bool SetMember(GeVector& member, int32_t sub, const GeValue& value)
{
    switch (sub) {
    case kVectorWhole: member = value.GetVector(); break;
    case kVectorX: member.x = value.GetFloat(); break;
    case kVectorY: member.y = value.GetFloat(); break;
    case kVectorZ: member.z = value.GetFloat(); break;
    default: break;
    }
    return true;
}

// The members of the parameter table by id (flags 100018 and 100019 have
// none of their own: they answer negated).
#define TESS_LIGHT_GET_CASE(pid, kind, name, value)                                                                    \
    case pid: return GetMember(data.name, sub, out);
#define TESS_LIGHT_SET_CASE(pid, kind, name, value)                                                                    \
    case pid: return SetMember(data.name, sub, in);

// The switch holds one case for each table line, the negative ids of flag100018 and flag100019
// included. Rejecting ids of 0 and below keeps those two cases from answering, so the flags are
// reached only through their negated ids in GetParameter and SetParameter.
bool GetTableMember(LightObjectData& data, int32_t id, int32_t sub, GeValue& out)
{
    if (id <= 0) return false;
    switch (id) {
        TESS_LIGHT_PARAMETERS_BEFORE_LENS(TESS_LIGHT_GET_CASE)
        TESS_LIGHT_PARAMETERS_AFTER_LENS(TESS_LIGHT_GET_CASE)
    default: return false;
    }
}

// SetParameter takes 1002, 50005, 50006 and 90013 before it gets here, because setting them has
// side effects that a plain assignment through the table would miss.
bool SetTableMember(LightObjectData& data, int32_t id, int32_t sub, const GeValue& in)
{
    if (id <= 0) return false;
    switch (id) {
        TESS_LIGHT_PARAMETERS_BEFORE_LENS(TESS_LIGHT_SET_CASE)
        TESS_LIGHT_PARAMETERS_AFTER_LENS(TESS_LIGHT_SET_CASE)
    default: return false;
    }
}

#undef TESS_LIGHT_GET_CASE
#undef TESS_LIGHT_SET_CASE

// Reads into a scratch value when the target is to be dropped.
void ReadReal(HyperFile& f, double& v) { f.ReadReal(v); }
void ReadInt(HyperFile& f, int32_t& v) { f.ReadInt32(v); }
void ReadFlag(HyperFile& f, int32_t& v) { f.ReadBool(v); }
void ReadVec(HyperFile& f, GeVector& v) { f.ReadVector(v); }

// Reads a real that has no member, so that the values after it are still read from their own
// positions. The caller may ignore the result or keep it for the conversion of old files.
double DroppedReal(HyperFile& f)
{
    double v = 0.0;
    f.ReadReal(v);
    return v;
}

GeVector ReadVectorValue(HyperFile& f)
{
    GeVector v;
    f.ReadVector(v);
    return v;
}

void DropFlag(HyperFile& f)
{
    int32_t v = 0;
    f.ReadBool(v);
}

void ReadReflex(HyperFile& f, LensReflex& r)
{
    f.ReadReal(r.position);
    f.ReadReal(r.size);
    f.ReadVector(r.colour);
    f.ReadInt32(r.shape);
}

// Gives a gradient as InitType leaves it, with no knots added here. An empty value comes back when
// the type cannot be created, so callers check GetType before storing the result.
GeValue PlainGradient()
{
    GeValue gradient;
    if (!gradient.InitType(kGradientDataId)) return GeValue();
    return gradient;
}

// A gradient of two knots, or an empty value when gradients are not
// available.
GeValue TwoKnotGradient(const GeVector& first, const GeVector& second)
{
    GeValue gradient;
    const LightServices& services = g_lightServices;
    if (!gradient.InitType(kGradientDataId)) return GeValue();
    // The object belongs to the gradient value, so knots added through this pointer are part of
    // what is returned.
    void* object = gradient.GetCustomData(kGradientDataId);
    if (object == nullptr) return GeValue();
    // Clearing comes first so that knots a new gradient may start with do not mix with the two
    // added below.
    if (services.clearGradientKnots != nullptr) services.clearGradientKnots(object);
    if (services.addGradientKnot != nullptr) {
        services.addGradientKnot(object, first, 1.0, 0.0, 0.5);
        services.addGradientKnot(object, second, 1.0, 1.0, 0.5);
    }
    return gradient;
}

} // namespace

// Merges instead of replacing the whole table, so the profile part and the gradient part can each
// install their own operations without wiping the other's. A null entry therefore cannot remove an
// installed operation.
void InstallLightServices(const LightServices& services)
{
    LightServices& s = g_lightServices;
    if (services.newProfile) s.newProfile = services.newProfile;
    if (services.deleteProfile) s.deleteProfile = services.deleteProfile;
    if (services.cloneProfile) s.cloneProfile = services.cloneProfile;
    if (services.readProfile) s.readProfile = services.readProfile;
    if (services.writeProfile) s.writeProfile = services.writeProfile;
    if (services.loadProfileFile) s.loadProfileFile = services.loadProfileFile;
    if (services.applyProfile) s.applyProfile = services.applyProfile;
    if (services.clearGradientKnots) s.clearGradientKnots = services.clearGradientKnots;
    if (services.addGradientKnot) s.addGradientKnot = services.addGradientKnot;
}

const LightServices& GetLightServices() { return g_lightServices; }

LightObjectData::~LightObjectData() { SetIesProfile(nullptr); }

void LightObjectData::SetIesProfile(IESLight* profile)
{
    // Passing the profile that is already held must not delete it, hence the comparison before the
    // release.
    if (iesProfile != nullptr && iesProfile != profile && g_lightServices.deleteProfile != nullptr)
        g_lightServices.deleteProfile(iesProfile);
    iesProfile = profile;
}

GeContainer* LightObjectData::OwnerData() const { return m_node != nullptr ? &m_node->GetDataContainer() : nullptr; }

bool LightObjectData::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    // A null destination and one of another class both give a null pointer here, and the copy is
    // refused before anything has changed.
    auto* dest = dynamic_cast<LightObjectData*>(destination);
    if (dest == nullptr) return false;
// Expands to one assignment per table line, so a parameter added to the table is copied without a
// change here. The profile is left out of the table because it is an owned pointer: a plain
// assignment would leave two lights deleting the same object.
#define TESS_LIGHT_COPY(pid, kind, name, value) dest->name = name;
    TESS_LIGHT_PARAMETERS_BEFORE_LENS(TESS_LIGHT_COPY)
    TESS_LIGHT_PARAMETERS_AFTER_LENS(TESS_LIGHT_COPY)
#undef TESS_LIGHT_COPY
    dest->lens = lens;
    if (iesProfile != nullptr) {
        // The clone is made before the destination's profile is released. If cloning fails or is
        // not installed, the destination ends up without a profile and the copy still goes on.
        IESLight* copy =
            g_lightServices.cloneProfile != nullptr ? g_lightServices.cloneProfile(*iesProfile) : nullptr;
        dest->SetIesProfile(nullptr);
        dest->iesProfile = copy;
    }
    return NodeData::CopyTo(destination, flags, table);
}

// Ids with a case of their own come first: the width is derived from halfWidth (100 answers 200),
// and the two negated ids answer 1 for a stored 0 and 0 for anything else.
bool LightObjectData::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t parameter = id.GetLevel(0).id;
    const int32_t sub = id.GetLevel(1).id;
    switch (parameter) {
    case kLightWidth: out = GeValue(2.0 * halfWidth); return true;
    case kLightNegated18: out = GeValue(int32_t(flag100018 == 0 ? 1 : 0)); return true;
    case kLightNegated19: out = GeValue(int32_t(flag100019 == 0 ? 1 : 0)); return true;
    case kLightAlias90003: out = GeValue(p90003); return true;
    // These ids count as handled, but `out` keeps whatever the caller had in it.
    case 1006:
    case 1007:
    case 90045: return true;
    default: break;
    }
    if (parameter >= kLensFirstFloat && parameter <= kLensGlow) return lens.GetParameter(parameter, out);
    return GetTableMember(*this, parameter, sub, out);
}

bool LightObjectData::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t parameter = id.GetLevel(0).id;
    const int32_t sub = id.GetLevel(1).id;
    GeContainer* data = OwnerData();
    switch (parameter) {
    case kLightWidth: {
        // A width of 50 is stored as a half width of 25. A width of 0, a negative one or a NaN
        // fails the comparison below and gives the minimum, so a width set here always leaves
        // halfWidth positive.
        const double half = value.GetFloat() * 0.5;
        halfWidth = half > kMinimumHalfWidth ? half : kMinimumHalfWidth;
        return true;
    }
    case kLightNegated18: flag100018 = value.GetInt32() == 0 ? 1 : 0; return true;
    case kLightNegated19: flag100019 = value.GetInt32() == 0 ? 1 : 0; return true;
    case kLightAlias90003: p90003 = value.GetInt32(); return true;
    case kLightSizePreset: {
        const int32_t preset = value.GetInt32();
        // Presets set both sizes: 0 gives 250 by 250 and 3 gives 1000 by 1000. The custom preset
        // leaves the sizes as they are.
        if (preset != kLightSizePresetCustom) {
            // 250 per step; presets far outside the menu keep the int32 range.
            const int64_t size = std::clamp<int64_t>(250 * (int64_t(preset) + 1), INT32_MIN, INT32_MAX);
            sizeX = int32_t(size);
            sizeY = int32_t(size);
        }
        sizePreset = preset;
        return true;
    }
    case kLightSizeX:
    case kLightSizeY:
        (parameter == kLightSizeX ? sizeX : sizeY) = value.GetInt32();
        // A size set by hand no longer matches a preset. With preset 3 (1000 by 1000), setting
        // sizeX to 640 leaves 640 by 1000 and turns the preset to 8.
        sizePreset = kLightSizePresetCustom;
        return true;
    case kLightHalfWidth: {
        // The old value is kept because the container entries below are scaled by the ratio of new
        // to old.
        const double old = halfWidth;
        const double v = value.GetFloat();
        halfWidth = v;
        if (data != nullptr) {
            for (int32_t entry : {int32_t(kLightSizeY2), int32_t(kLightSizeZ2)}) {
                // Keeps the other two sizes in proportion: going from 100 to 50 turns an entry of
                // 200 into 100. An old half width of 0 has no ratio, so the entry becomes the full
                // width, 2 * v.
                data->SetFloat(entry, old == 0.0 ? 2.0 * v : data->GetFloat(entry, 0.0) * (v / old));
            }
        }
        return true;
    }
    case kLightProfileFile: {
        const LightServices& s = g_lightServices;
        // All four operations are needed to load, apply and release a profile, so nothing is
        // started unless they are all installed.
        if (s.newProfile == nullptr || s.deleteProfile == nullptr || s.loadProfileFile == nullptr ||
            s.applyProfile == nullptr)
            return true;
        IESLight* loaded = s.newProfile();
        if (loaded == nullptr) return true;
        // The loaded profile is temporary. It is deleted right after this call whether or not
        // loading worked, so applyProfile must not keep a pointer to it. A file that gives no
        // profile leaves the light unchanged, and the parameter still counts as handled.
        if (s.loadProfileFile(*loaded, value.GetFilename()) == 1) s.applyProfile(*loaded, m_node, nullptr);
        s.deleteProfile(loaded);
        return true;
    }
    // This id and the two below have no member: the value lives only in the owner's container.
    // Without an owner it is dropped, and the answer is still true.
    case kContainer90037:
        if (data != nullptr) data->SetInt32(kContainer90037, value.GetInt32());
        return true;
    case kContainer90042:
    case kContainer90044:
        if (data != nullptr) data->SetInt32(parameter, value.GetBool() ? 1 : 0);
        return true;
    default: break;
    }
    if (parameter >= kLensFirstFloat && parameter <= kLensGlow) return lens.SetParameter(parameter, value);
    return SetTableMember(*this, parameter, sub, value);
}

// Writes the level 6 layout with the glow block after the settings. The order is that of the
// record, not of the table: p90008 goes before p90007, and p60003 waits for the level 2 values.
// Constants fill the places of values that have no member any more; removing one would shift
// everything ReadData reads after it.
void LightObjectData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    HyperFile& f = *file;
    f.WriteReal(lens.floats[2]);
    f.WriteReal(lens.floats[3]);
    f.WriteReal(lens.floats[0]);
    f.WriteReal(lens.floats[1]);
    // The count written must equal the number of entries that follow, and the loop must stay
    // inside the 40 slots, so both use the clamped value. Slots beyond the count are not saved.
    const int32_t count = std::clamp(lens.reflexCount, 0, LensEffects::kReflexSlots);
    f.WriteInt32(count);
    f.WriteInt32(lens.glowPreset);
    f.WriteInt32(lens.reflexPreset);
    for (int32_t i = 0; i < 4; ++i) f.WriteBool(lens.flags[i]);
    for (int32_t i = 0; i < count; ++i) {
        const LensReflex& r = lens.reflexes[i];
        f.WriteReal(r.position);
        f.WriteReal(r.size);
        f.WriteVector(r.colour);
        f.WriteInt32(r.shape);
    }
    for (int32_t i = 4; i < 7; ++i) f.WriteReal(lens.floats[i]);
    f.WriteBool(lens.flags[4]);
    f.WriteBool(lens.flags[5]);

    for (double v : {p50016, p50001, p50002, p50004, p50003}) f.WriteReal(v);
    for (int32_t v : {sizeX, sizeY, p50007}) f.WriteInt32(v);
    for (int32_t v : {p50008, p50009, p50010, p50011, p50012}) f.WriteBool(v);
    f.WriteVector(p50013);
    f.WriteInt32(p60000);
    f.WriteInt32(p60001);
    f.WriteReal(p60002);
    f.WriteReal(1.0);
    for (double v : {p60004, p60005, p60006}) f.WriteReal(v);
    f.WriteVector(p60007);
    for (int32_t v : {p60008, p70000, p70001, p70002, p70003}) f.WriteBool(v);
    for (double v : {p70004, p70005, p70006}) f.WriteReal(v);
    // These two vectors take the places of the old colours A and B, which ReadData hands to the
    // conversion of files before 9420.
    f.WriteVector(GeVector(1.0, 1.0, 1.0));
    f.WriteVector(GeVector(1.0, 1.0, 1.0));
    f.WriteReal(p70009);
    f.WriteVector(p70028);
    f.WriteBool(1);
    f.WriteBool(1);
    f.WriteBool(p70023);
    f.WriteBool(0);
    for (double v : {0.0, 10.0, 90.0, 100.0}) f.WriteReal(v);
    for (double v : {p70019, p70020, p70021}) f.WriteReal(v);
    f.WriteVector(color);
    f.WriteReal(brightness);
    for (int32_t v : {lightType, p90003, p90004, p90005}) f.WriteInt32(v);
    for (int32_t v : {p90006, p90008, p90007, p90009}) f.WriteBool(v);
    for (double v : {innerAngle, outerAngle, p90012, halfWidth}) f.WriteReal(v);
    f.WriteInt32(p90014);
    for (int32_t v : {p90015, flag100018, flag100019, p90018, p90019, p90020}) f.WriteBool(v);
    f.WriteReal(p90021);
    f.WriteReal(p90022);
    // The place of the old brightness factor, read as factorM.
    f.WriteReal(0.0);
    f.WriteReal(p90024);
    f.WriteReal(p90025);
    // The place of the old colour C.
    f.WriteVector(GeVector(0.0, 0.0, 0.0));
    f.WriteBool(p90027);
    f.WriteBool(p90028);
    for (double v : {p90029, p90030, p90031, p90032}) f.WriteReal(v);
    // Level 1.
    f.WriteBool(p70022);
    // The place of the old factor that ReadData keeps as factorV.
    f.WriteReal(0.0);
    // Level 2.
    f.WriteVector(p60009);
    f.WriteReal(p60003);
    f.WriteBool(p50015);
    // Level 3.
    f.WriteBool(p91000);
    f.WriteBool(p91003);
    f.WriteBool(0);
    for (double v : {p91001, p91004, p91007, p91008}) f.WriteReal(v);
    for (int32_t v : {p91002, p91005, p91006}) f.WriteInt32(v);
    // Level 4.
    f.WriteBool(p90033);

    if (!LensGlowBlock::Write(lens.glow, f)) return;
    f.WriteReal(p50000);
    f.WriteReal(p70027);
    f.WriteInt32(sizePreset);
    // The flag promises a profile record right behind it, so it is set only when there is both a
    // profile and an operation to write it.
    const bool writesProfile = iesProfile != nullptr && g_lightServices.writeProfile != nullptr;
    f.WriteBool(writesProfile ? 1 : 0);
    if (writesProfile) g_lightServices.writeProfile(*iesProfile, f);
}

// Mirrors Write value by value and branches on two separate numbers: the file version decides
// where the glow values are and whether old values are converted, the level decides how many
// groups of later values the record holds. Members the record does not reach keep the values they
// had. False comes back for a null file, a failed glow block or a profile that cannot be created.
bool LightObjectData::ReadData(HyperFile* file, int32_t, int32_t level)
{
    if (file == nullptr) return false;
    HyperFile& f = *file;
    const int32_t version = f.GetFileVersion();
    const bool legacy = version < kLightGlowRecordVersion;

    ReadReal(f, lens.floats[2]);
    ReadReal(f, lens.floats[3]);
    ReadReal(f, lens.floats[0]);
    ReadReal(f, lens.floats[1]);
    int32_t stored = 0;
    f.ReadInt32(stored);
    ReadInt(f, lens.glowPreset);
    ReadInt(f, lens.reflexPreset);
    for (int32_t i = 0; i < 4; ++i) ReadFlag(f, lens.flags[i]);
    if (legacy) LensGlowBlock::ReadHead(lens.glow, f);
    // Entries beyond the 40 slots are read and dropped; a count the file
    // cannot hold ends with the file's first error.
    LensReflex dropped;
    // A stored count of 45 fills the 40 slots and reads five more entries into `dropped`, which
    // keeps the file position right for the values after the table. A negative count reads none
    // and is clamped to 0; both cases are reported below.
    for (int32_t i = 0; i < stored && f.GetError() == 0; ++i)
        ReadReflex(f, i < LensEffects::kReflexSlots ? lens.reflexes[i] : dropped);
    lens.reflexCount = std::clamp(stored, 0, LensEffects::kReflexSlots);
    if (stored != lens.reflexCount) C4D_REPORT_FAILURE(kLightSource);
    if (legacy) LensGlowBlock::ReadParts(lens.glow, f);

    for (int32_t i = 4; i < 7; ++i) ReadReal(f, lens.floats[i]);
    ReadFlag(f, lens.flags[4]);
    ReadFlag(f, lens.flags[5]);
    ReadReal(f, p50016);
    ReadReal(f, p50001);
    ReadReal(f, p50002);
    DroppedReal(f); // 50004 keeps its value
    ReadReal(f, p50003);
    // Pointers are listed because a list of the members themselves would hold copies, and the
    // values read would never reach the light.
    for (int32_t* v : {&sizeX, &sizeY, &p50007}) ReadInt(f, *v);
    for (int32_t* v : {&p50008, &p50009, &p50010, &p50011, &p50012}) ReadFlag(f, *v);
    ReadVec(f, p50013);
    ReadInt(f, p60000);
    ReadInt(f, p60001);
    ReadReal(f, p60002);
    DroppedReal(f);
    for (double* v : {&p60004, &p60005, &p60006}) ReadReal(f, *v);
    ReadVec(f, p60007);
    for (int32_t* v : {&p60008, &p70000, &p70001, &p70002, &p70003}) ReadFlag(f, *v);
    for (double* v : {&p70004, &p70005, &p70006}) ReadReal(f, *v);
    // The old colours and factors are read in every version to keep the position, but only the
    // conversion below uses them.
    const GeVector colourA = ReadVectorValue(f);
    const GeVector colourB = ReadVectorValue(f);
    ReadReal(f, p70009);
    ReadVec(f, p70028);
    DropFlag(f);
    DropFlag(f);
    ReadFlag(f, p70023);
    DropFlag(f);
    for (int32_t i = 0; i < 4; ++i) DroppedReal(f);
    for (double* v : {&p70019, &p70020, &p70021}) ReadReal(f, *v);
    ReadVec(f, color);
    ReadReal(f, brightness);
    for (int32_t* v : {&lightType, &p90003, &p90004, &p90005}) ReadInt(f, *v);
    for (int32_t* v : {&p90006, &p90008, &p90007, &p90009}) ReadFlag(f, *v);
    for (double* v : {&innerAngle, &outerAngle, &p90012, &halfWidth}) ReadReal(f, *v);
    ReadInt(f, p90014);
    for (int32_t* v : {&p90015, &flag100018, &flag100019, &p90018, &p90019, &p90020}) ReadFlag(f, *v);
    ReadReal(f, p90021);
    ReadReal(f, p90022);
    const double factorM = DroppedReal(f);
    ReadReal(f, p90024);
    ReadReal(f, p90025);
    const GeVector colourC = ReadVectorValue(f);
    ReadFlag(f, p90027);
    ReadFlag(f, p90028);
    for (double* v : {&p90029, &p90030, &p90031, &p90032}) ReadReal(f, *v);

    // Records of lower levels end where their level's values end.
    double factorV = 0.0;
    // A level 0 record stops before this point. factorV then stays 0, which the conversion turns
    // into its minimum of 16 samples.
    if (level >= 1) {
        ReadFlag(f, p70022);
        factorV = DroppedReal(f);
    }
    if (level >= 2) {
        ReadVec(f, p60009);
        ReadReal(f, p60003);
        ReadFlag(f, p50015);
    }
    if (level >= 3) {
        ReadFlag(f, p91000);
        ReadFlag(f, p91003);
        DropFlag(f);
        for (double* v : {&p91001, &p91004, &p91007, &p91008}) ReadReal(f, *v);
        for (int32_t* v : {&p91002, &p91005, &p91006}) ReadInt(f, *v);
    }
    if (level >= 4) ReadFlag(f, p90033);

    // Runs after the level groups because factorV arrives with level 1, and the conversion also
    // needs color, brightness, p90019 and p70000 as the file stored them.
    if (version < kLightConversionVersion) ConvertBefore9420(colourA, colourB, colourC, factorM, factorV);

    if (legacy) {
        // Old files kept the colour 70028 with its scale folded in.
        double m = p70028.x;
        if (p70028.y > m) m = p70028.y;
        if (p70028.z > m) m = p70028.z;
        p70027 = m;
        p70028 = m > 0.0 ? GeVector(p70028.x * (1.0 / m), p70028.y * (1.0 / m), p70028.z * (1.0 / m))
                         : GeVector(0.0, 0.0, 0.0);
        // The glow values of these files were already read around the reflex table, and the record
        // has nothing more that is read here.
        return true;
    }

    // From version 7500 on, the glow block and the two reals after it follow the settings at every
    // level.
    if (!LensGlowBlock::Read(lens.glow, f, level)) return false;
    ReadReal(f, p50000);
    ReadReal(f, p70027);
    if (level >= 5) ReadInt(f, sizePreset);
    if (level >= 6) {
        int32_t hasProfile = 0;
        f.ReadBool(hasProfile);
        const LightServices& s = g_lightServices;
        // Without the profile's reader the record stays unread; the object
        // skips the rest of its chunk.
        if (hasProfile != 0 && s.newProfile != nullptr && s.readProfile != nullptr) {
            // The previous profile goes first, so when reading fails the light has no profile
            // rather than an outdated one.
            SetIesProfile(nullptr);
            IESLight* profile = s.newProfile();
            if (profile == nullptr) return false;
            if (s.readProfile(*profile, f)) {
                iesProfile = profile;
            } else if (s.deleteProfile != nullptr) {
                s.deleteProfile(profile);
            }
        }
    }
    return true;
}

// Turns the values of old files into container entries and current members. The members must
// already be read, and the order matters: p70000 is tested for the second gradient before it is
// set to 1. Without an owner the container entries are skipped and the members are still
// converted.
void LightObjectData::ConvertBefore9420(const GeVector& colourA, const GeVector& colourB, const GeVector& colourC,
                                        double factorM, double factorV)
{
    GeContainer* data = OwnerData();
    if (data != nullptr) {
        // Truncated towards zero, kept inside the int32 range.
        const double samples = std::clamp(std::trunc(factorV * 100.0), -2147483648.0, 2147483647.0);
        // A factor of 0.5 gives 50 samples; 0.1 gives 10, which is raised to 16.
        data->SetInt32(kContainerSpotSamples, std::max(int32_t(samples), int32_t(16)));
    }
    // The gradients that replace the old colours A, B and C (empty while
    // gradients are not available).
    GeValue gradient = p90019 != 0 ? TwoKnotGradient(colourC, color) : PlainGradient();
    if (data != nullptr && gradient.GetType() == kGradientDataId) data->SetValue(kContainerGradientA, gradient);
    // The second gradient uses colours A and B when p70000 is set, and C and the light's colour
    // when only p90019 is. With neither set, the plain gradient made above is stored here as well.
    if (p70000 != 0 || p90019 != 0) {
        const bool own = p70000 != 0;
        gradient = TwoKnotGradient(own ? colourA : colourC, own ? colourB : color);
    }
    if (data != nullptr && gradient.GetType() == kGradientDataId) data->SetValue(kContainerGradientB, gradient);
    // A factor of 2 with brightness 1 gives p70019 = 0.5 and brightness 2. A factor of 0 has no
    // reciprocal, so p70019 keeps the value read, while the brightness becomes 0. The sign of a
    // negative factor survives only in the brightness.
    if (factorM != 0.0) p70019 = 1.0 / std::fabs(factorM);
    p70000 = 1;
    brightness = brightness * factorM;
}

} // namespace Tessarine::c4dfile
