/*
 * Builds, copies, compares and stores a curve made of knots with tangents, and does the same for a
 * small value of a scale and a unit. A curve owns its knot array, and knotCount has to match that
 * array, since the loops index by it. The free functions add null checks around the class methods,
 * and the adapters near the end wrap them in untyped signatures for the custom data tables.
 * Reading depends on a level that decides which parts of the record are present, while writing
 * produces a single layout.
 */
#include "sdk/c4dfile/SplineCurveData.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace Tessarine::c4dfile
{

namespace
{

// Smallest bytes a knot takes in a curve record (bool and vector of
// singles), for checking a knot count against the bytes left.
constexpr int64_t kKnotBytesInFile = 2;

// Exact comparison without tolerance: a rounding difference in the last bit counts as a change,
// and a vector containing NaN is not even equal to itself.
bool SameVector(const GeVector& a, const GeVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The lengths are compared first so that the index in the loop is valid for both strings.
bool SameText(const GeString& a, const GeString& b)
{
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetChar(i) != b.GetChar(i)) return false;
    return true;
}

} // namespace

// The formula is just carried along as text here: it is copied, compared and stored, but the knots
// are not computed from it.
SplineCurveData::SplineCurveData() : formula(u"sin(x * pi)", -1) {}

SplineCurveData::~SplineCurveData()
{
    HostFree(knots);
}

// Replaces the knots with n cleared ones. For n of 0 or less nothing is replaced, and the result
// tells whether knots already exist. When memory runs out the old knots are gone and the curve is
// left with a null array and a count of 0.
bool SplineCurveData::AllocateKnots(int32_t n)
{
    // A single knot would make MakeDefaultCurve divide by n - 1 = 0.
    if (n == 1) n = 2;
    if (n <= 0) return knots != nullptr;
    HostFree(knots);
    knotCount = 0;
    knots = static_cast<SplineKnot*>(HostAllocClear(int64_t(n) * int64_t(sizeof(SplineKnot))));
    if (knots == nullptr) return false;
    // Puts the one-based position into the upper 16 bits: the first knot gets 65536, the third
    // 196608. The shift is done unsigned because i + 1 from 32768 on would overflow a signed int.
    for (int32_t i = 0; i < n; ++i) knots[i].idWord = int32_t(uint32_t(i + 1) << 16);
    knotCount = n;
    return true;
}

// Samples the absolute value of a cosine over half a period, so the curve falls from yMax to yMin
// in the middle and climbs back. It uses the current ranges, so SetRanges has to come first.
bool SplineCurveData::MakeDefaultCurve(int32_t n)
{
    if (!AllocateKnots(n)) return false;
    // AllocateKnots may have settled on another count: 1 becomes 2, and 0 keeps the knots already
    // there.
    n = knotCount;
    const double dx = xMax - xMin;
    const double dy = yMax - yMin;
    const double pi = std::numbers::pi;
    for (int32_t j = 0; j < n; ++j) {
        SplineKnot& k = knots[j];
        const double u = double(j) / double(n - 1);
        // Still in the unit square at this point: with nine knots, the third has u = 0.25 and y =
        // 0.7071.
        k.point = GeVector(u, std::fabs(std::cos(u * pi)), 0.0);
        k.mode = 0;
        // With an odd count one knot lands exactly on u = 0.5, where the absolute cosine has a
        // sharp corner. Its tangents therefore both point upward, one to each side, instead of
        // forming a straight line. For dx = 100 and dy = 1 they are (-5, 0.157) and (5, 0.157).
        if (n % 2 == 1 && j == n / 2) {
            const double rise = std::sin(u * pi) * pi * 0.05 * dy;
            k.leftTangent = GeVector(-0.05 * dx, rise, 0.0);
            k.rightTangent = GeVector(0.05 * dx, rise, 0.0);
        } else {
            // s is the slope of the absolute cosine: negative in the falling half, positive in the
            // rising one. The tangent follows that slope and shortens as knots are added. For n =
            // 9, dx = 100 and the knot at u = 0.25, the left tangent is about (-2.78, 0.062) and
            // the right one its exact opposite.
            const double s = std::sin(u * pi) * (u < 0.5 ? -pi : pi);
            const double t = (5.0 / n) * -0.05;
            const double v = s * -0.05 * (5.0 / n);
            k.leftTangent = GeVector(t * dx, v * dy, 0.0);
            k.rightTangent = GeVector(-k.leftTangent.x, -k.leftTangent.y, -k.leftTangent.z);
        }
        // The unit values are mapped to the ranges last, and y is scaled from the cosine stored
        // above. The tangents are offsets, so they were scaled by dx and dy without adding xMin or
        // yMin.
        k.point.x = dx * u + xMin;
        k.point.y = dy * k.point.y + yMin;
    }
    return true;
}

// Mirrors the curve about the middle between its lowest and highest knot, not about the middle of
// yMin and yMax, so the knots keep their extent. With knots from 0.2 to 1.0, a y of 0.5 becomes
// 0.7. Tangents are relative to their knot and just change sign.
void SplineCurveData::FlipVertically()
{
    if (knots == nullptr || knotCount <= 0) return;
    double high = knots[0].point.y;
    double low = high;
    for (int32_t i = 1; i < knotCount; ++i) {
        high = std::max(high, knots[i].point.y);
        low = std::min(low, knots[i].point.y);
    }
    for (int32_t i = 0; i < knotCount; ++i) {
        knots[i].point.y = high + low - knots[i].point.y;
        knots[i].leftTangent.y = -knots[i].leftTangent.y;
        knots[i].rightTangent.y = -knots[i].rightTangent.y;
    }
}

// Sets the limits without checking or moving existing knots; build the curve afterwards if it
// should fit them. The second set of limits, xMin2 to yMax2, is not affected.
void SplineCurveData::SetRanges(double newXMin, double newXMax, double newXStep, double newYMin, double newYMax,
                                double newYStep)
{
    xMin = newXMin;
    xMax = newXMax;
    xStep = newXStep;
    yMin = newYMin;
    yMax = newYMax;
    yStep = newYStep;
    rangesSet = 1;
}

// Makes a deep copy, so both curves can be freed independently. If there is no memory for the
// knots, the curve ends up with none, while the other fields are still taken over.
void SplineCurveData::Assign(const SplineCurveData& source)
{
    // Needed because the next step frees the knots, which would be the source's own.
    if (&source == this) return;
    HostFree(knots);
    knotCount = 0;
    if (source.knots != nullptr && source.knotCount > 0) {
        knots = static_cast<SplineKnot*>(HostAlloc(int64_t(source.knotCount) * int64_t(sizeof(SplineKnot))));
        if (knots != nullptr) {
            // Copies raw bytes, so SplineKnot must not gain a member that owns memory. As this
            // fills the whole block, it is allocated without clearing.
            std::memcpy(static_cast<void*>(knots), source.knots, size_t(source.knotCount) * sizeof(SplineKnot));
            knotCount = source.knotCount;
        }
    }
    headValue = source.headValue;
    xMin = source.xMin;
    yMin = source.yMin;
    xMax = source.xMax;
    yMax = source.yMax;
    xStep = source.xStep;
    yStep = source.yStep;
    xMin2 = source.xMin2;
    yMin2 = source.yMin2;
    xMax2 = source.xMax2;
    yMax2 = source.yMax2;
    flagA = source.flagA;
    flagB = source.flagB;
    flagC = source.flagC;
    rangesSet = source.rangesSet;
    formula = source.formula;
    converted = source.converted;
    flagD = source.flagD;
}

// A null on either side counts as different, even when both are null. The counts are compared
// before the loop, which indexes both arrays with the count of a.
bool SplineCurveData::IsDifferent(const SplineCurveData* a, const SplineCurveData* b)
{
    if (a == nullptr || b == nullptr) return true;
    if (a->knotCount != b->knotCount || a->headValue != b->headValue) return true;
    for (int32_t i = 0; i < a->knotCount; ++i) {
        const SplineKnot& p = a->knots[i];
        const SplineKnot& q = b->knots[i];
        if (!SameVector(p.point, q.point) || !SameVector(p.leftTangent, q.leftTangent) ||
            !SameVector(p.rightTangent, q.rightTangent) || p.idWord != q.idWord || p.flag != q.flag ||
            p.mode != q.mode)
            return true;
    }
    return a->xMin != b->xMin || a->yMin != b->yMin || a->xMax != b->xMax || a->yMax != b->yMax ||
           a->xStep != b->xStep || a->yStep != b->yStep || a->xMin2 != b->xMin2 || a->yMin2 != b->yMin2 ||
           a->xMax2 != b->xMax2 || a->yMax2 != b->yMax2 || a->flagA != b->flagA || a->flagB != b->flagB ||
           a->flagC != b->flagC || a->rangesSet != b->rangesSet || !SameText(a->formula, b->formula) ||
           a->converted != b->converted || a->flagD != b->flagD;
}

// Gives null instead of throwing when memory runs out. The result is to be released with
// FreeSplineCurveData.
SplineCurveData* NewSplineCurveData()
{
    return new (std::nothrow) SplineCurveData;
}

void FreeSplineCurveData(SplineCurveData* curve)
{
    delete curve;
}

bool CopySplineCurveData(const SplineCurveData* source, SplineCurveData* destination)
{
    if (source == nullptr || destination == nullptr) return false;
    destination->Assign(*source);
    return true;
}

// Writes the layout ReadSplineCurveData expects for levels above 8, and stops at the first failed
// write. The points come in one run and the tangents in a later one, with the formula between
// them. The steps xStep and yStep and flagD are not part of the record, so a curve that is read
// keeps the ones it had.
bool WriteSplineCurveData(const SplineCurveData* curve, HyperFile& file)
{
    if (curve == nullptr) return false;
    const int32_t n = curve->knots != nullptr ? curve->knotCount : 0;
    if (!file.WriteInt32(n) || !file.WriteReal(curve->headValue)) return false;
    // The constant 1, the run of zeros after it and the zero after the tangents fill places in the
    // record that the reader consumes and drops. Leaving one out would shift everything behind it.
    for (int32_t i = 0; i < n; ++i)
        if (!file.WriteBool(1) || !file.WriteVector(curve->knots[i].point)) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!file.WriteInt32(0)) return false;
    if (!file.WriteString(curve->formula)) return false;
    for (int32_t i = 0; i < n; ++i) {
        const SplineKnot& k = curve->knots[i];
        if (!file.WriteBool(k.flag) || !file.WriteVector(k.leftTangent) || !file.WriteVector(k.rightTangent) ||
            !file.WriteInt32(k.idWord) || !file.WriteInt32(k.mode))
            return false;
    }
    return file.WriteInt32(0) && file.WriteInt32(curve->rangesSet) && file.WriteReal(curve->xMin) &&
           file.WriteReal(curve->xMax) && file.WriteReal(curve->yMin) && file.WriteReal(curve->yMax) &&
           file.WriteReal(curve->xMin2) && file.WriteReal(curve->xMax2) && file.WriteReal(curve->yMin2) &&
           file.WriteReal(curve->yMax2) && file.WriteBool(curve->flagA) && file.WriteBool(curve->flagB) &&
           file.WriteBool(curve->flagC) && file.WriteBool(curve->converted);
}

