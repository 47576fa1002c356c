// The document: construction defaults, the document's chunks, the execute
// walk and the document parameters.
#include "sdk/c4dfile/BaseDocument.h"

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/ViewPanel.h"

#include <algorithm>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kDocumentSource = "source\\c4d_file";
constexpr int32_t kChunkDocumentIgnored = 110125;
constexpr int32_t kUnitScaleType = 200000275;
constexpr int32_t kCopyWithoutChildren = 0x04;
constexpr int32_t kCopyDocument = 0x400;
constexpr int32_t kActiveRenderDataBit = 0x10000000;
constexpr int32_t kStoredCacheBit = 0x200;

// Maps the tool ids of the record's early tool field to the ids used in memory; an id not listed
// passes through unchanged. GetToolAxes depends on the result: 12152 becomes 200000088, which
// selects row 0.
int32_t TranslateOldTool(int32_t tool)
{
    switch (tool) {
    case 12110: return 200000089;
    case 12111: return 200000090;
    case 12152: return 200000088;
    case 12256: return 200000086;
    case 12572: return 200000084;
    case 12573: return 200000085;
    case 12574: return 200000083;
    default: return tool;
    }
}

void ReadBools(HyperFile* file, int32_t* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) file->ReadBool(values[i]);
}

// The values have no tags in the record, so unwanted ones must still be read to bring the file to
// the next field.
void SkipBools(HyperFile* file, int32_t count)
{
    int32_t ignored = 0;
    for (int32_t i = 0; i < count; ++i) file->ReadBool(ignored);
}

} // namespace

// A null element still produces a chunk, only an empty one, so the reader finds a chunk at the
// expected place.
bool HyperFile::WriteElementChunk(GeListNode* element, int32_t id)
{
    if (!WriteChunkStart(id, 0)) return false;
    if (element != nullptr) element->Write(this);
    return WriteChunkEnd();
}

BaseDocument::BaseDocument() : BaseList2D(kTypeDocument)
{
    GeContainer& view = m_settings[0];
    for (int32_t id : {10014, 10015, 10016, 10018}) view.SetInt32(id, 1);
    for (int32_t id : {10019, 10020, 10051}) view.SetInt32(id, 0);
    for (int32_t id : {10052, 10046, 10034, 10035, 10036}) view.SetInt32(id, 1);
    view.SetInt32(10037, -1);
    view.SetFloat(10039, 0.0);

    Host& host = GetHost();
    m_objects = host.NewRootObject();
    m_materials = host.NewRootMaterial();
    m_layers = host.NewRootLayer();
    m_renderData = host.NewRootRenderData();
    m_viewPanels = host.NewRootViewPanel();
    // Any of the five roots can be null when the host could not make it, which is why later code
    // tests each list before use.
    for (RootList2D* list : {static_cast<RootList2D*>(m_objects), static_cast<RootList2D*>(m_materials),
                             static_cast<RootList2D*>(m_layers), static_cast<RootList2D*>(m_renderData),
                             static_cast<RootList2D*>(m_viewPanels)})
        if (list != nullptr) list->SetOwner(this);
    // A new document starts with one render data element, so GetActiveRenderData has something to
    // return without a file being loaded.
    if (m_renderData != nullptr) {
        if (RenderData* settings = host.NewRenderData()) {
            m_renderData->InsertLast(settings);
            settings->SetDocument(this);
        }
    }
    if (m_viewPanels != nullptr) {
        if (auto* panel = new (std::nothrow) ViewPanel) {
            m_viewPanels->InsertLast(panel);
            panel->SetDocument(this);
        }
    }

    m_data.SetInt32(10001, 0);
    m_data.SetInt32(2101, 0);
    m_data.SetInt32(2102, 1);
    // The unit scale comes from its custom data type (scale 1, unit 3).
    GeValue unitScale = GeValue::OfType(kUnitScaleType);
    // Stored only when the custom type could really be made; otherwise the document has no unit
    // scale entry.
    if (unitScale.GetType() == kUnitScaleType) m_data.SetValue(kDocUnitScale, unitScale);
    m_data.SetInt32(2113, 1);
    m_data.SetVector(2112, GeVector(0.35, 0.38, 0.41));
    // These three belong together: choice 1 is the range 1 to 100000 in ComputeRange, and the two
    // floats hold the same limits.
    m_data.SetInt32(2114, 1);
    m_data.SetFloat(2115, 1.0);
    m_data.SetFloat(2116, 100000.0);
    m_data.SetInt32(50006, 0);
    m_data.SetInt32(50008, 0);
    m_data.SetInt32(465001520, 0);
    for (int32_t bit : {18, 19, 20, 21}) ChangeNodeBit(bit, 1);
}

