import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 400
    height: 100

    Component {
        id: headerComponent
        BrandHeader {}
    }

    TestCase {
        name: "BrandHeader"
        when: windowShown

        function test_readsAsTheProductsName() {
            const header = createTemporaryObject(headerComponent, window)
            compare(header.Accessible.name, "Vesko")
            compare(header.height, 36)
            compare(header.spacing, 12)
        }
    }
}
