// Layers: record 110313, child layers, parameters and copies.
#include "sdk/c4dfile/Layer.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// Copies leave the child layers out with this flag.
constexpr int32_t kCopyWithoutChildren = 0x04;
// The document's node bit that says a layer is solo.
constexpr int32_t kDocumentSoloLayerBit = 32;

} // namespace

// A failed child list does not fail the constructor; Read and CopyTo call EnsureChildren again and
// check its result.
LayerObject::LayerObject() : BaseList4D(kTypeLayer) { EnsureChildren(); }

// Returns the existing list or makes one through the host and sets this layer as its owner. Null
// means the host gave no list, and m_children then stays null, so a later call tries again.
RootLayer* LayerObject::EnsureChildren()
{
    if (m_children == nullptr) {
        RootLayer* list = GetHost().NewRootLayer();
        if (list == nullptr) return nullptr;
        SetChildren(list);
        list->SetOwner(this);
    }
    return static_cast<RootLayer*>(m_children);
}

RootLayer* LayerObject::GetChildLayers() const { return static_cast<RootLayer*>(m_children); }

LayerObject* LayerObject::GetFirstChildLayer() const
{
    // Null for a missing list, an empty one, or a first element that is not a layer.
    return m_children != nullptr ? dynamic_cast<LayerObject*>(m_children->GetFirst()) : nullptr;
}

int32_t LayerObject::GetFlag(int32_t id) const
{
    switch (id) {
    case 1000: return m_flagS;
    case 1001: return m_flagV;
    case 1002: return m_flagR;
    case 1003: return m_flagM;
    case 1004: return m_flagL;
    case 1005: return m_flagG;
    case 1006: return m_flagD;
    case 1007: return m_flagE;
    case 1008: return m_flagA;
    case 1010: return m_flag1010;
    default: return 0;
    }
}

void LayerObject::SetFlag(int32_t id, int32_t value)
{
    switch (id) {
    case 1000: m_flagS = value; break;
    case 1001: m_flagV = value; break;
    case 1002: m_flagR = value; break;
    case 1003: m_flagM = value; break;
    case 1004: m_flagL = value; break;
    case 1005: m_flagG = value; break;
    case 1006: m_flagD = value; break;
    case 1007: m_flagE = value; break;
    case 1008: m_flagA = value; break;
    case 1010: m_flag1010 = value; break;
    default: break;
    }
}

// Handles one chunk per call. The base class gets the first try; after that only the child list
// and the layer record are accepted, and any other chunk id returns false.
bool LayerObject::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList4D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    if (chunkId == kChunkRootList) {
        RootLayer* children = EnsureChildren();
        if (children == nullptr) return false;
        return children->ReadObject(file, false);
    }
    if (chunkId != kChunkLayerRecord) return false;
    // The order is the file format and must match Write. The S flag is missing here because
    // records carry it only from level 1, after the colour.
    int32_t* early[8] = {&m_flagV, &m_flagR, &m_flagM, &m_flagL, &m_flagG, &m_flagD, &m_flagE, &m_flagA};
    for (int32_t* flag : early) file->ReadBool(*flag);
    file->ReadVector(m_color);
    // Older records end sooner, and the fields they lack keep their present values: reading a
    // level 0 record into a new layer leaves S at 0 and 1010 at 1.
    if (level >= 1) file->ReadBool(m_flagS);
    if (level >= 2) file->ReadBool(m_flag1010);
    // Passes over whatever a higher level may have added to the record.
    file->SkipToChunkEnd();
    return true;
}

