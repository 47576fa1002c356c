tess_fuzz(sensor_recordings LIBS tess_fwd)
