/*
 * Negotiates media types for a video pass-through step and moves frames from input samples to
 * output samples. CheckInputType and CheckTransform store the accepted frame size and pixel type
 * in m_accepted, which Transform reads later, so a type has to be accepted before samples arrive.
 * SetConnectedInput keeps a separate record from which DecideBufferSize and GetMediaType answer.
 * Transform calls the virtual ProcessFrame, which copies the pixels in the base class and calls
 * UpdateTexture in the texture variant.
 */
#include "core/video/TransformVideoFilter.h"

#include "core/video/CaptureGraph.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tessarine::TessarineVideo {

void BaseTransformVideoFilter::SetConnectedInput(const MediaTypeRecord* type)
{
    if (type) m_connected = *type;
    else m_connected.reset();
}

int32_t BaseTransformVideoFilter::CheckInputType(const MediaTypeRecord* type)
{
    // The result goes to a local first, so a refused type leaves m_accepted as it was.
    AcceptedInput accepted;
    const int32_t result = TessarineVideo::CheckInputType(type, &accepted);
    if (result == CaptureResult::Ok) m_accepted = accepted;
    return result;
}

int32_t BaseTransformVideoFilter::CheckTransform(const MediaTypeRecord* input, const MediaTypeRecord* output)
{
    // An input that passes is recorded even when the output does not.
    return TessarineVideo::CheckTransform(input, output, &m_accepted);
}

int32_t BaseTransformVideoFilter::DecideBufferSize(CaptureAllocator* allocator, AllocatorRequest* properties)
{
    if (!allocator || !properties) return CaptureResult::Pointer;
    // An unconnected input is passed on as null, and a refusal returns here before the allocator
    // is asked.
    const int32_t decided = DecideBufferRequest(m_connected ? &*m_connected : nullptr, properties);
    if (decided != CaptureResult::Ok) return decided;
    AllocatorRequest granted;
    const int32_t result = allocator->SetProperties(*properties, &granted);
    return CheckAllocatorGrant(*properties, granted, result);
}

int32_t BaseTransformVideoFilter::GetMediaType(int32_t position, MediaTypeRecord* type)
{
    return GetOutputMediaType(m_connected ? &*m_connected : nullptr, position, type);
}

namespace {
// Copies one flag; false when the query failed.
template <class Query, class Set>
bool CopyFlag(Query query, Set set)
{
    // Ok means set and False means clear. Any other code is a failure: the flag is not copied and
    // Transform stops.
    const int32_t state = query();
    if (state != CaptureResult::Ok && state != CaptureResult::False) return false;
    set(state == CaptureResult::Ok);
    return true;
}
} // namespace

int32_t BaseTransformVideoFilter::Transform(CaptureMediaSample* input, CaptureMediaSample* output)
{
    if (!input || !output) return CaptureResult::Pointer;
    ProcessFrame(output->GetPointer(), input->GetPointer(), m_accepted.width, m_accepted.height,
                 m_accepted.pixelType);
    int64_t start = 0, end = 0;
    if (input->GetTime(&start, &end)) output->SetTime(&start, &end);
    if (input->GetMediaTime(&start, &end)) output->SetMediaTime(&start, &end);
    if (!CopyFlag([&] { return input->IsSyncPoint(); }, [&](bool set) { output->SetSyncPoint(set); }))
        return CaptureResult::Unexpected;
    // The unique_ptr frees the record that GetMediaType hands out; null leaves the output's type
    // alone.
    if (std::unique_ptr<MediaTypeRecord> type{input->GetMediaType()}) output->SetMediaType(type.get());
    if (!CopyFlag([&] { return input->IsPreroll(); }, [&](bool set) { output->SetPreroll(set); }))
        return CaptureResult::Unexpected;
    if (!CopyFlag([&] { return input->IsDiscontinuity(); }, [&](bool set) { output->SetDiscontinuity(set); }))
        return CaptureResult::Unexpected;
    output->SetActualDataLength(input->GetActualDataLength());
    return CaptureResult::Ok;
}

bool BaseTransformVideoFilter::ProcessFrame(uint8_t* output, const uint8_t* input, int32_t width, int32_t height,
                                            uint32_t pixelType)
{
    // Widening first keeps the product out of 32-bit arithmetic: 640 x 480 at 4 bytes gives
    // 1228800. A negative height makes the count negative, so nothing is copied.
    const int64_t count = int64_t(width) * BytesPerPixel(pixelType) * height;
    if (count < 1 || !output || !input) return false;
    std::memcpy(output, input, size_t(count));
    return true;
}

bool TextureTransformVideoFilter::ProcessFrame(uint8_t*, const uint8_t* input, int32_t, int32_t, uint32_t)
{
    UpdateTexture(input);
    return true;
}

void TextureTransformVideoFilter::CreateTextures(int32_t width, int32_t height, uint32_t pixelType)
{
    m_width = uint32_t(std::abs(width));
    m_height = uint32_t(std::abs(height));
    m_bytesPerPixel = BytesPerPixel(pixelType);
}

} // namespace Tessarine::TessarineVideo
