/*
 * Writes equally sized frames as a movie, as numbered image files, or as ready-compressed texture
 * blocks wrapped into HAP packets. Open chooses among these from the export kind, the codec code
 * and the path's extension, and fixes the byte size that WriteFrame then demands. Pixel frames are
 * converted by the scaler, encoded, and drained by WritePackets into the container or WriteImage;
 * block frames bypass the encoder and leave m_codec null. The order is Open, WriteFrame per frame,
 * then Finish, and the later calls require an Open that returned true. A failing step leaves its
 * text in m_error.
 */
#include "encoder/MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <snappy-c.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tessarine::Encoder {

namespace {

constexpr uint32_t kImageSequenceType = 3;
constexpr uint32_t kGpuQuicktimeType = 0;
// Keeps sizes within the int values the libraries take: 16384 x 16384 x 4 bytes is 2^30.
constexpr uint32_t kMaxSide = 16384;

// HAP section types: compressor in the high nibble, texture in the low one.
constexpr uint8_t kHapUncompressed = 0xA0;
constexpr uint8_t kHapSnappy = 0xB0;
constexpr uint8_t kHapRgbDxt1 = 0x0B;
constexpr uint8_t kHapRgbaDxt5 = 0x0E;
// Same 16-byte blocks as kHapRgbaDxt5; only the section type and the container tag tell a player
// to convert the colours back.
constexpr uint8_t kHapYCoCgDxt5 = 0x0F;

// The result includes the dot and is as long as the path's own suffix, which Open relies on to
// split the path. A dot in a folder name does not count: "a.b/c" gives an empty string.
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string extension = path.substr(dot);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// The rate as a fraction; the NTSC rates (29.97...) as n x 1000 / 1001.
AVRational RateOf(double framesPerSecond)
{
    // 29.97 x 1.001 rounds to 30, and 30000 / 1001 is within 0.001 of the input, so the exact
    // fraction is used. The last test keeps whole rates whole: a rate of 1 would otherwise pass as
    // 1000 / 1001.
    const double ntsc = std::round(framesPerSecond * 1.001);
    if (ntsc >= 1.0 && std::fabs(ntsc * 1000.0 / 1001.0 - framesPerSecond) < 0.001 &&
        std::fabs(ntsc - framesPerSecond) > 0.001)
        return AVRational{int(ntsc) * 1000, 1001};
    return av_d2q(framesPerSecond, 100000);
}

} // namespace

MovieEncoder::~MovieEncoder()
{
    Release();
}

// Writes no trailer, so a movie is complete only if Finish ran before. The file is closed before
// its context is freed, because freeing the context does not close it; after Finish pb is already
// null and is not closed twice.
void MovieEncoder::Release()
{
    if (m_format) {
        if (!(m_format->oformat->flags & AVFMT_NOFILE) && m_format->pb) avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    // The stream belongs to the format context and was freed with it.
    m_stream = nullptr;
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scaler);
    // Unlike the free calls above, sws_freeContext takes the pointer by value and cannot clear it.
    m_scaler = nullptr;
}

// Returns false so that callers can record the text and leave in one expression.
bool MovieEncoder::Fail(const std::string& text)
{
    m_error = text;
    return false;
}

