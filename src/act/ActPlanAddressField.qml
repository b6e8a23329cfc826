import QtQuick
import Vesko.Act
import Vesko.Design

// The recipients or guests of a draft: a field of typed addresses while the plan is pending,
// committed on Return or when the focus leaves, with the dashed underline while it holds no
// valid address; the stored addresses once the plan is over.
Item {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors
    required property string placeholder
    required property string accessibleName
    required property string readOnlyText

    implicitHeight: root.card.addressEditable ? field.implicitHeight : addressText.implicitHeight

    ActPlanTextField {
        id: field
        objectName: "addressField"
        visible: root.card.addressEditable
        width: root.width
        colors: root.colors
        text: root.card.toInput
        placeholderText: root.placeholder
        Accessible.name: root.accessibleName
        onTextEdited: root.card.toInput = text
        onCommitted: root.card.commitAddresses()
    }

    ActPlanAddressUnderline {
        objectName: "missingAddress"
        anchors.top: field.bottom
        anchors.topMargin: 2 - 1
        width: root.width
        shown: root.card.addressEditable && root.card.missingAddress
        colors: root.colors
    }

    VeskoText {
        id: addressText
        objectName: "addressText"
        visible: !root.card.addressEditable
        width: root.width
        text: root.readOnlyText
        wrapMode: Text.Wrap
        font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
        color: root.colors.valueInk
    }
}
