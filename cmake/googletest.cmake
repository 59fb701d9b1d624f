# GoogleTest built from Debian's sources, for the host and for Windows alike.
set(VANTREL_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# GoogleTest's CMakeLists asks for the policies of an older CMake, under which
# it ignores (and warns about) the link-time optimisation the Windows build
# turns on. With CMP0069 NEW it would honour it, so it is built without, as it
# always was: the test programs link the ordinary way (tests/windows).
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
set(vantrel_ipo "${CMAKE_INTERPROCEDURAL_OPTIMIZATION}")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
add_subdirectory(${VANTREL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION "${vantrel_ipo}")
include(GoogleTest)
