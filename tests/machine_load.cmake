# Read by CTest, after the reliability tests are listed (reliability_tests_TESTS): each
# takes one of the machine-load locks in turn, so as many as there are locks can run side
# by side, and RoomsWindow, which holds every one of them, runs beside none
# (tests/CMakeLists.txt says why).
set(lock 0)
foreach(test IN LISTS reliability_tests_TESTS)
  math(EXPR lock "${lock} % @REDIRAR_MACHINE_LOAD_LOCKS@ + 1")
  set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "machine-load-${lock}")
endforeach()
