// The "Connections" section of FBX 7, 6 and 5 files: each record links a source object or property to a destination
// object or property, both looked up among the objects already read.
#include "sdk/fbx/readers/FbxReaderProperties.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxTexture.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include <cstring>
#include <string>

namespace Tessarine::fbx {

// Starts at the destination itself and climbs through GetParent, so a node linked to itself counts
// as a cycle too. With A the parent of B, a record putting A below B walks B, then A, and answers
// true. Ends that are not both nodes are never refused.
bool ClosesParentCycle(const FbxObject* source, const FbxObject* destination)
{
    const auto* child = dynamic_cast<const FbxNode*>(source);
    const auto* parent = dynamic_cast<const FbxNode*>(destination);
    if (!child || !parent) return false;
    // The walk is bounded: the graph has no cycle (every link went through this test), but a bound keeps a graph
    // built elsewhere from looping here.
    int steps = 0;
    for (const FbxNode* at = parent; at && steps < (1 << 24); at = at->GetParent(), ++steps) {
        if (at == child) return true;
    }
    return false;
}

// The validity of the two properties picks the kind of link: property to property, object to
// property, or object to object. Both objects must be non-null, which ConnReadRecord checks first.
// False means only that a parent cycle was refused; a link that already exists still answers true.
bool ApplyConnection(FbxObject* source, FbxObject* destination, const FbxObjectProperty& sourceProperty,
                     const FbxObjectProperty& destinationProperty, bool version7)
{
    if (sourceProperty.IsValid()) {
        // A source property with no destination property is hung on the destination object's root
        // property.
        FbxObjectProperty target = destinationProperty.IsValid() ? destinationProperty : destination->RootProperty();
        if (!target.IsConnectedSrcProperty(sourceProperty)) target.ConnectSrcProperty(sourceProperty);
        return true;
    }
    if (destinationProperty.IsValid()) {
        FbxObjectProperty target = destinationProperty;
        if (!target.IsConnectedSrcObject(source)) target.ConnectSrcObject(source);
        return true;
    }
    FbxObjectProperty& root = destination->RootProperty();
    if (!root.IsConnectedSrcObject(source)) {
        // Tested before connecting, because afterwards the parent chain would already contain the
        // loop.
        if (ClosesParentCycle(source, destination)) return false;
        root.ConnectSrcObject(source);
        return true;
    }
    // Reached only when the source is already connected. Repeated records are normally dropped,
    // but in version 7 a texture repeated on a layered texture, or a material repeated on a node,
    // is connected again for each record.
    if (version7) {
        if (dynamic_cast<FbxLayeredTexture*>(destination) && dynamic_cast<FbxTexture*>(source))
            root.ConnectSrcObject(source);
        if (dynamic_cast<FbxNode*>(destination) && dynamic_cast<FbxSurfaceMaterial*>(source))
            root.ConnectSrcObject(source);
    }
    return true;
}

// Moves the destination from a node to its first attribute when the source belongs on the
// attribute. The destination can change under the caller, so both uses test it for null again
// afterwards.
void RedirectConnectionDestination6(FbxObject* source, FbxObject*& destination)
{
    if (!source || !destination) return;
    auto* node = dynamic_cast<FbxNode*>(destination);
    if (!node) return;
    // Deformers and weighted maps always move; a texture moves only when the node carries a light
    // or a camera. A texture linked to any other node stays on that node.
    const bool redirect = dynamic_cast<FbxDeformer*>(source) || dynamic_cast<FbxGeometryWeightedMap*>(source)
                          || (dynamic_cast<FbxTexture*>(source) && (node->GetLight() || node->GetCamera()));
    if (redirect) destination = node->GetNodeAttributeByIndex(0);
}

namespace {

enum class ConnKind { OO, OD, PO, OP, PP, EP, None };

ConnKind ConnKindOf(const char* text, int version)
{
    // Kinds are short: a text of 32 characters or more never matches.
    if (!text || std::strlen(text) > 31) return ConnKind::None;
    // The order must match ConnKind, because the index is cast straight to the enum: "PO" is found
    // at index 2, which is ConnKind::PO.
    static const char* const kNames[] = {"OO", "OD", "PO", "OP", "PP", "EP"};
    for (int i = 0; i < 6; ++i) {
        if (std::strcmp(text, kNames[i]) != 0) continue;
        const auto kind = ConnKind(i);
        // Version 5 accepts object-to-object, property-to-object and object-to-property records
        // only; the rest are skipped as None.
        if (version == 5 && kind != ConnKind::OO && kind != ConnKind::PO && kind != ConnKind::OP) return ConnKind::None;
        return kind;
    }
    return ConnKind::None;
}

// Looks up the ends of one record of any version and applies it. The lookups differ by version only in how an
// object end is read and found and how a property is found.
struct ConnEnds {
    int version;
    // Null for version 5. It serves only as the source of EP records, which ConnKindOf does not
    // let through for that version.
    FbxDocument* document;
    FbxFieldFile* file;
    // Set for version 7 only, while reader6 is set for versions 5 and 6; Object() relies on
    // version to pick the one that is not null.
    FbxFileReader7Private* reader7;
    FbxReaderContext6* reader6;

