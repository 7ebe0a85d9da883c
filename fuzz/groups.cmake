# sel.ini as LoadGroups and SaveGroups read and write it, without the tree and its window.
# The whole Windows layer goes in, so that its splits into files need no change here.
file(GLOB TIRL_GROUPS_FUZZ_WIN CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/win/*.cpp)
tirl_fuzz_target(groups_fuzz ${PROJECT_SOURCE_DIR}/fuzz/groups_fuzz.cpp ${PROJECT_SOURCE_DIR}/app/uGroupsFile.cpp
    ${PROJECT_SOURCE_DIR}/platform/vcl/inifiles.cpp ${PROJECT_SOURCE_DIR}/platform/vcl/sysutils.cpp
    ${TIRL_GROUPS_FUZZ_WIN})
