// The colour effect layers: their fields, channels and file orders.
#include "sdk/c4dfile/BlendLayers.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <algorithm>

namespace Tessarine::c4dfile
{

namespace
{

// Effect layers describe most of their member variables in a table of id, kind and address, which
// GetFields fills on request. The shared BlendEffect code walks that table to copy, compare, get
// and set fields, so an effect needs little code of its own. Channels are a second way to the same
// fields: GetChannelSpec turns a channel number into a field id with optional limits. The file
// order is independent of both, and each ReadData must match its WriteData. The colorize gradient
// and the transform vectors need nested addresses, so those two classes answer these channels
// themselves and pass the others to the base.
constexpr const char* kEffectSource = "source\\blendlayers";

// The address is untyped, so the kind must match the real type of the variable. Bool shares the
// Int case because flags are kept as int32_t.
GeValue ValueOf(const BlendField& field)
{
    switch (field.kind) {
    case BlendFieldKind::Int:
    case BlendFieldKind::Bool: return GeValue(*static_cast<const int32_t*>(field.place));
    case BlendFieldKind::Float: return GeValue(*static_cast<const double*>(field.place));
    case BlendFieldKind::Vector: return GeValue(*static_cast<const GeVector*>(field.place));
    }
    return GeValue();
}

// Converts the value to the kind of the field but applies no limits; those belong to SetChannel.
void StoreField(const BlendField& field, const GeValue& value)
{
    switch (field.kind) {
    case BlendFieldKind::Int: *static_cast<int32_t*>(field.place) = BlendIntOf(value); break;
    // Flags are normalised to 0 or 1: a value of 5 is stored as 1, while 0.5 is first cut to the
    // integer 0 and stored as 0.
    case BlendFieldKind::Bool: *static_cast<int32_t*>(field.place) = BlendIntOf(value) != 0 ? 1 : 0; break;
    case BlendFieldKind::Float: *static_cast<double*>(field.place) = BlendNumberOf(value); break;
    case BlendFieldKind::Vector:
        // A vector field has no conversion from numbers, so a value of another type leaves it as
        // it was.
        if (value.GetType() == ValueVector) *static_cast<GeVector*>(field.place) = value.GetVector();
        break;
    }
}

// Looks at the kind of a alone, so both descriptors must come from the same slot of the same
// effect type.
bool FieldsEqual(const BlendField& a, const BlendField& b)
{
    switch (a.kind) {
    case BlendFieldKind::Int:
    case BlendFieldKind::Bool: return *static_cast<const int32_t*>(a.place) == *static_cast<const int32_t*>(b.place);
    // An exact comparison without tolerance: the smallest change of a number makes the layers
    // differ.
    case BlendFieldKind::Float: return *static_cast<const double*>(a.place) == *static_cast<const double*>(b.place);
    case BlendFieldKind::Vector:
        return IsEqual(*static_cast<const GeVector*>(a.place), *static_cast<const GeVector*>(b.place));
    }
    return false;
}

// The kind of the source decides how both addresses are used, so callers must pair descriptors of
// equal kind.
void CopyField(const BlendField& from, const BlendField& to)
{
    switch (from.kind) {
    case BlendFieldKind::Int:
    case BlendFieldKind::Bool: *static_cast<int32_t*>(to.place) = *static_cast<const int32_t*>(from.place); break;
    case BlendFieldKind::Float: *static_cast<double*>(to.place) = *static_cast<const double*>(from.place); break;
    case BlendFieldKind::Vector:
        *static_cast<GeVector*>(to.place) = *static_cast<const GeVector*>(from.place);
        break;
    }
}

// Every read is attempted; the result says whether all succeeded.
class FieldReader
{
public:
    // Keeps a reference, so the file must outlive the reader. The calls return the reader itself,
    // which lets ReadData spell out the file order as one chain.
    explicit FieldReader(HyperFile& file) : m_file(file) {}
    FieldReader& Real(double& v)
    {
        // The read stands left of && so that it runs even after an earlier failure; swapped, the
        // remaining reads would be skipped. The same holds for the other methods.
        m_ok = m_file.ReadReal(v) && m_ok;
        return *this;
    }
    FieldReader& Int(int32_t& v)
    {
        m_ok = m_file.ReadInt32(v) && m_ok;
        return *this;
    }
    FieldReader& Bool(int32_t& v)
    {
        m_ok = m_file.ReadBool(v) && m_ok;
        return *this;
    }
    FieldReader& Vector(GeVector& v)
    {
        m_ok = m_file.ReadVector(v) && m_ok;
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    HyperFile& m_file;
    // Starts true and can only drop to false, so one failed read anywhere in the chain decides the
    // result.
    bool m_ok = true;
};

} // namespace

// ---------------------------------------------------------------- base

const BlendField* BlendEffect::FindField(int32_t id, BlendField* fields, int32_t count) const
{
    // The result points into the caller's array and is valid only as long as that array. With
    // duplicate ids the first entry would win.
    for (int32_t i = 0; i < count; ++i)
        if (fields[i].id == id) return &fields[i];
    return nullptr;
}

bool BlendEffect::CopyTo(BlendLayer* destination, TransArray*) const
{
    auto* dest = dynamic_cast<BlendEffect*>(destination);
    // The cast accepts any effect, so the type numbers are compared too. This also keeps Clip and
    // Clamp apart, which share one class.
    if (dest == nullptr || dest->GetType() != GetType()) return false;
    // The base fields are copied before the field tables are compared, so a false result further
    // down can leave the destination partly changed.
    CopyBaseTo(*dest);
    BlendField mine[kMaxFields];
    BlendField theirs[kMaxFields];
    const int32_t count = ConstFields(mine);
    if (dest->GetFields(theirs) != count) return false;
    // Fields are paired by index, not by id, which works because both layers have the same type
    // and so list their fields in the same order.
    for (int32_t i = 0; i < count; ++i) CopyField(mine[i], theirs[i]);
    return true;
}

bool BlendEffect::IsDifferent(const BlendLayer* other) const
{
    // The base test also covers a null pointer and a different type, so the code below can pair
    // the two tables by index.
    if (BlendLayer::IsDifferent(other)) return true;
    const auto* effect = dynamic_cast<const BlendEffect*>(other);
    if (effect == nullptr) return true;
    BlendField mine[kMaxFields];
    BlendField theirs[kMaxFields];
    const int32_t count = ConstFields(mine);
    if (effect->ConstFields(theirs) != count) return true;
    for (int32_t i = 0; i < count; ++i)
        if (!FieldsEqual(mine[i], theirs[i])) return true;
    return false;
}

bool BlendEffect::GetParameter(int32_t id, GeValue& out) const
{
    // Base ids are tried first, so an effect field that reused one of them could not be reached.
    if (BlendLayer::GetParameter(id, out)) return true;
    BlendField fields[kMaxFields];
    // The table is filled while the arguments are evaluated, before FindField starts to search it.
    const BlendField* field = FindField(id, fields, ConstFields(fields));
    if (field == nullptr) return false;
    out = ValueOf(*field);
    return true;
}

// Stores the value without limits: a brightness of 5.0 set here stays 5.0, while the same value
// sent through channel 0 becomes 1.0.
bool BlendEffect::SetParameter(int32_t id, const GeValue& value)
{
    if (BlendLayer::SetParameter(id, value)) return true;
    BlendField fields[kMaxFields];
    const BlendField* field = FindField(id, fields, GetFields(fields));
    if (field == nullptr) return false;
    StoreField(*field, value);
    return true;
}

// For an unknown channel both out and flags stay untouched; the missing handled bit is how the
// caller learns that nothing answered.
void BlendEffect::GetChannel(int32_t channel, const ParameterId&, GeValue& out, int32_t& flags) const
{
    BlendChannel spec;
    if (!GetChannelSpec(channel, spec)) return;
    BlendField fields[kMaxFields];
    // The spec names its field by id, so reordering the table in GetFields does not disturb the
    // channels.
    const BlendField* field = FindField(spec.id, fields, ConstFields(fields));
    if (field == nullptr) return;
    out = ValueOf(*field);
    flags |= kBlendChannelHandled;
}

// Writes through the field table like SetParameter, but applies the limits of the channel when its
// spec asks for them.
void BlendEffect::SetChannel(int32_t channel, const ParameterId&, const GeValue& value, int32_t& flags)
{
    BlendChannel spec;
    if (!GetChannelSpec(channel, spec)) return;
    BlendField fields[kMaxFields];
    const BlendField* field = FindField(spec.id, fields, GetFields(fields));
    if (field == nullptr) return;
    if (field->kind == BlendFieldKind::Float) {
        // With limits of -1 and 1, for example, a contrast of 3.0 is stored as 1.0 and -0.4 passes
        // unchanged.
        const double v = BlendNumberOf(value);
        *static_cast<double*>(field->place) = spec.clamped ? std::clamp(v, spec.low, spec.high) : v;
    } else if (field->kind == BlendFieldKind::Vector) {
        StoreField(*field, value);
    } else {
        // Integers are limited as doubles because the spec holds its limits that way: 300
        // posterize levels become 255.0 and then 255.
        const int32_t v = BlendIntOf(value);
        *static_cast<int32_t*>(field->place) =
            spec.clamped ? int32_t(std::clamp(double(v), spec.low, spec.high)) : v;
    }
    flags |= kBlendChannelHandled;
}

// ---------------------------------------------------------------- B/C/G

BlendEffectBC::BlendEffectBC() : BlendEffect(kBlendEffectBC, "B/C/G", 0) {}

// The returned count must equal the number of slots filled, since callers loop up to it, and the
// ids must be the ones GetChannelSpec refers to.
int32_t BlendEffectBC::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Float, &brightness};
    fields[1] = {2001, BlendFieldKind::Float, &contrast};
    fields[2] = {2002, BlendFieldKind::Float, &gamma};
    return 3;
}

