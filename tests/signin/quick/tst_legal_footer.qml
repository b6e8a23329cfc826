import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 500
    height: 200

    Component {
        id: footerComponent
        LegalFooter {
            width: 440
        }
    }

    TestCase {
        name: "LegalFooter"
        when: windowShown

        function test_thePhrasesLinkToTheWebsite_data() {
            return [
                { tag: "privacy", href: "https://vesko.ai/privacy" },
                { tag: "terms", href: "https://vesko.ai/terms" }
            ]
        }

        function test_thePhrasesLinkToTheWebsite(data) {
            const footer = createTemporaryObject(footerComponent, window)
            verify(footer.text.indexOf("href=\"" + data.href + "\"") >= 0)
            compare(footer.textFormat, Text.RichText)
        }

        function test_readsAsItsSentence() {
            const footer = createTemporaryObject(footerComponent, window)
            compare(footer.Accessible.name, "By continuing, I agree to Vesko’s privacy policy and terms of service.")
            verify(footer.lineCount >= 1)
        }
    }
}
