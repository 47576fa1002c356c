/*
 * Maps numeric type ids to display names and to newly allocated objects, materials and class data.
 * AllocObject makes the object first, then gets its class data, from the host for 5100 and from
 * NewLibraryData otherwise, and attaches the two. A `known` flag travels with the data pointer, so
 * that null for a kind without class data can be told from null for exhausted memory. Allocation
 * uses nothrow new throughout, so a failure comes back as null, and the caller owns what a factory
 * returns.
 */
#include "sdk/c4dfile/ElementTypes.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/SceneElements.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// A row of the name table. The text is a string literal, so GetTypeName can return the pointer
// with nothing to free.
struct TypeName
{
    int32_t type;
    const char* name;
};

// Sorted by type id.
constexpr TypeName kTypeNames[] = {
    {0, "Unknown Blend Layer"},
    {1, "Folder Blend Layer"},
    {2, "Shader Blend Layer"},
    {3, "B/C/G Blend Layer"},
    {4, "HSL Blend Layer"},
    {5, "Posterize Blend Layer"},
    {6, "Colorize Blend Layer"},
    {7, "Clamp Blend Layer"},
    {8, "Clip Blend Layer"},
    {9, "Distort Blend Layer"},
    {10, "Transform Blend Layer"},
    {5100, "Polygon Object"},
    {5101, "Spline Object"},
    {5102, "Light Object"},
    {5103, "Camera Object"},
    {5104, "Floor Object"},
    {5105, "Sky Object"},
    {5106, "Env Object"},
    {5108, "FFD Deformer Object"},
    {5113, "Wind Deformer Object"},
    {5123, "Bone Deformer Object"},
    {5128, "Bend Deformer Object"},
    {5129, "Bulge Deformer Object"},
    {5131, "Shear Deformer Object"},
    {5133, "Taper Deformer Object"},
    {5134, "Twist Deformer Object"},
    {5137, "Spline (Line) Object"},
    {5140, "Null Object"},
    {5141, "Primitive Object"},
    {5145, "Explosion Deformer Object"},
    {5146, "Formula Deformer Object"},
    {5147, "Melt Deformer Object"},
    {5148, "Shatter Deformer Object"},
    {5149, "Owinddeform"},
    {5154, "Plugin Object"},
    {5155, "BaseObject"},
    {5600, "Point Tag (hidden)"},
    {5604, "Polygon Tag (hidden)"},
    {5608, "Anchor Tag"},
    {5612, "Phong Tag"},
    {5613, "Display Tag"},
    {5614, "Inverse Kinematic Tag"},
    {5616, "Texture Tag"},
    {5617, "Hermite 2D Tag (hidden)"},
    {5629, "Protection Tag"},
    {5636, "Motionblur Tag"},
    {5637, "Compositing Tag"},
    {5647, "WWW Tag"},
    {5671, "UVW Tag"},
    {5672, "Segment Tag (hidden)"},
    {5673, "Selection Tag (Polygons)"},
    {5674, "Selection Tag (Points)"},
    {5675, "C.o.f.f.e.e. Expression Tag"},
    {5676, "Target Expression"},
    {5677, "Fix Expression Tag"},
    {5678, "Sun Expression Tag"},
    {5679, "IK Expression Tag"},
    {5682, "Vertex Map Tag"},
    {5683, "Restriction Tag"},
    {5684, "Metaball Tag"},
    {5690, "Stick Texture Tag"},
    {5691, "Plugin Tag"},
    {5693, "Stop Tag"},
    {5698, "Vibrate Expression Tag"},
    {5699, "Align To Spline Tag"},
    {5700, "Align To Path Tag"},
    {5701, "Selection Tag (Edges)"},
    {5703, "Cinema Material\n"},
    {5707, "Base Shader"},
    {5711, "Normal Tag"},
    {5800, "Checkerboard Surface Shader"},
    {5802, "Cloud Surface Shader"},
    {5803, "Fire Surface Shader"},
    {5804, "Brick Surface Shader"},
    {5806, "Simple Turbulence Surface Shader"},
    {5807, "Simple Noise Surface Shader"},
    {5808, "Starfield Surface Shader"},
    {5813, "Galaxy Surface Shader"},
    {5816, "Stars Surface Shader"},
    {5817, "Flame Surface Shader"},
    {5818, "Water Surface Shader"},
    {5820, "Sunburst Surface Shader"},
    {5821, "Cyclone Surface Shader"},
    {5822, "Color Stripes Shader"},
    {5823, "Wood Surface Shader"},
    {5825, "Earth Surface Shader"},
    {5826, "Venus Surface Shader"},
    {5827, "Metal Surface Shader"},
    {5828, "Rust Surface Shader"},
    {5829, "Planet Surface Shader"},
    {5830, "Marble Surface Shader"},
    {5831, "Spectral Shader Effect"},
    {5832, "Color Shader"},
    {5833, "Bitmap Shader"},
    {8803, "Fog Shader Material\n"},
    {8808, "Terrain Shader Material\n"},
    {1001001, "LookAtCamera Tag"},
    {1001003, "Spherify Deformer Object"},
    {1001091, "PluginPolygon Object"},
    {1001149, "XPresso Tag"},
    {1001191, "Ambient Occlusion Effect Shader"},
    {1001197, "Legacy Subsurface Scattering Shader Effect"},
    {1001253, "Polygon Reduction Deformer Object"},
    {1002603, "Explosion FX Deformer Object"},
    {1007539, "ChanLum Shader Effect"},
    {1007579, "HyperNURBS Weight Tag"},
    {1008796, "Spline Rail Deformer Object"},
    {1008982, "Spline Deformer Object"},
    {1009891, "VectorWorks Tag"},
    {1011012, "Sketch & Toon Tag"},
    {1011014, "Sketch & Toon Material\n"},
    {1011100, "Gradient Shader"},
    {1011101, "Falloff Shader Effect"},
    {1011102, "Tiles Surface Shader"},
    {1011103, "Fresnel Shader"},
    {1011105, "Lumas Shader Effect"},
    {1011106, "Proximal Shader Effect"},
    {1011107, "Normal Direction Shader Effect"},
    {1011108, "Backlight Shader Effect"},
    {1011109, "Fusion Shader"},
    {1011111, "Posterizer Shader"},
    {1011112, "Colorizer Shader"},
    {1011114, "Distorter Shader Effect"},
    {1011115, "Projector Shader Effect"},
    {1011116, "Noise Shader"},
    {1011117, "Daniel Shader Material\n"},
    {1011118, "Banji Shader Material\n"},
    {1011119, "Banzi Shader Material\n"},
    {1011120, "Cheen Shader Material\n"},
    {1011121, "Mabel Shader Material\n"},
    {1011122, "Nukei Shader Material\n"},
    {1011123, "Layer Shader"},
    {1011124, "Spline Shader Effect"},
    {1011128, "Filter Shader"},
    {1011136, "Deprecated Dirt Shader"},
    {1011137, "Vertex Map Shader Effect"},
    {1011146, "Sky Shader Object"},
    {1011149, "Sky Material (hidden)\n"},
    {1011194, "Cloud Group Object"},
    {1011196, "Cloud Object"},
    {1011199, "Ripple Shader Effect"},
    {1012158, "Cel Sketch Shader"},
    {1012160, "Spots Sketch Shader"},
    {1012161, "Art Sketch Shader"},
    {1012166, "Hatch Sketch Shader"},
    {1016641, "Softselection Tag (Hair)"},
    {1017730, "Hair Shader Material\n"},
    {1019365, "Weight Tag (CA)"},
    {1019597, "Collission Detection Tag"},
    {1022119, "Pixel Shader Effect"},
    {1024945, "Pavement Surface Shader Effect"},
    {1025614, "Subsurface Scattering Shader Effect"},
    {1025766, "XRef Object"},
    {1026277, "Terrain Mask Shader Effect"},
    {1026576, "Weathering Shader Effect"},
    {1026588, "Normalizer Shader Effect"},
    {1028461, "ArchiGrass Material\n"},
    {1028463, "ArchiGrass Tag"},
    {465000402, "External Compositing Tag"},
    {465000404, "ArchiCAD Tag"},
};

