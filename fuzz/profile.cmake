tirl_fuzz_target(profile_fuzz ${PROJECT_SOURCE_DIR}/fuzz/profile_fuzz.cpp ${PROJECT_SOURCE_DIR}/platform/win/profile.cpp
    ${PROJECT_SOURCE_DIR}/platform/win/winpath.cpp
    ${PROJECT_SOURCE_DIR}/platform/win/atomicfile.cpp)
