/*
 * Finds bright areas in each frame as boxes and follows them from frame to frame, with the lists,
 * their counts and the dispatch sizes all staying on the GPU. Detect reduces the image to a
 * pyramid of boxes, gathers the coarsest level into a list and merges overlaps; Match pairs that
 * list with the previous frame's and replaces it with the continued and new tracks; Visualise
 * draws the result and Publish writes the locations. The four steps run in this order and hand
 * over through m_blobs and m_blobCount, which become the previous pair when the next Detect
 * starts. Lists are borrowed from the frame cache and must be given back.
 */
#include "fwd/video/VideoBlobTrackerNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <initializer_list>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoBlobTrackerNodeListed =
        Scenegraph::ListParameterTable("VideoBlobTrackerNode", kVideoBlobTrackerNodeParameters);

} // namespace

using namespace VideoFilterSupport;

namespace {

namespace Gpu = Platform::Gpu;

// One effect for all trackers: the first node that needs it creates it through TakeShared, and
// each node gives up its own reference in its destructor.
BaseShader* g_blobTrackEffect = nullptr;

// Every track's weight threshold: scores of boxes in texture coordinates
// stay far below it.
constexpr float kBlobWeightThreshold = 10000.0f;

// A list of records with a hidden counter, cleared, its counter reset.
D3D11::StructuredBuffer* BlobBorrowList(uint32_t capacity, uint32_t recordSize)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    // At least one record is requested, because Direct3D 11 cannot create an empty buffer.
    D3D11::StructuredBuffer* list = cache ? cache->GetStructuredBuffer(std::max(capacity, 1u), recordSize, false, true)
                                          : nullptr;
    if (list) {
        list->ClearUnorderedAccessView(0);
        // The hidden counter is separate from the contents, so clearing the records does not reset
        // it. A reused buffer would otherwise append after its former user's records.
        list->ResetCounter();
    }
    return list;
}

// A plain buffer of 4-byte words without a hidden counter, each word set to value. It serves for
// counts, matched flags and the identity counter.
D3D11::StructuredBuffer* BlobBorrowWords(uint32_t count, uint32_t value)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    D3D11::StructuredBuffer* words = cache ? cache->GetStructuredBuffer(std::max(count, 1u), 4, false, false) : nullptr;
    if (words) words->ClearUnorderedAccessView(value);
    return words;
}

// Takes the pointer by reference and nulls it, so giving the same variable back twice, or giving
// back one that was never filled, does nothing.
void BlobGiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache(); cache && buffer)
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

// The same format is used for the texture and its views, and the texture can be written by compute
// passes.
D3D11::Texture* BlobBorrowTexture(uint32_t width, uint32_t height, Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    return cache ? cache->GetTexture(width, height, format, format, 1, true, format) : nullptr;
}

void BlobGiveBackTexture(D3D11::Texture*& texture)
{
    if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache(); cache && texture)
        cache->UnlockCacheEntry(cache->GetTextureList(), texture);
    texture = nullptr;
}

void BlobBindBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetStructuredBuffer(buffer);
}

// A null buffer clears the slot. This must happen before the same buffer is read through another
// semantic, since Direct3D 11 does not allow both uses at once.
void BlobBindWritable(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
}

void BlobBindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void BlobBindWritableTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

