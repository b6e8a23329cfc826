import QtQuick
import Vesko.Design

// Attaches a floating menu to its parent (the trigger); declare it inside the trigger. While
// `isPresented` is true the `menu` component is shown at its ideal size, drawn in the same window
// above the trigger's neighbours, with its `anchor` point (unit point of the menu) on the
// trigger's `alignment` point, moved by `offset`. It stays transparent until measured.
//
// A left or right press outside both the trigger and the menu closes it on the next turn of the
// event loop and still reaches what was pressed; Escape closes it and is swallowed when
// `closesOnEscape` is set. Closing sets `isPresented` to false and emits `dismissed`; owners that
// bind `isPresented` should follow `onIsPresentedChanged`.
Item {
    id: root

    property bool isPresented: false
    property int alignment: Qt.AlignBottom | Qt.AlignHCenter
    property point anchor: Qt.point(0.5, 0)
    property size offset: Qt.size(0, 6)
    property bool closesOnEscape: true
    property Component menu: null

    readonly property Item menuItem: menuLoader.item
    readonly property size menuSize: priv.menuSize
    readonly property bool installed: monitor.installed

    signal dismissed

    anchors.fill: parent
    z: 100

    QtObject {
        id: priv

        property size menuSize: Qt.size(0, 0)
        readonly property real hx: (root.alignment & Qt.AlignLeft) ? 0 : (root.alignment & Qt.AlignRight) ? 1 : 0.5
        readonly property real vy: (root.alignment & Qt.AlignTop) ? 0 : (root.alignment & Qt.AlignBottom) ? 1 : 0.5
    }

    WindowFrameReader {
        anchors.fill: parent
        onChange: frame => monitor.triggerFrame = frame
    }

    FloatingMenuMonitor {
        id: monitor
        isPresented: root.isPresented
        closesOnEscape: root.closesOnEscape
        onDismissed: {
            root.isPresented = false;
            root.dismissed();
        }
    }

    Loader {
        id: menuLoader
        objectName: "menuLoader"

        active: root.isPresented && root.menu !== null
        sourceComponent: root.menu
        x: root.width * priv.hx + priv.menuSize.width * (priv.hx - root.anchor.x) + root.offset.width
           - priv.menuSize.width * priv.hx
        y: root.height * priv.vy + priv.menuSize.height * (priv.vy - root.anchor.y) + root.offset.height
           - priv.menuSize.height * priv.vy
        opacity: priv.menuSize.width === 0 && priv.menuSize.height === 0 ? 0 : 1

        onItemChanged: {
            if (!item)
                priv.menuSize = Qt.size(0, 0);
        }

        Connections {
            target: menuLoader.item
            ignoreUnknownSignals: true
            function onImplicitWidthChanged() { menuLoader.measure(); }
            function onImplicitHeightChanged() { menuLoader.measure(); }
        }

        function measure() {
            priv.menuSize = menuLoader.item
                ? Qt.size(menuLoader.item.implicitWidth, menuLoader.item.implicitHeight)
                : Qt.size(0, 0);
        }

        onLoaded: {
            const loaded = item;
            loaded.width = Qt.binding(() => loaded.implicitWidth);
            loaded.height = Qt.binding(() => loaded.implicitHeight);
            menuLoader.measure();
        }

        WindowFrameReader {
            anchors.fill: parent
            onChange: frame => monitor.menuFrame = frame
        }
    }
}
