/*
 * Turns IES photometric text into a table of light values over vertical and horizontal angles, and
 * evaluates, stores and assigns that table. LoadFile looks for a marker in the file's head,
 * rewinds and hands the file to IesReader, whose ReadHeader collects the texts and passes on to
 * ReadPhotometry at the TILT line. ReadPhotometry sizes the profile through AllocateArrays, fills
 * it, scales the values and ends with UpdateTotals, because evaluation divides by the peak found
 * there. Evaluate and UpdateTotals share EvaluateWith, so single lookups and the sampled total
 * follow the same interpolation. ApplyIesProfile gives a light its own clone and converts the
 * sizes from metres to document units.
 */
#include "sdk/c4dfile/IESLight.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/LightObjectData.h"
#include "sdk/c4dfile/ParameterId.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/SplineCurveData.h"
#include "sdk/c4dfile/ValueSupport.h"

#include "platform/os/FileSystem.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kIesSource = "source\\c4d_file";
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
// A fixed seed starts the sampling in UpdateTotals from the same state on each call, so that
// recomputing an unchanged profile does not shift its total.
constexpr int32_t kIesSeed = 117641;
// Tied to the constant factor at the end of UpdateTotals, which already contains the division by
// 65536. The two have to change together.
constexpr int32_t kIesSamples = 65536;
constexpr int32_t kLightObjectType = 5102;

double* AllocDoubles(int32_t count)
{
    // A block even for no entries, so that a present array never reads as
    // a failed allocation.
    const int64_t bytes = int64_t(count > 0 ? count : 1) * int64_t(sizeof(double));
    return static_cast<double*>(HostAllocClear(bytes));
}

bool IsAscending(const double* a, int32_t n)
{
    // Equal neighbours pass. The negated comparison makes an angle that is no number fail the
    // test, which sends such an array to the plain scan in FirstAbove.
    for (int32_t i = 1; i < n; ++i)
        if (!(a[i - 1] <= a[i])) return false;
    return true;
}

// How the index of an angle is found in one angle array: by a scan, or on
// ascending arrays from a guess made as if the angles were evenly spaced,
// corrected by a short walk and, failing that, by a binary search. Every way
// finds the same index.
struct AngleSearch {
    bool sorted = false;
    double first = 0.0;
    // Array entries per degree. Zero means that no even spacing could be derived, and FirstAbove
    // then goes straight to the binary search.
    double inverseStep = 0.0;
};

// Describes the array as it stands now, so changed angles need a new AngleSearch. With 37 angles
// from 0 to 180 the inverse step is 36 / 180 = 0.2 entries per degree. A null array comes out as
// unsorted; EvaluateWith returns before searching in that case.
AngleSearch MakeAngleSearch(const double* a, int32_t n)
{
    AngleSearch search;
    search.sorted = a && IsAscending(a, n);
    // The strict comparison keeps a zero range, as with one angle or all angles equal, out of the
    // division below.
    if (search.sorted && n > 1 && a[n - 1] > a[0]) {
        search.first = a[0];
        search.inverseStep = double(n - 1) / (a[n - 1] - a[0]);
    }
    return search;
}

