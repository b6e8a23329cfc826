import QtQuick
import Vesko.Design
import Vesko.SignIn

// The consent sentence under the sign-in card; its two phrases open the legal pages of the
// public website in the default browser.
Text {
    id: root

    readonly property string sentence: "By continuing, I agree to Vesko’s privacy policy and terms of service."
    readonly property var links: [
        { phrase: "privacy policy", url: SignInSupport.legalPage("privacy") },
        { phrase: "terms of service", url: SignInSupport.legalPage("terms") }
    ]

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    // The sentence as rich text: the first occurrence of each phrase becomes an underlined link.
    function markup() {
        let runs = [{ text: root.sentence, url: null }]
        for (const link of root.links) {
            for (let i = 0; i < runs.length; ++i) {
                const run = runs[i]
                if (run.url !== null)
                    continue
                const at = run.text.indexOf(link.phrase)
                if (at < 0)
                    continue
                runs.splice(i, 1,
                            { text: run.text.slice(0, at), url: null },
                            { text: link.phrase, url: link.url.toString() },
                            { text: run.text.slice(at + link.phrase.length), url: null })
                break
            }
        }
        const ink = Theme.signInInkSoft
        return runs.map(run => run.url === null
                        ? root.escaped(run.text)
                        : "<a href=\"" + root.escaped(run.url) + "\" style=\"color:" + ink + "; text-decoration: underline;\">"
                          + root.escaped(run.text) + "</a>").join("")
    }

    text: root.markup()
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    font: Theme.appFont("Satoshi-Regular", 13.5)
    color: Theme.signInInkMuted
    linkColor: Theme.signInInkSoft

    onLinkActivated: link => SignInSupport.openExternally(link)

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
