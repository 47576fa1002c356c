/*
 * Sends libjpeg's fatal errors to the jump buffer in JpegErrorManager, which the caller must arm
 * before decoding or encoding; `pub` must stay the first member, since LeaveJpegCodec casts
 * info->err back to the whole struct.
 */
#include "sdk/c4dfile/JpegErrors.h"

namespace Tessarine::c4dfile {

namespace {

void DropJpegMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
}

[[noreturn]] void LeaveJpegCodec(j_common_ptr info)
{
    DropJpegMessage(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

} // namespace

jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.pub);
    manager->error_exit = LeaveJpegCodec;
    manager->output_message = DropJpegMessage;
    return manager;
}

} // namespace Tessarine::c4dfile
