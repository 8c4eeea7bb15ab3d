# edorix_logic_library(<subsystem> [DEPS ...])
#   Builds edorix_<subsystem> from the .cpp files directly in src/<subsystem>/.
#   Logic libraries never see Qt Widgets: only the DEPS given here are linked.
function(edorix_logic_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(edorix_${name} STATIC ${sources})
  target_link_libraries(edorix_${name} PUBLIC edorix_flags ${ARG_DEPS})
endfunction()

# edorix_ui_library(<subsystem> [DEPS ...])
#   Builds edorix_<subsystem>_ui from src/<subsystem>/ui/*.cpp: the widgets and
#   event handlers of that subsystem, on top of its logic library.
function(edorix_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(edorix_${name}_ui STATIC ${sources})
  target_link_libraries(edorix_${name}_ui PUBLIC edorix_flags Qt6::Widgets ${ARG_DEPS})
endfunction()

# edorix_tests(LIBS ... [LABELS ...])
#   One executable and one ctest per *_test.cpp in the current folder. Window
#   tests run on the off-screen platform, so every test gets it. Tests find the
#   documents kept in tests/fixtures through EDORIX_FIXTURES and the full corpus
#   through EDORIX_CORPUS; a *_corpus_test.cpp sweeps the whole corpus and gets
#   the label "corpus" (it skips where the corpus is missing). A program whose
#   tests skipped and none failed shows as skipped: tests/support/qt_main.cpp
#   prints the line matched here only then.
function(edorix_tests)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  foreach(file ${tests})
    get_filename_component(stem ${file} NAME_WE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix "${rel}")
    set(target ${prefix}_${stem})
    set(labels ${ARG_LABELS})
    if(stem MATCHES "_corpus_test$")
      list(APPEND labels corpus)
    endif()
    add_executable(${target} ${file})
    target_link_libraries(${target} PRIVATE edorix_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    add_test(NAME ${target} COMMAND ${target})
    set(environment "QT_QPA_PLATFORM=offscreen;EDORIX_CORPUS=${EDORIX_CORPUS};EDORIX_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;EDORIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(EDORIX_SANITIZE)
      # Leaks of the libraries the program does not own are suppressed (tests/lsan.supp says which).
      list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
                              "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    set_tests_properties(${target} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${environment}"
      SKIP_REGULAR_EXPRESSION "\\[ EDORIX SKIPPED \\]"
      LABELS "${labels}")
    # Tests that start real offices take turns: several offices starting at once on
    # a busy machine can miss their deadlines.
    if("office" IN_LIST labels)
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK office)
    endif()
  endforeach()
endfunction()
