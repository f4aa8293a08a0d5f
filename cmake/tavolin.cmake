# Shared build settings and helpers.

set(TAV_DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Where the Windows products land")
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TAV_ARCH x64)
  else()
    set(TAV_ARCH x86)
  endif()
  set(TAV_ARCH_DIST ${TAV_DIST_DIR}/${TAV_ARCH})
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Static runtime so the DLL and programs need nothing beside them.
  set(TAV_WIN_LINK_FLAGS -static -static-libgcc -static-libstdc++)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Doubles in SSE2 registers, as in the 64-bit build: the x87 unit rounds by the precision
    # each thread sets, so results would depend on the calling thread.
    # Callers from Windows keep only 4-byte stack alignment: realign where SSE needs more.
    add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
  endif()
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

# tav_add_test(name SOURCES ... LIBS ...): one GoogleTest executable, registered with ctest.
function(tav_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gtest)
  if(WIN32)
    target_link_options(${name} PRIVATE ${TAV_WIN_LINK_FLAGS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
