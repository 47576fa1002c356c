find_package(OpenSSL REQUIRED COMPONENTS Crypto)
tess_bench(sha1_hmac core LIBS tess_core OpenSSL::Crypto)