bool BlendEffectBC::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    switch (channel) {
    case 0: spec = {2000, true, -1.0, 1.0}; return true;
    case 1: spec = {2001, true, -1.0, 1.0}; return true;
    // The lower limit of 0.1 keeps the channel from producing a zero or negative gamma.
    case 2: spec = {2002, true, 0.1, 10.0}; return true;
    default: return false;
    }
}

// The list level is ignored because these three numbers are stored the same way at every level.
bool BlendEffectBC::ReadData(HyperFile& file, int32_t)
{
    return FieldReader(file).Real(brightness).Real(contrast).Real(gamma).Ok();
}

// Stops at the first failed write, unlike the reader, which attempts every field.
bool BlendEffectBC::WriteData(HyperFile& file) const
{
    return file.WriteReal(brightness) && file.WriteReal(contrast) && file.WriteReal(gamma);
}

// ---------------------------------------------------------------- HLS

BlendEffectHSL::BlendEffectHSL() : BlendEffect(kBlendEffectHSL, "HLS", 0) {}

int32_t BlendEffectHSL::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Float, &hue};
    fields[1] = {2001, BlendFieldKind::Float, &saturation};
    fields[2] = {2002, BlendFieldKind::Float, &lightness};
    fields[3] = {2003, BlendFieldKind::Bool, &colorize};
    return 4;
}

