import QtQuick
import QtQuick.Window
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: spinnerComponent
        RingSpinner { size: 20; lineWidth: 10; track: "grey"; arc: "blue"; period: 1 }
    }

    Component {
        id: windowComponent
        Window {
            property alias spinner: spinner
            width: 100
            height: 100
            RingSpinner { id: spinner; size: 20; lineWidth: 2; period: 1 }
        }
    }

    TestCase {
        name: "RingSpinner"
        when: windowShown

        function test_spinner() {
            const spinner = createTemporaryObject(spinnerComponent, stage);
            compare(spinner.spinning, true);
            compare(spinner.Accessible.name, "Loading");
            compare(spinner.implicitWidth, 20);
            const ring = findChild(spinner, "ring");
            compare(ring.diameter, 10, "a thick line still stays inside the square");
            tryVerify(() => ring.rotation > 0);
        }

        // A turning ring draws a frame on every refresh: only where it can be seen.
        function test_stopsWhereNobodySeesIt_data() {
            return [
                { tag: "its window hidden", leave: w => w.hide(), back: w => w.show() },
                { tag: "its window minimised", leave: w => w.showMinimized(), back: w => w.showNormal() },
                { tag: "the spinner hidden", leave: w => { w.spinner.visible = false },
                  back: w => { w.spinner.visible = true } }
            ];
        }

        function test_stopsWhereNobodySeesIt(data) {
            const window = createTemporaryObject(windowComponent, null);
            window.show();
            const ring = findChild(window.spinner, "ring");
            tryVerify(() => window.spinner.turning, 2000, "it turns on a shown window");
            tryVerify(() => ring.rotation > 0, 2000);
            data.leave(window);
            tryVerify(() => !window.spinner.turning, 2000, "it stops when it cannot be seen");
            const stopped = ring.rotation;
            wait(200);
            compare(ring.rotation, stopped, "no turn while it cannot be seen");
            data.back(window);
            tryVerify(() => window.spinner.turning, 2000, "it turns again once it can be seen");
            tryVerify(() => ring.rotation !== stopped, 2000);
        }
    }
}
