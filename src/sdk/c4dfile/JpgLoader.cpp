#include "sdk/c4dfile/JpgLoader.h"

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpegErrors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tessarine::c4dfile {

namespace {

constexpr int64_t JpegInputBufferSize = 4096;

struct JpegSource {
    jpeg_source_mgr pub;
    ImageReader* reader;
    JOCTET* buffer;
    boolean startOfFile;
    // Bytes read ahead of the decoder (see HoldsAtLeast), handed out first.
    std::vector<uint8_t> ahead;
    size_t aheadPosition;
};

int64_t ReadJpegInput(JpegSource* source, JOCTET* buffer, int64_t size)
{
    if (source->aheadPosition < source->ahead.size()) {
        const int64_t count = std::min<int64_t>(size, int64_t(source->ahead.size() - source->aheadPosition));
        std::memcpy(buffer, source->ahead.data() + source->aheadPosition, size_t(count));
        source->aheadPosition += size_t(count);
        return count;
    }
    return source->reader->Read(buffer, size);
}

// Whether the input still holds at least `bytes` bytes past what the decoder
// has taken; reads ahead (at most that many) to find out.
bool HoldsAtLeast(JpegSource* source, uint64_t bytes)
{
    uint64_t held = source->pub.bytes_in_buffer + (source->ahead.size() - source->aheadPosition);
    while (held < bytes) {
        const size_t start = source->ahead.size();
        const int64_t want = int64_t(std::min<uint64_t>(bytes - held, uint64_t(1) << 20));
        source->ahead.resize(start + size_t(want));
        const int64_t count = source->reader->Read(source->ahead.data() + start, want);
        source->ahead.resize(start + size_t(std::max<int64_t>(count, 0)));
        if (count <= 0) return false;
        held += uint64_t(count);
    }
    return true;
}

void InitJpegSource(j_decompress_ptr info) { reinterpret_cast<JpegSource*>(info->src)->startOfFile = TRUE; }

// At the end of the input an end-of-image marker is supplied, so a truncated
// file decodes to its last row; an input without a single byte is an error.
boolean FillJpegSource(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    int64_t count = ReadJpegInput(source, source->buffer, JpegInputBufferSize);
    if (count <= 0) {
        if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(count);
    source->startOfFile = FALSE;
    return TRUE;
}

void SkipJpegSource(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        FillJpegSource(info);
    }
    source->next_input_byte += size_t(count);
    source->bytes_in_buffer -= size_t(count);
}

void TermJpegSource(j_decompress_ptr) {}

// Everything the decoder changes lives here, outside the frame that calls
// setjmp, so its values are defined after a jump back.
struct JpegDecode {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    JpegSource source;
    ImageReader* reader;
    BaseBitmap* target;
    int32_t result;
};

void DecodeJpeg(JpegDecode* job)
{
    job->info.err = InstallJpegErrors(job->errors);
    if (setjmp(job->errors.jump)) {
        // Samples of another precision than 8 bits are a form the loader
        // does not take, like other component counts.
        if (job->errors.pub.msg_code == JERR_BAD_PRECISION) job->result = ImageResults::WrongType;
        jpeg_destroy_decompress(&job->info);
        return;
    }
    job->result = ImageResults::OutOfMemory;
    jpeg_create_decompress(&job->info);

    job->source.pub.init_source = InitJpegSource;
    job->source.pub.fill_input_buffer = FillJpegSource;
    job->source.pub.skip_input_data = SkipJpegSource;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = TermJpegSource;
    job->source.pub.bytes_in_buffer = 0;
    job->source.pub.next_input_byte = nullptr;
    job->source.reader = job->reader;
    job->source.ahead.clear();
    job->source.aheadPosition = 0;
    job->source.buffer = static_cast<JOCTET*>((*job->info.mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(&job->info), JPOOL_PERMANENT, size_t(JpegInputBufferSize)));
    job->info.src = &job->source.pub;

    jpeg_read_header(&job->info, TRUE);
    jpeg_calc_output_dimensions(&job->info);
    // A missing end decodes grey, so a few bytes could claim a frame of
    // 16000 x 16000 and have it allocated. Every block of a component costs
    // at least one bit of Huffman-coded data: a file whose rest cannot hold
    // the blocks of its least-sampled component is cut, not just short, and
    // is refused. (Arithmetic coding can spend less than a bit on a block.)
    if (!job->info.arith_code) {
        uint64_t fewest = UINT64_MAX;
        for (int c = 0; c < job->info.num_components; ++c) {
            const jpeg_component_info& component = job->info.comp_info[c];
            fewest = std::min(fewest, uint64_t(component.width_in_blocks) * component.height_in_blocks);
        }
        if (fewest != UINT64_MAX && !HoldsAtLeast(&job->source, fewest / 8)) {
            jpeg_destroy_decompress(&job->info);
            return;
        }
    }
    const int32_t components = job->info.output_components;
    if (components != 1 && components != 3) {
        job->result = ImageResults::WrongType;
        jpeg_destroy_decompress(&job->info);
        return;
    }
    const int32_t depth = 8 * components;
    if (job->target->InitType(int32_t(job->info.output_width), int32_t(job->info.output_height), depth,
                              components == 1 ? ColorTypes::Grey : ColorTypes::RGB, 0)
        != ImageResults::Ok) {
        jpeg_destroy_decompress(&job->info);
        return;
    }
    jpeg_start_decompress(&job->info);
    JSAMPARRAY row = (*job->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->info), JPOOL_IMAGE,
                                                    job->info.output_width * JDIMENSION(components), 1);
    while (job->info.output_scanline < job->info.output_height) {
        if (jpeg_read_scanlines(&job->info, row, 1) != 1) {
            jpeg_destroy_decompress(&job->info);
            return;
        }
        job->target->WriteLineOfDepth(int32_t(job->info.output_scanline) - 1, row[0], depth);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    job->result = ImageResults::Ok;
}

} // namespace

bool JpgLoader::Identify(const GeFilename*, const uint8_t* header, int32_t size)
{
    if (!header || size < 2 || header[0] != 0xFF || header[1] != 0xD8) return false;
    int64_t position = 2;
    for (int32_t segments = 0; segments < 2 && size - position >= 4; ++segments) {
        if (header[position] != 0xFF) return false;
        if (header[position + 1] == 0xD9) break;
        position += ((int64_t(header[position + 2]) << 8) | header[position + 3]) + 2;
    }
    return true;
}

int32_t JpgLoader::GetFormatId() { return ImageFormats::Jpeg; }

int32_t JpgLoader::LoadFrom(ImageReader& input, BaseBitmap* target)
{
    if (!target) return ImageResults::OutOfMemory;
    JpegDecode job{};
    job.reader = &input;
    job.target = target;
    job.result = ImageResults::OutOfMemory;
    DecodeJpeg(&job);
    return job.result;
}

} // namespace Tessarine::c4dfile