// The first index i in 1..n-1 with a[i] - base > x; n when there is none.
int32_t FirstAbove(const double* a, int32_t n, double base, double x, const AngleSearch& search)
{
    // Without ascending order the condition may switch back and forth along the array, so only a
    // scan from the front finds the first match.
    if (!search.sorted) {
        for (int32_t i = 1; i < n; ++i)
            if (a[i] - base > x) return i;
        return n;
    }
    // On ascending angles "a[i] - base > x" is false up to the answer and
    // true from it on.
    int32_t low = 1;
    // Here n stands for "no angle lies above", which is also what the scan returns.
    int32_t high = n;
    if (search.inverseStep > 0.0) {
        const double at = (x + base - search.first) * search.inverseStep;
        // The guess is kept within 1..n-1 so that a[guess] can be read. The upper limit is tested
        // on the double, before the cast, so a large position never reaches the conversion. For
        // angles 0, 10, ... 90 and x = 25, at is 2.5 and the guess is 3; a[3] = 30 is above and
        // a[2] = 20 is not, so 3 is returned at once.
        const int32_t guess = at >= double(n - 1) ? n - 1 : (at > 0.0 ? int32_t(at) + 1 : 1);
        if (a[guess] - base > x) {
            // The guess itself satisfies the condition, so the answer is there or lower. Two steps
            // down cover nearly even spacing; if they don't reach the boundary, high still bounds
            // the binary search.
            high = guess;
            for (int32_t k = 0; k < 2 && high > 1 && a[high - 1] - base > x; ++k) --high;
            if (high == 1 || !(a[high - 1] - base > x)) return high;
        } else {
            // The guess fails the condition, so the answer lies beyond it, and low may skip it.
            low = guess + 1;
            for (int32_t k = 0; k < 2 && low < n && !(a[low] - base > x); ++k) ++low;
            if (low == n || a[low] - base > x) return low;
        }
    }
    // Entries from 1 up to low - 1 are known not to be above, and high is either above or n. Both
    // halves keep this, so the loop ends on the first index above.
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (a[mid] - base > x)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// At the ends of the angle range this repeats the end row as its own neighbour, which turns the
// slope there into a one-sided difference.
int32_t ClampIndex(int32_t i, int32_t n) { return i < 0 ? 0 : (i > n - 1 ? n - 1 : i); }

// The cubic segment of one column of values between lo and hi.
double ColumnValue(const IESLight& p, int32_t c, int32_t lo, int32_t hi, int32_t lo2, int32_t hi2, double dV,
                   double h)
{
    // A cubic Hermite segment: it meets the stored values at both ends and takes its end slopes
    // from the rows around them, so neighbouring segments join without a kink. The slopes are per
    // degree and are multiplied by dV because h runs from 0 to 1.
    const double* V = p.verticalAngles;
    const double spanBefore = V[hi] - V[lo2];
    const double spanAfter = V[hi2] - V[lo];
    // Rows at the same angle give no slope; the tangent is then flat instead of a division by
    // zero.
    const double m0 = spanBefore > 0.0 ? (p.GetValue(hi, c) - p.GetValue(lo2, c)) / spanBefore * dV : 0.0;
    const double m1 = spanAfter > 0.0 ? (p.GetValue(hi2, c) - p.GetValue(lo, c)) / spanAfter * dV : 0.0;
    const double p0 = p.GetValue(lo, c);
    const double d = p.GetValue(hi, c) - p0;
    // The coefficients follow from the end conditions: h = 0 gives p0 and h = 1 gives p0 + d.
    // Where values rise evenly, say 0, 1, 2, 3 at 0, 10, 20, 30 degrees, m0 = m1 = d = 1, so a and
    // b vanish and the segment is a straight line.
    const double a = m0 + m1 - 2.0 * d;
    const double b = d - m0 - a;
    return b * h * h + a * h * h * h + m0 * h + p0;
}

// Expects a direction of length one, since z is used directly as a cosine. The result is relative
// to maxValue when that is positive, and both searches must have been made from the profile's
// present arrays.
double EvaluateWith(const IESLight& p, double x, double y, double z, const AngleSearch& verticalSearch,
                    const AngleSearch& horizontalSearch)
{
    // Vertical angle 0 points along negative z. The factor keeps the cosine of a unit vector just
    // inside -1..1: z = -1 gives about 0.081 degrees and z = 1 about 179.919.
    const double t = z * -0.999999;
    double theta = t >= 1.0 ? 0.0 : (t <= -1.0 ? kPi : std::acos(t));
    double phi = PolarAngle(x, y);
    theta *= kDegrees;
    phi *= kDegrees;
    if (phi < 0.0) phi += 360.0;

    const int32_t nV = p.verticalCount;
    const int32_t nH = p.horizontalCount;
    // Has to come before the first array access: a profile with no arrays or no entries gives no
    // light in any direction.
    if (nV <= 0 || nH <= 0 || !p.verticalAngles || !p.horizontalAngles || !p.values) return 0.0;
    const double* V = p.verticalAngles;
    const double* H = p.horizontalAngles;
    // Directions outside the tabulated vertical range are dark; nothing is extrapolated there.
    if (theta < V[0] || theta > V[nV - 1]) return 0.0;

    int32_t hi = FirstAbove(V, nV, 0.0, theta, verticalSearch);
    int32_t lo = hi - 1;
    // Reached when theta equals the last angle, as nothing lies above it. The last segment is used
    // with h = 1; with a single angle lo and hi are both 0.
    if (hi >= nV) {
        lo = nV > 1 ? nV - 2 : 0;
        hi = nV - 1;
    }
    const int32_t lo2 = ClampIndex(lo - 1, nV);
    const int32_t hi2 = ClampIndex(hi + 1, nV);
    const double dV = V[hi] - V[lo];
    const double h = dV > 0.0 ? (theta - V[lo]) / dV : 1.0;

    // The range covered by the horizontal angles tells the symmetry. Below 45 degrees, as with a
    // single angle, the light is the same all round; around 90 one quarter is mirrored twice;
    // around 180 one half is mirrored; beyond that phi is used as it is. For a quarter, phi = 120
    // folds to 60, 200 to 20 and 300 to 60.
    const double span = H[nH - 1] - H[0];
    double folded = phi;
    if (span < 45.0) {
        folded = 0.0;
    } else if (span < 135.0) {
        if (phi <= 90.0)
            folded = phi;
        else if (phi <= 180.0)
            folded = 180.0 - phi;
        else if (phi <= 270.0)
            folded = phi - 180.0;
        else
            folded = 360.0 - phi;
    } else if (span < 225.0) {
        // The offset from the first angle, mirrored at 180. With H from 0 to 180, phi = 200
        // becomes 160; with H from 90 to 270, phi = 30 becomes 60, the column at 150.
        folded = std::fabs(phi - H[0]);
        if (folded > 180.0) folded = 360.0 - folded;
    }

    // With H[0] as base, the folded angle is compared with offsets from the first column and not
    // with the stored angles themselves.
    int32_t hhi = FirstAbove(H, nH, H[0], folded, horizontalSearch);
    int32_t hlo = hhi - 1;
    if (hhi >= nH) {
        hlo = nH > 1 ? nH - 2 : 0;
        hhi = nH - 1;
    }
    const double dH = H[hhi] - H[hlo];
    // Coinciding columns, which include the single-column case, give weight 1, so the result comes
    // from hhi alone.
    const double w = dH > 0.0 ? (folded - (H[hlo] - H[0])) / dH : 1.0;

    const double low = ColumnValue(p, hlo, lo, hi, lo2, hi2, dV, h);
    const double high = ColumnValue(p, hhi, lo, hi, lo2, hi2, dV, h);
    // Between columns the blend is linear, while along the vertical angles it is cubic.
    double r = low * (1.0 - w) + high * w;
    if (p.maxValue > 0.0) r /= p.maxValue;
    // Negative overshoots and values that are no number give nothing.
    return r > 0.0 ? r : 0.0;
}

// The signs of the three sizes choose the shape code, and their magnitudes fill the dimensions.
// For example (-0.2, 0, 0) matches (-1, 0, 0) and gives shape 0 with 0.2 on all three axes, while
// (0.6, 1.2, 0) gives shape 1 with its sizes unchanged.
void ShapeOf(double w, double l, double h, int32_t& shape, GeVector& d)
{
    const double aw = std::fabs(w), al = std::fabs(l), ah = std::fabs(h);
    const int sw = w > 0.0 ? 1 : (w < 0.0 ? -1 : 0);
    const int sl = l > 0.0 ? 1 : (l < 0.0 ? -1 : 0);
    const int sh = h > 0.0 ? 1 : (h < 0.0 ? -1 : 0);
    auto is = [&](int a, int b, int c) { return sw == a && sl == b && sh == c; };
    if (is(0, 0, 0)) {
        shape = -1, d = GeVector();
    } else if (is(1, 1, 0)) {
        shape = 1, d = GeVector(w, l, 0.0);
    } else if (is(1, 0, 1)) {
        shape = 1, d = GeVector(w, h, 0.0);
    } else if (is(0, 1, 1)) {
        shape = 1, d = GeVector(h, l, 0.0);
    } else if (is(1, 1, 1)) {
        shape = 4, d = GeVector(w, l, h);
    } else if (is(-1, 0, 0)) {
        shape = 0, d = GeVector(aw, aw, aw);
    } else if (is(-1, 0, -1)) {
        shape = 2, d = GeVector(aw, aw, aw);
    } else if (is(-1, 0, 1)) {
        shape = 3, d = GeVector(aw, aw, h);
    } else if (is(0, 1, -1)) {
        shape = 8, d = GeVector(l, ah, ah);
    } else if (is(1, 0, -1)) {
        shape = 8, d = GeVector(w, ah, ah);
    } else if (is(-1, 1, 1)) {
        shape = 0, d = GeVector(aw, l, 0.0);
    } else if (is(1, -1, 1)) {
        shape = 0, d = GeVector(w, al, 0.0);
    } else if (is(-1, 1, -1)) {
        shape = 2, d = GeVector(aw, l, ah);
    } else if (is(1, -1, -1)) {
        shape = 2, d = GeVector(w, al, ah);
    } else {
        // Sign patterns not listed above, such as a width alone, end like all zeros: code -1 and
        // no dimensions. ApplyIesProfile turns that code into 1 for the light.
        shape = -1, d = GeVector();
    }
}

// A profile named by a scene is a disk file with an engine (Windows) path,
// mapped onto the disk by the platform's path layer; memory blocks, streams
// and channels open as they are.
bool OpenProfileFile(BufferedFile& file, const GeFilename& name)
{
    if (name.GetMemoryBlock() || name.GetStreamPointer() || name.GetChannelPointer()) return file.Open(name, 1, 1);
    // The copied text belongs to this function. The resolved path is held in its own string, so
    // the copy can be released before the file is opened.
    char* text = name.GetName().GetCStringCopy(EncodingUtf8);
    if (!text) return false;
    const std::string path = Platform::ResolvePath(text);
    detail::ValueFree(text);
    return file.OpenDisk(path, 1, 1);
}

// One array of the profile record: reals from version 4 on, doubles before.
bool ReadRecordNumber(HyperFile* file, int32_t version, double& value)
{
    return version >= 4 ? file->ReadReal(value) : file->ReadDouble(value);
}

} // namespace

