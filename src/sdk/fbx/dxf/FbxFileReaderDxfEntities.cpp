// The DXF reader's entities: polyface meshes, 3DFACEs, blocks and their insertion, the face lists with corner
// welding, meshes built from the lists, and the colour materials.
#include "sdk/fbx/dxf/FbxFileReaderDxf.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Two points are one when x, y and z each differ by at most this.
constexpr double kDxfPointTolerance = 1e-6;
// Edge of the welding grid's cells: more than twice the tolerance, so a point's equal points lie in its own cell
// or in the next one along each axis.
constexpr double kDxfWeldCell = 1.0 / 65536.0;

// The test is per axis and not transitive: x values 0, 0.8e-6 and 1.6e-6 match pairwise as
// neighbours, but the first and last do not. A NaN coordinate makes every comparison false, so
// such a point equals nothing, not even itself.
bool SamePoint(const FbxVec4d& a, const FbxVec4d& b)
{
    return std::fabs(a.x - b.x) <= kDxfPointTolerance && std::fabs(a.y - b.y) <= kDxfPointTolerance
           && std::fabs(a.z - b.z) <= kDxfPointTolerance;
}

// The value's text, NUL-terminated, for the number parsers.
struct ValueText {
    // The value is a view into the file's text and has no terminator of its own, hence the copy.
    // Up to 63 bytes fit the buffer with their NUL; longer values go to the heap string.
    explicit ValueText(std::string_view value)
    {
        if (value.size() < sizeof(buffer)) {
            std::memcpy(buffer, value.data(), value.size());
            buffer[value.size()] = '\0';
            text = buffer;
        } else {
            heap.assign(value);
            text = heap.c_str();
        }
    }
    char buffer[64];
    std::string heap;
    // Points into this object's own buffer or string, so it is good only while the object lives
    // and stays in place.
    const char* text = nullptr;
};

// A group's integer: "%d" of the value (what does not parse leaves the default).
int IntValue(std::string_view value, int fallback = 0)
{
    const ValueText text(value);
    int out = 0;
    return ParseIntText(text.text, out) ? out : fallback;
}

// The fallback matters where zero would be a harmful default: ReadInsert passes 1.0 for scale
// factors, so an unreadable one leaves the size alone.
double DoubleValue(std::string_view value, double fallback = 0.0)
{
    const ValueText text(value);
    double out = 0.0;
    return ParseDoubleText(text.text, out) ? out : fallback;
}

// |n| for a face vertex number (the sign marks a hidden edge), without overflow.
int64_t Magnitude(int n) { return n < 0 ? -int64_t(n) : int64_t(n); }

// The drawing's (x, y, z) in the scene's frame.
FbxVec4d ToScene(const double p[3]) { return FbxVec4d(p[0], p[2], -p[1], 1.0); }

int64_t CellOf(double value)
{
    // Floor, not truncation, keeps cells the same width across zero: -0.00001 falls in cell -1,
    // while 0.00001 falls in cell 0.
    const double cell = std::floor(value / kDxfWeldCell);
    constexpr double limit = 4.0e18;
    // Converting a double beyond the int64_t range is undefined, so huge values share one border
    // cell on each side. NaN would pass both tests, which is why callers check Finite first.
    if (cell > limit) return int64_t(limit);
    if (cell < -limit) return -int64_t(limit);
    return int64_t(cell);
}

