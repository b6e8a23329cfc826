import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask

// One item of a history row's menu ("Rename", "Delete").
MoreMenuItem {
    iconSize: 14
    fontSize: 13
}
