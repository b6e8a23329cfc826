# The plan cards: one model per card with an editor per plan kind and the loader of its tool
# directory, the registry that keeps the cards by message id, and their views.
# The date field opens the notes calendar's month grid.
target_sources(vesko_act PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/plan_card_model.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_card_model.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_cards.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_cards.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_date_picker.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_date_picker.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_directory_loader.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_directory_loader.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_email_editor.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_email_editor.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_invite_editor.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_invite_editor.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_note_editor.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_note_editor.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_option_model.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_option_model.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_palette.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_palette.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_slack_editor.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_slack_editor.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_tasks_editor.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_tasks_editor.h
  ${CMAKE_CURRENT_LIST_DIR}/plan_tasks_model.cpp ${CMAKE_CURRENT_LIST_DIR}/plan_tasks_model.h)
target_link_libraries(vesko_act PUBLIC vesko_notes vesko_notesplugin)

# One file a line, so that files join without conflicts.
set(act_plan_qml_files
  ActDraftField.qml
  ActPlanActionRow.qml
  ActPlanAddressField.qml
  ActPlanAddressUnderline.qml
  ActPlanBottom.qml
  ActPlanCard.qml
  ActPlanCheckBox.qml
  ActPlanDateField.qml
  ActPlanHeader.qml
  ActPlanInviteFields.qml
  ActPlanMenu.qml
  ActPlanMenuPicker.qml
  ActPlanMenuRow.qml
  ActPlanOutputSection.qml
  ActPlanPromptButton.qml
  ActPlanSelectableText.qml
  ActPlanSourceChip.qml
  ActPlanStepMarker.qml
  ActPlanStepRow.qml
  ActPlanTaskRow.qml
  ActPlanTextEditor.qml
  ActPlanTextField.qml
  ActPlanTextLink.qml
  ActPlanTimeField.qml
  ActSlackDraft.qml
  ActTasksDraft.qml
)
qt_target_qml_sources(vesko_act QML_FILES ${act_plan_qml_files})
