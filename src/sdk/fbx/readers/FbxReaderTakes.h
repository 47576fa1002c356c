#pragma once
// The takes of FBX 7, 6 and 5 files.
//
// FBX 7 files keep their animation as ordinary objects (stacks, layers, curve nodes, curves) that the objects pass
// reads; their "Takes" section only binds the selected take records to the stacks of the same name (ReadTakes, with
// the FBX 7 reader in FbxFileReader7.h).
//
// FBX 6 and 5 files keep the animation inside the "Takes" section: one block per take, one block per animated
// object, and in it "Channel" blocks in the legacy channel form. The readers below make the stack and layers of
// each take, read every object's channels through the legacy channel tree and move the keys into curve nodes and
// curves. A take may live in a separate ".tak" file next to the FBX file. Time warps are resolved through the
// table of the take being read, held by the take reader (never by state shared between reads).
//
// The FBX 6 and FBX 5 readers own one FbxTakeReader each, next to their FbxReaderContext6, and call ReadTakes6 or
// ReadTakes5 after the connections.

#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxDocument;
class FbxFieldFile;
class FbxObject;
class FbxObjectProperty;
class FbxNode;
class FbxScene;
class FbxSortedNameTable;
class FbxTakeRecord;
struct FbxReaderContext6;

// The time warps of one take as the scene keeps them after the read: FBX 6 maps each id to the time-warp curve made
// from it; FBX 5 keeps the legacy time-warp channels themselves (owned by the set).
struct FbxTakeTimeWarpSet {
    FbxText takeName;
    std::map<int32_t, FbxAnimCurve*> curves;
    FbxTimeWarpTable channels;
};

// The state of the take readers of one FBX 6 or FBX 5 read.
class FbxTakeReader {
public:
    // The context gives the container, status, settings and the object-name table; the take list is the one the
    // header pre-read built (not owned; null reads no take).
    FbxTakeReader(FbxReaderContext6& context, FbxDynArray<FbxTakeRecord*>* takes);
    ~FbxTakeReader();
    FbxTakeReader(const FbxTakeReader&) = delete;
    FbxTakeReader& operator=(const FbxTakeReader&) = delete;

    FbxReaderContext6& Context() const { return *mContext; }
    FbxDynArray<FbxTakeRecord*>* Takes() const { return mTakes; }
    // The base layer of the take being read.
    FbxAnimLayer* CurrentLayer() const { return mCurrentLayer; }
    void SetCurrentLayer(FbxAnimLayer* layer) { mCurrentLayer = layer; }
    // FBX 6: the time-warp channels of the take being read (id -> channel), which "TimeWarpID" values resolve in.
    FbxTimeWarpTable& TimeWarpTable() { return mTimeWarpTable; }
    // The time-warp sets of the takes read, in reading order (a take read twice has two).
    int32_t GetTimeWarpSetCount() const { return static_cast<int32_t>(mTimeWarpSets.size()); }
    FbxTakeTimeWarpSet* GetTimeWarpSet(int32_t index) const;
    // A new set under the take's import name; it becomes the current set.
    FbxTakeTimeWarpSet* AddTimeWarpSet(const char* takeName);
    FbxTakeTimeWarpSet* CurrentTimeWarpSet() const { return mCurrentSet; }
    // The first take record of that name (byte-wise), null for an empty name or none.
    FbxTakeRecord* FindTakeRecord(const char* name) const;

private:
    FbxReaderContext6* mContext;
    FbxDynArray<FbxTakeRecord*>* mTakes;
    FbxAnimLayer* mCurrentLayer = nullptr;
    FbxTimeWarpTable mTimeWarpTable;
    std::vector<FbxTakeTimeWarpSet*> mTimeWarpSets;
    FbxTakeTimeWarpSet* mCurrentSet = nullptr;
};

// ---- FBX 6 ----

// Reads the "Takes" section of the context's container for the selected take records; then sets the document's
// "ActiveAnimStackName" from the option "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name" when a take of that
// name was read. False when a selected take failed; true otherwise (and for documents that are not scenes).
bool ReadTakes6(FbxTakeReader& reader, FbxDocument* document);
// One take whose block is current: its stack (reused when the scene has one of that name) and base layer, its
// content from the ".tak" file it names or from the block, its import offset. An earlier code 7 of the status is
// put back afterwards.
bool ReadTake6(FbxTakeReader& reader, FbxScene* scene, FbxTakeRecord& record);
// The take's layer names, time warps, thumbnail and object blocks from the current block of the file; true.
bool ReadTakeContent6(FbxTakeReader& reader, FbxFieldFile& file, FbxScene* scene, FbxAnimStack* stack,
                      FbxTakeRecord& record);
void ReadLayerNames6(FbxFieldFile& file, FbxTakeRecord& record);
void ReadTimeWarps6(FbxTakeReader& reader, FbxFieldFile& file, FbxTakeTimeWarpSet& set, FbxScene* scene);
// Enters the channel in the reader's table and makes a time-warp curve in the scene that takes over its keys.
void CreateTimeWarp6(FbxTakeReader& reader, int32_t id, FbxChannelNodeRef node, FbxTakeTimeWarpSet& set,
                     FbxScene* scene);