// ---- The profile ----------------------------------------------------------

IESLight::IESLight() = default;

IESLight::~IESLight() { FreeArrays(); }

// Leaves the counts alone; they must be zeroed by a caller that keeps the profile in use, because
// the loops over the arrays run by them.
void IESLight::FreeArrays()
{
    HostFree(verticalAngles);
    HostFree(horizontalAngles);
    HostFree(values);
}

// Replaces the arrays and drops their contents, even when it fails. The counts are zero meanwhile
// and are set only once all three blocks exist, so a failure leaves an empty profile.
bool IESLight::AllocateArrays(int32_t vertical, int32_t horizontal)
{
    FreeArrays();
    verticalCount = 0;
    horizontalCount = 0;
    // This check must stay ahead of the allocation, since it also bounds the 32-bit product used
    // for the size of the value table.
    if (vertical < 0 || vertical > kIesMaxAngles || horizontal < 0 || horizontal > kIesMaxAngles) return false;
    verticalAngles = AllocDoubles(vertical);
    horizontalAngles = AllocDoubles(horizontal);
    values = AllocDoubles(vertical * horizontal);
    if (!verticalAngles || !horizontalAngles || !values) {
        FreeArrays();
        return false;
    }
    verticalCount = vertical;
    horizontalCount = horizontal;
    return true;
}

