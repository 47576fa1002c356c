/*
 * Stores animation keys compactly: two tangent floats, weights and velocities as 16-bit
 * fixed-point words, and modes packed in a flags word. A TCB key lays its bias float over the two
 * weight words, so the meaning of those bytes follows the flags, which have to be right before a
 * tangent datum is read or written. FbxAnimKeyHolder wraps one record behind read and write calls
 * and lives in an allocated block from Create to Destroy; FbxInstallKeyHolderHooks points the
 * curve key hooks at these functions.
 */
#include "sdk/fbx/core/FbxAnimKeyRecord.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

// Fixed-point unit of the stored words: 3333 reads back as about 0.3333.
constexpr float kKeyScale = 9999.0f;

FbxCurveKeyCreateHook gCreateHook = nullptr;
FbxCurveKeyCopyHook gCopyHook = nullptr;
FbxCurveKeyDeleteHook gDeleteHook = nullptr;

FbxAnimKeyHolder* CreateDefaultHolder() { return FbxAnimKeyHolder::Create(); }
FbxAnimKeyHolder* CopyHolder(const FbxAnimKeyHolder& other) { return FbxAnimKeyHolder::Create(other); }

} // namespace

// ---- Stored words ----

bool FbxKeyStoreWeight(int16_t& word, float weight)
{
    // NaN would pass both clamp comparisons, so it is refused first and the word keeps its old
    // value.
    if (std::isnan(weight)) return false;
    const float clamped =
            weight < kFbxKeyWeightMin ? kFbxKeyWeightMin : (weight > kFbxKeyWeightMax ? kFbxKeyWeightMax : weight);
    // Computed in single precision: 1.0001e-4 stores 1 and 0.99 stores 9899.
    const float scaled = clamped * kKeyScale;
    // The cast drops the fraction: 0.5 scales to 4999.5 and stores 4999.
    word = static_cast<int16_t>(scaled);
    return true;
}

bool FbxKeyStoreVelocity(int16_t& word, float velocity)
{
    if (std::isnan(velocity)) return false;
    // Computed in single precision, then saturated into the word.
    const float scaled = velocity * kKeyScale;
    word = FbxSaturateCast<int16_t>(scaled);
    return true;
}

// Sets a weight (index 2 or 3) and corrects the matching slope, data[0] or data[1], so that slope
// times weight survives the rounding to a whole word.
bool FbxAnimKeyWeightSetter(int index, float weight, FbxAnimKeyData& data)
{
    if ((index != 2 && index != 3) || std::isnan(weight)) return false;
    if (weight > kFbxKeyWeightMax) weight = kFbxKeyWeightMax;
    const float scaled = weight * kKeyScale;
    // Below the smallest weight the slope takes the part of the weight that the word cannot hold.
    const int word = scaled < 1.0f ? 1 : static_cast<int>(scaled);
    // A weight of 0.00025 scales to about 2.5 and stores 2, so the slope grows by a factor of
    // 1.25. From 0.010001 up the word is about 100 or more, truncation costs around 1 percent at
    // most, and the slope is left alone.
    if (weight < 0.010001f) data.data[index - 2] *= scaled / static_cast<float>(word);
    data.weight[index - 2] = static_cast<int16_t>(word);
    return true;
}

// ---- FbxAnimKeyData ----

float FbxAnimKeyData::ReadBias() const
{
    float bias;
    static_assert(sizeof(weight) == sizeof(bias));
    // The two words are the raw bytes of a float here, not scaled numbers; memcpy reads them
    // without breaking the aliasing rules.
    std::memcpy(&bias, weight, sizeof(bias));
    return bias;
}

void FbxAnimKeyData::WriteBias(float bias) { std::memcpy(weight, &bias, sizeof(bias)); }

// Run when a key turns cubic, so that words left by its earlier state are not read as weights or
// velocities.
void FbxAnimKeyData::ResetWeightedState()
{
    flags &= ~(kFbxKeyWeightedMask | kFbxKeyVelocityMask);
    weight[0] = weight[1] = kFbxKeyDefaultWeight;
    velocity[0] = velocity[1] = 0;
}

