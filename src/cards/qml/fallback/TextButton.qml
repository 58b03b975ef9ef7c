import QtQuick
import Tavrin.Theme

// Stand-in until the shared control is in Tavrin.Common.
ButtonStandIn {
    leftPadding: 12
    rightPadding: 12
    contentColor: Theme.primary
}
