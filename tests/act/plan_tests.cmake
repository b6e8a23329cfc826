# The plan card models: table tests of what each card derives, its edits, its directory loader and
# the registry that keeps the cards of a thread.
vesko_test(act_plan_tests GUI
  SOURCES plan_card_model_tests.cpp plan_cards_tests.cpp plan_directory_loader_tests.cpp
          plan_invite_editor_tests.cpp plan_slack_editor_tests.cpp plan_tasks_editor_tests.cpp
          plan_card_fixture.h plan_directory_gate.h act_test_support.h
  LIBS vesko_act vesko_test_support)
set_tests_properties(act_plan_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The plan card views, rendered by Qt Quick over card models against a loopback service, and in
# the thread screen's rows over a real thread model.
add_executable(act_plan_qml_tests plan_qml_main.cpp)
target_link_libraries(act_plan_qml_tests PRIVATE vesko_act vesko_actplugin vesko_designplugin
                      vesko_notesplugin vesko_storeplugin vesko_transcriptplugin
                      vesko_ask_widgetsplugin vesko_dictationplugin
                      vesko_test_support Qt6::Quick Qt6::QuickTest vesko_pch)
vesko_warnings(act_plan_qml_tests)
# Renders of each card state, to look at.
target_compile_definitions(act_plan_qml_tests PRIVATE
  VESKO_PLAN_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/plan-card-shots")
add_test(NAME act_plan_qml_tests
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-env" --isolate act_plan_qml_tests
          $<TARGET_FILE:act_plan_qml_tests> -input "${CMAKE_CURRENT_SOURCE_DIR}/plan_qml")
set_tests_properties(act_plan_qml_tests PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