void FbxAnimKeyData::Fill(int64_t keyTime, float keyValue, uint32_t interpolation, uint32_t tangentMode, float data0,
                          float data1, uint32_t weightedMode, float rightWeight, float nextLeftWeight,
                          float rightVelocity, float nextLeftVelocity)
{
    time = keyTime;
    value = keyValue;
    const uint32_t newInterpolation = interpolation & kFbxKeyInterpolationMask;
    // Tested while flags still hold the old interpolation. The weights and velocities are
    // overwritten further down, but the velocity mode is cleared only by this reset, so a key that
    // was already cubic keeps it.
    if (!IsCubic() && newInterpolation == kFbxKeyInterpolationCubic) ResetWeightedState();
    flags = (flags & ~kFbxKeyInterpolationMask) | newInterpolation;
    uint32_t tangent = tangentMode & kFbxKeyTangentMask;
    if (newInterpolation == kFbxKeyInterpolationCubic && (tangentMode & kFbxKeyTangentAuto)) {
        tangent |= kFbxKeyTangentCubicAutoFlag;
    }
    flags = (flags & ~kFbxKeyTangentMask) | tangent;
    data[0] = data0;
    data[1] = data1;
    flags = (flags & ~kFbxKeyWeightedMask) | (weightedMode & kFbxKeyWeightedMask);
    // A NaN weight or velocity falls back to the default here instead of leaving the old word.
    if (!FbxKeyStoreWeight(weight[0], rightWeight)) weight[0] = kFbxKeyDefaultWeight;
    if (!FbxKeyStoreWeight(weight[1], nextLeftWeight)) weight[1] = kFbxKeyDefaultWeight;
    if (!FbxKeyStoreVelocity(velocity[0], rightVelocity)) velocity[0] = 0;
    if (!FbxKeyStoreVelocity(velocity[1], nextLeftVelocity)) velocity[1] = 0;
    flags &= ~kFbxKeyVisibilityMask;
}

void FbxAnimKeyData::FillTcb(int64_t keyTime, float keyValue, float tension, float continuity, float bias)
{
    time = keyTime;
    value = keyValue;
    if (!IsCubic()) ResetWeightedState();
    flags = (flags & ~(kFbxKeyInterpolationMask | kFbxKeyTangentMask | kFbxKeyVisibilityMask))
            | kFbxKeyInterpolationCubic | kFbxKeyTangentTcb;
    data[0] = tension;
    data[1] = continuity;
    // Has to follow ResetWeightedState, which writes default weights into the same bytes.
    WriteBias(bias);
}

// ---- FbxAnimKeyHolder ----

FbxAnimKeyHolder* FbxAnimKeyHolder::Create()
{
    // The block comes from MemAllocate, so the object is constructed in place and must be given
    // back through Destroy, not delete. A failed allocation answers null.
    void* block = MemAllocate(sizeof(FbxAnimKeyHolder));
    return block ? ::new (block) FbxAnimKeyHolder() : nullptr;
}

FbxAnimKeyHolder* FbxAnimKeyHolder::Create(const FbxAnimKeyHolder& other)
{
    void* block = MemAllocate(sizeof(FbxAnimKeyHolder));
    if (!block) return nullptr;
    auto* holder = ::new (block) FbxAnimKeyHolder();
    holder->AssignFrom(other);
    return holder;
}

void FbxAnimKeyHolder::Destroy(FbxAnimKeyHolder* holder)
{
    if (!holder) return;
    // Finds the start of the complete object even when holder points at a base part of it. This
    // needs a living object, so it comes before the destructor.
    void* block = dynamic_cast<void*>(holder);
    holder->~FbxAnimKeyHolder();
    MemRelease(block);
}