// The caller owns the result. Null comes back when memory runs out or AllocateArrays refuses the
// counts.
IESLight* IESLight::Clone() const
{
    IESLight* copy = new (std::nothrow) IESLight;
    if (!copy) return nullptr;
    if (!copy->AllocateArrays(verticalCount, horizontalCount)) {
        delete copy;
        return nullptr;
    }
    // A freshly constructed or emptied profile may have no arrays while the copy has its minimum
    // blocks, so each source is tested before copying.
    if (verticalAngles) std::memcpy(copy->verticalAngles, verticalAngles, size_t(verticalCount) * sizeof(double));
    if (horizontalAngles)
        std::memcpy(copy->horizontalAngles, horizontalAngles, size_t(horizontalCount) * sizeof(double));
    if (values)
        std::memcpy(copy->values, values, size_t(verticalCount) * size_t(horizontalCount) * sizeof(double));
    // Members are copied one by one; a member added to the profile has to be added here too, or
    // the light's copy loses it.
    copy->format = format;
    copy->tilt = tilt;
    copy->manufacturer = manufacturer;
    copy->luminaireCatalog = luminaireCatalog;
    copy->luminaire = luminaire;
    copy->lampCatalog = lampCatalog;
    copy->lamp = lamp;
    copy->shape = shape;
    copy->dimensions = dimensions;
    copy->maxValue = maxValue;
    copy->total = total;
    return copy;
}

// The order of the writes is the record format. Read takes the fields back in the same sequence,
// so a change here needs a new record version and a matching branch there.
bool IESLight::Write(HyperFile* file) const
{
    if (!file) return false;
    file->WriteInt32(kIesRecordVersion);
    file->WriteInt32(format);
    file->WriteInt32(tilt);
    file->WriteReal(maxValue);
    file->WriteInt32(verticalCount);
    file->WriteInt32(horizontalCount);
    for (int32_t i = 0; verticalAngles && i < verticalCount; ++i) file->WriteReal(verticalAngles[i]);
    for (int32_t i = 0; horizontalAngles && i < horizontalCount; ++i) file->WriteReal(horizontalAngles[i]);
    // Values go out in storage order, one horizontal column after another, with the vertical angle
    // running fastest.
    const int64_t n = int64_t(verticalCount) * horizontalCount;
    for (int64_t i = 0; values && i < n; ++i) file->WriteReal(values[i]);
    file->WriteString(manufacturer);
    file->WriteString(luminaireCatalog);
    file->WriteString(luminaire);
    file->WriteString(lampCatalog);
    file->WriteString(lamp);
    file->WriteInt32(shape);
    file->WriteVector(dimensions);
    return file->WriteReal(total);
}

