// Animation key record: defaults, the tangent datum table on cubic and TCB keys (clamped weights, saturated
// velocities, refused indices), the weighted-state reset, the weight setter and the registration hooks.

#include "sdk/fbx/core/FbxAnimKeyRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Tessarine::fbx;

namespace {

constexpr float kKeyNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kKeyInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(FbxAnimKeyRecordTest, DefaultHolder)
{
    FbxAnimKeyHolder* holder = FbxAnimKeyHolder::Create();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ReadTime(), 0);
    EXPECT_EQ(holder->ReadValue(), 0.0f);
    // 0x2108 is interpolation 8 plus the tangent field 0x2100. Bit 0x2000 shows when the field is
    // read with true and is left out with false.
    EXPECT_EQ(holder->GetData().flags, 0x2108u);
    EXPECT_EQ(holder->ReadInterpolation(), 8u);
    EXPECT_EQ(holder->ReadTangentField(true), 0x2100u);
    EXPECT_EQ(holder->ReadTangentField(false), 0x100u);
    EXPECT_TRUE(holder->ReadConstantBit());
    EXPECT_FALSE(holder->ReadBreak());
    uint32_t weightWords = 0;
    // Copies both 16-bit weights at once. 0x0D05 is 3333, the default in each half, and reading
    // divides it by 9999 to give about one third.
    std::memcpy(&weightWords, holder->GetData().weight, sizeof(weightWords));
    EXPECT_EQ(weightWords, 0x0D050D05u);
    EXPECT_FLOAT_EQ(holder->ReadTangentDatum(2), 3333.0f / 9999.0f);
    EXPECT_FLOAT_EQ(holder->ReadTangentDatum(3), 3333.0f / 9999.0f);
    EXPECT_EQ(holder->ReadTangentDatum(4), 0.0f);
    EXPECT_EQ(holder->ReadTangentDatum(5), 0.0f);
    FbxAnimKeyHolder::Destroy(holder);
    FbxAnimKeyHolder::Destroy(nullptr);
}

TEST(FbxAnimKeyRecordTest, TangentDatumTableOnCubicKeys)
{
    // A write multiplies weights and velocities by 9999 and drops the fraction: 0.25 gives 2499.75
    // and stores 2499. Slopes, at indices 0 and 1, come back as they went in.
    struct Row {
        int index;
        float value;
        bool accepted;
        int stored; // the word written (weights 2..3, velocities 4..5); -1 for slopes and refused writes
        float readBack;
    };
    // Weights are limited before they are scaled, so infinity ends at 0.99, while velocities stop
    // at the ends of a signed 16-bit word: 4.0 would need 39996 and stores 32767. NaN has no
    // nearest limit and is refused.
    const Row rows[] = {
            {0, -2.5f, true, -1, -2.5f},
            {1, 1e30f, true, -1, 1e30f},
            {2, 1.5f, true, 9899, 9899.0f / 9999.0f}, // clamped to 0.99
            {3, 0.0f, true, 1, 1.0f / 9999.0f},       // clamped to 1.0001e-4
            {2, -4.0f, true, 1, 1.0f / 9999.0f},
            {3, 0.5f, true, 4999, 4999.0f / 9999.0f},
            {3, kKeyInf, true, 9899, 9899.0f / 9999.0f},
            {4, 0.25f, true, 2499, 2499.0f / 9999.0f},
            {5, -1.0f, true, -9999, -1.0f},
            {4, 3.2769f, true, 32765, 32765.0f / 9999.0f},
            {4, 4.0f, true, 32767, 32767.0f / 9999.0f}, // saturated, not wrapped
            {5, -100.0f, true, -32768, -32768.0f / 9999.0f},
            {4, kKeyInf, true, 32767, 32767.0f / 9999.0f},
            {5, -kKeyInf, true, -32768, -32768.0f / 9999.0f},
            {2, kKeyNaN, false, -1, 0.0f},
            {4, kKeyNaN, false, -1, 0.0f},
            {6, 1.0f, false, -1, 0.0f},
            {-1, 1.0f, false, -1, 0.0f},
            {1000000, 1.0f, false, -1, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "index " << row.index << " value " << row.value);
        FbxAnimKeyHolder holder;
        const FbxAnimKeyData before = holder.GetData();
        EXPECT_EQ(holder.WriteTangentDatum(row.index, row.value), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(0, std::memcmp(&before, &holder.GetData(), sizeof(before))) << "a refused write changes nothing";
            // After a refused write, an index from 0 to 5 still reads its default, and an index
            // outside that range reads as 0. The readBack column isn't used for these rows.
            EXPECT_EQ(holder.ReadTangentDatum(row.index),
                      row.index >= 0 && row.index < 6 ? FbxAnimKeyHolder().ReadTangentDatum(row.index) : 0.0f);
            continue;
        }
        if (row.index >= 2 && row.index <= 3) {
            EXPECT_EQ(holder.GetData().weight[row.index - 2], row.stored);
        }
        if (row.index >= 4) {
            EXPECT_EQ(holder.GetData().velocity[row.index - 4], row.stored);
        }
        EXPECT_FLOAT_EQ(holder.ReadTangentDatum(row.index), row.readBack);
    }
}

