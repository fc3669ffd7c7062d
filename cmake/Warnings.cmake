# Warnings on for our own code; third-party headers come in as system headers.
set(QOR_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports coroutine frames as mismatched new/delete (a known false positive).
  list(APPEND QOR_WARNING_FLAGS -Wno-mismatched-new-delete)
endif()

function(qor_warnings target)
  target_compile_options(${target} PRIVATE ${QOR_WARNING_FLAGS})
endfunction()