void FbxAnimKeyHolder::AssignFrom(const FbxAnimKeyHolder& other)
{
    WriteTime(other.ReadTime());
    const FbxAnimKeyData& source = other.mData;
    mData.value = source.value;
    mData.flags = source.flags;
    // Raw copies: nothing is rescaled, and a TCB bias held in the weight words comes across
    // unchanged.
    std::memcpy(mData.data, source.data, sizeof(mData.data));
    std::memcpy(mData.weight, source.weight, sizeof(mData.weight));
    std::memcpy(mData.velocity, source.velocity, sizeof(mData.velocity));
}

void FbxAnimKeyHolder::MakeCubic(int64_t time, float value)
{
    mData.time = time;
    mData.value = value;
    if (!mData.IsCubic()) mData.ResetWeightedState();
    mData.flags = (mData.flags
                   & ~(kFbxKeyInterpolationMask | kFbxKeyTangentMask | kFbxKeyVisibilityMask | kFbxKeyWeightedMask))
                  | kFbxKeyInterpolationCubic | kFbxKeyTangentAuto | kFbxKeyTangentCubicAutoFlag;
    mData.data[0] = mData.data[1] = 0.0f;
    mData.weight[0] = mData.weight[1] = kFbxKeyDefaultWeight;
    mData.velocity[0] = mData.velocity[1] = 0;
}

void FbxAnimKeyHolder::MakeTcb(int64_t time, float value, float tension, float continuity, float bias)
{
    mData.FillTcb(time, value, tension, continuity, bias);
}

float FbxAnimKeyHolder::ReadValue() const { return mData.value; }

void FbxAnimKeyHolder::WriteValue(float value) { mData.value = value; }

uint32_t FbxAnimKeyHolder::ReadInterpolation() const { return mData.flags & kFbxKeyInterpolationMask; }

void FbxAnimKeyHolder::WriteInterpolation(uint32_t interpolation)
{
    const uint32_t newInterpolation = interpolation & kFbxKeyInterpolationMask;
    if (!mData.IsCubic() && newInterpolation == kFbxKeyInterpolationCubic) mData.ResetWeightedState();
    mData.flags = (mData.flags & ~kFbxKeyInterpolationMask) | newInterpolation;
}

uint32_t FbxAnimKeyHolder::ReadTangentField(bool includeFlags) const
{
    return mData.flags & (includeFlags ? kFbxKeyTangentMask : kFbxKeyTangentFieldMask);
}

// Stores the bits as given; unlike Fill, it does not add the cubic auto flag.
void FbxAnimKeyHolder::WriteTangentField(uint32_t field)
{
    mData.flags = (mData.flags & ~kFbxKeyTangentMask) | (field & kFbxKeyTangentMask);
}

uint32_t FbxAnimKeyHolder::ReadWeightedMode() const { return mData.flags & kFbxKeyWeightedMask; }

void FbxAnimKeyHolder::WriteWeightedMode(uint32_t mode, uint32_t mask)
{
    // Bits outside the caller's mask or outside the weighted field stay as they are; a mask of 0
    // changes nothing.
    const uint32_t bits = mask & kFbxKeyWeightedMask;
    mData.flags = (mData.flags & ~bits) | (mode & bits);
}

bool FbxAnimKeyHolder::WriteWeightAdjustingSlope(int index, float weight)
{
    return FbxAnimKeyWeightSetter(index, weight, mData);
}

uint32_t FbxAnimKeyHolder::ReadVelocityMode() const { return mData.flags & kFbxKeyVelocityMask; }

void FbxAnimKeyHolder::WriteVelocityMode(uint32_t mode, uint32_t mask)
{
    const uint32_t bits = mask & kFbxKeyVelocityMask;
    mData.flags = (mData.flags & ~bits) | (mode & bits);
}

bool FbxAnimKeyHolder::ReadConstantBit() const { return (mData.flags & kFbxKeyConstantBit) != 0; }