uint64_t CellKey(int64_t x, int64_t y, int64_t z)
{
    // Unsigned arithmetic makes the wrap-around well defined, negative cells included. Different
    // cells can still hash to the same key, so a hit in the grid is only a candidate and
    // WeldVertex compares the points themselves.
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

bool Finite(const FbxVec4d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Appends a point and files it in the welding grid.
int32_t AppendVertex(DxfFaceLists& lists, const FbxVec4d& point, bool weld)
{
    const int32_t index = int32_t(lists.vertices.size());
    lists.vertices.push_back(point);
    // Polyface vertices are filed here too but are not merged themselves, since the faces name
    // them by position. A 3DFACE corner added later to the same lists can then share one of them.
    if (weld && Finite(point))
        lists.weldCells[CellKey(CellOf(point.x), CellOf(point.y), CellOf(point.z))].push_back(index);
    return index;
}

} // namespace

// ---- colours ----

void FbxFileReaderDxf::ColorIndexToRgb(int c, double rgb[3])
{
    static const double kBasic[10][3] = {{0, 0, 0},
                                         {1, 0, 0},
                                         {1, 1, 0},
                                         {0, 1, 0},
                                         {0, 1, 1},
                                         {0, 0, 1},
                                         {1, 0, 1},
                                         {1, 1, 1},
                                         {0.502, 0.502, 0.502},
                                         {0.753, 0.753, 0.753}};
    // Row 0 of the table is not reached: black for colour 0 comes from the zeros the caller put in
    // rgb.
    if (c >= 1 && c <= 9) {
        for (int k = 0; k < 3; ++k) rgb[k] = kBasic[c][k];
        return;
    }
    if (c >= 10 && c <= 249) {
        static const int kFalling[8] = {4, 4, 4, 4, 4, 3, 2, 1};
        static const int kRising[8] = {0, 1, 2, 3, 4, 4, 4, 4};
        static const double kDim[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
        // Sectors of 80 numbers: red falling into green, green into blue, blue into red.
        const int sector = (c - 10) / 80;
        // Each sector has eight hue steps of ten numbers. Colour 30 gives sector 0 and k = 2, so
        // red is 4 and green is 2 of 4, which makes (1, 0.5, 0).
        const int k = ((c - 10) % 80) / 10;
        const int falling = sector;
        const int rising = (sector + 1) % 3;
        int ramp[3] = {0, 0, 0};
        ramp[falling] = kFalling[k];
        ramp[rising] = kRising[k];
        for (int channel = 0; channel < 3; ++channel) {
            double value = ramp[channel] / 4.0;
            // Odd numbers are the paler twin of the even number before them: each channel moves
            // halfway to full. Colour 31 turns the (1, 0.5, 0) of colour 30 into (1, 0.75, 0.5).
            if (c % 2 == 1) value += (4 - ramp[channel]) * 0.125;
            // The last digit picks the brightness in pairs: 0 and 1 are full, 2 and 3 are 0.65,
            // down to 8 and 9 at 0.15.
            rgb[channel] = value * kDim[(c % 10) / 2];
        }
        return;
    }
    if (c >= 250 && c <= 255) {
        // The ramp runs from 0.33 at 250 to 5 * 0.134 + 0.33 = 1.0 at 255.
        const double grey = (c % 10) * 0.134 + 0.33;
        rgb[0] = rgb[1] = rgb[2] = grey;
    }
}

int FbxFileReaderDxf::ResolveColour(int groupColour, const std::string& layer) const
{
    if (groupColour >= 1 && groupColour <= 255) return groupColour;
    // By block (0), by layer (256), none and numbers outside the table take the layer's colour; a layer switched
    // off keeps its colour.
    const int layerColour = LayerColour(layer);
    // The sign is dropped, so a layer colour of -3 gives 3. The absolute value of INT_MIN does not
    // fit an int; it is mapped to INT_MAX, which the next line turns into 0 like any other number
    // above 255.
    const int magnitude = layerColour == INT_MIN ? INT_MAX : std::abs(layerColour);
    return magnitude <= 255 ? magnitude : 0;
}

FbxSurfaceLambert* FbxFileReaderDxf::MaterialForColour(int colour)
{
    if (colour < 0 || colour > 255 || !mScene) return nullptr;
    if (!mMaterials[colour]) {
        // Names follow the order in which colours are first used, not the colour numbers. The
        // counter moves on even if the creation below fails, and as nothing is cached then, a
        // later call for the colour tries again.
        const std::string name = "Material" + std::to_string(mMaterialCounter++);
        FbxSurfaceLambert* material = FbxSurfaceLambert::CreateIn(mScene, name.c_str());
        if (!material) return nullptr;
        double rgb[3] = {0.0, 0.0, 0.0};
        ColorIndexToRgb(colour, rgb);
        material->Diffuse.Set(rgb);
        mMaterials[colour] = material;
    }
    return mMaterials[colour];
}

int32_t FbxFileReaderDxf::MaterialIndex(int colour, FbxNode* node, int32_t (&slots)[256], bool (&attached)[256])
{
    if (colour < 0 || colour > 255) return -1;
    if (!attached[colour]) {
        // Marked before the attempt, so a colour whose material cannot be made or attached is
        // tried once per mesh and then keeps its slot's starting value, 0 from the callers. Both
        // arrays belong to one mesh and its node and must not be carried over to another.
        attached[colour] = true;
        FbxSurfaceLambert* material = MaterialForColour(colour);
        const int32_t index = (material && node) ? node->AttachMaterial(material) : -1;
        if (index >= 0) slots[colour] = index;
    }
    return slots[colour];
}

// ---- face lists ----

DxfFaceLists& FbxFileReaderDxf::CreateLayerLists(const std::string& layer)
{
    // The table holds the list's index plus one, dressed as a pointer, so that null can mean an
    // unknown layer. The first layer is stored as 1 and found again at index 0.
    if (void* known = mLayerListTable.Find(layer.c_str())) {
        return *mLayerLists[size_t(reinterpret_cast<intptr_t>(known)) - 1];
    }
    mLayerLists.push_back(std::make_unique<DxfFaceLists>());
    // The list must be pushed first: the vector's new size is then already index plus one. Lists
    // are held by pointer, so references handed out earlier stay valid when the vector grows.
    mLayerListTable.Add(layer.c_str(), reinterpret_cast<void*>(intptr_t(mLayerLists.size())));
    return *mLayerLists.back();
}

int32_t FbxFileReaderDxf::WeldVertex(DxfFaceLists& lists, const FbxVec4d& point)
{
    // A point with an infinite or NaN coordinate can match nothing and has no usable cell, so it
    // gets a vertex of its own and stays out of the grid.
    if (!mWeld || !Finite(point)) return AppendVertex(lists, point, false);
    // The first vertex of the list equal to the point: the cells the tolerance box around it touches.
    const double reach = kDxfPointTolerance * 1.000001;
    // The reach is a hair wider than the tolerance so that rounding at a cell border cannot hide a
    // match. The box is about 2e-6 wide against cells of about 1.5e-5, so it touches at most two
    // cells per axis, eight in all.
    const int64_t lo[3] = {CellOf(point.x - reach), CellOf(point.y - reach), CellOf(point.z - reach)};
    const int64_t hi[3] = {CellOf(point.x + reach), CellOf(point.y + reach), CellOf(point.z + reach)};
    int32_t found = -1;
    for (int64_t x = lo[0]; x <= hi[0]; ++x) {
        for (int64_t y = lo[1]; y <= hi[1]; ++y) {
            for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                auto cell = lists.weldCells.find(CellKey(x, y, z));
                if (cell == lists.weldCells.end()) continue;
                for (int32_t index : cell->second) {
                    // The lowest matching index wins, whatever order the cells are visited in, so
                    // the result is that of a search through the filed vertices from the first on.
                    if ((found < 0 || index < found) && SamePoint(lists.vertices[size_t(index)], point)) {
                        found = index;
                    }
                }
            }
        }
    }
    return found >= 0 ? found : AppendVertex(lists, point, true);
}

// ---- polyface meshes ----

bool FbxFileReaderDxf::ReadPolyfaceVertex(DxfFaceLists& lists, int32_t base, int colour, int layerColour, bool& end)
{
    double point[3] = {0.0, 0.0, 0.0};
    int ownColour = -1;
    int flags = 0;
    int corners[4] = {0, 0, 0, 0};
    GroupPair next;
    const bool read = ReadRecord(
            [&](const GroupPair& pair) {
                switch (pair.code) {
                case 10:
                    point[0] = DoubleValue(pair.value);
                    break;
                case 20:
                    point[1] = DoubleValue(pair.value);
                    break;
                case 30:
                    point[2] = DoubleValue(pair.value);
                    break;
                case 62:
                    ownColour = IntValue(pair.value, -1);
                    break;
                case 70:
                    flags = IntValue(pair.value);
                    break;
                case 71:
                case 72:
                case 73:
                case 74:
                    corners[pair.code - 71] = IntValue(pair.value);
                    break;
                default:
                    break;
                }
            },
            false, &next);
    // The text ended inside the record, so what was gathered of it is not added. Note the sense of
    // the flag: `end` is false when the end was reached.
    if (!read) {
        end = false;
        return false;
    }
    end = true;
    // The flags are compared whole, not bit by bit: 192 adds a position, 128 adds a face if its
    // first three corner numbers are set, and a record with other flags adds nothing.
    if (flags == 192) {
        AppendVertex(lists, ToScene(point), mWeld);
    } else if (flags == 128 && corners[0] != 0 && corners[1] != 0 && corners[2] != 0) {
        const bool triangle = corners[3] == 0;
        const bool repeated = corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2];
        // A triangle that repeats a corner has no area and is left out. Four-cornered faces pass
        // even with a repeat; BuildMeshFromLists drops a last index equal to the first.
        if (!(triangle && repeated)) {
            // The vertex record's own colour comes first, then the layer's for 256; otherwise the
            // face takes the polyline's colour.
            int c = colour;
            if (ownColour >= 1 && ownColour <= 255) c = ownColour;
            else if (ownColour == 256) c = layerColour;
            if (c > 0) lists.faces[0] = 1;
            const int n = triangle ? 3 : 4;
            lists.faces.push_back(n);
            lists.faces.push_back(c);
            // Last corner first; the numbers are 1-based within the polyface. Numbers that do not fit are kept
            // out of range (-1) for the check that follows the polyface.
            for (int k = n - 1; k >= 0; --k) {
                // With base 10, corner -3 becomes 3 - 1 + 10 = 12. The sum is made in 64 bits
                // because a large corner number plus the base can exceed an int32_t.
                const int64_t index = Magnitude(corners[k]) - 1 + base;
                lists.faces.push_back(index <= INT32_MAX ? int32_t(index) : -1);
            }
        }
    }
    // The next code-0 pair has been consumed, not rewound, so on true the reader already stands
    // inside the next VERTEX record, where the following call must start.
    return next.value == "VERTEX";
}