// The limits of hue and saturation depend on the current colorize flag, so the order in which
// channels are set matters.
bool BlendEffectHSL::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    const bool absolute = colorize != 0;
    switch (channel) {
    // A hue of 270 is kept while colorize is on but cut to 180 while it is off. Switching the flag
    // does not adjust a hue that is already stored.
    case 0: spec = absolute ? BlendChannel{2000, true, 0.0, 360.0} : BlendChannel{2000, true, -180.0, 180.0}; return true;
    case 1: spec = absolute ? BlendChannel{2001, true, 0.0, 1.0} : BlendChannel{2001, true, -1.0, 1.0}; return true;
    case 2: spec = {2002, true, -1.0, 1.0}; return true;
    // With the clamped flag false, the two zeros are placeholders that SetChannel ignores.
    case 3: spec = {2003, false, 0.0, 0.0}; return true;
    default: return false;
    }
}

bool BlendEffectHSL::ReadData(HyperFile& file, int32_t)
{
    return FieldReader(file).Real(hue).Real(saturation).Real(lightness).Bool(colorize).Ok();
}

bool BlendEffectHSL::WriteData(HyperFile& file) const
{
    return file.WriteReal(hue) && file.WriteReal(saturation) && file.WriteReal(lightness) && file.WriteBool(colorize);
}

