/*
 * Fills a sky's owner with its default settings, passes a small group of parameters on to a linked
 * element, and stores the two links in a file. Init walks one table of defaults and writes each
 * entry into the owner's container, so most settings live there and not in the class. GetParameter
 * and SetParameter both ask ForwardTarget for the element behind the source link and hold a scope
 * object during the call, which raises a per-thread counter that stops further forwarding. Write
 * and ReadData must handle the links in the same order, and ReadData also rescales three container
 * values for older files.
 */
#include "sdk/c4dfile/SkyShaderObjectData.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SplineCurveData.h"
#include "sdk/c4dfile/VideoPost.h"

#include <iterator>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kSkySource = "source\\c4d_sky";

// Tells Init which container setter to use for a table entry and which of the entry's fields to
// look at. A new kind needs a case in Init's switch as well, because an entry without a matching
// case would be passed over without a report.
enum class SkyKind { Int, Float, Vector, CustomText, FlagPair, SkyGradient, FogGradient, Curve };

// One row of the default table. Int and Float rows use value, Vector rows use vector; for the
// remaining kinds both are ignored and Init builds the content itself.
struct SkyDefault
{
    int32_t id;
    SkyKind kind;
    // Also carries the Int rows, which Init casts to int32_t. A double holds any 32-bit integer
    // exactly, so 10202 comes out as exactly -1.
    double value;
    double vector[3];
};

