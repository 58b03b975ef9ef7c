import QtQuick
import Tavrin.Common
import Tavrin.ContentCore

// Stacked over every page of the shell, with nothing of its own to show: it starts the silent
// update check once per run and opens the update dialogs whichever screen asked for them.
Item {
    id: banner

    property var offerDialog: null
    property var progressDialog: null

    objectName: "updateBanner"
    width: 0
    height: 0

    Component.onCompleted: Updates.scheduleStartupCheck(banner)

    Component {
        id: offerComponent
        UpdateAvailableDialog {}
    }
    Component {
        id: progressComponent
        InstallerProgressDialog {}
    }

    Connections {
        target: Updates

        function onOfferChanged() {
            if (Updates.offered && !banner.offerDialog) {
                banner.offerDialog = Dialogs.openDialog(offerComponent, {}, function (accepted) {
                    banner.offerDialog = null
                    if (accepted === true)
                        Updates.acceptOffer()
                    else
                        Updates.declineOffer()
                })
            }
        }

        function onDownloadChanged() {
            if (Updates.downloading && !banner.progressDialog) {
                banner.progressDialog = Dialogs.openDialog(progressComponent, {}, function () {
                    banner.progressDialog = null
                })
            } else if (!Updates.downloading && banner.progressDialog) {
                banner.progressDialog.close()
            }
        }
    }
}
