/*
 * Turns an optical marker file into scene content: a node with an optical marker for each marker,
 * all under one parent node, with translation and occlusion keyed on every imported frame. An open
 * call supplies the file object that does the format's parsing, and GetReadOptions passes its
 * header's start, frame count and rate to the IO settings. Read checks the document, runs that
 * option pass if the open file has not had it, and calls ReadInto. ReadInto takes the values back
 * from the settings, so changes made there between the two calls take effect. It reads names and
 * frames completely before it creates the first node.
 */
#include "sdk/fbx/motion/FbxFileReaderOptical.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxUniqueNameTable.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <string>

namespace Tessarine::fbx {

namespace {

// GetReadOptions fills these three from the header. ReadInto then reads the start and the count
// back, while the rate reaches it as the settings' import frame period.
constexpr const char* kOptImportStart = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
constexpr const char* kOptImportFrameCount = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
constexpr const char* kOptImportFrameRate = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
// The switches from here on count as true when the settings give no value or when there are no
// settings.
constexpr const char* kOptActorPrefix = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionActorPrefix";
constexpr const char* kOptRenameDuplicates = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionRenameDuplicateNames";
constexpr const char* kOptExactZero = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionExactZeroAsOccluded";
constexpr const char* kOptLastValid = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos";
constexpr const char* kOptAsSegments = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments";

// Used on both sides of a key, by the run append and by the single-key path alike, so both give a
// curve the same weights.
constexpr float kOpticalKeyWeight = 0.333333f;

// The read's working data, released on every path.
struct OpticalReadState {
    // Index i is the marker of entry i in a frame and of nodes[i]; the three lists must stay in
    // step.
    std::vector<FbxText> names;
    // Frames as read, four floats per entry: the key values of x, y and z (in scene units) and of the occlusion;
    // each frame holds exactly its entries.
    std::vector<std::vector<float>> frames;
    // The named markers come first, then the unnamed extras, in the order of a frame's entries.
    std::vector<FbxNode*> nodes;
    // Stays null until all marker nodes exist.
    FbxNode* parent = nullptr;

    // Marker nodes go before the parent, because they may already be its children and the list
    // must not be walked after the parent has gone. Clearing the list and the pointer makes a
    // second call do nothing.
    void DestroyNodes()
    {
        for (FbxNode* node : nodes)
            if (node != nullptr) node->Destroy(true);
        nodes.clear();
        if (parent != nullptr) parent->Destroy(true);
        parent = nullptr;
    }
};

// The first stack of that exact name wins; null when the scene lists none.
FbxAnimStack* FindStackByName(FbxScene* scene, const char* name)
{
    for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
        FbxObject* object = scene->GetAnimStack(i);
        if (object != nullptr && object->Is(FbxAnimStack::StaticClassId()) && FbxText(object->GetName()) == name)
            return static_cast<FbxAnimStack*>(object);
    }
    return nullptr;
}

// Null and objects of another class both give null, and the keying below skips such a channel.
FbxAnimCurve* AsCurve(FbxObject* object)
{
    return object != nullptr && object->Is(FbxAnimCurve::StaticClassId()) ? static_cast<FbxAnimCurve*>(object)
                                                                          : nullptr;
}

} // namespace

// The short name later starts the parent node's name in ReadInto.
FbxFileReaderOptical::FbxFileReaderOptical(FbxManager& manager, int readerId, FbxErrorState* status,
                                           const char* description, const char* shortName)
    : FbxFileReader(manager, readerId, status), mDescription(description), mShortName(shortName)
{
}

// Closes the file directly instead of through CloseFile, which would set an error when nothing is
// open.
FbxFileReaderOptical::~FbxFileReaderOptical()
{
    if (mFile != nullptr) mFile->Close();
    mFile.reset();
}

// Only makes and opens the file object; the reader's own state and status are left to the caller.
// An object that fails to open is released on return.
std::unique_ptr<FbxMarkerMotionFile> FbxFileReaderOptical::OpenStream(const char* path)
{
    std::unique_ptr<FbxMarkerMotionFile> file = NewMarkerFile();
    if (file == nullptr || path == nullptr || !file->Open(path, ReadMode())) return nullptr;
    return file;
}

