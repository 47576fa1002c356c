/*
 * Fills a camera node's container with defaults and translates between the values stored there and
 * parameters that are derived from them. Reads compute view angles, preset codes and a focal
 * length text from the stored numbers; writes turn angles and codes back into those numbers, so
 * neither an angle nor a code is stored itself. Changes to the stereo inputs also refresh the
 * stored near and far values. Everything works on the container of m_node, and a parameter not
 * handled here makes the get or set return false.
 */
#include "sdk/c4dfile/CameraObjectData.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/RenderData.h"

#include <cmath>
#include <iterator>

namespace Tessarine::c4dfile
{

namespace
{

constexpr CameraPreset kApertureWidths[] = {{1, 4.8}, {2, 9.6}, {3, 36.0}, {4, 22.0}, {5, 52.5}};
constexpr CameraPreset kFocalLengths[] = {{1, 15.0}, {2, 25.0},  {3, 36.0}, {4, 50.0},
                                          {5, 80.0}, {6, 135.0}, {7, 300.0}};
constexpr CameraPreset kFNumbers[] = {{1, 1.0},   {2, 1.1},   {3, 1.2},   {4, 1.4},   {5, 1.6},   {6, 1.8},   {7, 2.0},
                                      {8, 2.2},   {9, 2.5},   {10, 2.8},  {11, 3.2},  {12, 3.5},  {13, 4.0},  {14, 4.5},
                                      {15, 5.0},  {16, 5.6},  {17, 6.3},  {18, 7.1},  {19, 8.0},  {20, 9.0},  {21, 10.0},
                                      {22, 11.0}, {23, 13.0}, {24, 14.0}, {25, 16.0}, {26, 18.0}, {27, 20.0}, {28, 22.0}};
// Code 10 is not assigned.
constexpr CameraPreset kExposureTimes[] = {
    {1, 0.001},     {2, 0.002}, {3, 0.004}, {4, 0.008}, {5, 1.0 / 60.0}, {6, 1.0 / 30.0}, {7, 1.0 / 15.0}, {8, 0.125},
    {9, 0.25},      {11, 1.0},  {12, 2.0},  {13, 4.0},  {14, 8.0},       {15, 15.0},      {16, 30.0}};
constexpr CameraPreset kIsoValues[] = {{1, 50.0},   {2, 100.0},  {3, 200.0},  {4, 400.0},
                                       {5, 800.0},  {6, 1600.0}, {7, 3200.0}, {8, 6400.0}};
constexpr CameraPreset kWhiteBalances[] = {{1, 2000.0}, {2, 3000.0}, {3, 4500.0}, {4, 5500.0},
                                           {5, 6500.0}, {6, 7500.0}, {7, 9000.0}};

// N is deduced from the array, so the count follows by itself when a preset row is added or
// removed.
template <size_t N>
constexpr CameraPresetTable PresetTable(int32_t parameter, int32_t storedId, double tolerance,
                                        const CameraPreset (&presets)[N])
{
    return CameraPresetTable{parameter, storedId, tolerance, presets, int32_t(N)};
}

constexpr CameraPresetTable kPresetTables[] = {
    PresetTable(kCameraApertureWidthPreset, kCameraApertureWidth, 0.001, kApertureWidths),
    PresetTable(kCameraFocalLengthPreset, kCameraFocalLength, 0.001, kFocalLengths),
    PresetTable(kCameraFNumberPreset, kCameraFNumber, 0.001, kFNumbers),
    PresetTable(kCameraExposurePreset, kCameraExposureTime, 0.0001, kExposureTimes),
    PresetTable(kCameraIsoPreset, kCameraIso, 0.001, kIsoValues),
    PresetTable(kCameraWhiteBalancePreset, kCameraWhiteBalance, 0.001, kWhiteBalances),
};

enum class CamDefault { Int, Float, Link };

struct CameraDefault
{
    int32_t id;
    CamDefault kind;
    // Holds every kind in one type: Init casts it to a 32-bit integer for Int and ignores it for
    // Link, which is written as a null link.
    double value;
};

// The defaults in the order they are written (containers keep insertion
// order, so this is also their order in a written file).
constexpr CameraDefault kCameraDefaults[] = {
    {1001, CamDefault::Int, 0},        {500, CamDefault::Float, 36.0},    {1006, CamDefault::Float, 36.0},
    {1000, CamDefault::Float, 1.0},    {1010, CamDefault::Float, 2000.0}, {1130, CamDefault::Link, 0},
    {1009, CamDefault::Int, 0},        {1111, CamDefault::Int, 0},        {1114, CamDefault::Int, 0},
    {1112, CamDefault::Float, 0.0},    {1113, CamDefault::Float, 1000.0}, {1115, CamDefault::Float, 0.0},
    {1116, CamDefault::Float, 1000.0}, {1123, CamDefault::Int, 0},        {1122, CamDefault::Float, 0.0},
    {1129, CamDefault::Int, 0},        {1128, CamDefault::Float, 10000.0}, {1007, CamDefault::Int, 1},
    {1201, CamDefault::Float, 8.0},    {1211, CamDefault::Float, 1.0 / 30.0}, {1212, CamDefault::Float, 3.141592653589793},
    {1213, CamDefault::Float, 0.0},    {1214, CamDefault::Float, 0.7},    {1220, CamDefault::Int, 0},
    {1231, CamDefault::Float, 200.0},  {1241, CamDefault::Float, 0.0},    {1300, CamDefault::Int, 0},
    {1301, CamDefault::Int, 6},        {1302, CamDefault::Float, 0.0},    {1303, CamDefault::Float, 0.0},
    {1306, CamDefault::Float, 0.0},    {1305, CamDefault::Link, 0},       {1118, CamDefault::Float, 0.0},
    {1119, CamDefault::Float, 0.0},    {1321, CamDefault::Float, 0.0},    {1322, CamDefault::Float, 0.0},
    {1331, CamDefault::Float, 0.0},    {1333, CamDefault::Float, 0.0},    {1341, CamDefault::Float, 0.0},
    {4200, CamDefault::Int, 0},        {4201, CamDefault::Float, 6.5},    {4202, CamDefault::Int, 0},
    {4204, CamDefault::Float, 800.0},  {4205, CamDefault::Float, 1000.0}, {4206, CamDefault::Float, 1200.0},
    {4207, CamDefault::Int, 1},        {1311, CamDefault::Float, 6500.0}, {1312, CamDefault::Float, 0.0},
};

// Deeper levels of the id are ignored, so a sub-component is treated like its whole parameter.
int32_t FirstLevelId(const ParameterId& id)
{
    return id.GetLevel(0).id;
}

} // namespace

const CameraPresetTable* FindCameraPresetTable(int32_t parameter)
{
    for (const CameraPresetTable& table : kPresetTables) {
        if (table.parameter == parameter) return &table;
    }
    return nullptr;
}

// The first preset closer than the tolerance wins. The result 0 means a custom value, which is
// unambiguous because the codes in the tables start at 1; a NaN also ends up there, since its
// comparisons fail.
int32_t CameraPresetCodeOf(const CameraPresetTable& table, double stored)
{
    for (int32_t i = 0; i < table.count; ++i) {
        if (std::fabs(stored - table.presets[i].value) < table.tolerance) return table.presets[i].code;
    }
    return 0;
}

// Needs m_node to be set, and overwrites whatever the container already holds under these ids.
bool CameraObjectData::Init()
{
    if (m_node == nullptr) return false;
    GeContainer& data = m_node->GetDataContainer();
    for (const CameraDefault& entry : kCameraDefaults) {
        switch (entry.kind) {
        case CamDefault::Int: data.SetInt32(entry.id, int32_t(entry.value)); break;
        case CamDefault::Float: data.SetFloat(entry.id, entry.value); break;
        case CamDefault::Link: data.SetLink(entry.id, nullptr); break;
        }
    }
    return true;
}

// Height over width of the film, used to turn the horizontal angle into the vertical one: an
// aspect of 16:9 gives 0.5625. A missing node, document or render data gives 1, which makes both
// angles equal.
double CameraObjectData::RenderAspectFactor() const
{
    BaseDocument* document = m_node != nullptr ? m_node->GetDocument() : nullptr;
    RenderData* renderData = document != nullptr ? document->GetActiveRenderData() : nullptr;
    if (renderData == nullptr) return 1.0;
    const GeContainer& settings = renderData->GetDataContainer();
    if (settings.GetInt32(5033) == 1150) return 1.0;
    // A film aspect that is no positive number would make the focal length
    // infinite on a set (and the angle a half turn on a get): square film.
    const double filmAspect = settings.GetFloat(6006);
    // Written as a negated comparison so that NaN is caught as well; an infinite aspect would give
    // a factor of 0.
    if (!(filmAspect > 0.0) || !std::isfinite(filmAspect)) return 1.0;
    return 1.0 / filmAspect;
}

bool CameraObjectData::HasLinkedTarget() const
{
    // The cast gives null for a null node and for one that is not a BaseObject, so both count as
    // having no target.
    const auto* object = dynamic_cast<const BaseObject*>(m_node);
    const BaseList2D* tag = object ? object->FindTag(kTargetExpressionTag) : nullptr;
    return tag != nullptr && tag->GetDataContainer().GetLinkedElement(1001) != nullptr;
}

bool CameraObjectData::GetParameter(const ParameterId& id, GeValue& out)
{
    if (m_node == nullptr) return false;
    const GeContainer& data = m_node->GetDataContainer();
    const int32_t parameter = FirstLevelId(id);
    switch (parameter) {
    case kCameraFieldOfView:
    case kCameraVerticalFieldOfView: {
        const double k = parameter == kCameraVerticalFieldOfView ? RenderAspectFactor() : 1.0;
        const double f = data.GetFloat(kCameraFocalLength);
        const double w = data.GetFloat(kCameraApertureWidth);
        // Half the aperture over the focal length is the tangent of half the angle, in radians.
        // Aperture 36 and focal length 36 give 2 * atan(0.5), about 53.1 degrees; with k at 0.5625
        // it is about 31.4. Without a positive focal length, out keeps the caller's value.
        if (f > 0.0) out = GeValue(2.0 * std::atan(w * 0.5 / f * k));
        return true;
    }
    case kCameraTargetFlag:
        // Without a linked target the flag counts as off; the stored value
        // stays as it is.
        out = GeValue(HasLinkedTarget() ? data.GetInt32(kCameraTargetFlag) : int32_t(0));
        return true;
    case kCameraFocalLengthText: {
        // Scales the focal length to an aperture of 36: 50 at an aperture of 22 reads as about
        // 81.8.
        const double millimetres =
            36.0 * data.GetFloat(kCameraFocalLength) / data.GetFloat(kCameraApertureWidth);
        GeString text(u" ", 1);
        text.Append(GeString::FromFloat(millimetres, -1, -1, false, u'0'));
        text.Append(GeString(u" mm", 3));
        out = GeValue(text);
        return true;
    }
    default: break;
    }
    if (const CameraPresetTable* table = FindCameraPresetTable(parameter)) {
        out = GeValue(CameraPresetCodeOf(*table, data.GetFloat(table->storedId)));
        return true;
    }
    return false;
}

void CameraObjectData::RecomputeStereo(GeContainer& data) const
{
    if (data.GetInt32(kCameraStereoOff) != 0 || data.GetInt32(kCameraStereoScale) == 0) return;
    const double f = data.GetFloat(kCameraFocalLength);
    const double w = data.GetFloat(kCameraApertureWidth);
    const double h = data.GetFloat(kCameraStereoDistance);
    const double e = data.GetFloat(kCameraStereoEyeSeparation);
    const double k = data.GetInt32(kCameraStereoScale) == 1 ? 30.0 : 23.0;
    if (data.GetInt32(kCameraStereoFormula) == 0) {
        // Near and far get the same value here: k 30, separation 6.5 and equal aperture and focal
        // length give 195.
        const double c = k * e * (w / f * h) / h;
        data.SetFloat(kCameraStereoNear, c);
        data.SetFloat(kCameraStereoFar, c);
        return;
    }
    const double r = w / f * h;
    const double u = 2.0 * k;
    // Reduces to r * h / (r + u * e), and near and far then lie symmetrically around h. With w
    // equal to f, h 2000, e 6.5 and k 30, r is 2000 and u * e is 390, so c is about 1673.6, near
    // 326.4 and far 3673.6.
    const double c = (r * h) / ((r / u / e + 1.0) * (u * e));
    data.SetFloat(kCameraStereoNear, h - c);
    data.SetFloat(kCameraStereoFar, c + h);
}

bool CameraObjectData::SetParameter(const ParameterId& id, const GeValue& value)
{
    if (m_node == nullptr) return false;
    GeContainer& data = m_node->GetDataContainer();
    const int32_t parameter = FirstLevelId(id);
    switch (parameter) {
    case kCameraFieldOfView:
    case kCameraVerticalFieldOfView: {
        const double k = parameter == kCameraVerticalFieldOfView ? RenderAspectFactor() : 1.0;
        const double a = value.GetFloat() * 0.5;
        // The inverse of the formula in GetParameter, with the same k, so a set angle reads back
        // unchanged: aperture 36 and a half angle with tangent 0.5 give 18 / 0.5 = 36. Angles of
        // zero or less change nothing.
        if (a > 0.0) data.SetFloat(kCameraFocalLength, data.GetFloat(kCameraApertureWidth) * 0.5 / std::tan(a) * k);
        return true;
    }
    case kCameraStereoEyeSeparation:
    case kCameraStereoDistance:
    case kCameraStereoScale:
        // Stored before the recomputation, because RecomputeStereo takes its inputs from the
        // container.
        data.SetFloat(parameter, value.GetFloat());
        RecomputeStereo(data);
        return true;
    default: break;
    }
    const CameraPresetTable* table = FindCameraPresetTable(parameter);
    if (table == nullptr) return false;
    const int32_t code = value.GetInt32();
    // The preset's number is stored, not its code: code 10 of the f-number table stores 2.8. Code
    // 0, which a read gives for a custom value, matches no row, so writing it back leaves that
    // value alone.
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->presets[i].code == code) {
            data.SetFloat(table->storedId, table->presets[i].value);
            return true;
        }
    }
    // An unknown white-balance code is refused; the other tables ignore it.
    return parameter != kCameraWhiteBalancePreset;
}

} // namespace Tessarine::c4dfile
