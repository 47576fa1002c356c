#include "core/video/CaptureMediaType.h"

namespace Tessarine::TessarineVideo {

uint32_t BytesPerPixel(uint32_t pixelType)
{
    return pixelType == kPixelTypeRgb24 ? 3u : pixelType == kPixelTypeRgb32 ? 4u : 0u;
}

int32_t CheckInputType(const MediaTypeRecord* type, AcceptedInput* accepted)
{
    if (!type) return CaptureResult::Pointer;
    if (type->format != MediaFormat::VideoInfo || type->formatBlockSize < kVideoInfoSize)
        return CaptureResult::InvalidArg;
    if (type->major != MediaMajor::Video || type->subtype != MediaSubtype::Rgb32) return CaptureResult::Fail;
    if (accepted) {
        accepted->width = type->header.width;
        accepted->height = type->header.height;
        accepted->pixelType = type->header.bitCount == 32 ? kPixelTypeRgb32 : 0u;
    }
    return CaptureResult::Ok;
}

int32_t CheckTransform(const MediaTypeRecord* input, const MediaTypeRecord* output, AcceptedInput* accepted)
{
    if (!input || !output) return CaptureResult::Pointer;
    const int32_t inputResult = CheckInputType(input, accepted);
    if (inputResult != CaptureResult::Ok) return inputResult;
    if (output->format != MediaFormat::VideoInfo || input->formatBlockSize < kVideoInfoSize ||
        output->formatBlockSize < kVideoInfoSize || !(input->header == output->header))
        return CaptureResult::InvalidArg;
    return CaptureResult::Ok;
}

int32_t DecideBufferRequest(const MediaTypeRecord* connected, AllocatorRequest* request)
{
    if (!request) return CaptureResult::Pointer;
    if (!connected) return CaptureResult::Unexpected;
    request->bufferCount = 1;
    request->bufferSize = connected->fixedSizeSamples ? connected->sampleSize : kVariableSampleBufferSize;
    if (!connected->fixedSizeSamples && request->bufferSize < kVariableSampleBufferSize)
        request->bufferSize = kVariableSampleBufferSize;
    return CaptureResult::Ok;
}

int32_t CheckAllocatorGrant(const AllocatorRequest& asked, const AllocatorRequest& granted, int32_t allocatorResult)
{
    if (granted.bufferCount < asked.bufferCount || granted.bufferSize < asked.bufferSize) return CaptureResult::Fail;
    return allocatorResult;
}

int32_t GetOutputMediaType(const MediaTypeRecord* connected, int32_t position, MediaTypeRecord* type)
{
    if (!connected) return CaptureResult::Unexpected;
    if (position < 0) return CaptureResult::InvalidArg;
    if (position > 0) return CaptureResult::NoMoreItems;
    if (!type) return CaptureResult::Pointer;
    *type = *connected;
    return CaptureResult::Ok;
}

} // namespace Tessarine::TessarineVideo