// ---------------------------------------------------------------- posterize

BlendEffectPosterize::BlendEffectPosterize() : BlendEffect(kBlendEffectPosterize, "Posterize", 0) {}

int32_t BlendEffectPosterize::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Int, &levels};
    fields[1] = {2001, BlendFieldKind::Float, &width};
    return 2;
}

// Channel numbers run against the field ids here: channel 0 drives field 2001 and channel 1 drives
// field 2000.
bool BlendEffectPosterize::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    switch (channel) {
    case 0: spec = {2001, true, 0.0, 1.0}; return true;
    case 1: spec = {2000, true, 1.0, 255.0}; return true;
    default: return false;
    }
}

// The width comes first in the file although it is second in the field table; WriteData uses the
// same order.
bool BlendEffectPosterize::ReadData(HyperFile& file, int32_t)
{
    return FieldReader(file).Real(width).Int(levels).Ok();
}

bool BlendEffectPosterize::WriteData(HyperFile& file) const
{
    return file.WriteReal(width) && file.WriteInt32(levels);
}

// ---------------------------------------------------------------- colorize

BlendEffectColorize::BlendEffectColorize() : BlendEffect(kBlendEffectColorize, "Colorize", 0)
{
    // The gradient is set up here, but a constructor cannot report failure. CreateLayer therefore
    // asks IsValid afterwards and drops the layer if no gradient is there.
    gradient.InitType(kGradientDataId);
}

bool BlendEffectColorize::IsValid() const
{
    return gradient.GetType() == kGradientDataId && gradient.GetCustomData(kGradientDataId) != nullptr;
}

// Id 2001 is left out because it is the gradient, a whole GeValue that no field kind describes.
// The parameter methods below handle it.
int32_t BlendEffectColorize::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Int, &input};
    fields[1] = {2002, BlendFieldKind::Bool, &cycle};
    fields[2] = {2003, BlendFieldKind::Bool, &flag2003};
    return 3;
}

// Channel 1 is missing because GetChannel and SetChannel treat the gradient themselves. The cycle
// flag can be reached as a parameter but has no channel.
bool BlendEffectColorize::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    switch (channel) {
    case 0: spec = {2000, true, 0.0, 6.0}; return true;
    case 2: spec = {2003, false, 0.0, 0.0}; return true;
    default: return false;
    }
}

bool BlendEffectColorize::CopyTo(BlendLayer* destination, TransArray* table) const
{
    auto* dest = dynamic_cast<BlendEffectColorize*>(destination);
    // The shared fields are copied first, so a gradient failure below returns false with these
    // already changed.
    if (dest == nullptr || !BlendEffect::CopyTo(destination, table)) return false;
    if (!IsValid()) return false;
    // The gradient is copied into a temporary, so that a failed copy leaves the old gradient of
    // the destination in place.
    GeValue copy;
    if (!gradient.CopyTo(copy, table) || copy.GetType() != kGradientDataId) return false;
    dest->gradient = std::move(copy);
    return true;
}