    // Takes the next value of the current record, so calls must follow the order of the values in
    // the file.
    FbxObject* Object()
    {
        if (version == 7) return FindObjectById(*reader7, file->FieldReadInt64());
        return FindObjectByFullName(*reader6, file->FieldReadText());
    }
    FbxObjectProperty Property(FbxObject* object)
    {
        // The name is read even when the object was not found, so that the next read starts at the
        // right value.
        const std::string name = file->FieldReadText();
        if (!object) return FbxObjectProperty();
        return version == 5 ? object->FindProperty(name.c_str(), true) : object->FindPropertyByPath(name.c_str(), true);
    }
};

// Answers false when the connection was refused as a parent cycle.
bool ConnReadRecord(ConnEnds& ends, ConnKind kind)
{
    FbxObject* source = nullptr;
    FbxObject* destination = nullptr;
    FbxObjectProperty sourceProperty;
    FbxObjectProperty destinationProperty;
    bool keepDestinationWithoutProperty = false;
    switch (kind) {
    case ConnKind::OO:
    case ConnKind::OD:
        source = ends.Object();
        destination = ends.Object();
        if (ends.version == 6) RedirectConnectionDestination6(source, destination);
        break;
    case ConnKind::PO:
        source = ends.Object();
        // Once the source object or its property is missing, the remaining values are left unread;
        // the section walk ends the record anyway.
        if (source) {
            sourceProperty = ends.Property(source);
            if (!sourceProperty.IsValid()) source = nullptr;
        }
        if (source) destination = ends.Object();
        break;
    case ConnKind::OP: {
        source = ends.Object();
        destination = ends.Object();
        if (!destination) break;
        const std::string name = ends.file->FieldReadText();
        // These two names stand for a link to the camera or light attribute itself. If the
        // attribute has no such property, the destination is kept and ApplyConnection makes a
        // plain object-to-object link.
        if (ends.version == 6 && (name == "Background Texture" || name == "Foreground Texture")) {
            RedirectConnectionDestination6(source, destination);
            keepDestinationWithoutProperty = true;
        }
        if (destination) {
            destinationProperty = ends.version == 5 ? destination->FindProperty(name.c_str(), true)
                                                    : destination->FindPropertyByPath(name.c_str(), true);
        }
        // Without this a link to an unknown property would fall through to the object's root
        // property and become a different kind of link.
        if (!destinationProperty.IsValid() && !keepDestinationWithoutProperty) destination = nullptr;
        break;
    }
    case ConnKind::PP:
        source = ends.Object();
        // All four values are read whether or not an end was found, since the destination follows
        // the source in the same record.
        sourceProperty = ends.Property(source);
        if (!sourceProperty.IsValid()) source = nullptr;
        destination = ends.Object();
        destinationProperty = ends.Property(destination);
        if (!destinationProperty.IsValid()) destination = nullptr;
        break;
    case ConnKind::EP:
        // The source is the document being read. Version 6 records still carry a text value for
        // it, which is read and dropped to reach the destination.
        source = ends.document;
        if (ends.version == 6) ends.file->FieldReadText();
        destination = ends.Object();
        destinationProperty = ends.Property(destination);
        if (!destinationProperty.IsValid()) destination = nullptr;
        break;
    case ConnKind::None:
        return true;
    }
    // An end that cannot be found drops the record quietly; it is not reported as a refusal.
    if (!source || !destination) return true;
    return ApplyConnection(source, destination, sourceProperty, destinationProperty, ends.version == 7);
}

// The section walk; answers whether a connection was refused as a parent cycle.
bool ConnReadSection(ConnEnds& ends, const char* recordName)
{
    FbxFieldFile* file = ends.file;
    bool refused = false;
    if (!file || !file->FieldReadBegin("Connections")) return false;
    if (!file->FieldReadBlockBegin()) {
        file->FieldReadEnd();
        return false;
    }
    while (file->FieldReadBegin(recordName)) {
        const ConnKind kind = ConnKindOf(file->FieldReadText(), ends.version);
        // A refused record does not stop the walk: the later connections are still made and the
        // refusal is only remembered.
        if (kind != ConnKind::None && !ConnReadRecord(ends, kind)) refused = true;
        file->FieldReadEnd();
    }
    file->FieldReadBlockEnd();
    file->FieldReadEnd();
    return refused;
}

} // namespace

bool ReadConnections(FbxFileReader7Private& reader, FbxDocument* document)
{
    ConnEnds ends{7, document, reader.container, &reader, nullptr};
    // The refusal is left in the reader for the caller to look at; the section itself still counts
    // as read.
    if (ConnReadSection(ends, "C")) reader.cycleRefused = true;
    return true;
}

bool ReadConnections6(FbxReaderContext6& reader, FbxDocument* document)
{
    ConnEnds ends{6, document, reader.container, nullptr, &reader};
    // The refusal answer is not used here: a link that would close a cycle is left out and the
    // read goes on.
    ConnReadSection(ends, "Connect");
    return true;
}

bool ReadConnections5(FbxReaderContext6& reader)
{
    ConnEnds ends{5, nullptr, reader.container, nullptr, &reader};
    ConnReadSection(ends, "Connect");
    return true;
}

} // namespace Tessarine::fbx
