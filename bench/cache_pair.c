/* Whether two processors share a cache, from the time a cache line takes to
 * go from one to the other and back:
 *
 *     cache_pair A B      prints "A B <nanoseconds a round trip>"
 *
 * One thread on each processor hands a flag back and forth; the round trip
 * is the median of seven batches. On a virtual machine the host may place
 * two virtual processors on cores of one cache or of two, and move them
 * while the machine runs: about 80 ns when they share one here, about 400
 * when they do not. whole_frame.py builds it with cc and asks it before each
 * timed run of a model on two processors, since the first frame's draw on
 * llvmpipe (a thread binning, others rasterizing what it binned) costs a
 * good deal more CPU when the two sit apart.
 */
#define _GNU_SOURCE
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kTrips = 20000, kBatches = 7 };

static _Atomic int turn __attribute__((aligned(64)));
static _Atomic int pinned; /* the answering thread: 1 on its processor, 2 when it could not be */

static int pin(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

static void* answer(void* processor)
{
    const int failed = pin(*(int*)processor) != 0;
    atomic_store(&pinned, failed ? 2 : 1);
    if (failed) return NULL;
    for (int i = 0; i < kTrips * kBatches; ++i) {
        while (atomic_load_explicit(&turn, memory_order_acquire) != 1) {
        }
        atomic_store_explicit(&turn, 0, memory_order_release);
    }
    return NULL;
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

static int compare(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: cache_pair PROCESSOR PROCESSOR\n");
        return 2;
    }
    int first = atoi(argv[1]), second = atoi(argv[2]);
    pthread_t other;
    if (pin(first) != 0 || pthread_create(&other, NULL, answer, &second) != 0) {
        fprintf(stderr, "cache_pair: cannot run on processors %d and %d\n", first, second);
        return 1;
    }
    while (atomic_load(&pinned) == 0) {
    }
    if (atomic_load(&pinned) == 2) {
        pthread_join(other, NULL);
        fprintf(stderr, "cache_pair: cannot run on processor %d\n", second);
        return 1;
    }
    double batches[kBatches];
    for (int b = 0; b < kBatches; ++b) {
        const double start = now();
        for (int i = 0; i < kTrips; ++i) {
            atomic_store_explicit(&turn, 1, memory_order_release);
            while (atomic_load_explicit(&turn, memory_order_acquire) != 0) {
            }
        }
        batches[b] = (now() - start) / kTrips;
    }
    pthread_join(other, NULL);
    qsort(batches, kBatches, sizeof batches[0], compare);
    printf("%d %d %.0f\n", first, second, batches[kBatches / 2]);
    return 0;
}