// Object kinds whose class data is a plain NodeData outside 5104..5190.
constexpr int32_t kPlainDataTypes[] = {1001002, 1001003, 1001253, 1002603, 1007455,
                                       1008796, 1008982, 1010865, 1025766, 100004007};
// Kinds inside 5104..5190 that carry no class data.
constexpr int32_t kNoDataTypes[] = {5127, 5130, 5132, 5135, 5138, 5139, 5141, 5144,
                                    5151, 5152, 5154, 5155, 5156, 5157, 5158};

// N is deduced from the array, so a list can grow without a separate count. The search is linear,
// so these lists need no order, unlike kTypeNames.
template <size_t N>
bool Contains(const int32_t (&list)[N], int32_t type)
{
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

bool TakesPlainData(int32_t type)
{
    // The listed ids lie outside the range tested below and would fail that test.
    if (Contains(kPlainDataTypes, type)) return true;
    // Both ends of the range count. 5120 passes, while 5141 lies inside the range but is excluded
    // by the list.
    return type >= 5104 && type <= 5190 && !Contains(kNoDataTypes, type);
}

// The library's own class data of a kind; null for kinds without one.
NodeData* NewLibraryData(int32_t type, bool& known)
{
    // Set before the switch so that each direct return reports a known kind. Null with `known`
    // true then means that memory ran out; null with `known` false means that the kind gets no
    // class data here.
    known = true;
    switch (type) {
    case 5100: return new (std::nothrow) PolygonObjectData;
    case 5101:
    case 5137:
    case 5108: return new (std::nothrow) PointObjectData;
    case 5102: return new (std::nothrow) LightObjectData;
    case 5103: return new (std::nothrow) CameraObjectData;
    case 1011146: return new (std::nothrow) SkyShaderObjectData;
    case 1011194: return new (std::nothrow) CloudGroupData;
    case 1011196: return new (std::nothrow) CloudData;
    case 1019362: return new (std::nothrow) JointObjectData;
    case 1019363: return new (std::nothrow) SkinObjectData;
    default: break;
    }
    // The cases above take precedence over the range: 5108 and 5137 lie within 5104 to 5190 but
    // have already returned PointObjectData.
    if (TakesPlainData(type)) return new (std::nothrow) NodeData;
    known = false;
    return nullptr;
}

} // namespace