// The defaults after the date, in the order they are written (containers
// keep insertion order, so this is also their order in a written file).
constexpr SkyDefault kSkyDefaults[] = {
    {9003, SkyKind::Vector, 0.0, {1.0, 1.0, 1.0}},
    {9007, SkyKind::Float, 0.5, {}},
    {9004, SkyKind::Int, 1, {}},
    {9006, SkyKind::FlagPair, 0.0, {}},
    {9002, SkyKind::Int, 1, {}},
    {10003, SkyKind::Int, 1, {}},
    {10004, SkyKind::Int, 1, {}},
    {10005, SkyKind::Int, 1, {}},
    {27007, SkyKind::Int, 1, {}},
    {10200, SkyKind::Float, 0.8903118371963501, {}},
    {10201, SkyKind::Float, 0.2552156150341034, {}},
    {10202, SkyKind::Int, -1, {}},
    {10205, SkyKind::CustomText, 0.0, {}},
    {10206, SkyKind::CustomText, 0.0, {}},
    {10207, SkyKind::CustomText, 0.0, {}},
    {10208, SkyKind::Float, 1.0, {}},
    {10209, SkyKind::Float, 2.0, {}},
    {10210, SkyKind::Int, 1, {}},
    {10331, SkyKind::Int, 1, {}},
    {10311, SkyKind::Int, 1, {}},
    {10321, SkyKind::Int, 1, {}},
    {10450, SkyKind::Int, 1, {}},
    {11005, SkyKind::Int, 1, {}},
    {11000, SkyKind::Int, 12, {}},
    {11011, SkyKind::Vector, 0.0, {1.0, 1.0, 1.0}},
    {11004, SkyKind::Float, 828.0, {}},
    {11001, SkyKind::Float, 2.5299999713897705, {}},
    {11002, SkyKind::Float, 0.3499999940395355, {}},
    {11003, SkyKind::Float, 1.440000057220459, {}},
    {11012, SkyKind::Float, 0.4699999988079071, {}},
    {11010, SkyKind::Float, 0.0, {}},
    {11014, SkyKind::Float, 0.10000000149011612, {}},
    {11006, SkyKind::Float, 1.409999966621399, {}},
    {11007, SkyKind::Float, 1.409999966621399, {}},
    {11009, SkyKind::Float, 0.0, {}},
    {11008, SkyKind::Float, 211.0, {}},
    {12005, SkyKind::Int, 1, {}},
    {12000, SkyKind::Int, 12, {}},
    {12011, SkyKind::Vector, 0.0, {0.9058823529411765, 0.8941176470588235, 0.9372549019607843}},
    {12004, SkyKind::Float, 770.0, {}},
    {12001, SkyKind::Float, 5.0, {}},
    {12002, SkyKind::Float, 0.3700000047683716, {}},
    {12003, SkyKind::Float, 0.0, {}},
    {12012, SkyKind::Float, 0.41999998688697815, {}},
    {12010, SkyKind::Float, 0.0, {}},
    {12014, SkyKind::Float, 0.20000000298023224, {}},
    {12006, SkyKind::Float, 1.409999966621399, {}},
    {12007, SkyKind::Float, 1.409999966621399, {}},
    {12009, SkyKind::Float, 0.0, {}},
    {12008, SkyKind::Float, 125.0, {}},
    {13005, SkyKind::Int, 1, {}},
    {13000, SkyKind::Int, 12, {}},
    {13011, SkyKind::Vector, 0.0, {0.5568627450980392, 0.5843137254901961, 0.6745098039215687}},
    {13004, SkyKind::Float, 732.0, {}},
    {13001, SkyKind::Float, 2.9700000286102295, {}},
    {13002, SkyKind::Float, 0.3499999940395355, {}},
    {13003, SkyKind::Float, 1.440000057220459, {}},
    {13012, SkyKind::Float, 0.3400000035762787, {}},
    {13010, SkyKind::Float, 0.0, {}},
    {13014, SkyKind::Float, 0.0, {}},
    {13006, SkyKind::Float, 1.399999976158142, {}},
    {13007, SkyKind::Float, 1.409999966621399, {}},
    {13009, SkyKind::Float, 0.0, {}},
    {13008, SkyKind::Float, 125.0, {}},
    {14005, SkyKind::Int, 1, {}},
    {14000, SkyKind::Int, 12, {}},
    {14011, SkyKind::Vector, 0.0, {0.2901960784313725, 0.3137254901960784, 0.4}},
    {14004, SkyKind::Float, 696.0, {}},
    {14001, SkyKind::Float, 1.649999976158142, {}},
    {14002, SkyKind::Float, 0.33000001311302185, {}},
    {14003, SkyKind::Float, 1.440000057220459, {}},
    {14012, SkyKind::Float, 0.1899999976158142, {}},
    {14010, SkyKind::Float, 0.0, {}},
    {14014, SkyKind::Float, -0.10000000149011612, {}},
    {14006, SkyKind::Float, 1.399999976158142, {}},
    {14007, SkyKind::Float, 1.409999966621399, {}},
    {14009, SkyKind::Float, 0.0, {}},
    {14008, SkyKind::Float, 125.0, {}},
    {15005, SkyKind::Int, 1, {}},
    {15000, SkyKind::Int, 32, {}},
    {15011, SkyKind::Vector, 0.0, {1.0, 1.0, 1.0}},
    {15004, SkyKind::Float, 3050.0, {}},
    {15001, SkyKind::Float, 1.1200000047683716, {}},
    {15002, SkyKind::Float, 0.41999998688697815, {}},
    {15003, SkyKind::Float, 0.9800000190734863, {}},
    {15012, SkyKind::Float, 0.800000011920929, {}},
    {15010, SkyKind::Float, 0.10000000149011612, {}},
    {15014, SkyKind::Float, 0.0, {}},
    {15006, SkyKind::Float, 11.0, {}},
    {15007, SkyKind::Float, 5.230000019073486, {}},
    {15009, SkyKind::Float, 8.739999771118164, {}},
    {15008, SkyKind::Float, 0.0, {}},
    {16005, SkyKind::Int, 0, {}},
    {16000, SkyKind::Int, 12, {}},
    {16011, SkyKind::Vector, 0.0, {0.7900000214576721, 0.7900000214576721, 0.7900000214576721}},
    {16004, SkyKind::Float, 2000.0, {}},
    {16001, SkyKind::Float, 2.25, {}},
    {16002, SkyKind::Float, 0.40700000524520874, {}},
    {16003, SkyKind::Float, 1.5, {}},
    {16012, SkyKind::Float, 0.7099999785423279, {}},
    {16010, SkyKind::Float, 0.10000000149011612, {}},
    {16014, SkyKind::Float, 0.0, {}},
    {16006, SkyKind::Float, 1.0, {}},
    {16007, SkyKind::Float, 1.0, {}},
    {16009, SkyKind::Float, 0.0, {}},
    {16008, SkyKind::Float, 0.0, {}},
    {16101, SkyKind::Int, 0, {}},
    {27005, SkyKind::Int, 0, {}},
    {10500, SkyKind::Float, 1.0, {}},
    {10515, SkyKind::Float, 0.20000000298023224, {}},
    {10535, SkyKind::Float, 0.10000000149011612, {}},
    {10502, SkyKind::SkyGradient, 0.0, {}},
    {16100, SkyKind::FogGradient, 0.0, {}},
    {10503, SkyKind::Float, 6370.0, {}},
    {10504, SkyKind::Float, 300.0, {}},
    {10532, SkyKind::Float, -0.0, {}},
    {10505, SkyKind::Float, 5.5, {}},
    {10506, SkyKind::Int, 1, {}},
    {10509, SkyKind::Float, 0.5, {}},
    {10507, SkyKind::Float, 0.20000000298023224, {}},
    {10512, SkyKind::Float, 0.009999999776482582, {}},
    {10513, SkyKind::Float, 0.10000000149011612, {}},
    {10514, SkyKind::Vector, 0.0, {1.0, 1.0, 1.0}},
    {10510, SkyKind::Int, 0, {}},
    {10501, SkyKind::Int, 1, {}},
    {10524, SkyKind::Int, 0, {}},
    {10525, SkyKind::Vector, 0.0, {0.8627450980392157, 0.9058823529411765, 0.9372549019607843}},
    {10526, SkyKind::Float, 1.0, {}},
    {10528, SkyKind::Float, 0.3490658402442932, {}},
    {10527, SkyKind::Vector, 0.0, {0.800000011920929, 0.800000011920929, 0.800000011920929}},
    {10537, SkyKind::Float, 1.0, {}},
    {10529, SkyKind::Float, 0.0, {}},
    {10536, SkyKind::Int, 0, {}},
    {10530, SkyKind::Float, 0.05999999865889549, {}},
    {10531, SkyKind::Float, 0.05000000074505806, {}},
    {10533, SkyKind::Float, 1.0, {}},
    {10534, SkyKind::Float, 0.11999999731779099, {}},
    {10538, SkyKind::Int, 1, {}},
    {10539, SkyKind::Int, 0, {}},
    {17000, SkyKind::Int, 0, {}},
    {17012, SkyKind::Vector, 0.0, {1.0, 1.0, 1.0}},
    {17001, SkyKind::Float, 0.0, {}},
    {17002, SkyKind::Float, 100.0, {}},
    {17011, SkyKind::Float, 80000.0, {}},
    {17003, SkyKind::Float, 0.20000000298023224, {}},
    {17004, SkyKind::Curve, 0.0, {}},
    {17005, SkyKind::Int, 99, {}},
    {17006, SkyKind::Float, 200.0, {}},
    {17007, SkyKind::Vector, 0.0, {15.0, 1.0, 15.0}},
    {17008, SkyKind::Float, 1.0, {}},
    {17013, SkyKind::Float, 0.0, {}},
    {17014, SkyKind::Float, 0.0, {}},
    {19000, SkyKind::Int, 0, {}},
    {19001, SkyKind::Float, 0.5, {}},
    {19002, SkyKind::Int, 0, {}},
    {19003, SkyKind::Float, 0.20000000298023224, {}},
    {19004, SkyKind::Float, 0.5, {}},
    {19005, SkyKind::Float, 0.6981316804885864, {}},
    {19006, SkyKind::Float, 0.7330383062362671, {}},
    {19007, SkyKind::Float, 0.9075711965560913, {}},
    {19008, SkyKind::Float, 0.9424777626991272, {}},
    {19009, SkyKind::Float, 1000.0, {}},
    {19010, SkyKind::Float, 10000.0, {}},
    {18000, SkyKind::Int, 0, {}},
    {18003, SkyKind::Int, 0, {}},
    {18009, SkyKind::Int, 1, {}},
    {18004, SkyKind::Float, 0.699999988079071, {}},
    {18005, SkyKind::Float, 8.0, {}},
    {18007, SkyKind::Int, 15, {}},
    {18008, SkyKind::Float, 100.0, {}},
    {18010, SkyKind::Float, 0.10000000149011612, {}},
    {21000, SkyKind::Int, 0, {}},
    {21006, SkyKind::Int, 1, {}},
    {21001, SkyKind::Float, 0.4000000059604645, {}},
    {21002, SkyKind::Float, 0.949999988079071, {}},
    {21003, SkyKind::Float, 1000.0, {}},
    {21004, SkyKind::Float, 20000.0, {}},
    {21005, SkyKind::Float, 500.0, {}},
    {25013, SkyKind::Int, 3, {}},
    {24000, SkyKind::Int, 1, {}},
    {24009, SkyKind::Int, 0, {}},
    {24011, SkyKind::Float, 1.0, {}},
    {24001, SkyKind::Int, 0, {}},
    {24002, SkyKind::Int, 0, {}},
    {24003, SkyKind::Float, 1.0, {}},
    {24006, SkyKind::Float, 1.0, {}},
    {24008, SkyKind::Float, 1.0, {}},
    {24007, SkyKind::Float, 0.0, {}},
    {24004, SkyKind::Float, 1.0, {}},
    {24005, SkyKind::Float, 1.0, {}},
    {24010, SkyKind::Float, 0.0, {}},
    {24020, SkyKind::Float, 2.0, {}},
    {24021, SkyKind::Float, 0.4000000059604645, {}},
    {25000, SkyKind::Int, 1, {}},
    {25001, SkyKind::Int, 0, {}},
    {25008, SkyKind::Vector, 0.0, {0.0, 0.0, 0.0}},
    {25009, SkyKind::Vector, 0.0, {0.0, 0.0, 0.0}},
    {25002, SkyKind::Float, 1.0, {}},
    {25005, SkyKind::Float, 1.0, {}},
    {25004, SkyKind::Float, 0.0, {}},
    {25003, SkyKind::Float, 2.2, {}},
    {25006, SkyKind::Float, 1.0, {}},
    {25007, SkyKind::Float, 1.0, {}},
    {25010, SkyKind::Float, 0.65, {}},
    {25011, SkyKind::Int, 16, {}},
    {25012, SkyKind::Int, 128, {}},
    {25014, SkyKind::Float, 1.0, {}},
    {25015, SkyKind::Int, 1, {}},
    {26000, SkyKind::Int, 0, {}},
    {26001, SkyKind::Float, 1.0, {}},
    {26006, SkyKind::Float, 0.0, {}},
    {26005, SkyKind::Float, 0.5, {}},
    {26004, SkyKind::Float, 0.0, {}},
    {26002, SkyKind::Float, 1.0, {}},
    {26003, SkyKind::Float, 1.0, {}},
    {26007, SkyKind::Float, 0.0, {}},
};

