/*
 * Connects four kinds of movie source to a background decoder. An Init method makes the cache
 * frames, stores the source pointer and starts the worker last, so that the worker finds the
 * members set. DecodeFrame then writes a frame into the mapped staging memory of a cache frame,
 * and FinishFrame rebuilds QDV pictures on the GPU. MOV frames pass through a read buffer and a
 * decode buffer that belong to the prefetcher, so only one of them may be decoded at a time.
 */
#include "video/d3d11/VideoStreamPrefetcher.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "video/DXVFileReader.h"
#include "video/HapDecode.h"
#include "video/MovFile.h"
#include "video/MovieFileFormats.h"
#include "video/QDVFileReader.h"
#include "video/d3d11/ImageSequence.h"
#include "video/d3d11/VideoStreamCacheFrame.h"

#include <lzf.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

const char* const LogSource = "VideoStreamPrefetcher";
constexpr uint32_t MovieCacheFrames = 8;
constexpr uint32_t SequenceCacheFrames = 2;
constexpr uint32_t MovFrameHeaderSize = 4; // before the LZF data of "dxdi" and "qdc4" frames

// The effect all prefetchers share, and how many hold it.
Shader* g_qdvShader = nullptr;

// Rounds up to a whole multiple, which must not be zero: 1080 with 16 gives 1095 / 16 = 68, times
// 16 = 1088, while 1920 stays 1920.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The name is lowered first, so case does not matter. Unknown names give None, which
// InitFromMovFile turns into a refusal.
VideoStreamPrefetcher::MovCodec CodecFromName(const std::string& name)
{
    using C = VideoStreamPrefetcher::MovCodec;
    const std::string codec = Core::ToLower(name);
    if (codec == "dxdi") return C::Dxt1Lzf;
    if (codec == "hap1" || codec == "hap") return C::Hap1;
    if (codec == "hap5") return C::Hap5;
    if (codec == "hapy") return C::HapY;
    if (codec == "hapq") return C::HapQ;
    if (codec == "hapm") return C::HapM;
    if (codec == "qdc4") return C::Bc4Lzf;
    return C::None;
}

} // namespace

VideoStreamPrefetcher::VideoStreamPrefetcher() = default;

VideoStreamPrefetcher::~VideoStreamPrefetcher()
{
    // The worker uses this object's members: it ends before they go.
    Stop();
    if (m_shader) {
        // The global pointer holds no reference of its own. Whoever drops the last reference must
        // clear it, or the next prefetcher would add a reference to a destroyed effect.
        if (m_shader->Release() == 0 && g_qdvShader == m_shader) g_qdvShader = nullptr;
        m_shader = nullptr;
    }
}

// Gives this prefetcher one reference to the shared effect, creating it for the first holder; a
// second call changes nothing. After a failed creation both pointers are still null, so a later
// call can try again.
bool VideoStreamPrefetcher::AcquireQDVShader()
{
    if (m_shader) return true;
    if (g_qdvShader) {
        g_qdvShader->AddRef();
        m_shader = g_qdvShader;
        return true;
    }
    auto* shader = new Shader();
    if (!CreateEmbeddedEffect(shader, "QDVDecompress", "QDVDecompress.fx")) {
        shader->Release();
        return false;
    }
    g_qdvShader = m_shader = shader;
    return true;
}

bool VideoStreamPrefetcher::MakeCacheFrames(uint32_t count, uint32_t width, uint32_t height, uint32_t format,
                                            uint32_t outputWidth, uint32_t outputHeight, uint32_t blockCount,
                                            uint32_t blockSize)
{
    m_textureWidth = width;
    m_textureHeight = height;
    for (uint32_t i = 0; i < count; ++i) {
        auto* cacheFrame = new VideoStreamCacheFrame();
        // The frame joins the list before its resources are made, so a half-made one is already in
        // the list when Stop is called.
        m_cacheFrames.PushBack(cacheFrame);
        if (!cacheFrame->Create(width, height, Gpu::Format(format), outputWidth, outputHeight, blockCount, blockSize)) {
            TESS_LOG(2, LogSource, "false") << "unable to create the cache frames of a " << width << "x" << height
                                            << " movie";
            Stop();
            return false;
        }
    }
    return true;
}

