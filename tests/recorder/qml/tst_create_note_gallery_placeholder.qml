import QtQuick
import QtTest
import Vesko.Recorder

Item {
    id: root
    width: 700
    height: 500

    Component {
        id: galleryComponent
        CreateNoteGalleryPlaceholder {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "CreateNoteGalleryPlaceholder"
        when: windowShown

        function test_closes_data() {
            return [
                { tag: "Close button", how: "button" },
                { tag: "Escape", how: "escape" },
                { tag: "click beside", how: "backdrop" }
            ]
        }

        function test_closes(data) {
            const gallery = createTemporaryObject(galleryComponent, root, { activeTemplateName: "Sales <b>Call</b>" })
            const spy = createTemporaryObject(spyComponent, root, { target: gallery, signalName: "close" })
            compare(findChild(gallery, "galleryCard").Accessible.name, "Summary templates")
            compare(findChild(gallery, "galleryActive").text, "In use: Sales <b>Call</b>")
            if (data.how === "button")
                mouseClick(findChild(gallery, "galleryClose"))
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(gallery, 4, 4)
            compare(spy.count, 1)
        }
    }
}
