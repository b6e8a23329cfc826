import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "RingSpinner"
        when: windowShown

        Component {
            id: spinnerComponent
            RingSpinner { size: 20; lineWidth: 10; track: "grey"; arc: "blue"; period: 1 }
        }

        function test_spinner() {
            const spinner = createTemporaryObject(spinnerComponent, stage);
            compare(spinner.spinning, true);
            compare(spinner.Accessible.name, "Loading");
            compare(spinner.implicitWidth, 20);
            const ring = findChild(spinner, "ring");
            compare(ring.diameter, 10, "a thick line still stays inside the square");
            tryVerify(() => ring.rotation > 0);
        }
    }
}