// Meant for a fresh object: resources of an earlier Open are not released here, and m_finished and
// m_lastPts are not reset.
bool MovieEncoder::Open(const StartRecord& start)
{
    m_start = start;
    if (start.m_width == 0 || start.m_height == 0 || start.m_width > kMaxSide || start.m_height > kMaxSide)
        return Fail("unusable frame size " + std::to_string(start.m_width) + "x" + std::to_string(start.m_height));
    if (!std::isfinite(start.m_frameRate) || start.m_frameRate <= 0.0 || start.m_frameRate > 1000.0)
        return Fail("unusable frame rate");
    if (start.m_path.empty()) return Fail("no output path");

    const uint32_t codec = start.m_codec;
    const std::string extension = LowerExtension(start.m_path);
    const size_t pixels = size_t(start.m_width) * start.m_height;
    // Blocks cover 4 x 4 pixels and partial ones count in full. 1920 x 1080 gives 480 x 270 =
    // 129600 blocks, or 1036800 bytes at 8 bytes each; a width of 1921 would need 481 per row.
    const size_t blocks = size_t((start.m_width + 3) / 4) * ((start.m_height + 3) / 4);

    // What the frames hold.
    m_input = Input::Bgra;
    // This kind alone lets the codec decide the layout of the incoming frames; the other accepted
    // kinds deliver BGRA.
    if (start.m_type == kGpuQuicktimeType) {
        if (codec == FourCC("jpeg") || codec == FourCC("png ")) {
            m_input = Input::Rgba;
        } else if (codec == FourCC("dxdi") || codec == FourCC("hap1")) {
            m_input = Input::Bc1;
            m_hapType = kHapRgbDxt1;
        } else if (codec == FourCC("hapa")) {
            m_input = Input::Bc3;
            m_hapType = kHapRgbaDxt5;
        } else if (codec == FourCC("hapq")) {
            m_input = Input::Bc3;
            m_hapType = kHapYCoCgDxt5;
        } else {
            return Fail("codec " + std::to_string(codec) + " is not written by this encoder");
        }
    } else if (start.m_type > 4) {
        return Fail("export kind " + std::to_string(start.m_type) + " is not written by this encoder");
    }

    if (m_input == Input::Bc1 || m_input == Input::Bc3) {
        if (extension != ".mov") return Fail("compressed frames are written only to .mov files");
        m_frameBytes = blocks * (m_input == Input::Bc1 ? 8 : 16);
        m_output = Output::HapWrap;
        if (!OpenContainer("mov")) return false;
        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream) return Fail("cannot add the video stream");
        const AVRational rate = RateOf(start.m_frameRate);
        // Only a request: writing the header may replace the stream's time base, so WriteFrame
        // rescales its timestamps from the frame rate instead of assuming this value.
        m_stream->time_base = av_inv_q(rate);
        m_stream->avg_frame_rate = rate;
        m_stream->r_frame_rate = rate;
        AVCodecParameters* parameters = m_stream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_HAP;
        // The tag must agree with the type byte WriteFrame puts in front of each frame, so both
        // derive from m_hapType.
        parameters->codec_tag = m_hapType == kHapRgbDxt1    ? MKTAG('H', 'a', 'p', '1')
                                : m_hapType == kHapRgbaDxt5 ? MKTAG('H', 'a', 'p', '5')
                                                            : MKTAG('H', 'a', 'p', 'Y');
        parameters->width = int(start.m_width);
        parameters->height = int(start.m_height);
        const int result = avformat_write_header(m_format, nullptr);
        if (result < 0) return Fail("cannot write the movie header: " + AvError(result));
        m_packet = av_packet_alloc();
        return m_packet != nullptr || Fail("out of memory");
    }

    m_frameBytes = pixels * 4;
    if (start.m_type == kImageSequenceType) {
        m_output = Output::Images;
        // Cut from the original path, so the case of the suffix survives: "out/Shot.PNG" splits
        // into "out/Shot" and ".PNG", and frame 7 becomes "out/Shot0007.PNG".
        m_imageExtension = start.m_path.substr(start.m_path.size() - extension.size());
        m_imageBase = start.m_path.substr(0, start.m_path.size() - extension.size());
        // Image files open no container. m_format stays null, which makes OpenCodec stop before
        // adding a stream.
        if (extension == ".jpg" || extension == ".jpeg") return OpenCodec(AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ444P, nullptr);
        if (extension == ".bmp") return OpenCodec(AV_CODEC_ID_BMP, AV_PIX_FMT_BGRA, nullptr);
        if (extension == ".png") return OpenCodec(AV_CODEC_ID_PNG, AV_PIX_FMT_RGBA, nullptr);
        return Fail("image files of the extension \"" + extension + "\" are not written by this encoder");
    }

    m_output = Output::Movie;
    // 4:2:0 stores one chroma sample per 2 x 2 pixels and so needs even sides; a 1919 x 1080 movie
    // falls back to full chroma.
    const bool even = start.m_width % 2 == 0 && start.m_height % 2 == 0;
    const int h264Format = even ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
    // The container must come first: OpenCodec reads its flags and adds the stream to it. For
    // .gif, .avi and .mp4 the extension settles the encoder and the codec code is not consulted.
    if (extension == ".gif") return OpenContainer("gif") && OpenCodec(AV_CODEC_ID_GIF, AV_PIX_FMT_RGB8, nullptr);
    if (extension == ".avi") return OpenContainer("avi") && OpenCodec(AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, nullptr);
    if (extension == ".mp4") return OpenContainer("mp4") && OpenCodec(AV_CODEC_ID_H264, h264Format, nullptr);
    if (extension != ".mov") return Fail("movies of the extension \"" + extension + "\" are not written by this encoder");
    if (!OpenContainer("mov")) return false;
    if (codec == FourCC("avc1") || codec == FourCC("h264")) return OpenCodec(AV_CODEC_ID_H264, h264Format, nullptr);
    if (codec == FourCC("jpeg")) return OpenCodec(AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, nullptr);
    if (codec == FourCC("png ")) return OpenCodec(AV_CODEC_ID_PNG, AV_PIX_FMT_RGBA, nullptr);
    // Codes not matched so far also end up as HAP, with m_alpha choosing the variant; "hap1" stays
    // without alpha even when m_alpha is set.
    const char* hap = codec == FourCC("hapq")                          ? "hap_q"
                      : codec == FourCC("hapa") || (codec != FourCC("hap1") && start.m_alpha) ? "hap_alpha"
                                                                                              : "hap";
    return OpenCodec(AV_CODEC_ID_HAP, AV_PIX_FMT_RGBA, hap);
}