bool BlendEffectColorize::IsDifferent(const BlendLayer* other) const
{
    if (BlendEffect::IsDifferent(other)) return true;
    const auto* colorize = dynamic_cast<const BlendEffectColorize*>(other);
    return colorize == nullptr || !gradient.IsEqual(colorize->gradient);
}

// A looser test than IsDifferent: type, name and the cycle flag must agree, while input and the
// gradient itself may differ.
bool BlendEffectColorize::IsSame(const BlendLayer* other, int32_t flag) const
{
    if (!BlendLayer::IsSame(other, flag)) return false;
    const auto* colorize = dynamic_cast<const BlendEffectColorize*>(other);
    return colorize != nullptr && colorize->cycle == cycle;
}

bool BlendEffectColorize::GetParameter(int32_t id, GeValue& out) const
{
    if (id == 2001) {
        out = gradient;
        return true;
    }
    return BlendEffect::GetParameter(id, out);
}

bool BlendEffectColorize::SetParameter(int32_t id, const GeValue& value)
{
    if (id == 2001) {
        // Refusing other types keeps the member a gradient at all times, which IsValid, the
        // channels and the file code rely on.
        if (value.GetType() != kGradientDataId) return false;
        gradient = value;
        return true;
    }
    return BlendEffect::SetParameter(id, value);
}

namespace
{

// The gradient's channel path: (1000, gradient) then the caller's levels.
ParameterId GradientPath(const ParameterId& levels)
{
    // Puts one level in front of the caller's, so two levels become three. With no levels the path
    // addresses the gradient as a whole.
    ParameterId path(1000, kGradientDataId);
    for (int32_t i = 0; i < levels.GetDepth(); ++i) path.Append(levels.GetLevel(i));
    return path;
}

} // namespace

void BlendEffectColorize::GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const
{
    if (channel != 1) {
        BlendEffect::GetChannel(channel, levels, out, flags);
        return;
    }
    // Marked as handled before the lookup: a bad path is reported as a failure but still counts as
    // answered.
    flags |= kBlendChannelHandled;
    // Nested paths are resolved by containers, so the gradient is placed in a temporary one under
    // the id that GradientPath starts with.
    GeContainer holder;
    holder.SetValue(1000, gradient);
    if (!holder.GetParameterValue(GradientPath(levels), out)) C4D_REPORT_FAILURE(kEffectSource);
}

void BlendEffectColorize::SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value,
                                     int32_t& flags)
{
    if (channel != 1) {
        BlendEffect::SetChannel(channel, levels, value, flags);
        return;
    }
    flags |= kBlendChannelHandled;
    // The change is made inside a temporary container and copied back at the end, so a failed path
    // leaves the member unchanged.
    GeContainer holder;
    holder.SetValue(1000, gradient);
    if (!holder.SetParameterValue(GradientPath(levels), value)) {
        C4D_REPORT_FAILURE(kEffectSource);
        return;
    }
    // This reference points into the holder, so the gradient must be taken over before the holder
    // goes out of scope.
    const GeValue& changed = holder.GetValue(1000);
    if (changed.GetType() == kGradientDataId) gradient = changed;
}

bool BlendEffectColorize::ReadData(HyperFile& file, int32_t level)
{
    bool ok = file.ReadInt32(input);
    GeContainer holder;
    ok = file.ReadContainer(holder, true) && ok;
    ok = file.ReadBool(cycle) && ok;
    // The flag exists in the file from list level 1 on. Reading it at level 0 would consume bytes
    // of whatever follows.
    if (level > 0) ok = file.ReadBool(flag2003) && ok;
    else flag2003 = 0;
    // The file container uses id 1, not the 1000 of the channel path, and must match WriteData.
    const GeValue& read = holder.GetValue(1);
    // Without a gradient the layer is unusable, so this fails even if every read succeeded;
    // ReadRecord then deletes the layer.
    if (read.GetType() != kGradientDataId) return false;
    gradient = read;
    return ok;
}

