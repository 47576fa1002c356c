// The byte file over file names and memory blocks.
#include "sdk/c4dfile/BufferedFile.h"

#include "sdk/c4dfile/Host.h"

namespace Tessarine::c4dfile
{

bool BufferedFile::Open(const GeFilename&, int32_t, int32_t)
{
    ReportFailure(__LINE__, "source\\b3d_file");
    SetError(C4D_FILE_CANNOT_OPEN);
    return false;
}

bool BufferedFile::OpenMemoryWrite(MemoryBlock&, int32_t byteOrder)
{
    ResetState(2, byteOrder);
    return Fail(C4D_FILE_CANNOT_OPEN, __LINE__);
}

bool BufferedFile::AppendToBlock(const void*, int32_t)
{
    return false;
}

void BufferedFile::DiscardBlockOutput()
{
}

} // namespace Tessarine::c4dfile
