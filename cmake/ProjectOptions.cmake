# One place for the compiler settings of every target: warnings (errors when PALLEROKAMU_WERROR is
# on, as in CI) and the sanitizer build.
option(PALLEROKAMU_WERROR "Treat compiler warnings as errors" OFF)
option(PALLEROKAMU_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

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
endfunction()

# A GoogleTest executable for one folder of tests, registered with CTest.
function(pallerokamu_test name)
  add_executable(${name} ${ARGN})
  pallerokamu_options(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