// The codec and size are checked before anything is allocated. The source pointer is stored only
// after the cache frames exist, and a running worker makes the call fail at once.
bool VideoStreamPrefetcher::InitFromMovFile(TessarineVideo::MovFile* movie)
{
    if (!movie || m_thread) return false;
    const MovCodec codec = CodecFromName(movie->GetCodecName());
    const uint32_t width = movie->GetWidth(), height = movie->GetHeight();
    if (codec == MovCodec::None) {
        TESS_LOG(2, LogSource, "false") << "no decoder for the codec " << movie->GetCodecName();
        return false;
    }
    if (width == 0 || height == 0 || width > TessarineVideo::MovieMaxDimension ||
        height > TessarineVideo::MovieMaxDimension) {
        TESS_LOG(2, LogSource, "false") << "unusable movie size " << width << "x" << height;
        return false;
    }
    // Block-compressed textures consist of 4x4 blocks, so sizes are padded to at least 4; Dxt1Lzf
    // frames are padded to 16. The defaults fit Hap1, which therefore needs no case of its own.
    uint32_t padding = 4, bitsPerTexel = 4;
    Gpu::Format format = Gpu::FORMAT_BC1_UNORM;
    switch (codec) {
    case MovCodec::Dxt1Lzf: padding = 16; break;
    case MovCodec::Hap5:
    case MovCodec::HapY:
    case MovCodec::HapQ:
    case MovCodec::HapM:
        format = Gpu::FORMAT_BC3_UNORM;
        bitsPerTexel = 8;
        break;
    case MovCodec::Bc4Lzf: format = Gpu::FORMAT_BC4_UNORM; break;
    default: break;
    }
    const uint32_t paddedWidth = RoundUp(width, padding), paddedHeight = RoundUp(height, padding);
    m_codec = codec;
    // A 1920x1080 Dxt1Lzf movie is padded to 1920x1088 and takes 4 * 1920 * 1088 / 8 = 1044480
    // bytes; a Hap5 one stays 1920x1080 and takes 2073600.
    m_decodedFrameSize = uint64_t(bitsPerTexel) * paddedWidth * paddedHeight / 8;
    // The non-throwing form turns a failed allocation into a null pointer, which is reported
    // below. DecodeMovFrame counts on the doubled size for both of its capacities.
    m_decodedFrame.reset(new (std::nothrow) uint8_t[size_t(m_decodedFrameSize) * 2]);
    m_readBuffer.reset(new (std::nothrow) uint8_t[size_t(m_decodedFrameSize) * 2]);
    if (!m_decodedFrame || !m_readBuffer) {
        TESS_LOG(2, LogSource, "false") << "out of memory for a " << width << "x" << height << " movie";
        return false;
    }
    if (!MakeCacheFrames(MovieCacheFrames, paddedWidth, paddedHeight, format, 0, 0, 0, 0)) return false;
    m_mov = movie;
    // Frame numbers are signed 32-bit, so a larger count is cut to the largest one they can
    // express.
    m_frameCount = int32_t(std::min<uint32_t>(movie->GetFrameCount(), INT32_MAX));
    return Start();
}

bool VideoStreamPrefetcher::InitFromDXVFile(TessarineVideo::DXVFileReader* reader)
{
    if (!reader || m_thread) return false;
    if (!MakeCacheFrames(MovieCacheFrames, reader->GetWidth(), reader->GetHeight(), Gpu::FORMAT_BC1_UNORM, 0, 0, 0, 0))
        return false;
    m_dxv = reader;
    m_frameCount = int32_t(reader->GetFrameCount());
    return Start();
}

bool VideoStreamPrefetcher::InitFromQDVFile(TessarineVideo::QDVFileReader* reader)
{
    if (!reader || m_thread) return false;
    AcquireQDVShader();
    // The staging and GPU textures get the downsampled size and the output texture the full size,
    // so GetTextureWidth and GetTextureHeight report the smaller one for this source.
    if (!MakeCacheFrames(MovieCacheFrames, reader->GetDownsampledWidth(), reader->GetDownsampledHeight(),
                         Gpu::FORMAT_R16G16_FLOAT, reader->GetWidth(), reader->GetHeight(), reader->GetBlockCount(),
                         reader->GetBlockSize()))
        return false;
    m_qdv = reader;
    m_frameCount = int32_t(reader->GetFrameCount());
    return Start();
}

