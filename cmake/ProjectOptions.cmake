# One place for the compiler settings of every target: warnings (errors when PALLEROKAMU_WERROR is
# on, as in CI) and the sanitizer build.
option(PALLEROKAMU_WERROR "Treat compiler warnings as errors" OFF)
option(PALLEROKAMU_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Link-time optimisation sees every definition of a type across the program, so it is also where a
# type defined twice, differently (a One Definition Rule violation), is caught.
option(PALLEROKAMU_LTO "Link-time optimisation, with ODR violations as errors" OFF)

if(PALLEROKAMU_LTO)
  add_compile_options(-flto=auto)
  # GCC 12 warns, at link time only, of overflows in std::string's own inlined copies that cannot
  # happen (a known false positive of its string operations under LTO).
  add_link_options(-flto=auto -Wodr -Werror=odr -Werror=lto-type-mismatch -Wno-stringop-overflow)
endif()

# Emscripten catches C++ exceptions (the game's ProgramExit) only in objects built for it.
if(EMSCRIPTEN)
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()

# The optimised builds are hardened as the release's own dpkg-buildflags hardens Debian's packages
# with hardening=+all, read from it at configure time: stack protector,
# fortified libc calls, format checks, read-only relocations bound at start, and where the release
# has them (trixie on) stack clash and control-flow protection; the build type keeps its own -O and
# -g. (Bookworm gives no control-flow protection: its C library's start files lack it, so no
# program linked there can have it.) Without dpkg-buildflags (not Debian) the build gets the flags
# that every release gives. The executable is position-independent. The source and build folders
# are left out of the binary, so that two builds of one tree in different folders give the same
# bytes (at the link too, where link-time optimisation compiles again), and -Wdate-time, in every
# release's flags, keeps __DATE__ out of it. A build that is given its flags (the Debian package's,
# whose rules ask dpkg-buildflags for them as the archive's builders do) adds none of its own.
option(PALLEROKAMU_HARDENING "Add dpkg-buildflags' hardening=+all flags to the optimised builds" ON)
include(CheckPIESupported)

# dpkg_buildflags(KIND OUT): the flags of KIND (CPPFLAGS, CXXFLAGS, LDFLAGS) as a list, without the
# optimisation, debug information and folder maps, which the build decides itself.
function(dpkg_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-f(file|debug|macro)-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(PALLEROKAMU_HARDENING AND NOT EMSCRIPTEN AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    dpkg_buildflags(CPPFLAGS hardening_compile)
    dpkg_buildflags(CXXFLAGS hardening_cxx)
    dpkg_buildflags(LDFLAGS hardening_link)
    list(APPEND hardening_compile ${hardening_cxx})
  else()
    set(hardening_compile -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
        -Werror=format-security)
    set(hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  string(JOIN " " hardening ${hardening_compile} ${hardening_link})
  message(STATUS "Hardened with: ${hardening}")
  set(folder_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  add_compile_options(${hardening_compile} ${folder_maps})
  add_link_options(${hardening_link} ${folder_maps})
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

if(PALLEROKAMU_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

function(pallerokamu_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    -Wmissing-declarations)
  if(PALLEROKAMU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # A unity build (CMAKE_UNITY_BUILD; ./test's puts a whole target in one file) compiles a
  # target's sources together: the headers they share are read once. Including the target's own sources is what that
  # file is for, which clang-tidy is told.
  set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
                                             "// NOLINTNEXTLINE(bugprone-suspicious-include)")
endfunction()

# A GoogleTest executable for one folder of tests, registered with CTest in the quick lane: pure
# tests on the sim and on temporary folders, the whole lane in seconds (ctest -L quick). GoogleTest's
# header, which takes the compiler longer than most test files themselves, is compiled once a tree:
# the first test program precompiles it, and the others use that.
function(pallerokamu_test name)
  add_executable(${name} ${ARGN})
  pallerokamu_options(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  get_property(gtest_header GLOBAL PROPERTY pallerokamu_gtest_header)
  if(gtest_header)
    target_precompile_headers(${name} REUSE_FROM ${gtest_header})
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
    set_property(GLOBAL PROPERTY pallerokamu_gtest_header ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS quick)
endfunction()

# A library for one folder, whose headers are included as "<folder>/name.hpp" through an include
# root of its own: a folder in the build tree holding nothing but a link to the source folder. So
# a target reaches the headers of exactly the libraries it links, and no others.
function(pallerokamu_library name)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    pallerokamu_options(${name})
    target_include_directories(${name} PUBLIC ${root})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
  endif()
endfunction()