// Each level adds to the record: points from 1, a number per knot from 2, the formula from 4,
// tangents from 5, ranges from 6, three flags from 7 and converted from 8. Fields absent at a
// lower level keep the curve's previous values unless set here. The old knots are dropped early,
// so a failure part way leaves the curve partly read.
bool ReadSplineCurveData(SplineCurveData* curve, HyperFile& file, int32_t level)
{
    if (curve == nullptr) return false;
    int32_t n = 0;
    if (!file.ReadInt32(n) || !file.ReadReal(curve->headValue)) return false;
    HostFree(curve->knots);
    curve->knotCount = 0;
    // Rejects an impossible count before memory is requested for it: 1000 knots need at least 2000
    // remaining bytes. The product is formed in 64 bits so that a huge count cannot wrap around
    // and pass.
    if (n < 0 || int64_t(n) * kKnotBytesInFile > file.GetBytesLeft()) {
        file.SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    if (n > 0) {
        // Cleared memory matters here, because at levels up to 4 no tangents follow and they have
        // to be zero.
        curve->knots = static_cast<SplineKnot*>(HostAllocClear(int64_t(n) * int64_t(sizeof(SplineKnot))));
        if (curve->knots == nullptr) {
            file.SetError(C4D_FILE_OUT_OF_MEMORY);
            return false;
        }
        curve->knotCount = n;
    }
    SplineKnot* k = curve->knots;
    if (level >= 1) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t ignored = 0;
            if (!file.ReadBool(ignored) || !file.ReadVector(k[i].point)) return false;
        }
    }
    if (level >= 2) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t ignored = 0;
            if (!file.ReadInt32(ignored)) return false;
        }
    }
    // Gives knots from these levels the same numbering as AllocateKnots.
    if (level < 3)
        for (int32_t i = 0; i < n; ++i) k[i].idWord = int32_t(uint32_t(i + 1) << 16);
    // Emptied explicitly, since a new curve would otherwise keep the sin(x * pi) text from its
    // constructor.
    if (level < 4) curve->formula = GeString();
    else if (!file.ReadString(curve->formula)) return false;
    if (level > 4) {
        for (int32_t i = 0; i < n; ++i) {
            if (!file.ReadBool(k[i].flag) || !file.ReadVector(k[i].leftTangent) ||
                !file.ReadVector(k[i].rightTangent) || !file.ReadInt32(k[i].idWord) || !file.ReadInt32(k[i].mode))
                return false;
        }
        int32_t trailing = 0;
        if (!file.ReadInt32(trailing)) return false;
    }
    if (level > 5) {
        // The same field changed width: up to level 8 it is stored as a bool, from 9 on as a
        // 32-bit integer. Reading the wrong width would misplace the ranges that follow.
        const bool ok = level <= 8 ? file.ReadBool(curve->rangesSet) : file.ReadInt32(curve->rangesSet);
        if (!ok || !file.ReadReal(curve->xMin) || !file.ReadReal(curve->xMax) || !file.ReadReal(curve->yMin) ||
            !file.ReadReal(curve->yMax) || !file.ReadReal(curve->xMin2) || !file.ReadReal(curve->xMax2) ||
            !file.ReadReal(curve->yMin2) || !file.ReadReal(curve->yMax2))
            return false;
    }
    if (level >= 7 && (!file.ReadBool(curve->flagA) || !file.ReadBool(curve->flagB) || !file.ReadBool(curve->flagC)))
        return false;
    if (level >= 8 && !file.ReadBool(curve->converted)) return false;
    const int32_t version = file.GetFileVersion();
    // Has to follow the read of converted, as it overrides the stored value. File versions 1 to
    // 12605 force it to 1, and so does a headValue below 1.0 in any version; a version of 0 alone
    // does not.
    if ((version >= 1 && version <= 12605) || curve->headValue < 1.0) curve->converted = 1;
    return true;
}

