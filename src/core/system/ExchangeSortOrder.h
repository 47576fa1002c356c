#pragma once
// The graph puts children, input links and unlinked nodes in order with a
// pairwise exchange sort:
//
//     for i: for j > i: if (key[j] < key[i]) swap(item[i], item[j]);
//
// The sort is not stable, and documents rely on the order it leaves equal
// keys in (it decides what draws first). ExchangeSortOrder gives the very
// same order in O(n log n) instead of the sort's n^2 / 2 comparisons.
//
// Why it can: pass i leaves the first smallest key at i; the keys it moves
// are its "records", the keys smaller than every key before them from i
// on, each moving to the place of the next record. Items of a key k and the
// smaller ones (call those "lower") move among themselves as if the larger
// ones were not there, and in the places those items hold, a pass only
// (a) drops the first place, and (b) when that place held a k, hands that
// k to the first place held by a lower item. Items of key k never pass one
// another otherwise. With m lower items there are exactly m passes before
// the last lower item leaves, and each takes one place; so the k items end
// in the order the first m places hand them along: a k met at the front
// waits for the next lower place (a queue), a lower place met while the
// queue holds ks passes its k to the back of the queue. After m places the
// remaining places are the ks not met yet, in place, and the lower places
// beyond m, each holding the queue's next k.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace Tessarine::Core {

// Key: any type whose operator< is a strict weak order (integers, tuples of
// them). The result lists, position by position, the index into `keys` of
// the item the exchange sort leaves there.
template <typename Key>
std::vector<size_t> ExchangeSortOrder(const std::vector<Key>& keys)
{
    const size_t n = keys.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    if (n < 2 || std::is_sorted(keys.begin(), keys.end()))
        return order; // no pass finds a smaller key after its own
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });

    // Counts over positions (a Fenwick tree): the items of smaller keys.
    std::vector<size_t> lowerTree(n + 1, 0);
    auto addLower = [&](size_t position) {
        for (size_t i = position + 1; i <= n; i += i & (~i + 1))
            ++lowerTree[i];
    };
    auto lowerBefore = [&](size_t position) {
        size_t count = 0;
        for (size_t i = position; i > 0; i -= i & (~i + 1))
            count += lowerTree[i];
        return count;
    };

    std::vector<size_t> inserts, slots, queue, tied;
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && !(keys[order[first]] < keys[order[last]]))
            ++last;
        const size_t count = last - first;
        const size_t lower = first; // items of smaller keys
        if (count > 1 && lower > 0) {
            // The tied items by position: order[first + t]; the place of
            // tied item t among the items of this key and smaller ones.
            auto placeOf = [&](size_t t) { return lowerBefore(order[first + t]) + t; };
            size_t met = 0;
            while (met < count && placeOf(met) < lower)
                ++met;
            // The queue after the first `lower` places, kept as a ring: a k
            // met goes in at the back (index `head` of the ring's storage,
            // before the front); each lower place moves the front to the back.
            // Where each goes in is worked out first, then the ring is built
            // backwards by free-slot counting.
            inserts.assign(met, 0);
            size_t head = 0;
            for (size_t t = 0; t < met; ++t) {
                inserts[t] = head; // the ring holds t items before this one
                head = (head + 1) % (t + 1);
                const size_t lowerPlaces =
                        (t + 1 < met ? placeOf(t + 1) : lower) - placeOf(t) - 1; // lower places up to the next k
                if (lowerPlaces > 0)
                    head = (head + lowerPlaces) % (t + 1);
            }
            // Build the ring: going backwards, item t takes the inserts[t]-th
            // free slot (counted from 0).
            std::vector<size_t> freeTree(met + 1, 0);
            for (size_t i = 1; i <= met; ++i) {
                freeTree[i] += 1;
                const size_t up = i + (i & (~i + 1));
                if (up <= met)
                    freeTree[up] += freeTree[i];
            }
            size_t topBit = 1;
            while (topBit * 2 <= met)
                topBit *= 2;
            slots.assign(met, 0);
            for (size_t t = met; t-- > 0;) {
                // The (inserts[t] + 1)-th free slot.
                size_t position = 0, remaining = inserts[t] + 1;
                for (size_t step = topBit; step > 0; step /= 2)
                    if (position + step <= met && freeTree[position + step] < remaining) {
                        position += step;
                        remaining -= freeTree[position];
                    }
                slots[position] = order[first + t];
                for (size_t i = position + 1; i <= met; i += i & (~i + 1))
                    --freeTree[i];
            }
            queue.clear();
            for (size_t i = 0; i < met; ++i)
                queue.push_back(slots[(head + i) % met]);
            // The remaining places: the ks not met, in place, and before each
            // of them as many queued ks as lower places lie before it.
            tied.clear();
            size_t handed = 0;
            for (size_t t = met; t < count; ++t) {
                const size_t lowerPlacesBefore = placeOf(t) - lower - (t - met);
                while (handed < lowerPlacesBefore && handed < queue.size())
                    tied.push_back(queue[handed++]);
                tied.push_back(order[first + t]);
            }
            while (handed < queue.size())
                tied.push_back(queue[handed++]);
            std::copy(tied.begin(), tied.end(), order.begin() + std::ptrdiff_t(first));
        }
        for (size_t i = first; i < last; ++i)
            addLower(order[i]);
        first = last;
    }
    return order;
}

} // namespace Tessarine::Core
