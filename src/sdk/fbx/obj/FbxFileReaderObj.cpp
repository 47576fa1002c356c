/*
 * Reads an Alias OBJ model and its MTL material libraries into a scene in two passes. An opening
 * method sets up either a file read in blocks or a text held in memory; Read then runs ParseText,
 * which gathers vertices, materials and faces by group, and BuildNodes, which turns the groups
 * into mesh nodes. Materials and NURBS surfaces enter the scene during parsing, meshes only
 * afterwards. Corners hold zero-based indices into the file-wide lists until BuildGroupMesh maps
 * them to a mesh's own points. The last part registers the reader, the writer and their options.
 */
#include "sdk/fbx/obj/FbxFileReaderObj.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// The carriage return counts as blank, so lines ending in CR LF need no treatment of their own.
// The newline does not, since lines are cut at it before these tests run.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p)) ++p;
    return p;
}

std::string Lower(const char* text)
{
    // Null reads as empty text. The cast to unsigned char below matters because std::tolower is
    // undefined for negative values, which bytes above 127 may be.
    std::string out = text ? text : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Up to `maximum` numbers of the text; how many were read.
int ReadNumbers(const char* text, double* out, int maximum)
{
    int count = 0;
    const char* p = text;
    while (count < maximum) {
        const char* end = p;
        double value = 0.0;
        // A parse that consumes nothing ends the loop just as a failure does. "1 2 x" gives a
        // count of 2, and callers compare that count with what their keyword needs.
        if (!ParseDoubleText(p, value, &end) || end == p) break;
        out[count++] = value;
        p = end;
    }
    return count;
}

// The first word of the text (up to white space).
FbxText FirstWord(const char* text)
{
    const char* p = SkipBlanks(text);
    const char* e = p;
    while (*e && !IsBlank(*e) && *e != '\n') ++e;
    return FbxText(p, static_cast<int>(e - p));
}

// Reads everything a source still holds.
template <typename Source>
void ReadAll(Source& source, std::vector<char>& bytes)
{
    char chunk[65536];
    for (;;) {
        const size_t got = source.Read(chunk, sizeof(chunk));
        if (got == 0) return;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// Binary mode keeps the bytes as they are on disk, line ends included. False comes back both for a
// file that cannot be opened and for a read that fails midway.
bool ReadWholeFile(const char* path, std::string& out)
{
    FILE* file = FbxFileTools::OpenFile(path, "rb");
    if (file == nullptr) return false;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) out.append(chunk, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// A name that does not depend on a folder: a disk path ("/..."), a drive or network path.
bool IsRooted(const char* path) { return path[0] == '/' || path[0] == '\\' || !FbxPathTools::IsRelative(path); }

// A name from an MTL or OBJ file looked up in the folder: rooted names stand alone; relative ones written with
// '\' (on Windows) get '/'.
FbxText InFolder(const FbxText& folder, const FbxText& name)
{
    // A rooted name must not be joined to the folder and keeps its backslashes. A relative
    // "tex\wood.png" becomes "tex/wood.png" before the join.
    if (IsRooted(name.GetChars())) return name;
    FbxText relative = name;
    relative.ReplaceChar('\\', '/');
    if (folder.IsEmpty()) return relative;
    return FbxPathTools::Join(folder.GetChars(), relative.GetChars(), false);
}

} // namespace

// ---- Construction and opening ----

FbxFileReaderObj::FbxFileReaderObj(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status)
{
}

FbxFileReaderObj::~FbxFileReaderObj() { CloseFile(); }

bool FbxFileReaderObj::OpenFile(const char* path)
{
    // The earlier source is closed first, even if the new file then fails to open; the reader is
    // left with nothing open in that case.
    if (HasOpenFile()) CloseFile();
    auto file = std::make_unique<FbxFileAccess>();
    if (path == nullptr || !file->OpenPath(path, FbxFileAccess::ModeRead, true)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // The file stays open and is read in blocks by Read: a large file is never held whole in memory.
    mFile = std::move(file);
    mFileName = path;
    mOpen = true;
    return true;
}

// Copies the bytes, so the caller may free them as soon as this returns. mFile stays null, which
// is how NextPhysicalLine knows to read from mText.
bool FbxFileReaderObj::OpenMemory(const void* bytes, size_t size, const char* fileName)
{
    if (HasOpenFile()) CloseFile();
    if (bytes == nullptr && size > 0) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    const char* chars = static_cast<const char*>(bytes);
    // One byte more than the size, for the terminator. An empty input thus still gives a non-null
    // mText, and Read accepts it as an open source.
    mText.reset(new char[size + 1]);
    if (size > 0) std::memcpy(mText.get(), chars, size);
    mTextSize = size;
    mText[size] = '\0';
    mFileName = fileName ? fileName : "";
    mOpen = true;
    return true;
}

bool FbxFileReaderObj::OpenFileObject(FbxFileAccess* file)
{
    if (file == nullptr || !file->IsOpen()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    // Reads from the start, whatever the object's position was. The reader keeps a copy and not
    // the object; the path goes along because material libraries are looked up beside it.
    file->Seek(0, 0);
    ReadAll(*file, bytes);
    return OpenMemory(bytes.data(), bytes.size(), file->GetPath());
}

bool FbxFileReaderObj::OpenStream(FbxStream* stream, void* streamData)
{
    if (stream == nullptr || !stream->Open(streamData)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    ReadAll(*stream, bytes);
    stream->Close();
    if (!OpenMemory(bytes.data(), bytes.size(), nullptr)) return false;
    // Set after OpenMemory, since that call may close an earlier source, and CloseFile clears both
    // the stream name and the stream pointer.
    mStreamName = stream->GetFileName() ? stream->GetFileName() : "";
    // Material libraries come through the stream, which stays the caller's until the read ends.
    mStream = stream;
    return true;
}

void FbxFileReaderObj::SetIOSettingsObject(FbxIOSettings* settings)
{
    if (settings != nullptr) FillObjReaderSettings(*settings);
    FbxFileReader::SetIOSettingsObject(settings);
}

void FbxFileReaderObj::AddMaterialLibraryMemory(const char* name, const void* bytes, size_t size)
{
    if (name == nullptr) return;
    const char* chars = static_cast<const char*>(bytes);
    // Keyed by the bare file name, so the library answers an mtllib line that names the same file
    // in another folder. The text is copied, and neither CloseFile nor ResetState empties this
    // map, so the entries serve later reads too.
    mMemoryLibraries[FbxPathTools::GetFileName(name, true).GetChars()] =
            chars ? std::string(chars, size) : std::string();
}

// Also works with nothing open, as the destructor calls it without asking.
bool FbxFileReaderObj::CloseFile()
{
    mText.reset();
    mTextSize = 0;
    if (mFile != nullptr) mFile->Close();
    mFile.reset();
    mFileName.Clear();
    mStreamName.Clear();
    mStream = nullptr;
    mOpen = false;
    ResetState();
    return true;
}

// Read calls this before parsing, so one reader can read its source again without groups or
// indices left from the first time. mCurrentGroup has to be nulled along with mGroups, since it
// points into them.
void FbxFileReaderObj::ResetState()
{
    mCursor = 0;
    mLineNumber = 0;
    mUniquifier.Clear();
    mMaterialsUsable = false;
    mTextureUsed = false;
    mGroups.clear();
    mCurrentGroup = nullptr;
    mCurrentGroupName = "default";
    mSmoothingGroup = 0;
    mCurrentMaterial = -1;
    mMaterials.clear();
    mMaterialByName.clear();
    mLibraries.clear();
    mSurfaceType = eNoSurface;
    mRational = false;
    mDegreeU = mDegreeV = 0;
    mVertices.clear();
    mTextureVertices.clear();
    mNormals.clear();
    mParameterVertices.clear();
    mRemap.clear();
}

FbxText FbxFileReaderObj::Folder() const { return FbxPathTools::GetFolderName(mFileName.GetChars()); }

void FbxFileReaderObj::Warn(const char* text) { PostInterchangeWarning(&GetManager(), text); }

// ---- Small parsers ----

int32_t FbxFileReaderObj::ResolveIndex(int64_t index, int32_t count)
{
    // OBJ numbers start at 1, and negative ones count back from the newest entry. With a count of
    // 8, 1 gives 0, 8 gives 7, -1 gives 7 and -8 gives 0, while 0, 9 and -9 give -1.
    if (index > 0 && index <= count) return static_cast<int32_t>(index - 1);
    if (index < 0 && -index <= count) return static_cast<int32_t>(count + index);
    return -1;
}

namespace {

// One field of a face token at p: an optional sign and decimal digits, ending at the token's end or a '/'. 0 when
// the field is empty, is no number or does not fit 32 bits. The position after the field's text (at a '/', the end
// or the first character that is no digit).
const char* ReadFaceField(const char* p, const char* end, int64_t& out)
{
    out = 0;
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    int64_t value = 0;
    const char* digits = q;
    while (q < end && *q >= '0' && *q <= '9') {
        // Digits stop being added once the value has passed INT32_MAX, so it cannot overflow 64
        // bits however long the run is. The field then counts as 0.
        if (value <= INT32_MAX) value = value * 10 + (*q - '0');
        ++q;
    }
    // A character that is no digit spoils the field: "12x/3" gives 0 here, and the loop below
    // still moves on to the '/', so the next field is read from the right place.
    const bool clean = q > digits && (q == end || *q == '/') && value <= INT32_MAX;
    if (clean) out = negative ? -value : value;
    while (q < end && *q != '/') ++q;
    return q;
}

} // namespace

void FbxFileReaderObj::ParseFaceVertex(const char* token, const char* tokenEnd, int64_t out[3])
{
    // "v", "v/vt", "v/vt/vn" or "v//vn"; missing fields are 0.
    out[0] = out[1] = out[2] = 0;
    const char* p = ReadFaceField(token, tokenEnd, out[0]);
    if (p >= tokenEnd) return;
    ++p;
    // Two slashes in a row mean that there is no texture vertex: "5//7" leaves out[1] at 0 and
    // puts 7 in out[2].
    if (p < tokenEnd && *p == '/') {
        ReadFaceField(p + 1, tokenEnd, out[2]);
        return;
    }
    p = ReadFaceField(p, tokenEnd, out[1]);
    if (p >= tokenEnd) return;
    ReadFaceField(p + 1, tokenEnd, out[2]);
}

// New materials gather in fresh and join out at the end. current is the record that the statements
// fill; while it is null, as before the first newmtl, they are passed over.
void FbxFileReaderObj::ParseMaterialLibrary(const char* text, size_t size, std::map<std::string, MaterialRecord>& out)
{
    std::string line;
    MaterialRecord* current = nullptr;
    std::map<std::string, MaterialRecord> fresh;
    size_t position = 0;
    while (position < size) {
        const char* start = text + position;
        const void* newline = std::memchr(start, '\n', size - position);
        const size_t length = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : size - position;
        // For a last line without a newline this moves past size, which ends the loop.
        position += length + 1;
        line.assign(start, length);
        // Embedded zero bytes end the line: the parsers below read 0-terminated texts.
        line.resize(std::strlen(line.c_str()));
        const char* p = SkipBlanks(line.c_str());
        const char* keyEnd = p;
        while (*keyEnd && !IsBlank(*keyEnd)) ++keyEnd;
        const std::string keyword(p, keyEnd);
        const char* rest = SkipBlanks(keyEnd);
        if (keyword == "newmtl") {
            // The name ends at its first blank, and UseMaterial cuts its name in the same way, so
            // the two agree. A name already defined leaves current null: the first definition wins
            // and the statements of the repeat are skipped.
            const std::string name = FirstWord(rest).GetChars();
            current = nullptr;
            if (out.count(name) == 0 && fresh.count(name) == 0) current = &fresh[name];
            continue;
        }
        if (current == nullptr) continue;
        double values[3] = {0, 0, 0};
        if (keyword == "Ka" || keyword == "Kd" || keyword == "Ks") {
            // A colour needs all three numbers. With fewer, the statement is ignored and the flag
            // stays as it was, so ReadMaterial does not set a half-read colour.
            if (ReadNumbers(rest, values, 3) != 3) continue;
            double* target = keyword == "Ka" ? current->ambient : keyword == "Kd" ? current->diffuse : current->specular;
            std::copy(values, values + 3, target);
            (keyword == "Ka" ? current->hasAmbient : keyword == "Kd" ? current->hasDiffuse : current->hasSpecular) = true;
        } else if (keyword == "illum") {
            int model = 0;
            if (ParseIntText(rest, model)) current->illumination = model;
        } else if (keyword == "Ns") {
            if (ReadNumbers(rest, values, 1) == 1) {
                current->hasShininess = true;
                current->shininess = values[0];
            }
        } else if (keyword == "Tr") {
            // Tr is taken as transparency directly, while d is opacity and is turned round: "d
            // 0.25" gives 0.75. Tf gives one less the mean of its numbers, so "Tf 0.2 0.4 0.6"
            // gives 0.6. The three share one field, and the last valid one in the material wins.
            if (ReadNumbers(rest, values, 1) == 1) {
                current->hasTransparency = true;
                current->transparency = values[0];
            }
        } else if (keyword == "d") {
            if (ReadNumbers(rest, values, 1) == 1) {
                current->hasTransparency = true;
                current->transparency = 1.0 - values[0];
            }
        } else if (keyword == "Tf") {
            if (ReadNumbers(rest, values, 3) == 3) {
                current->hasTransparency = true;
                current->transparency = 1.0 - (values[0] + values[1] + values[2]) / 3.0;
            }
        } else if (keyword == "map_Kd") {
            // The whole rest of the line is the name, so a texture file with blanks in its name is
            // kept in one piece.
            current->diffuseMap = FbxText(rest).Trim(0);
        }
    }
    for (auto& [name, record] : fresh) out.emplace(name, std::move(record));
}

// ---- Read ----

bool FbxFileReaderObj::Read(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    if (!HasOpenFile() || (mText == nullptr && mFile == nullptr)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    auto* scene = static_cast<FbxScene*>(document);
    ResetState();
    FbxIOSettings* settings = IOSettingsObject();
    // Declares the option if it is missing and leaves an existing value alone. With no settings at
    // all the reference node is made.
    if (settings != nullptr) FillObjReaderSettings(*settings);
    mReferenceNode = settings ? settings->GetBoolOption(kObjReferenceNodeOption, true) : true;

    const bool parsed = ParseText(scene);
    // ReadMaterial has turned the records in use into scene materials by now, so the libraries can
    // go.
    mLibraries.clear();
    if (!parsed) {
        ResetState();
        return false;
    }
    const bool built = BuildNodes(scene);
    // These lists served BuildNodes alone and go whether or not it succeeded.
    mGroups.clear();
    mRemap.clear();
    if (!built) return false;
    FbxMaterialRemapper remapper(&GetManager(), nullptr);
    remapper.ConvertScene(scene);
    return true;
}

// Gives the next line without its newline, and false at the end of the source. Memory and file
// give the same lines: a last line without a newline still counts, and a closing newline adds no
// empty line after it.
bool FbxFileReaderObj::NextPhysicalLine(std::string& out)
{
    out.clear();
    if (mFile == nullptr) {
        if (mText == nullptr || mCursor >= mTextSize) return false;
        const char* start = mText.get() + mCursor;
        const void* newline = std::memchr(start, '\n', mTextSize - mCursor);
        const size_t length = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : mTextSize - mCursor;
        out.assign(start, length);
        mCursor += length + 1;
        return true;
    }
    // From the file, block by block; a line may run over several blocks.
    bool any = false;
    for (;;) {
        if (mBlockPosition >= mBlockEnd) {
            mBlockPosition = 0;
            mBlockEnd = mFile->Read(mBlock.data(), mBlock.size());
            // At the end of the file, any tells a last line without a newline, whose text is in
            // out, from nothing left to read.
            if (mBlockEnd == 0) return any;
        }
        any = true;
        const char* start = mBlock.data() + mBlockPosition;
        const void* newline = std::memchr(start, '\n', mBlockEnd - mBlockPosition);
        if (newline != nullptr) {
            const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - start);
            out.append(start, length);
            mBlockPosition += length + 1;
            return true;
        }
        // No newline in the rest of this block: the part is kept and the next turn loads a new
        // block. A line of 5 characters split 3 and 2 between blocks reaches out as 3 and then 2.
        out.append(start, mBlockEnd - mBlockPosition);
        mBlockPosition = mBlockEnd;
    }
}

bool FbxFileReaderObj::ParseText(FbxScene* scene)
{
    mCursor = 0;
    if (mFile != nullptr) {
        // Back to the beginning, so that a second Read sees the whole file. With position and end
        // both 0, the first line loads a block.
        mFile->Seek(0, 0);
        mBlock.resize(1 << 20);
        mBlockPosition = mBlockEnd = 0;
    }
    std::string line;
    std::string next;
    while (NextPhysicalLine(line)) {
        ++mLineNumber;
        // One logical line: a line ending in a backslash continues on the next, the backslash becoming a blank.
        for (;;) {
            // Blanks after the backslash are passed over, among them the carriage return of a CR
            // LF line end. The joined line is tested again, so a statement may run over more than
            // two lines.
            size_t last = line.size();
            while (last > 0 && IsBlank(line[last - 1])) --last;
            if (last == 0 || line[last - 1] != '\\') break;
            line[last - 1] = ' ';
            line.resize(last);
            // A backslash on the last line has nothing to continue with, and the statement is
            // parsed as it stands.
            if (!NextPhysicalLine(next)) break;
            // Continuation lines count too, so a message names the last physical line of a joined
            // statement.
            ++mLineNumber;
            line += ' ';
            line += next;
        }
        // Embedded zero bytes end the line early.
        char* p = line.data();
        while (IsBlank(*p)) ++p;
        if (*p == '\0') continue;
        char* keyEnd = p;
        while (*keyEnd && !IsBlank(*keyEnd)) ++keyEnd;
        char keyword[21];
        // Cut to the 20 characters the buffer holds besides its terminator. The keywords that
        // ParseLine compares with are shorter, so a cut word equals none of them.
        const size_t keyLength = std::min<size_t>(static_cast<size_t>(keyEnd - p), 20);
        std::memcpy(keyword, p, keyLength);
        keyword[keyLength] = '\0';
        char* rest = keyEnd;
        while (IsBlank(*rest)) ++rest;
        char* restEnd = rest + std::strlen(rest);
        while (restEnd > rest && IsBlank(restEnd[-1])) --restEnd;
        *restEnd = '\0';
        // rest arrives terminated and without blanks at either end, which ParseLine relies on when
        // it compares it whole, as with "off". A false result ends the whole read.
        if (!ParseLine(scene, keyword, rest, restEnd)) return false;
    }
    return true;
}

std::string FbxFileReaderObj::ShownName() const
{
    // Text read from a stream has no file name, so messages show the stream's name for it.
    return mFileName.IsEmpty() ? mStreamName.GetChars() : FbxPathTools::GetFileName(mFileName.GetChars()).GetChars();
}

// Handles one logical statement. Vertex and face lines are settled in the switch; a break there
// means either a vertex line with too few numbers or a keyword for the comparisons further down.
// The result is false just for such a vertex line: other trouble is warned of or passed over, and
// the read goes on.
bool FbxFileReaderObj::ParseLine(FbxScene* scene, const char* keyword, char* rest, char*)
{
    double values[4] = {0, 0, 0, 0};
    switch (keyword[0]) {
    case '#':
        return true;
    case 'v':
        if (keyword[1] == '\0') {
            const int n = ReadNumbers(rest, values, 4);
            if (n < 3) break;
            // A missing fourth number means weight 1. The weight counts for NURBS control points,
            // while BuildGroupMesh puts 1 in its place for mesh points.
            mVertices.emplace_back(values[0], values[1], values[2], n == 4 ? values[3] : 1.0);
            return true;
        }
        if (std::strcmp(keyword, "vn") == 0) {
            if (ReadNumbers(rest, values, 3) < 3) break;
            mNormals.push_back({values[0], values[1], values[2]});
            return true;
        }
        if (std::strcmp(keyword, "vt") == 0) {
            const int n = ReadNumbers(rest, values, 3);
            if (n < 1) break;
            // A texture vertex with one number gets 0 as its second coordinate; a third number is
            // read and not kept.
            mTextureVertices.push_back({values[0], n >= 2 ? values[1] : 0.0});
            return true;
        }
        if (std::strcmp(keyword, "vp") == 0) {
            const int n = ReadNumbers(rest, values, 3);
            if (n < 1) break;
            mParameterVertices.push_back({values[0], n >= 2 ? values[1] : 0.0, n >= 3 ? values[2] : 1.0});
            return true;
        }
        Warn((FbxText("Object not supported : ") + keyword + "\n").GetChars());
        return true;
    case 'f':
        if (keyword[1] == '\0') {
            ParseFace(rest);
            return true;
        }
        break;
    default:
        break;
    }
    // A vertex line that cannot be read ends the import. Passing over it would shift the number of
    // the later entries in its list, and faces would pick up the wrong ones.
    if (keyword[0] == 'v') {
        const bool known = keyword[1] == '\0' || std::strcmp(keyword, "vn") == 0 || std::strcmp(keyword, "vt") == 0
                           || std::strcmp(keyword, "vp") == 0;
        GetStatus().SetRefusal(FbxErrorState::InvalidFile, FbxErrorState::StandardMessage(FbxErrorState::InvalidFile),
                               {ShownName(), "", uint64_t(std::max(mLineNumber, 1))},
                               std::string(known ? "a \"" : "an unknown \"") + keyword + "\" line"
                                       + (known ? " with too few numbers" : ""));
        return false;
    }
    if (std::strcmp(keyword, "g") == 0) {
        // Blanks inside the name become underscores, so "g left arm" gives "left_arm" and not two
        // groups.
        FbxText name(rest);
        name.ReplaceAll(" ", "_");
        name.ReplaceAll("\t", "_");
        mCurrentGroupName = name.IsEmpty() ? FbxText("default") : name;
        // The next face looks up or makes the group, so a g line with no faces after it makes
        // none.
        mCurrentGroup = nullptr;
    } else if (std::strcmp(keyword, "s") == 0) {
        int group = 0;
        const char* end = rest;
        // A number or "off" sets the smoothing group of the faces that follow. A word that is
        // neither leaves the last one in force.
        if (ParseIntText(rest, group, &end)) mSmoothingGroup = group;
        else if (std::strcmp(rest, "off") == 0) mSmoothingGroup = 0;
    } else if (std::strcmp(keyword, "usemtl") == 0) {
        UseMaterial(scene, rest);
    } else if (std::strcmp(keyword, "mtllib") == 0) {
        // Set even if no library can be opened: from here on UseMaterial makes a substitute for a
        // missing material, and BuildGroupMesh assigns materials by polygon.
        mMaterialsUsable = true;
        OpenMaterialLibraries(rest);
    } else if (std::strcmp(keyword, "mg") == 0 || std::strcmp(keyword, "o") == 0) {
        // Merging groups and object names give nothing the scene keeps.
    } else if (std::strcmp(keyword, "cstype") == 0) {
        const char* p = rest;
        FbxText word = FirstWord(p);
        if (word.Compare("rat") == 0) {
            mRational = true;
            // Steps over "rat" itself so that the second word gives the type: "rat bspline" is
            // both rational and a B-spline.
            p = SkipBlanks(p) + 3;
            word = FirstWord(p);
        } else {
            mRational = false;
        }
        // The order of this list counts, as position plus one becomes the surface type: bspline
        // gives 3. An unknown word leaves the last type in force.
        static const char* const kTypes[] = {"bmatrix", "bezier", "bspline", "cardinal", "taylor"};
        for (int i = 0; i < 5; ++i) {
            if (word.Compare(kTypes[i]) == 0) mSurfaceType = i + 1;
        }
    } else if (std::strcmp(keyword, "deg") == 0) {
        const int n = ReadNumbers(rest, values, 2);
        auto degree = [](double value) {
            // The range is tested before the cast, because converting a double that does not fit
            // an int is undefined. A refused degree becomes -1, which BuildNurbsSurface turns
            // down.
            return std::isfinite(value) && value >= 0.0 && value <= 64.0 ? static_cast<int32_t>(value) : -1;
        };
        if (n >= 1) mDegreeU = degree(values[0]);
        if (n >= 2) mDegreeV = degree(values[1]);
    } else if (std::strcmp(keyword, "step") == 0) {
        // Read and not used.
    } else if (std::strcmp(keyword, "bmat") == 0 || std::strcmp(keyword, "curv") == 0
               || std::strcmp(keyword, "curv2") == 0) {
        ParseSurface(nullptr, nullptr);
    } else if (std::strcmp(keyword, "surf") == 0) {
        // With no type known, the surface is skipped up to its "end". The result is not looked at,
        // so a surface that cannot be built does not stop the read.
        if (mSurfaceType == eNoSurface) ParseSurface(nullptr, nullptr);
        else ParseSurface(scene, rest);
    } else {
        Warn((FbxText("Object not supported : ") + keyword + "\n").GetChars());
    }
    return true;
}

void FbxFileReaderObj::OpenMaterialLibraries(const char* rest)
{
    // Each name is looked up beside the OBJ file first, then as given (relative to the current folder); an OBJ
    // read from a stream has no folder and asks the stream, which knows where its file lies: no file of the disk
    // is opened for it. A rest that names one file with blanks in its name is taken whole before it is split at
    // blanks.
    const FbxText folder = Folder();
    auto openOne = [&](const FbxText& name) {
        if (name.IsEmpty()) return false;
        // Libraries handed over through AddMaterialLibraryMemory come before stream and disk and
        // are found by file name alone, whatever folder the line names.
        auto memory = mMemoryLibraries.find(FbxPathTools::GetFileName(name.GetChars(), true).GetChars());
        std::map<std::string, MaterialRecord> records;
        if (memory != mMemoryLibraries.end()) {
            ParseMaterialLibrary(memory->second.data(), memory->second.size(), records);
            // The libraries stay in order of opening. ReadMaterial searches from the front, so the
            // earlier one wins when two define the same name.
            mLibraries.push_back(std::move(records));
            return true;
        }
        std::string bytes;
        bool found = false;
        if (mStream != nullptr) {
            found = mStream->ReadNeighbour(name.GetChars(), bytes);
        } else {
            if (!mFileName.IsEmpty()) found = ReadWholeFile(InFolder(folder, name).GetChars(), bytes);
            if (!found) found = ReadWholeFile(name.GetChars(), bytes);
        }
        if (!found) return false;
        ParseMaterialLibrary(bytes.data(), bytes.size(), records);
        mLibraries.push_back(std::move(records));
        return true;
    };
    const FbxText whole(rest);
    if (whole.IsEmpty()) return;
    // For "my colours.mtl" the whole text is tried first; "my" and "colours.mtl" are tried as two
    // libraries only if that fails.
    if (whole.FindOneOf(" \t") >= 0 && openOne(whole)) return;
    bool allOpened = true;
    const char* p = rest;
    for (;;) {
        p = SkipBlanks(p);
        if (*p == '\0') break;
        const char* e = p;
        while (*e && !IsBlank(*e)) ++e;
        if (!openOne(FbxText(p, static_cast<int>(e - p)))) allOpened = false;
        p = e;
    }
    // One warning covers the line however many of its names failed, and the libraries that did
    // open stay in use.
    if (!allOpened) Warn("Unable to load material library\n");
}

void FbxFileReaderObj::UseMaterial(FbxScene* scene, const char* rest)
{
    const FbxText name = FirstWord(rest);
    // Names are matched here in lower case, but ReadMaterial looks them up in the libraries by
    // their exact spelling. The first usemtl of a name makes its entry, and later ones reuse that
    // entry's index without another look at the libraries.
    const std::string key = Lower(name.GetChars());
    auto found = mMaterialByName.find(key);
    if (found != mMaterialByName.end()) {
        mCurrentMaterial = found->second;
        return;
    }
    MaterialEntry entry;
    entry.name = name;
    if (!ReadMaterial(scene, name, entry)) {
        Warn((FbxText("Unable to read material \"") + name + "\" in .mtl file\n").GetChars());
        // The faces keep their own material under its name (a plain grey Lambert): dropping every material of
        // the file for one missing definition would lose the assignments that were right.
        if (mMaterialsUsable) entry.material = FbxSurfaceLambert::CreateIn(scene, name.GetChars());
    }
    if (entry.texture != nullptr) mTextureUsed = true;
    // Stored even when no definition was found, so the name is warned about once and its faces
    // still get an index. Entries must keep their positions during a read, since polygons and
    // surfaces refer to them by number.
    mMaterials.push_back(entry);
    mCurrentMaterial = static_cast<int32_t>(mMaterials.size() - 1);
    mMaterialByName.emplace(key, mCurrentMaterial);
}

// Turns the first library record of that name into scene objects: a file texture if there is a
// diffuse map, and a Lambert or Phong material. False means that there is no record or no material
// object, and UseMaterial then falls back.
bool FbxFileReaderObj::ReadMaterial(FbxScene* scene, const FbxText& name, MaterialEntry& entry)
{
    const MaterialRecord* record = nullptr;
    for (const auto& library : mLibraries) {
        auto found = library.find(name.GetChars());
        if (found != library.end()) {
            record = &found->second;
            break;
        }
    }
    if (record == nullptr) return false;

    if (!record->diffuseMap.IsEmpty()) {
        FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, name.GetChars());
        if (texture != nullptr) {
            // Paths in MTL files often use '\' (written on Windows); a name of the file system stays as it is.
            const FbxText& file = record->diffuseMap;
            // The texture gets the path joined to the model's folder, and beside it the name just
            // as the MTL line gives it.
            texture->SetFileName(InFolder(Folder(), file).GetChars());
            texture->AssignRelativeFileName(file.GetChars());
            entry.texture = texture;
        }
    }

    FbxSurfaceLambert* lambert = nullptr;
    // Illumination models below 2 have no highlight, so a Lambert is enough. From 2 on, a Phong
    // takes the specular values as well; it is a Lambert too, so the code below sets the shared
    // colours through one pointer and tests it for null once.
    if (record->illumination < 2) {
        lambert = FbxSurfaceLambert::CreateIn(scene, name.GetChars());
    } else {
        FbxSurfacePhong* phong = FbxSurfacePhong::CreateIn(scene, name.GetChars());
        lambert = phong;
        if (phong != nullptr) {
            if (record->hasSpecular) {
                phong->Specular.Set(record->specular);
                phong->SpecularFactor.Set(1.0);
            }
            if (record->hasShininess) phong->Shininess.Set(record->shininess);
        }
    }
    if (lambert == nullptr) return false;
    // A colour absent from the record is not set, and the material keeps its default. Where one is
    // given, its factor becomes 1 so that the colour counts unscaled.
    if (record->hasAmbient) {
        lambert->Ambient.Set(record->ambient);
        lambert->AmbientFactor.Set(1.0);
    }
    if (record->hasDiffuse) {
        lambert->Diffuse.Set(record->diffuse);
        lambert->DiffuseFactor.Set(1.0);
    }
    if (record->hasTransparency) {
        // With a white colour the factor alone decides the transparency: "d 0.25" ends up as 0.75
        // in all three channels.
        const double white[3] = {1.0, 1.0, 1.0};
        lambert->TransparentColor.Set(white);
        lambert->TransparencyFactor.Set(record->transparency);
    }
    if (entry.texture != nullptr) {
        // The texture is the material's diffuse colour as well as the mesh's diffuse texture, as a scene's own
        // materials hold theirs: whoever reads the materials alone finds it.
        lambert->FindProperty(FbxSurfaceMaterial::sDiffuse).ConnectSrcObject(entry.texture);
        // A textured material shows its texture: a black diffuse colour would multiply it away.
        double diffuse[3] = {0, 0, 0};
        lambert->Diffuse.Get(diffuse);
        if (std::fabs(diffuse[0]) < 1e-6 && std::fabs(diffuse[1]) < 1e-6 && std::fabs(diffuse[2]) < 1e-6) {
            const double white[3] = {1.0, 1.0, 1.0};
            lambert->Diffuse.Set(white);
        }
    }
    entry.material = lambert;
    return true;
}

void FbxFileReaderObj::ParseFace(const char* rest)
{
    if (mCurrentGroup == nullptr) {
        // Keyed in lower case, so "g Arm" and "g arm" feed one group, which keeps the spelling in
        // force at its first face. A name that comes back later in the file continues its group.
        Group& group = mGroups[Lower(mCurrentGroupName.GetChars())];
        if (group.name.IsEmpty()) group.name = mCurrentGroupName;
        mCurrentGroup = &group;
    }
    Group& group = *mCurrentGroup;
    Polygon polygon;
    polygon.firstCorner = static_cast<int32_t>(group.vertices.size());
    polygon.smoothingGroup = mSmoothingGroup;
    polygon.material = mCurrentMaterial;
    polygon.hasTexture = mCurrentMaterial >= 0 && mMaterials[mCurrentMaterial].texture != nullptr;

    // Counted anew for each face, because negative numbers count back from the vertices read so
    // far and not from the file's final total.
    const int32_t vertexCount = static_cast<int32_t>(std::min<size_t>(mVertices.size(), INT32_MAX));
    const int32_t uvCount = static_cast<int32_t>(std::min<size_t>(mTextureVertices.size(), INT32_MAX));
    const int32_t normalCount = static_cast<int32_t>(std::min<size_t>(mNormals.size(), INT32_MAX));
    int tokens = 0;
    bool dropped = false;
    const char* p = rest;
    for (;;) {
        p = SkipBlanks(p);
        if (*p == '\0') break;
        const char* e = p;
        while (*e && !IsBlank(*e)) ++e;
        ++tokens;
        int64_t fields[3];
        ParseFaceVertex(p, e, fields);
        p = e;
        // A vertex field that is 0, empty or no number spoils the whole face, and the corners
        // already added are taken back below.
        if (fields[0] == 0) {
            dropped = true;
            break;
        }
        const int32_t v = ResolveIndex(fields[0], vertexCount);
        // A number outside the vertex list costs just this corner: a quad with one such corner
        // stays as a triangle.
        if (v < 0) continue;
        const int32_t vt = ResolveIndex(fields[1], uvCount);
        const int32_t vn = ResolveIndex(fields[2], normalCount);
        if (vn < 0) polygon.hasNormals = false;
        if (vt < 0) polygon.hasTextureCoordinates = false;
        group.vertices.push_back(v);
        // The texture-vertex and normal lists stay empty (all -1) until a corner names a valid one.
        auto keep = [&](std::vector<int32_t>& list, int32_t index) {
            // At the first valid index the list is filled up for the corners before it. Nine
            // corners without one and a tenth naming vt 4 give nine times -1 and then 3. The
            // current corner is already in group.vertices, hence the - 1. A list is thus either
            // empty or as long as group.vertices.
            if (list.empty() && index >= 0) list.assign(group.vertices.size() - 1, -1); // the corners before it
            if (!list.empty() || index >= 0) list.push_back(index);
        };
        keep(group.textureVertices, vt);
        keep(group.normals, vn);
    }
    polygon.cornerCount = static_cast<int32_t>(group.vertices.size()) - polygon.firstCorner;
    // Fewer than three tokens, a vertex number 0, or fewer than three usable corners: no polygon.
    if (dropped || tokens < 3 || polygon.cornerCount < 3) {
        // Takes back the corners of the dropped face, so the kept polygons' corners follow one
        // another without gaps. BuildGroupMesh hands this list to AppendTriangles as it stands and
        // depends on that.
        group.vertices.resize(static_cast<size_t>(polygon.firstCorner));
        // The size is tested first because resizing an empty list would fill it with zeros, which
        // are valid indices, where it has to stay empty.
        if (group.textureVertices.size() > static_cast<size_t>(polygon.firstCorner))
            group.textureVertices.resize(static_cast<size_t>(polygon.firstCorner));
        if (group.normals.size() > static_cast<size_t>(polygon.firstCorner))
            group.normals.resize(static_cast<size_t>(polygon.firstCorner));
        return;
    }
    // One kept face with a corner lacking a normal denies normals to the whole group, since
    // FillCornerNormals looks each one up without a test for -1. Texture coordinates are less
    // strict: BuildGroupMesh fills their gaps.
    if (!polygon.hasNormals) group.allHaveNormals = false;
    if (!polygon.hasTextureCoordinates) group.allHaveTextureCoordinates = false;
    if (!polygon.hasTexture) group.allHaveTexture = false;
    if (polygon.hasTexture) group.someHasTexture = true;
    // Kept for the message BuildNodes gives if the group's mesh cannot be made.
    if (group.polygons.empty()) group.firstLine = mLineNumber;
    group.polygons.push_back(polygon);
}

// Parses one surface statement and adds the surface to the scene at once. Even after bad input the
// lines are read up to "end", so that ParseText goes on behind the statement and not in the middle
// of it.
bool FbxFileReaderObj::ParseSurface(FbxScene* scene, const char* rest)
{
    // Without a scene the statement is skipped up to its "end".
    Surface surface;
    bool valid = scene != nullptr;
    if (valid) {
        surface.type = mSurfaceType;
        surface.rational = mRational;
        surface.degreeU = mDegreeU;
        surface.degreeV = mDegreeV;
        surface.material = mCurrentMaterial;
        double params[4];
        const char* p = rest;
        int read = 0;
        for (; read < 4; ++read) {
            const char* end = p;
            // All four numbers of the two parameter ranges are required, because what follows them
            // on the line is the list of control points.
            if (!ParseDoubleText(p, params[read], &end) || end == p) break;
            p = end;
        }
        if (read < 4) valid = false;
        else {
            surface.s0 = params[0];
            surface.s1 = params[1];
            surface.t0 = params[2];
            surface.t1 = params[3];
        }
        const int32_t vertexCount = static_cast<int32_t>(std::min<size_t>(mVertices.size(), INT32_MAX));
        while (valid) {
            p = SkipBlanks(p);
            if (*p == '\0') break;
            const char* e = p;
            while (*e && !IsBlank(*e)) ++e;
            int64_t fields[3];
            ParseFaceVertex(p, e, fields);
            const int32_t v = ResolveIndex(fields[0], vertexCount);
            // A face can lose a corner, but a surface cannot lose a point: the points must fill a
            // grid, so one bad number refuses the whole surface.
            if (v < 0) valid = false;
            surface.vertices.push_back(v);
            p = e;
        }
    }

    // The following lines up to "end": "parm u" and "parm v" knots.
    std::string lineText;
    while (NextPhysicalLine(lineText)) {
        ++mLineNumber;
        const char* line = lineText.c_str();
        const FbxText word = FirstWord(line);
        if (word.Compare("end") == 0) break;
        if (valid && word.Compare("parm") == 0) {
            // Steps over the word "parm" and then the direction, which leaves p at the first knot.
            // A further parm line for the same direction adds to its knots; one for a direction
            // other than u or v is passed over.
            const char* p = SkipBlanks(line) + 4;
            const FbxText direction = FirstWord(p);
            p = SkipBlanks(p) + direction.GetLength();
            std::vector<double>* knots =
                    direction.Compare("u") == 0 ? &surface.knotsU : direction.Compare("v") == 0 ? &surface.knotsV : nullptr;
            while (knots != nullptr) {
                double value = 0.0;
                const char* e = p;
                if (!ParseDoubleText(p, value, &e) || e == p) break;
                knots->push_back(value);
                p = e;
            }
        }
    }
    if (!valid) return false;

    FbxText nodeName = mCurrentGroupName;
    // BuildNodes uses the same name maker later, so a surface and the mesh of the group it stands
    // in get different names.
    mUniquifier.MakeUnique(nodeName);
    FbxNode* node = FbxNode::CreateIn(scene, nodeName.GetChars());
    if (node == nullptr) return false;
    if (BuildNurbsSurface(scene, surface, node) == nullptr) {
        Warn((FbxText("Unable to build the surface of ") + nodeName + "\n").GetChars());
        // The node was created in the scene, so it has to be destroyed there and not just
        // forgotten.
        node->Destroy(true);
        return false;
    }
    // Surfaces hang right under the scene root, since BuildNodes makes the reference node only
    // after parsing has ended.
    scene->GetRootNode()->AddChild(node);
    return true;
}

FbxNurbs* FbxFileReaderObj::BuildNurbsSurface(FbxScene* scene, const Surface& surface, FbxNode* node)
{
    // Rational B-splines alone become a surface; the other types are parsed to their end and then
    // turned down here.
    if (surface.type != eBSpline || !surface.rational) return nullptr;
    if (surface.degreeU < 0 || surface.degreeV < 0) return nullptr;
    // The OBJ v direction is the surface's U direction. Short knot lists give no (or negative) counts: refused.
    const int64_t uCount = static_cast<int64_t>(surface.knotsV.size()) - surface.degreeV - 1;
    // A knot list has as many entries as points plus degree plus 1: 8 knots at degree 3 give 8 - 3
    // - 1 = 4 points, and two such directions need 16 vertices. The counts are signed 64-bit, so a
    // short list gives a negative number and not a huge one.
    const int64_t vCount = static_cast<int64_t>(surface.knotsU.size()) - surface.degreeU - 1;
    if (uCount <= 0 || vCount <= 0) return nullptr;
    if (uCount * vCount != static_cast<int64_t>(surface.vertices.size())) return nullptr;
    // A curve of degree p needs at least p + 1 points in its direction.
    if (uCount < surface.degreeV + 1 || vCount < surface.degreeU + 1) return nullptr;

    FbxNurbs* nurbs = FbxNurbs::CreateIn(scene, "");
    if (nurbs == nullptr) return nullptr;
    nurbs->SetOrder(surface.degreeV + 1, surface.degreeU + 1);
    if (!nurbs->InitControlPoints(static_cast<int32_t>(uCount), FbxNurbs::eOpen, static_cast<int32_t>(vCount),
                                  FbxNurbs::eOpen)) {
        nurbs->Destroy(true);
        return nullptr;
    }
    nurbs->SetStep(3, 3);
    double* uKnots = nurbs->UKnotArray();
    double* vKnots = nurbs->VKnotArray();
    if (uKnots != nullptr) {
        // The copy is bounded by the surface's own array and by the list from the file, so neither
        // is overrun if their lengths differ.
        const size_t n = std::min<size_t>(static_cast<size_t>(std::max(0, nurbs->UKnotCount())), surface.knotsV.size());
        std::copy(surface.knotsV.begin(), surface.knotsV.begin() + static_cast<std::ptrdiff_t>(n), uKnots);
    }
    if (vKnots != nullptr) {
        const size_t n = std::min<size_t>(static_cast<size_t>(std::max(0, nurbs->VKnotCount())), surface.knotsU.size());
        std::copy(surface.knotsU.begin(), surface.knotsU.begin() + static_cast<std::ptrdiff_t>(n), vKnots);
    }
    for (size_t i = 0; i < surface.vertices.size(); ++i) {
        // The file runs through its u direction first, which is V here, while control points are
        // numbered along U first. With uCount 4 and vCount 5, entry 7 has U 7 / 5 = 1 and V 7 % 5
        // = 2, and lands at 1 + 2 * 4 = 9.
        const int64_t index = static_cast<int64_t>(i) / vCount + (static_cast<int64_t>(i) % vCount) * uCount;
        nurbs->SetControlPointAt(mVertices[static_cast<size_t>(surface.vertices[i])], static_cast<int32_t>(index));
    }
    node->SetNodeAttribute(nurbs);
    // A value of -1 means that no usemtl line came before the surface, which then goes without
    // material and texture.
    if (surface.material >= 0) {
        const MaterialEntry& entry = mMaterials[static_cast<size_t>(surface.material)];
        if (entry.material != nullptr) node->AttachMaterial(entry.material);
        if (entry.texture != nullptr) nurbs->AddTextureToLayer(entry.texture, 0, kFbxLayerTextureDiffuse);
    }
    return nurbs;
}

// ---- Building the scene ----

bool FbxFileReaderObj::BuildNodes(FbxScene* scene)
{
    FbxNode* parent = scene->GetRootNode();
    if (parent == nullptr) return false;
    if (mReferenceNode) {
        // With the option on, the mesh nodes hang under one extra node named after the file and
        // not straight under the root.
        FbxText name = FbxPathTools::GetFileName(mFileName.GetChars(), false) + "_root";
        FbxNode* reference = FbxNode::CreateIn(scene, name.GetChars());
        if (reference == nullptr) return false;
        parent->AddChild(reference);
        parent = reference;
    }
    // One array serves all groups, which spares an array of the file's size for each.
    // BuildGroupMesh expects -1 throughout and puts that back for the vertices it used.
    mRemap.assign(mVertices.size(), -1);
    for (auto& [key, group] : mGroups) {
        // A group whose faces were all dropped gives no node.
        if (group.polygons.empty()) continue;
        FbxText name = group.name;
        mUniquifier.MakeUnique(name);
        FbxNode* node = FbxNode::CreateIn(scene, name.GetChars());
        if (node == nullptr) return false;
        FbxMesh* mesh = BuildGroupMesh(scene, group, node);
        if (mesh == nullptr) {
            // The node is not linked to a parent yet, so it is destroyed here together with what
            // was attached to it.
            node->Destroy(true);
            GetStatus().SetRefusal(FbxErrorState::InsufficientMemory,
                                   FbxErrorState::StandardMessage(FbxErrorState::InsufficientMemory),
                                   {ShownName(), std::string("group \"") + name.GetChars() + "\"",
                                    uint64_t(std::max(group.firstLine, 1))},
                                   "its mesh cannot be made");
            return false;
        }
        // mTextureUsed counts for the whole file: one textured material sets this mode on the
        // nodes of all groups, also of those that do not use it.
        if (mTextureUsed) node->AssignShadingMode(5);
        parent->AddChild(node);
        // The group's lists are not needed any more: a large file frees them group by group.
        group = Group();
    }
    return true;
}

namespace {

// The group's polygons by smoothing group, ascending, in file order within each; fileOrder tells whether that
// is the file's order (one smoothing group, the usual case: the corners are then in visiting order too).
std::vector<int32_t> PolygonOrderOf(const FbxFileReaderObj::Group& group, bool& fileOrder)
{
    std::vector<int32_t> order(group.polygons.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    auto bySmoothingGroup = [&](int32_t a, int32_t b) {
        return group.polygons[static_cast<size_t>(a)].smoothingGroup
                < group.polygons[static_cast<size_t>(b)].smoothingGroup;
    };
    // Smoothing groups 2, 1, 2, 1 give the order 1, 3, 0, 2; the stable sort keeps file order
    // among equals. Polygons and all arrays by polygon or by corner must follow this one order, or
    // values end up on the wrong faces.
    fileOrder = std::is_sorted(order.begin(), order.end(), bySmoothingGroup);
    if (!fileOrder) std::stable_sort(order.begin(), order.end(), bySmoothingGroup);
    return order;
}

// The polygons' smoothing groups, by polygon, when some polygon has one.
void AddSmoothingGroups(FbxMesh* mesh, const FbxFileReaderObj::Group& group, const std::vector<int32_t>& order)
{
    // If all polygons are in smoothing group 0, no element is made. Otherwise those at 0 are
    // listed as well, since the array needs one entry per polygon.
    bool smoothed = false;
    for (const FbxFileReaderObj::Polygon& polygon : group.polygons) smoothed = smoothed || polygon.smoothingGroup != 0;
    if (smoothed) {
        FbxIntChannel* smoothing = mesh->AddSmoothingElement();
        if (smoothing != nullptr) {
            smoothing->SetMappingMode(FbxLayerChannel::eByPolygon);
            smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
            FbxLayerChannelArray* direct = smoothing->GetDirectArray();
            for (int32_t p : order) direct->Add(&group.polygons[static_cast<size_t>(p)].smoothingGroup, kFbxInt32Type);
        }
    }
}

// Every corner's normal, by polygon vertex, into the mesh's reset normal element.
void FillCornerNormals(FbxMesh* mesh, const FbxFileReaderObj::Group& group, const std::vector<int32_t>& order,
                       const std::vector<std::array<double, 3>>& normals)
{
    // Expects group.allHaveNormals and an array already sized for all corners: the loop neither
    // tests for -1 nor makes room.
    FbxLayerChannelArray* direct = nullptr;
    FbxGeometryLayer* layer = mesh->GetLayer(0);
    if (layer != nullptr && layer->GetNormals() != nullptr) {
        layer->GetNormals()->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        layer->GetNormals()->SetReferenceMode(FbxLayerChannel::eDirect);
    }
    if (mesh->NormalDirectArray(&direct) && direct != nullptr) {
        void* locked = direct->LockData(2, kFbxDouble4Type);
        if (locked != nullptr) {
            double* out = static_cast<double*>(locked);
            // Four doubles go out for each corner, the last one fixed at 1, in the order in which
            // the corners are later added to the mesh.
            for (int32_t p : order) {
                const FbxFileReaderObj::Polygon& polygon = group.polygons[static_cast<size_t>(p)];
                for (int32_t c = 0; c < polygon.cornerCount; ++c) {
                    const auto& n = normals[static_cast<size_t>(group.normals[static_cast<size_t>(polygon.firstCorner + c)])];
                    *out++ = n[0];
                    *out++ = n[1];
                    *out++ = n[2];
                    *out++ = 1.0;
                }
            }
            direct->UnlockData(&locked, kFbxDouble4Type);
        }
    }
}

// The element's index array filled with valueAt(i) for i below count, in one pass.
template <class ValueAt>
void FillIndices(FbxLayerChannel* element, size_t count, const ValueAt& valueAt)
{
    FbxLayerChannelArray* indices = element ? element->GetIndexArray() : nullptr;
    // The array gets its final size before it is locked, because the values are written straight
    // into its storage.
    if (indices == nullptr || !indices->Resize(static_cast<int32_t>(count)) || count == 0) return;
    void* locked = indices->LockData(2, kFbxInt32Type);
    if (locked == nullptr) return;
    auto* out = static_cast<int32_t*>(locked);
    for (size_t i = 0; i < count; ++i) out[i] = valueAt(i);
    indices->UnlockData(&locked, kFbxInt32Type);
}

} // namespace

// Works in a fixed order: control points, elements with their direct arrays, then polygons, and
// the index arrays last. Null means failure, on which BuildNodes destroys the node. The group's
// corner list may be used up on the way, so a group can be built once.
FbxMesh* FbxFileReaderObj::BuildGroupMesh(FbxScene* scene, Group& group, FbxNode* node)
{
    bool fileOrder = true;
    const std::vector<int32_t> order = PolygonOrderOf(group, fileOrder);

    // Control points: the vertices the group's corners use, in file order of the vertices.
    std::vector<int32_t> used;
    for (const Polygon& polygon : group.polygons) {
        for (int32_t c = 0; c < polygon.cornerCount; ++c) {
            const int32_t v = group.vertices[static_cast<size_t>(polygon.firstCorner + c)];
            if (mRemap[static_cast<size_t>(v)] == -1) {
                // The 0 just marks the vertex as seen, so that it enters used once; its real index
                // comes after the sort. Vertices 7, 2 and 5 sort to 2, 5, 7 and get the indices 0,
                // 1 and 2.
                mRemap[static_cast<size_t>(v)] = 0;
                used.push_back(v);
            }
        }
    }
    std::sort(used.begin(), used.end());
    for (size_t i = 0; i < used.size(); ++i) mRemap[static_cast<size_t>(used[i])] = static_cast<int32_t>(i);

    FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
    if (mesh == nullptr) return nullptr;
    node->SetNodeAttribute(mesh);
    mesh->InitControlPoints(static_cast<int32_t>(used.size()));
    FbxVec4d* points = mesh->GetControlPoints();
    for (size_t i = 0; i < used.size() && points != nullptr; ++i) {
        points[i] = mVertices[static_cast<size_t>(used[i])];
        points[i].w = 1.0;
    }

    size_t cornerTotal = 0;
    for (const Polygon& polygon : group.polygons) cornerTotal += static_cast<size_t>(polygon.cornerCount);
    // Corner counts are cast to 32 bits further down, so a larger group is refused here, after its
    // remap entries have been put back.
    if (cornerTotal > static_cast<size_t>(INT32_MAX)) {
        for (int32_t v : used) mRemap[static_cast<size_t>(v)] = -1;
        return nullptr;
    }

    // Without an mtllib line no polygon gets a material of its own, and one index for the whole
    // mesh is enough.
    mesh->InitMaterialIndices(mMaterialsUsable ? FbxLayerChannel::eByPolygon : FbxLayerChannel::eAllSame);

    // UVs by polygon vertex, index to direct: the direct array holds the texture vertices the group uses (in file
    // order), each corner indexes its own; a corner without a valid texture vertex takes the previous corner's
    // (the first of the group's when it comes first).
    const bool hasUVs = !mTextureVertices.empty() && cornerTotal > 0;
    auto textureVertexOf = [&](int32_t corner) {
        // An empty list stands for -1 at each corner, as ParseFace leaves it until a valid index
        // turns up.
        return group.textureVertices.empty() ? -1 : group.textureVertices[static_cast<size_t>(corner)];
    };
    std::vector<int32_t> uvOfCorner;
    if (hasUVs) {
        // The same steps as for the vertices: mark, sort, then number.
        mUVRemap.assign(mTextureVertices.size(), -1);
        std::vector<int32_t> usedUVs;
        for (int32_t p : order) {
            const Polygon& polygon = group.polygons[static_cast<size_t>(p)];
            for (int32_t c = 0; c < polygon.cornerCount; ++c) {
                const int32_t vt = textureVertexOf(polygon.firstCorner + c);
                if (vt >= 0 && mUVRemap[static_cast<size_t>(vt)] == -1) {
                    mUVRemap[static_cast<size_t>(vt)] = 0;
                    usedUVs.push_back(vt);
                }
            }
        }
        std::sort(usedUVs.begin(), usedUVs.end());
        for (size_t i = 0; i < usedUVs.size(); ++i) mUVRemap[static_cast<size_t>(usedUVs[i])] = static_cast<int32_t>(i);
        if (usedUVs.empty()) usedUVs.push_back(-1); // no corner names a valid one: one (0, 0) for all
        uvOfCorner.reserve(cornerTotal);
        int32_t previous = 0;
        for (int32_t p : order) {
            const Polygon& polygon = group.polygons[static_cast<size_t>(p)];
            for (int32_t c = 0; c < polygon.cornerCount; ++c) {
                const int32_t vt = textureVertexOf(polygon.firstCorner + c);
                // For corners with texture vertices 9, none and 4, usedUVs is 4, 9 and the indices
                // become 1, 1 and 0. previous starts at 0, so a gap at the very beginning takes
                // the lowest texture vertex in use.
                if (vt >= 0) previous = mUVRemap[static_cast<size_t>(vt)];
                uvOfCorner.push_back(previous);
            }
        }
        mesh->InitTextureUVIndices(FbxLayerChannel::eByPolygonVertex, kFbxLayerTextureDiffuse);
        FbxLayerChannelArray* direct = nullptr;
        if (mesh->UVDirectArray(direct, kFbxLayerTextureDiffuse) && direct != nullptr
            && direct->Resize(static_cast<int32_t>(usedUVs.size()))) {
            void* locked = direct->LockData(2, kFbxDouble2Type);
            if (locked != nullptr) {
                double* out = static_cast<double*>(locked);
                for (const int32_t vt : usedUVs) {
                    *out++ = vt >= 0 ? mTextureVertices[static_cast<size_t>(vt)][0] : 0.0;
                    *out++ = vt >= 0 ? mTextureVertices[static_cast<size_t>(vt)][1] : 0.0;
                }
                direct->UnlockData(&locked, kFbxDouble2Type);
            }
        }
        mUVRemap.clear();
    }

    // Textures: index 0 stands for "no texture" when not every polygon has one.
    if (group.someHasTexture) {
        mesh->InitTextureIndices(FbxLayerChannel::eByPolygon, kFbxLayerTextureDiffuse);
        // The empty texture must go in before the real ones, so that it gets the index 0 which
        // polygons without a texture carry.
        if (!group.allHaveTexture) {
            FbxTexture* empty = FbxTexture::CreateIn(scene, "_empty_");
            if (empty != nullptr) {
                empty->SetDefaultAlpha(0.0);
                mesh->AddTextureToLayer(empty, 0, kFbxLayerTextureDiffuse);
            }
        }
    }

    AddSmoothingGroups(mesh, group, order);

    if (group.allHaveNormals && cornerTotal > 0 && mesh->ResetNormalElement(static_cast<int32_t>(cornerTotal)))
        FillCornerNormals(mesh, group, order, mNormals);

    // The polygons, with their material and texture indices. The per-polygon and per-corner index arrays are
    // filled here in one pass each rather than one append per polygon: the elements are kept unmapped while the
    // polygons are added, so that adding them records nothing.
    std::map<int32_t, int32_t> materialIndex;
    std::map<int32_t, int32_t> textureIndex;
    std::vector<int32_t> materialOfPolygon;
    std::vector<int32_t> textureOfPolygon;
    materialOfPolygon.reserve(order.size());
    textureOfPolygon.reserve(order.size());
    FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    FbxLayerChannel* materialElement = layer0 ? layer0->GetMaterials() : nullptr;
    FbxLayerChannel* textureElement = layer0 ? layer0->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
    FbxLayerChannel* uvElement = layer0 ? layer0->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    // Both modes are remembered here, since they are set back after the polygons are in and then
    // decide whether the index arrays are filled.
    const auto materialMapping = materialElement ? materialElement->GetMappingMode() : FbxLayerChannel::eNoMappingInformation;
    const auto textureMapping = textureElement ? textureElement->GetMappingMode() : FbxLayerChannel::eNoMappingInformation;
    if (materialElement != nullptr) materialElement->SetMappingMode(FbxLayerChannel::eNoMappingInformation);
    if (textureElement != nullptr) textureElement->SetMappingMode(FbxLayerChannel::eNoMappingInformation);
    for (int32_t p : order) {
        const Polygon& polygon = group.polygons[static_cast<size_t>(p)];
        int32_t material = 0;
        int32_t texture = 0;
        if (mMaterialsUsable && polygon.material >= 0) {
            const MaterialEntry& entry = mMaterials[static_cast<size_t>(polygon.material)];
            if (entry.material != nullptr) {
                // A material is attached at its first use, so the node holds just those its
                // polygons name, and the map gives later polygons the same index. A negative index
                // is raised to 0.
                auto found = materialIndex.find(polygon.material);
                if (found == materialIndex.end()) {
                    const int32_t index = node->AttachMaterial(entry.material);
                    found = materialIndex.emplace(polygon.material, std::max(0, index)).first;
                }
                material = found->second;
            }
            if (entry.texture != nullptr) {
                // Textures have a numbering of their own, found again through the material: the
                // empty texture may hold 0 already, and some materials have no texture.
                auto found = textureIndex.find(polygon.material);
                if (found == textureIndex.end()) {
                    const int32_t index = mesh->AddTextureToLayer(entry.texture, 0, kFbxLayerTextureDiffuse);
                    found = textureIndex.emplace(polygon.material, std::max(0, index)).first;
                }
                texture = found->second;
            }
        }
        // One entry for each polygon in the sorted order, so entry i belongs to the mesh's polygon
        // i.
        materialOfPolygon.push_back(material);
        textureOfPolygon.push_back(texture);
    }
    // The polygons themselves; a group of triangles only (the usual large case) goes in one step.
    bool triangles = true;
    for (const Polygon& polygon : group.polygons) triangles = triangles && polygon.cornerCount == 3;
    if (triangles && fileOrder) {
        // The group's corner list becomes the mesh's, control points in place of file vertices.
        std::vector<int32_t> corners = std::move(group.vertices);
        for (int32_t& v : corners) v = mRemap[static_cast<size_t>(v)];
        const bool appended = mesh->AppendTriangles(corners.data(), static_cast<int32_t>(order.size()));
        // A moved-from vector has unspecified contents; this makes it empty for certain.
        group.vertices.clear();
        // The corner list has been moved out and rewritten, so the polygon-by-polygon way below
        // has nothing left to work from, and a failure here ends the group.
        if (!appended) {
            for (int32_t v : used) mRemap[static_cast<size_t>(v)] = -1;
            return nullptr;
        }
    } else if (triangles) {
        std::vector<int32_t> corners;
        corners.reserve(cornerTotal);
        for (int32_t p : order) {
            const Polygon& polygon = group.polygons[static_cast<size_t>(p)];
            for (int32_t c = 0; c < 3; ++c)
                corners.push_back(mRemap[static_cast<size_t>(group.vertices[static_cast<size_t>(polygon.firstCorner + c)])]);
        }
        // A refusal here is not final: triangles turns false and the polygons go in one by one
        // below, which works because group.vertices is still whole on this path.
        triangles = mesh->AppendTriangles(corners.data(), static_cast<int32_t>(order.size()));
    }
    if (!triangles) {
        for (int32_t p : order) {
            const Polygon& polygon = group.polygons[static_cast<size_t>(p)];
            // Material and texture indices are left at -1 here, since FillIndices writes them all
            // in one go afterwards.
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t c = 0; c < polygon.cornerCount; ++c) {
                const int32_t v = group.vertices[static_cast<size_t>(polygon.firstCorner + c)];
                mesh->AddPolygon(mRemap[static_cast<size_t>(v)], -1);
            }
            mesh->EndPolygon();
        }
    }
    if (materialElement != nullptr) {
        // The mode is set back first. The indices are written just for a mapping by polygon; other
        // mappings do not take one entry per polygon.
        materialElement->SetMappingMode(materialMapping);
        if (materialMapping == FbxLayerChannel::eByPolygon)
            FillIndices(materialElement, materialOfPolygon.size(), [&](size_t i) { return materialOfPolygon[i]; });
    }
    if (textureElement != nullptr) {
        textureElement->SetMappingMode(textureMapping);
        if (textureMapping == FbxLayerChannel::eByPolygon)
            FillIndices(textureElement, textureOfPolygon.size(), [&](size_t i) { return textureOfPolygon[i]; });
    }
    // uvOfCorner came from the same walk over order as the polygons, so its entry i belongs to
    // corner i of the mesh.
    if (hasUVs && uvElement != nullptr)
        FillIndices(uvElement, cornerTotal, [&](size_t i) { return uvOfCorner[i]; });
    // Puts back just the entries this group set, so the cost follows the group's size and not the
    // file's.
    for (int32_t v : used) mRemap[static_cast<size_t>(v)] = -1;
    return mesh;
}

// ---- Registration ----

namespace {

// Both lists end with a null pointer in place of a count, and they are static, so the pointers
// stay valid after the call.
void* ObjFormatInfo(int request, int)
{
    static const char* const extensions[] = {"obj", nullptr};
    static const char* const descriptions[] = {"Alias OBJ (*.obj)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions);
}

// Declares one boolean option under "<root>|AdvOptGrp|FileFormat|Obj" (the group made when missing).
void DeclareObjOption(FbxIOSettings& settings, const char* root, const char* name, bool on)
{
    const FbxText formats = FbxText(root) + "|AdvOptGrp|FileFormat";
    const FbxObjectProperty fileFormat = settings.FindOption(formats.GetChars());
    const FbxValueType* text = FbxManager::GetDataTypeFromName("KString");
    const FbxValueType* boolean = FbxManager::GetDataTypeFromName("bool");
    // Without the FileFormat group or the two value types there is nothing to attach the option
    // to, and none is declared.
    if (!fileFormat.IsValid() || text == nullptr || boolean == nullptr) return;
    const FbxText groupPath = formats + "|Obj";
    FbxObjectProperty group = settings.FindOption(groupPath.GetChars());
    if (!group.IsValid()) group = settings.AddGroup(fileFormat, "Obj", *text, "OBJ");
    // An option already present is left as it is. SetIOSettingsObject and Read can therefore both
    // run this without undoing a value the user has set.
    if (!group.IsValid() || settings.FindOption((groupPath + "|" + name).GetChars()).IsValid()) return;
    settings.AddOption(group, name, *boolean, name, &on);
}

} // namespace

void FillObjReaderSettings(FbxIOSettings& settings) { DeclareObjOption(settings, "Import", "ReferenceNode", true); }

void FillObjWriterSettings(FbxIOSettings& settings)
{
    DeclareObjOption(settings, "Export", "Triangulate", true);
    DeclareObjOption(settings, "Export", "Deformation", true);
}

// The new reader belongs to the caller. It reports into the importer's status if there is an
// importer, and is built with a null status otherwise.
FbxFileReader* CreateObjReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    FbxErrorState* status = importer ? &importer->GetStatus() : nullptr;
    return new FbxFileReaderObj(*manager, formatIndex, status);
}

bool RegisterObjReader(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    // Takes the place of the "obj" entry the registry lists among the built-in formats.
    return registry.RegisterReaders(CreateObjReader, ObjFormatInfo, outFirst, outCount, nullptr, true);
}

bool RegisterObjWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    // The reader's ObjFormatInfo serves here too, so import and export offer the same extension
    // and description.
    return registry.RegisterWriters(CreateObjWriter, ObjFormatInfo, outFirst, outCount, nullptr, true);
}

} // namespace Tessarine::fbx
