# Gives one of our own targets the project's language level, warnings and sanitizers.
function(zv_apply_build_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(PROJECT_IS_TOP_LEVEL)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${ZV_WARNINGS_AS_ERRORS}>:-Werror>
      # g++ 12 reports these for sound uses of std::string and std::vector once they are inlined.
      $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-maybe-uninitialized>
      # clang 19 reports this from inside libstdc++ 12's own std::stable_sort.
      $<$<CXX_COMPILER_ID:Clang>:-Wno-deprecated-declarations>)
  endif()
  if(ZV_SANITIZERS)
    target_compile_options(${target} PRIVATE
      -fsanitize=${ZV_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=${ZV_SANITIZERS})
  endif()
endfunction()
