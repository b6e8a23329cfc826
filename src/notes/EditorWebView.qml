import QtQuick
import QtWebChannel
import QtWebEngine
import Vesko.Design
import Vesko.Notes

// The web view of the editor page: the shared off-the-record profile, the bridge on the channel
// as "vesko", navigation only to the page itself, no new windows, no context menu of the page.
// The wheel scrolls the note around it, never the page.
Item {
    id: root

    required property EditorBridge bridge
    required property Flickable scrollView

    // The page sees the bridge's endpoint only: its messages in, its content out.
    WebChannel {
        id: channel
        Component.onCompleted: channel.registerObject("vesko", root.bridge.pageEndpoint)
    }

    WebEngineView {
        id: view
        objectName: "editorWebView"

        anchors.fill: parent
        profile: EditorWebEngine.profile
        webChannel: channel
        backgroundColor: Theme.token("clear")
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: false
        settings.pluginsEnabled: false
        settings.autoLoadImages: false
        settings.showScrollBars: false
        settings.focusOnNavigationEnabled: false
        Accessible.name: qsTr("Note text")

        onNavigationRequested: request => {
            const link = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation;
            if (!root.bridge.acceptNavigation(request.url, link))
                request.action = WebEngineNavigationRequest.IgnoreRequest;
        }
        onNewWindowRequested: request => {
            // Not opened: a link that asks for a window goes out through the navigation rule.
            root.bridge.acceptNavigation(request.requestedUrl, true);
        }
        onContextMenuRequested: request => request.accepted = true
        onRenderProcessTerminated: (status, code) => {
            root.bridge.pageTerminated("status " + status + ", code " + code);
            reloadTimer.start();
        }
        onLoadingChanged: request => {
            if (request.status === WebEngineView.LoadStartedStatus)
                root.bridge.pageLoading();
            else if (request.status === WebEngineView.LoadFailedStatus)
                root.bridge.pageLoaded(false, request.errorString);
        }

        Component.onCompleted: {
            const script = WebEngine.script();
            script.name = "webchannel";
            script.sourceUrl = "qrc:///qtwebchannel/qwebchannel.js";
            script.injectionPoint = WebEngineScript.DocumentCreation;
            script.worldId = WebEngineScript.MainWorld;
            view.userScripts.insert(script);
            root.bridge.pageLoading();
            view.url = EditorWebEngine.pageUrl;
        }
    }

    Timer {
        id: reloadTimer
        interval: 0
        onTriggered: view.reload()
    }

    // The page never scrolls: the wheel goes to the note's scroll view.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const flick = root.scrollView;
            if (!flick)
                return;
            const delta = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 120 * 48;
            const limit = Math.max(0, flick.contentHeight - flick.height);
            flick.contentY = Math.max(0, Math.min(limit, flick.contentY - delta));
        }
    }
}