// Creates the file on disk at once, so a later failure in Open can leave it behind. The header
// waits until a stream exists.
bool MovieEncoder::OpenContainer(const char* formatName)
{
    const int result = avformat_alloc_output_context2(&m_format, nullptr, formatName, m_start.m_path.c_str());
    if (result < 0 || !m_format) return Fail(std::string("cannot make a ") + formatName + " file: " + AvError(result));
    const int opened = avio_open(&m_format->pb, m_start.m_path.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) return Fail("cannot create " + m_start.m_path + ": " + AvError(opened));
    return true;
}

// Everything set on the context up to avcodec_open2 has to precede it, since opening fixes the
// configuration. The stream's parameters are copied afterwards because opening may fill in codec
// headers, and the file header comes last because it describes the stream.
bool MovieEncoder::OpenCodec(int codecId, int pixelFormat, const char* hapFormat)
{
    const AVCodec* codec = avcodec_find_encoder(AVCodecID(codecId));
    if (!codec) return Fail(std::string("no encoder for ") + avcodec_get_name(AVCodecID(codecId)));
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_packet) return Fail("out of memory");
    const AVRational rate = RateOf(m_start.m_frameRate);
    m_codec->width = int(m_start.m_width);
    m_codec->height = int(m_start.m_height);
    m_codec->pix_fmt = AVPixelFormat(pixelFormat);
    m_codec->time_base = av_inv_q(rate);
    m_codec->framerate = rate;
    if (codecId == AV_CODEC_ID_MJPEG) {
        // Encodes at a constant quantiser scale of 3 rather than towards a bit rate; the flag
        // makes the encoder honour global_quality.
        m_codec->flags |= AV_CODEC_FLAG_QSCALE;
        m_codec->global_quality = FF_QP2LAMBDA * 3;
        m_codec->color_range = AVCOL_RANGE_JPEG;
    }
    if (codecId == AV_CODEC_ID_H264) av_opt_set(m_codec->priv_data, "preset", "veryfast", 0);
    if (hapFormat) av_opt_set(m_codec->priv_data, "format", hapFormat, 0);
    // Such containers keep the codec headers once in the file header instead of in the packets,
    // and the encoder must know this before it opens.
    if (m_format && (m_format->oformat->flags & AVFMT_GLOBALHEADER)) m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(m_codec, codec, nullptr);
    if (result < 0) return Fail(std::string("cannot open the ") + codec->name + " encoder: " + AvError(result));

    m_frame->format = m_codec->pix_fmt;
    m_frame->width = m_codec->width;
    m_frame->height = m_codec->height;
    // One frame buffer serves the whole run; WriteFrame refills it.
    if (av_frame_get_buffer(m_frame, 0) < 0) return Fail("out of memory");
    const AVPixelFormat source = m_input == Input::Rgba ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA;
    // Both sizes are equal, so this converts only the pixel format. Block-compressed input never
    // gets here, as Open returns earlier for it.
    m_scaler = sws_getContext(m_codec->width, m_codec->height, source, m_codec->width, m_codec->height,
                              m_codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_scaler) return Fail("cannot convert the frames' pixels");

    if (!m_format) return true;
    m_stream = avformat_new_stream(m_format, nullptr);
    if (!m_stream) return Fail("cannot add the video stream");
    m_stream->time_base = m_codec->time_base;
    m_stream->avg_frame_rate = rate;
    m_stream->r_frame_rate = rate;
    result = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    if (result >= 0) result = avformat_write_header(m_format, nullptr);
    if (result < 0) return Fail("cannot write the movie header: " + AvError(result));
    return true;
}

