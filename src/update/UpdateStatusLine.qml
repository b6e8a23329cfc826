import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Update

// The updater's state as a pill and a detail ("Checked 5 minutes ago", the failure's message);
// recomputed every 30 seconds while it is on screen, so a relative time stays true.
RowLayout {
    id: root

    required property SoftwareUpdater updater

    spacing: 8

    AboutUpdateModel {
        id: model
        updater: root.updater
        refreshesPeriodically: true
    }

    AboutStatusPill {
        objectName: "statusPill"
        text: model.pillText
        tone: model.tone
        showsSpinner: model.mark === AboutUpdateModel.Spinner
    }

    VeskoText {
        objectName: "statusDetail"
        Layout.fillWidth: true
        visible: model.hasDetail
        text: model.detail
        font: Theme.appFont("Satoshi-Regular", 12)
        color: Theme.neutral400
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
