import QtQuick
import Tavrin.Theme

// Stand-in until the shared control is in Tavrin.Common.
ButtonStandIn {
    outlineColor: Theme.outline
    contentColor: Theme.primary
}