void BlobBindFloat(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

// These two lists must name each semantic bound in this file, as BlobUnbindAll clears only what
// they hold. One left out would stay bound to a buffer that has already gone back to the cache.
const char* const kBlobBuffers[] = {"BLOBBUFFER",         "PREVBLOBBUFFER",        "BLOBMATCHBUFFER",
                                    "PREVBLOBMATCHBUFFER", "BLOBSMATCHEDBUFFER",    "BLOBCOUNTBUFFER",
                                    "PREVBLOBCOUNTBUFFER"};
// Buffers and textures can share this list because clearing a writable slot is the same call for
// both.
const char* const kBlobWritables[] = {"RWBLOBBUFFER",           "RWBLOBMATCHBUFFER",       "RWBLOBSMATCHEDBUFFER",
                                      "RWPREVBLOBSMATCHEDBUFFER", "RWBLOBINDEXCOUNTERBUFFER", "RWFEATURELOCATIONBUFFER",
                                      "RWBLOBDISPATCHBUFFER",   "RWBLOBPOSITIONTEXTURE",   "RWBLOBINDEXTEXTURE"};

// Called between passes so that what one pass wrote can be read by the next, and so that no
// binding outlives a borrowed resource.
void BlobUnbindAll(BaseShader* effect)
{
    for (const char* semantic : kBlobBuffers) BlobBindBuffer(effect, semantic, nullptr);
    for (const char* semantic : kBlobWritables) BlobBindWritable(effect, semantic, nullptr);
    for (const char* semantic : {"INPUTTEXTURE", "BLOBPOSITIONTEXTURE", "BLOBINDEXTEXTURE"})
        BlobBindTexture(effect, semantic, nullptr);
}

// x and y are numbers of thread groups, not of pixels. Without a context or the technique nothing
// runs and the result is false.
bool BlobDispatch(BaseShader* effect, const char* technique, RenderContext* context, uint32_t x, uint32_t y)
{
    if (!context || !effect->SetTechnique(effect->GetTechnique(technique))) return false;
    effect->DispatchAllPasses(*context, x, y, 1);
    return true;
}

// The group counts come from the argument buffer, so the CPU never has to wait to learn how many
// blobs there are.
bool BlobDispatchIndirect(BaseShader* effect, const char* technique, RenderContext* context,
                          D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!context || !arguments || !effect->SetTechnique(effect->GetTechnique(technique))) return false;
    effect->DispatchAllPassesIndirect(*context, arguments);
    return true;
}

// The caller owns the returned reference. The node keeps its two argument buffers across frames
// and releases them in its destructor.
D3D11::DrawIndirectArgumentBuffer* BlobMakeArguments()
{
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr);
    return arguments;
}

} // namespace

VideoBlobTrackerNode::VideoBlobTrackerNode()
{
    // The envelopes hold their defaults until a document drives them.
    Scenegraph::DeclareParameters(*this, kVideoBlobTrackerNodeParameters);
}

VideoBlobTrackerNode::~VideoBlobTrackerNode()
{
    DropLists();
    ReleaseShared(m_ownEffect, g_blobTrackEffect);
    for (D3D11::DrawIndirectArgumentBuffer* arguments : {m_arguments, m_previousArguments})
        if (arguments) arguments->Release();
}

// Forgets the tracks as well as the memory: without a previous list the next frame has nothing to
// match, and the identity counter starts again from 0. The argument buffers stay, as they are not
// borrowed from the cache.
void VideoBlobTrackerNode::DropLists()
{
    for (D3D11::StructuredBuffer** buffer :
         {&m_blobs, &m_blobCount, &m_previousBlobCount, &m_previousBlobs, &m_identityCounter, &m_locations})
        BlobGiveBack(*buffer);
}

void VideoBlobTrackerNode::ReleaseFrameResources()
{
    DropLists();
    VideoProcessingBaseNode::ReleaseFrameResources();
}