bool FbxFileReaderDxf::ReadPolylineInto(DxfFaceLists* lists, bool& endOfFile)
{
    endOfFile = false;
    // The "POLYLINE" pair was the last one read.
    const size_t polyline = mPairAt;
    // The header up to the first record after it.
    std::string layer;
    int groupColour = -1;
    GroupPair next;
    const bool read = ReadRecord(
            [&](const GroupPair& pair) {
                if (pair.code == 8) layer.assign(pair.value);
                else if (pair.code == 62) groupColour = IntValue(pair.value, -1);
            },
            false, &next);
    if (!read) {
        endOfFile = true;
        return false;
    }
    // A polyline without vertices is no error: endOfFile stays false and the caller goes on.
    // Leaving before the lists are fetched also keeps its layer from getting an empty list.
    if (next.value != "VERTEX") return false;
    const int colour = ResolveColour(groupColour, layer);
    const int layerColour = ResolveColour(-1, layer);
    DxfFaceLists& target = lists ? *lists : CreateLayerLists(layer);
    // The lists may already hold other entities' vertices and faces. These two marks tie the
    // corner numbers to this polyface and limit the check below to its own faces.
    const int32_t base = int32_t(target.vertices.size());
    const size_t firstFace = target.faces.size();
    bool more = true;
    while (more) {
        bool notEnd = true;
        more = ReadPolyfaceVertex(target, base, colour, layerColour, notEnd);
        // Reaching the end of the text does not discard the polyface: the faces read so far are
        // still checked and kept, and the method returns true. Callers must therefore look at
        // endOfFile as well as the result.
        if (!notEnd) endOfFile = true;
    }
    // Every face index must name a vertex of this polyface: faces that do not are dropped.
    const int32_t last = int32_t(target.vertices.size());
    // The check waits until all vertices are read, since a face record may come before a vertex it
    // names. Kept faces are moved down in place; `to` never passes `from`, so the forward copy is
    // sound even where the ranges overlap.
    size_t to = firstFace;
    int dropped = 0;
    for (size_t from = firstFace; from + 2 <= target.faces.size();) {
        const size_t n = size_t(target.faces[from]);
        const size_t size = 2 + n;
        bool inside = true;
        for (size_t k = 0; k < n; ++k) {
            const int32_t index = target.faces[from + 2 + k];
            if (index < base || index >= last) inside = false;
        }
        if (inside) {
            if (to != from)
                std::copy_n(target.faces.begin() + ptrdiff_t(from), size, target.faces.begin() + ptrdiff_t(to));
            to += size;
        } else {
            ++dropped;
        }
        from += size;
    }
    target.faces.resize(to);
    if (dropped > 0) {
        GetStatus().SetRefusal(FbxErrorState::IndexOutOfRange,
                               FbxErrorState::StandardMessage(FbxErrorState::IndexOutOfRange), Place(polyline),
                               std::to_string(dropped)
                                       + " faces of the polyface name a vertex it does not have; dropped");
    }
    return true;
}