// The old file is closed before the new one is tried, so a failed open leaves the reader with no
// file. The path is kept because the take is named after it.
bool FbxFileReaderOptical::OpenFileName(const char* fileName)
{
    if (mFile != nullptr) CloseFile();
    mFile = OpenStream(fileName);
    if (mFile == nullptr) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mPath = fileName;
    mOptionsRead = false;
    return true;
}

// Null data is accepted only with size zero. No copy of the bytes is made here. The name stands in
// for a path: it names the take, and a null one leaves that name empty.
bool FbxFileReaderOptical::OpenMemory(const void* data, size_t size, const char* name)
{
    if (mFile != nullptr) CloseFile();
    std::unique_ptr<FbxMarkerMotionFile> file = NewMarkerFile();
    if (file == nullptr || (data == nullptr && size > 0) || !file->OpenMemory(data, size)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mFile = std::move(file);
    mPath = name != nullptr ? name : "";
    mStreamName = "";
    // Every open resets this, since the start, count and rate in the settings belong to the file
    // before.
    mOptionsRead = false;
    return true;
}

// Reads the stream to its end in pieces of 65536 bytes, closes it and goes on as a memory file.
bool FbxFileReaderOptical::OpenStream(FbxStream* stream, void* streamData)
{
    if (stream == nullptr || !stream->Open(streamData)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mStreamBytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        const size_t got = stream->Read(chunk, sizeof chunk);
        // A count larger than the buffer, such as a negative result turned into size_t, ends the
        // loop too; inserting it would read past the end of chunk.
        if (got == 0 || got > sizeof chunk) break;
        mStreamBytes.insert(mStreamBytes.end(), chunk, chunk + got);
    }
    stream->Close();
    // The bytes stay with the reader for as long as the file object reads them.
    const bool opened = OpenMemory(mStreamBytes.data(), mStreamBytes.size(), "stream");
    // Has to follow OpenMemory, which empties mStreamName. Only the name used in refusals changes;
    // mPath stays "stream", and the take is named from that.
    if (opened && stream->GetFileName()) mStreamName = stream->GetFileName();
    return opened;
}

// Needs the file still open to tell where reading stopped; with none it reports an empty place.
// The local name must live until SetRefusal returns, as the place is given its characters.
void FbxFileReaderOptical::Refuse(const char* what)
{
    // A stream's name as it gives it, a path's file name without its folder.
    const FbxText name = mStreamName.IsEmpty() ? FbxPathTools::GetFileName(mPath.GetChars()) : mStreamName;
    FbxPlace place = mFile ? mFile->ReadPlace() : FbxPlace();
    place.file = name.GetChars();
    GetStatus().SetRefusal(1, "File is corrupted (or invalid)", place, what);
}

// Closing with nothing open is an error, so the open functions test mFile before they call this.
bool FbxFileReaderOptical::CloseFile()
{
    if (mFile == nullptr) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    mFile->Close();
    mFile.reset();
    mPath = "";
    mStreamName = "";
    return true;
}

// The parse argument has no effect. ReadInto calls ReadHeader again on the same file object, so a
// format's ReadHeader must give the same answer when called twice.
bool FbxFileReaderOptical::GetReadOptions(bool parse)
{
    (void)parse;
    if (mFile == nullptr) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    int32_t markers = 0, frames = 0;
    FbxTickTime start(0);
    double rate = 0.0, unit = 1.0;
    if (!mFile->ReadHeader(markers, start, frames, rate, unit)) {
        Refuse("the header cannot be read");
        return false;
    }
    mOptionsRead = true;
    // Without settings the values are dropped here, and ReadInto falls back on the header it reads
    // itself.
    if (FbxIOSettings* settings = IOSettingsObject()) {
        settings->SetTimeOption(kOptImportStart, start);
        settings->SetIntOption(kOptImportFrameCount, frames);
        settings->SetDoubleOption(kOptImportFrameRate, rate);
    }
    SetDefaultOptions();
    return true;
}

// The document is checked before the file is touched, and the class check is what makes the cast
// to FbxScene valid.
bool FbxFileReaderOptical::Read(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    if (mFile == nullptr) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // A caller that reads without asking for the options first (the importer does so for these formats) still
    // gets the file's start, frame count and rate, not the options' empty defaults.
    if (!mOptionsRead && !GetReadOptions(false)) return false;
    return ReadInto(static_cast<FbxScene*>(document));
}

// Every refusal comes before the parent is attached to the scene root, and it destroys the nodes
// made so far. Later shortfalls, such as a missing stack or layer, do not fail the read.
bool FbxFileReaderOptical::ReadInto(FbxScene* scene)
{
    // Names the stage in progress. The lambda holds it by reference, so it must be set before a
    // stage's first possible failure for the message to fit.
    const char* step = "the header cannot be read";
    auto corrupted = [this, &step](OpticalReadState& state) {
        state.DestroyNodes();
        Refuse(step);
        return false;
    };
    OpticalReadState state;

    int32_t markerCount = 0, fileFrames = 0;
    FbxTickTime headerStart(0);
    double rate = 0.0, unitFactor = 1.0;
    if (!mFile->ReadHeader(markerCount, headerStart, fileFrames, rate, unitFactor) || markerCount < 0
        || fileFrames < 0)
        return corrupted(state);
    // A file without markers is read successfully and leaves the scene as it was: no parent node,
    // no take, no active stack name.
    if (markerCount == 0) return true;

    FbxIOSettings* settings = IOSettingsObject();
    // The settings may shorten the import but not lengthen it. With 120 frames in the file, 50
    // reads the first 50, 500 becomes 120 and -1 becomes 0; a corrected count is written back for
    // the caller.
    int64_t n = settings ? settings->GetIntOption(kOptImportFrameCount, fileFrames) : fileFrames;
    if (n > fileFrames || n < 0) {
        n = std::max<int64_t>(0, std::min<int64_t>(n, fileFrames));
        if (settings) settings->SetIntOption(kOptImportFrameCount, int(n));
    }
    const FbxTickTime start = settings ? settings->GetTimeOption(kOptImportStart, headerStart) : headerStart;
    FbxTickTime period;
    // With settings their period decides, even if it differs from the header's rate. Without them
    // a rate of 120 gives 1/120 second, and a zero or negative rate gives 1/30.
    if (settings != nullptr) {
        period = settings->GetImportFramePeriod();
    } else {
        period.SetSecondsDouble(rate > 0.0 ? 1.0 / rate : 1.0 / 30.0);
    }
    const bool actorPrefix = settings ? settings->GetBoolOption(kOptActorPrefix, true) : true;
    const bool renameDuplicates = settings ? settings->GetBoolOption(kOptRenameDuplicates, true) : true;
    const bool exactZero = settings ? settings->GetBoolOption(kOptExactZero, true) : true;
    const bool lastValid = settings ? settings->GetBoolOption(kOptLastValid, true) : true;
    const bool asSegments = settings ? settings->GetBoolOption(kOptAsSegments, true) : true;

    // Names: the file appends one per declared marker as it reads them, so a declared count the data does not
    // back never sizes memory.
    step = "the marker names cannot be read";
    // The count must match exactly: 40 declared markers with 39 names are refused. The cast is
    // sound because negative counts were turned away above.
    if (!mFile->ReadMarkerNames(state.names, actorPrefix) || state.names.size() != size_t(markerCount))
        return corrupted(state);
    step = "a frame cannot be read";

    if (renameDuplicates) {
        // Names compare without regard to case; a repeated one gets a number. A name the table refuses (too long)
        // stays as it is and the duplicate check below decides.
        FbxUniqueNameTable table(8, 64);
        std::string report;
        for (size_t i = 0; i < state.names.size(); ++i) {
            FbxText& name = state.names[i];
            // The key is the marker's index plus one, so NameOfKey gives back the name the table
            // settled on for this very marker.
            const int32_t key = int32_t(i) + 1;
            if (!table.Add(name.GetChars(), key)) continue;
            const char* unique = table.NameOfKey(key);
            if (unique != nullptr && name != unique) {
                // The old name is copied first, because the report needs it after the assignment
                // has overwritten it.
                const FbxText old = name;
                name = unique;
                report += old.GetChars();
                report += "  -->  ";
                report += name.GetChars();
                report += "\n";
            }
        }
        // All renames go into one warning, one line each; without a rename nothing is posted.
        if (!report.empty()) {
            report.insert(0, "Some objects have been renamed due to naming conflicts:\n");
            PostInterchangeWarning(&GetManager(), report.c_str());
        }
    }

    // Frames, each read into one buffer grown as its entries are read, then kept as the values its keys take.
    size_t extra = 0;
    // The running time and counter serve ReadFrame only; key times are worked out later from the
    // start and the period.
    FbxTickTime time = start;
    int32_t counter = 0;
    uint64_t entries = 0;
    FbxMarkerFrame frame;
    for (int64_t f = 0; f < n; ++f) {
        frame.clear();
        if (!mFile->ReadFrame(frame, markerCount, time, counter, period, exactZero)) return corrupted(state);
        // Keeps the widest surplus: with 40 markers and frames of 40, 42 and 41 entries, extra
        // ends at 2.
        if (frame.size() > size_t(markerCount)) extra = std::max(extra, frame.size() - size_t(markerCount));
        entries += frame.size();
        std::vector<float> values(frame.size() * 4);
        // Points at the last kept frame, so it is taken anew for each frame: the push_back below
        // may move the elements. That frame holds positions already carried forward, so a marker
        // seen in frame 3 and occluded in 4 to 6 keeps frame 3's position throughout.
        const std::vector<float>* previous = lastValid && !state.frames.empty() ? &state.frames.back() : nullptr;
        for (size_t i = 0; i < frame.size(); ++i) {
            float* at = &values[i * 4];
            // An occluded entry keeps the last position read for the marker.
            if (previous != nullptr && frame[i].w == 1.0 && i * 4 < previous->size()) {
                // Three floats only: these are already in scene units and must not be scaled
                // again, and the occlusion value still comes from the current frame.
                std::copy_n(previous->data() + i * 4, 3, at);
            } else {
                at[0] = float(frame[i].x * unitFactor);
                at[1] = float(frame[i].y * unitFactor);
                at[2] = float(frame[i].z * unitFactor);
            }
            at[3] = float(frame[i].w);
        }
        state.frames.push_back(std::move(values));
    }
    if (!mFile->ReadComplete()) return corrupted(state);
    step = "a few wide frames would key far more markers than the file holds entries";

    // Every marker is keyed on every frame, also where a frame lacks its entry: a file whose few wide frames
    // would make far more keys than the entries it holds is refused rather than allowed to multiply memory.
    const uint64_t cells = (uint64_t(markerCount) + extra) * uint64_t(state.frames.size());
    if (cells > 16 * entries + 65536) return corrupted(state);
    step = "the markers' nodes cannot be made";

    // Nodes: the named markers, then the unnamed extras.
    auto makeMarkerNode = [&](const char* name) {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        if (node == nullptr) return false;
        // Listed before the marker is made, so a failure further down still gets this node
        // destroyed.
        state.nodes.push_back(node);
        FbxMarker* marker = FbxMarker::CreateIn(scene, "");
        if (marker == nullptr) return false;
        marker->SetMarkerType(FbxMarker::eOptical);
        node->SetNodeAttribute(marker);
        // The attribute's connection can fail (its list cannot grow): a node without its marker is not kept.
        return node->GetNodeAttribute() == marker;
    };
    for (const FbxText& name : state.names)
        if (!makeMarkerNode(name.GetChars())) return corrupted(state);
    // Numbering goes on from the declared markers: with 40 of them and two extras the names are
    // *Unnamed_41 and *Unnamed_42.
    for (size_t i = 0; i < extra; ++i) {
        std::string name = "*Unnamed_";
        name += std::to_string(int64_t(markerCount) + 1 + int64_t(i));
        if (!makeMarkerNode(name.c_str())) return corrupted(state);
    }

    FbxText parentName = mShortName;
    // The segments option changes nothing but this suffix.
    parentName += asSegments ? ":optical" : ":reference";
    state.parent = FbxNode::CreateIn(scene, parentName.GetChars());
    if (state.parent == nullptr) return corrupted(state);
    // Unlike a marker node, the parent is kept even if its attribute cannot be made.
    if (FbxOpticalReference* reference = FbxOpticalReference::CreateIn(scene, ""))
        state.parent->SetNodeAttribute(reference);
    for (FbxNode* node : state.nodes) state.parent->AddChild(node);
    step = "two markers have one name";

    {
        // Checks the names the nodes actually carry, extras included, so it also catches a marker
        // in the file that bears an extra's name. The pointers are borrowed from the nodes.
        std::vector<const char*> nodeNames;
        nodeNames.reserve(state.nodes.size());
        for (FbxNode* node : state.nodes) nodeNames.push_back(node->GetName());
        FbxText clashes = "Duplicate names found in ";
        clashes += FbxPathTools::GetFileName(mPath.GetChars(), true);
        clashes += ":";
        if (!AppendNameClashes(nodeNames.data(), int(nodeNames.size()), clashes)) return corrupted(state);
    }
    // Attached only now, after the last check that can refuse the file.
    scene->GetRootNode()->AddChild(state.parent);

    // Animation: every frame keyed on every marker.
    const FbxText takeName = FbxPathTools::GetFileName(mPath.GetChars(), false);
    // A stack of the take's name is reused, so its curves may already hold keys. A new stack is
    // looked up again and used only if the scene lists it under that name; otherwise the nodes
    // stay without animation.
    FbxAnimStack* stack = FindStackByName(scene, takeName.GetChars());
    if (stack == nullptr && FbxAnimStack::CreateIn(scene, takeName.GetChars()) != nullptr)
        stack = FindStackByName(scene, takeName.GetChars());
    if (stack != nullptr) {
        FbxAnimLayer* layer = stack->GetLayerCount() > 0 ? stack->GetLayer(0) : nullptr;
        if (layer == nullptr) {
            layer = FbxAnimLayer::CreateIn(scene, "Layer0");
            if (layer != nullptr) stack->AddMember(layer);
        }
        if (layer != nullptr) {
            // Every marker's curves are opened first, then keyed frame by frame: each frame is read once, in
            // order, and each key appended to its curve with the attribute built once for the curve.
            const int32_t keyCount = int32_t(state.frames.size());
            // One channel of one marker. The kernel takes whole runs of keys; last is handed to
            // AddMotionKey from call to call and so must be kept per curve.
            struct MarkerCurve {
                FbxAnimCurve* curve = nullptr;
                KFCurve* kernel = nullptr;
                int32_t last = 0;
            };
            // Four slots per marker, X, Y, Z and occlusion, the same layout as a kept frame, so m
            // * 4 + c finds both the curve and its value.
            std::vector<MarkerCurve> curves(state.nodes.size() * 4);
            // The first is cubic, for the translation; the second is constant, so occlusion holds
            // its value until the next key instead of blending.
            KFCurveKeyAttr attributes[2] = {*KFCurveGetDefaultAttr(), *KFCurveGetDefaultAttr()};
            for (int k = 0; k < 2; ++k)
                KFCurve::KeyAttrBuild(attributes[k], k == 0 ? kFbxKeyInterpolationCubic : kFbxKeyInterpolationConstant,
                                      kFbxKeyTangentAuto, 0.0f, 0.0f, 0, kOpticalKeyWeight, kOpticalKeyWeight, 0.0f,
                                      0.0f);
            for (size_t m = 0; m < state.nodes.size(); ++m) {
                FbxNode* node = state.nodes[m];
                MarkerCurve* marker = &curves[m * 4];
                static const char* const kChannels[3] = {"X", "Y", "Z"};
                for (int c = 0; c < 3; ++c)
                    marker[c].curve = AsCurve(node->LclTranslation.GetCurve(layer, node->LclTranslation.GetNameChars(),
                                                                            kChannels[c], true));
                auto* attribute = static_cast<FbxMarker*>(node->GetNodeAttribute());
                // A node without its attribute gets no keys at all, translation included.
                if (attribute == nullptr) {
                    for (int c = 0; c < 3; ++c) marker[c].curve = nullptr;
                    continue;
                }
                FbxObjectProperty occlusion = attribute->GetOcclusionProperty();
                if (occlusion.IsValid())
                    marker[3].curve = AsCurve(occlusion.GetCurve(layer, occlusion.GetNameChars(), nullptr, true));
                for (int c = 0; c < 4; ++c) {
                    if (marker[c].curve == nullptr) continue;
                    marker[c].curve->ResizeKeyBuffer(keyCount);
                    // Paired with the KeyModifyEnd loop after the keying; both go by a non-null
                    // curve, so the pointers must not change in between.
                    marker[c].curve->KeyModifyBegin();
                    marker[c].kernel = marker[c].curve->GetKFCurve();
                }
            }
            // In runs of frames that stay in the caches, marker by marker and curve by curve, each run of keys
            // appended at once.
            static const float kMissing[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            constexpr int32_t kRun = 64;
            float run[kRun];
            // 150 frames make runs of 64, 64 and 22 keys, starting at frames 0, 64 and 128.
            for (int32_t first = 0; first < keyCount; first += kRun) {
                const int32_t count = std::min(keyCount - first, kRun);
                const FbxTickTime runStart = start + FbxTickTime(period.Get() * first);
                for (size_t m = 0; m < state.nodes.size(); ++m) {
                    for (int c = 0; c < 4; ++c) {
                        MarkerCurve& key = curves[m * 4 + c];
                        if (key.curve == nullptr) continue;
                        for (int32_t i = 0; i < count; ++i) {
                            const std::vector<float>& read = state.frames[size_t(first + i)];
                            // Frames hold whole groups of four, so testing the first float covers
                            // all channels. A frame of 3 entries has 12 floats: marker 2 starts at
                            // 8 and is read, marker 3 at 12 is missing and is keyed at the origin
                            // as occluded.
                            run[i] = m * 4 < read.size() ? read[m * 4 + size_t(c)] : kMissing[c];
                        }
                        // Without a kernel, or on a negative answer, the same values and times go
                        // through AddMotionKey one by one.
                        if (key.kernel != nullptr &&
                            key.kernel->KeyAppendRun(runStart.Get(), period.Get(), run, count, attributes[c < 3 ? 0 : 1]) >= 0)
                            continue;
                        // A curve that holds keys already (a take read before) gets its keys put in place.
                        for (int32_t i = 0; i < count; ++i)
                            AddMotionKey(key.curve, start + FbxTickTime(period.Get() * (first + i)), run[i], &key.last,
                                         c < 3 ? kFbxKeyInterpolationCubic : kFbxKeyInterpolationConstant,
                                         kOpticalKeyWeight);
                    }
                }
            }
            for (const MarkerCurve& key : curves)
                if (key.curve != nullptr) key.curve->KeyModifyEnd();
        }

        // The take ends on the last key, not one period after it: 100 frames of 0.01 second
        // starting at 0 end at 0.99. With no frames it ends where it starts.
        const FbxTickTime end = n > 0 ? start + FbxTickTime(period.Get() * (n - 1)) : start;
        FbxTakeRecord take;
        take.name = takeName;
        take.localTimeSpan = FbxTickTimeSpan(start, end);
        take.referenceTimeSpan = FbxTickTimeSpan(start, end);
        scene->StoreTakeRecord(take);
    }
    scene->ActiveAnimStackName.SetText(takeName.GetChars());
    // A time mode of zero leaves the scene's own mode untouched.
    if (settings != nullptr && settings->ImportMotionState().GetTimeMode() != 0)
        if (FbxGlobalSettings* global = scene->GetGlobalSettings())
            global->WriteTimeMode(settings->ImportMotionState().GetTimeMode());
    return true;
}

} // namespace Tessarine::fbx
