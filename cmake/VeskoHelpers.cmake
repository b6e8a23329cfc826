# Shared conventions of every Vesko target.

# vesko_library(<target> [QML_URI <uri>] SOURCES ... [QML_FILES ...] [DEPENDS ...])
# One folder of src/ is one static library; folders with views are also QML modules.
function(vesko_library target)
  cmake_parse_arguments(ARG "" "QML_URI" "SOURCES;QML_FILES;RESOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE vesko_pch)
  vesko_warnings(${target})
  if(ARG_QML_URI)
    # See cmake/qmlcachegen-stable.in: the same QML gives the same C++, so ccache can reuse it.
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE "${VESKO_QMLCACHEGEN}")
    qt_add_qml_module(${target}
      URI ${ARG_QML_URI}
      VERSION 1.0
      QML_FILES ${ARG_QML_FILES}
      RESOURCES ${ARG_RESOURCES}
      NO_PLUGIN_OPTIONAL)
  endif()
endfunction()

function(vesko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
                                           # Designated initializers that leave members at their defaults are intended.
                                           -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE QT_USE_QSTRINGBUILDER)
endfunction()

# A test's time-out only guards against a hang. A build that runs its programs several times
# slower (the sanitizers) raises by this factor every time-out in each folder that has a
# vesko_test program, instead of each test guessing the slow-down: a program that needs 100 s here
# has taken 300 s under the sanitizers on a busy machine, and one of 3 s as many as 170 s. (The
# end-to-end tests keep theirs: that build does not run them.)
set(VESKO_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Factor on every test's time-out (sanitizer builds)")

# Deferred to the end of a folder's list file, after every test there has its own time-out.
function(vesko_scale_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(timeout)
      math(EXPR timeout "${timeout} * ${VESKO_TEST_TIMEOUT_FACTOR}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
    endif()
  endforeach()
endfunction()

# vesko_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [GUI|WIDGETS] [TIMEOUT s] [WRAPPER ...])
# One GoogleTest binary is one CTest test. GUI binaries get a QGuiApplication, WIDGETS ones a
# QApplication (widgets such as the tray's menu), the others a QCoreApplication; labels say which
# real component a test needs (audio, keyring, x11, e2e), and "process" marks one that starts
# programs of its own (scripts/stress-audio runs those again and again). WRAPPER is a command the
# binary runs under, inside the test environment (one that starts a component of its own).
function(vesko_test name)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE vesko_test_main_widgets)
  elseif(ARG_GUI)
    target_link_libraries(${name} PRIVATE vesko_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE vesko_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vesko_pch Qt6::Test GTest::gtest GTest::gmock)
  vesko_warnings(${name})
  # Inside scripts/test-env each binary gets its own HOME and XDG folders (binaries run in
  # parallel); outside it the wrapper only runs the binary.
  add_test(NAME ${name}
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-env" --isolate ${name} ${ARG_WRAPPER}
            $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  get_property(scaled DIRECTORY PROPERTY VESKO_TEST_TIMEOUTS_SCALED SET)
  if(NOT scaled AND NOT VESKO_TEST_TIMEOUT_FACTOR EQUAL 1)
    set_property(DIRECTORY PROPERTY VESKO_TEST_TIMEOUTS_SCALED TRUE)
    cmake_language(DEFER CALL vesko_scale_test_timeouts)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    # Everything else renders offscreen; these need the real X display the test script starts.
    # Tests of one shared component take turns: a detection test must not see another binary's
    # audio streams, nor a window test another binary's windows or keyboard focus.
    set(locks)
    if("x11" IN_LIST ARG_LABELS OR "e2e" IN_LIST ARG_LABELS)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb")
      list(APPEND locks display)
    endif()
    if("audio" IN_LIST ARG_LABELS)
      list(APPEND locks pulseaudio)
    endif()
    if("keyring" IN_LIST ARG_LABELS)
      list(APPEND locks keyring)
    endif()
    if(locks)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
  endif()
endfunction()
