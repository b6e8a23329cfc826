# A tasks plan card of 30 tasks and a directory of 1,000 people: a keystroke and opening a menu.
add_executable(plan_card_bench ${CMAKE_CURRENT_LIST_DIR}/plan_card_bench.cpp)
target_link_libraries(plan_card_bench PRIVATE vesko_act vesko_actplugin vesko_designplugin
                      vesko_notesplugin vesko_storeplugin vesko_transcriptplugin
                      vesko_test_support Qt6::Gui Qt6::Quick Qt6::Test vesko_pch)
vesko_warnings(plan_card_bench)
