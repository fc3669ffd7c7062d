# The short soak of every test run (ctest label "soak"): qor-soak drives this build's qor-core for
# a minute with a few hundred tunnels in flight, every fault, control-API churn and a span without
# descriptors, and fails on any unexpected failure, wrong octet, crash, unclean exit (a sanitizer's
# report) or growth of the core's descriptors. A build without the bench (asan) runs the qor-soak
# of another build, named in QOR_SOAK_PROGRAM, against its own core.
set(QOR_SOAK_PROGRAM "" CACHE FILEPATH "qor-soak of another build, for the short soak of a build without the bench")

if(TARGET qor-soak)
  set(soak_program $<TARGET_FILE:qor-soak>)
elseif(QOR_SOAK_PROGRAM)
  set(soak_program ${QOR_SOAK_PROGRAM})
else()
  return()
endif()

# ASan's quarantine keeps freed memory (up to 256 MiB), so RSS says nothing there: leaks are
# LeakSanitizer's to report when the core exits.
set(soak_rss_bound)
if(QOR_SANITIZE)
  set(soak_rss_bound --max-rss-growth-mib 1024)
endif()
# --base-port 0: a free block of ports, as other trees may run their tests at the same time.
# --far-end-seconds 15: beside the other tests (and in a Debug or sanitized build) a vanished
# client's far end has been seen to end 5 s late; a far end the core keeps open stays open.
add_test(NAME soak_short
  COMMAND ${soak_program} --core $<TARGET_FILE:qor-core> --base-port 0 --seconds 60 --concurrency 300
          --think-ms 500 --far-end-seconds 15 --max-unexpected-ratio 0 ${soak_rss_bound})
# It keeps two cores busy; ctest -j counts them, so fewer tests run beside it.
set_tests_properties(soak_short PROPERTIES LABELS soak PROCESSORS 2 TIMEOUT 420)
