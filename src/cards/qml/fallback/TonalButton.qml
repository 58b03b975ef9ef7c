import QtQuick
import Tavrin.Theme

// Stand-in until the shared control is in Tavrin.Common.
ButtonStandIn {
    containerColor: Theme.secondaryContainer
    contentColor: Theme.onSecondaryContainer
}