bool BlendEffectColorize::WriteData(HyperFile& file) const
{
    GeContainer holder;
    holder.SetValue(1, gradient);
    // The last flag is written whatever the list level, so the list around this layer must be
    // stored with a level above 0 to be read back correctly.
    return file.WriteInt32(input) && file.WriteContainer(holder) && file.WriteBool(cycle) && file.WriteBool(flag2003);
}

// ---------------------------------------------------------------- clamp and clip

BlendEffectRange::BlendEffectRange(int32_t type)
    : BlendEffect(type, type == kBlendEffectClip ? "Clip" : "Clamp", 0)
{
}

// Clip and Clamp share fields, channels and file layout; only the type number and the name tell
// them apart.
int32_t BlendEffectRange::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Float, &low};
    fields[1] = {2001, BlendFieldKind::Float, &high};
    return 2;
}

// Each bound is limited on its own and not against the other, so low may end up above high.
bool BlendEffectRange::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    switch (channel) {
    case 0: spec = {2000, true, 0.0, 1000.0}; return true;
    case 1: spec = {2001, true, 0.0, 1000.0}; return true;
    default: return false;
    }
}

bool BlendEffectRange::ReadData(HyperFile& file, int32_t)
{
    return FieldReader(file).Real(low).Real(high).Ok();
}

bool BlendEffectRange::WriteData(HyperFile& file) const
{
    return file.WriteReal(low) && file.WriteReal(high);
}

// ---------------------------------------------------------------- distort

BlendEffectDistorter::BlendEffectDistorter() : BlendEffect(kBlendEffectDistorter, "Distort", 1) {}

// This is the longest table in use here. kMaxFields must be at least 7, because callers pass
// arrays of that size and nothing checks the bound.
int32_t BlendEffectDistorter::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Int, &noise};
    fields[1] = {2001, BlendFieldKind::Float, &strength};
    fields[2] = {2002, BlendFieldKind::Float, &scale};
    fields[3] = {2003, BlendFieldKind::Float, &octaves};
    fields[4] = {2004, BlendFieldKind::Float, &speed};
    fields[5] = {2005, BlendFieldKind::Bool, &wrap};
    fields[6] = {2006, BlendFieldKind::Int, &mode};
    return 7;
}

// Channels 0 to 3 map to ids 2001 to 2004. Noise, wrap and mode can be reached as parameters only.
bool BlendEffectDistorter::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    switch (channel) {
    case 0: spec = {2001, true, -1.0, 1.0}; return true;
    case 1: spec = {2002, true, 0.0, 20.0}; return true;
    case 2: spec = {2003, false, 0.0, 0.0}; return true;
    case 3: spec = {2004, false, 0.0, 0.0}; return true;
    default: return false;
    }
}

// The file order differs from the id order: mode and wrap come before scale. Changing it here or
// in WriteData alone would shift every later value.
bool BlendEffectDistorter::ReadData(HyperFile& file, int32_t)
{
    return FieldReader(file).Int(noise).Real(strength).Int(mode).Bool(wrap).Real(scale).Real(octaves).Real(speed).Ok();
}

bool BlendEffectDistorter::WriteData(HyperFile& file) const
{
    return file.WriteInt32(noise) && file.WriteReal(strength) && file.WriteInt32(mode) && file.WriteBool(wrap) &&
           file.WriteReal(scale) && file.WriteReal(octaves) && file.WriteReal(speed);
}

// ---------------------------------------------------------------- transform

BlendEffectTransform::BlendEffectTransform() : BlendEffect(kBlendEffectTransform, "Transform", 1) {}