bool FbxFileReaderDxf::ReadLayerPolyline()
{
    bool endOfFile = false;
    // The result is ignored on purpose: a polyline that yields nothing is simply passed over, and
    // only the end of the text stops the caller.
    ReadPolylineInto(nullptr, endOfFile);
    return !endOfFile;
}

bool FbxFileReaderDxf::ReadBlockPolyline(DxfFaceLists& lists)
{
    bool endOfFile = false;
    ReadPolylineInto(&lists, endOfFile);
    return !endOfFile;
}

FbxMesh* FbxFileReaderDxf::ReadPolylineMesh(FbxNode* node, bool& endOfFile)
{
    DxfFaceLists lists;
    if (!ReadPolylineInto(&lists, endOfFile)) return nullptr;
    FbxMesh* mesh = FbxMesh::CreateIn(mScene, "");
    if (!mesh) return nullptr;
    const int32_t count = int32_t(lists.vertices.size());
    mesh->InitControlPoints(count);
    for (int32_t i = 0; i < count; ++i) mesh->SetControlPointAt(lists.vertices[size_t(i)], i);
    if (lists.HasColours()) mesh->InitMaterialIndices(FbxLayerChannel::eByPolygon);
    int32_t slots[256] = {};
    bool attached[256] = {};
    for (size_t i = 2; i + 2 <= lists.faces.size();) {
        const int n = lists.faces[i];
        const int colour = lists.faces[i + 1];
        // Colour 0 keeps material index 0, as the per-mesh table starts.
        const int32_t material = colour >= 1 ? MaterialIndex(colour, node, slots, attached) : slots[0];
        // Without any coloured face no material indices were set up on the mesh, and -1 says the
        // polygon has none.
        mesh->BeginPolygon(lists.HasColours() ? material : -1);
        for (int k = 0; k < n; ++k) mesh->AddPolygon(lists.faces[i + 2 + size_t(k)]);
        mesh->EndPolygon();
        i += 2 + size_t(n);
    }
    return mesh;
}