// Plain numbers for one gradient knot, so the tables below can be constexpr; MakeSkyGradient turns
// them into real GradientKnot objects.
struct SkyGradientKnot
{
    double color[3];
    double brightness;
    double position;
    double bias;
};

// The second knot sits at 0.5 and not at 1.0, so no knot is placed in the upper half of the
// gradient.
constexpr SkyGradientKnot kSkyColorKnots[] = {
    {{0.5411764705882353, 0.7725490196078432, 0.9803921568627451}, 1.0, 0.0, 0.5},
    {{0.054901960784313725, 0.12941176470588234, 0.6392156862745098}, 1.0, 0.5, 0.5},
};

// Here the color stays white and the brightness carries the information: 0 at positions 0.0 and
// 0.9844, then 1 at 1.0, so the whole change lies in the last 1.6 percent of the range.
constexpr SkyGradientKnot kSkyFogKnots[] = {
    {{1.0, 1.0, 1.0}, 0.0, 0.0, 0.5},
    {{1.0, 1.0, 1.0}, 0.0, 0.9843999743461609, 0.5},
    {{1.0, 1.0, 1.0}, 1.0, 1.0, 0.5},
};

// The parameters of the source element mirrored into sub-container 4170,
// in their order.
constexpr int32_t kSkyMirroredIds[] = {500, 501, 1101, 1112, 1100, 1102, 1115, 1116, 1109, 1113, 1108, 1114, 1110, 1111};

