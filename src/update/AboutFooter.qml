import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Update

// The About page's foot: a divider, the website, privacy and terms links, and the copyright.
ColumnLayout {
    id: root

    spacing: 8

    AboutFooterModel {
        id: footer
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        implicitHeight: 1
        color: Theme.border
    }

    Row {
        spacing: 18

        FooterLink {
            objectName: "websiteLink"
            title: footer.websiteName
            url: footer.websiteUrl
        }
        FooterLink {
            objectName: "privacyLink"
            title: qsTr("Privacy Policy")
            url: footer.privacyUrl
        }
        FooterLink {
            objectName: "termsLink"
            title: qsTr("Terms of Service")
            url: footer.termsUrl
        }
    }

    VeskoText {
        objectName: "copyright"
        Layout.fillWidth: true
        text: footer.copyright
        font: Theme.appFont("Satoshi-Regular", 12)
        color: Theme.neutral400
        wrapMode: Text.Wrap
    }
}