// ---- 3DFACEs ----

bool FbxFileReaderDxf::Read3DFace(Face3D& face)
{
    double corners[4][3] = {};
    bool fourthGiven = false;
    int groupColour = -1;
    const bool read = ReadRecord(
            [&](const GroupPair& pair) {
                const int code = pair.code;
                if (code == 8) {
                    face.layer.assign(pair.value);
                } else if (code == 62) {
                    groupColour = IntValue(pair.value, -1);
                } else if (code >= 10 && code <= 33 && code % 10 <= 3) {
                    // The last digit of the code is the corner and the tens digit the axis: code
                    // 21 sets y of the second corner, code 32 sets z of the third.
                    corners[code % 10][code / 10 - 1] = DoubleValue(pair.value);
                    if (code % 10 == 3) fourthGiven = true;
                }
            },
            true);
    if (!read) return false;
    // A face given with three corners is a triangle.
    if (!fourthGiven) std::memcpy(corners[3], corners[2], sizeof(corners[2]));
    // The distinct corners in the file's order: a corner equal to an earlier one is left out, so a face that
    // repeats one corner (any two of the four, as the fourth repeating the third or the first the second) is the
    // triangle of the other three; a face of fewer than three distinct corners is dropped.
    face.count = 0;
    // Corners A, B, C, C leave three points, a triangle; A, A, B, B leave two, and the face is
    // marked invalid. This test applies even when welding is switched off.
    for (int k = 0; k < 4; ++k) {
        const FbxVec4d point = ToScene(corners[k]);
        bool repeated = false;
        for (int a = 0; a < face.count && !repeated; ++a) repeated = SamePoint(face.corners[a], point);
        if (!repeated) face.corners[face.count++] = point;
    }
    face.valid = face.count >= 3;
    // The colour is resolved only after the whole record, because it may depend on the layer name
    // and the two groups can come in either order.
    face.colour = ResolveColour(groupColour, face.layer);
    return true;
}

void FbxFileReaderDxf::Append3DFace(DxfFaceLists& lists, const Face3D& face)
{
    if (!face.valid) return;
    if (face.colour > 0) lists.faces[0] = 1;
    lists.faces.push_back(face.count);
    lists.faces.push_back(face.colour);
    // Reversed to match the list's last-corner-first order. Welding happens here, so a corner may
    // get the index of a vertex from an earlier entity in the same lists.
    for (int k = face.count - 1; k >= 0; --k) lists.faces.push_back(WeldVertex(lists, face.corners[k]));
}

bool FbxFileReaderDxf::ReadLayer3DFace()
{
    Face3D face;
    if (!Read3DFace(face)) return false;
    // Asking for the layer's lists creates them, so a degenerate face must not get that far or its
    // layer would gain an empty entry.
    if (face.valid) Append3DFace(CreateLayerLists(face.layer), face);
    return true;
}