// This id is known to the target under another number: a write to 9004 on the sky becomes a write
// to 501 on the target. It applies to writes alone, since GetParameter tests
// IsSkyForwardedParameter, which is false for 9004.
constexpr int32_t kSkyForwardedAsSourceId = 9004;
constexpr int32_t kSkySourceIdOf9004 = 501;
constexpr int32_t kSkyAddsVideoPost = 10536;

// Set while a parameter is being forwarded: a forwarded call forwards no
// further, so two skies (or a sky) linked in a ring cannot recurse.
thread_local int32_t t_skyForwarding = 0;

// Holds the forwarding counter up for as long as the object lives, so that each way out of the
// block brings it down again. Copying is disabled because a copy would lower the counter without
// having raised it.
struct SkyForwardScope
{
    SkyForwardScope() { ++t_skyForwarding; }
    ~SkyForwardScope() { --t_skyForwarding; }
    SkyForwardScope(const SkyForwardScope&) = delete;
    SkyForwardScope& operator=(const SkyForwardScope&) = delete;
};

// The ids whose change makes the chosen preset no longer apply. The range is inclusive at both
// ends: 10208 and 10211 match, 10207 and 10212 do not.
bool ResetsCustomPreset(int32_t id)
{
    return id == 10200 || id == 10201 || (id >= 10208 && id <= 10211);
}