bool IESLight::Read(HyperFile* file)
{
    if (!file) return false;
    int32_t version = 0;
    int32_t vertical = 0;
    int32_t horizontal = 0;
    file->ReadInt32(version);
    file->ReadInt32(format);
    file->ReadInt32(tilt);
    ReadRecordNumber(file, version, maxValue);
    file->ReadInt32(vertical);
    file->ReadInt32(horizontal);
    // One check covers the six reads above, before the counts are used for anything.
    if (file->GetError() != 0) return false;

    // Every stored number takes its tag and at least four bytes: counts
    // beyond what a profile holds, or whose values cannot all follow, are
    // refused. The values stay unread; the light's reader drops the
    // profile and its object reads on after its chunk.
    const int64_t numberBytes = version >= 4 ? (file->GetFloatMode() ? 5 : 9) : 9;
    // Widened to 64 bits because the counts are not yet checked. 37 vertical angles and 1
    // horizontal make 37 + 1 + 37 = 75 numbers, or 375 bytes at 5 each and 675 at 9.
    const int64_t numbers = int64_t(vertical) + int64_t(horizontal) + int64_t(vertical) * int64_t(horizontal);
    // The limits on the counts are tested first, so the byte product is formed only for counts
    // within them.
    if (vertical < 0 || horizontal < 0 || vertical > kIesMaxAngles || horizontal > kIesMaxAngles ||
        numbers * numberBytes > file->GetBytesLeft()) {
        C4D_REPORT_FAILURE(kIesSource);
        // Arrays from earlier contents go as well, so a refused record leaves a profile that
        // evaluates to zero.
        FreeArrays();
        verticalCount = 0;
        horizontalCount = 0;
        return false;
    }
    if (!AllocateArrays(vertical, horizontal)) return false;
    for (int32_t i = 0; i < verticalCount; ++i) ReadRecordNumber(file, version, verticalAngles[i]);
    for (int32_t i = 0; i < horizontalCount; ++i) ReadRecordNumber(file, version, horizontalAngles[i]);
    const int64_t n = int64_t(verticalCount) * horizontalCount;
    for (int64_t i = 0; i < n; ++i) ReadRecordNumber(file, version, values[i]);
    // Version 1 records end after the values; the texts, shape and dimensions then keep what the
    // profile already held.
    if (version > 1) {
        file->ReadString(manufacturer);
        file->ReadString(luminaireCatalog);
        file->ReadString(luminaire);
        file->ReadString(lampCatalog);
        file->ReadString(lamp);
        file->ReadInt32(shape);
        file->ReadVector(dimensions);
    }
    // The total is stored from version 3 on. For older records it is sampled anew, which also
    // replaces the maxValue just read with the peak of the values.
    if (version > 2)
        file->ReadReal(total);
    else
        UpdateTotals();
    return true;
}

double IESLight::Evaluate(double x, double y, double z) const
{
    // Both arrays are examined on each call to build the searches. UpdateTotals does this once for
    // its whole run and calls EvaluateWith directly.
    return EvaluateWith(*this, x, y, z, MakeAngleSearch(verticalAngles, verticalCount),
                        MakeAngleSearch(horizontalAngles, horizontalCount));
}

void IESLight::UpdateTotals()
{
    // The peak must be known before the sampling below, as EvaluateWith divides by it. Starting
    // from zero means that a table without positive values has a peak of 0.
    maxValue = 0.0;
    const int64_t n = values ? int64_t(verticalCount) * horizontalCount : 0;
    for (int64_t i = 0; i < n; ++i)
        if (values[i] > maxValue) maxValue = values[i];

    const AngleSearch verticalSearch = MakeAngleSearch(verticalAngles, verticalCount);
    const AngleSearch horizontalSearch = MakeAngleSearch(horizontalAngles, horizontalCount);
    GeRandom random;
    random.Init(kIesSeed);
    double sum = 0.0;
    for (int32_t i = 0; i < kIesSamples; ++i) {
        double a = 0.0, b = 0.0, c = 0.0;
        // Points outside the unit ball are drawn again. Scaling points of the whole cube to length
        // one would crowd the directions towards its corners.
        do {
            a = random.Get11();
            b = random.Get11();
            c = random.Get11();
        } while (a * a + b * b + c * c > 1.0);
        const double length = std::sqrt(a * a + b * b + c * c);
        double x = 0.0, y = 0.0, z = 0.0;
        // The centre has no direction and cannot be normalised; it is evaluated as the zero
        // vector.
        if (length != 0.0) {
            const double inverse = 1.0 / length;
            x = a * inverse;
            y = b * inverse;
            z = c * inverse;
        }
        sum += EvaluateWith(*this, x, y, z, verticalSearch, horizontalSearch);
    }
    // The factor is 4 * pi / 65536: the mean of the samples times the full solid angle. A profile
    // with the same positive value in all directions has relative value 1 everywhere and a total
    // of about 12.566.
    total = sum * 0.00019174759848570515;
}

// Returns 1 on success, -1 if the file cannot be opened, -2 if no marker is found in the head, and
// -5 if reading, seeking or parsing fails. Parsing writes straight into this profile, so after -5
// it may be partly filled.
int32_t IESLight::LoadFile(const GeFilename& name)
{
    BufferedFile file;
    if (!OpenProfileFile(file, name)) return -1;
    const int64_t length = file.GetLength();
    const int32_t n = int32_t(length < 1024 ? (length > 0 ? length : 0) : 1024);
    uint8_t head[1024];
    int32_t result = -2;
    if (n > 0 && file.Read(head, n) != n) {
        result = -5;
    } else if (n - 8 > 0) {
        // Too short a head never gets here and keeps -2. The search ignores letter case and stops
        // at n - 9, so the four bytes of a mark stay within what was read.
        bool found = false;
        for (int32_t p = 0; p <= n - 9 && !found; ++p) {
            char mark[4];
            for (int32_t k = 0; k < 4; ++k) {
                const uint8_t c = head[p + k];
                mark[k] = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            }
            found = std::memcmp(mark, "IESN", 4) == 0 || std::memcmp(mark, "TILT", 4) == 0;
        }
        if (found) {
            // Stands until the reader has succeeded, so a failed rewind and a failed parse report
            // the same code.
            result = -5;
            // The head has already been consumed, and the reader has to start with the first line
            // again.
            if (file.Seek(0, 0)) {
                IesReader reader(file, length);
                if (reader.ReadHeader(*this)) result = 1;
            }
        }
    }
    file.Close();
    return result;
}