bool FbxFileReaderDxf::ReadBlock3DFace(DxfFaceLists& lists)
{
    Face3D face;
    if (!Read3DFace(face)) return false;
    Append3DFace(lists, face);
    return true;
}

FbxMesh* FbxFileReaderDxf::Read3DFaceMesh(FbxNode* node, bool& endOfFile)
{
    Face3D face;
    endOfFile = !Read3DFace(face);
    // Null alone does not mean the text ended: a face with fewer than three distinct corners gives
    // it too, with endOfFile false.
    if (endOfFile || !face.valid) return nullptr;
    FbxMesh* mesh = FbxMesh::CreateIn(mScene, "");
    if (!mesh) return nullptr;
    mesh->InitControlPoints(face.count);
    // The points themselves are stored last corner first, so the polygon below can simply name
    // them 0, 1, 2 and so on.
    for (int k = 0; k < face.count; ++k) mesh->SetControlPointAt(face.corners[face.count - 1 - k], k);
    int32_t material = 0;
    if (face.colour >= 1 && face.colour <= 255) {
        FbxSurfaceLambert* lambert = MaterialForColour(face.colour);
        const int32_t index = (lambert && node) ? node->AttachMaterial(lambert) : -1;
        material = index >= 0 ? index : 0;
        mesh->InitMaterialIndices(FbxLayerChannel::eByPolygon);
    }
    mesh->BeginPolygon(material);
    for (int k = 0; k < face.count; ++k) mesh->AddPolygon(k);
    mesh->EndPolygon();
    return mesh;
}

// ---- meshes from lists ----

FbxMesh* FbxFileReaderDxf::BuildMeshFromLists(const DxfFaceLists& lists, FbxNode* node)
{
    FbxMesh* mesh = FbxMesh::CreateIn(mScene, "");
    if (!mesh) return nullptr;
    const int32_t count = int32_t(lists.vertices.size());
    mesh->InitControlPoints(count);
    for (int32_t i = 0; i < count; ++i) mesh->SetControlPointAt(lists.vertices[size_t(i)], i);
    const bool coloured = lists.HasColours();
    if (coloured) mesh->InitMaterialIndices(FbxLayerChannel::eByPolygon);
    int32_t slots[256] = {};
    bool attached[256] = {};
    for (size_t i = 2; i + 2 <= lists.faces.size();) {
        const size_t n = size_t(lists.faces[i]);
        const int colour = lists.faces[i + 1];
        const int32_t* indices = lists.faces.data() + i + 2;
        i += 2 + n;
        if (i > lists.faces.size()) break;
        for (size_t k = 0; k < n; ++k) {
            // One bad index gives up the whole mesh, not just the face. In ReadBlockContents the
            // node then stays without a mesh but is still placed in the scene.
            if (indices[k] < 0 || indices[k] >= count) {
                GetStatus().SetCode(FbxErrorState::IndexOutOfRange);
                mesh->Destroy();
                return nullptr;
            }
        }
        // In a coloured mesh a face of colour 0 gets the black material here, whereas
        // ReadPolylineMesh gives such a face index 0 without attaching one.
        const int32_t material = coloured ? MaterialIndex(colour, node, slots, attached) : -1;
        size_t kept = n;
        // Polyface corners 1, 2, 3, 1 are stored as 0, 2, 1, 0; dropping the closing repeat leaves
        // the triangle 0, 2, 1.
        if (kept > 1 && indices[0] == indices[kept - 1]) --kept;
        // The file's own order: the stored order is reversed unless the first corner is degenerate.
        const FbxVec4d& p0 = lists.vertices[size_t(indices[0])];
        const FbxVec4d& p1 = lists.vertices[size_t(indices[kept > 1 ? 1 : 0])];
        const FbxVec4d& pl = lists.vertices[size_t(indices[kept - 1])];
        const FbxVec4d e1 = p1 - p0;
        const FbxVec4d e2 = p0 - pl;
        const FbxVec4d n1{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0.0};
        const FbxVec4d c{e1.y * n1.z - e1.z * n1.y, e1.z * n1.x - e1.x * n1.z, e1.x * n1.y - e1.y * n1.x, 0.0};
        // Apart from rounding, this product equals minus the squared length of e1 x e2, so it
        // reaches zero only when the first corner's edges are parallel or one has no length. For
        // p0 (0,0,0), p1 (1,0,0) and pl (0,1,0) it is -1, and the corners are written reversed.
        const bool stored = e2.x * c.x + e2.y * c.y + e2.z * c.z >= 0.0;
        mesh->BeginPolygon(material);
        for (size_t k = 0; k < kept; ++k) mesh->AddPolygon(indices[stored ? k : kept - 1 - k]);
        mesh->EndPolygon();
    }
    return mesh;
}

