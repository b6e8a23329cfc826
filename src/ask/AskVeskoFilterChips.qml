import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// The three filters of the Ask tab (date range, meetings, participants) as chips, each with its
// dropdown hanging below it. The tab model holds the filters and which dropdown is open (one at
// most); a click is one call or one write on it. Compact, the row scrolls sideways without a bar.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property bool compact

    // The meetings chip follows the notes in the date range, taken again at each change.
    readonly property var meetingsInRange: [root.store.noteCount, root.model.dateRange].length > 0 ? AskScreens.meetingsInRange(root.model, root.store) : []
    readonly property string meetingLabel: [root.model.selectedMeetingIds, root.meetingsInRange].length > 0 ? AskScreens.meetingChipLabel(root.model, root.store) : ""
    readonly property string meetingTooltip: [root.model.selectedMeetingIds, root.meetingsInRange].length > 0 ? AskScreens.meetingChipTooltip(root.model, root.store) : ""

    readonly property string participantLabel: [root.model.selectedParticipants].length > 0 ? root.model.participantFilterLabel() : ""
    readonly property string participantTooltip: [root.model.selectedParticipants].length > 0 ? root.model.participantFilterTooltip() : ""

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
                label: root.model.dateRange
                tooltip: root.model.dateRange
                isActive: root.model.dateRange !== "Last 30 days"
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
                            panelWidth: AskScreens.dropdownWidth(AskScreens.dateRanges(), false, 180, 0)
                            model: AskScreens.dateRanges()
                            delegate: FilterDropdownRow {
                                required property string modelData
                                title: modelData
                                isSelected: modelData === root.model.dateRange
                                showsCheckbox: false
                                onClicked: {
                                    root.model.dateRange = modelData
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
                label: root.meetingLabel
                tooltip: root.meetingTooltip
                isActive: root.model.selectedMeetingIds.length > 0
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
                            readonly property string allCount: "(" + root.meetingsInRange.length + ")"
                            panelWidth: AskScreens.dropdownWidth(
                                            ["All Meetings " + meetings.allCount].concat(root.meetingsInRange.map(m => m.title)),
                                            true, 240, 320)
                            header: FilterDropdownRow {
                                title: qsTr("All Meetings")
                                count: meetings.allCount
                                isSelected: root.model.selectedMeetingIds.length === 0
                                onClicked: root.model.selectedMeetingIds = []
                            }
                            model: root.meetingsInRange
                            delegate: FilterDropdownRow {
                                required property var modelData
                                title: modelData.title
                                help: modelData.title
                                isSelected: root.model.selectedMeetingIds.indexOf(modelData.id) >= 0
                                onClicked: root.model.toggleMeeting(modelData.id)
                            }
                        }
                    }
                }
                Binding { target: meetingMenu; property: "isPresented"; value: root.model.openDropdown === "meeting" }
            }

            FilterChip {
                objectName: "participantChip"
                label: root.participantLabel
                tooltip: root.participantTooltip
                isActive: root.model.selectedParticipants.length > 0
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
                            readonly property var options: root.model.participantOptionsFor(root.store)
                            panelWidth: AskScreens.dropdownWidth(["Any Participant"].concat(participants.options), true, 190, 0)
                            header: FilterDropdownRow {
                                title: qsTr("Any Participant")
                                isSelected: root.model.selectedParticipants.length === 0
                                onClicked: root.model.selectedParticipants = []
                            }
                            model: participants.options
                            delegate: FilterDropdownRow {
                                required property string modelData
                                title: modelData
                                isSelected: root.model.selectedParticipants.indexOf(modelData) >= 0
                                onClicked: root.model.toggleParticipant(modelData)
                            }
                        }
                    }
                }
                Binding { target: participantMenu; property: "isPresented"; value: root.model.openDropdown === "participant" }
            }
        }
    }
}