// ---- The file reader -------------------------------------------------------

bool IesReader::NextByte(char& c)
{
    // The end flag is looked at only once the block is used up, so the bytes of a last, short
    // block are still delivered.
    if (m_blockIndex >= m_blockFill) {
        if (m_ended) return false;
        const int64_t left = m_length - m_consumed;
        if (left <= 0) {
            m_ended = true;
            return false;
        }
        const int32_t want = int32_t(left < 1024 ? left : 1024);
        const int32_t got = m_file.Read(m_block, want, true);
        if (got <= 0) {
            m_ended = true;
            return false;
        }
        if (got < want) m_ended = true;
        m_consumed += got;
        m_blockFill = got;
        m_blockIndex = 0;
    }
    c = m_block[m_blockIndex++];
    return true;
}

// Returns the next line that is not empty, without its line end, so false means that the input is
// exhausted. At most 512 characters are taken; the rest of a longer line comes back as the next
// one, so 600 characters arrive as 512 and 88.
bool IesReader::ReadLine()
{
    m_lineLength = 0;
    m_linePosition = 0;
    char c = 0;
    while (m_lineLength < 512) {
        if (!NextByte(c)) break;
        if (c == '\r') continue;
        if (c == '\n') {
            // Skipping empty lines also swallows the line end left over after a line of exactly
            // 512 characters.
            if (m_lineLength == 0) continue;
            break;
        }
        m_line[m_lineLength++] = c;
    }
    m_line[m_lineLength] = 0;
    return m_lineLength > 0;
}

// Splits at blanks, tabs, commas and equals signs, using up one separator per token: "TILT=NONE"
// gives "TILT" and "NONE". Two commas in a row give an empty token and still return true; false
// means the line is used up.
bool IesReader::NextToken()
{
    m_tokenLength = 0;
    m_token[0] = 0;
    while (m_linePosition < m_lineLength && (m_line[m_linePosition] == ' ' || m_line[m_linePosition] == '\t'))
        ++m_linePosition;
    if (m_linePosition >= m_lineLength) return false;
    while (m_linePosition < m_lineLength) {
        const char c = m_line[m_linePosition++];
        if (c == ' ' || c == '\t' || c == ',' || c == '=' || c == 0) break;
        // Characters past 256 are dropped, but the scan goes on to the separator, so the next
        // token starts in the right place.
        if (m_tokenLength < 256) m_token[m_tokenLength++] = c;
    }
    m_token[m_tokenLength] = 0;
    return true;
}

bool IesReader::RestOfLine()
{
    // Unlike NextToken, this keeps commas, equals signs and inner blanks, so a maker's name with a
    // comma stays whole.
    m_tokenLength = 0;
    m_token[0] = 0;
    while (m_linePosition < m_lineLength && (m_line[m_linePosition] == ' ' || m_line[m_linePosition] == '\t'))
        ++m_linePosition;
    while (m_linePosition < m_lineLength && m_tokenLength < 256) m_token[m_tokenLength++] = m_line[m_linePosition++];
    m_linePosition = m_lineLength;
    m_token[m_tokenLength] = 0;
    return m_tokenLength > 0;
}

// The code is the position in the table plus one, 0 for an unknown word. ReadHeader depends on
// these numbers: 1 to 3 become the format, 4 leads to the photometry, 5 and 6 choose the tilt, and
// 7 to 11 index the texts. Reordering the table breaks that. Length and letter case must match.
int32_t IesReader::Classify() const
{
    static constexpr const char* kKeywords[] = {"IESNA91", "IESNA:LM-63-1995", "IESNA:LM-63-2002", "TILT",
                                                "NONE",    "INCLUDE",          "[MANUFAC]",        "[LUMCAT]",
                                                "[LUMINAIRE]", "[LAMPCAT]",    "[LAMP]"};
    int32_t code = 0;
    for (int32_t i = 0; i < 11; ++i) {
        const size_t length = std::strlen(kKeywords[i]);
        if (size_t(m_tokenLength) == length && std::memcmp(m_token, kKeywords[i], length) == 0) code = i + 1;
    }
    return code;
}