// ---- blocks and inserts ----

bool FbxFileReaderDxf::ReadBlockContents(FbxNode* parent, const char* name, const DxfPlacement& placement,
                                         bool topLevel)
{
    DxfFaceLists lists;
    // The name is used as given: ReadInsert has already made it unique for inserted blocks.
    FbxNode* node = CreateNode(name, false);
    if (!node) return false;
    bool noGeometry = true;
    bool hasChildren = false;
    GroupPair pair;
    for (;;) {
        if (!ReadGroupPair(pair)) {
            node->Destroy();
            return false;
        }
        // Records of other entities need no special skipping: their pairs fall through here until
        // the next code-0 pair.
        if (pair.code != 0) continue;
        if (pair.value == "ENDSEC" || pair.value == "ENDBLK") break;
        bool read = true;
        if (pair.value == "POLYLINE") {
            noGeometry = false;
            read = ReadBlockPolyline(lists);
        } else if (pair.value == "3DFACE") {
            noGeometry = false;
            read = ReadBlock3DFace(lists);
        } else if (pair.value == "INSERT") {
            // At the top level inserted blocks become siblings of this node under the parent;
            // inside a block they become its children and so follow its placement.
            read = ReadInsert(topLevel ? parent : node);
            // Set for any nested INSERT, even one that was refused or names an unknown block, so
            // such a block still gets a node.
            if (!topLevel) hasChildren = true;
        }
        if (!read) {
            node->Destroy();
            return false;
        }
    }
    if (!noGeometry) {
        if (FbxMesh* mesh = BuildMeshFromLists(lists, node)) node->SetNodeAttribute(mesh);
    } else if (!hasChildren) {
        node->Destroy();
        return true;
    }
    const double* s = placement.scale;
    if (s[0] != 1.0 || s[1] != 1.0 || s[2] != 1.0) {
        // The drawing's y axis lies along the scene's z, so the second and third factors swap. The
        // sign change of that axis does not affect a scale.
        const double scaling[3] = {s[0], s[2], s[1]};
        node->LclScaling.Set(scaling);
    }
    if (placement.rotation != 0.0) {
        // The drawing's Z axis is the scene's Y, with the same sense of turning: 90 degrees takes
        // drawing (1,0,0) to (0,1,0), which is (0,0,-1) in the scene, as a turn about Y does.
        const double rotation[3] = {0.0, placement.rotation, 0.0};
        node->LclRotation.Set(rotation);
    }
    const double* t = placement.translation;
    if (t[0] != 0.0 || t[1] != 0.0 || t[2] != 0.0) {
        // The same change of axes as ToScene: a drawing offset of (5, 2, 1) becomes (5, 1, -2).
        const double translation[3] = {t[0], t[2], -t[1]};
        node->LclTranslation.Set(translation);
    }
    // Attached last, so the early exits above can destroy the node without it ever having been a
    // child of the parent.
    if (parent) parent->AddChild(node);
    return true;
}

