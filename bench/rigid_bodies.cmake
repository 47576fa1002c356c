tess_bench(rigid_bodies LIBS tess_fwd)