// The text shared by Init and SetParameter, kept in one place so both write the same string. The
// 16 is its length: five dashes, six letters and five dashes; it has to change along with the
// literal.
GeString CustomPresetText()
{
    return GeString(u"-----custom-----", 16);
}

// Turns value into a gradient holding exactly the knots of the given table, whose size N is
// deduced from the array. False means that no gradient could be made; in that case no knot has
// been inserted and the caller should not store the value.
template <size_t N>
bool MakeSkyGradient(GeValue& value, int32_t mode, const SkyGradientKnot (&knots)[N])
{
    if (!value.InitType(kGradientDataId)) return false;
    auto* gradient = static_cast<GradientData*>(value.GetCustomData(kGradientDataId));
    if (gradient == nullptr) return false;
    // Clearing first makes the result independent of whatever knots a new gradient starts with, as
    // InsertKnot below adds to those present.
    gradient->ClearKnots();
    gradient->SetParameter(kGradientAlphaMode, GeValue(mode));
    for (const SkyGradientKnot& knot : knots) {
        GradientKnot k;
        k.color = GeVector(knot.color[0], knot.color[1], knot.color[2]);
        k.brightness = knot.brightness;
        k.position = knot.position;
        k.bias = knot.bias;
        gradient->InsertKnot(k);
    }
    return true;
}

} // namespace

// The gap from 1103 to 1107 stays with the owner, so 1102 gives true and 1105 false. Id 501 is
// mirrored from the target but is not forwarded under its own number; it is reached through 9004.
bool IsSkyForwardedParameter(int32_t id)
{
    return id == 500 || (id >= 1100 && id <= 1102) || (id >= 1108 && id <= 1116);
}

// The curve belongs to this object from Init on. It is null if Init never got that far, which
// FreeSplineCurveData accepts.
SkyShaderObjectData::~SkyShaderObjectData()
{
    FreeSplineCurveData(m_curve);
    m_curve = nullptr;
}

