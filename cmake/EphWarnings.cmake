# Every target of the project gets the same warnings; CI turns them into errors.
function(eph_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # GCC 12 at -O3 (the Windows release build) warns of overlapping copies
  # inside std::string's own code that cannot happen (GCC bug 105329): the
  # warning says nothing of ours there, and would fail the -Werror build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(EPH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