void FbxAnimKeyHolder::WriteConstantBit(bool set)
{
    mData.flags = set ? (mData.flags | kFbxKeyConstantBit) : (mData.flags & ~kFbxKeyConstantBit);
}

// For a TCB key, index 0 is tension, 1 continuity and 2 the bias; otherwise 0 and 1 are the
// tangent floats, 2 and 3 the weights, 4 and 5 the velocities. An index that does not apply reads
// as 0, which looks the same as a stored 0.
float FbxAnimKeyHolder::ReadTangentDatum(int index) const
{
    if (mData.IsTcb()) {
        if (index == 0 || index == 1) return mData.data[index];
        if (index == 2) return mData.ReadBias();
        return 0.0f;
    }
    switch (index) {
    case 0:
    case 1:
        return mData.data[index];
    case 2:
    case 3:
        return static_cast<float>(mData.weight[index - 2]) / kKeyScale;
    case 4:
    case 5:
        return static_cast<float>(mData.velocity[index - 4]) / kKeyScale;
    default:
        return 0.0f;
    }
}

// Set the tangent mode first, because it decides where index 2 goes: 0.5 is kept exactly as the
// bias of a TCB key but becomes the weight word 4999 otherwise. NaN is refused for weights and
// velocities and accepted for the values kept as floats.
bool FbxAnimKeyHolder::WriteTangentDatum(int index, float value)
{
    if (mData.IsTcb()) {
        if (index == 0 || index == 1) {
            mData.data[index] = value;
            return true;
        }
        if (index == 2) {
            mData.WriteBias(value);
            return true;
        }
        return false;
    }
    switch (index) {
    case 0:
    case 1:
        mData.data[index] = value;
        return true;
    case 2:
    case 3:
        return FbxKeyStoreWeight(mData.weight[index - 2], value);
    case 4:
    case 5:
        return FbxKeyStoreVelocity(mData.velocity[index - 4], value);
    default:
        return false;
    }
}

void FbxAnimKeyHolder::WriteTangentVisibility(uint32_t visibility)
{
    mData.flags = (mData.flags & ~kFbxKeyVisibilityMask) | (visibility & kFbxKeyVisibilityMask);
}

uint32_t FbxAnimKeyHolder::ReadTangentVisibility() const { return mData.flags & kFbxKeyVisibilityMask; }

void FbxAnimKeyHolder::WriteBreak(bool set)
{
    mData.flags = set ? (mData.flags | kFbxKeyTangentBreak) : (mData.flags & ~kFbxKeyTangentBreak);
}

bool FbxAnimKeyHolder::ReadBreak() const { return (mData.flags & kFbxKeyTangentBreak) != 0; }

int64_t FbxAnimKeyHolder::ReadTime() const { return mData.time; }

void FbxAnimKeyHolder::WriteTime(int64_t time) { mData.time = time; }

// ---- Curve key hooks ----

void FbxCurveKeyHooks::SetCreate(FbxCurveKeyCreateHook hook) { gCreateHook = hook; }
void FbxCurveKeyHooks::SetCopy(FbxCurveKeyCopyHook hook) { gCopyHook = hook; }
void FbxCurveKeyHooks::SetDelete(FbxCurveKeyDeleteHook hook) { gDeleteHook = hook; }
FbxCurveKeyCreateHook FbxCurveKeyHooks::GetCreate() { return gCreateHook; }
FbxCurveKeyCopyHook FbxCurveKeyHooks::GetCopy() { return gCopyHook; }
FbxCurveKeyDeleteHook FbxCurveKeyHooks::GetDelete() { return gDeleteHook; }

// Sets all three together, so that holders made through the create and copy hooks are released by
// the matching Destroy.
void FbxInstallKeyHolderHooks()
{
    FbxCurveKeyHooks::SetCreate(&CreateDefaultHolder);
    FbxCurveKeyHooks::SetCopy(&CopyHolder);
    FbxCurveKeyHooks::SetDelete(&FbxAnimKeyHolder::Destroy);
}

} // namespace Tessarine::fbx