TEST(FbxAnimKeyRecordTest, TcbKeysKeepTheirParametersExactly)
{
    FbxAnimKeyHolder holder;
    // The key starts linear with a velocity mode set, so MakeTcb has to change the interpolation
    // and clear the mode itself.
    holder.WriteInterpolation(kFbxKeyInterpolationLinear);
    holder.WriteVelocityMode(kFbxKeyVelocityMask, kFbxKeyVelocityMask);
    holder.MakeTcb(77, 2.0f, 0.25f, -0.5f, 0.1f);
    EXPECT_EQ(holder.ReadTime(), 77);
    EXPECT_EQ(holder.ReadInterpolation(), kFbxKeyInterpolationCubic);
    EXPECT_EQ(holder.ReadTangentField(true), kFbxKeyTangentTcb);
    EXPECT_EQ(holder.ReadVelocityMode(), 0u) << "a key made cubic drops its velocity mode";
    EXPECT_EQ(holder.ReadTangentDatum(0), 0.25f);
    EXPECT_EQ(holder.ReadTangentDatum(1), -0.5f);
    EXPECT_EQ(holder.ReadTangentDatum(2), 0.1f);

    // On a TCB key index 2 holds a plain float, so nothing is clamped or rounded: 1.5 exceeds the
    // 0.99 limit of a cubic weight, and 3.0e-39, below the smallest normal float, survives too.
    const float exact[] = {1.5f, -123.456f, 3.0e-39f, kKeyInf};
    for (float value : exact) {
        EXPECT_TRUE(holder.WriteTangentDatum(2, value));
        EXPECT_EQ(holder.ReadTangentDatum(2), value);
    }
    // Indices 3 to 5 have no place on a TCB key: refused, and the record stays as it was.
    const FbxAnimKeyData before = holder.GetData();
    for (int index : {3, 4, 5, 6, -1}) {
        EXPECT_FALSE(holder.WriteTangentDatum(index, 9.0f)) << index;
        EXPECT_EQ(holder.ReadTangentDatum(index), 0.0f) << index;
    }
    EXPECT_EQ(0, std::memcmp(&before, &holder.GetData(), sizeof(before)));

    FbxAnimKeyData data;
    data.FillTcb(5, 1.0f, 0.1f, 0.2f, 0.3f);
    EXPECT_TRUE(data.IsTcb());
    EXPECT_EQ(data.ReadBias(), 0.3f);
}

TEST(FbxAnimKeyRecordTest, InterpolationChangesResetTheWeightedState)
{
    FbxAnimKeyHolder holder;
    holder.WriteTangentDatum(2, 0.5f);
    holder.WriteTangentDatum(4, 0.2f);
    holder.WriteWeightedMode(kFbxKeyWeightedMask, kFbxKeyWeightedMask);
    holder.WriteInterpolation(kFbxKeyInterpolationCubic); // cubic to cubic keeps everything
    EXPECT_EQ(holder.GetData().weight[0], 4999);
    EXPECT_EQ(holder.ReadWeightedMode(), kFbxKeyWeightedMask);

    holder.WriteInterpolation(kFbxKeyInterpolationLinear);
    EXPECT_EQ(holder.GetData().weight[0], 4999) << "leaving cubic keeps the words";
    // The reset comes on entering cubic from another interpolation: the weight 4999 returns to
    // 3333, the velocity 1999 to 0, and the weighted mode is cleared. Weights meant to last must
    // be written after this call.
    holder.WriteInterpolation(kFbxKeyInterpolationCubic);
    EXPECT_EQ(holder.GetData().weight[0], 3333);
    EXPECT_EQ(holder.GetData().velocity[0], 0);
    EXPECT_EQ(holder.ReadWeightedMode(), 0u);

    holder.WriteTangentVisibility(0x300000);
    holder.WriteTangentDatum(5, 0.3f);
    // Unlike WriteInterpolation, MakeCubic resets a key that is already cubic; even the visibility
    // bits go, leaving the default flags.
    holder.MakeCubic(10, 4.0f);
    EXPECT_EQ(holder.GetData().flags, 0x2108u);
    EXPECT_EQ(holder.GetData().velocity[1], 0);
    EXPECT_EQ(holder.ReadValue(), 4.0f);

    // Masked mode writes touch only their own bits.
    holder.WriteWeightedMode(0x01000000, 0x01000000);
    // The first argument is the value and the second the mask. 0x01000000 lies outside the mask
    // and stays, so with 0x02000000 added the mode reads 0x03000000.
    holder.WriteWeightedMode(0xFFFFFFFF, 0x02000000 | 0x8);
    EXPECT_EQ(holder.ReadWeightedMode(), 0x03000000u);
    EXPECT_EQ(holder.ReadInterpolation(), 8u);
    holder.WriteVelocityMode(0x10000000, 0x30000000);
    EXPECT_EQ(holder.ReadVelocityMode(), 0x10000000u);
    holder.WriteBreak(true);
    EXPECT_TRUE(holder.ReadBreak());
    EXPECT_EQ(holder.ReadTangentField(false), 0x900u);
    // All ones are written, yet outside 0x7F00 the flags stay at 0x13000008: velocity 0x10000000,
    // weighted 0x03000000 and interpolation 8.
    holder.WriteTangentField(0xFFFFFFFF);
    EXPECT_EQ(holder.GetData().flags & ~0x7F00u, 0x13000008u);
}

