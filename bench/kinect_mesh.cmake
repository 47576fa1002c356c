tess_bench(kinect_mesh LIBS tess_fwd)