BaseDocument::~BaseDocument()
{
    delete m_objects;
    delete m_materials;
    delete m_layers;
    delete m_renderData;
    delete m_viewPanels;
}

// ------------------------------------------------------------------ reading

bool BaseDocument::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    // The base class gets the first chance at each chunk. The result tells the caller whether the
    // chunk was handled here, so unknown ids, a missing list and content switched off by the load
    // flags all answer false.
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    auto readList = [file](RootList2D* list) {
        if (list == nullptr) return false;
        file->ReadChunks(*list, true);
        return true;
    };
    switch (chunkId) {
    case kChunkDocumentHeader: return ReadHeader(file, level);
    // The same id is used for the outer chunk and for this record nested inside it; Write produces
    // both. Skipping to the end passes over whatever the record reader left unread, and a bad
    // record does not change the result.
    case kTypeDocument:
        ReadDocumentRecord(file, level);
        file->SkipToChunkEnd();
        return true;
    case kChunkDocumentPref:
        m_prefs.ReadRecord(file, chunkId, level);
        return true;
    // Only objects and materials depend on the load flags; layers, render data and view panels are
    // read whenever their chunks appear.
    case kChunkDocumentObjects: return (m_loadFlags & kLoadObjects) != 0 && readList(m_objects);
    case kChunkDocumentMaterials: return (m_loadFlags & kLoadMaterials) != 0 && readList(m_materials);
    case kChunkDocumentLayers: return readList(m_layers);
    case kChunkDocumentRenderData: return readList(m_renderData);
    case kChunkDocumentViewPanels: return readList(m_viewPanels);
    case kChunkElementRecord:
    case kChunkNodeRecord:
    case kChunkDocumentIgnored: return false;
    default: return false;
    }
}

bool BaseDocument::ReadHeader(HyperFile* file, int32_t level)
{
    int32_t version = 0;
    // Without a version nothing else in the header is taken, yet the chunk still counts as
    // handled.
    if (!file->ReadInt32(version)) return true;
    // Version, document and load flags are put on the file here, and Write places the header ahead
    // of the lists, so they are set before any list is read.
    file->SetFileVersion(version);
    file->SetDocument(this);
    file->SetLoadFlags(m_loadFlags);
    if (level >= 1) file->ReadBool(m_useStoredCaches);
    if (level >= 2) {
        int32_t hasPreview = 0;
        file->ReadBool(hasPreview);
        if (hasPreview != 0) {
            // The picture arrives as encoded bytes and is decoded in a second step through a name
            // that refers to memory. If there are no bytes, the decoded flag stays false and the
            // preview is dropped just as after a decoding error.
            BaseBitmap encoded;
            if (file->ReadImage(encoded)) {
                int32_t size = 0;
                const uint8_t* bytes = encoded.GetFileData(&size);
                bool decoded = false;
                if (bytes != nullptr && size > 0) {
                    GeFilename name;
                    name.SetMemoryBlock(const_cast<uint8_t*>(bytes), size);
                    JpgLoader loader;
                    decoded = loader.Load(&name, &m_preview, -1) == ImageResults::Ok;
                }
                // A preview that does not decode is dropped; the scene
                // itself is still read.
                if (!decoded) {
                    m_preview.Free();
                    C4D_REPORT_FAILURE(kDocumentSource);
                }
            }
        }
        // This test sits inside the level 2 branch, so headers of level 0 or 1 are read to their
        // end whatever the flag says.
        if ((m_loadFlags & kLoadStopAfterHeader) != 0) return true;
    }
    file->SkipToChunkEnd();
    return true;
}

