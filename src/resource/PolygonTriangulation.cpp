#include "resource/PolygonTriangulation.h"

#include <algorithm>

namespace Tessarine::TessarineResource {

void ClipPolygonEars(const double* xy, uint32_t n, double sign, uint32_t* out)
{
    const auto turn = [&](uint32_t a, uint32_t b, uint32_t c) {
        return sign * ((xy[2 * b] - xy[2 * a]) * (xy[2 * c + 1] - xy[2 * a + 1]) -
                       (xy[2 * b + 1] - xy[2 * a + 1]) * (xy[2 * c] - xy[2 * a]));
    };
    const auto samePlace = [&](uint32_t a, uint32_t b) {
        return xy[2 * a] == xy[2 * b] && xy[2 * a + 1] == xy[2 * b + 1];
    };
    std::vector<uint32_t> before(n), after(n);
    for (uint32_t i = 0; i < n; ++i) {
        before[i] = (i + n - 1) % n;
        after[i] = (i + 1) % n;
    }
    const auto convexAt = [&](uint32_t q) { return turn(before[q], q, after[q]) > 0.0; };

    // Only a corner that does not turn the polygon's way can lie inside an
    // ear; one on the ear's border blocks it too. Such corners are kept in a
    // grid of about one cell per corner over the polygon's bounds, and an
    // ear asks only the cells its triangle's bounds meet (or the list of
    // them all, when that is shorter). A corner is in the grid while it is
    // one of them: it enters or leaves as a cut beside it turns it.
    double lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
    for (uint32_t i = 1; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], xy[2 * i + k]);
            hi[k] = std::max(hi[k], xy[2 * i + k]);
        }
    const uint32_t side = std::max<uint32_t>(1, uint32_t(std::sqrt(double(n))));
    double scale[2];
    for (int k = 0; k < 2; ++k) scale[k] = hi[k] > lo[k] ? double(side) / (hi[k] - lo[k]) : 0.0;
    // Positions that are not numbers, or far out, land in the first or last cell.
    const auto cellOf = [&](double value, int k) {
        const double cell = (value - lo[k]) * scale[k];
        if (!(cell > 0.0)) return 0u;
        return cell >= double(side - 1) ? side - 1 : uint32_t(cell);
    };
    constexpr uint32_t kNone = ~0u;
    std::vector<uint32_t> cellHead(size_t(side) * side, kNone), nextInCell(n, kNone), previousInCell(n, kNone);
    std::vector<uint32_t> members; // every corner in the grid, and some that left it
    std::vector<uint8_t> listed(n, 0);
    size_t numListed = 0;
    const auto cellIndex = [&](uint32_t q) { return size_t(cellOf(xy[2 * q + 1], 1)) * side + cellOf(xy[2 * q], 0); };
    const auto list = [&](uint32_t q) {
        if (listed[q]) return;
        listed[q] = 1;
        ++numListed;
        const size_t cell = cellIndex(q);
        previousInCell[q] = kNone;
        nextInCell[q] = cellHead[cell];
        if (cellHead[cell] != kNone) previousInCell[cellHead[cell]] = q;
        cellHead[cell] = q;
        members.push_back(q);
    };
    const auto unlist = [&](uint32_t q) {
        if (!listed[q]) return;
        listed[q] = 0;
        --numListed;
        if (previousInCell[q] != kNone)
            nextInCell[previousInCell[q]] = nextInCell[q];
        else
            cellHead[cellIndex(q)] = nextInCell[q];
        if (nextInCell[q] != kNone) previousInCell[nextInCell[q]] = previousInCell[q];
    };
    const auto update = [&](uint32_t q) {
        if (convexAt(q))
            unlist(q);
        else
            list(q);
    };
    for (uint32_t q = 0; q < n; ++q)
        if (!convexAt(q)) list(q);

    struct Row {
        uint32_t m_y, m_first, m_last;
    };
    std::vector<Row> rows;
    const auto isEar = [&](uint32_t b) {
        const uint32_t a = before[b], c = after[b];
        if (turn(a, b, c) <= 0.0) return false;
        const auto blocks = [&](uint32_t q) {
            if (q == a || q == b || q == c) return false;
            if (samePlace(q, a) || samePlace(q, b) || samePlace(q, c)) return false;
            return turn(a, b, q) >= 0.0 && turn(b, c, q) >= 0.0 && turn(c, a, q) >= 0.0;
        };
        if (numListed == 0) return true;
        // The cells of each row the triangle meets: its x range within the
        // row's band of y, both widened by far more than their rounding, so
        // that no corner the rounding put in a cell beside them is missed.
        const uint32_t t[3] = {a, b, c};
        const double y0 = std::min({xy[2 * a + 1], xy[2 * b + 1], xy[2 * c + 1]});
        const double y1 = std::max({xy[2 * a + 1], xy[2 * b + 1], xy[2 * c + 1]});
        const uint32_t cy0 = cellOf(y0, 1), cy1 = cellOf(y1, 1);
        const double margin = 1e-6 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
        rows.clear();
        uint64_t cells = 0;
        for (uint32_t cy = cy0; cy <= cy1; ++cy) {
            double bandLo = -HUGE_VAL, bandHi = HUGE_VAL;
            if (scale[1] > 0.0) {
                if (cy > cy0) bandLo = lo[1] + double(cy) / scale[1] - margin;
                if (cy < cy1) bandHi = lo[1] + double(cy + 1) / scale[1] + margin;
            }
            double x0 = HUGE_VAL, x1 = -HUGE_VAL;
            for (int e = 0; e < 3; ++e) {
                const double px = xy[2 * t[e]], py = xy[2 * t[e] + 1];
                const double qx = xy[2 * t[(e + 1) % 3]], qy = xy[2 * t[(e + 1) % 3] + 1];
                double from = 0.0, to = 1.0;
                if (py != qy) {
                    double f = (bandLo - py) / (qy - py), g = (bandHi - py) / (qy - py);
                    if (f > g) std::swap(f, g);
                    from = std::max(from, f);
                    to = std::min(to, g);
                } else if (py < bandLo || py > bandHi) {
                    continue;
                }
                if (from > to) continue;
                for (const double k : {from, to}) {
                    const double x = px + (qx - px) * k;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
            }
            if (x0 > x1) continue;
            const uint32_t cx0 = cellOf(x0 - margin, 0), cx1 = cellOf(x1 + margin, 0);
            rows.push_back({cy, cx0, cx1});
            cells += cx1 - cx0 + 1;
        }
        if (cells > numListed) {
            // The list, kept to about the corners still in the grid.
            if (members.size() > 2 * numListed + 64)
                members.erase(std::remove_if(members.begin(), members.end(), [&](uint32_t q) { return !listed[q]; }),
                              members.end());
            for (uint32_t q : members)
                if (listed[q] && blocks(q)) return false;
            return true;
        }
        for (const Row& row : rows)
            for (uint32_t cx = row.m_first; cx <= row.m_last; ++cx)
                for (uint32_t q = cellHead[size_t(row.m_y) * side + cx]; q != kNone; q = nextInCell[q])
                    if (blocks(q)) return false;
        return true;
    };
    uint32_t written = 0, left = n, corner = 0, misses = 0;
    const auto cut = [&](uint32_t b) {
        const uint32_t a = before[b], c = after[b];
        out[written++] = a;
        out[written++] = b;
        out[written++] = c;
        after[a] = c;
        before[c] = a;
        unlist(b);
        --left;
        misses = 0;
        update(a);
        update(c);
        return c;
    };
    while (left > 3) {
        if (isEar(corner)) {
            corner = cut(corner);
            continue;
        }
        corner = after[corner];
        if (++misses < left) continue;
        uint32_t sharpest = corner;
        double largest = -HUGE_VAL;
        for (uint32_t k = 0, q = corner; k < left; ++k, q = after[q]) {
            const double t = turn(before[q], q, after[q]);
            if (t > largest) {
                largest = t;
                sharpest = q;
            }
        }
        corner = cut(sharpest);
    }
    cut(corner);
}

} // namespace Tessarine::TessarineResource