bool FbxFileReaderDxf::ReadInsert(FbxNode* parent)
{
    std::string name;
    DxfPlacement placement;
    double point[3] = {0.0, 0.0, 0.0};
    const bool read = ReadRecord(
            [&](const GroupPair& pair) {
                switch (pair.code) {
                case 2:
                    name.assign(pair.value);
                    break;
                case 10:
                    point[0] = DoubleValue(pair.value);
                    break;
                case 20:
                    point[1] = DoubleValue(pair.value);
                    break;
                case 30:
                    point[2] = DoubleValue(pair.value);
                    break;
                case 41:
                    placement.scale[0] = DoubleValue(pair.value, 1.0);
                    break;
                case 42:
                    placement.scale[1] = DoubleValue(pair.value, 1.0);
                    break;
                case 43:
                    placement.scale[2] = DoubleValue(pair.value, 1.0);
                    break;
                case 50:
                    placement.rotation = DoubleValue(pair.value, 0.0);
                    break;
                default:
                    break;
                }
            },
            true);
    if (!read) return false;
    // The record was rewound, so this is the start of the entity after the INSERT. It must be
    // saved before FindBlock, which moves the reader even when it finds nothing.
    const int64_t after = Tell();
    if (name.empty()) return true;

    // Every insertion reads its block again: bound what that can cost.
    if (std::find(mBlocksInProgress.begin(), mBlocksInProgress.end(), name) != mBlocksInProgress.end()) {
        // The list holds only the blocks open at this moment, so inserting the same block twice
        // side by side is allowed. A refusal returns true so that the entities after it are still
        // read.
        RefuseInsert(0, "Block \"" + name + "\" inserts itself; the insertion is skipped.");
        return true;
    }
    if (int(mBlocksInProgress.size()) >= kDxfMaxBlockDepth) {
        RefuseInsert(1, "Blocks are inserted inside each other deeper than " + std::to_string(kDxfMaxBlockDepth)
                                + " levels; block \"" + name + "\" is skipped there.");
        return true;
    }
    // The text limit is tested before a block is read, not during it, so the last accepted block
    // may run past the limit.
    if (mInsertedNodes >= mMaxInsertedNodes || mRereadBytes > mMaxRereadBytes) {
        RefuseInsert(2, "The drawing's block insertions exceed " + std::to_string(mMaxInsertedNodes)
                                + " nodes or the text they may read again; block \"" + name
                                + "\" and the insertions after it are skipped.");
        return true;
    }
    double base[3] = {0.0, 0.0, 0.0};
    if (FindBlock(name) && ReadBlockBasePoint(base)) {
        for (int k = 0; k < 3; ++k) placement.translation[k] = point[k] - base[k];
        const FbxText nodeName = UniqueName(name.c_str());
        // Counted and entered in the open chain before the contents are read, because insertions
        // nested in this block test both.
        ++mInsertedNodes;
        mBlocksInProgress.push_back(name);
        const int64_t start = Tell();
        // The result is not passed on: if the block fails, its own node is gone, and reading
        // resumes after the INSERT all the same.
        ReadBlockContents(parent, nodeName.GetChars(), placement, false);
        // A nested insertion seeks back when done, so this difference covers just this block's own
        // text; nested blocks have added theirs themselves.
        mRereadBytes += Tell() - start;
        mBlocksInProgress.pop_back();
    }
    Seek(after);
    return true;
}

bool FbxFileReaderDxf::FindBlock(const std::string& name)
{
    if (!mBlocksIndexed) {
        // Set before the search, so a drawing without a BLOCKS section is scanned once and not
        // again for each insertion.
        mBlocksIndexed = true;
        GroupPair pair;
        if (mBlocksPosition == 0) {
            // The BLOCKS section comes after the entities: look for it from here on.
            bool section = false;
            while (ReadGroupPair(pair)) {
                if (section && (pair.code == 2 && pair.value == "BLOCKS")) {
                    mBlocksPosition = Tell();
                    break;
                }
                // True only for the pair right after a SECTION pair, so the word BLOCKS elsewhere
                // in the text does not count.
                section = (pair.code == 0 && pair.value == "SECTION");
            }
        }
        if (mBlocksPosition != 0) {
            // Every block's name, first of each name kept, with the position after its name pair.
            Seek(mBlocksPosition);
            bool inHeader = false;
            while (ReadGroupPair(pair)) {
                if (pair.code == 0) {
                    if (pair.value == "ENDSEC") break;
                    // Any code-0 pair ends the header, so a code-2 value inside an entity, such as
                    // the block name of an INSERT, is not taken for a block's name.
                    inHeader = pair.value == "BLOCK";
                } else if (inHeader && pair.code == 2) {
                    mBlockIndex.try_emplace(std::string(pair.value), Tell());
                    inHeader = false;
                }
            }
        }
    }
    auto found = mBlockIndex.find(name);
    if (found == mBlockIndex.end()) return false;
    Seek(found->second);
    return true;
}

bool FbxFileReaderDxf::ReadBlockBasePoint(double base[3])
{
    // Codes 10, 20 and 30 map to components 0, 1 and 2; those not given keep the caller's values.
    // The rewind leaves the reader on the block's first entity, or on ENDBLK, where
    // ReadBlockContents must begin.
    return ReadRecord(
            [&](const GroupPair& pair) {
                if (pair.code == 10 || pair.code == 20 || pair.code == 30)
                    base[pair.code / 10 - 1] = DoubleValue(pair.value);
            },
            true);
}

} // namespace Tessarine::fbx
