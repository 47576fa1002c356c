#pragma once
// Animation keys as handed between the animation curves and their users: FbxAnimKeyData, a time, a value, a packed
// attribute word and the tangent data, and FbxAnimKeyHolder, the polymorphic holder around it.
//
// Attribute word: interpolation in 0xE (2 constant, 4 linear, 8 cubic); tangent field in 0x7F00 (0x100 automatic
// or, on constant keys, the constant mode bit; 0x200 TCB; 0x800 break; 0x2000 the flag of cubic automatic keys);
// tangent visibility in 0x300000; weighted mode in 0x3000000; velocity mode in 0x30000000.
//
// Tangent data of a cubic key: two slopes (for TCB keys tension and continuity), two 16-bit weights and two 16-bit
// velocities, each stored as value x 9999 (for TCB keys the two weight words hold the bias as a float). Weights are
// clamped to 1.0001e-4 .. 0.99; velocities saturate at the limits of 16 bits.

#include <cstdint>

namespace Tessarine::fbx {

inline constexpr uint32_t kFbxKeyInterpolationMask = 0x0000000Eu;
inline constexpr uint32_t kFbxKeyInterpolationConstant = 0x2u;
inline constexpr uint32_t kFbxKeyInterpolationLinear = 0x4u;
inline constexpr uint32_t kFbxKeyInterpolationCubic = 0x8u;
inline constexpr uint32_t kFbxKeyConstantBit = 0x00000100u;
inline constexpr uint32_t kFbxKeyTangentMask = 0x00007F00u;
inline constexpr uint32_t kFbxKeyTangentFieldMask = 0x00000F00u;
inline constexpr uint32_t kFbxKeyTangentAuto = 0x00000100u;
inline constexpr uint32_t kFbxKeyTangentTcb = 0x00000200u;
inline constexpr uint32_t kFbxKeyTangentBreak = 0x00000800u;
inline constexpr uint32_t kFbxKeyTangentCubicAutoFlag = 0x00002000u;
inline constexpr uint32_t kFbxKeyVisibilityMask = 0x00300000u;
inline constexpr uint32_t kFbxKeyWeightedMask = 0x03000000u;
inline constexpr uint32_t kFbxKeyVelocityMask = 0x30000000u;

// A weight of one third in both words (3333 each).
inline constexpr int16_t kFbxKeyDefaultWeight = 3333;
inline constexpr float kFbxKeyWeightMin = 1.0001e-4f;
inline constexpr float kFbxKeyWeightMax = 0.99f;

struct FbxAnimKeyData {
    int64_t time = 0;
    float value = 0.0f;
    uint32_t flags = kFbxKeyInterpolationCubic | kFbxKeyTangentAuto | kFbxKeyTangentCubicAutoFlag;
    // Right and next-left slope; tension and continuity on TCB keys.
    float data[2] = {0.0f, 0.0f};
    // Right and next-left weight x 9999; on TCB keys these four bytes hold the bias.
    int16_t weight[2] = {kFbxKeyDefaultWeight, kFbxKeyDefaultWeight};
    // Right and next-left velocity x 9999.
    int16_t velocity[2] = {0, 0};

    bool IsCubic() const { return (flags & kFbxKeyInterpolationMask) == kFbxKeyInterpolationCubic; }
    // A cubic key whose tangent field is TCB.
    bool IsTcb() const { return IsCubic() && (flags & kFbxKeyTangentFieldMask) == kFbxKeyTangentTcb; }
    float ReadBias() const;
    void WriteBias(float bias);
    // Weighted mode and velocity mode cleared, weights 3333, velocities 0.
    void ResetWeightedState();

    // Fills the record in one call: the weighted state is reset when a non-cubic key becomes cubic; the tangent
    // field takes the mode's bits 0x7F00 (with 0x2000 added for a cubic key whose mode has 0x100); the weights are
    // clamped, the velocities saturated (a NaN weight keeps the default, a NaN velocity stores 0); visibility is
    // cleared.
    void Fill(int64_t time, float value, uint32_t interpolation, uint32_t tangentMode, float data0, float data1,
              uint32_t weightedMode, float rightWeight, float nextLeftWeight, float rightVelocity,
              float nextLeftVelocity);
    // A cubic TCB key.
    void FillTcb(int64_t time, float value, float tension, float continuity, float bias);
};

// value x 9999 as stored in a weight word: clamped to 1.0001e-4 .. 0.99 first (false for NaN, word unchanged).
bool FbxKeyStoreWeight(int16_t& word, float weight);
// value x 9999 as stored in a velocity word, saturated at the 16-bit limits (false for NaN, word unchanged).
bool FbxKeyStoreVelocity(int16_t& word, float velocity);
// The weight setter of the curves: for index 2 (right) or 3 (next left) only, false otherwise and for NaN. The
// weight is limited to 0.99; below 0.010001 the matching slope is scaled by weight x 9999 / stored word; the word
// stored is max(1, int(weight x 9999)).
bool FbxAnimKeyWeightSetter(int index, float weight, FbxAnimKeyData& data);

class FbxAnimKeyHolder {
public:
    // A default holder (time 0, value 0, cubic with tangent field 0x2100, slopes 0, weights one third,
    // velocities 0) in the library's heap; a copy of a holder.
    static FbxAnimKeyHolder* Create();
    static FbxAnimKeyHolder* Create(const FbxAnimKeyHolder& other);
    // Ends a holder made by Create; nothing for null.
    static void Destroy(FbxAnimKeyHolder* holder);