// Takes the next token, going on to further lines as needed, so lists of numbers may be broken
// anywhere. For "-1.5e2" the digits build 1.5, the exponent makes it 150 and the sign is applied
// last. False means the end of input or a character that does not belong in a number.
bool IesReader::ReadNumber(double& value)
{
    while (!NextToken())
        if (!ReadLine()) return false;
    value = 0.0;
    // An empty token, as between two commas, counts as zero.
    if (m_tokenLength == 0) return true;
    double v = 0.0;
    double fraction = 0.1;
    int32_t exponent = 0;
    bool negative = false, exponentNegative = false, point = false, mark = false;
    for (int32_t i = 0; i < m_tokenLength; ++i) {
        const char c = m_token[i];
        if (c >= '0' && c <= '9') {
            const int32_t d = c - '0';
            if (mark) {
                // Beyond any double's range already: the exponent stops growing.
                if (exponent < 100000) exponent = exponent * 10 + d;
            } else if (point) {
                v += d * fraction;
                fraction *= 0.1;
            } else {
                v = v * 10.0 + d;
            }
        } else if (c == '-') {
            // After the exponent mark a minus belongs to the exponent; before it, a minus is
            // accepted only as the first character.
            if (mark)
                exponentNegative = true;
            else if (i == 0)
                negative = true;
            else
                return false;
        } else if (c == '+') {
        } else if (c == '.') {
            if (point) return false;
            point = true;
        } else if (c == 'e' || c == 'E') {
            if (mark) return false;
            mark = true;
        } else {
            return false;
        }
    }
    if (mark) v = std::pow(10.0, exponentNegative ? -double(exponent) : double(exponent)) * v;
    value = negative ? -v : v;
    return true;
}

bool IesReader::ReadInt(int32_t& value)
{
    // Going through ReadNumber lets a count be written as 37.0 or 3.7e1.
    double v = 0.0;
    if (!ReadNumber(v)) return false;
    value = detail::TruncateToInt32(v);
    return true;
}

bool IesReader::ReadHeader(IESLight& profile)
{
    // In the order of keyword codes 7 to 11, since the code less 7 is the index.
    GeString* texts[] = {&profile.manufacturer, &profile.luminaireCatalog, &profile.luminaire, &profile.lampCatalog,
                         &profile.lamp};
    while (ReadLine()) {
        // A line of blanks alone is not empty to ReadLine but holds no token.
        if (!NextToken()) continue;
        const int32_t code = Classify();
        if (code >= 1 && code <= 3) {
            profile.format = code;
        } else if (code >= 7 && code <= 11) {
            // A keyword with nothing after it leaves the text as it was.
            if (RestOfLine()) texts[code - 7]->SetCString(m_token, m_tokenLength, EncodingCodePage);
        } else if (code == 4) {
            if (!NextToken()) return false;
            const int32_t kind = Classify();
            // Other words leave tilt unchanged, and ReadPhotometry refuses any value but 1 and 2.
            if (kind == 5) profile.tilt = 1;
            if (kind == 6) profile.tilt = 2;
            return ReadPhotometry(profile);
        }
    }
    return true;
}

// The numbers have no names in the file; their position alone gives their meaning. Each one has to
// be read, even into ignored, or those after it shift.
bool IesReader::ReadPhotometry(IESLight& profile)
{
    if (profile.tilt != 1 && profile.tilt != 2) return false;
    double ignored = 0.0;
    if (profile.tilt == 2) {
        int32_t count = 0;
        if (!ReadNumber(ignored) || !ReadInt(count)) return false;
        // The tilt table is two lists of count numbers, read past without being used. The doubling
        // is done in 64 bits so that a large count cannot overflow.
        for (int64_t i = 0; i < 2 * int64_t(count); ++i)
            if (!ReadNumber(ignored)) return false;
    }
    double multiplier = 0.0;
    if (!ReadNumber(ignored) || !ReadNumber(ignored) || !ReadNumber(multiplier)) return false;
    double vertical = 0.0;
    int32_t horizontal = 0, units = 0, photometricType = 0;
    if (!ReadNumber(vertical) || !ReadInt(horizontal) || !ReadInt(photometricType) || !ReadInt(units)) return false;
    double width = 0.0, length = 0.0, height = 0.0;
    if (!ReadNumber(width) || !ReadNumber(length) || !ReadNumber(height)) return false;
    ShapeOf(width, length, height, profile.shape, profile.dimensions);
    // Units of 1 mean feet, so a size of 2 becomes 0.6096 metres. ApplyIesProfile later takes the
    // dimensions as metres.
    if (units == 1) {
        profile.dimensions.x *= 0.3048;
        profile.dimensions.y *= 0.3048;
        profile.dimensions.z *= 0.3048;
    }
    double ballast = 0.0, factor = 0.0;
    if (!ReadNumber(ballast) || !ReadNumber(factor) || !ReadNumber(ignored)) return false;
    // A missing factor, written as zero, would otherwise blank out the whole table.
    if (factor < 0.0001) factor = 1.0;

    const int32_t verticalCount = detail::TruncateToInt32(vertical);
    if (!profile.AllocateArrays(verticalCount, horizontal)) return false;
    for (int32_t i = 0; i < profile.verticalCount; ++i)
        if (!ReadNumber(profile.verticalAngles[i])) return false;
    for (int32_t i = 0; i < profile.horizontalCount; ++i)
        if (!ReadNumber(profile.horizontalAngles[i])) return false;
    // The file lists the vertical values for one horizontal angle after another, which is also the
    // storage order.
    for (int32_t h = 0; h < profile.horizontalCount; ++h)
        for (int32_t v = 0; v < profile.verticalCount; ++v)
            if (!ReadNumber(profile.values[v + profile.verticalCount * h])) return false;
    const double scale = (ballast * multiplier) * factor;
    const int64_t n = int64_t(profile.verticalCount) * profile.horizontalCount;
    // Scaling comes before UpdateTotals so that the peak is found among the final values.
    for (int64_t i = 0; i < n; ++i) profile.values[i] *= scale;
    profile.UpdateTotals();
    return true;
}

