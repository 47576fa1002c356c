/*
 * Compresses a bitmap into a JPEG stream with libjpeg, one row at a time. SaveTo checks the source
 * and its size, packs its arguments into a JpegEncode and hands that to EncodeJpeg, which pulls
 * rows from the bitmap and feeds them to the encoder. Compressed bytes gather in a small buffer
 * that the destination callbacks pass on to the ImageWriter. A library error or a failed write
 * jumps back to the setjmp in EncodeJpeg, which frees the encoder and leaves the preset result
 * code.
 */
#include "sdk/c4dfile/JpgSaver.h"

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpegErrors.h"

#include <cstring>

namespace Tessarine::c4dfile {

namespace {

constexpr size_t JpegOutputBufferSize = 4096;

struct JpegDestination {
    // Must stay the first member: the callbacks cast info->dest, which points at pub, back to the
    // whole struct.
    jpeg_destination_mgr pub;
    ImageWriter* writer;
    JOCTET* buffer;
};

void InitJpegDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->buffer = static_cast<JOCTET*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, JpegOutputBufferSize));
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = JpegOutputBufferSize;
}

boolean EmptyJpegDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // Writes the whole buffer and ignores free_in_buffer, which libjpeg does not keep current when
    // it makes this call. ERREXIT does not return.
    if (!destination->writer->Write(destination->buffer, int64_t(JpegOutputBufferSize))) ERREXIT(info, JERR_FILE_WRITE);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = JpegOutputBufferSize;
    return TRUE;
}

void TermJpegDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // The part still unwritten at the end: with 1000 bytes free, 4096 - 1000 = 3096 bytes go out.
    const size_t count = JpegOutputBufferSize - destination->pub.free_in_buffer;
    if (count > 0 && !destination->writer->Write(destination->buffer, int64_t(count))) ERREXIT(info, JERR_FILE_WRITE);
}

// Everything the encoder changes lives here, outside the frame that calls
// setjmp, so its values are defined after a jump back.
struct JpegEncode {
    jpeg_compress_struct info;
    JpegErrorManager errors;
    JpegDestination destination;
    ImageWriter* writer;
    BaseBitmap* source;
    int32_t quality;
    int32_t flags;
    int32_t result;
};

void EncodeJpeg(JpegEncode* job)
{
    job->info.err = InstallJpegErrors(job->errors);
    if (setjmp(job->errors.jump)) {
        jpeg_destroy_compress(&job->info);
        return;
    }
    // Stands as the result after any jump back, since only the last line of the success path
    // replaces it.
    job->result = ImageResults::OutOfMemory;
    jpeg_create_compress(&job->info);
    job->destination.pub.init_destination = InitJpegDestination;
    job->destination.pub.empty_output_buffer = EmptyJpegDestination;
    job->destination.pub.term_destination = TermJpegDestination;
    job->destination.writer = job->writer;
    job->info.dest = &job->destination.pub;

    const bool grey = (job->flags & SaverSettings::GreyFlag) != 0;
    const int32_t width = job->source->GetBitmapWidth();
    const int32_t height = job->source->GetBitmapHeight();
    job->info.image_width = JDIMENSION(width);
    job->info.image_height = JDIMENSION(height);
    job->info.input_components = grey ? 1 : 3;
    job->info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space to choose the file's colour space, so the input fields must be set
    // before it; quality and DCT method come after, or the defaults would overwrite them.
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, job->quality, TRUE);
    job->info.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&job->info, TRUE);

    const int32_t components = grey ? 1 : 3;
    // One row of samples, 1920 for an RGB image 640 wide. It belongs to the image pool, so the
    // library frees it.
    JSAMPARRAY row = (*job->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->info), JPOOL_IMAGE,
                                                    JDIMENSION(width * components), 1);
    for (int32_t y = 0; y < height; ++y) {
        if (grey) job->source->ReadPixelRun(0, y, width, row[0], 1, PixelModes::Grey, 0, 0);
        else job->source->ReadPixelRun(0, y, width, row[0], 3, PixelModes::RGB, RunFlags::Dither, 0);
        jpeg_write_scanlines(&job->info, row, 1);
    }
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    // Asked only after jpeg_finish_compress, which flushes the last bytes through
    // TermJpegDestination.
    job->result = job->writer->Failed() ? ImageResults::FileError : ImageResults::Ok;
}

} // namespace

int32_t JpgSaver::GetSizeLimit(int32_t) { return 65000; }

int32_t JpgSaver::SaveTo(ImageWriter& output, BaseBitmap* source, int32_t quality, int32_t flags)
{
    if (!source || !source->port) return ImageResults::NoSourceData;
    const int32_t limit = GetSizeLimit(0);
    if (source->GetBitmapWidth() > limit || source->GetBitmapHeight() > limit) return ImageResults::TooLarge;
    JpegEncode job;
    std::memset(&job, 0, sizeof job);
    job.writer = &output;
    job.source = source;
    job.quality = quality;
    job.flags = flags;
    job.result = ImageResults::OutOfMemory;
    EncodeJpeg(&job);
    return job.result;
}

} // namespace Tessarine::c4dfile