TEST(FbxAnimKeyRecordTest, FillClampsWeightsAndSaturatesVelocities)
{
    FbxAnimKeyData data;
    // Old flags are planted so that the exact comparison below shows Fill replacing the whole
    // word, velocity mode included.
    data.flags = kFbxKeyInterpolationLinear | kFbxKeyVelocityMask;
    // Weight 2.0 is clamped to 0.99 and stored as 9899; velocity 10 would need 99990 and saturates
    // at 32767; velocity -0.5 scales to -4999.5 and loses its fraction toward zero. A NaN weight,
    // which WriteTangentDatum refuses, becomes the default here.
    data.Fill(9, 1.0f, kFbxKeyInterpolationCubic, kFbxKeyTangentAuto, 0.5f, -0.5f, 0x01000000, 2.0f, kKeyNaN, 10.0f,
              -0.5f);
    EXPECT_EQ(data.time, 9);
    EXPECT_EQ(data.flags, kFbxKeyInterpolationCubic | 0x2100u | 0x01000000u);
    EXPECT_EQ(data.weight[0], 9899);
    EXPECT_EQ(data.weight[1], 3333) << "a NaN weight keeps the default";
    EXPECT_EQ(data.velocity[0], 32767);
    EXPECT_EQ(data.velocity[1], -4999);

    // The same tangent mode on a linear key gives 0x100, without the 0x2000 that the cubic key
    // above received.
    data.Fill(9, 1.0f, kFbxKeyInterpolationLinear, kFbxKeyTangentAuto, 0, 0, 0, 0.5f, 0.5f, 0, 0);
    EXPECT_EQ(data.flags, kFbxKeyInterpolationLinear | 0x100u) << "no cubic flag on linear keys";
}

TEST(FbxAnimKeyRecordTest, WeightSetterAdjustsTheSlopeOfSmallWeights)
{
    FbxAnimKeyHolder holder;
    holder.WriteTangentDatum(0, 2.0f);
    holder.WriteTangentDatum(1, 3.0f);
    EXPECT_TRUE(holder.WriteWeightAdjustingSlope(2, 0.5f));
    EXPECT_EQ(holder.GetData().weight[0], 4999);
    EXPECT_EQ(holder.ReadTangentDatum(0), 2.0f);
    // Index 3 pairs with slope 1. The stored 1 stands for a smaller weight than asked, so the
    // slope grows by the lost factor 1.49985, from 3 to 4.49955, and slope times weight stays
    // 0.00045.
    EXPECT_TRUE(holder.WriteWeightAdjustingSlope(3, 0.00015f)); // 1.49985 x 9999 stores 1
    EXPECT_EQ(holder.GetData().weight[1], 1);
    EXPECT_FLOAT_EQ(holder.ReadTangentDatum(1), 3.0f * 0.00015f * 9999.0f);
    EXPECT_TRUE(holder.WriteWeightAdjustingSlope(2, 5.0f));
    EXPECT_EQ(holder.GetData().weight[0], 9899);
    EXPECT_FALSE(holder.WriteWeightAdjustingSlope(4, 0.5f));
    EXPECT_FALSE(holder.WriteWeightAdjustingSlope(2, kKeyNaN));
}

TEST(FbxAnimKeyRecordTest, CopiesAndHooks)
{
    FbxAnimKeyHolder source;
    // The time needs more than 32 bits, so a copy that narrowed it would fail the checks below.
    source.MakeTcb(123456789012345, -1.0f, 0.1f, 0.2f, 0.3f);
    source.WriteTangentVisibility(0x100000);
    FbxAnimKeyHolder* copy = FbxAnimKeyHolder::Create(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(0, std::memcmp(&copy->GetData(), &source.GetData(), sizeof(FbxAnimKeyData)));
    FbxAnimKeyHolder::Destroy(copy);

    // The hooks have to be installed before the functions they return are called. Keys made
    // through them belong to the caller and go back through the delete hook.
    FbxInstallKeyHolderHooks();
    FbxAnimKeyHolder* made = FbxCurveKeyHooks::GetCreate()();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetData().flags, 0x2108u);
    FbxAnimKeyHolder* copied = FbxCurveKeyHooks::GetCopy()(source);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ReadTime(), 123456789012345);
    EXPECT_EQ(copied->ReadTangentDatum(2), 0.3f);
    FbxCurveKeyHooks::GetDelete()(made);
    FbxCurveKeyHooks::GetDelete()(copied);
}
