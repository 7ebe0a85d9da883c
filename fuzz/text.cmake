# The 8-bit <-> wide text conversion and the Windows path space's host round trip.
tirl_fuzz_target(text_fuzz ${PROJECT_SOURCE_DIR}/fuzz/text_fuzz.cpp ${PROJECT_SOURCE_DIR}/platform/vcl/sysutils.cpp
    ${PROJECT_SOURCE_DIR}/platform/win/winpath.cpp)
