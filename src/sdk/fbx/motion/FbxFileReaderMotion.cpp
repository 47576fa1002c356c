/*
 * Imports and exports ASF, AMC, BVH and HTR text motion files. The base classes hold the open
 * file, the fallback settings and the error reporting, while the derived classes supply the file
 * object, the default options and the scene step. A read must go open, GetReadOptions, Read: for
 * AMC, BVH and HTR the options step also reads the header, and the scene step continues in the
 * same file. ASF leaves its skeleton in the import motion state, where a following AMC read picks
 * it up. When writing, mWritten decides whether closing keeps the output or abandons it.
 */
#include "sdk/fbx/motion/FbxFileReaderMotion.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxMotionTextFile.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr const char* kCorrupted = "File is corrupted (or invalid)";
// Deeper node trees are not walked (the name checks stop there).
constexpr int kMaxTreeDepth = 1024;

// Every node name below the top node (the top included), depth-first, at most kMaxTreeDepth levels down.
void CollectNames(FbxNode* node, int depth, std::vector<FbxNode*>& out)
{
    if (!node || depth > kMaxTreeDepth) return;
    out.push_back(node);
    const int32_t count = node->GetChildCount();
    for (int32_t i = 0; i < count; ++i) CollectNames(node->GetChild(i), depth + 1, out);
}

FbxAnimStack* FindStack(FbxScene& scene, const char* name)
{
    const int32_t count = scene.GetAnimStackCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* stack = scene.GetAnimStack(i);
        if (stack && std::strcmp(stack->GetName(), name) == 0) return static_cast<FbxAnimStack*>(stack);
    }
    return nullptr;
}

// The base name, or the base name with " k" for the first k from 1 that names no animation stack yet.
FbxText FreeStackName(FbxScene& scene, const FbxText& base)
{
    // The array receives heap texts that this function must delete, which it does only after the
    // last call of taken. With "walk" and "walk 1" in the scene the result is "walk 2". The search
    // gives up after 999999 suffixes, and the last candidate is then returned unchecked.
    FbxDynArray<FbxText*> names;
    scene.FillAnimStackNameArray(names);
    auto taken = [&names](const FbxText& candidate) {
        for (FbxText* name : names) {
            if (name && *name == candidate) return true;
        }
        return false;
    };
    FbxText result = base;
    for (int k = 1; taken(result) && k < 1000000; ++k) result = base + " " + FbxText(std::to_string(k).c_str());
    for (FbxText* name : names) FbxTextDeleteHeap(name);
    names.Free();
    return result;
}

// Resets the motion state but keeps the skeleton description it holds, with its ownership: the AMC step that
// follows an ASF step needs it (the state releases it later, when it is replaced or the settings go away).
void ResetKeepingSkeleton(FbxMotionIOState& state)
{
    // Ownership and release function are read first because the calls below overwrite them. The
    // state also keeps its direction, since Reset is given its current IsExport value.
    FbxAsfSkeleton* held = state.GetAsfSkeleton();
    const bool owned = state.IsAsfSkeletonOwned();
    const FbxAsfSkeletonRelease release = state.GetAsfSkeletonRelease();
    // Held as not owned, the reset lets go of it without releasing it.
    if (held) state.SetAsfSkeleton(held, false, release);
    state.Reset(state.IsExport());
    if (held) state.SetAsfSkeleton(held, owned, release);
}

