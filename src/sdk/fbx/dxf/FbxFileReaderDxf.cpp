// The DXF reader's frame: opening from a path, a file object, a stream or memory; the options; the Read flow over
// the sections; the LAYER table; the three entity dispatch loops; group pairs; messages; the registry entry.
#include "sdk/fbx/dxf/FbxFileReaderDxf.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/dxf/FbxDxfFormats.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// The notification entry the reader's errors are posted to.
constexpr int32_t kDxfNotificationEntry = FbxUserNotification::eFileIONotify;
// The words of a refusal of the drawing's data.
constexpr const char* kDxfCorrupted = "Corrupted data structure";
// The most bytes a drawing may have: positions are kept in 64 bits, but face lists index with 32-bit ints.
constexpr size_t kDxfMaxFileBytes = size_t(INT_MAX);

bool Is(const FbxFileReaderDxf::GroupPair& pair, int code, const char* value)
{
    return pair.code == code && pair.value == value;
}

// Everything the source still holds; false when it is larger than a drawing may be.
template <typename Source>
bool ReadAll(Source& source, std::vector<char>& bytes)
{
    char chunk[65536];
    for (;;) {
        const size_t got = source.Read(chunk, sizeof(chunk));
        if (got == 0) return true;
        if (bytes.size() + got > kDxfMaxFileBytes) return false;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

} // namespace

FbxFileReaderDxf::FbxFileReaderDxf(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status), mFile(std::make_unique<FbxFileAccess>())
{
}

FbxFileReaderDxf::~FbxFileReaderDxf() { CloseFile(); }

// ---- opening ----

bool FbxFileReaderDxf::LoadBytes(FbxFileAccess& file)
{
    mText.clear();
    file.Seek(0, 0);
    if (!ReadAll(file, mText)) {
        mText.clear();
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mPos = 0;
    mOpen = true;
    return true;
}

bool FbxFileReaderDxf::OpenFile(const char* path)
{
    if (mOpen) CloseFile();
    if (!path || !*path || !mFile->OpenPath(path, FbxFileAccess::ModeRead, false)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    const bool loaded = LoadBytes(*mFile);
    mFile->Close();
    if (loaded) mFileName = path;
    return loaded;
}

bool FbxFileReaderDxf::OpenMemory(const void* bytes, size_t size)
{
    if (mOpen) CloseFile();
    if ((!bytes && size > 0) || size > kDxfMaxFileBytes) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    const char* begin = static_cast<const char*>(bytes);
    mText.assign(begin, begin + size);
    mPos = 0;
    mOpen = true;
    return true;
}

bool FbxFileReaderDxf::OpenFileObject(FbxFileAccess* file)
{
    if (mOpen) CloseFile();
    if (!file || !file->IsOpen()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    if (!LoadBytes(*file)) return false;
    mFileName = file->GetPath();
    return true;
}

bool FbxFileReaderDxf::OpenStream(FbxStream* stream, void* streamData)
{
    if (mOpen) CloseFile();
    if (!stream || !stream->Open(streamData)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    const bool all = ReadAll(*stream, bytes);
    stream->Close();
    if (!all) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mText = std::move(bytes);
    mPos = 0;
    mOpen = true;
    // A stream that knows its file's name lends it to the messages.
    if (const char* name = stream->GetFileName()) mFileName = name;
    return true;
}

bool FbxFileReaderDxf::CloseFile()
{
    if (mFile && mFile->IsOpen()) mFile->Close();
    mText.clear();
    mText.shrink_to_fit();
    mPos = 0;
    mOpen = false;
    mFileName = "";
    return true;
}

// ---- options ----

FbxObjectProperty DxfOptionGroup(FbxIOSettings& settings, const char* direction)
{
    const std::string advancedPath = std::string(direction) + "|AdvOptGrp";
    const FbxObjectProperty advanced = settings.FindOption(advancedPath.c_str());
    if (!advanced.IsValid()) return advanced;
    FbxObjectProperty group = settings.FindOption((advancedPath + "|Dxf").c_str());
    if (!group.IsValid())
        group = settings.AddGroup(advanced, "Dxf", FbxDataTypeHandle(FbxDataTypeIndex::KString), "Dxf");
    return group;
}

void FillDxfReaderSettings(FbxIOSettings& settings)
{
    const FbxObjectProperty group = DxfOptionGroup(settings, "Import");
    if (!group.IsValid()) return;
    if (!settings.FindOption(FbxFileReaderDxf::kOptionObjectDerivation).IsValid()) {
        const int32_t byLayer = 0;
        FbxObjectProperty option = settings.AddOption(
                group, "ObjectDerivation", FbxDataTypeHandle(FbxDataTypeIndex::Enum), "Object Derivation", &byLayer);
        if (option.IsValid()) {
            for (const char* item : {"By layer", "By entity", "By block"}) option.AddEnumValue(item);
        }
    }
    const bool on = true;
    if (!settings.FindOption(FbxFileReaderDxf::kOptionWeldVertices).IsValid()) {
        settings.AddOption(group, "WeldVertices", FbxDataTypeHandle(FbxDataTypeIndex::Bool), "Weld Vertices", &on);
    }
    if (!settings.FindOption(FbxFileReaderDxf::kOptionReferenceNode).IsValid()) {
        settings.AddOption(group, "ReferenceNode", FbxDataTypeHandle(FbxDataTypeIndex::Bool), "Reference Node", &on);
    }
}

void FbxFileReaderDxf::SetIOSettingsObject(FbxIOSettings* settings)
{
    if (settings) FillDxfReaderSettings(*settings);
    FbxFileReader::SetIOSettingsObject(settings);
}

// ---- group pairs ----

FbxPlace FbxFileReaderDxf::Place(size_t offset) const
{
    const size_t end = std::min(offset, mText.size());
    const size_t line = 1 + size_t(std::count(mText.begin(), mText.begin() + ptrdiff_t(end), '\n'));
    return {mFileName.GetChars(), "", line};
}

namespace {
// The text without the blanks around it.
std::string_view Trimmed(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsColladaSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsColladaSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}
} // namespace

bool FbxFileReaderDxf::ReadGroupPair(GroupPair& pair)
{
    const char* text = mText.data();
    const size_t size = mText.size();
    // One line from the position: it ends at "\n", "\r" or "\r\n"; false at the end of the text.
    auto readLine = [&](std::string_view& line) {
        if (mPos >= size) return false;
        const size_t start = mPos;
        size_t end = start;
        while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
        line = std::string_view(text + start, end - start);
        mPos = end;
        if (mPos < size && text[mPos] == '\r') {
            ++mPos;
            if (mPos < size && text[mPos] == '\n') ++mPos;
        } else if (mPos < size) {
            ++mPos;
        }
        return true;
    };
    // After a refused code nothing is read, not even from a block the read
    // goes back to.
    if (mCodeRefused) return false;
    std::string_view codeLine, valueLine;
    mPairAt = mPos;
    if (!readLine(codeLine) || !readLine(valueLine)) return false;
    // The code is an integer, with blanks around it at most. A code line that holds anything else means the
    // lines are no longer paired as written (one was lost or added): read on, every value would be taken for
    // a code and every code for a value, so the read is refused where it happened. The value is the whole
    // line without the blanks around it, so names may hold blanks ("Wall A" and "Wall B" are two layers).
    const std::string_view codeDigits = Trimmed(codeLine);
    int code = -1;
    const std::string codeText(codeDigits.substr(0, 32));
    const char* codeEnd = nullptr;
    if (codeDigits.size() > codeText.size() || !ParseIntText(codeText.c_str(), code, &codeEnd)
        || codeEnd != codeText.c_str() + codeText.size()) {
        RefuseGroupCode(codeLine);
        return false;
    }
    pair.code = code;
    pair.value = Trimmed(valueLine);
    return true;
}

// ---- the read ----

void FbxFileReaderDxf::ResetReadState()
{
    // Every read starts afresh: materials and names belong to the scene being filled.
    mMaterialCounter = 0;
    mBlocksPosition = 0;
    mBlockIndex.clear();
    mBlocksIndexed = false;
    mNodeNames.Clear();
    mLayerTable.Clear();
    mLayerColours.clear();
    mLayerListTable.Clear();
    mLayerLists.clear();
    for (FbxSurfaceLambert*& material : mMaterials) material = nullptr;
    mBlocksInProgress.clear();
    mInsertedNodes = 0;
    mRereadBytes = 0;
    mInsertRefused = false;
    mCodeRefused = false;
    for (bool& reported : mRefusalsReported) reported = false;
    mPos = 0;
}

bool FbxFileReaderDxf::Read(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    if (!mOpen) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    ResetReadState();
    mScene = static_cast<FbxScene*>(document);
    const FbxIOSettings* settings = IOSettingsObject();
    mDerivation = settings ? settings->GetEnumOption(kOptionObjectDerivation, 0) : 0;
    mWeld = settings ? settings->GetBoolOption(kOptionWeldVertices, true) : true;
    mReferenceNode = settings ? settings->GetBoolOption(kOptionReferenceNode, true) : true;
    const int64_t scaled = int64_t(mText.size()) * kDxfMaxInsertRereadFactor;
    mMaxRereadBytes = mRereadBytesLimit >= 0 ? mRereadBytesLimit
                                             : (scaled > kDxfMinInsertRereadBytes ? scaled : kDxfMinInsertRereadBytes);

    FbxNode* parent = mScene->GetRootNode();
    if (mReferenceNode) {
        FbxNode* reference = FbxNode::CreateIn(mScene, "Fbx_Root");
        if (reference && parent) {
            parent->AddChild(reference);
            const double rotation[3] = {90.0, 0.0, 0.0};
            reference->LclRotation.Set(rotation);
            parent = reference;
        }
    }

    bool result = false;
    bool finished = false;
    GroupPair pair;
    while (!finished && ReadGroupPair(pair)) {
        if (pair.value == "EOF") {
            result = true;
            break;
        }
        if (!Is(pair, 0, "SECTION")) continue;
        if (!ReadGroupPair(pair)) break;
        if (pair.value == "EOF") {
            result = true;
            break;
        }
        if (pair.code != 2) continue;
        if (pair.value == "TABLES") {
            if (!ReadTables()) break;
        } else if (pair.value == "BLOCKS") {
            mBlocksPosition = Tell();
        } else if (pair.value == "ENTITIES") {
            finished = true;
            switch (mDerivation) {
            case ByLayer:
                result = ReadEntitiesByLayer(parent);
                break;
            case ByEntity:
                result = ReadEntitiesByEntity(parent);
                break;
            case ByBlock:
                result = ReadEntitiesAsBlock(parent);
                break;
            default:
                GetStatus().SetError(FbxErrorState::InvalidParameter, "Unknown object derivation %d", mDerivation);
                result = false;
                break;
            }
        }
    }
    if (!result && GetStatus().GetCode() == 0)
        GetStatus().SetRefusal(FbxErrorState::InvalidFile, kDxfCorrupted, Place(mPairAt), "");
    if (mInsertRefused || mCodeRefused) result = false;
    // The lists of the last section are not needed any more.
    mLayerListTable.Clear();
    mLayerLists.clear();
    mScene = nullptr;
    return result;
}

bool FbxFileReaderDxf::ReadTables()
{
    GroupPair pair;
    for (;;) {
        if (!ReadGroupPair(pair)) return false;
        if (pair.code != 0) continue;
        if (pair.value == "ENDSEC") return true;
        if (pair.value != "TABLE") continue;
        if (!ReadGroupPair(pair)) return false;
        const bool layers = Is(pair, 2, "LAYER");
        // The table's entries up to its ENDTAB; only LAYER entries are kept.
        bool inLayer = false;
        std::string name;
        int colour = 0;
        auto finishLayer = [&]() {
            if (!inLayer || name.empty()) return;
            if (void* known = mLayerTable.Find(name.c_str())) {
                // A layer listed twice takes its last colour.
                mLayerColours[size_t(reinterpret_cast<intptr_t>(known)) - 1] = colour;
                return;
            }
            mLayerColours.push_back(colour);
            mLayerTable.Add(name.c_str(), reinterpret_cast<void*>(intptr_t(mLayerColours.size())));
        };
        for (;;) {
            if (!ReadGroupPair(pair)) return false;
            if (pair.code == 0) {
                if (layers) finishLayer();
                if (pair.value == "ENDTAB") break;
                inLayer = layers && pair.value == "LAYER";
                name.clear();
                colour = 0;
                continue;
            }
            if (!inLayer) continue;
            if (pair.code == 2) {
                name.assign(pair.value);
            } else if (pair.code == 62) {
                int value = 0;
                if (ParseIntText(std::string(pair.value).c_str(), value)) colour = value;
            }
        }
    }
}

int FbxFileReaderDxf::LayerColour(const std::string& layer) const
{
    int32_t index = -1;
    void* value = const_cast<FbxSortedNameTable&>(mLayerTable).Find(layer.c_str(), &index);
    if (!value) return 0;
    return mLayerColours[size_t(reinterpret_cast<intptr_t>(value)) - 1];
}

// ---- entity dispatch ----

bool FbxFileReaderDxf::ReadEntitiesByEntity(FbxNode* parent)
{
    GroupPair pair;
    for (;;) {
        if (!ReadGroupPair(pair)) return false;
        if (pair.code != 0) continue;
        if (pair.value == "ENDSEC" || pair.value == "ENDBLK") return true;
        if (pair.value == "POLYLINE" || pair.value == "3DFACE") {
            const bool polyline = pair.value == "POLYLINE";
            FbxNode* node = CreateNode(polyline ? "POLYLINE" : "3DFACE", true);
            if (!node) return false;
            bool endOfFile = false;
            FbxMesh* mesh = polyline ? ReadPolylineMesh(node, endOfFile) : Read3DFaceMesh(node, endOfFile);
            if (mesh) {
                node->SetNodeAttribute(mesh);
                if (parent) parent->AddChild(node);
            } else {
                node->Destroy();
            }
            if (endOfFile) return false;
        } else if (pair.value == "INSERT") {
            if (!ReadInsert(parent)) return false;
        }
    }
}

bool FbxFileReaderDxf::ReadEntitiesByLayer(FbxNode* parent)
{
    GroupPair pair;
    for (;;) {
        if (!ReadGroupPair(pair)) return false;
        if (pair.code != 0) continue;
        if (pair.value == "ENDSEC" || pair.value == "ENDBLK") break;
        bool read = true;
        if (pair.value == "POLYLINE") {
            read = ReadLayerPolyline();
        } else if (pair.value == "3DFACE") {
            read = ReadLayer3DFace();
        } else if (pair.value == "INSERT") {
            read = ReadInsert(parent);
        }
        if (!read) return false;
    }
    // One node per layer, in the table's order (names without regard to case).
    for (int32_t i = 0; i < mLayerListTable.GetCount(); ++i) {
        const char* layer = nullptr;
        void* value = mLayerListTable.GetAt(i, &layer);
        if (!value || !layer) continue;
        const DxfFaceLists& lists = *mLayerLists[size_t(reinterpret_cast<intptr_t>(value)) - 1];
        FbxNode* node = CreateNode(layer, true);
        if (!node) return false;
        FbxMesh* mesh = BuildMeshFromLists(lists, node);
        if (!mesh) {
            node->Destroy();
            continue;
        }
        node->SetNodeAttribute(mesh);
        if (LayerColour(layer) < 0) {
            node->SetVisibility(false);
            node->Show.Set(false);
        }
        if (parent) parent->AddChild(node);
    }
    return true;
}

bool FbxFileReaderDxf::ReadEntitiesAsBlock(FbxNode* parent)
{
    return ReadBlockContents(parent, "ENTITIES", DxfPlacement{}, true);
}

// ---- nodes and messages ----

FbxText FbxFileReaderDxf::UniqueName(const char* name)
{
    FbxText unique(name);
    mNodeNames.MakeUnique(unique);
    return unique;
}

FbxNode* FbxFileReaderDxf::CreateNode(const char* name, bool uniquify)
{
    if (!mScene) return nullptr;
    const FbxText nodeName = uniquify ? UniqueName(name) : FbxText(name);
    return FbxNode::CreateIn(mScene, nodeName.GetChars());
}

void FbxFileReaderDxf::PostError(const std::string& text)
{
    FbxUserNotification* report = GetManager().GetNotificationTarget();
    if (!report) return;
    report->AddDetail(kDxfNotificationEntry, ("ERROR: " + text).c_str());
}

void FbxFileReaderDxf::RefuseGroupCode(std::string_view line)
{
    constexpr size_t kShown = 40;
    std::string shown(line.substr(0, kShown));
    if (line.size() > kShown) shown += "...";
    const std::string message = "the group code \"" + shown + "\" is not a number";
    // Said by the refusal alone: a note beside it would say it twice.
    mCodeRefused = true;
    // The lines no longer pair as written: what follows cannot be read.
    GetStatus().SetRefusal(FbxErrorState::InvalidFile, kDxfCorrupted, Place(mPairAt), message);
}

void FbxFileReaderDxf::RefuseInsert(int kind, const std::string& message)
{
    if (!mRefusalsReported[kind]) PostError(message);
    mRefusalsReported[kind] = true;
    mInsertRefused = true;
    // A block that inserts itself, or insertions nested too deep: the scene would hold a cycle; too many
    // insertions: more than the scene can hold.
    GetStatus().SetRefusal(kind == 2 ? FbxErrorState::InsufficientMemory : FbxErrorState::MalformedScene, kDxfCorrupted,
                           Place(mPairAt), message);
}

// ---- registry ----

namespace {

void* DxfReaderInfo(int request, int)
{
    static const char* const extensions[] = {"dxf", nullptr};
    static const char* const descriptions[] = {"AutoCAD DXF (*.dxf)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions);
}

void* DxfWriterInfo(int request, int position) { return DxfReaderInfo(request, position); }

} // namespace

FbxFileReader* CreateDxfReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (!manager) return nullptr;
    FbxErrorState* status = importer ? &importer->GetStatus() : nullptr;
    return new FbxFileReaderDxf(*manager, formatIndex, status);
}

bool RegisterDxfReader(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterReaders(CreateDxfReader, DxfReaderInfo, outFirst, outCount, nullptr, false);
}

bool RegisterDxfWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterWriters(CreateDxfWriter, DxfWriterInfo, outFirst, outCount, nullptr, false);
}

} // namespace Tessarine::fbx
