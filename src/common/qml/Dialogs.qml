pragma Singleton
import QtQuick
import Tavrin.Common

// Opens dialogs and bottom sheets in the window's DialogHost.
QtObject {
    id: dialogs

    // Set by the DialogHost of the root view.
    property Item host: null

    // Shows `component` (created with `properties`) as a dialog above 600 logical pixels of window
    // width, else as a bottom sheet. `onClosed` gets the value the content finished with.
    function openAdaptive(component, properties, onClosed) {
        return host ? host.open(component, properties || {}, onClosed, !Breakpoints.usesDialog(host.width)) : null
    }

    // Always a centred dialog.
    function openDialog(component, properties, onClosed) {
        return host ? host.open(component, properties || {}, onClosed, false) : null
    }
}