// After 5, another 5 becomes 6, a following 9 stays 9, and a late 7 becomes 10. For image output
// the result is also the file number, so a repeated index does not overwrite an earlier image.
int64_t MovieEncoder::NextPts(int32_t index)
{
    // Frames arrive in order; a lost frame leaves a gap, never a step back.
    const int64_t pts = std::max<int64_t>(index, m_lastPts + 1);
    m_lastPts = pts;
    return pts;
}

bool MovieEncoder::WriteFrame(const uint8_t* data, size_t size, int32_t index)
{
    if (m_output == Output::None || m_finished) return Fail("the encoder is not open");
    if (!data || size != m_frameBytes)
        return Fail("frame of " + std::to_string(size) + " bytes, expected " + std::to_string(m_frameBytes));

    if (m_output == Output::HapWrap) {
        // The worst-case size exceeds the input size, so the buffer also has room for the
        // uncompressed copy, after a header of up to 8 bytes.
        size_t packed = snappy_max_compressed_length(size);
        m_hapFrame.resize(8 + packed);
        uint8_t type = kHapUncompressed | m_hapType;
        size_t payload = size;
        // Chosen from the uncompressed size because the compressor writes directly behind the
        // header. The payload is never larger than size, so it fits the chosen field. A 4096 x
        // 4096 frame of 16-byte blocks is exactly 2^24 bytes and takes the long form.
        const size_t header = size > 0xFFFFFF ? 8 : 4;
        // packed goes in as the room available and comes back as the bytes written. A result that
        // is no smaller is overwritten by the plain copy.
        if (snappy_compress(reinterpret_cast<const char*>(data), size, reinterpret_cast<char*>(m_hapFrame.data() + header),
                            &packed) == SNAPPY_OK &&
            packed < size) {
            type = kHapSnappy | m_hapType;
            payload = packed;
        } else {
            std::memcpy(m_hapFrame.data() + header, data, size);
        }
        // Sizes of 2^24 and more go into a 32-bit field after three zeros.
        if (header == 4) {
            // Low byte first, counting the payload without the header. An uncompressed
            // 1036800-byte frame with type 0x0B starts 00 D2 0F AB.
            m_hapFrame[0] = uint8_t(payload);
            m_hapFrame[1] = uint8_t(payload >> 8);
            m_hapFrame[2] = uint8_t(payload >> 16);
            m_hapFrame[3] = type;
        } else {
            m_hapFrame[0] = m_hapFrame[1] = m_hapFrame[2] = 0;
            m_hapFrame[3] = type;
            const uint32_t length = uint32_t(payload);
            std::memcpy(m_hapFrame.data() + 4, &length, 4);
        }
        // av_new_packet overwrites the fields without releasing a buffer the packet may still
        // hold.
        av_packet_unref(m_packet);
        if (av_new_packet(m_packet, int(header + payload)) < 0) return Fail("out of memory");
        std::memcpy(m_packet->data, m_hapFrame.data(), header + payload);
        // Each frame decodes on its own, so decoding and display order coincide and each packet is
        // a key frame. Times count frames until the rescale below.
        m_packet->pts = m_packet->dts = NextPts(index);
        m_packet->duration = 1;
        m_packet->flags |= AV_PKT_FLAG_KEY;
        m_packet->stream_index = m_stream->index;
        av_packet_rescale_ts(m_packet, av_inv_q(m_stream->avg_frame_rate), m_stream->time_base);
        const int result = av_interleaved_write_frame(m_format, m_packet);
        return result >= 0 || Fail("cannot write a frame: " + AvError(result));
    }

    // The encoder may still hold a reference to the previous picture; this gives the frame a fresh
    // buffer then, instead of changing pixels waiting to be encoded.
    if (av_frame_make_writable(m_frame) < 0) return Fail("out of memory");
    const uint8_t* planes[1] = {data};
    // Rows are tightly packed at 4 bytes a pixel, without padding.
    const int strides[1] = {int(m_start.m_width * 4)};
    sws_scale(m_scaler, planes, strides, 0, int(m_start.m_height), m_frame->data, m_frame->linesize);
    m_frame->pts = NextPts(index);
    const int result = avcodec_send_frame(m_codec, m_frame);
    if (result < 0) return Fail("cannot encode a frame: " + AvError(result));
    // Draining after each frame leaves the encoder ready to take the next one.
    return WritePackets();
}

