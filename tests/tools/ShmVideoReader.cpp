// A stand-in for the encoder program: reads the records a video stream
// writer hands over through shared memory and prints one line per record.
//
//   shm_video_reader NAME
//
// Like the encoder, it takes the shared-memory name as its only argument.
// SHM_READER_MODE=never makes it take the first record and never answer;
// SHM_READER_OUT names the file the lines go to (else standard output).
//
// Lines: "modes <block> <written> <consumed>" (octal permission bits),
// "start <width> <height> <kind> <codec> <quality> <alpha> <extra> <fps>
// <path>", "frame <index> <F> <A> <fnv of frame bytes> <fnv of audio bytes>",
// "end". Written with plain POSIX calls, apart from the engine's classes.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t Fnv(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

bool WaitPost(sem_t* semaphore, int seconds)
{
    timespec until = {};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += seconds;
    while (sem_timedwait(semaphore, &until) != 0)
        if (errno != EINTR) return false;
    return true;
}

unsigned Mode(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string name = argv[1];
    const char* modeText = std::getenv("SHM_READER_MODE");
    const std::string mode = modeText ? modeText : "consume";
    if (const char* out = std::getenv("SHM_READER_OUT"))
        if (!std::freopen(out, "w", stdout)) return 7;
    const int fd = shm_open(("/" + name).c_str(), O_RDWR, 0);
    if (fd < 0) return 3;
    struct stat info = {};
    fstat(fd, &info);
    const size_t size = size_t(info.st_size);
    auto* block = static_cast<uint8_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    sem_t* written = sem_open(("/" + name + "_event").c_str(), 0);
    sem_t* consumed = sem_open(("/" + name + "_consumedevent").c_str(), 0);
    if (block == MAP_FAILED || written == SEM_FAILED || consumed == SEM_FAILED) return 4;
    std::printf("modes %o %o %o\n", unsigned(info.st_mode & 0777), Mode("/dev/shm/sem." + name + "_event"),
                Mode("/dev/shm/sem." + name + "_consumedevent"));
    std::fflush(stdout);

    bool first = true;
    for (;;) {
        if (!WaitPost(written, 30)) return 5;
        uint32_t header[3];
        std::memcpy(header, block, sizeof(header));
        if (first && header[0] == 0xBAADF00Du) {
            uint32_t fields[7];
            double fps = 0;
            std::memcpy(fields, block + 4, sizeof(fields));
            std::memcpy(&fps, block + 32, sizeof(fps));
            const char* path = reinterpret_cast<const char*>(block + 40);
            std::printf("start %u %u %u %u %u %u %u %g %.*s\n", fields[0], fields[1], fields[2], fields[3],
                        fields[4], fields[5], fields[6], fps, int(strnlen(path, 8192)), path);
        } else if (int32_t(header[0]) == -1) {
            std::printf("end %u %u\n", header[1], header[2]);
        } else {
            const uint64_t frameBytes = header[1], audioBytes = header[2];
            if (12 + frameBytes + audioBytes > size) return 6;
            std::printf("frame %d %u %u %08x %08x\n", int32_t(header[0]), header[1], header[2],
                        Fnv(block + 12, frameBytes), Fnv(block + 12 + frameBytes, audioBytes));
        }
        std::fflush(stdout);
        first = false;
        if (mode == "never") {
            for (;;) pause();
        }
        if (int32_t(header[0]) == -1) break;
        sem_post(consumed);
    }
    sem_post(consumed);
    return 0;
}