BaseShader* VideoBlobTrackerNode::ActiveEffect()
{
    if (m_effectOverride) return m_effectOverride;
    if (!m_ownEffect && D3D11::RenderDevice::GetInstance())
        m_ownEffect = TakeShared(g_blobTrackEffect,
                                 [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

// Turns a blob count into the group counts of an indirect dispatch with a single-thread-group
// pass. The shader writes the arguments' twin, which is unbound before UpdateCountBuffer takes
// over. BLOBCOUNTBUFFER is empty afterwards, so callers bind their count again for the next pass.
void VideoBlobTrackerNode::GenerateDispatch(BaseShader* effect, RenderContext* context,
                                            D3D11::StructuredBuffer* count,
                                            D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!arguments || !count) return;
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", count);
    BlobBindWritable(effect, "RWBLOBDISPATCHBUFFER", arguments->GetTwin());
    BlobDispatch(effect, "GenerateBlobDispatch", context, 1, 1);
    BlobBindWritable(effect, "RWBLOBDISPATCHBUFFER", nullptr);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", nullptr);
    arguments->UpdateCountBuffer();
}

void VideoBlobTrackerNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    BaseShader* effect = input ? ActiveEffect() : nullptr;
    // Visualise and Match use the frame cache without testing it, and rely on this check.
    if (!effect || !VideoFilterSupport::FrameCache()) return;
    Detect(effect, context, input);
    Match(effect, context);
    Visualise(effect, context, outColour, input);
    Publish(effect, context);
    BlobUnbindAll(effect);
}

// Builds this frame's list of boxes in m_blobs and its length in m_blobCount. Any early return
// leaves m_blobs null, and the later steps then skip their work.
void VideoBlobTrackerNode::Detect(BaseShader* effect, RenderContext* context, D3D11::Texture* input)
{
    BlobGiveBack(m_previousBlobs);
    BlobGiveBack(m_previousBlobCount);
    // The lists change hands without a copy. The older pair must go back first, or its buffers
    // would stay locked in the cache.
    m_previousBlobs = m_blobs;
    m_previousBlobCount = m_blobCount;
    m_blobs = m_blobCount = nullptr;
    if (!m_arguments) m_arguments = BlobMakeArguments();
    // Created once and kept from frame to frame, so that identities go on counting up instead of
    // repeating.
    if (!m_identityCounter) m_identityCounter = BlobBorrowWords(4, 0);
    // An override effect may lack the pyramid's techniques; the frame then has no blobs.
    if (!effect->GetTechnique("DownsamplePass0") || !effect->GetTechnique("DownsamplePass")) return;

    m_blobCount = BlobBorrowWords(4, 0);
    BlobBindTexture(effect, "INPUTTEXTURE", input);
    BlobBindWritable(effect, "RWBLOBINDEXCOUNTERBUFFER", m_identityCounter);
    FeedParameters(effect, *this, kVideoBlobTrackerNodeParameters);

    // The box pyramid: each level holds the bright area's box of its block.
    uint32_t width = input->GetWidth(), height = input->GetHeight();
    D3D11::Texture* level = nullptr;
    // Sizes halve and round down: 641 x 481 becomes 320 x 240, then 160 x 120. The loop also ends
    // once a side is below 2, as a further halving would give 0.
    for (int32_t i = 0; i < kPyramidLevels && width >= 2 && height >= 2; ++i) {
        width /= 2;
        height /= 2;
        D3D11::Texture* next = BlobBorrowTexture(width, height, Gpu::FORMAT_R16G16B16A16_FLOAT);
        if (!next) break;
        // The first round has no level yet and reads the input image; later rounds read the level
        // before.
        BlobBindTexture(effect, "BLOBPOSITIONTEXTURE", level);
        BlobBindWritableTexture(effect, "RWBLOBPOSITIONTEXTURE", next);
        // Rounded up to whole groups of 8: a width of 75 gives 82 / 8 = 10 groups, which cover 80
        // cells.
        BlobDispatch(effect, i == 0 ? "DownsamplePass0" : "DownsamplePass", context, (width + 7) / 8, (height + 7) / 8);
        // The level just written is the next round's source, so its writable binding has to go
        // first.
        BlobBindWritableTexture(effect, "RWBLOBPOSITIONTEXTURE", nullptr);
        BlobBindTexture(effect, "BLOBPOSITIONTEXTURE", nullptr);
        // Only the newest level is needed from here on, so no more than two are borrowed at a
        // time.
        BlobGiveBackTexture(level);
        level = next;
    }
    BlobBindTexture(effect, "INPUTTEXTURE", nullptr);
    // Reached with an image less than 2 pixels wide or high, or when no texture could be borrowed.
    if (!level) return;

    D3D11::Texture* indices = BlobBorrowTexture(width, height, Gpu::FORMAT_R32_UINT);
    // The largest unsigned value cannot be a position in the list, so it marks cells that have no
    // record.
    if (indices) indices->ClearUnorderedAccessView(0xFFFFFFFFu);
    if (indices && effect->GetTechnique("GatherBlobs")) {
        // One record for each cell of the coarsest level is the upper limit: 20 x 15 cells need
        // 300.
        m_blobs = BlobBorrowList(width * height, kRecordSize);
        BlobBindTexture(effect, "BLOBPOSITIONTEXTURE", level);
        BlobBindWritable(effect, "RWBLOBBUFFER", m_blobs);
        BlobBindWritableTexture(effect, "RWBLOBINDEXTEXTURE", indices);
        BlobDispatch(effect, "GatherBlobs", context, (width + 7) / 8, (height + 7) / 8);
        BlobUnbindAll(effect);
        // The number of appended records is known only to the hidden counter. It is copied to a
        // buffer that shaders can read, and from there to the dispatch arguments for the merging.
        if (m_blobs) m_blobs->CopyCountTo(m_blobCount);
        GenerateDispatch(effect, context, m_blobCount, m_arguments);
    }

    // Three rounds of merging overlapping boxes.
    for (int32_t round = 0; round < 3 && m_blobs && effect->GetTechnique("CombineBlobs"); ++round) {
        D3D11::Texture* nextIndices = BlobBorrowTexture(width, height, Gpu::FORMAT_R32_UINT);
        // A round cannot merge in place, as it reads the old list while it appends to the new one.
        // The new list gets the same capacity, for the case that nothing merges.
        D3D11::StructuredBuffer* merged = BlobBorrowList(m_blobs->GetElementCount(), kRecordSize);
        // On failure the loop stops with the list of the last complete round, which is still a
        // valid result with a matching count.
        if (!nextIndices || !merged) {
            BlobGiveBackTexture(nextIndices);
            BlobGiveBack(merged);
            break;
        }
        nextIndices->ClearUnorderedAccessView(0xFFFFFFFFu);
        BlobBindBuffer(effect, "BLOBBUFFER", m_blobs);
        BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_blobCount);
        BlobBindTexture(effect, "BLOBINDEXTEXTURE", indices);
        BlobBindWritable(effect, "RWBLOBBUFFER", merged);
        BlobBindWritableTexture(effect, "RWBLOBINDEXTEXTURE", nextIndices);
        // Sized by the arguments from the round before, or from GatherBlobs in the first round.
        BlobDispatchIndirect(effect, "CombineBlobs", context, m_arguments);
        BlobUnbindAll(effect);
        BlobGiveBack(m_blobs);
        BlobGiveBackTexture(indices);
        m_blobs = merged;
        indices = nextIndices;
        // Count and arguments are renewed after the swap, so the next round covers just the merged
        // records.
        m_blobs->CopyCountTo(m_blobCount);
        GenerateDispatch(effect, context, m_blobCount, m_arguments);
    }
    BlobGiveBackTexture(indices);
    BlobGiveBackTexture(level);
}