// The record is a plain sequence of values without tags, so the order of reads is the format. Each
// level appends fields, and the level tests below stop the reading where an older record ends.
// Fields the document has no use for go into throwaway variables. WriteDocumentRecord must produce
// the same sequence for level 12; a change in one needs the same change in the other.
bool BaseDocument::ReadDocumentRecord(HyperFile* file, int32_t level)
{
    int32_t ignored = 0;
    GeFilename ignoredName;
    GeContainer ignoredContainer;
    file->ReadTime(m_time);
    int32_t mode = 0;
    file->ReadInt32(mode);
    // Mode 2 leaves a mark in the container before it is replaced, since afterwards it looks like
    // the other replaced modes. Modes 2, 8, 10 and those above 14 become 11: 15 turns into 11,
    // while 14 stays.
    if (mode == 2) m_data.SetInt32(50016, 1);
    m_mode = (mode > 14 || mode == 2 || mode == 8 || mode == 10) ? 11 : mode;
    int32_t tool = 0;
    file->ReadInt32(tool);
    m_activeTool = TranslateOldTool(tool);
    // The sixteen flags fill the table row by row, four to a row, so the sixth lands in row 1,
    // column 1. GetToolAxes later picks a row by the active tool.
    ReadBools(file, &m_toolAxes[0][0], 16);
    SkipBools(file, 16);
    file->ReadFilename(ignoredName);
    file->ReadBool(ignored);
    file->ReadInt32(ignored);
    file->ReadFilename(ignoredName);
    file->ReadInt32(ignored);
    for (int32_t i = 0; i < 4; ++i) file->ReadContainer(m_settings[i], false);
    file->ReadContainer(ignoredContainer, true);
    file->ReadContainer(m_settings[4], false);
    if (level >= 1) file->ReadContainer(ignoredContainer, true);
    if (level >= 2) {
        GeVector ignoredVector;
        for (int32_t i = 0; i < 3; ++i) file->ReadVector(ignoredVector);
    }
    if (level >= 3) {
        // A complete element is embedded here; it is read into a temporary only to move past it.
        // The writer fills this place with a fresh element through WriteElementChunk.
        BaseList2D scratch;
        scratch.ReadObject(file, true);
    }
    if (level >= 4) {
        double ignoredReal = 0.0;
        file->ReadBool(ignored);
        file->ReadInt32(ignored);
        file->ReadInt32(ignored);
        file->ReadReal(ignoredReal);
        file->ReadReal(ignoredReal);
        file->ReadBool(ignored);
        file->ReadBool(ignored);
    }
    if (level >= 5) file->ReadInt32(ignored);
    if (level >= 6) file->ReadBool(ignored);
    if (level >= 7) file->ReadContainer(m_settings[5], false);
    // From level 8 the record holds the tool a second time, and this value replaces the translated
    // one. It is taken as stored, without passing through TranslateOldTool.
    if (level >= 8) file->ReadInt32(m_activeTool);
    if (level >= 9) {
        file->ReadInt32(m_storedValue);
        ReadBools(file, m_storedFlags, 11);
    }
    // Present in level 10 alone, hence the equality test: a level 11 or 12 record goes straight
    // from the eleven flags to what follows.
    if (level == 10) file->ReadInt32(ignored);
    if (level >= 12) file->ReadBool(m_storedFlags[11]);
    return file->GetError() == 0;
}

// ------------------------------------------------------------------ writing

void BaseDocument::StampWriter()
{
    DateTimeValue now;
    // When the clock gives no time, the save date already in the container stays.
    if (DocumentClockNow(now))
        m_data.SetValue(kDocSaveDate, GeValue(DayNumberBits(DateTimeValue::ToDayNumber(now))));
    int32_t id = 0;
    GeString name;
    HostGetWriterInfo(id, name);
    // The text is the fixed writer text, followed by a dash and the host's name when there is one.
    // GetParameter later builds the readable program text from this entry and the id below.
    GeString text(kDocumentWriterText, EncodingCodePage);
    if (name.HasContent()) {
        text.Append(GeString(" - ", EncodingCodePage));
        text.Append(name);
    }
    m_data.SetString(kDocWriterName, text);
    m_data.SetInt32(kDocWriterId, id != 0 ? id : kDocumentDefaultWriterId);
}