template <typename Source>
bool ReadAllBytes(Source& source, std::vector<char>& bytes)
{
    // A read of zero bytes counts as the end of the source, so the result is true on the only way
    // out.
    char chunk[65536];
    for (;;) {
        const size_t got = source.Read(chunk, sizeof(chunk));
        if (got == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

} // namespace

// ---- Reader base ----

FbxFileReaderMotion::FbxFileReaderMotion(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status)
{
}

// The file object was created with a pointer to the settings, which may be mOwnSettings, so it is
// released before they are destroyed. Settings supplied from outside are not destroyed here.
FbxFileReaderMotion::~FbxFileReaderMotion()
{
    mFile.reset();
    mFileName = "";
    if (mOwnSettings) mOwnSettings->Destroy();
}

// Settings attached to the reader take precedence. Otherwise one private object is made on first
// use and kept, so that options stored by ReadOptions are still there when ReadScene asks for
// them.
FbxIOSettings& FbxFileReaderMotion::Settings()
{
    FbxIOSettings* settings = IOSettingsObject();
    if (!settings) {
        if (!mOwnSettings) mOwnSettings = FbxIOSettings::Create(&GetManager(), "IOSRoot");
        settings = mOwnSettings;
    }
    return *settings;
}

// Common end of the open methods: a failed open drops the file object, so that a non-null mFile
// means an open file everywhere else.
bool FbxFileReaderMotion::Attach(bool opened)
{
    if (!opened) {
        mFile.reset();
        mFileName = "";
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    return true;
}

// A file still open is closed first, which also clears the names. A null path is reported like a
// file that cannot be opened.
bool FbxFileReaderMotion::OpenFile(const char* path)
{
    if (mFile) CloseFile();
    mFile.reset(CreateMotionFile());
    const bool opened = mFile && path && mFile->Open(path, "r");
    if (opened) mFileName = path;
    return Attach(opened);
}

bool FbxFileReaderMotion::OpenMemory(const void* bytes, size_t size, const char* fileName)
{
    if (mFile) CloseFile();
    mStreamName = "";
    mFile.reset(CreateMotionFile());
    const bool opened = mFile && mFile->OpenMemory(bytes, size);
    if (opened) mFileName = fileName ? FbxText(fileName) : FbxText("memory.") + Extension();
    return Attach(opened);
}

// Reads the whole stream into memory and closes it before any parsing, then continues as
// OpenMemory.
bool FbxFileReaderMotion::OpenStream(FbxStream* stream, void* streamData)
{
    if (!stream || !stream->Open(streamData)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    ReadAllBytes(*stream, bytes);
    stream->Close();
    const bool opened = OpenMemory(bytes.data(), bytes.size(), nullptr);
    // Set after OpenMemory, which clears mStreamName. Refuse then reports the stream's own name
    // and not the one made up for the memory file.
    if (opened && stream->GetFileName()) mStreamName = stream->GetFileName();
    return opened;
}

// Closing a reader with no open file is an error and returns false, so a second close in a row
// fails.
bool FbxFileReaderMotion::CloseFile()
{
    if (!mFile) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mFile.reset();
    mFileName = "";
    mStreamName = "";
    return true;
}

// The bool argument is ignored. The derived ReadOptions write their defaults over whatever the
// settings hold, so a caller's own choices must be set after this call.
bool FbxFileReaderMotion::GetReadOptions(bool)
{
    if (!mFile) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    return ReadOptions();
}

// The class check is what makes the static_cast at the end valid. Callers get null with the status
// already set, so they only need to return.
FbxScene* FbxFileReaderMotion::CheckDocument(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(1, "Invalid document handle");
        return nullptr;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return nullptr;
    }
    if (!mFile) {
        GetStatus().SetError(1, "File not opened");
        return nullptr;
    }
    return static_cast<FbxScene*>(document);
}

bool FbxFileReaderMotion::Read(FbxObject* document)
{
    FbxScene* scene = CheckDocument(document);
    return scene && ReadScene(*scene);
}

// Builds the take's time span from the start, frame count and frame period found in the settings,
// so it belongs after the motion has been read. The last frame starts frames - 1 periods after the
// first: 100 frames from time 0 stop at 99 periods. With 0 or 1 frames, start and stop are equal.
void FbxFileReaderMotion::RegisterTake(FbxScene& scene, const char* takeName)
{
    FbxIOSettings& settings = Settings();
    const FbxTickTime start = settings.GetTimeOption(MotionOption::kImportStart, FbxTickTime(0));
    const int frames = settings.GetIntOption(MotionOption::kImportFrameCount, 0);
    const FbxTickTime period = settings.ImportMotionState().GetFramePeriod();
    const FbxTickTime stop = frames < 1 ? start : start + period.MultiplyInt(frames - 1);
    FbxTakeRecord take;
    take.name = takeName;
    take.localTimeSpan.Set(start, stop);
    take.referenceTimeSpan.Set(start, stop);
    scene.StoreTakeRecord(take);
    if (scene.ActiveAnimStackName.IsValid()) scene.ActiveAnimStackName.SetText(takeName);
}

// Compares names over the whole tree, top included, and not just among siblings. The full list
// goes out as a warning, while the status gets only the short refusal.
bool FbxFileReaderMotion::CheckDuplicateNames(FbxNode* top)
{
    std::vector<FbxNode*> nodes;
    CollectNames(top, 0, nodes);
    std::unordered_map<std::string, int> seen;
    FbxText report = FbxText("Duplicate names found in ") + FbxPathTools::GetFileName(mFileName.GetChars()) + ":";
    bool unique = true;
    for (FbxNode* node : nodes) {
        // Testing for exactly 2 lists a name once, however often it occurs: three nodes called
        // "arm" add one line.
        if (++seen[node->GetName()] == 2) {
            unique = false;
            report += "\n    ";
            report += node->GetName();
        }
    }
    if (unique) return true;
    report += "\n";
    PostInterchangeWarning(&GetManager(), report.GetChars());
    Refuse(1, kCorrupted, "a node name is used twice");
    return false;
}

// Falls back to the scene root when no reference node is wanted or none can be made, so null comes
// back only when the scene has no root. Callers check for that.
FbxNode* FbxFileReaderMotion::ReferenceParent(FbxScene& scene, bool reference, const char* name)
{
    FbxNode* root = scene.GetRootNode();
    if (!reference || !root) return root;
    FbxNode* node = FbxNode::CreateIn(&scene, name);
    if (!node) return root;
    root->AddChild(node);
    return node;
}

// Takes the name and the current line from the open file, so it must be called before the file is
// closed or replaced.
void FbxFileReaderMotion::Refuse(int32_t code, const char* message, const char* what)
{
    // A stream's name as it gives it, a path's file name without its folder.
    const FbxText name = mStreamName.IsEmpty() ? FbxPathTools::GetFileName(mFileName.GetChars()) : mStreamName;
    // (An empty file stops on its first line.)
    const int line = mFile ? std::max(mFile->GetLineNumber(), 1) : 1;
    GetStatus().SetRefusal(code, message, {name.GetChars(), "", uint64_t(line)}, what);
}

FbxText FbxFileReaderMotion::BaseName() const { return FbxPathTools::GetFileName(mFileName.GetChars(), false); }

// ---- ASF ----

FbxMotionTextFile* FbxFileReaderAsf::CreateMotionFile() { return CreateAsfFile(&Settings()); }

// These values replace earlier settings. ReadScene reads them back, so a change made between the
// two calls takes effect.
bool FbxFileReaderAsf::ReadOptions()
{
    FbxIOSettings& settings = Settings();
    settings.SetBoolOption(MotionOption::kImportAsfCreateReferenceNode, true);
    settings.SetBoolOption(MotionOption::kImportAsfDummyNodes, false);
    settings.SetBoolOption(MotionOption::kImportAsfLimits, false);
    settings.SetBoolOption(MotionOption::kImportAsfBaseTInOffset, true);
    settings.SetBoolOption(MotionOption::kImportAsfBaseRInPrerotation, true);
    return true;
}

// The skeleton belongs to this method until the last step, so each failure path after its creation
// destroys it. Only a complete import hands it to the motion state.
bool FbxFileReaderAsf::ReadScene(FbxScene& scene)
{
    FbxIOSettings& settings = Settings();
    FbxAsfSkeleton* skeleton = CreateAsfSkeleton();
    if (!skeleton) {
        Refuse(7, kCorrupted, "the skeleton cannot be made");
        return false;
    }
    const bool dummies = settings.GetBoolOption(MotionOption::kImportAsfDummyNodes, false);
    const bool limits = settings.GetBoolOption(MotionOption::kImportAsfLimits, false);
    const bool baseT = settings.GetBoolOption(MotionOption::kImportAsfBaseTInOffset, true);
    const bool baseR = settings.GetBoolOption(MotionOption::kImportAsfBaseRInPrerotation, true);
    if (!ReadAsfSkeleton(*GetMotionFile(), *skeleton, !dummies, baseT, baseR)) {
        DestroyAsfSkeleton(skeleton);
        Refuse(7, kCorrupted, "the skeleton cannot be read");
        return false;
    }
    FbxNode* top = BuildAsfNodes(*skeleton, scene, "", limits, baseT, baseR);
    if (!top) {
        DestroyAsfSkeleton(skeleton);
        Refuse(7, kCorrupted, "the skeleton's nodes cannot be built");
        return false;
    }
    // Runs before top is attached to the scene root, so only the skeleton's own nodes are
    // compared, not those already in the scene.
    if (!CheckDuplicateNames(top)) {
        DestroyAsfSkeleton(skeleton);
        return false;
    }
    FbxNode* root = scene.GetRootNode();
    if (settings.GetBoolOption(MotionOption::kImportAsfCreateReferenceNode, true)) {
        const char* name = AsfSkeletonName(*skeleton);
        // A skeleton named "actor" gives "actor:reference", and an unnamed one gives
        // "ASF:reference". The AMC reader builds the same name to find this node again, so the two
        // must stay alike.
        const FbxText referenceName = FbxText(name && *name ? name : "ASF") + ":reference";
        FbxNode* reference = FbxNode::CreateIn(&scene, referenceName.GetChars());
        if (reference) {
            reference->AddChild(top);
            if (root) root->AddChild(reference);
        } else if (root) {
            root->AddChild(top);
        }
    } else if (root) {
        root->AddChild(top);
    }
    // From here the state owns the skeleton and releases it through DestroyAsfSkeleton; it must
    // not be destroyed here any more.
    settings.ImportMotionState().SetAsfSkeleton(skeleton, true, DestroyAsfSkeleton);
    return true;
}

// ---- AMC ----

FbxMotionTextFile* FbxFileReaderAmc::CreateMotionFile() { return CreateAmcFile(&Settings()); }

// Reads the header as well as setting defaults, so the file then stands at the motion data that
// ReadScene needs.
bool FbxFileReaderAmc::ReadOptions()
{
    FbxIOSettings& settings = Settings();
    // The reset must not end the skeleton the ASF step left for this motion.
    ResetKeepingSkeleton(settings.ImportMotionState());
    settings.SetBoolOption(MotionOption::kImportAmcCreateReferenceNode, true);
    settings.SetBoolOption(MotionOption::kImportAmcDummyNodes, false);
    settings.SetBoolOption(MotionOption::kImportAmcLimits, false);
    settings.SetBoolOption(MotionOption::kImportAmcBaseTInOffset, true);
    settings.SetBoolOption(MotionOption::kImportAmcBaseRInPrerotation, true);
    if (!ReadAmcHeader(*GetMotionFile())) {
        Refuse(7, "File is corrupted", "the header cannot be read");
        return false;
    }
    return true;
}

// Uses the skeleton the ASF import left in the motion state and only borrows it, so no failure
// path destroys it. The motion is read before the animation stack is made, so a motion that cannot
// be read leaves no new stack from here.
bool FbxFileReaderAmc::ReadScene(FbxScene& scene)
{
    FbxIOSettings& settings = Settings();
    FbxAsfSkeleton* skeleton = settings.ImportMotionState().GetAsfSkeleton();
    if (!skeleton) {
        GetStatus().SetError(1, "Cannot read the motion: no ASF skeleton loaded (import the ASF file first)");
        return false;
    }
    const bool baseT = settings.GetBoolOption(MotionOption::kImportAmcBaseTInOffset, true);
    const bool baseR = settings.GetBoolOption(MotionOption::kImportAmcBaseRInPrerotation, true);
    if (!ReadAmcMotion(*GetMotionFile(), scene, *skeleton, baseT, baseR)) {
        Refuse(7, kCorrupted, "the motion cannot be read");
        return false;
    }
    const FbxText takeName = FreeStackName(scene, BaseName());
    // The name is normally free, so this finds nothing and a stack is created. The result of
    // CreateAnimStack is not used; the second lookup decides whether it worked.
    FbxAnimStack* stack = FindStack(scene, takeName.GetChars());
    if (!stack) {
        scene.CreateAnimStack(takeName.GetChars());
        stack = FindStack(scene, takeName.GetChars());
    }
    if (!stack) {
        GetStatus().SetError(1, "Cannot create the animation stack \"%s\"", takeName.GetChars());
        return false;
    }
    // The stack needs a layer to hold the curves, so one is added only when it has none.
    if (stack->GetLayerCount() == 0) {
        FbxAnimLayer* layer = FbxAnimLayer::CreateIn(&scene, "Layer0");
        if (!layer) {
            GetStatus().SetError(1, "Cannot create the animation layer of \"%s\"", takeName.GetChars());
            return false;
        }
        stack->AddMember(layer);
    }
    const bool limits = settings.GetBoolOption(MotionOption::kImportAmcLimits, false);
    FbxNode* parent = scene.GetRootNode();
    if (settings.GetBoolOption(MotionOption::kImportAmcCreateReferenceNode, true) && parent) {
        const char* name = AsfSkeletonName(*skeleton);
        const FbxText referenceName = FbxText(name && *name ? name : "ASF") + ":reference";
        // Looks for the reference node of the ASF import first, so that the motion is merged under
        // the existing skeleton. A new node is made only when none is found.
        FbxNode* reference = parent->FindChildByName(referenceName.GetChars(), true);
        if (!reference) reference = FbxNode::CreateIn(&scene, referenceName.GetChars());
        if (reference) {
            parent->AddChild(reference);
            parent = reference;
        }
    }
    if (parent) MergeAsfNodes(*skeleton, scene, *parent, takeName.GetChars(), limits, baseT, baseR);
    RegisterTake(scene, takeName.GetChars());
    return true;
}

// ---- BVH ----

FbxMotionTextFile* FbxFileReaderBvh::CreateMotionFile() { return CreateBvhFile(&Settings()); }

// The plain reset also ends a skeleton held from an ASF import, so an AMC read after this one
// needs the ASF file again.
bool FbxFileReaderBvh::ReadOptions()
{
    Settings().ImportMotionState().Reset(false);
    if (!ReadBvhHeader(*GetMotionFile())) {
        Refuse(1, kCorrupted, "the header cannot be read");
        return false;
    }
    return true;
}

// The steps follow the order of the file: hierarchy first, motion after it. The nodes are built in
// between, and their names are checked before any motion is read.
bool FbxFileReaderBvh::ReadScene(FbxScene& scene)
{
    FbxMotionTextFile& file = *GetMotionFile();
    if (!ReadBvhHierarchy(file)) {
        Refuse(1, kCorrupted, "the hierarchy cannot be read");
        return false;
    }
    const FbxText baseName = BaseName();
    const bool reference = Settings().GetBoolOption(MotionOption::kImportBvhCreateReferenceNode, true);
    FbxNode* parent = ReferenceParent(scene, reference, "BVH:reference");
    if (!parent || !BuildBvhNodes(file, GetManager(), scene, *parent, baseName.GetChars())) {
        Refuse(1, kCorrupted, "the hierarchy's nodes cannot be built");
        return false;
    }
    // With the reference node switched off, parent is the scene root, so nodes already in the
    // scene take part in the comparison too.
    if (!CheckDuplicateNames(parent)) return false;
    if (!ReadBvhMotion(file)) {
        Refuse(1, kCorrupted, "the motion cannot be read");
        return false;
    }
    RegisterTake(scene, baseName.GetChars());
    return true;
}

// ---- HTR ----

FbxMotionTextFile* FbxFileReaderHtr::CreateMotionFile() { return CreateHtrFile(&Settings()); }

// Resets the motion state as the BVH reader does, including any held skeleton. The reference node
// option is not set here; ReadScene takes it as on when the settings do not have it.
bool FbxFileReaderHtr::ReadOptions()
{
    FbxIOSettings& settings = Settings();
    settings.ImportMotionState().Reset(false);
    settings.SetBoolOption(MotionOption::kImportHtrBaseTInOffset, true);
    settings.SetBoolOption(MotionOption::kImportHtrBaseRInPrerotation, true);
    if (!ReadHtrHeader(*GetMotionFile())) {
        Refuse(1, kCorrupted, "the header cannot be read");
        return false;
    }
    return true;
}

// ParseHtr goes first because both the skeleton and the motion step work on the file object it has
// filled. The take is registered after the motion, and the rest pose comes last, named after the
// parent node.
bool FbxFileReaderHtr::ReadScene(FbxScene& scene)
{
    FbxMotionTextFile& file = *GetMotionFile();
    if (!ParseHtr(file)) {
        Refuse(1, kCorrupted, "the file cannot be read");
        return false;
    }
    const FbxText baseName = BaseName();
    const bool reference = Settings().GetBoolOption(MotionOption::kImportHtrCreateReferenceNode, true);
    FbxNode* parent = ReferenceParent(scene, reference, "HTR:reference");
    if (!parent || !BuildHtrSkeleton(file, GetManager(), scene, *parent, baseName.GetChars())) {
        Refuse(1, kCorrupted, "the skeleton cannot be built");
        return false;
    }
    if (!CheckDuplicateNames(parent)) return false;
    if (!ReadHtrMotion(file, *parent)) {
        Refuse(1, kCorrupted, "the motion cannot be read");
        return false;
    }
    RegisterTake(scene, baseName.GetChars());
    CreateHtrRestPose(file, GetManager(), scene, parent->GetName());
    return true;
}

// ---- Writer base ----

FbxFileWriterMotion::FbxFileWriterMotion(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status)
{
}

// A file that was never written completely is abandoned by FinishFile, so destroying a writer
// halfway does not replace the destination.
FbxFileWriterMotion::~FbxFileWriterMotion()
{
    // Closing here reports nothing: the exporter's status keeps the outcome of the real close.
    if (mFile) FinishFile();
    mFile.reset();
    if (mOwnSettings) mOwnSettings->Destroy();
}

FbxIOSettings& FbxFileWriterMotion::Settings()
{
    FbxIOSettings* settings = OptionsObject();
    if (!settings) {
        if (!mOwnSettings) mOwnSettings = FbxIOSettings::Create(&GetManager(), "IOSRoot");
        settings = mOwnSettings;
    }
    return *settings;
}

bool FbxFileWriterMotion::CreateOutputFile(const char* path)
{
    // The old file is finished while mWritten still describes it. The flag is cleared only
    // afterwards, for the new file.
    if (mFile) {
        FinishFile();
        mFile.reset();
    }
    mWritten = false;
    mFile.reset(CreateMotionFile());
    if (!mFile || !path || !mFile->Open(path, "w")) {
        mFile.reset();
        mFileName = "";
        GetStatus().SetError(1, "Cannot open file \"%s\" for writing", path ? path : "");
        return false;
    }
    mFileName = path;
    return true;
}

// A failed close after a good write sets the error here. After a failed write the status already
// holds its reason and is left alone. A file closed with nothing written and no earlier error gets
// the general message.
bool FbxFileWriterMotion::CloseFile()
{
    if (!mFile) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // FinishFile clears mWritten, so its value must be saved first.
    const bool wasWritten = mWritten;
    const bool written = FinishFile();
    mFile.reset();
    if (!written) {
        // A failed write already said why; a file closed before anything was written says so here.
        if (wasWritten || GetStatus().GetCode() == 0)
            GetStatus().SetError(1, "Cannot write file \"%s\"", mFileName.GetChars());
        mFileName = "";
        return false;
    }
    mFileName = "";
    return true;
}

// Puts the export state in its starting condition. The ASF, BVH and HTR writers call this before
// setting their own defaults; the AMC writer does not.
void FbxFileWriterMotion::WriteOptions() { Settings().ExportMotionState().Reset(true); }

FbxScene* FbxFileWriterMotion::CheckDocument(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(1, "Invalid document handle");
        return nullptr;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return nullptr;
    }
    if (!mFile) {
        GetStatus().SetError(1, "File not opened");
        return nullptr;
    }
    return static_cast<FbxScene*>(document);
}

// Marks the file as written only after the scene went out and the file object reports no write
// error. A failed second write clears the mark of the first, so closing then abandons the file. A
// refused document returns before the flag is touched.
bool FbxFileWriterMotion::WriteDocument(FbxObject* document)
{
    FbxScene* scene = CheckDocument(document);
    if (!scene) return false;
    mWritten = false;
    if (!WriteScene(*scene)) return false;
    if (mFile->HasWriteError()) {
        GetStatus().SetError(1, "Cannot write file \"%s\"", mFileName.GetChars());
        return false;
    }
    mWritten = true;
    return true;
}

// Needs a non-null mFile and leaves the object in place, so callers release it themselves. False
// means abandoned or not closed properly.
bool FbxFileWriterMotion::FinishFile()
{
    // A write that stopped half-way (or never began) must not replace what the destination held.
    if (!mWritten) {
        mFile->Abandon();
        return false;
    }
    mWritten = false;
    return mFile->Close();
}

// Follows the chain of single children down from the scene root and returns the first node whose
// user flag is set. Root, reference, flagged hips gives hips. A node with no child or several
// children before that point ends the search with null, as the choice would not be clear.
FbxObject* FbxFileWriterMotion::FindSkeletonRoot(FbxObject* document)
{
    if (!document || !document->Is(FbxScene::StaticClassId())) return nullptr;
    FbxNode* node = static_cast<FbxScene*>(document)->GetRootNode();
    if (!node || node->GetChildCount() != 1) return nullptr;
    node = node->GetChild(0);
    for (int depth = 0; node && depth <= kMaxTreeDepth; ++depth) {
        if (node->GetUserFlag()) return node;
        if (node->GetChildCount() != 1) return nullptr;
        node = node->GetChild(0);
    }
    return nullptr;
}

// Appends each name holding a space, tab or line break to out, one per line, and returns false if
// there was one: "left hand" is listed, "left_hand" is not. Text already in out is kept. A root
// that is null or not a node passes.
bool FbxFileWriterMotion::CheckNodeNames(FbxObject* root, FbxText& out)
{
    if (!root || !root->Is(FbxNode::StaticClassId())) return true;
    std::vector<FbxNode*> nodes;
    CollectNames(static_cast<FbxNode*>(root), 0, nodes);
    bool clean = true;
    for (FbxNode* node : nodes) {
        const char* name = node->GetName();
        if (std::strpbrk(name, " \t\n")) {
            clean = false;
            out += "\n    ";
            out += name;
        }
    }
    return clean;
}

// ---- Writers ----

FbxMotionTextFile* FbxFileWriterAsf::CreateMotionFile() { return CreateAsfFile(&Settings()); }
FbxMotionTextFile* FbxFileWriterAmc::CreateMotionFile() { return CreateAmcFile(&Settings()); }
FbxMotionTextFile* FbxFileWriterBvh::CreateMotionFile() { return CreateBvhFile(&Settings()); }
FbxMotionTextFile* FbxFileWriterHtr::CreateMotionFile() { return CreateHtrFile(&Settings()); }

// The base call comes first to reset the state, then the defaults replace earlier settings.
// Callers that want other values must set them after this.
void FbxFileWriterAsf::WriteOptions()
{
    FbxFileWriterMotion::WriteOptions();
    FbxIOSettings& settings = Settings();
    settings.SetBoolOption(MotionOption::kExportFromGlobalPosition, false);
    settings.SetBoolOption(MotionOption::kExportAsfTranslation, false);
    settings.SetBoolOption(MotionOption::kExportAsfFrameRateUsed, true);
    settings.SetBoolOption(MotionOption::kExportAsfFrameRange, false);
    settings.SetBoolOption(MotionOption::kExportAsfWriteDefaultAsBaseTR, false);
}

void FbxFileWriterAmc::WriteOptions()
{
    // As the AMC reader: the skeleton the ASF writer left stays for this write.
    FbxIOSettings& settings = Settings();
    // Takes the place of the base class call, whose plain reset would drop the skeleton.
    ResetKeepingSkeleton(settings.ExportMotionState());
    settings.SetBoolOption(MotionOption::kExportFromGlobalPosition, false);
    settings.SetBoolOption(MotionOption::kExportAmcTranslation, false);
    settings.SetBoolOption(MotionOption::kExportAmcFrameRateUsed, true);
    settings.SetBoolOption(MotionOption::kExportAmcFrameRange, false);
}

void FbxFileWriterBvh::WriteOptions()
{
    FbxFileWriterMotion::WriteOptions();
    FbxIOSettings& settings = Settings();
    settings.SetBoolOption(MotionOption::kExportBvhTranslation, false);
    settings.SetBoolOption(MotionOption::kExportFromGlobalPosition, false);
}

void FbxFileWriterHtr::WriteOptions()
{
    FbxFileWriterMotion::WriteOptions();
    Settings().SetBoolOption(MotionOption::kExportFromGlobalPosition, false);
}

// WriteDocument has already checked that a file is open, so GetMotionFile can be dereferenced here
// and in the writers below.
bool FbxFileWriterAsf::WriteScene(FbxScene& scene) { return WriteAsfScene(*this, *GetMotionFile(), scene); }
bool FbxFileWriterAmc::WriteScene(FbxScene& scene) { return WriteAmcScene(*this, *GetMotionFile(), scene); }
bool FbxFileWriterBvh::WriteScene(FbxScene& scene) { return WriteBvhScene(*this, *GetMotionFile(), scene); }
bool FbxFileWriterHtr::WriteScene(FbxScene& scene) { return WriteHtrScene(*this, *GetMotionFile(), scene); }

// Returns -1 when there is no curve or the curve has no key data behind it, and otherwise what
// KeyAddParts returns. Each key gets automatic tangents, and the one weight is passed for both
// weight arguments. last goes through to the curve untouched.
int32_t AddMotionKey(FbxAnimCurve* curve, FbxTickTime time, float value, int32_t* last, uint32_t interpolation,
                     float weight)
{
    KFCurve* kernel = curve != nullptr ? curve->GetKFCurve() : nullptr;
    if (kernel == nullptr) return -1;
    return kernel->KeyAddParts(time.Get(), value, interpolation, kFbxKeyTangentAuto, 0.0f, 0.0f, 0, weight, weight,
                               0.0f, 0.0f, last);
}

} // namespace Tessarine::fbx
