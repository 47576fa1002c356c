find_package(OpenSSL REQUIRED COMPONENTS Crypto)
tess_bench(sha1_hmac LIBS tess_core OpenSSL::Crypto)