void BaseDocument::Write(HyperFile* file)
{
    if (file == nullptr) return;
    // Stamping changes the container of the live document, so it has to come before the base class
    // writes its part.
    StampWriter();
    file->WriteChunkStart(kTypeDocument, 0);

    // The level must match the fields that follow: ReadHeader takes the stored cache flag from
    // level 1 and the preview flag and image from level 2.
    file->WriteChunkStart(kChunkDocumentHeader, 2);
    file->WriteInt32(kDocumentWriteVersion);
    // The stored cache flag is written as 0 whatever the document holds, so a document read back
    // from this file executes its objects without the stored cache shortcut.
    file->WriteBool(0);
    const bool hasPreview = m_preview.GetBitmapWidth() > 0;
    file->WriteBool(hasPreview ? 1 : 0);
    if (hasPreview) file->WriteImage(&m_preview, ImageFormats::Jpeg, nullptr, 0);
    file->WriteChunkEnd();

    BaseList2D::Write(file);

    const struct {
        int32_t id;
        RootList2D* list;
    } lists[] = {{kChunkDocumentMaterials, m_materials},
                 {kChunkDocumentObjects, m_objects},
                 {kChunkDocumentLayers, m_layers},
                 {kChunkDocumentRenderData, m_renderData},
                 {kChunkDocumentViewPanels, m_viewPanels}};
    for (const auto& entry : lists) {
        // An empty list leaves no chunk at all, so a reader must not expect all five.
        if (entry.list == nullptr || entry.list->IsEmpty()) continue;
        file->WriteChunkStart(entry.id, 0);
        entry.list->Write(file);
        file->WriteChunkEnd();
    }

    m_prefs.Write(file);

    // Level 12 promises every field up to the twelfth stored flag. A new field needs a higher
    // level here and a matching test in ReadDocumentRecord.
    file->WriteChunkStart(kTypeDocument, 12);
    WriteDocumentRecord(file);
    file->WriteChunkEnd();

    file->WriteChunkEnd();
}

// Fields without a counterpart in memory are written as empty or fixed values, because the reader
// finds each value by its position alone.
void BaseDocument::WriteDocumentRecord(HyperFile* file)
{
    const GeFilename empty;
    const GeContainer emptyContainer;
    file->WriteTime(m_time);
    file->WriteInt32(m_mode);
    // Fills the early tool field with a fixed id. The reader turns it into 200000083 and then
    // replaces it with the real tool from the level 8 field further down.
    file->WriteInt32(12574);
    for (const auto& group : m_toolAxes)
        for (int32_t flag : group) file->WriteBool(flag);
    for (int32_t i = 0; i < 16; ++i) file->WriteBool(0);
    file->WriteFilename(empty);
    file->WriteBool(0);
    file->WriteInt32(0);
    file->WriteFilename(empty);
    file->WriteInt32(0);
    // The first four settings containers go out empty; of the six, only those at index 4 and 5
    // carry their contents into the file.
    for (int32_t i = 0; i < 4; ++i) file->WriteContainer(emptyContainer);
    file->WriteContainer(emptyContainer);
    file->WriteContainer(m_settings[4]);
    file->WriteContainer(emptyContainer);
    // From here on the writes follow the levels of the reader: three vectors for level 2, the
    // element for level 3, then seven values for level 4, from the bool to the second of the two
    // closing bools.
    for (int32_t i = 0; i < 3; ++i) file->WriteVector(GeVector());
    BaseList2D fresh;
    file->WriteElementChunk(&fresh, 0);
    file->WriteBool(0);
    file->WriteInt32(0);
    file->WriteInt32(0);
    file->WriteReal(0.5);
    file->WriteReal(0.5);
    file->WriteBool(0);
    file->WriteBool(0);
    // One value each for levels 5, 6, 7 and 8, then the stored value and eleven flags for level 9.
    // The integer of level 10 is left out, as a level 12 record does not have it.
    file->WriteInt32(0);
    file->WriteBool(0);
    file->WriteContainer(m_settings[5]);
    file->WriteInt32(m_activeTool);
    file->WriteInt32(m_storedValue);
    for (int32_t i = 0; i < 11; ++i) file->WriteBool(m_storedFlags[i]);
    file->WriteBool(m_storedFlags[11]);
}