// Prepares the date, the flag pair and the curve before the table loop, because a failure in one
// of these returns false, while a failure inside the loop is reported and skips just that entry.
// Without an owner node the curve is still made and the result is true, but no defaults are
// written.
bool SkyShaderObjectData::Init()
{
    GeValue date;
    if (!date.InitType(kDateTimeDataId)) return false;
    // The day is taken from the clock, but the time is fixed at 12:00:00, so a new sky starts at
    // noon whatever the time of its creation.
    if (auto* now = static_cast<DateTimeValue*>(date.GetCustomData(kDateTimeDataId))) {
        CurrentLocalDateTime(now);
        now->hour = 12;
        now->minute = 0;
        now->second = 0;
    }
    GeContainer* data = m_node != nullptr ? &m_node->GetDataContainer() : nullptr;
    // Must come before the table loop: the container keeps insertion order, and 10000 belongs in
    // front of the table's entries.
    if (data != nullptr) data->SetValue(10000, date);

    GeValue flagPair;
    if (!flagPair.InitType(kCustomFlagPairId)) return false;
    // Goes into entry 9006 in the loop below, the sole user of this value.
    if (auto* pair = static_cast<CustomFlagPair*>(flagPair.GetCustomData(kCustomFlagPairId))) pair->first = 2;

    // A repeated Init keeps the existing curve, so nothing leaks and pointers handed out by
    // GetCurve stay valid.
    if (m_curve == nullptr) {
        m_curve = NewSplineCurveData();
        if (m_curve == nullptr) return false;
        // The ranges must be set before the curve is built, because MakeDefaultCurve scales its
        // knots to them. With x from 0 to 100 and nine knots they lie 12.5 apart; the first is at
        // (0, 1), the middle one at (50, 0) and the last at (100, 1).
        m_curve->SetRanges(0.0, 100.0, 1.0, 0.0, 1.0, 0.1);
        m_curve->MakeDefaultCurve(9);
    }
    if (data == nullptr) return true;

    for (const SkyDefault& entry : kSkyDefaults) {
        switch (entry.kind) {
        case SkyKind::Int: data->SetInt32(entry.id, int32_t(entry.value)); break;
        case SkyKind::Float: data->SetFloat(entry.id, entry.value); break;
        case SkyKind::Vector:
            data->SetVector(entry.id, GeVector(entry.vector[0], entry.vector[1], entry.vector[2]));
            break;
        case SkyKind::CustomText: data->SetString(entry.id, CustomPresetText()); break;
        case SkyKind::FlagPair: data->SetValue(entry.id, flagPair); break;
        case SkyKind::SkyGradient:
        case SkyKind::FogGradient: {
            GeValue gradient;
            // The two kinds differ in their knot table and in the alpha mode: 0 for the sky
            // colors, 1 for the fog.
            const bool made = entry.kind == SkyKind::SkyGradient ? MakeSkyGradient(gradient, 0, kSkyColorKnots)
                                                                 : MakeSkyGradient(gradient, 1, kSkyFogKnots);
            // On failure the id is simply left out of the container and the remaining defaults are
            // still written, so Init can return true without this entry.
            if (made) {
                data->SetValue(entry.id, gradient);
            } else {
                C4D_REPORT_FAILURE(kSkySource);
            }
            break;
        }
        case SkyKind::Curve: {
            GeValue curve;
            if (curve.InitType(kSplineCurveDataId)) {
                // Duplicates the knots into the value's own curve. Sharing m_curve's array would
                // leave the container with freed memory once the destructor has run.
                CopySplineCurveData(m_curve, static_cast<SplineCurveData*>(curve.GetCustomData(kSplineCurveDataId)));
                data->SetValue(entry.id, curve);
            } else {
                C4D_REPORT_FAILURE(kSkySource);
            }
            break;
        }
        }
    }
    return true;
}

// Gives null for an empty link, for a link to the owner and during a forwarded call on this
// thread. It does not check the target's type: a sky may forward to another sky, but that one
// finds the counter above 0 and gets null. With A linked to B and B to A, a call on A therefore
// reaches B and ends there.
BaseList2D* SkyShaderObjectData::ForwardTarget() const
{
    if (t_skyForwarding > 0) return nullptr;
    BaseList2D* target = m_sourceLink.GetLink();
    return target != m_node ? target : nullptr;
}

// True means the request is settled here, false leaves it to the owner. Just the first level of
// the id is looked at and passed on. Once a target has been asked the answer is true, whatever the
// target's own call returned.
bool SkyShaderObjectData::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t parameter = id.GetLevel(0).id;
    if (!IsSkyForwardedParameter(parameter)) return false;
    // An empty link answers nothing; a link back to this sky (or a query
    // forwarded here from another sky) is answered by the owner itself.
    if (m_sourceLink.GetLink() == nullptr) return true;
    BaseList2D* target = ForwardTarget();
    if (target == nullptr) return false;
    // Has to be alive during the call below, which can enter this same method again when the
    // target is a sky.
    SkyForwardScope scope;
    target->GetParameter(ParameterId(parameter), out);
    return true;
}

// Makes sure the active render data holds a video post of the sky's type. Without an owner, a
// document or active render data there is nowhere to put one, and it returns without a report.
void SkyShaderObjectData::AddSkyVideoPost()
{
    BaseDocument* document = m_node != nullptr ? m_node->GetDocument() : nullptr;
    RenderData* renderData = document != nullptr ? document->GetActiveRenderData() : nullptr;
    if (renderData == nullptr) return;
    RootVideoPost& posts = renderData->GetVideoPosts();
    // An existing post of this type ends the method, so setting 10536 repeatedly, or on several
    // skies in one document, does not add a second one.
    for (BaseList2D* post = posts.GetFirst(); post != nullptr; post = post->GetNext())
        if (post->GetType() == kSkyVideoPostType) return;
    BaseVideoPost* post = NewBaseVideoPost(kSkyVideoPostType);
    if (post == nullptr) {
        C4D_REPORT_FAILURE(kSkySource);
        return;
    }
    posts.InsertLast(post);
    post->SetDocument(document);
}

