#pragma once
// HAP frames: GPU block-compressed textures (DXT1, DXT5, scaled YCoCg in
// DXT5, RGTC1) behind an optional second stage (none, snappy, or chunks of
// either). HapDecode unpacks one texture of a frame into block data laid out
// as the GPU format wants it.

namespace Tessarine::TessarineVideo {

// Result codes of HapDecode.
enum HapResult : unsigned int {
    HapResultSuccess = 0,
    HapResultBadArguments = 1,    // bad arguments, or no texture at the index
    HapResultBufferTooSmall = 2,
    HapResultBadFrame = 3,        // malformed frame
    HapResultInternalError = 4,
};

// Texture formats stored by HapDecode (OpenGL's numbers, 1 for scaled YCoCg).
enum HapTextureFormat : unsigned int {
    HapTextureFormatYCoCgDxt5 = 0x1,
    HapTextureFormatRgbDxt1 = 0x83F0,
    HapTextureFormatRgbaDxt5 = 0x83F3,
    HapTextureFormatARgtc1 = 0x8DBB,
};

// One chunk job: the runner calls it once for every index of the job array.
using HapChunkJobFunction = void (*)(void* jobs, unsigned int index);
// Must call function(jobs, i) for every i in [0, count), in any order and on
// any thread, and return once all have run.
using HapChunkJobRunner = void (*)(HapChunkJobFunction function, void* jobs, unsigned int count,
                                   void* context);

// Decodes texture textureIndex (0 or 1) of the frame into output. On success
// the block data fill the start of output and their size goes to
// *bytesWritten (when given). *textureFormat is stored as soon as the texture
// section has been read. Returns a HapResult.
unsigned int HapDecode(const void* input, unsigned int inputSize, unsigned int textureIndex,
                       HapChunkJobRunner runner, void* runnerContext, void* output,
                       unsigned int outputCapacity, unsigned int* bytesWritten,
                       unsigned int* textureFormat);

// A runner that calls the jobs one after another on the calling thread.
void HapRunJobsInOrder(HapChunkJobFunction function, void* jobs, unsigned int count, void* context);

} // namespace Tessarine::TessarineVideo
