// The Acclaim operations the motion reader and writer classes call: the ASF and AMC file objects, the skeleton
// description's life, reading a skeleton, building or merging its nodes, and the AMC header and motion passes,
// which take their frame range and rate from the IO settings.
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxAmcFile.h"
#include "sdk/fbx/motion/FbxAsfFile.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::fbx {

FbxMotionTextFile* CreateAsfFile(FbxIOSettings* settings) { return new FbxAsfFile("ASF", settings); }
FbxMotionTextFile* CreateAmcFile(FbxIOSettings* settings) { return new FbxAmcFile(settings); }
FbxAsfSkeleton* CreateAsfSkeleton() { return new FbxAsfSkeleton(); }
void DestroyAsfSkeleton(FbxAsfSkeleton* skeleton) { delete skeleton; }
const char* AsfSkeletonName(const FbxAsfSkeleton& skeleton) { return skeleton.GetName(); }

bool ReadAsfSkeleton(FbxMotionTextFile& asfFile, FbxAsfSkeleton& skeleton, bool collapseDummies, bool baseTInOffset,
                     bool baseRInPrerotation)
{
    // An object of another text file type makes the cast null, and the read then answers false
    // just as it does for a file that could not be parsed.
    auto* file = dynamic_cast<FbxAsfFile*>(&asfFile);
    return file && file->ReadSkeleton(skeleton, collapseDummies, baseTInOffset, baseRInPrerotation);
}

FbxNode* BuildAsfNodes(FbxAsfSkeleton& skeleton, FbxScene& scene, const char* stackName, bool limits,
                       bool baseTInOffset, bool baseRInPrerotation)
{
    return skeleton.BuildNodes(&scene, stackName, limits, baseTInOffset, baseRInPrerotation);
}

void MergeAsfNodes(FbxAsfSkeleton& skeleton, FbxScene& scene, FbxNode& parent, const char* stackName, bool limits,
                   bool baseTInOffset, bool baseRInPrerotation)
{
    skeleton.MergeNodes(&scene, &parent, stackName, limits, baseTInOffset, baseRInPrerotation);
}

bool ReadAmcHeader(FbxMotionTextFile& amcFile)
{
    auto* file = dynamic_cast<FbxAmcFile*>(&amcFile);
    if (!file) return false;
    FbxAmcHeader header;
    if (!file->ReadHeader(header)) return false;
    FbxIOSettings* settings = file->GetSettings();
    // Without settings there is nowhere to keep the rate and range, so the header counts as read
    // and ReadAmcMotion falls back on its own defaults.
    if (!settings) return true;
    // The file's rate is stored before the frame period is asked for below, because the start is
    // counted in those periods. It goes in as a time mode, looked up with a tolerance of 0.001,
    // and as the plain number that ReadAmcMotion reads.
    if (header.rateFound) {
        settings->SetImportFrameRate(FbxTickTime::ModeForFrameRate(header.rate, 0.001), header.rate);
        settings->SetDoubleOption(MotionOption::kImportFrameRate, header.rate);
    }
    const int64_t period = settings->GetImportFramePeriod().Get();
    // The product is formed in double because a large first frame times the period could overflow
    // 64-bit ticks. 9.0e18 lies just below the int64_t limit of about 9.22e18; a start beyond it
    // becomes 0. With a period of 1000 ticks, first frame 30 gives 30000.
    const double start = static_cast<double>(header.first) * static_cast<double>(period);
    settings->SetTimeOption(MotionOption::kImportStart,
                            FbxTickTime(std::fabs(start) < 9.0e18 ? static_cast<int64_t>(start) : 0));
    // The option holds an int, so a larger count is cut to 0x7fffffff before the narrowing cast.
    settings->SetIntOption(MotionOption::kImportFrameCount,
                           static_cast<int>(std::min<long long>(header.frames, 0x7fffffff)));
    return true;
}

bool ReadAmcMotion(FbxMotionTextFile& amcFile, FbxScene& scene, FbxAsfSkeleton& skeleton, bool baseTInOffset,
                   bool baseRInPrerotation)
{
    auto* file = dynamic_cast<FbxAmcFile*>(&amcFile);
    if (!file) return false;
    // An import that skipped the option pass still gets the file's rate and range.
    if (!file->HeaderRead() && !ReadAmcHeader(amcFile)) return false;
    // These values stand when the file object has no settings: start at zero, 30 frames a second
    // and a frame count of 0.
    double start = 0.0;
    double period = 1.0 / 30.0;
    long long frames = 0;
    if (FbxIOSettings* settings = file->GetSettings()) {
        const double ticks = static_cast<double>(FbxTickTime::kTicksPerSecond);
        start = static_cast<double>(settings->GetTimeOption(MotionOption::kImportStart, FbxTickTime(0)).Get()) / ticks;
        const double rate = settings->GetDoubleOption(MotionOption::kImportFrameRate, 0.0);
        const int64_t framePeriod = settings->GetImportFramePeriod().Get();
        // ReadMotion is given seconds, not ticks. The period comes from the settings' frame period
        // if that is positive, else from the rate, else it stays 1/30: a zero period with rate 120
        // gives 1/120, about 0.00833 s.
        period = framePeriod > 0 ? static_cast<double>(framePeriod) / ticks : rate > 0.0 ? 1.0 / rate : period;
        frames = settings->GetIntOption(MotionOption::kImportFrameCount, 0);
    }
    return file->ReadMotion(&scene, skeleton, start, period, frames, baseTInOffset, baseRInPrerotation);
}

} // namespace Tessarine::fbx