// Carries out the side effects of a write and returns false on every path, also after a value was
// forwarded, so the result does not tell whether a target was reached. It does not store the value
// in the owner's container itself.
bool SkyShaderObjectData::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t parameter = id.GetLevel(0).id;
    if (IsSkyForwardedParameter(parameter) || parameter == kSkyForwardedAsSourceId) {
        BaseList2D* target = ForwardTarget();
        if (target != nullptr) {
            SkyForwardScope scope;
            const int32_t forwarded = parameter == kSkyForwardedAsSourceId ? kSkySourceIdOf9004 : parameter;
            target->SetParameter(ParameterId(forwarded), value);
            // Built from scratch after the write by asking the target for all fourteen ids, so it
            // holds what the target now reports and not merely the value passed in. The scope
            // above is still active, so these reads are not forwarded further either.
            GeContainer mirror;
            for (int32_t mirrored : kSkyMirroredIds) {
                GeValue copy;
                target->GetParameter(ParameterId(mirrored), copy);
                mirror.SetValue(mirrored, copy);
            }
            // Replaces sub-container 4170 as a whole. Without a target this point is not reached
            // and the previous mirror stays as it was.
            if (m_node != nullptr) m_node->GetDataContainer().SetContainer(kSkySourceMirror, mirror);
        }
        return false;
    }
    // Reacts to a nonzero value alone; setting the parameter back to 0 leaves a post that was
    // added earlier in the render data.
    if (parameter == kSkyAddsVideoPost && value.GetInt32() != 0) AddSkyVideoPost();
    // Changing 10209, for example, puts 10202 back to -1 and 10205 to the custom text, the same
    // values Init writes. They go straight into the container and not through SetParameter, so
    // this causes no further side effects; 10206 and 10207 are left alone.
    if (ResetsCustomPreset(parameter) && m_node != nullptr) {
        GeContainer& data = m_node->GetDataContainer();
        data.SetInt32(10202, -1);
        data.SetString(10205, CustomPresetText());
    }
    return false;
}

// Copies the two links, passing the table to both. The container values belong to the owner and
// the curve is not touched, so the destination keeps the one it has. A destination of another
// class gives false; copying onto itself is a successful no-op.
bool SkyShaderObjectData::CopyTo(PrivateChunk* destination, int32_t, TransArray* table)
{
    auto* dest = dynamic_cast<SkyShaderObjectData*>(destination);
    if (dest == nullptr) return false;
    if (dest == this) return true;
    m_sourceLink.CopyTo(dest->m_sourceLink, table);
    m_secondLink.CopyTo(dest->m_secondLink, table);
    return true;
}

// The records carry no tag here that would tell the links apart, so their order is the format:
// source link first, then the second link, as ReadData expects.
void SkyShaderObjectData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    m_sourceLink.WriteRecord(*file);
    m_secondLink.WriteRecord(*file);
}

// Reads the links in the order Write stored them. A null file counts as success and changes
// nothing.
bool SkyShaderObjectData::ReadData(HyperFile* file, int32_t, int32_t)
{
    if (file == nullptr) return true;
    m_sourceLink.ReadRecord(*file);
    m_secondLink.ReadRecord(*file);
    // The comparison is strict: version 10818 is rescaled, 10819 is not. The factors act on what
    // the container holds at this moment, so the owner's stored values must already be in it, and
    // a second call would scale them again. A stored 10535 of 0.1 becomes 0.2, and a 25002 of 1.0
    // becomes 2.5.
    if (file->GetFileVersion() < kSkyRescaledBeforeVersion && m_node != nullptr) {
        GeContainer& data = m_node->GetDataContainer();
        data.SetFloat(10535, data.GetFloat(10535) * 2.0);
        data.SetFloat(24003, data.GetFloat(24003) * 1.25);
        data.SetFloat(25002, data.GetFloat(25002) * 2.5);
    }
    return true;
}

} // namespace Tessarine::c4dfile
