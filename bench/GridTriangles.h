#pragma once
// The triangles of a square grid of side x side quads over (side + 1)^2 points
// numbered row by row: two per quad, three point indices each. The FBX and
// COLLADA benchmarks build their big meshes from it.

template <typename Add>
void ForEachGridTriangle(int side, Add add)
{
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x;
            const int b = a + 1;
            const int c = a + side + 1;
            const int d = c + 1;
            add(a, b, d);
            add(a, d, c);
        }
    }
}
