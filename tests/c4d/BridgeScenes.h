#pragma once
// Test helper: small documents made with the Cinema 4D file library's own
// classes, written to bytes by its writer and loaded by the bridge.

#include "c4d/C4DFile.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/MaterialTags.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/Tracks.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace C4DBridgeTest
{

using namespace Tessarine::c4dfile;
namespace Bridge = Tessarine::TessarineC4D;
using Bytes = std::vector<uint8_t>;

inline GeString Named(const char* text) { return GeString(text, EncodingCodePage); }

inline Bytes SaveDocument(BaseDocument& document)
{
    MemoryBlock block;
    Bytes bytes;
    if (WriteDocumentToMemory(document, block)) {
        bytes = GetMemoryBlockBytes(block);
    }
    ReleaseMemoryBlock(block);
    return bytes;
}

inline bool LoadBytes(Bridge::C4DFile& scene, const Bytes& bytes)
{
    return scene.LoadFromMemory(bytes.data(), int64_t(bytes.size()));
}

inline BaseTag* AddTag(BaseObject* object, int32_t type)
{
    BaseTag* tag = AllocTag(type);
    if (tag != nullptr) {
        object->GetTags().InsertLast(tag);
        tag->SetObject(object);
    }
    return tag;
}

inline BaseObject* MakeObject(int32_t type, const char* name)
{
    BaseObject* object = AllocObject(type);
    if (object != nullptr) object->SetName(Named(name));
    return object;
}

// A polygon object with the given points and polygons (a, b, c, d each).
inline BaseObject* MakePolygonObject(const char* name, const std::vector<GeVector>& points,
                                     const std::vector<CPolygon>& polygons)
{
    BaseObject* object = MakeObject(5100, name);
    auto* pointTag = static_cast<PointTag*>(AddTag(object, kTagPoint));
    pointTag->Resize(int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) pointTag->GetPoints()[i] = points[i];
    auto* polygonTag = static_cast<PolygonTag*>(AddTag(object, kTagPolygon));
    polygonTag->Resize(int32_t(polygons.size()));
    for (size_t i = 0; i < polygons.size(); ++i) polygonTag->GetPolygons()[i] = polygons[i];
    return object;
}

// A unit quad (points 0..3) and a triangle (0, 1, 2 with d = c).
inline BaseObject* MakeQuadAndTriangle(const char* name)
{
    return MakePolygonObject(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                             {CPolygon{0, 1, 2, 3}, CPolygon{0, 1, 2, 2}});
}

struct KeySpec
{
    double seconds;
    double value;
    int32_t interpolation;
    double leftValue = 0.0;
    double rightValue = 0.0;
};

// A value track of that name on the element, with keys on its main curve.
inline CTrack* AddValueTrack(BaseList2D* element, const char* name, std::initializer_list<KeySpec> keys)
{
    auto* track = new CTrack(kTrackType);
    ParameterId id(903, ValueVector, 0);
    id.Append(ParameterLevel{1000, ValueFloat, 0});
    track->SetParameterId(id);
    track->SetName(Named(name));
    CCurve* curve = track->GetCurve();
    for (const KeySpec& spec : keys) {
        CKey* key = curve->AddKey(BaseTime::FromSeconds(spec.seconds));
        key->SetValue(spec.value);
        key->SetInterpolation(spec.interpolation);
        key->SetTangents(BaseTime::FromSeconds(-0.25), spec.leftValue, BaseTime::FromSeconds(0.25), spec.rightValue);
    }
    element->GetTracks().InsertLast(track);
    return track;
}

// Loads a document holding the objects as top-level objects.
inline bool LoadObjects(Bridge::C4DFile& scene, std::initializer_list<BaseObject*> objects)
{
    BaseDocument document;
    for (BaseObject* object : objects) document.GetObjects()->InsertLast(object);
    return LoadBytes(scene, SaveDocument(document));
}

inline Bridge::BaseNode* FirstNode(Bridge::C4DFile& scene)
{
    const auto& children = scene.GetRoot().GetChildren();
    return children.empty() ? nullptr : children.front();
}

} // namespace C4DBridgeTest