void LayerObject::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList4D::Write(file);
    // An empty child list writes no chunk; Read does not need one, because the constructor already
    // asks for a list.
    if (m_children != nullptr && !m_children->IsEmpty()) {
        file->WriteChunkStart(kChunkRootList, 0);
        m_children->Write(file);
        file->WriteChunkEnd();
    }
    // Level 2 promises both trailing flags, S and 1010. A new field belongs after them with a
    // higher level and a matching level test in Read.
    file->WriteChunkStart(kChunkLayerRecord, 2);
    const int32_t early[8] = {m_flagV, m_flagR, m_flagM, m_flagL, m_flagG, m_flagD, m_flagE, m_flagA};
    for (int32_t flag : early) file->WriteBool(flag);
    file->WriteVector(m_color);
    file->WriteBool(m_flagS);
    file->WriteBool(m_flag1010);
    file->WriteChunkEnd();
}

bool LayerObject::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* layer = dynamic_cast<LayerObject*>(destination);
    if (layer == nullptr || !BaseList4D::CopyTo(destination, flags, table)) return false;
    // Copying onto itself must stop here: the loop below would append clones to the very list it
    // walks and not reach its end.
    if (layer == this) return true;
    // Goes through SetFlag, not SetParameter, so copying a solo layer leaves the document's solo
    // bit alone.
    for (int32_t id : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1010}) layer->SetFlag(id, GetFlag(id));
    layer->m_color = m_color;
    if ((flags & kCopyWithoutChildren) != 0 || m_children == nullptr) return true;
    RootLayer* targetChildren = layer->EnsureChildren();
    if (targetChildren == nullptr) return false;
    // Clones are appended behind any children the target already holds. The same flags and table
    // go down to each child, so whole subtrees are copied. A failed clone returns false and leaves
    // the earlier ones in place.
    for (BaseList2D* child = m_children->GetFirst(); child != nullptr; child = child->GetNext()) {
        BaseList2D* clone = child->Clone(flags, table);
        if (clone == nullptr) return false;
        targetChildren->InsertLast(clone);
        clone->SetDocument(layer->GetDocument());
    }
    return true;
}

BaseList2D* LayerObject::Clone(int32_t flags, TransArray* table)
{
    auto* copy = new (std::nothrow) LayerObject;
    if (copy == nullptr) return nullptr;
    // A copy that fails halfway is deleted, so callers get a complete layer or null.
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool LayerObject::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t first = id.GetLevel(0).id;
    if ((first >= 1000 && first <= 1008) || first == 1010) {
        out = GeValue(GetFlag(first));
        return true;
    }
    if (first == 1009) {
        // The second level picks the part of the colour: 0 the whole vector, 1000 to 1002 its x, y
        // and z. Another sub-id still counts as handled and leaves out as it was.
        const int32_t second = id.GetLevel(1).id;
        if (second == 0) out = GeValue(m_color);
        else if (second == 1000) out = GeValue(m_color.x);
        else if (second == 1001) out = GeValue(m_color.y);
        else if (second == 1002) out = GeValue(m_color.z);
        return true;
    }
    return BaseList4D::GetParameter(id, out);
}

bool LayerObject::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t first = id.GetLevel(0).id;
    if ((first >= 1000 && first <= 1008) || first == 1010) {
        const int32_t flag = value.GetInt32();
        SetFlag(first, flag);
        // Flag 1000 is mirrored in a node bit of the document, with mode 1 for a non-zero value
        // and 2 for zero. A layer without a document just stores the flag.
        if (first == 1000 && m_document != nullptr)
            m_document->ChangeNodeBit(kDocumentSoloLayerBit, flag != 0 ? 1 : 2);
        return true;
    }
    if (first == 1009) {
        const int32_t second = id.GetLevel(1).id;
        if (second == 0) m_color = value.GetVector();
        else if (second == 1000) m_color.x = value.GetFloat();
        else if (second == 1001) m_color.y = value.GetFloat();
        else if (second == 1002) m_color.z = value.GetFloat();
        return true;
    }
    return BaseList4D::SetParameter(id, value);
}

BaseList2D* RootLayer::AllocElement(int32_t type)
{
    // The list can create layers only; any other type gives null.
    if (type != kTypeLayer) return nullptr;
    return GetHost().NewLayer();
}

} // namespace Tessarine::c4dfile
