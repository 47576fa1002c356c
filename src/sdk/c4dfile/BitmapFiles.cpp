// Loaders and savers meet the library's file names here.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BmpSaver.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/JpgSaver.h"

namespace Tessarine::c4dfile
{

int32_t JpgLoader::Load(GeFilename* name, BaseBitmap* target, int32_t)
{
    (void)name;
    (void)target;
    return ImageResults::NoFile;
}

int32_t JpgSaver::Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t flags)
{
    (void)name;
    (void)source;
    (void)settings;
    (void)flags;
    return ImageResults::FileError;
}

int32_t BmpSaver::Save(GeFilename* name, BaseBitmap* source, GeContainer* settings, int32_t)
{
    (void)name;
    (void)source;
    (void)settings;
    return ImageResults::FileError;
}

} // namespace Tessarine::c4dfile
