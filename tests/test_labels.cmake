# The labels of the tests, read by ctest after it has listed them; `ctest -L NAME` picks a set
# (scripts/test runs by them). A test is `unit` or `e2e` by its folder, and may carry one of
# the others by its suite (a parameterised suite's name without its prefix):
#   unit     one component or engine part on a fixture of its own (everything outside tests/e2e/)
#   e2e      the shipped scenes or the programs, played through (tests/e2e/)
#   gl       opens a GL context: Mesa's drivers are unloaded before AddressSanitizer's leak check
#            runs, so their start-up allocations show up as leaks; these run with the check off
#   threads  work that crosses threads (HTTP, the ad clients' events, the main-thread queue, and
#            the flows that carry them): run under ThreadSanitizer too
#   kill     kills real runs aimed by the timing of the store's writes: runs alone, after the rest
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...) in ctest's script mode
set(gl_suites OffscreenRender WindowEvents WindowShapes RaceScreenshots AppLifecycleWindow)
set(threads_suites
    InGameAdsTest InterstitialManagerTest SimulatedAdNetworkTest SimulatedAdNetworkTestAcrossEngines
    AutopilotRace AutopilotRaceDeterminism MainThreadQueue HttpRequestTest
    BootTest BootAddress BootDefaults BootWithoutAFile BootWithABadFile BootAgainstABadServer BootWithoutThePicture
    BootHeadless BootWithAKeyLeftOut BootWorkingLabel
    MainMenuAdsTest LoadingScreenAdsTest
    FrontEndAutoQuality FrontEndGarage FrontEndGarageAlone FrontEndGarageVehicles FrontEndLevelSelection
    FrontEndLoading FrontEndLoadingLabel FrontEndMainMenu FrontEndRaceWithABoughtVehicle FrontEndScreenshots
    FrontEndShippedLoading FrontEndFlow)
set(kill_suites KilledRaces)

file(GLOB e2e_sources "@CMAKE_SOURCE_DIR@/tests/e2e/*.cpp")
set(e2e_suites)
foreach(source IN LISTS e2e_sources)
  file(STRINGS "${source}" declarations REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([A-Za-z0-9_]+,")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${declaration}")
    list(APPEND e2e_suites "${suite}")
  endforeach()
endforeach()

foreach(test IN LISTS wr_tests_TESTS)
  # "Suite.Name", "Prefix/Suite.Name/Case  # GetParam() = ..."
  string(REGEX REPLACE "^([^./]+/)?([^./]+)\\..*$" "\\2" suite "${test}")
  if(suite IN_LIST e2e_suites)
    set(labels e2e)
  else()
    set(labels unit)
  endif()
  foreach(set IN ITEMS gl threads kill)
    if(suite IN_LIST ${set}_suites)
      list(APPEND labels ${set})
    endif()
  endforeach()
  # Whole games take longest: started first, they do not leave one core working alone at the end
  # (ctest orders by cost until a run has measured the tests).
  if(labels MATCHES "^e2e")
    set(cost 10)
  else()
    set(cost 1)
  endif()
  set_tests_properties("${test}" PROPERTIES LABELS "${labels}" COST ${cost})
endforeach()
cmake_policy(POP)
