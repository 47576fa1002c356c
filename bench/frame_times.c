/* Frame times of a program that shows its frames through GLX, from inside
 * its own run: preloaded (LD_PRELOAD), it wraps glXSwapBuffers and, after
 * each call, appends a line to the file named by FRAME_TIMES_FILE:
 *
 *     swap <monotonic seconds> <the process's CPU seconds>
 *
 * (CPU time of every thread of the process). whole_frame.py builds it with
 * cc and times f3d's steady frame with it. The real function is found with
 * dlsym(RTLD_NEXT), and a program that asks glXGetProcAddress for the swap
 * gets the wrapper too.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapFunction)(void*, unsigned long);
typedef void (*(*ProcFunction)(const unsigned char*))(void);

static FILE* times_file;

static void stamp(void)
{
    struct timespec wall, cpu;
    clock_gettime(CLOCK_MONOTONIC, &wall);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    if (!times_file) {
        const char* path = getenv("FRAME_TIMES_FILE");
        if (!path || !*path) return;
        times_file = fopen(path, "a");
        if (!times_file) return;
        setvbuf(times_file, NULL, _IOLBF, 0);
    }
    fprintf(times_file, "swap %lld.%09ld %lld.%09ld\n", (long long)wall.tv_sec, wall.tv_nsec, (long long)cpu.tv_sec,
            cpu.tv_nsec);
}

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static SwapFunction real;
    if (!real) real = (SwapFunction)dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (real) real(display, drawable);
    stamp();
}

static void (*proc_address(const char* name, const unsigned char* asked))(void)
{
    ProcFunction real = (ProcFunction)dlsym(RTLD_NEXT, name);
    if (asked && strcmp((const char*)asked, "glXSwapBuffers") == 0) return (void (*)(void))glXSwapBuffers;
    return real ? real(asked) : NULL;
}

void (*glXGetProcAddress(const unsigned char* name))(void)
{
    return proc_address("glXGetProcAddress", name);
}

void (*glXGetProcAddressARB(const unsigned char* name))(void)
{
    return proc_address("glXGetProcAddressARB", name);
}