// Replaces the detected boxes by tracks. On an early return, as on the first frame when there is
// no previous list, m_blobs keeps the plain detections.
void VideoBlobTrackerNode::Match(BaseShader* effect, RenderContext* context)
{
    if (!m_blobs || !m_previousBlobs || !m_blobCount || !m_previousBlobCount) return;
    if (!m_previousArguments) m_previousArguments = BlobMakeArguments();
    GenerateDispatch(effect, context, m_blobCount, m_arguments);
    // The two lists differ in length, so passes over the previous blobs need arguments of their
    // own.
    GenerateDispatch(effect, context, m_previousBlobCount, m_previousArguments);
    for (const char* technique : {"MatchBlobsPass0", "MatchBlobsPass1", "EvaluateBlobMatches"})
        if (!effect->GetTechnique(technique)) return;
    // The capacities can differ too, for example after the input's size has changed, so each
    // buffer below is sized by the list it belongs to.
    const uint32_t capacity = m_blobs->GetElementCount(), previousCapacity = m_previousBlobs->GetElementCount();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    D3D11::StructuredBuffer* currentMatches = cache->GetStructuredBuffer(capacity, kMatchRecordSize, false, false);
    D3D11::StructuredBuffer* previousMatches =
            cache->GetStructuredBuffer(previousCapacity, kMatchRecordSize, false, false);
    D3D11::StructuredBuffer* currentMatched = BlobBorrowWords(capacity, 0);
    D3D11::StructuredBuffer* previousMatched = BlobBorrowWords(previousCapacity, 0);
    // Must have the same size and layout as m_previousBlobs, because CopyResource copies only
    // between identical buffers. The copy overwrites it entirely, so it is not cleared.
    D3D11::StructuredBuffer* taken = cache->GetStructuredBuffer(previousCapacity, kRecordSize, false, true);
    D3D11::StructuredBuffer* tracks = BlobBorrowList(capacity, kRecordSize);
    // Leaves out tracks, which becomes m_blobs on success and is given back separately on failure.
    auto giveBack = [&] {
        for (D3D11::StructuredBuffer** buffer :
             {&currentMatches, &previousMatches, &currentMatched, &previousMatched, &taken})
            BlobGiveBack(*buffer);
    };
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!currentMatches || !previousMatches || !currentMatched || !previousMatched || !taken || !tracks || !gpu) {
        giveBack();
        BlobGiveBack(tracks);
        return;
    }
    // These two came straight from the cache without a clearing helper and may hold another user's
    // records.
    currentMatches->ClearUnorderedAccessView(0);
    previousMatches->ClearUnorderedAccessView(0);

    // Candidates both ways.
    BlobBindBuffer(effect, "BLOBBUFFER", m_blobs);
    BlobBindBuffer(effect, "PREVBLOBBUFFER", m_previousBlobs);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_blobCount);
    BlobBindBuffer(effect, "PREVBLOBCOUNTBUFFER", m_previousBlobCount);
    BlobBindWritable(effect, "RWBLOBMATCHBUFFER", currentMatches);
    BlobDispatchIndirect(effect, "EvaluateBlobMatches", context, m_arguments);
    BlobUnbindAll(effect);
    // The same technique runs again with the roles swapped: the previous blobs are now the ones
    // that look for partners, so their count and arguments drive the dispatch.
    BlobBindBuffer(effect, "BLOBBUFFER", m_previousBlobs);
    BlobBindBuffer(effect, "PREVBLOBBUFFER", m_blobs);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_previousBlobCount);
    BlobBindBuffer(effect, "PREVBLOBCOUNTBUFFER", m_blobCount);
    BlobBindWritable(effect, "RWBLOBMATCHBUFFER", previousMatches);
    BlobDispatchIndirect(effect, "EvaluateBlobMatches", context, m_previousArguments);
    BlobUnbindAll(effect);

    // Mutual best matches, then the remaining candidates in order.
    gpu->CopyResource(taken->GetBuffer(), m_previousBlobs->GetBuffer());
    BlobBindBuffer(effect, "BLOBMATCHBUFFER", currentMatches);
    BlobBindBuffer(effect, "PREVBLOBMATCHBUFFER", previousMatches);
    BlobBindBuffer(effect, "BLOBBUFFER", m_blobs);
    BlobBindBuffer(effect, "PREVBLOBBUFFER", m_previousBlobs);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_blobCount);
    BlobBindBuffer(effect, "PREVBLOBCOUNTBUFFER", m_previousBlobCount);
    BlobBindWritable(effect, "RWBLOBSMATCHEDBUFFER", currentMatched);
    BlobBindWritable(effect, "RWPREVBLOBSMATCHEDBUFFER", previousMatched);
    // The pass writes to the copy, which leaves m_previousBlobs readable under PREVBLOBBUFFER at
    // the same time.
    BlobBindWritable(effect, "RWBLOBBUFFER", taken);
    BlobBindFloat(effect, "WEIGHTTHRESHOLD", kBlobWeightThreshold);
    BlobDispatchIndirect(effect, "MatchBlobsPass0", context, m_previousArguments);
    // The bindings stay as they are through all five runs, so each run continues from the flags
    // and records that the one before left.
    for (int32_t run = 0; run < 5; ++run) BlobDispatchIndirect(effect, "MatchBlobsPass1", context, m_previousArguments);
    BlobUnbindAll(effect);

    // The carried-on tracks, then the new ones.
    BlobBindBuffer(effect, "BLOBBUFFER", taken);
    BlobBindBuffer(effect, "PREVBLOBBUFFER", m_previousBlobs);
    BlobBindBuffer(effect, "BLOBSMATCHEDBUFFER", previousMatched);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_previousBlobCount);
    BlobBindWritable(effect, "RWBLOBBUFFER", tracks);
    BlobDispatchIndirect(effect, "UpdateOldPoints", context, m_previousArguments);
    BlobUnbindAll(effect);
    BlobBindBuffer(effect, "BLOBBUFFER", m_blobs);
    BlobBindBuffer(effect, "BLOBSMATCHEDBUFFER", currentMatched);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_blobCount);
    // The same list is bound again without resetting its counter, so new tracks are appended
    // behind the continued ones.
    BlobBindWritable(effect, "RWBLOBBUFFER", tracks);
    // New tracks draw their identities from this counter, which is why it outlives the frame.
    BlobBindWritable(effect, "RWBLOBINDEXCOUNTERBUFFER", m_identityCounter);
    BlobDispatchIndirect(effect, "AddNewPoints", context, m_arguments);
    BlobUnbindAll(effect);

    // Only now may the count change: until AddNewPoints has run, m_blobCount has to describe the
    // detections it reads.
    tracks->CopyCountTo(m_blobCount);
    BlobGiveBack(m_blobs);
    // The tracks are what the next frame sees as its previous blobs, which is how a track lasts
    // over many frames.
    m_blobs = tracks;
    giveBack();
}