const char* GetTypeName(int32_t type)
{
    const auto* end = std::end(kTypeNames);
    // Binary search for the first row whose id is not below `type`. A new row must therefore go in
    // at its ascending place, or look-ups may miss it or its neighbours.
    const auto* found =
        std::lower_bound(std::begin(kTypeNames), end, type, [](const TypeName& entry, int32_t t) { return entry.type < t; });
    // The row found must still be compared, because a missing id lands on the next larger one:
    // 5107 stops at 5108 and yields "Unknown Type". An id above the last row gives `end`, which
    // must not be read. Some material names, such as that of 5703, end in a newline that is
    // returned with them.
    return (found != end && found->type == type) ? found->name : "Unknown Type";
}

// If required class data is missing or cannot be attached, the object is deleted again and null is
// returned, so no half-built object gets out. Kinds without class data still give an object, with
// nothing attached.
BaseObject* AllocObject(int32_t type)
{
    BaseObject* object = nullptr;
    NodeData* data = nullptr;
    bool wantsData = true;
    switch (type) {
    case 5100: {
        object = new (std::nothrow) PolygonObject;
        if (object == nullptr) return nullptr;
        int32_t known = 0;
        // The host decides which NodeData a polygon object carries; the other kinds take the
        // library's own.
        data = GetHost().AllocNodeData(5100, known);
        // Null is a failure only if the host says that it knows the kind. With `known` 0 the
        // object is returned without class data, since wantsData turns false below.
        if (data == nullptr && known != 0) {
            delete object;
            return nullptr;
        }
        wantsData = data != nullptr;
        break;
    }
    case 5101:
    case 5137:
        object = new (std::nothrow) SplineObject;
        break;
    default:
        // Ids without a class of their own share BaseObject, which is given the id. No id is
        // rejected here, not even one that kTypeNames lacks.
        object = new (std::nothrow) BaseObject(type);
        break;
    }
    if (object == nullptr) return nullptr;
    // 5100 already has the host's answer, which a second request to the library would overwrite.
    if (type != 5100) {
        bool known = false;
        data = NewLibraryData(type, known);
        // An unknown kind skips the attachment: 5155 stays a BaseObject without data, whereas 5140
        // gets a plain NodeData.
        wantsData = known;
        if (known && data == nullptr) {
            delete object;
            return nullptr;
        }
        // A camera's data runs Init once when made (without an owner it
        // has nowhere to write and answers false, which is no failure) and
        // once more when attached, which counts.
        if (type == 5103) data->Init();
    }
    if (wantsData && !object->AttachNodeData(data)) {
        delete object;
        return nullptr;
    }
    return object;
}

BaseMaterial* AllocMaterial(int32_t type)
{
    if (type == 5703) return new (std::nothrow) Material;
    if (type == 5705) return new (std::nothrow) BaseMaterial(5705, -1);
    // The requested id goes into the second argument while the first stays 5705: 1011117 gives
    // BaseMaterial(5705, 1011117). 5705 itself is handled above with -1, so it is not passed as a
    // plug-in id. Ids are not checked against any list.
    return new (std::nothrow) BaseMaterial(5705, type);
}

BaseObject* DefaultObjectAllocation(int32_t type)
{
    // Splines are put together here with the same classes that AllocObject would choose,
    // SplineObject and PointObjectData.
    if (type == 5101 || type == 5137) {
        auto* spline = new (std::nothrow) SplineObject;
        if (spline == nullptr) return nullptr;
        auto* data = new (std::nothrow) PointObjectData;
        // The null test has to come first, so that AttachNodeData is called only with existing
        // data.
        if (data == nullptr || !spline->AttachNodeData(data)) {
            delete spline;
            return nullptr;
        }
        return spline;
    }
    // 1001091 is built as 5100, so it becomes a PolygonObject and the host is asked for data under
    // 5100.
    return AllocObject(type == 1001091 ? 5100 : type);
}

// Goes straight to NewLibraryData and not back to the host, so a host can forward its
// AllocNodeData here without a loop. A null result has to be read together with `known`, as
// AllocObject does.
NodeData* DefaultNodeData(int32_t type, int32_t& known)
{
    bool isKnown = false;
    NodeData* data = NewLibraryData(type, isKnown);
    known = isKnown ? 1 : 0;
    return data;
}

// ---------------------------------------------------------------- classes

BaseList2D* RootMaterial::AllocElement(int32_t type)
{
    // AllocMaterial turns any other id into a plug-in material, so the filter must stand before
    // it: 1011117 gives null here, though AllocMaterial accepts it.
    if (type != 5703 && type != 5705) return nullptr;
    return AllocMaterial(type);
}

} // namespace Tessarine::c4dfile
