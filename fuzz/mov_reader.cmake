tess_fuzz(mov_reader LIBS tess_video)
