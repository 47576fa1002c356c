tess_bench(kinect_mesh gpu LIBS tess_fwd)