// ------------------------------------------------------------------ copying

bool BaseDocument::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    (void)table;
    // The caller's table is not used. A document is copied with a table of its own, so that links
    // between its elements are joined among the copies.
    auto* target = dynamic_cast<BaseDocument*>(destination);
    if (target == nullptr) return false;
    if (target == this) return true;
    flags |= kCopyDocument;
    TransArray* own = TransArray::Create();
    if (own == nullptr) return false;
    if (!BaseList2D::CopyTo(target, flags, own)) {
        TransArray::Free(own);
        return false;
    }
    target->m_fileName = m_fileName;
    target->m_prefs.AssignValues(m_prefs);
    target->m_time = m_time;
    target->m_mode = m_mode;
    target->m_activeTool = m_activeTool;
    // Emptied first so that a source without a preview does not leave the target showing its old
    // one. A failed preview copy does not fail the document copy.
    target->m_preview.Free();
    if (m_preview.GetBitmapWidth() > 0) m_preview.CopyTo(&target->m_preview);
    for (int32_t i = 0; i < 6; ++i) target->m_settings[i] = m_settings[i];

    // The bit for leaving out children is removed for the lists, so their members are requested
    // with their children even if the caller set it.
    const int32_t listFlags = (flags & ~kCopyWithoutChildren) | kCopyDocument | kCopyCallerTranslates;
    const std::pair<RootList2D*, RootList2D*> lists[] = {{m_renderData, target->m_renderData},
                                                         {m_viewPanels, target->m_viewPanels},
                                                         {m_materials, target->m_materials},
                                                         {m_objects, target->m_objects},
                                                         {m_layers, target->m_layers}};
    bool copied = true;
    for (const auto& [from, to] : lists) {
        if (from == nullptr || to == nullptr) continue;
        if (!from->CopyWithTranslation(to, listFlags, own)) {
            copied = false;
            break;
        }
        // The top-level members are handed to the target document, walking the sibling chain of
        // the list just copied.
        for (BaseList2D* member = to->GetFirst(); member != nullptr; member = member->GetNext())
            member->SetDocument(target);
    }
    if (copied) {
        // Runs only after all lists are copied, because a link in one list can have its goal in a
        // list copied later, such as an object pointing at a layer. Mode 0 means no fallback: a
        // link whose goal was not copied stays empty instead of pointing into the source document.
        own->Finish(0);
    } else {
        // After a failure the materials, objects and layers of the target are emptied, while its
        // render data, view panels and the fields set above remain. A false result therefore does
        // not mean an untouched target.
        for (RootList2D* list : {static_cast<RootList2D*>(target->m_materials),
                                 static_cast<RootList2D*>(target->m_objects),
                                 static_cast<RootList2D*>(target->m_layers)})
            if (list != nullptr) list->FreeAll();
    }
    TransArray::Free(own);
    return copied;
}