    FbxAnimKeyHolder() = default;
    FbxAnimKeyHolder(const FbxAnimKeyHolder& other) = default;
    FbxAnimKeyHolder& operator=(const FbxAnimKeyHolder& other) = default;
    virtual ~FbxAnimKeyHolder() = default;

    // The time through the other's ReadTime and this one's WriteTime, then the value, flags and tangent words.
    virtual void AssignFrom(const FbxAnimKeyHolder& other);
    // A cubic key with the automatic tangent field 0x2100, slopes 0, weights one third, velocities 0, visibility
    // cleared.
    virtual void MakeCubic(int64_t time, float value);
    // A cubic TCB key: tension and continuity in the slopes, the bias in the weight words.
    virtual void MakeTcb(int64_t time, float value, float tension, float continuity, float bias);
    virtual float ReadValue() const;
    virtual void WriteValue(float value);
    virtual uint32_t ReadInterpolation() const;
    // Making a non-cubic key cubic resets its weighted state.
    virtual void WriteInterpolation(uint32_t interpolation);
    // flags & 0x7F00 with the upper flags, flags & 0x0F00 without.
    virtual uint32_t ReadTangentField(bool includeFlags) const;
    virtual void WriteTangentField(uint32_t field);
    virtual uint32_t ReadWeightedMode() const;
    // Within mask & 0x3000000 the bits come from the mode.
    virtual void WriteWeightedMode(uint32_t mode, uint32_t mask);
    virtual bool WriteWeightAdjustingSlope(int index, float weight);
    virtual uint32_t ReadVelocityMode() const;
    virtual void WriteVelocityMode(uint32_t mode, uint32_t mask);
    virtual bool ReadConstantBit() const;
    virtual void WriteConstantBit(bool set);
    // TCB keys: 0 tension, 1 continuity, 2 bias. Other keys: 0 and 1 the slopes, 2 and 3 the weights, 4 and 5
    // the velocities (words / 9999). 0 for any other index.
    virtual float ReadTangentDatum(int index) const;
    // The same places; false (nothing written) for any other index and, on weights and velocities, for NaN.
    // Weights are clamped, velocities saturated.
    virtual bool WriteTangentDatum(int index, float value);
    virtual void WriteTangentVisibility(uint32_t visibility);
    virtual uint32_t ReadTangentVisibility() const;
    virtual void WriteBreak(bool set);
    virtual bool ReadBreak() const;
    virtual int64_t ReadTime() const;
    virtual void WriteTime(int64_t time);

    const FbxAnimKeyData& GetData() const { return mData; }
    FbxAnimKeyData& GetData() { return mData; }

private:
    FbxAnimKeyData mData;
};

// The three key-implementation callbacks of the animation curves, installed by the manager's class registration.
// The animation-curve module keeps them; until it exists they are kept here.
using FbxCurveKeyCreateHook = FbxAnimKeyHolder* (*)();
using FbxCurveKeyCopyHook = FbxAnimKeyHolder* (*)(const FbxAnimKeyHolder& other);
using FbxCurveKeyDeleteHook = void (*)(FbxAnimKeyHolder* holder);

struct FbxCurveKeyHooks {
    static void SetCreate(FbxCurveKeyCreateHook hook);
    static void SetCopy(FbxCurveKeyCopyHook hook);
    static void SetDelete(FbxCurveKeyDeleteHook hook);
    static FbxCurveKeyCreateHook GetCreate();
    static FbxCurveKeyCopyHook GetCopy();
    static FbxCurveKeyDeleteHook GetDelete();
};

// Installs the holder's Create, copying Create and Destroy as the curves' key hooks.
void FbxInstallKeyHolderHooks();

} // namespace Tessarine::fbx