void VideoBlobTrackerNode::Visualise(BaseShader* effect, RenderContext* context, D3D11::RenderTarget*& outColour,
                                     const D3D11::Texture* input)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // With no list this frame, outColour is left as the caller set it.
    if (!m_blobs || !m_blobCount || !device) return;
    D3D11::RenderTarget* target = VideoFilterSupport::FrameCache()->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()),
                                                               Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!target) return;
    // A borrowed target still holds its last user's picture, so it is cleared to transparent black
    // before the blobs are drawn.
    target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    BlobBindBuffer(effect, "BLOBBUFFER", m_blobs);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_blobCount);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLOBCOLOUR")) {
        const float blue[4] = {0, 0, 1, 1};
        p->SetFloat4(blue);
    }
    if (device->PushRenderTargets(&target, 1, nullptr, false)) {
        if (context) BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        effect->DrawFullScreen("VisualiseBlobs");
        device->PopRenderTargets();
    }
    BlobUnbindAll(effect);
    // The target is passed on still locked; the node keeps no pointer to it.
    outColour = target;
}

// Writes the tracks' locations to a buffer that stays borrowed until the next frame. The old one
// goes back first, so m_locations is null when there are no blobs.
void VideoBlobTrackerNode::Publish(BaseShader* effect, RenderContext* context)
{
    BlobGiveBack(m_locations);
    if (!m_blobs || !m_blobCount) return;
    const uint32_t capacity = m_blobs->GetElementCount();
    // Each entry takes 16 bytes, the size of four floats, and there are at most kMaxLocations of
    // them.
    m_locations = BlobBorrowList(std::min(capacity, kMaxLocations), 16);
    if (!m_locations) return;
    // The list arrives filled with zeros, which could pass for a real position. Refilled with -1,
    // the entries that the shader does not write can be told apart.
    m_locations->ClearUnorderedAccessView(0xBF800000u); // -1.0f
    BlobBindBuffer(effect, "BLOBBUFFER", m_blobs);
    BlobBindBuffer(effect, "BLOBCOUNTBUFFER", m_blobCount);
    BlobBindWritable(effect, "RWFEATURELOCATIONBUFFER", m_locations);
    // One group for every 64 records, rounded up: 300 records give 299 / 64 + 1 = 5 groups, and 64
    // give 1. The subtraction cannot wrap, because lists are borrowed with at least one record.
    BlobDispatch(effect, "UpdateLocationBuffer", context, (capacity - 1) / 64 + 1, 1);
    BlobUnbindAll(effect);
}

} // namespace Tessarine::Fwd