BaseList2D* BaseDocument::Clone(int32_t flags, TransArray* table)
{
    // The constructor makes the root lists that CopyTo copies into; a copy that fails is deleted,
    // so the caller gets a full document or null.
    auto* copy = new (std::nothrow) BaseDocument;
    if (copy == nullptr) return nullptr;
    if (!CopyTo(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- executing

BaseObject* BaseDocument::GetFirstObject() const
{
    return m_objects != nullptr ? dynamic_cast<BaseObject*>(m_objects->GetFirst()) : nullptr;
}

// Materials run first, then layers, then objects. The loops visit top-level members only;
// ExecuteLayer and ExecuteObject go down the hierarchy themselves. The result is true even when an
// object's own execution reports failure.
bool BaseDocument::Execute()
{
    ExecuteBegin();
    if (m_materials != nullptr)
        for (BaseList2D* member = m_materials->GetFirst(); member != nullptr; member = member->GetNext())
            if (auto* material = dynamic_cast<BaseMaterial*>(member)) material->Execute();
    if (m_layers != nullptr)
        for (BaseList2D* member = m_layers->GetFirst(); member != nullptr; member = member->GetNext())
            if (auto* layer = dynamic_cast<LayerObject*>(member)) ExecuteLayer(layer);
    if (m_objects != nullptr)
        for (BaseList2D* member = m_objects->GetFirst(); member != nullptr; member = member->GetNext())
            if (auto* object = dynamic_cast<BaseObject*>(member)) ExecuteObject(object);
    return true;
}

// A layer runs before its child layers, and the recursion goes as deep as the layers are nested.
bool BaseDocument::ExecuteLayer(LayerObject* layer)
{
    if (layer == nullptr) return true;
    layer->Execute();
    if (RootLayer* children = layer->GetChildLayers())
        for (BaseList2D* member = children->GetFirst(); member != nullptr; member = member->GetNext())
            if (auto* child = dynamic_cast<LayerObject*>(member)) ExecuteLayer(child);
    return true;
}

namespace
{

BaseObject* PrimaryCacheOf(BaseObject* object) { return object->GetPrimaryCache(); }
BaseObject* SecondaryCacheOf(BaseObject* object) { return object->GetSecondaryCache(); }

// Whether the chain of stored caches below an object is marked for use.
bool CacheChainMarked(BaseObject* object)
{
    BaseObject* current = object;
    // The step limit of 1048576 ends the walk even if the caches form a ring; that case answers
    // false.
    for (int32_t guard = 0; current != nullptr && guard < (1 << 20); ++guard) {
        BaseObject* stored = SecondaryCacheOf(current);
        // Without a further stored cache the element's own mark decides. For an object with stored
        // cache A, and B stored below A, both must be marked; if B is unmarked, the next test
        // answers false.
        if (stored == nullptr) return current->GetBit(kStoredCacheBit);
        if (!stored->GetBit(kStoredCacheBit)) return false;
        if (SecondaryCacheOf(stored) == nullptr && PrimaryCacheOf(stored) == nullptr) return true;
        current = stored;
    }
    return false;
}

} // namespace

// The object's caches, or the object itself, come before its children. ExecuteObjectCaches calls
// back into this method for a cache, so the children of a cache object are covered too.
bool BaseDocument::ExecuteObject(BaseObject* object)
{
    if (object == nullptr) return true;
    ExecuteObjectCaches(object);
    if (RootList2D* children = object->GetChildren())
        for (BaseList2D* member = children->GetFirst(); member != nullptr; member = member->GetNext())
            if (auto* child = dynamic_cast<BaseObject*>(member)) ExecuteObject(child);
    return true;
}

bool BaseDocument::ExecuteObjectCaches(BaseObject* object)
{
    // An existing primary cache is executed in place of the object, whose own Execute is then not
    // called.
    if (BaseObject* primary = PrimaryCacheOf(object)) return ExecuteObject(primary);
    const int32_t type = object->GetType();
    // The shortcut needs the flag from the file header, the mark on the object, one of two types
    // and a fully marked chain. The object is then not executed; its stored cache is visited only
    // if that has a primary cache of its own.
    if (m_useStoredCaches != 0 && object->GetBit(kStoredCacheBit) && (type == 5154 || type == 1001091) &&
        CacheChainMarked(object)) {
        BaseObject* stored = SecondaryCacheOf(object);
        if (stored != nullptr && PrimaryCacheOf(stored) != nullptr) ExecuteObject(stored);
        return true;
    }
    // A false result makes the stored cache stand in for the object. It is fetched after the call,
    // so it is the one the object has at that moment.
    if (!object->Execute()) {
        if (BaseObject* stored = SecondaryCacheOf(object)) ExecuteObject(stored);
    }
    return true;
}

// --------------------------------------------------------------- parameters

RenderData* BaseDocument::GetActiveRenderData()
{
    // The constructor tries to add one element, but the list can still be empty, so callers must
    // handle null.
    if (m_renderData == nullptr || m_renderData->IsEmpty()) {
        ReportFailure(4103, kDocumentSource);
        return nullptr;
    }
    for (BaseList2D* member = m_renderData->GetFirst(); member != nullptr; member = member->GetNext())
        if (member->GetBit(kActiveRenderDataBit)) return dynamic_cast<RenderData*>(member);
    // With no element marked, the first one is marked and returned. This getter can therefore
    // change the document, and later calls find the same element by its bit.
    BaseList2D* first = m_renderData->GetFirst();
    first->SetBit(kActiveRenderDataBit);
    return dynamic_cast<RenderData*>(first);
}

// Tools other than the three listed share the last row, so a flag changed under one of them shows
// under the others. With tool 200000089 active, parameter 1016 refers to row 1, column 2.
int32_t* BaseDocument::GetToolAxes()
{
    switch (m_activeTool) {
    case 200000088: return m_toolAxes[0];
    case 200000089: return m_toolAxes[1];
    case 200000090: return m_toolAxes[2];
    default: return m_toolAxes[3];
    }
}

void BaseDocument::ComputeRange(const GeValue* preset, double& lower, double& upper) const
{
    // A given preset takes the place of the stored choice, which lets SetParameter compute the
    // limits for a value that is just being set.
    const int32_t choice = preset != nullptr ? preset->GetInt32() : m_data.GetInt32(2114, 0);
    switch (choice) {
    case 0: lower = 0.1, upper = 10000.0; break;
    case 1: lower = 1.0, upper = 100000.0; break;
    case 2: lower = 10.0, upper = 1000000.0; break;
    case 3: lower = 0.01, upper = 1000.0; break;
    case 4: lower = 100.0, upper = 10000000.0; break;
    default:
        lower = m_data.GetFloat(2115, 0.0);
        upper = m_data.GetFloat(2116, 0.0);
        break;
    }
    // The lower limit stays above zero and the upper one above the lower. Stored limits of 500 and
    // 200 come out as 500 and 501; -3 and -1 come out as 0.0001 and 1.0001.
    lower = std::max(lower, 0.0001);
    if (lower >= upper) upper = lower + 1.0;
}

bool BaseDocument::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t first = id.GetLevel(0).id;
    switch (first) {
    case 1000: out = GeValue(m_time); return true;
    case 1001: out = GeValue(m_prefs.GetFrameRate()); return true;
    case 1002: out = GeValue(m_prefs.GetMinTime()); return true;
    case 1003: out = GeValue(m_prefs.GetMaxTime()); return true;
    case 1004: out = GeValue(m_prefs.GetSubMinTime()); return true;
    case 1005: out = GeValue(m_prefs.GetSubMaxTime()); return true;
    case 1006: out = GeValue(m_prefs.GetRealValue()); return true;
    case 1007:
    case 1008:
    case 1009:
    case 1010:
    // The five ids map to flag indexes 0 to 4: 1009 asks for flag 2. SetParameter uses the same
    // offset.
    case 1011: out = GeValue(m_prefs.GetFlag(first - 1007)); return true;
    case 1012: out = GeValue(m_filePath); return true;
    case 1013: out = GeValue(m_fileName); return true;
    case 1014:
    case 1015:
    case 1016:
    case 1017: out = GeValue(GetToolAxes()[first - 1014]); return true;
    case 1019: out = GeValue(m_mode); return true;
    case 1020: out = GeValue(m_activeTool); return true;
    // The container holds the opposite of the parameter. A missing entry reads as 0 and so gives
    // 1, and SetParameter inverts in the same way: setting 0 stores 1.
    case 1022: out = GeValue(int32_t(m_data.GetInt32(100004828, 0) == 0 ? 1 : 0)); return true;
    case kDocCreatorText: out = GeValue(ProgramText(m_data, kDocCreatorName, kDocCreatorId)); return true;
    case kDocWriterText: out = GeValue(ProgramText(m_data, kDocWriterName, kDocWriterId)); return true;
    case kDocCreationDateText: out = GeValue(DateText(m_data, kDocCreationDate)); return true;
    case kDocSaveDateText: out = GeValue(DateText(m_data, kDocSaveDate)); return true;
    case 2112: {
        const int32_t colourMode = m_data.GetInt32(2113, 0);
        GeVector colour;
        if (colourMode == 0) colour = GeVector(0.8, 0.8, 0.8);
        else if (colourMode == 1) colour = GeVector(0.35, 0.38, 0.41);
        else return true;
        // The second level of the id picks one component, and any other id gives the whole vector.
        // In colour mode 1, component 1001 gives 0.38.
        const int32_t component = id.GetLevel(1).id;
        if (component == 1000) out = GeValue(colour.x);
        else if (component == 1001) out = GeValue(colour.y);
        else if (component == 1002) out = GeValue(colour.z);
        else out = GeValue(colour);
        return true;
    }
    default: return BaseList2D::GetParameter(id, out);
    }
}

bool BaseDocument::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t first = id.GetLevel(0).id;
    switch (first) {
    case 1000: m_time = value.GetTime(); return true;
    case 1001: m_prefs.SetFrameRate(value.GetInt32()); return true;
    case 1002: m_prefs.SetMinTime(value.GetTime()); return true;
    case 1003: m_prefs.SetMaxTime(value.GetTime()); return true;
    case 1004: m_prefs.SetSubMinTime(value.GetTime()); return true;
    case 1005: m_prefs.SetSubMaxTime(value.GetTime()); return true;
    case 1006: m_prefs.SetRealValue(value.GetFloat()); return true;
    case 1007:
    case 1008:
    case 1009:
    case 1010:
    case 1011: m_prefs.SetFlag(first - 1007, value.GetInt32()); return true;
    case 1012: m_filePath = value.GetFilename(); return true;
    case 1013: m_fileName = value.GetFilename(); return true;
    case 1014:
    case 1015:
    case 1016:
    // Writes into the row of the currently active tool. When both are to change, parameter 1020
    // has to be set first, or the flag lands in the row of the previous tool.
    case 1017: GetToolAxes()[first - 1014] = value.GetInt32(); return true;
    case 1019: m_mode = value.GetInt32(); return true;
    case 1020: m_activeTool = value.GetInt32(); return true;
    case 1022: m_data.SetInt32(100004828, value.GetInt32() == 0 ? 1 : 0); return true;
    case 2114: {
        double lower = 0.0;
        double upper = 0.0;
        // The limits are computed at once and stored, so later reads of 2115 and 2116 match the
        // new choice. A choice outside 0 to 4 keeps the stored limits, apart from the corrections
        // ComputeRange makes.
        ComputeRange(&value, lower, upper);
        m_data.SetFloat(2115, lower);
        m_data.SetFloat(2116, upper);
        return true;
    }
    default: return BaseList2D::SetParameter(id, value);
    }
}

// ------------------------------------------------------------ file helpers

bool ReadDocumentFromMemory(BaseDocument& document, const void* data, int64_t size, int32_t* error, std::string* where)
{
    HyperFile file(&document);
    bool read = file.OpenMemory(kHyperFileSceneIdent, data, size);
    if (read) read = document.ReadObject(&file, true);
    // Error and place are taken while the file is still open. Success needs both a true result and
    // error code 0, since the document's readers ignore many single failures; the place is empty
    // on success.
    const int32_t code = file.GetError();
    if (where != nullptr) *where = read && code == 0 ? std::string() : file.ReadPlace();
    file.Close();
    if (error != nullptr) *error = code;
    return read && code == 0;
}

bool WriteDocumentToMemory(BaseDocument& document, MemoryBlock& block, int32_t* error)
{
    HyperFile file;
    bool written = file.OpenMemoryWrite(kHyperFileSceneIdent, block);
    if (written) document.Write(&file);
    // Write returns nothing, so a failure inside it shows only in the file's error code.
    const int32_t code = file.GetError();
    // Close stands first in the condition so that it runs even after a failure. Its own result
    // counts too, because closing can still fail after all chunks were written.
    written = file.Close() && written && code == 0;
    // The error found before closing takes precedence; otherwise the code is read again to pick up
    // one set by Close.
    if (error != nullptr) *error = code != 0 ? code : file.GetError();
    return written;
}

} // namespace Tessarine::c4dfile