bool VideoStreamPrefetcher::InitFromImageSequence(ImageSequence* sequence)
{
    // The sequence's sizes are signed, so zero and negative ones are turned away before the
    // conversion to unsigned could make them huge.
    if (!sequence || m_thread || sequence->m_width <= 0 || sequence->m_height <= 0) return false;
    if (!MakeCacheFrames(SequenceCacheFrames, uint32_t(sequence->m_width), uint32_t(sequence->m_height),
                         sequence->GetFormat(), 0, 0, 0, 0))
        return false;
    m_sequence = sequence;
    m_frameCount = sequence->m_frameCount;
    return Start();
}

bool VideoStreamPrefetcher::IsYCoCg() const
{
    // The codec alone is not enough: the test for a MOV source makes the answer false for the
    // other kinds and before a successful Init.
    return m_mov && (m_codec == MovCodec::HapY || m_codec == MovCodec::HapQ || m_codec == MovCodec::HapM);
}

Texture* VideoStreamPrefetcher::GetTexture(int32_t cacheFrame) const
{
    // A negative index means no cache frame and must be caught before it is converted to unsigned.
    if (cacheFrame < 0) return nullptr;
    auto* frame = static_cast<VideoStreamCacheFrame*>(GetCacheFrame(uint32_t(cacheFrame)));
    return frame ? frame->GetTexture() : nullptr;
}

// Needs a cache frame whose Map succeeded, since the destination and its row pitch come from
// there. The source pointer that Init stored selects the decoder; with none set the result is
// false.
bool VideoStreamPrefetcher::DecodeFrame(Core::BaseStreamCacheFrame* base, int32_t frame)
{
    auto* cacheFrame = static_cast<VideoStreamCacheFrame*>(base);
    if (!cacheFrame || !cacheFrame->m_mappedTexture) return false;
    uint8_t* destination = cacheFrame->m_mappedTexture;
    const uint32_t rowPitch = cacheFrame->m_rowPitch;
    if (m_dxv) return m_dxv->DecodeFrame(destination, rowPitch, frame);
    if (m_sequence) return m_sequence->DecodeFrame(frame, destination, rowPitch);
    if (m_qdv) {
        // Without block buffers there is nowhere to put the blocks.
        if (!cacheFrame->m_mappedBlocks) return false;
        return m_qdv->DecodeFrame(destination, rowPitch, cacheFrame->m_mappedBlocks, frame);
    }
    if (m_mov) return DecodeMovFrame(destination, rowPitch, frame);
    return false;
}