// ---- Helpers ---------------------------------------------------------------

void IesShapeOf(double width, double length, double height, int32_t& shape, GeVector& dimensions)
{
    ShapeOf(width, length, height, shape, dimensions);
}

// The angle from the b axis towards the a axis, in radians from -pi to pi: (0, 1) gives 0, (1, 0)
// gives pi / 2 and (-1, 0) gives -pi / 2. Where b is zero the result for a >= 0 is pi / 2, which
// includes the origin and avoids the division.
double PolarAngle(double a, double b)
{
    if (a < 0.0) return -PolarAngle(-a, b);
    if (std::isnan(a)) return kPi / 2.0;
    if (b < 0.0) return kPi - std::atan(-(a / b));
    if (b > 0.0) return std::atan(a / b);
    return kPi / 2.0;
}

double UnitToMetres(const UnitScaleValue* scale)
{
    if (!scale) {
        ReportFailure(18437, kIesSource);
        return 1.0;
    }
    // Indexed by the unit number. A number outside the table counts as metres.
    static constexpr double kMetres[] = {1.0, 1000.0, 1.0, 0.01, 0.001, 1e-6, 1e-9, 1609.344, 0.9144, 0.3048, 0.0254};
    const double metres = (scale->unit >= 0 && scale->unit <= 10) ? kMetres[scale->unit] : 1.0;
    return scale->scale * metres;
}

// The factor that turns a length in a into one in b. From metres to centimetres it is 1 / 0.01 =
// 100. A zero size for b gives 1 instead of a division by zero.
double UnitRatio(const UnitScaleValue* a, const UnitScaleValue* b)
{
    if (a == b) return 1.0;
    const double ma = UnitToMetres(a);
    const double mb = UnitToMetres(b);
    if (ma == mb || mb == 0.0) return 1.0;
    if (mb == 1.0) return ma;
    return ma / mb;
}

// The light receives a clone, and the caller keeps its profile, whose peak and total are refreshed
// on the way. The profile passed in must not be the one the light already holds, because that one
// is deleted first.
bool ApplyIesProfile(BaseObject* object, IESLight* profile, BaseDocument* document)
{
    // The type test has to come before the cast below, which is unchecked.
    if (!object || object->GetType() != kLightObjectType || !profile || !object->GetNodeData()) return false;
    auto* light = static_cast<LightObjectData*>(object->GetNodeData());
    delete light->iesProfile;
    light->iesProfile = nullptr;
    // Done before cloning so that the copy carries the fresh peak and total.
    profile->UpdateTotals();
    IESLight* copy = profile->Clone();
    if (!copy) return true;
    light->iesProfile = copy;

    object->SetParameter(ParameterId(kLightType), GeValue(int32_t(kLightTypeProfile)));
    GeContainer& data = object->GetDataContainer();
    data.SetInt32(90042, 1);
    data.SetInt32(90046, 1);
    data.SetInt32(90037, 1);
    // Evaluate returns values relative to the peak, so the peak itself is handed to the light
    // here.
    data.SetFloat(90043, copy->maxValue);
    data.SetString(90050, copy->manufacturer);
    data.SetString(90051, copy->luminaireCatalog);
    data.SetString(90052, copy->luminaire);
    data.SetString(90053, copy->lampCatalog);
    data.SetString(90054, copy->lamp);

    double unitsPerMetre = 1.0;
    if (document) {
        UnitScaleValue metre;
        metre.Set(1.0, 2);
        // Without unit data in the document, UnitToMetres reports a failure and counts it as
        // metres, and the ratio stays 1.
        const auto* documentUnit =
                static_cast<const UnitScaleValue*>(document->GetDataContainer().GetCustomData(2117, kUnitScaleDataId));
        unitsPerMetre = UnitRatio(&metre, documentUnit);
    }
    const GeVector size(copy->dimensions.x * unitsPerMetre, copy->dimensions.y * unitsPerMetre,
                        copy->dimensions.z * unitsPerMetre);
    data.SetInt32(100015, copy->shape == -1 ? 1 : copy->shape);
    data.SetFloat(kLightWidth, size.x);
    data.SetFloat(kLightSizeY2, size.y);
    data.SetFloat(kLightSizeZ2, size.z);

    // This parameter takes half the width, while the container entry above holds the full one: 0.6
    // metres in a centimetre document give 60 there and 30 here.
    object->SetParameter(ParameterId(kLightHalfWidth), GeValue(size.x * 0.5));
    object->SetParameter(ParameterId(90014), GeValue(int32_t(10)));
    object->SetParameter(ParameterId(90025), GeValue(1000.0));
    return true;
}

} // namespace Tessarine::c4dfile
