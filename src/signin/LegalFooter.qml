import QtQuick
import Vesko.Design
import Vesko.SignIn

// The consent sentence under the sign-in card; its two phrases open the legal pages of the
// public website in the default browser.
//
// Rich text: the two legal phrases are links, and the HTML comes whole from LegalFooterText,
// built in C++ from the application's own fixed sentence; nothing from outside goes into it.
Text {
    id: root

    LegalFooterText {
        id: footer
        linkColor: Theme.signInInkSoft
    }

    text: footer.html
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    font: Theme.appFont("Satoshi-Regular", 13.5)
    color: Theme.signInInkMuted
    linkColor: Theme.signInInkSoft
    Accessible.role: Accessible.StaticText
    Accessible.name: footer.plainText

    onLinkActivated: link => footer.open(link)

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
