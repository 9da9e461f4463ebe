# Every target of the project gets the same warnings; CI turns them into errors.
# The core (CORE: the model, the decoder, the document) also hears of every
# implicit conversion that may change a value: its numbers are the product.
function(eph_warnings target)
  cmake_parse_arguments(W "CORE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(W_CORE)
    target_compile_options(${target} PRIVATE -Wconversion)
  endif()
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
