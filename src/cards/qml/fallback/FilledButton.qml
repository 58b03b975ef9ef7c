import QtQuick
import Tavrin.Theme

// Stand-in until the shared control is in Tavrin.Common.
ButtonStandIn {
    containerColor: Theme.primary
    contentColor: Theme.onPrimary
}