// Reads the stored frame, expands it into the decode buffer and copies that to the texture one
// block row at a time. The destination is written only after the whole frame has decoded, so a bad
// frame leaves it untouched.
bool VideoStreamPrefetcher::DecodeMovFrame(uint8_t* destination, uint32_t rowPitch, int32_t frame)
{
    const uint64_t capacity = m_decodedFrameSize * 2;
    const uint32_t storedSize = m_mov->GetFrameSize(frame);
    // A frame larger than the read buffer is no frame of this movie.
    if (storedSize == 0 || storedSize > capacity || !m_mov->ReadFrame(frame, m_readBuffer.get(), capacity)) {
        TESS_LOG(1, LogSource, "false") << "unable to read frame " << frame;
        return false;
    }
    const uint32_t paddedWidth = m_textureWidth, paddedHeight = m_textureHeight;
    const bool bc3 = m_codec == MovCodec::Hap5 || m_codec == MovCodec::HapY || m_codec == MovCodec::HapQ ||
                     m_codec == MovCodec::HapM;
    // One row of blocks covers four texel rows. BC1 and BC4 use 8 bytes per block and BC3 uses 16,
    // so a width of 1920 has 480 blocks and takes 3840 or 7680 bytes.
    const uint32_t sourceRowBytes = (bc3 ? 4 : 2) * paddedWidth;
    const uint32_t blockRows = paddedHeight / 4;
    const uint64_t needed = uint64_t(sourceRowBytes) * blockRows;

    if (m_codec == MovCodec::Dxt1Lzf || m_codec == MovCodec::Bc4Lzf) {
        // For these 4-bit formats, width times height in bytes is twice the frame size, which is
        // exactly the length of the decode buffer.
        const unsigned outputCapacity = unsigned(uint64_t(paddedWidth) * paddedHeight);
        // Keeps the subtraction below from wrapping and leaves at least one byte to decompress.
        if (storedSize <= MovFrameHeaderSize) return false;
        const unsigned produced = lzf_decompress(m_readBuffer.get() + MovFrameHeaderSize, storedSize - MovFrameHeaderSize,
                                                 m_decodedFrame.get(), outputCapacity);
        // lzf_decompress returns 0 on failure, so this one test covers broken data as well as
        // frames that come out too short.
        if (produced < needed) {
            TESS_LOG(1, LogSource, "false") << "unable to decompress frame " << frame;
            return false;
        }
    } else {
        unsigned written = 0, textureFormat = 0;
        // Here the capacity is exactly one decoded frame: a byte per texel for BC3 and half a byte
        // for BC1.
        const unsigned outputCapacity = unsigned(uint64_t(paddedWidth) * paddedHeight / (bc3 ? 1 : 2));
        const unsigned result = TessarineVideo::HapDecode(m_readBuffer.get(), storedSize, 0,
                                                          TessarineVideo::HapRunJobsInOrder, nullptr,
                                                          m_decodedFrame.get(), outputCapacity, &written, &textureFormat);
        unsigned expected = TessarineVideo::HapTextureFormatRgbDxt1;
        if (m_codec == MovCodec::Hap5) expected = TessarineVideo::HapTextureFormatRgbaDxt5;
        if (m_codec == MovCodec::HapY || m_codec == MovCodec::HapQ || m_codec == MovCodec::HapM)
            expected = TessarineVideo::HapTextureFormatYCoCgDxt5;
        // A frame whose texture is of another kind or smaller than the
        // track's picture is refused rather than shown half-filled.
        if (result != TessarineVideo::HapResultSuccess || textureFormat != expected || written < needed) {
            TESS_LOG(1, LogSource, "false") << "unable to decode HAP frame " << frame << " (result " << result << ")";
            return false;
        }
    }
    // The mapped texture's pitch can differ from the tightly packed source row, so the rows are
    // copied singly. The smaller of the two lengths keeps a copy inside its own row on both sides.
    const uint32_t rowBytes = std::min(rowPitch, sourceRowBytes);
    for (uint32_t row = 0; row < blockRows; ++row)
        std::memcpy(destination + size_t(row) * rowPitch, m_decodedFrame.get() + size_t(row) * sourceRowBytes, rowBytes);
    return true;
}

// Runs the compute effect that combines the uploaded plane and blocks into the output texture. It
// returns silently for other sources, or when the effect, a resource or the context is absent, and
// the output texture then keeps what it held.
void VideoStreamPrefetcher::FinishFrame(Core::BaseStreamCacheFrame* base)
{
    auto* cacheFrame = static_cast<VideoStreamCacheFrame*>(base);
    if (!m_qdv || !m_shader || !cacheFrame || !cacheFrame->m_outputTexture || !cacheFrame->m_blockBuffer) return;
    const uint32_t groupsX = m_qdv->GetDownsampledWidth(), groupsY = m_qdv->GetDownsampledHeight();
    // Every group reads the block at its position.
    if (uint64_t(groupsX) * groupsY > m_qdv->GetBlockCount()) return;
    Gpu::Context* context = RenderDevice::GetGpuContext();
    if (!context) return;
    if (ShaderParam* plane = m_shader->GetParamBySemantic("DOWNSAMPLETEXTURE"))
        plane->SetTexture(cacheFrame->m_gpuTexture);
    if (ShaderParam* blocks = m_shader->GetParamBySemantic("BLOCKBUFFER"))
        blocks->SetStructuredBuffer(cacheFrame->m_blockBuffer);
    if (ShaderParam* output = m_shader->GetParamBySemantic("RWOUTPUTTEXTURE"))
        output->SetUnorderedAccessView(cacheFrame->m_outputTexture->GetUnorderedAccessView());
    const uint32_t passes = m_shader->Begin();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        m_shader->BeginPass(pass);
        // One thread group is started for each texel of the downsampled plane.
        context->Dispatch(groupsX, groupsY, 1);
        m_shader->EndPass();
    }
    m_shader->End();
}

} // namespace Tessarine::D3D11