int32_t BlendEffectTransform::GetFields(BlendField* fields)
{
    fields[0] = {2000, BlendFieldKind::Float, &angle};
    fields[1] = {2001, BlendFieldKind::Bool, &mirror};
    fields[2] = {2002, BlendFieldKind::Bool, &flip};
    fields[3] = {2003, BlendFieldKind::Vector, &scale};
    fields[4] = {2004, BlendFieldKind::Vector, &move};
    return 5;
}

// The vector channels 3 and 4 are missing because they need the level path, which a spec cannot
// express; the overrides below answer them.
bool BlendEffectTransform::GetChannelSpec(int32_t channel, BlendChannel& spec) const
{
    switch (channel) {
    case 0: spec = {2000, false, 0.0, 0.0}; return true;
    case 1: spec = {2001, false, 0.0, 0.0}; return true;
    case 2: spec = {2002, false, 0.0, 0.0}; return true;
    default: return false;
    }
}

namespace
{

// The component a vector channel's levels address: -1 the whole vector,
// 0..2 one component, 3 an address that changes nothing.
int32_t VectorComponent(const ParameterId& levels)
{
    if (levels.GetDepth() == 0) return -1;
    const ParameterLevel& first = levels.GetLevel(0);
    // For example, a float level with id 1001 gives 1, the y component. Levels below the first are
    // not looked at.
    if (first.dtype == ValueFloat && first.id >= 1000 && first.id <= 1002) return first.id - 1000;
    return 3;
}

// Returns a reference so that callers can also write through it. Anything but 0 and 1 means z, so
// callers must sort out -1 and 3 first.
double& ComponentOf(GeVector& v, int32_t component)
{
    return component == 0 ? v.x : (component == 1 ? v.y : v.z);
}

} // namespace

void BlendEffectTransform::GetChannel(int32_t channel, const ParameterId& levels, GeValue& out, int32_t& flags) const
{
    if (channel != 3 && channel != 4) {
        BlendEffect::GetChannel(channel, levels, out, flags);
        return;
    }
    flags |= kBlendChannelHandled;
    // Works on a copy, because ComponentOf needs a vector it may change and this method is const.
    GeVector v = channel == 3 ? scale : move;
    const int32_t component = VectorComponent(levels);
    if (component < 0) out = GeValue(v);
    else if (component < 3) out = GeValue(ComponentOf(v, component));
}

void BlendEffectTransform::SetChannel(int32_t channel, const ParameterId& levels, const GeValue& value,
                                      int32_t& flags)
{
    if (channel != 3 && channel != 4) {
        BlendEffect::SetChannel(channel, levels, value, flags);
        return;
    }
    flags |= kBlendChannelHandled;
    // A reference this time, so that the assignments below reach the member itself.
    GeVector& v = channel == 3 ? scale : move;
    const int32_t component = VectorComponent(levels);
    if (component < 0) {
        if (value.GetType() == ValueVector) v = value.GetVector();
    } else if (component < 3) {
        // Numbers of any supported type are accepted; a value that is not a number sets the
        // component to 0.
        ComponentOf(v, component) = BlendNumberOf(value);
    }
}

bool BlendEffectTransform::ReadData(HyperFile& file, int32_t level)
{
    FieldReader reader(file);
    reader.Real(angle).Bool(mirror).Bool(flip);
    // Lists below level 3 hold no vectors, so scale and move then keep the values they had when
    // the layer was created.
    if (level >= 3) reader.Vector(scale).Vector(move);
    return reader.Ok();
}

// Writes both vectors at any level, so the list around this layer must carry level 3 or higher for
// ReadData to expect them.
bool BlendEffectTransform::WriteData(HyperFile& file) const
{
    return file.WriteReal(angle) && file.WriteBool(mirror) && file.WriteBool(flip) && file.WriteVector(scale) &&
           file.WriteVector(move);
}

} // namespace Tessarine::c4dfile