bool UnitScaleValue::IsDifferent(const UnitScaleValue* a, const UnitScaleValue* b)
{
    if (a == nullptr || b == nullptr) return true;
    return a->scale != b->scale || a->unit != b->unit;
}

UnitScaleValue* NewUnitScaleValue()
{
    return new (std::nothrow) UnitScaleValue;
}

void FreeUnitScaleValue(UnitScaleValue* value)
{
    delete value;
}

bool CopyUnitScaleValue(const UnitScaleValue* source, UnitScaleValue* destination)
{
    if (source == nullptr || destination == nullptr) return false;
    *destination = *source;
    return true;
}

// The chain stops at the first failure, so a null value touches nothing, and a failed unit read
// leaves the new scale in place.
bool ReadUnitScaleValue(UnitScaleValue* value, HyperFile& file)
{
    return value != nullptr && file.ReadReal(value->scale) && file.ReadInt32(value->unit);
}

bool WriteUnitScaleValue(const UnitScaleValue* value, HyperFile& file)
{
    return value != nullptr && file.WriteReal(value->scale) && file.WriteInt32(value->unit);
}

// ---------------------------------------------------------------- custom data operations

namespace
{

// The adapters from here on cast the untyped pointers back to the type their data id stands for,
// so the functions of one type must not be mixed with those of the other in a table.
void* CreateCurve() { return NewSplineCurveData(); }
void ReleaseCurve(void* object) { FreeSplineCurveData(static_cast<SplineCurveData*>(object)); }
int32_t CopyCurve(const void* source, void* destination, TransArray*)
{
    return CopySplineCurveData(static_cast<const SplineCurveData*>(source), static_cast<SplineCurveData*>(destination));
}
// Turns the sense around: the table's comparison gives 1 for equal, whereas IsDifferent gives true
// for different. Two null pointers therefore yield 0.
int32_t CompareCurve(const void* first, const void* second)
{
    return !SplineCurveData::IsDifferent(static_cast<const SplineCurveData*>(first),
                                         static_cast<const SplineCurveData*>(second));
}
int32_t ReadCurve(void* object, HyperFile& file, int32_t level)
{
    return ReadSplineCurveData(static_cast<SplineCurveData*>(object), file, level);
}
int32_t WriteCurve(const void* object, HyperFile& file)
{
    return WriteSplineCurveData(static_cast<const SplineCurveData*>(object), file);
}

void* CreateUnitScale() { return NewUnitScaleValue(); }
void ReleaseUnitScale(void* object) { FreeUnitScaleValue(static_cast<UnitScaleValue*>(object)); }
int32_t CopyUnitScale(const void* source, void* destination, TransArray*)
{
    return CopyUnitScaleValue(static_cast<const UnitScaleValue*>(source), static_cast<UnitScaleValue*>(destination));
}
int32_t CompareUnitScale(const void* first, const void* second)
{
    return !UnitScaleValue::IsDifferent(static_cast<const UnitScaleValue*>(first),
                                        static_cast<const UnitScaleValue*>(second));
}
// The level is ignored because this record has one layout, a real followed by an integer.
int32_t ReadUnitScale(void* object, HyperFile& file, int32_t) { return ReadUnitScaleValue(static_cast<UnitScaleValue*>(object), file); }
int32_t WriteUnitScale(const void* object, HyperFile& file)
{
    return WriteUnitScaleValue(static_cast<const UnitScaleValue*>(object), file);
}

} // namespace

// The entries are matched by position: id, create, release, copy, compare, read, write. Copy and
// compare, or read and write, have to stay in their places.
CustomDataType SplineCurveDataType()
{
    return CustomDataType{kSplineCurveDataId, CreateCurve, ReleaseCurve, CopyCurve, CompareCurve, ReadCurve, WriteCurve};
}

CustomDataType UnitScaleDataType()
{
    return CustomDataType{kUnitScaleDataId, CreateUnitScale, ReleaseUnitScale, CopyUnitScale, CompareUnitScale,
                          ReadUnitScale, WriteUnitScale};
}

} // namespace Tessarine::c4dfile
