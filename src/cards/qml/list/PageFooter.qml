import QtQuick

// The footer every long page places at its bottom (the card list between its list and the
// selection bar, the games under their boards). It takes no input and reports nothing; for now
// it holds nothing and takes no room, so that pages can already put it where it belongs.
Item {
    objectName: "pageFooter"
    implicitWidth: 0
    implicitHeight: 0
}
