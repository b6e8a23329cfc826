import QtQuick
import Vesko.Design

// The product word, "Vesko", in block capitals: its width follows its height (62 / 14), drawn in
// `color`. Read as one element, "Vesko".
VeskoWordmarkShape {
    id: root

    height: 14
    Accessible.role: Accessible.StaticText
    Accessible.name: "Vesko"
}