// The "Channel" fields of the current block onto the object's properties ("Transform" holds "T", "R", "S").
void ReadTakeChannels6(FbxTakeReader& reader, FbxFieldFile& file, FbxObject* object, FbxAnimStack* stack,
                       bool transform);
// The current "Channel" field into the property's curve nodes: its own content into the base layer, its legacy
// layers 1, 2 ... into the stack's layers of the same index (made when missing).
void ReadChannelLayers6(FbxTakeReader& reader, FbxFieldFile& file, FbxObjectProperty& property, FbxAnimStack* stack);
// Mode 1 shifts the keys of the scene's nodes by the offset; any other mode moves the earliest key of the base layer
// to the offset (nothing when there is no key). True.
bool ApplyTakeImportOffset6(FbxScene* scene, FbxAnimStack* stack, int32_t mode, FbxTickTime offset);

// Moves a legacy channel into a curve node: with channelCount 1 the channel's own curve goes to channel 0, else its
// children's curves go to channels 0, 1 ... (no more than it has children). Each such channel gets the legacy
// default value and its keys and extrapolation (into its first curve, made when missing and the legacy curve has
// keys). A channel whose legacy curve is missing is left as it is: its value and any keys its curve holds stay. A
// time warp of the channel found in the table connects the set's time-warp curve to the curve node, even when no
// channel moves. The legacy curves taken (null where missing) are appended to curves when it is given.
void TransferLegacyCurves(std::vector<KFCurve*>* curves, FbxChannelNodeRef legacy, uint32_t channelCount,
                          FbxAnimCurveNode* curveNode, const FbxTakeTimeWarpSet* set, const FbxTimeWarpTable* table);
// The same operation under the name the take reader's callers know.
inline constexpr auto& TransferLegacyChannels = TransferLegacyCurves;

// ---- FBX 5 ----

// As ReadTakes6 with the FBX 5 take reader.
bool ReadTakes5(FbxTakeReader& reader, FbxDocument* document);
// One take: always a new stack and a new base layer "Layer0"; the content from the ".tak" file or the block; the
// import offset. An earlier code 7 of the status is put back afterwards.
bool ReadTake5(FbxTakeReader& reader, FbxScene* scene, FbxTakeRecord& record);
// False when the scene has no stack of the record's import name or it has no layer.
bool ReadTakeContent5(FbxTakeReader& reader, FbxFieldFile& file, FbxScene* scene, FbxTakeRecord& record);
void ReadTimeWarps5(FbxTakeReader& reader, FbxFieldFile& file, FbxTakeTimeWarpSet& set);
// Every "Channel" of the current block into a temporary tree, applied to each property of the object.
void ReadObjectChannels5(FbxTakeReader& reader, FbxFieldFile& file, FbxObject* object);
void ReadChannelTree5(FbxTakeReader& reader, FbxFieldFile& file, FbxChannelNodeRef parent);
// The channel of the tree named after the property (at any depth, ignoring case) gives the property its value and,
// unless defaultsOnly, its keys in the reader's current layer.
void ApplyChannelToProperty(FbxTakeReader& reader, FbxChannelNodeRef tree, FbxObjectProperty& property,
                            bool defaultsOnly);
// Mode 1 shifts by the import offset; any other mode moves the earliest key of every layer of the stack to it
// (nothing when there is no key). The record's local span moves with the keys. True.
bool ApplyTakeImportOffset5(FbxScene* scene, FbxTakeRecord& record);

// ---- FBX 5 legacy layout: the node hierarchy from names ----
// Model records of legacy-layout FBX 5 files name their children, their clusters' links and their look-at and
// up-vector targets by name only. After the models are read these are resolved against the context's models table
// (model name -> node). The look-at and up-vector tables map a target model name to the node that names it; the FBX
// 5 model reader fills them. Nothing happens for files of the current layout. True.
bool ResolveLegacyHierarchy(FbxReaderContext6& context, FbxNode* root, FbxSortedNameTable& lookAtTable,
                            FbxSortedNameTable& upVectorTable);
// Every stored child name found in the models table makes that model a child of the naming node (nodes in name
// order, a later one taking a child over); nodes left without a parent go below the root.
void ResolveNodeParents(FbxReaderContext6& context, FbxNode* root);
// Each cluster of the first skin of every node below and at the node that has no link yet gets the link (and
// associate model) its stored names find among the root's descendants: the names of FBX 5 links, and of the "Link"
// fields that FBX 6 and 7 geometry records embed (their "Model::" left off).
void ResolveClusterLinks(FbxNode* root, FbxNode* node);
void ResolveLookAtTargets(FbxNode* root, FbxSortedNameTable& lookAtTable);
void ResolveUpVectorTargets(FbxNode* root, FbxSortedNameTable& upVectorTable);

} // namespace Tessarine::fbx