bool MovieEncoder::WritePackets()
{
    for (;;) {
        const int result = avcodec_receive_packet(m_codec, m_packet);
        // The first code means the encoder wants more input, the second that a flush is complete.
        // A frame may yield no packet yet, and the flush may yield several.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return Fail("cannot encode a frame: " + AvError(result));
        if (m_output == Output::Images) {
            // No rescaling on this path: the timestamp is still the number from NextPts and names
            // the file.
            const bool written = WriteImage(m_packet, int32_t(m_packet->pts));
            av_packet_unref(m_packet);
            if (!written) return false;
            continue;
        }
        m_packet->stream_index = m_stream->index;
        // From frame counts to the stream's units: at 30 frames per second and a stream time base
        // of 1/15360, frame 2 becomes 1024.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        // Takes over the packet's data and leaves m_packet blank for the next round, so no unref
        // is needed here.
        const int written = av_interleaved_write_frame(m_format, m_packet);
        if (written < 0) return Fail("cannot write a frame: " + AvError(written));
    }
}

bool MovieEncoder::WriteImage(const AVPacket* packet, int32_t index)
{
    char number[16];
    // Four digits are a minimum, so 12345 keeps all five. An existing file of that name is
    // replaced.
    std::snprintf(number, sizeof(number), "%04d", index);
    const std::string path = m_imageBase + number + m_imageExtension;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Fail("cannot create " + path);
    const bool written = std::fwrite(packet->data, 1, size_t(packet->size), file) == size_t(packet->size);
    // fclose stands first so that the file is closed even after a short write; its result also
    // reveals errors in flushing buffered data.
    return (std::fclose(file) == 0 && written) || Fail("cannot write " + path);
}

// Before a usable Open this returns false. A repeated call does nothing and returns true, so only
// the first call's result tells whether the output was completed.
bool MovieEncoder::Finish()
{
    if (m_output == Output::None || m_finished) return m_finished;
    m_finished = true;
    if (m_codec) {
        // A null frame starts the flush, and WritePackets then fetches the pictures the encoder
        // held back. They must reach the container before the trailer, which completes its index.
        const int result = avcodec_send_frame(m_codec, nullptr);
        if (result < 0 && result != AVERROR_EOF) return Fail("cannot finish encoding: " + AvError(result));
        if (!WritePackets()) return false;
    }
    if (m_format) {
        const int result = av_write_trailer(m_format);
        if (result < 0) return Fail("cannot finish the movie: " + AvError(result));
        // Closing flushes the remaining bytes, so a write error may show only here.
        const int closed = avio_closep(&m_format->pb);
        if (closed < 0) return Fail("cannot close the movie: " + AvError(closed));
    }
    return true;
}

} // namespace Tessarine::Encoder
