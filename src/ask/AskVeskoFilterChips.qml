import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// The three filters of the Ask tab (date range, meetings, participants) as chips, each with its
// dropdown hanging below it. The tab model's scope holds the filters, the tab model which dropdown
// is open (one at most); a click is one call or one write on them. Compact, the row scrolls
// sideways without a bar.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property bool compact

    readonly property AskScopeFilter scope: root.model.scope

    implicitWidth: chips.implicitWidth
    implicitHeight: chips.implicitHeight

    Flickable {
        anchors.fill: parent
        contentWidth: chips.implicitWidth
        interactive: root.compact && contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        clip: root.compact && contentWidth > width

        Row {
            id: chips
            spacing: root.compact ? 6 : 12

            FilterChip {
                id: dateChip
                objectName: "dateChip"
                label: root.scope.dateRangeLabel
                tooltip: root.scope.dateRangeLabel
                isActive: root.scope.dateRange !== "last30"
                compact: root.compact
                glyph: "calendar"
                onClicked: root.model.toggleDropdown("date")

                FloatingMenuModifier {
                    id: dateMenu
                    objectName: "dateMenu"
                    alignment: Qt.AlignBottom | Qt.AlignHCenter
                    anchor: Qt.point(0.5, 0)
                    offset: Qt.size(0, 6)
                    closesOnEscape: true
                    onDismissed: if (root.model.openDropdown === "date") root.model.openDropdown = ""
                    menu: Component {
                        FilterDropdown {
                            objectName: "dateDropdown"
                            panelWidth: AskScreens.dropdownWidth(root.scope.dateRangeOptions.map(option => option.label), false, 180, 0)
                            model: root.scope.dateRangeOptions
                            delegate: FilterDropdownRow {
                                required property var modelData
                                title: modelData.label
                                isSelected: modelData.key === root.scope.dateRange
                                showsCheckbox: false
                                onClicked: {
                                    root.scope.dateRange = modelData.key
                                    root.model.openDropdown = ""
                                }
                            }
                        }
                    }
                }
                Binding { target: dateMenu; property: "isPresented"; value: root.model.openDropdown === "date" }
            }

            FilterChip {
                objectName: "meetingChip"
                label: root.scope.meetingChipLabel
                tooltip: root.scope.meetingChipTooltip
                isActive: root.scope.selectedMeetingIds.length > 0
                compact: root.compact
                mark: "#"
                onClicked: root.model.toggleDropdown("meeting")

                FloatingMenuModifier {
                    id: meetingMenu
                    objectName: "meetingMenu"
                    alignment: Qt.AlignBottom | Qt.AlignHCenter
                    anchor: Qt.point(0.5, 0)
                    offset: Qt.size(0, 6)
                    closesOnEscape: true
                    onDismissed: if (root.model.openDropdown === "meeting") root.model.openDropdown = ""
                    menu: Component {
                        FilterDropdown {
                            id: meetings
                            objectName: "meetingDropdown"
                            readonly property string allCount: "(" + root.scope.meetingsInRange.length + ")"
                            panelWidth: AskScreens.dropdownWidth(
                                            ["All Meetings " + meetings.allCount].concat(root.scope.meetingsInRange.map(m => m.title)),
                                            true, 240, 320)
                            header: FilterDropdownRow {
                                title: qsTr("All Meetings")
                                count: meetings.allCount
                                isSelected: root.scope.selectedMeetingIds.length === 0
                                onClicked: root.scope.selectedMeetingIds = []
                            }
                            model: root.scope.meetingsInRange
                            delegate: FilterDropdownRow {
                                required property var modelData
                                title: modelData.title
                                help: modelData.title
                                isSelected: root.scope.selectedMeetingIds.indexOf(modelData.id) >= 0
                                onClicked: root.scope.toggleMeeting(modelData.id)
                            }
                        }
                    }
                }
                Binding { target: meetingMenu; property: "isPresented"; value: root.model.openDropdown === "meeting" }
            }

            FilterChip {
                objectName: "participantChip"
                label: root.scope.participantLabel
                tooltip: root.scope.participantTooltip
                isActive: root.scope.selectedParticipants.length > 0
                compact: root.compact
                glyph: "users"
                onClicked: root.model.toggleDropdown("participant")

                FloatingMenuModifier {
                    id: participantMenu
                    objectName: "participantMenu"
                    alignment: Qt.AlignBottom | Qt.AlignHCenter
                    anchor: Qt.point(0.5, 0)
                    offset: Qt.size(0, 6)
                    closesOnEscape: true
                    onDismissed: if (root.model.openDropdown === "participant") root.model.openDropdown = ""
                    menu: Component {
                        FilterDropdown {
                            id: participants
                            objectName: "participantDropdown"
                            readonly property var options: root.scope.participantOptions
                            panelWidth: AskScreens.dropdownWidth(["Any Participant"].concat(participants.options), true, 190, 0)
                            header: FilterDropdownRow {
                                title: qsTr("Any Participant")
                                isSelected: root.scope.selectedParticipants.length === 0
                                onClicked: root.scope.selectedParticipants = []
                            }
                            model: participants.options
                            delegate: FilterDropdownRow {
                                required property string modelData
                                title: modelData
                                isSelected: root.scope.selectedParticipants.indexOf(modelData) >= 0
                                onClicked: root.scope.toggleParticipant(modelData)
                            }
                        }
                    }
                }
                Binding { target: participantMenu; property: "isPresented"; value: root.model.openDropdown === "participant" }
            }
        }
    }
}
