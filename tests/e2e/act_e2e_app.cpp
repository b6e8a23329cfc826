// The Act thread in a window of its own, for the end-to-end test of the Act subsystem: the mode
// toggle, the mascot and its status pill over a real thread model that talks to the development
// service, with a plain list of the thread's messages, an Approve button under a pending plan and
// a composer. It stands where the Act thread screen will be until that screen exists.
//
//   VESKO_E2E_SERVICE=http://127.0.0.1:<port> VESKO_E2E_TOKEN=<session> act_e2e_app
#include "act/act_thread_model.h"
#include "connections/integrations_model.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)

using namespace vesko;

namespace {

const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Vesko.Act
import Vesko.Design

Window {
    id: window
    title: "Vesko Act harness"
    width: 520
    height: 640
    visible: true
    color: Theme.paper

    required property var store
    property string mode: "act"

    ActThreadSession {
        id: session
    }

    Component.onCompleted: session.model.start(window.store)

    Column {
        id: header
        x: 16
        y: 16
        spacing: 14

        VeskoModeToggle {
            mode: window.mode
            onChangeRequested: next => window.mode = next
        }

        Row {
            spacing: 14

            VeskoMascotView {
                objectName: "mascot"
                size: 64
                mascotState: session.model.mascotState
            }

            MascotStatusPill {
                anchors.verticalCenter: parent.verticalCenter
                mascotState: session.model.mascotState
            }
        }
    }

    ListView {
        id: thread
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: composer.top
        anchors.bottomMargin: 12
        x: 16
        width: window.width - 32
        clip: true
        spacing: 8
        model: session.model.messages

        delegate: Column {
            id: row
            required property string messageId
            required property string role
            required property string text
            required property bool hasPlan
            required property string planState
            required property string planTitle
            required property var planOutput
            width: thread.width
            spacing: 4

            VeskoText {
                width: row.width
                wrapMode: Text.Wrap
                text: (row.role === "user" ? "You: " : "Vesko: ") + row.text
                Accessible.name: row.text
            }

            VeskoButton {
                visible: row.hasPlan && row.planState === "pending"
                variant: VeskoButton.Primary
                text: "Approve " + row.planTitle
                onClicked: session.model.plans.approve(row.messageId, row.planOutput)
            }

            VeskoText {
                visible: row.planState === "done"
                text: "Done: " + row.planTitle
                Accessible.name: text
            }
        }
    }

    TextField {
        id: composer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: 16
        width: window.width - 32
        placeholderText: "Message Vesko"
        Accessible.name: "Message Vesko"
        text: session.model.composer.text
        onTextEdited: {
            session.model.composer.text = text
            session.model.composer.noteKeyPress()
        }
        onAccepted: session.model.turns.submit(null)
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vesko-act-harness"));
    const QUrl service(qEnvironmentVariable("VESKO_E2E_SERVICE"));
    const QString token = qEnvironmentVariable("VESKO_E2E_TOKEN");
    if (!service.isValid() || token.isEmpty()) {
        std::fputs("act_e2e_app: set VESKO_E2E_SERVICE and VESKO_E2E_TOKEN\n", stderr);
        return 2;
    }

    VeskoUser user;
    user.id = QStringLiteral("harness");
    user.email = QStringLiteral("dev@vesko.local");
    WorkspaceStore store(user, token, APIConfiguration { service });
    IntegrationsModel integrations(store.api());
    store.setIntegrations(&integrations);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({ { QStringLiteral("store"), QVariant::fromValue(&store) } });
    engine.loadData(kWindow);
    if (engine.rootObjects().isEmpty())
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
