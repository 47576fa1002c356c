// NURBS surfaces (both kinds), patches, NURBS curves, trimmed surfaces, boundaries and lines of FBX 7, 6 and 5
// geometry records.
//
// Sizes come from the file ("Dimensions", orders, point counts); they are computed in 64 bits and checked against
// the values the record holds before anything is allocated: every control point and every knot must be backed
// by values present in the record. A record asking for more is refused with status code 3 and nothing is sized.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderMeshValues.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxLine.h"

#include <climits>
#include <cstring>
#include <strings.h>
#include <type_traits>
#include <vector>

namespace Tessarine::fbx {

namespace {

// One surface read: the container, the file generation (7, 6 or 5) and the status; `ok` drops at the first
// validity error.
struct SurfaceReader {
    FbxFieldFile& file;
    // The generation also steers details below: an unknown surface form gives status code 3 for 5
    // and code 1 for 6 and 7, and in generation 6 the older surface kind takes knot fields longer
    // than needed.
    int version;
    FbxErrorState* status;
    bool ok = true;

    bool Arrays() const { return version == 7; }
    // Drops `ok` even without a status, so callers that test only the flag still see the failure.
    // The message goes through "%s", so a percent sign in it is never taken as a format.
    void Error(int32_t code, const char* message)
    {
        ok = false;
        if (status != nullptr) status->SetError(code, "%s", message);
    }
};

// Knots of `count` points of an order in a curve form (0 open, 1 closed, 2 periodic, -1 none: as open), or -1
// when the geometry classes cannot size them (a negative count or order, more than INT32_MAX knots).
int64_t KnotsAsked(int32_t count, int32_t order, int32_t curveForm)
{
    // A missing form (-1) counts as 0, so a curve record without a form is sized by the rule for
    // open curves.
    const int32_t form = curveForm < 0 ? 0 : curveForm;
    const int32_t knots = FbxNurbsKnotCount(count, order, form);
    // The conditional binds weaker than ||, so any of the three tests gives -1. Backed then
    // refuses that -1, because it asks for a size of at least 0.
    return FbxNurbsKnotsUnsizable(count, order, knots) || count < 0 || order < 0 ? -1 : knots;
}

// Whether a size asked for by the record is backed by the values it holds.
bool Backed(int64_t asked, int64_t present) { return asked >= 0 && asked <= INT32_MAX && asked <= present; }

// Reads two ints of a field (absent: false, values unchanged).
bool ReadTwoInts(FbxFieldFile& file, const char* name, int32_t& a, int32_t& b)
{
    // An absent field was never opened, so this return makes no matching FieldReadEnd call. Every
    // reader below keeps the pairing: the end call belongs to a begin that succeeded.
    if (!file.FieldReadBegin(name)) return false;
    a = file.FieldReadInt();
    b = file.FieldReadInt();
    file.FieldReadEnd();
    return true;
}

// The FBX 6/5 point list or the FBX 7 point array, and the number of values it holds.
void ReadPointValues(SurfaceReader& reader, const char* name, std::vector<double>& out, bool& present)
{
    // Presence is kept apart from the values because the two cases differ later: an absent field
    // leaves the control points alone, while a present one has to fit their number.
    present = ReadNamedField(reader.file, name, out, ReadFieldDoubles);
}

// The limit itself is refused: a weight of 0.00001 is an error, 0.001 passes. The loop runs on
// after a bad weight, and the points stay as stored, since the check reports and changes nothing.
void CheckWeights(SurfaceReader& reader, const FbxVec4d* points, int32_t count, const char* message)
{
    for (int32_t i = 0; i < count; ++i) {
        if (points[i].w <= 1.0e-5) reader.Error(1, message);
    }
}

// Fields shared by both NURBS surface kinds; multiplicities only for the older kind.
template <typename Surface>
void ReadSurfaceGrid(SurfaceReader& reader, Surface& surface, const char* orderField, bool closedIsClosed)
{
    // Known at compile time; it picks the rules that hold for the older surface kind alone, such
    // as the longer knot fields of generation 6.
    constexpr bool isNurbs = std::is_same_v<Surface, FbxNurbs>;
    FbxFieldFile& file = reader.file;
    // Starts from the surface's own orders, which stay in force when the field is absent. The
    // orders must be settled before "Dimensions" is handled, because the knot counts checked there
    // are worked out from them.
    int32_t uOrder = surface.GetUOrder();
    int32_t vOrder = surface.GetVOrder();
    if (ReadTwoInts(file, orderField, uOrder, vOrder)) surface.SetOrder(uOrder, vOrder);
    // Here 0 is periodic, 1 closed and 2 open, the reverse of the curve coding that KnotsAsked
    // takes (0 open, 2 periodic); FbxNurbsCurveFormOf converts between them. Without a "Form"
    // field both directions stay 0, the same as "Periodic".
    int32_t forms[2] = {0, 0};
    if (file.FieldReadBegin("Form")) {
        for (int32_t& form : forms) {
            const char* text = file.FieldReadText();
            if (strcasecmp(text, "Periodic") == 0) {
                form = 0;
            } else if (strcasecmp(text, "Closed") == 0) {
                // When the caller says that "Closed" is not to be honoured, the direction gets 0
                // and is then sized and stored as a periodic one.
                form = closedIsClosed ? 1 : 0;
            } else if (strcasecmp(text, "Open") == 0) {
                form = 2;
            } else {
                // Unknown text drops `ok` but does not stop the reading: the direction goes on as
                // 0, and the surface is still sized and filled.
                form = 0;
                if (reader.version == 5) {
                    reader.Error(3, "Type of nurb unknown");
                } else {
                    reader.Error(1, "Type of nurb unknown (invalid data)");
                }
            }
        }
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("SurfaceDisplay")) {
        surface.SetSurfaceMode(file.FieldReadInt());
        // The steps are read into locals one after the other because C++ leaves the evaluation
        // order of function arguments open; two reads inside the call could swap U and V.
        const int32_t uStep = file.FieldReadInt();
        const int32_t vStep = file.FieldReadInt();
        surface.SetStep(uStep, vStep);
        file.FieldReadEnd();
    }
    // Read after "SurfaceDisplay", so when a record holds both, the steps given here win.
    int32_t uStep = surface.GetUStep();
    int32_t vStep = surface.GetVStep();
    if (ReadTwoInts(file, "Step", uStep, vStep)) surface.SetStep(uStep, vStep);

    // Points and knots are loaded before "Dimensions" is looked at, since the number of values
    // found is the limit for the sizes asked for.
    std::vector<double> points;
    bool pointsPresent = false;
    ReadPointValues(reader, "Points", points, pointsPresent);
    std::vector<double> knotsU;
    std::vector<double> knotsV;
    const bool knotsUPresent = ReadNamedField(file, "KnotVectorU", knotsU, ReadFieldDoubles);
    const bool knotsVPresent = ReadNamedField(file, "KnotVectorV", knotsV, ReadFieldDoubles);
    const int64_t pointValues = static_cast<int64_t>(points.size());

    int32_t uCount = 0;
    int32_t vCount = 0;
    if (ReadTwoInts(file, "Dimensions", uCount, vCount)) {
        // Multiplied in 64 bits: 70000 by 70000 is 4,900,000,000, which would overflow an int32_t.
        // Backed sees the true product and refuses it.
        const int64_t asked = static_cast<int64_t>(uCount) * vCount;
        // Each count is tested for its sign as well, because two negative counts have a positive
        // product: -2 by -3 would ask for 6 points. The point values are added to each knot limit,
        // so a record without knot fields can still be sized; exact numbers are checked further
        // down.
        const bool sane = uCount >= 0 && vCount >= 0 && Backed(asked, pointValues)
                          && Backed(KnotsAsked(uCount, surface.GetUOrder(), FbxNurbsCurveFormOf(forms[0])),
                                    static_cast<int64_t>(knotsU.size()) + pointValues)
                          && Backed(KnotsAsked(vCount, surface.GetVOrder(), FbxNurbsCurveFormOf(forms[1])),
                                    static_cast<int64_t>(knotsV.size()) + pointValues);
        if (!sane) {
            reader.Error(3, "Dimensions exceed the data of the record");
            // Leaves before the points, multiplicities and knots are stored. Orders, steps and
            // display mode set above remain on the surface.
            return;
        }
        // Allocates the points and fixes the counts that all later checks compare with, so it has
        // to come before any copying. Without "Dimensions" the surface keeps the size it already
        // had.
        surface.InitControlPoints(uCount, static_cast<typename Surface::EType>(forms[0]), vCount,
                                  static_cast<typename Surface::EType>(forms[1]));
    }
    const int32_t count = surface.GetControlPointsCount();
    if (pointsPresent) {
        // Exactly four values per point, x, y, z and weight: a 4 by 4 grid needs 64, and 63 or 65
        // leave the points unfilled. The reading still goes on to the multiplicities and knots.
        if (points.size() != static_cast<size_t>(count) * 4) {
            reader.Error(1, "Control point definition error (wrong number of data)");
        } else {
            FbxVec4d* out = surface.GetControlPoints();
            for (int32_t i = 0; i < count; ++i) {
                const size_t k = static_cast<size_t>(i) * 4;
                out[i] = FbxVec4d(points[k], points[k + 1], points[k + 2], points[k + 3]);
            }
            CheckWeights(reader, out, count,
                         reader.version == 6 && isNurbs ? "Weight must be greater than 0 (invalid data)."
                                                        : "Weight must be greater than 0 (invalid data)");
        }
    }
    // A discarded `if constexpr` branch of a template is not instantiated, so the newer surface
    // class compiles here without having multiplicity methods.
    if constexpr (std::is_same_v<Surface, FbxNurbs>) {
        std::vector<int32_t> values;
        if (ReadNamedField(file, "MultiplicityU", values, ReadFieldInts)) {
            // One multiplicity for each point in the direction, compared with the count the
            // surface holds after sizing. A wrong number is reported and nothing is copied.
            if (values.size() != static_cast<size_t>(surface.GetUCount())) {
                reader.Error(1, "Multiplicity U definition error (wrong number of data)");
            } else if (!values.empty() && surface.GetUMultiplicityVector() != nullptr) {
                std::memcpy(surface.GetUMultiplicityVector(), values.data(), values.size() * sizeof(int32_t));
            }
        }
        if (ReadNamedField(file, "MultiplicityV", values, ReadFieldInts)) {
            if (values.size() != static_cast<size_t>(surface.GetVCount())) {
                reader.Error(1, "Multiplicity V definition error (wrong number of data)");
            } else if (!values.empty() && surface.GetVMultiplicityVector() != nullptr) {
                std::memcpy(surface.GetVMultiplicityVector(), values.data(), values.size() * sizeof(int32_t));
            }
        }
    }
    // FBX 6 "Nurb" records accept longer knot fields and use their first values.
    const bool longerAccepted = reader.version == 6 && isNurbs;
    // Shared by both directions. An absent field is no error and leaves the knots as the surface
    // has them; a field that does not fit is reported and not copied.
    auto copyKnots = [&](bool present, const std::vector<double>& values, int32_t needed, double* knots,
                         const char* message) {
        if (!present) return;
        // With 10 knots needed, 12 values are accepted where longer fields are allowed and the
        // first 10 are used; elsewhere they are an error. Fewer than needed is refused in either
        // case.
        const bool fits = longerAccepted ? values.size() >= static_cast<size_t>(needed)
                                         : values.size() == static_cast<size_t>(needed);
        // Values that fit still fail when the surface has no array to take them. With 0 knots
        // needed a null array is fine, and the copy is skipped.
        if (!fits || (needed > 0 && knots == nullptr)) {
            reader.Error(1, message);
            return;
        }
        if (needed > 0) std::memcpy(knots, values.data(), static_cast<size_t>(needed) * sizeof(double));
    };
    // The needed count comes from the surface itself, so the knots must follow SetOrder and
    // InitControlPoints.
    copyKnots(knotsUPresent, knotsU, surface.UKnotCount(), surface.UKnotArray(),
              "U knot vector definition error (wrong number of data)");
    copyKnots(knotsVPresent, knotsV, surface.VKnotCount(), surface.VKnotArray(),
              "V knot vector definition error (wrong number of data)");
}

// Layers, links and shapes of a surface (FBX 7 and FBX 6).
void ReadSurfaceTail7(FbxFileReader7Private& reader, FbxGeometry& geometry)
{
    // Callers run these three steps after the surface's own fields, and also when those fields had
    // an error.
    ReadLayers7(reader, geometry);
    ReadLinks7(reader, geometry);
    ReadShapes7(reader, geometry);
}

void ReadSurfaceTail6(FbxReaderContext6& reader, FbxGeometry& geometry)
{
    ReadLayers6(reader, geometry);
    ReadLinks6(reader, geometry);
    ReadShapes6(reader, geometry);
}

bool ReadNurbsFields(SurfaceReader& reader, FbxNurbs& nurbs, int32_t nurbVersion)
{
    // "Closed" counts as closed in every generation 6 record, but in 5 and 7 only from a
    // "NurbVersion" above 100. So 101 gives closed, while 100, or the 0 used for an absent
    // version, gives periodic.
    const bool closedIsClosed = reader.version == 6 || nurbVersion > 100;
    ReadSurfaceGrid(reader, nurbs, "NurbOrder", closedIsClosed);
    return reader.ok;
}

bool ReadNurbsSurfaceFields(SurfaceReader& reader, FbxNurbsSurface& surface)
{
    // The version is read but its value is dropped; nothing below depends on it.
    reader.file.FieldReadIntField("NurbsSurfaceVersion", 0);
    ReadSurfaceGrid(reader, surface, "NurbsSurfaceOrder", true);
    if (reader.file.FieldReadBegin("FlipNormals")) {
        surface.SetFlipNormals(reader.file.FieldReadInt() != 0);
        reader.file.FieldReadEnd();
    } else {
        // Written out so that an absent field means false, whatever the surface held before.
        surface.SetFlipNormals(false);
    }
    return reader.ok;
}

// The patch's fields; FBX 7 reads the points as one array, the older files value by value, and in every version
// only the values present are used: points past them are (0, 0, 0, 1).
bool ReadPatchFields(SurfaceReader& reader, FbxPatch& patch)
{
    FbxFieldFile& file = reader.file;
    file.FieldReadIntField("PatchVersion", 100);
    // Both directions keep type 4 when the record has no "PatchType".
    int32_t types[2] = {4, 4};
    if (file.FieldReadBegin("PatchType")) {
        // Text that matches no type name gives the linear type, so this step cannot fail.
        types[0] = PatchTypeFromText(file.FieldReadText());
        types[1] = PatchTypeFromText(file.FieldReadText());
        file.FieldReadEnd();
    }
    std::vector<double> points;
    bool pointsPresent = false;
    ReadPointValues(reader, "Points", points, pointsPresent);
    int32_t uCount = 0;
    int32_t vCount = 0;
    if (ReadTwoInts(file, "Dimensions", uCount, vCount)) {
        const int64_t asked = static_cast<int64_t>(uCount) * vCount;
        // Asks for one value per point, not three, since missing points are filled in below.
        // Unlike the NURBS grid, a refusal leaves `ok` alone and the reading goes on; the points
        // then go only into whatever the patch already holds.
        if (uCount < 0 || vCount < 0 || !Backed(asked, static_cast<int64_t>(points.size()))) {
            if (reader.status != nullptr) reader.status->SetError(3, "Dimensions exceed the data of the record");
        } else {
            patch.InitControlPoints(uCount, static_cast<FbxPatch::EType>(types[0]), vCount,
                                    static_cast<FbxPatch::EType>(types[1]));
        }
    }
    if (file.FieldReadBegin("SurfaceDisplay")) {
        patch.SetSurfaceMode(file.FieldReadInt());
        const int32_t uStep = file.FieldReadInt();
        const int32_t vStep = file.FieldReadInt();
        patch.SetStep(uStep, vStep);
        file.FieldReadEnd();
    }
    int32_t uStep = patch.GetUStep();
    int32_t vStep = patch.GetVStep();
    if (ReadTwoInts(file, "Step", uStep, vStep)) patch.SetStep(uStep, vStep);
    if (file.FieldReadBegin("Closed")) {
        // Read one by one into locals to keep the file's order, U before V; the cap fields below
        // do the same with bottom before top.
        const bool u = file.FieldReadBool();
        const bool v = file.FieldReadBool();
        patch.SetClosed(u, v);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("UCapped")) {
        const bool bottom = file.FieldReadBool();
        const bool top = file.FieldReadBool();
        patch.SetUCapped(bottom, top);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("VCapped")) {
        const bool bottom = file.FieldReadBool();
        const bool top = file.FieldReadBool();
        patch.SetVCapped(bottom, top);
        file.FieldReadEnd();
    }
    if (pointsPresent) {
        const int32_t count = patch.GetControlPointsCount();
        FbxVec4d* out = patch.GetControlPoints();
        // The division drops an incomplete last point: 10 values give 3 points and the tenth value
        // is not used. For a 4 by 4 patch the other 13 points get the default.
        const size_t present = points.size() / 3;
        for (int32_t i = 0; i < count && out != nullptr; ++i) {
            const size_t k = static_cast<size_t>(i) * 3;
            out[i] = static_cast<size_t>(i) < present ? FbxVec4d(points[k], points[k + 1], points[k + 2], 1.0)
                                                      : FbxVec4d(0.0, 0.0, 0.0, 1.0);
        }
    }
    // True in every case; a refused size shows only in the status.
    return true;
}

bool ReadNurbsCurveFields(SurfaceReader& reader, FbxNurbsCurve& curve)
{
    FbxFieldFile& file = reader.file;
    file.FieldReadIntField("NurbsCurveVersion", 0);
    if (file.FieldReadBegin("Order")) {
        curve.SetOrder(file.FieldReadInt());
        file.FieldReadEnd();
    }
    // Stays -1 without a "Form" field. It counts as open for the sizing and is put on the curve as
    // -1 at the end.
    int32_t form = -1;
    if (file.FieldReadBegin("Form")) {
        const char* text = file.FieldReadText();
        // The curve codes run opposite to the surface codes: periodic is 2 here and open is 0.
        if (strcasecmp(text, "Periodic") == 0) form = 2;
        else if (strcasecmp(text, "Closed") == 0) form = 1;
        else if (strcasecmp(text, "Open") == 0) form = 0;
        else reader.Error(1, "Type of nurbs curve unknown (invalid data)");
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Dimension")) {
        curve.SetDimension(static_cast<FbxNurbsCurve::EDimension>(file.FieldReadInt()));
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Rational")) {
        curve.SetRationalFlag(file.FieldReadBool());
        file.FieldReadEnd();
    }
    // An unknown form ends the reading here, before points or knots are read. The surface reader,
    // by contrast, carries on with form 0.
    if (!reader.ok) return false;
    std::vector<double> points;
    std::vector<double> knots;
    const bool pointsPresent = ReadNamedField(file, "Points", points, ReadFieldDoubles);
    const bool knotsPresent = ReadNamedField(file, "KnotVector", knots, ReadFieldDoubles);
    if (pointsPresent) {
        if (points.size() % 4 != 0) {
            reader.Error(1, "Control point definition error (wrong number of data)");
            return false;
        }
        // A curve has no field for its number of points; it follows from the values, so 24 values
        // make 6 points.
        const int64_t count = static_cast<int64_t>(points.size() / 4);
        // Uses the order set from the "Order" field above, or the curve's own order when that
        // field is absent.
        const int64_t needed = KnotsAsked(static_cast<int32_t>(count), curve.GetOrder(), form);
        // The point values count towards the limit too, so a curve without "KnotVector" can still
        // be sized. Whether the number of knots is right is checked after the sizing.
        if (!Backed(needed, static_cast<int64_t>(knots.size() + points.size()))) {
            reader.Error(3, "Dimensions exceed the data of the record");
            return false;
        }
        // A curve without "Form" has the knots of an open one; the curve class sizes only known forms, so it is
        // sized as open and given its type -1 once the knots are in.
        curve.InitControlPoints(static_cast<int32_t>(count),
                                static_cast<FbxNurbsCurve::EType>(form < 0 ? FbxNurbsCurve::eOpen : form));
        FbxVec4d* out = curve.GetControlPoints();
        for (int32_t i = 0; i < curve.GetControlPointsCount() && out != nullptr; ++i) {
            const size_t k = static_cast<size_t>(i) * 4;
            out[i] = FbxVec4d(points[k], points[k + 1], points[k + 2], points[k + 3]);
        }
        if (out != nullptr) {
            CheckWeights(reader, out, curve.GetControlPointsCount(), "Weight must be greater than 0 (invalid data)");
        }
    }
    // A weight that is too small has dropped `ok` by now, so the knots are skipped although the
    // points are already stored.
    if (reader.ok && knotsPresent) {
        const int32_t needed = curve.GetKnotCount();
        // The number must match exactly in every generation; the leniency for longer fields is
        // limited to the older surface kind.
        if (knots.size() != static_cast<size_t>(needed) || (needed > 0 && curve.GetKnotVector() == nullptr)) {
            reader.Error(1, "Knot vector definition error (wrong number of data)");
        } else if (needed > 0) {
            std::memcpy(curve.GetKnotVector(), knots.data(), knots.size() * sizeof(double));
        }
    }
    if (form < 0) curve.SetForm(static_cast<FbxNurbsCurve::EType>(form));
    return reader.ok;
}

bool ReadLineFields(SurfaceReader& reader, FbxLine& line)
{
    FbxFieldFile& file = reader.file;
    file.FieldReadIntField("LineVersion", 0);
    std::vector<double> points;
    if (ReadNamedField(file, "Points", points, ReadFieldDoubles)) {
        if (points.size() % 3 != 0) {
            reader.Error(1, "Control point definition error (wrong number of data)");
            return false;
        }
        // Three values per point, unlike the four of curves and NURBS surfaces: 12 values make 4
        // points.
        const int32_t n = static_cast<int32_t>(points.size() / 3);
        line.SetControlPointCount(n);
        FbxVec4d* out = line.GetControlPoints();
        for (int32_t i = 0; i < n && i < line.GetControlPointsCount() && out != nullptr; ++i) {
            // Sets x, y and z only; the fourth component stays as the line made it.
            out[i].x = points[static_cast<size_t>(i) * 3];
            out[i].y = points[static_cast<size_t>(i) * 3 + 1];
            out[i].z = points[static_cast<size_t>(i) * 3 + 2];
        }
    }
    std::vector<int32_t> indices;
    if (ReadNamedField(file, "PointsIndex", indices, ReadFieldInts)) {
        // Sized to 0 first so that no earlier index is left over; a present but empty field
        // therefore ends with no indices.
        line.SetIndexArraySize(0);
        if (!indices.empty()) line.SetIndexArraySize(static_cast<int32_t>(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i) {
            int32_t v = indices[i];
            // A negative entry closes a line: the point index v is stored as -v - 1, and the
            // position is recorded as an end point. Entries 0, 1, -3 become points 0, 1, 2 with an
            // end at position 2.
            if (v < 0) {
                line.AddEndPointIndex(static_cast<int32_t>(i));
                // INT32_MIN cannot be negated in 32 bits, as that would be signed overflow, so it
                // gets a fixed large index.
                v = v == INT32_MIN ? INT32_MAX - 1 : -v - 1;
            }
            line.SetPointIndexAt(v, static_cast<int32_t>(i), false);
        }
    }
    return reader.ok;
}

} // namespace

int32_t PatchTypeFromText(const char* text)
{
    // The patch class's own type names, compared without regard to letter case.
    if (text == nullptr) return FbxPatch::eLinear;
    // The linear type is left out of the loop because it is the fallback: its own name, unknown
    // text and null all end there.
    for (int32_t type = FbxPatch::eBezier; type < FbxPatch::eLinear; ++type) {
        if (strcasecmp(text, FbxPatch::TypeToken(type)) == 0) return type;
    }
    return FbxPatch::eLinear;
}

bool ReadNurbs6(FbxReaderContext6& reader, FbxNurbs& nurbs)
{
    SurfaceReader surface{*reader.container, 6, reader.status};
    const int32_t version = reader.container->FieldReadIntField("NurbVersion", 0);
    ReadNurbsFields(surface, nurbs, version);
    // The layers, links and shapes are read even when the fields failed; the result still tells
    // how the fields went.
    ReadSurfaceTail6(reader, nurbs);
    return surface.ok;
}

bool ReadPatch6(FbxReaderContext6& reader, FbxPatch& patch)
{
    SurfaceReader surface{*reader.container, 6, reader.status};
    ReadPatchFields(surface, patch);
    ReadSurfaceTail6(reader, patch);
    // Field problems do not reach the caller as a result, only through the status.
    return true;
}

bool ReadNurbs5(FbxReaderContext6& reader, FbxNurbs& nurbs)
{
    SurfaceReader surface{*reader.container, 5, reader.status};
    const int32_t version = reader.container->FieldReadIntField("NurbVersion", 0);
    // Generation 5 has no tail step: layers, links and shapes are not read here.
    return ReadNurbsFields(surface, nurbs, version);
}

bool ReadPatch5(FbxReaderContext6& reader, FbxPatch& patch)
{
    SurfaceReader surface{*reader.container, 5, reader.status};
    return ReadPatchFields(surface, patch);
}

bool ReadGeometrySurface7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record)
{
    FbxFieldFile& file = *reader.container;
    SurfaceReader surface{file, 7, reader.status};
    const char* subtype = record.subtype;
    // Needs both the class and the "Nurb" subtype; an object of this class with another subtype
    // goes on to the tests below.
    if (auto* nurbs = FbxDeformCast<FbxNurbs>(&object); nurbs != nullptr && std::strcmp(subtype, "Nurb") == 0) {
        const int32_t version = file.FieldReadIntField("NurbVersion", 0);
        // In generation 7 most kinds advance the progress and read their properties before their
        // geometry fields; the FBX 6 function below reads the fields first.
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
        // The result is dropped here and in the other branches. This function returns true even
        // after a bad record, so callers have to look at the status.
        ReadNurbsFields(surface, *nurbs, version);
        ReadSurfaceTail7(reader, *nurbs);
    } else if (auto* nurbsSurface = FbxDeformCast<FbxNurbsSurface>(&object)) {
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
        ReadNurbsSurfaceFields(surface, *nurbsSurface);
        ReadSurfaceTail7(reader, *nurbsSurface);
    } else if (auto* patch = FbxDeformCast<FbxPatch>(&object)) {
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
        ReadPatchFields(surface, *patch);
        ReadSurfaceTail7(reader, *patch);
    } else if (auto* curve = FbxDeformCast<FbxNurbsCurve>(&object)) {
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
        // Curves get no tail step: no layers, links or shapes are read for them.
        ReadNurbsCurveFields(surface, *curve);
    } else if (auto* trim = FbxDeformCast<FbxTrimNurbsSurface>(&object)) {
        file.FieldReadIntField("TrimmedNurbVersion", 0);
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
        if (file.FieldReadBegin("FlipNormals")) {
            trim->SetFlipNormals(file.FieldReadBool());
            file.FieldReadEnd();
        }
        // A trimmed surface has no points of its own in this record; only its layers are read.
        ReadLayers7(reader, *trim);
    } else if (auto* line = FbxDeformCast<FbxLine>(&object)) {
        // Lines are the exception in this function: their fields come before the progress step and
        // the properties.
        ReadLineFields(surface, *line);
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
    } else {
        // Boundaries and anything else: version and properties; their curves come by connections.
        file.FieldReadIntField("BoundaryVersion", 0);
        reader.AdvanceProgress(&object);
        ReadProperties70(reader, &object);
    }
    return true;
}

bool ReadGeometrySurface6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record)
{
    FbxFieldFile& file = *reader.container;
    SurfaceReader surface{file, 6, reader.status};
    if (auto* nurbs = FbxDeformCast<FbxNurbs>(&object); nurbs != nullptr && std::strcmp(record.subtype, "Nurb") == 0) {
        // ReadNurbs6 sets up its own reader state and runs the tail itself, so the local `surface`
        // is not used in this branch; the patch branch works the same way.
        ReadNurbs6(reader, *nurbs);
        reader.AdvanceProgress(&object);
        ReadProperties6(reader, object);
    } else if (auto* nurbsSurface = FbxDeformCast<FbxNurbsSurface>(&object)) {
        ReadNurbsSurfaceFields(surface, *nurbsSurface);
        ReadSurfaceTail6(reader, *nurbsSurface);
        reader.AdvanceProgress(&object);
        ReadProperties6(reader, object);
    } else if (auto* patch = FbxDeformCast<FbxPatch>(&object)) {
        ReadPatch6(reader, *patch);
        reader.AdvanceProgress(&object);
        ReadProperties6(reader, object);
    } else if (auto* curve = FbxDeformCast<FbxNurbsCurve>(&object)) {
        ReadNurbsCurveFields(surface, *curve);
        reader.AdvanceProgress(&object);
        ReadProperties6(reader, object);
    } else if (auto* trim = FbxDeformCast<FbxTrimNurbsSurface>(&object)) {
        file.FieldReadIntField("TrimmedNurbVersion", 0);
        if (file.FieldReadBegin("FlipNormals")) {
            trim->SetFlipNormals(file.FieldReadBool());
            file.FieldReadEnd();
        }
        ReadLayers6(reader, *trim);
        ReadProperties6(reader, object);
    } else {
        // Also the branch for an FbxNurbs whose subtype is not "Nurb", unless one of the casts
        // above accepts it; only a version and the properties are read.
        file.FieldReadIntField("BoundaryVersion", 0);
        reader.AdvanceProgress(&object);
        ReadProperties6(reader, object);
    }
    return true;
}

} // namespace Tessarine::fbx
